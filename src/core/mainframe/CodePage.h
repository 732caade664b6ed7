// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/Utf8.h"

#include <string>
#include <string_view>

namespace lindrel {

// A code page that a layout's Encoding names, turning the data's bytes into
// UTF-8. Its tables come from the platform's iconv (CodePageTables.cpp).
class CodePage {
  public:
    // The code page a layout's Encoding names: "cp037", "cp1047", "cp500",
    // "cp273", "cp277", "cp278", "cp280", "cp284", "cp285", "cp297", "cp871",
    // "cp1140" to "cp1149", "cp1252" or "latin1". Letter case is free, and the
    // names iconv and the host use are the same ("IBM037", "IBM-1047",
    // "ibm1140", "CP37", "windows-1252", "ISO-8859-1"). Nothing for any other
    // name, an empty one included.
    static const CodePage* find(std::string_view name);

    // The name as a layout writes it: "cp037", "latin1".
    std::string_view name() const { return name_; }
    // Whether digits are X'F0' to X'F9' and the space X'40'.
    bool isEbcdic() const { return ebcdic_; }
    // The Unicode character of a byte.
    char32_t character(unsigned char byte) const { return characters_[byte]; }

    // The byte of each character of the UTF-8 `text`, in `out`; false when a
    // character has no byte in this code page.
    bool encode(std::string_view text, std::string& out) const;
    // True for a byte that decodes to U+0020 or below, which trimming removes.
    bool isTrimmed(unsigned char byte) const { return characters_[byte] <= 0x20; }

    // Appends the UTF-8 text of `bytes` to `out`.
    void appendUtf8(std::string& out, std::string_view bytes) const { utf8_.append(out, bytes); }

    CodePage(const char* name, bool ebcdic, const char32_t* characters);

  private:
    const char* name_;
    bool ebcdic_;
    const char32_t* characters_;
    ByteUtf8 utf8_;
};

} // namespace lindrel

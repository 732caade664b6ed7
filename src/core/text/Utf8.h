// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The one place where the bytes of records and layouts become UTF-8: through
// a one-byte character set (a code page), as Latin-1, or as the data's own
// bytes. Every function appends to `out` and keeps what it held.
namespace lindrel {

// Appends the UTF-8 of one Unicode character, which is at most U+10FFFF.
void appendUtf8(std::string& out, char32_t character);

// Appends Latin-1 bytes as UTF-8: each byte is the character of its own
// number, so bytes 0x80 and above become two bytes each.
void appendLatin1AsUtf8(std::string& out, std::string_view bytes);

// Appends the data's own bytes as UTF-8: well-formed UTF-8 stays as it is,
// and any other byte (a stray continuation byte, a cut sequence, an overlong
// form, a surrogate, a lead byte beyond U+10FFFF) is read as Latin-1.
void appendAsUtf8(std::string& out, std::string_view bytes);

// The length (2 to 4) of the well-formed multi-byte UTF-8 sequence that
// starts `bytes`; 0 when none does, for a byte below 0x80 and for no bytes
// too.
size_t utf8SequenceLength(std::string_view bytes);

// True when all of `bytes` is well-formed UTF-8; true for no bytes.
bool isUtf8(std::string_view bytes);

// The UTF-8 of each of the 256 bytes of a one-byte character set, which
// turns a run of such bytes into UTF-8 without a branch a byte.
class ByteUtf8 final {
  public:
    // `characters`: the Unicode character of each byte, 256 of them.
    explicit ByteUtf8(const char32_t* characters);

    // Appends the UTF-8 of each byte of `bytes`.
    void append(std::string& out, std::string_view bytes) const;
    // The UTF-8 of one byte: 1 to 4 bytes.
    std::string_view of(unsigned char byte) const
    {
        return {glyphs_[byte].bytes, glyphs_[byte].length};
    }

  private:
    // A byte's UTF-8 in 4 bytes, of which `length` count.
    struct Glyph {
        char bytes[4];
        uint32_t length;
    };
    Glyph glyphs_[256];
};

} // namespace lindrel

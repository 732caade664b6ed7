// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Picture.h"
#include "mainframe/FieldDecoder.h"
#include "text/Refusal.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace lindrel {

// Writes values into the bytes of a layout's fields: the way back from
// decodeValue, which reads back what it wrote. Each function writes exactly
// the field's bytes at `out` and allocates nothing unless it refuses. A
// refusal's message is the reason alone ("'12345' has more digits than the
// picture holds"), for the caller to put the field's name before it.
class FieldEncoder final {
  public:
    // An encoder for the code page and float format of `settings`; without a
    // code page text is written as its UTF-8 bytes and digits are ASCII.
    explicit FieldEncoder(const DecodeSettings& settings);

    // Text, left-aligned and padded with the code page's spaces to `width`
    // bytes. Refuses "'<value>' is longer than <width> bytes" and
    // "'<c>' has no byte in the code page <name>"; never cuts nor replaces.
    Expected<void> encodeText(std::string_view value, char* out, size_t width) const;

    // A number or text by `picture`, into picture.size bytes. Numbers are
    // decimal text ("-1234.50", "+7", "0.05"; floats also "1.5e-3"), spaces
    // around them ignored:
    // - zoned in every sign form: a signed value with zone C, or D when
    //   negative (off the host the overpunch letters '{' 'A'-'I', '}'
    //   'J'-'R'), an unsigned one with plain digits; SEPARATE with '+'/'-';
    // - packed with the sign nibble C, D, or F for an unsigned picture;
    // - binary, big-endian two's complement, limited by the picture's digits
    //   (COMP-5 by its bytes);
    // - COMP-1 and COMP-2 in IEEE or IBM hexadecimal;
    // - numeric edited, as the picture draws it.
    // Zero is never written negative. Refuses "'<v>' is not a number",
    // "'<v>' has more digits than the picture holds", "'<v>' has more
    // decimals than the picture holds" (never rounds), "'<v>' is negative
    // and the picture has no sign", "'<v>' is beyond the range of the
    // float format", and for text as encodeText does.
    Expected<void> encodeValue(const Picture& picture, std::string_view value, char* out) const;

    // The field with no value: spaces for text, zero for numbers (all zero
    // bytes for a float).
    void encodeBlank(const Picture& picture, char* out) const;

    // A numeric field of a text layout (N without a picture), `width` bytes
    // of `decimals` decimals, in the form the exports give it:
    // - `jsonNumber` false: the field's own characters. Digits only are
    //   right-aligned and padded with zeros; anything else (empty included)
    //   is left-aligned and padded with spaces.
    // - `jsonNumber` true: a number whose digits are right-aligned and padded
    //   with zeros, its decimals implied by `decimals` (they must fit), a
    //   negative one led by '-' counted in the width.
    // Refuses as encodeText and encodeValue do.
    Expected<void> encodeTextNumber(std::string_view value, bool jsonNumber, int32_t decimals,
                                    char* out, size_t width) const;

    // The code page's space.
    char space() const { return space_; }
    // The byte of '0' in the code page.
    char zero() const { return zero_; }

  private:
    bool encodeAscii(std::string_view text, char* out) const;
    Expected<void> encodeZoned(const Picture& picture, std::string_view value, char* out) const;
    Expected<void> encodePacked(const Picture& picture, std::string_view value, char* out) const;
    Expected<void> encodeBinary(const Picture& picture, std::string_view value, char* out) const;
    Expected<void> encodeFloat(const Picture& picture, std::string_view value, char* out) const;
    Expected<void> encodeEdited(const Picture& picture, std::string_view value, char* out) const;
    // encodeEdited without its check that the bytes read back as the value.
    Expected<void> drawEdited(const Picture& picture, std::string_view value, char* out) const;

    const CodePage* codePage_;
    bool ieeeFloat_;
    bool ebcdic_;
    char space_;
    char zero_;
    // The byte of each character below U+0100; -1 where the code page has
    // none.
    std::array<int16_t, 256> byteOf_{};
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Picture.h"
#include "mainframe/CodePage.h"

#include <string>
#include <string_view>

namespace lindrel {

// What the layout says about the data's bytes that a field's value depends on.
struct DecodeSettings {
    const CodePage* codePage = nullptr; // none: text is kept as it stands, ASCII digits
    bool ieeeFloat = false;             // COMP-1 and COMP-2 in IEEE, not IBM hexadecimal
};

enum class DecodeStatus {
    Value,   // `out` holds the value
    Blank,   // a number of nothing but spaces or NULs: the value is empty
    Invalid, // the bytes do not fit the picture: the value is empty
};

// Decodes a field's bytes by its picture into `out` (replacing what it held;
// reusing its room, so a caller that keeps one string allocates nothing once
// it has grown). Text comes through the code page as UTF-8, untrimmed.
// Numbers come as decimal text: an optional '-', the digits without leading
// zeros, and the point at the picture's scale with all its places
// ("-1234.50", "0.00", "7", "0.05"), never "-0". Floats come as the shortest
// text that reads back to the same value. `bytes` shorter than the picture
// (a field cut by the end of its record) are decoded as they are.
DecodeStatus decodeValue(const Picture& picture, std::string_view bytes,
                         const DecodeSettings& settings, std::string& out);

// As decodeValue, but appends the value to `out`, which keeps what it held
// (and only that, unless the status is Value).
DecodeStatus appendDecodedValue(const Picture& picture, std::string_view bytes,
                                const DecodeSettings& settings, std::string& out);

// The room writeNumber needs.
inline constexpr size_t kNumberRoom = 112;

// True for the pictures writeNumber reads: zoned, packed and binary ones
// whose bytes hold at most 46 digits, with a scale within 46 places.
bool writesNumber(const Picture& picture);

// Decodes a field of such a picture as decodeValue does, but writes the
// number at `out`, which has room for kNumberRoom bytes, and returns the end
// of what it wrote: nothing unless `status` is Value. `bytes` are at most the
// picture's size. `ebcdic`: the layout's code page is an EBCDIC one. This is
// the writer decodeValue itself writes such numbers with; numbers of up to
// sixteen digits never leave two 64-bit words.
char* writeNumber(const Picture& picture, std::string_view bytes, bool ebcdic, char* out,
                  DecodeStatus& status);

// writeNumber without its path for numbers of up to sixteen digits: the same
// text, the digits read into a buffer whatever their number. writeNumber
// takes it for longer numbers; the tests and the fuzz target hold the short
// path to it.
char* writeBufferedNumber(const Picture& picture, std::string_view bytes, bool ebcdic, char* out,
                          DecodeStatus& status);

// Appends "X'<hex of bytes, upper case>'".
void appendHex(std::string& out, std::string_view bytes);

} // namespace lindrel

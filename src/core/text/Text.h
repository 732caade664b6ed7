// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lindrel {

// True for the characters that trimming removes: every code of 32 or below.
inline bool isTrimmed(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// Removes every leading and trailing character whose code is 32 or below.
inline std::string_view trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isTrimmed(s[b]))
        ++b;
    while (e > b && isTrimmed(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

inline bool isBlank(std::string_view s)
{
    return trim(s).empty();
}

// Converts a whole number held as text: optional leading blanks, an optional
// sign and decimal digits, within the 32-bit range. Anything else throws
// Error("'<text>' is not a valid integer value").
int32_t toInt(std::string_view text);

// The same rule without throwing: false when the text is not a whole number.
bool tryToInt(std::string_view text, int32_t& out);

// Positions 1-based: the characters start .. start+length-1 that exist. A
// start below 1 counts as 1; a length of 0 or less gives empty text.
inline std::string_view cut(std::string_view line, int64_t start, int64_t length)
{
    if (length <= 0)
        return {};
    if (start < 1)
        start = 1;
    const auto size = static_cast<int64_t>(line.size());
    if (start > size)
        return {};
    const int64_t available = size - (start - 1);
    return line.substr(static_cast<size_t>(start - 1),
                       static_cast<size_t>(length < available ? length : available));
}

// Appends `text` as a number in one spelling ("-12.5" for "-0012.50", "0"
// for "-0.00"), or answers false, leaving `out` as it was, when it is not an
// optionally signed decimal.
bool appendCanonicalNumber(std::string_view text, std::string& out);

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "text/Text.h"

#include "text/Error.h"
#include "text/Messages.h"

#include <algorithm>

namespace lindrel {

// Reads numbers held as text in two ways: as a 32-bit integer, and as a decimal rewritten in one
// spelling. Both check the whole text before they write to out, so a refusal leaves it untouched.
// toInt turns tryToInt's refusal into an Error. Leading spaces pass in tryToInt but not in
// appendCanonicalNumber.
bool tryToInt(std::string_view text, int32_t& out)
{
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return false;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        // 2147483648 must pass here, since a minus sign can still make it INT32_MIN; stopping
        // beyond it also keeps value * 10 within 64 bits.
        if (value > int64_t(INT32_MAX) + 1)
            return false;
    }
    if (negative)
        value = -value;
    if (value > INT32_MAX || value < INT32_MIN)
        return false;
    out = static_cast<int32_t>(value);
    return true;
}

int32_t toInt(std::string_view text)
{
    int32_t value = 0;
    if (!tryToInt(text, value))
        throw Error(msg::notAnInteger(text));
    return value;
}

bool appendCanonicalNumber(std::string_view text, std::string& out)
{
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return false;
    const auto digits = [](std::string_view s) {
        return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    // A second point lands in fraction and fails here, so "1.2.3" is refused.
    if (!digits(whole) || !digits(fraction))
        return false;
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    // Both parts of a zero are empty by now, so "-0.00" loses its sign.
    if (negative && !(whole.empty() && fraction.empty()))
        out += '-';
    out += whole.empty() ? std::string_view("0") : whole;
    if (!fraction.empty()) {
        out += '.';
        out += fraction;
    }
    return true;
}

} // namespace lindrel

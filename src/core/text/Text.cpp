// SPDX-License-Identifier: Apache-2.0
#include "text/Text.h"

#include "text/Error.h"
#include "text/Messages.h"

namespace lindrel {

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

} // namespace lindrel

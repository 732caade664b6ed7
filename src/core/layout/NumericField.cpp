// SPDX-License-Identifier: Apache-2.0
#include "layout/NumericField.h"

#include "text/Text.h"

namespace lindrel {

// Puts the decimal point that a layout implies into digits without one, by cutting the text at the
// width less the decimals. A value with a point of its own passes unchanged.
int32_t decimalCount(std::string_view decimals)
{
    if (isBlank(decimals))
        return 0;
    std::string digits;
    for (char c : decimals) {
        if (c != '.')
            digits += c;
    }
    return toInt(digits);
}

void appendNumericValue(std::string& out, std::string_view value, int64_t width, int32_t decimals)
{
    if (decimals <= 0 || value.find('.') != std::string_view::npos) {
        out += value;
        return;
    }
    // Width 5 with 2 decimals: "12345" gives characters 1 to 3, the point, then 4 and 5, "123.45".
    out += cut(value, 1, width - decimals);
    out += '.';
    out += cut(value, width - decimals + 1, decimals);
}

std::string numericValue(std::string_view value, int64_t width, std::string_view decimals)
{
    // Returns before the count is converted, so a bad count throws only for a value without a
    // point.
    if (value.find('.') != std::string_view::npos)
        return std::string(value);
    std::string out;
    appendNumericValue(out, value, width, decimalCount(decimals));
    return out;
}

} // namespace lindrel

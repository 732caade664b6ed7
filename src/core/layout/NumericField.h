// SPDX-License-Identifier: Apache-2.0
#pragma once

// How a numeric field ("N") of a text layout shows its value: the layout's
// Dec. puts a decimal point into digits that have none.

#include <cstdint>
#include <string>
#include <string_view>

namespace lindrel {

// The value of a numeric field as shown: `value` cut from a field `width`
// characters wide with `decimals` decimals. Throws Error for a decimal count
// that is not a whole number.
std::string numericValue(std::string_view value, int64_t width, std::string_view decimals);

// The decimal count of a numeric field as the layout holds it: blank is 0,
// points are ignored. Throws Error for a count that is not a whole number.
int32_t decimalCount(std::string_view decimals);

// Appends to `out` the value of a numeric field as shown (see numericValue),
// for a decimal count already converted.
void appendNumericValue(std::string& out, std::string_view value, int64_t width, int32_t decimals);

} // namespace lindrel

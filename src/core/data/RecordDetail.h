// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// One row of the detail view: the field's number, its name followed by ":",
// and its value, which is absent for a row with a blank width.
struct DetailRow {
    std::string number;
    std::string name;
    std::optional<std::string> value;
};

// Cuts `line` into the fields of `recordType`, one row per field row. Rows
// with a blank width take no characters; a numeric field ("N") without a
// point gets one before its last `Dec.` characters, counted from its declared
// width. Throws Error on a width or decimal count that is not a whole number;
// `rows` then holds the rows above complete and the failing row's number and
// name.
void cutRecord(const RecordType& recordType, std::string_view line, std::vector<DetailRow>& rows);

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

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
} // namespace lindrel

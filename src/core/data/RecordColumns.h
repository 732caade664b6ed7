// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// One column of the records table: a field row with a width.
struct RecordColumn {
    std::string name;  // the field's name, trimmed
    int64_t start = 1; // 1-based position in the line
    int64_t width = 0;
    bool numeric = false; // type "N": sorts by number, shows its decimal point
    int32_t decimals = 0;
};

// The columns of `recordType` in row order: every field row with a width,
// each starting where the one before it ends (as the exports cut them).
// Throws Error ("'<w>' is not a valid integer value") for a width or a
// numeric field's decimal count that is not a whole number.
std::vector<RecordColumn> recordColumns(const RecordType& recordType);

// The cell of `column` in `line` as the field grid shows it: the bytes cut
// from the line, untrimmed, with the decimal point put into a numeric field.
// The answer may view `scratch`, which it reuses, so that no cell allocates
// once the scratch has grown.
std::string_view cellValue(const RecordColumn& column, std::string_view line, std::string& scratch);

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// One column of the records table: a field of a record type of a checked
// layout.
struct RecordColumn {
    std::string name;  // the field's name, trimmed
    int64_t start = 1; // 1-based position in the line
    int64_t width = 0;
    bool numeric = false; // type "N": sorts by number, shows its decimal point
    int32_t decimals = 0;
    // The layout, and the record type and field (of layout->fields) whose
    // value the cell holds.
    const CheckedLayout* layout = nullptr;
    size_t recordType = 0;
    size_t field = 0;
    // True when the cell is the field's bytes as the line holds them: a
    // field of a text layout, other than a numeric one with decimals.
    bool cutAsItStands = false;
};

// The columns of record type `k` of `layout`, one for each of its fields.
// Refuses ("'<w>' is not a valid integer value") a width, or a numeric
// field's decimal count, that is not a whole number. `layout` must outlive
// the columns.
Expected<std::vector<RecordColumn>> recordColumns(const CheckedLayout& layout, size_t k);

// The cell of `column` in `line` as the field grid shows it
// (CheckedLayout::shown; nothing for data that does not fit its picture).
// The answer may view `scratch`, which it reuses, so that no cell allocates
// once the scratch has grown.
std::string_view cellValue(const RecordColumn& column, std::string_view line, std::string& scratch);

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

class LayoutDecoder;

// One column of the records table: a field row with a width.
struct RecordColumn {
    std::string name;  // the field's name, trimmed
    int64_t start = 1; // 1-based position in the line
    int64_t width = 0;
    bool numeric = false; // type "N": sorts by number, shows its decimal point
    int32_t decimals = 0;
    // Of a layout read by its pictures and encoding: the decoder, and the
    // record type and field (of decoder->fields) whose decoded value the
    // cell holds; null for a cell cut from the line as it stands.
    const LayoutDecoder* decoder = nullptr;
    size_t recordType = 0;
    size_t field = 0;
};

// Makes the columns of record type `k` show the values `decoder` reads
// (text through the code page, numbers as decimal text; nothing for data
// that does not fit its picture), so that they sort and are searched by
// them. The columns are the decoder's fields, one for one; when their count
// differs, they stay as they are. `decoder` must outlive the columns.
void decodeColumns(std::vector<RecordColumn>& columns, const LayoutDecoder& decoder, size_t k);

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

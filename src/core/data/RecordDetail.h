// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"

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
    // The data does not fit the field's picture: the value is
    // "invalid X'<hex of the field's bytes>'".
    bool invalid = false;
};

// Cuts `record` into the fields of record type `k` of `layout`, one row per
// field row, each value as the grid shows it (CheckedLayout::shown). Rows
// with a blank width take no bytes. Refuses a width or decimal count that
// is not a whole number; `rows` then holds the rows above complete and the
// failing row's number and name.
Expected<void> cutRecord(const CheckedLayout& layout, size_t k, std::string_view record,
                         std::vector<DetailRow>& rows);

// The value of field `field` (of layout.fields(k)) of `record` as a row of
// the detail view holds it; `invalid` tells data that does not fit its
// picture. Throws Error where cutRecord refuses.
std::string detailValue(const CheckedLayout& layout, size_t k, size_t field,
                        std::string_view record, bool& invalid);

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "data/RecordDetail.h"

#include "mainframe/FieldDecoder.h"

#include <algorithm>

namespace lindrel {

// Turns one record into the rows of a detail view. cutRecord walks the record type's rows and the
// layout's fields side by side, and calls detailValue for a field once shownError has nothing to
// refuse. detailValue formats the value, or shows the raw bytes in hex when they are invalid.
std::string detailValue(const CheckedLayout& layout, size_t k, size_t field,
                        std::string_view record, bool& invalid)
{
    thread_local std::string scratch;
    FieldState state = FieldState::Value;
    const std::string_view value = layout.shown(k, field, record, scratch, state);
    invalid = state == FieldState::Invalid;
    if (!invalid)
        return std::string(value);
    const CheckedLayout::Field& f = layout.fields(k)[field];
    std::string text = "invalid ";
    // substr throws for a start past the end, so a record that stops before the field gives empty
    // hex.
    appendHex(text, record.substr(std::min<size_t>(f.start, record.size()), f.width));
    return text;
}

Expected<void> cutRecord(const CheckedLayout& layout, size_t k, std::string_view record,
                         std::vector<DetailRow>& rows)
{
    const RecordType& recordType = layout.recordType(k);
    const std::vector<CheckedLayout::Field>& fields = layout.fields(k);
    rows.clear();
    rows.reserve(recordType.fields.size());
    size_t next = 0;
    for (size_t r = 0; r < recordType.fields.size(); ++r) {
        DetailRow& row = rows.emplace_back();
        row.number = std::to_string(r + 1);
        row.name = recordType.fields[r].name + ":";
        // Fields must be in row order: with fields for rows 0 and 2, row 1 gets no value and
        // `next` waits for row 2.
        if (next >= fields.size() || fields[next].row != r)
            continue;
        if (const std::string* error = layout.shownError(k, next, record))
            return Refusal{*error};
        row.value = detailValue(layout, k, next, record, row.invalid);
        ++next;
    }
    return {};
}

} // namespace lindrel

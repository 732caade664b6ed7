// SPDX-License-Identifier: Apache-2.0
#include "data/RecordColumns.h"

#include "text/Error.h"
#include "text/Text.h"

namespace lindrel {

// Prepares the table columns of one record type, then reads single cells through them.
// recordColumns does the checks and decides once per column whether its bytes can be cut straight
// from the line; cellValue only follows that decision, and otherwise has the layout format the
// value.
Expected<std::vector<RecordColumn>> recordColumns(const CheckedLayout& layout, size_t k)
{
    if (const std::optional<std::string>& error = layout.widthError(k))
        return Refusal{*error};
    std::vector<RecordColumn> columns;
    const std::vector<CheckedLayout::Field>& fields = layout.fields(k);
    for (size_t j = 0; j < fields.size(); ++j) {
        const CheckedLayout::Field& f = fields[j];
        if (f.decimalsError)
            return Refusal{*f.decimalsError};
        RecordColumn& c = columns.emplace_back();
        c.name = f.name;
        c.start = static_cast<int64_t>(f.start) + 1;
        c.width = static_cast<int64_t>(f.width);
        c.numeric = f.type == 'N';
        c.decimals = c.numeric ? f.decimals : 0;
        c.layout = &layout;
        c.recordType = k;
        c.field = j;
        // A numeric field with decimals needs its point inserted, so its bytes alone are not the
        // cell.
        c.cutAsItStands = !layout.readsRecordsOrPictures() && (!c.numeric || c.decimals <= 0);
    }
    return columns;
}

std::string_view cellValue(const RecordColumn& column, std::string_view line, std::string& scratch)
{
    if (column.cutAsItStands)
        return cut(line, column.start, column.width);
    // Required by shown, but not passed on to the caller.
    FieldState state = FieldState::Value;
    return column.layout->shown(column.recordType, column.field, line, scratch, state);
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "data/RecordColumns.h"

#include "layout/ExportFields.h"
#include "layout/NumericField.h"
#include "mainframe/LayoutDecoder.h"
#include "text/Error.h"
#include "text/Text.h"

namespace lindrel {

std::vector<RecordColumn> recordColumns(const RecordType& recordType)
{
    std::vector<RecordColumn> columns;
    int64_t position = 1;
    for (const ExportField& f : exportedFields(recordType)) {
        if (f.error)
            throw Error(*f.error);
        const FieldRow& row = recordType.fields[size_t(f.row - 1)];
        RecordColumn& c = columns.emplace_back();
        c.name = std::string(trim(f.name));
        c.start = position;
        c.width = f.width;
        c.numeric = trim(row.type) == "N";
        if (c.numeric)
            c.decimals = decimalCount(row.decimals);
        position += f.width;
    }
    return columns;
}

void decodeColumns(std::vector<RecordColumn>& columns, const LayoutDecoder& decoder, size_t k)
{
    if (k >= decoder.recordTypeCount() || decoder.fields(k).size() != columns.size())
        return;
    for (size_t c = 0; c < columns.size(); ++c) {
        columns[c].decoder = &decoder;
        columns[c].recordType = k;
        columns[c].field = c;
    }
}

std::string_view cellValue(const RecordColumn& column, std::string_view line, std::string& scratch)
{
    if (column.decoder) {
        if (column.decoder->value(column.recordType, column.field, line, scratch) ==
            FieldState::Invalid)
            scratch.clear();
        return scratch;
    }
    const std::string_view value = cut(line, column.start, column.width);
    if (!column.numeric || column.decimals <= 0 || value.find('.') != std::string_view::npos)
        return value;
    scratch.clear();
    appendNumericValue(scratch, value, column.width, column.decimals);
    return scratch;
}

} // namespace lindrel

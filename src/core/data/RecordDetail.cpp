// SPDX-License-Identifier: Apache-2.0
#include "data/RecordDetail.h"

#include "layout/NumericField.h"
#include "text/Text.h"

namespace lindrel {

void cutRecord(const RecordType& recordType, std::string_view line, std::vector<DetailRow>& rows)
{
    rows.clear();
    rows.reserve(recordType.fields.size());
    int64_t position = 1;
    int number = 0;
    for (const FieldRow& field : recordType.fields) {
        DetailRow& row = rows.emplace_back();
        row.number = std::to_string(++number);
        row.name = field.name + ":";
        if (isBlank(field.width))
            continue;
        const int64_t width = toInt(field.width);
        const std::string_view value = cut(line, position, width);
        if (trim(field.type) == "N")
            row.value = numericValue(value, width, field.decimals);
        else
            row.value = std::string(value);
        position += width;
    }
}

} // namespace lindrel

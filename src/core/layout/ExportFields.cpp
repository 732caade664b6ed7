// SPDX-License-Identifier: Apache-2.0
#include "layout/ExportFields.h"

#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

namespace lindrel {

// Turns field rows into export fields but puts off reporting a bad width: exportedFields keeps the
// message with its field, and checkWidths throws the first one.
std::vector<ExportField> exportedFields(const RecordType& recordType)
{
    std::vector<ExportField> fields;
    int32_t number = 0;
    for (const FieldRow& row : recordType.fields) {
        // Counted before the blank test, so numbers stay those of the layout: with row 2 blank,
        // the fields are 1 and 3.
        ++number;
        if (isBlank(row.width))
            continue;
        ExportField& f = fields.emplace_back();
        f.row = number;
        f.name = row.name;
        int32_t width = 0;
        if (tryToInt(row.width, width))
            f.width = width;
        else
            f.error = msg::notAnInteger(row.width);
    }
    return fields;
}

void checkWidths(const std::vector<ExportField>& fields)
{
    for (const ExportField& f : fields) {
        if (f.error)
            throw Error(*f.error);
    }
}

} // namespace lindrel

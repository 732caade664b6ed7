// SPDX-License-Identifier: Apache-2.0
#include "layout/Layout.h"

#include "text/Text.h"

namespace lindrel {

// Picks the row for a stored condition field name, searching from the last row back, and tells
// mainframe layouts from those of text lines.
int restoreConditionRow(const std::vector<FieldRow>& fields, std::string_view stored)
{
    if (fields.empty())
        return -1;
    // Testing before the decrement lets the unsigned index visit row 0 and then stop.
    for (size_t i = fields.size(); i-- > 0;) {
        if (fields[i].name == stored)
            return static_cast<int>(i);
    }
    return 0;
}

bool describesMainframeRecords(const Layout& layout)
{
    return !trim(layout.encoding).empty() || !trim(layout.recordFormat).empty();
}

} // namespace lindrel

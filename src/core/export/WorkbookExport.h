// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <cstddef>
#include <functional>
#include <string>

namespace lindrel {

class LineView;

// Writes every line of the pane, cut by the fields of `recordType`, into a
// workbook of the spreadsheet application registered as "excel.application",
// through the automation interface, and has it saved as `path`. Row 1 holds
// the trimmed names, row i + 2 line i; a field goes to the column of its row
// number, so a row with a blank width leaves its column empty. Every cell is
// a text marked by a leading apostrophe. `progress` hears the number of lines
// done before every tenth line. Throws Error when a call fails, and before
// the first call when the pane has lines and an exported width is not a whole
// number; the workbook is then not saved. A pane of more lines than a sheet
// has rows below its title row is refused before the application is created:
// "Row 1048577 is outside a sheet, which has rows 1 to 1048576".
void exportWorkbook(const LineView& pane, const RecordType& recordType, const std::string& path,
                    const std::function<void(size_t)>& progress = {});

} // namespace lindrel

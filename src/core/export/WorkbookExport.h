// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/Progress.h"
#include "layout/Layout.h"

#include <cstddef>
#include <string>

namespace lindrel {

class LineView;

// Writes every line of the pane, cut by the fields of `recordType`, into a
// workbook of the spreadsheet application registered as "excel.application",
// through the automation interface, and has it saved as `path`. Row 1 holds
// the trimmed names, row i + 2 line i; a field goes to the column of its row
// number, so a row with a blank width leaves its column empty. Every cell is
// a text marked by a leading apostrophe. `progress` hears the lines done of
// the pane's lines before every tenth line; when it answers false the export
// stops there, the workbook is not saved and the answer is false (true once
// saved). Throws Error when a call fails, and before the first call when the
// pane has lines and an exported width is not a whole number; the workbook is
// then not saved. A pane of more lines than a sheet has rows below its title
// row is refused before the application is created: "Row 1048577 is outside a
// sheet, which has rows 1 to 1048576".
bool exportWorkbook(const LineView& pane, const RecordType& recordType, const std::string& path,
                    const Progress& progress = {});

} // namespace lindrel

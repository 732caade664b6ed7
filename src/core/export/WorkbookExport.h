// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"
#include "os/Progress.h"

#include <cstddef>
#include <string>

namespace lindrel {

class LayoutDecoder;
class LineView;

// Writes every line of the pane, cut by the fields of `recordType`, into a
// workbook of the spreadsheet application registered as "excel.application",
// through the automation interface, and has it saved as `path`. Row 1 holds
// the trimmed names, row i + 2 line i; a field goes to the column of its row
// number, so a row with a blank width leaves its column empty. Every cell is
// a text marked by a leading apostrophe, the line's bytes read as Latin-1.
// `progress` hears the lines done of the pane's lines before every tenth
// line; when it answers false the export stops there, the workbook is not
// saved and the answer is false (true once saved). Throws Error when a call
// fails, and before the first call when the pane has lines and an exported
// width is not a whole number; the workbook is then not saved. A pane of more
// lines than a sheet has rows below its title row is refused before the
// application is created: "Row 1048577 is outside a sheet, which has rows 1
// to 1048576".
// With a `decoder` the cells hold the values of record type
// `recordTypeIndex` decoded and trimmed, as the decoded CSV export has them:
// the text of a layout with an Encoding goes in as the UTF-8 of its code
// page, and blank data and data that does not fit its picture leave the cell
// empty. A field of a numeric picture is a number cell shown with the
// picture's decimals ("0.00" for V99, "0" without; a float in the
// spreadsheet's General), unless its value has more than 15 significant
// digits, which a spreadsheet's number does not keep, or the picture more
// than 30 decimals, which its formats do not show: such a value is a text.
bool exportWorkbook(const LineView& pane, const RecordType& recordType, const std::string& path,
                    const Progress& progress = {}, const LayoutDecoder* decoder = nullptr,
                    size_t recordTypeIndex = 0);

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"
#include "os/Progress.h"

#include <cstddef>

namespace lindrel {

class ByteSink;
class CheckedLayout;
class LineView;

// The workbook of writeRecords (export/TableExport.h), which is how the
// program writes one: every line of the pane, cut by the fields of record
// type `recordType` of `layout`, into the one sheet of a workbook (.xlsx) written to `sink`.
// Row 1 holds the trimmed names, row i + 2 line i; a field goes to the column
// of its row number, so a row with a blank width leaves its column empty.
// Every cell is a text, the line's bytes read as Latin-1.
// `progress` hears the lines done of the pane's lines before every tenth
// line; when it answers false the export stops there, nothing is written to
// the sink and the answer is false (true once written). Throws Error, before
// anything is written, when the pane has lines and an exported width is not
// a whole number, and when the pane has more lines than a sheet has rows
// below its title row: "Row 1048577 is outside a sheet, which has rows 1 to
// 1048576". A field row past a sheet's last column throws "Column <c> is
// outside a sheet, which has columns 1 to 16384", a value of more than 32767
// characters "The cell cannot be written: a text holds at most 32767
// characters", a folder for temporary files (TMPDIR, else /tmp) that takes
// none "No room for a new workbook in <folder>", and one that fails as they
// are written or read back "Unable to write to <sink's name>"; the sink
// throws what it throws.
// In a layout that reads records or pictures the cells hold the values
// decoded and trimmed, as the decoded CSV export has them:
// the text of a layout with an Encoding goes in as the UTF-8 of its code
// page, and blank data and data that does not fit its picture leave the cell
// empty. A field of a numeric picture is a number cell shown with the
// picture's decimals ("0.00" for V99, "0" without; a float in the
// spreadsheet's General), unless its value has more than 15 significant
// digits, which a spreadsheet's number does not keep, or the picture more
// than 30 decimals, which its formats do not show: such a value is a text.
bool writeWorkbook(const LineView& pane, const CheckedLayout& layout, size_t recordType,
                   ByteSink& sink, const Progress& progress = {});

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <memory>

namespace lindrel::automation {

class Object;

inline constexpr const char* kSpreadsheetProgId = "excel.application";
// The rows of a worksheet: 1 to kSheetRows.
inline constexpr long long kSheetRows = 1048576;

// The program's own spreadsheet application, reached through the automation
// interface as "excel.application": Application (Visible, DisplayAlerts,
// Workbooks, Quit), the workbook collection (Add, Item, Count), Workbook
// (WorkSheets, SaveAs, Close), the sheet collection (Add, Item, Count),
// Worksheet (Cells), the cell range (Item with row and column, from 1) and
// Cell (Value, NumberFormat). A cell's Value is a text, an integer, a finite
// number or a truth value. A text of one byte a character is read as
// Latin-1, a std::u8string is UTF-8; either, starting with an apostrophe, is
// stored as the text after it. NumberFormat, a format code such as "0.00"
// set on the cell before its Value, is how the cell's number is shown.
// Rows are written from top to bottom, so that a large sheet never stands
// whole in memory. SaveAs writes the workbook (OOXML) and replaces the file
// of that name only once it is complete.
std::shared_ptr<Object> newSpreadsheetApplication();

} // namespace lindrel::automation

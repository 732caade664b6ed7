// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/RecordClassifier.h"
#include "layout/Layout.h"
#include "os/Progress.h"
#include "text/Refusal.h"

#include <string>
#include <string_view>

namespace lindrel {

class ByteSink;
class CheckedLayout;
class LineView;

// The formats of an export: the HTML table, CSV, JSON lines (one object a
// record) and the workbook (.xlsx).
enum class ExportFormat { Html, Csv, JsonLines, Xlsx };

// What an export writes: the records of one record type.
struct ExportedRecords {
    // The lines, of which those that `only` takes are written.
    const LineView& lines;
    // The layout and the record type whose fields cut them. A layout read by
    // its pictures, its encoding or its record format decodes the values; a
    // text layout's lines are cut as they stand.
    const CheckedLayout& layout;
    size_t recordType = 0;
    LineChoice only = {};
};

// Writes the records in `format` to `sink`.
// Html: the bare table of the viewer's export (CR LF, header of untrimmed
// names, "&nbsp;" for empty values, & < > " escaped). Csv: a header of
// trimmed names, one row a record, RFC 4180 quoting where a value holds a
// comma, a quote, CR or LF, LF line ends. Both throw Error, before the first
// byte, when a line is taken and an exported width is not a whole number.
// In a layout that reads records or pictures the values are decoded: text through the code page and
// trimmed, numbers as decimal text, data that does not fit its picture
// empty, and every field that takes bytes is written; HTML declares UTF-8
// when the layout has an encoding.
// JsonLines: one JSON object a record, the field names as keys in layout
// order, FILLER left out; N fields are JSON numbers written as decimal text
// (null when the value is not a number or does not fit its picture), C and
// D fields trimmed strings; the output is UTF-8 (a text layout's bytes that
// are not UTF-8 are read as Latin-1).
// Xlsx: a workbook of one sheet, see writeWorkbook (export/WorkbookExport.h).
// Only the workbook reports `progress`, before every tenth record; it
// answers false when the listener stopped it, having written nothing to the
// sink. Every other export answers true.
bool writeRecords(ExportFormat format, const ExportedRecords& records, ByteSink& sink,
                  const Progress& progress = {});

// The same into the file `path`, which is replaced only when complete: on any
// failure, and when stopped (false), the old file stays as it was and neither
// a partial file nor a temporary one remains. A file that cannot be created
// throws "Error creating HTML file!" / "Error creating CSV file!", of kind
// CannotCreateFile, for the tables; "Unable to write to <path>" for JSON
// lines (of kind CannotCreateFile) and for a workbook. A failed write throws
// "Unable to write to <path>".
bool exportRecordsToFile(ExportFormat format, const ExportedRecords& records,
                         const std::string& path, const Progress& progress = {});

// The same, with a file that cannot be created as the refusal (of the
// message and kind thrown above) rather than thrown: for a caller that tells
// it in a way of its own. A failed write still throws.
Expected<bool> tryExportRecordsToFile(ExportFormat format, const ExportedRecords& records,
                                      const std::string& path, const Progress& progress = {});

// The entity that stands for `c` in HTML ("&amp;", "&lt;", "&gt;" or
// "&quot;"), or an empty text for a character that stands for itself.
std::string_view htmlEntity(char32_t c);
// Appends a value to an HTML table cell, & < > and " escaped.
void appendHtml(std::string& out, std::string_view text);
// Appends a value to a CSV row, in double quotes (each one inside doubled)
// when it holds a comma, a double quote, CR or LF.
void appendCsv(std::string& out, std::string_view text);
// Appends a JSON string of `text`: in double quotes, with " and \ escaped
// and the control characters below U+0020 as \n, \r, \t or \u00XX.
void appendJsonString(std::string& out, std::string_view text);

// The name an export proposes for the data file `dataFile`: its extension
// (the part after the last "." of its last path element) replaced by
// `extension`, or `extension` appended when it has none.
std::string proposedExportName(std::string_view dataFile, std::string_view extension);

} // namespace lindrel

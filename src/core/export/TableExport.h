// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/RecordClassifier.h"
#include "layout/Layout.h"

#include <string>
#include <string_view>

namespace lindrel {

class ByteSink;
class LineView;

enum class ExportFormat { Html, Csv };

// Writes every line of the pane cut by the fields of `recordType`. The
// exported fields are the rows with a width; each starts where the one before
// it ends, and its value is trimmed. Html: the bare table of the viewer's
// export (CR LF, header of untrimmed names, "&nbsp;" for empty values, & < > "
// escaped). Csv: a header of trimmed names, one row a line, RFC 4180 quoting
// where a value holds a comma, a quote, CR or LF, LF line ends. Only the lines
// that `only` takes are written. Throws Error, before the first byte, when a
// line is taken and an exported width is not a whole number.
void writeTable(ExportFormat format, const LineView& pane, const RecordType& recordType,
                ByteSink& sink, const LineChoice& only = {});

// The same into a file that is replaced only when complete: on any failure
// the old file stays as it was, no partial file remains and Error is thrown
// ("Error creating HTML file!" / "... CSV file!", of kind CannotCreateFile,
// when the file cannot be created; "Unable to write to <path>" for a failed
// write).
void exportTableToFile(ExportFormat format, const LineView& pane, const RecordType& recordType,
                       const std::string& path, const LineChoice& only = {});

// The entity that stands for `c` in HTML ("&amp;", "&lt;", "&gt;" or
// "&quot;"), or an empty text for a character that stands for itself.
std::string_view htmlEntity(char32_t c);
// Appends a value to an HTML table cell, & < > and " escaped.
void appendHtml(std::string& out, std::string_view text);
// Appends a value to a CSV row, in double quotes (each one inside doubled)
// when it holds a comma, a double quote, CR or LF.
void appendCsv(std::string& out, std::string_view text);

// The name an export proposes for the data file `dataFile`: its extension
// (the part after the last "." of its last path element) replaced by
// `extension`, or `extension` appended when it has none.
std::string proposedExportName(std::string_view dataFile, std::string_view extension);

} // namespace lindrel

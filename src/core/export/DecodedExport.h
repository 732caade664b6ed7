// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <cstddef>
#include <string>

namespace lindrel {

class ByteSink;
class LayoutDecoder;
class LineView;

enum class DecodedFormat { Csv, Html, JsonLines };

// Writes every record of the pane as record type `recordType` by the decoder's
// fields, with decoded values: text through the code page and trimmed,
// numbers as decimal text, and data that does not fit its picture empty (CSV
// and HTML) or null (JSON lines). Csv and Html write what writeTable writes
// for a text layout, and every field that takes bytes; HTML declares UTF-8
// when the layout has an encoding. JsonLines: one JSON object a record, the
// field names as keys in layout order, FILLER left out; N fields are JSON
// numbers written as decimal text (null when the value is not a number), C
// and D fields trimmed strings; the output is UTF-8 (a text layout's bytes
// that are not UTF-8 are read as Latin-1).
void writeDecodedTable(DecodedFormat format, const LineView& pane, const LayoutDecoder& decoder,
                       const RecordType& recordType, size_t recordTypeIndex, ByteSink& sink);

// The same into a file that is replaced only when complete (see
// exportTableToFile). A file that cannot be created throws, of kind
// CannotCreateFile, "Error creating CSV file!" / "... HTML file!", or for
// JSON lines "Unable to write to <path>"; a failed write "Unable to write to
// <path>".
void writeDecodedTableToFile(DecodedFormat format, const LineView& pane,
                             const LayoutDecoder& decoder, const RecordType& recordType,
                             size_t recordTypeIndex, const std::string& path);

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "export/TableExport.h"
#include "layout/Layout.h"

#include <cstddef>
#include <string>

namespace lindrel {

class ByteSink;
class LayoutDecoder;
class LineView;

// The decoded tables of writeRecords (export/TableExport.h), which is how
// the program writes them: every record of the pane as record type
// `recordTypeIndex` of the decoder, in format Html, Csv or JsonLines as
// writeRecords tells.
void writeDecodedTable(ExportFormat format, const LineView& pane, const LayoutDecoder& decoder,
                       const RecordType& recordType, size_t recordTypeIndex, ByteSink& sink);

} // namespace lindrel

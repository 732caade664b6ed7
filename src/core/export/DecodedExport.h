// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "export/TableExport.h"
#include "layout/Layout.h"

#include <cstddef>
#include <string>

namespace lindrel {

class ByteSink;
class CheckedLayout;
class LineView;

// The decoded tables of writeRecords (export/TableExport.h), which is how
// the program writes them: every record of the pane as record type
// `recordType` of the layout, in format Html, Csv or JsonLines as
// writeRecords tells. Throws Error, before anything is written, for a width
// of the record type that is not a whole number.
void writeDecodedTable(ExportFormat format, const LineView& pane, const CheckedLayout& layout,
                       size_t recordType, ByteSink& sink);

} // namespace lindrel

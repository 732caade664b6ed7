// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "export/TableExport.h"

#include <QString>

class QWidget;

namespace lindrel {

class LineView;

// The file an export writes, chosen in the save dialog from a name proposed
// after the data file `dataFile`, with `extension` (".html"...). A cancelled
// dialog ends the handler silently.
QString chooseExportTarget(QWidget* parent, const QString& dataFile, const QString& filter,
                           const char* extension);

// An export of `lines` as a table file, as the Export Data menu runs it: the
// save dialog, the file written whole or not at all under the busy state, an
// error shown ("Error creating ... file!" in a plain box, others in the error
// box), and the file opened on the desktop when it is written.
void exportTableFile(QWidget* parent, ExportFormat format, const LineView& lines,
                     const RecordType& recordType, const QString& dataFile);

} // namespace lindrel

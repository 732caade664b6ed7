// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/DataText.h"
#include "data/LineView.h"
#include "export/TableExport.h"

#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace lindrel {

class BackgroundRunner;
class CheckedLayout;

// The exports of the Export Data menu and of the records table, as the user
// runs them: the save dialog, proposing a name after the data file; the file
// written through the window's runner, off the UI thread, with its progress in
// the status bar; an error shown ("Error creating ... file!" in a plain box,
// others in the error box); and the written file opened on the desktop. A
// table file is written whole or not at all. While an export runs, the
// window's work controls are off, so the lines it writes stay as they are;
// while another job runs, an export does not start.
class ExportFlow {
  public:
    // What an export writes: `lines` of `text`, cut as records of record
    // type `recordType` of `layout`, as lindrel-cli's export writes them;
    // `dataFile` names the data file, after which the file to write is named.
    struct Records {
        std::shared_ptr<const DataText> text;
        LineView lines;
        std::shared_ptr<const CheckedLayout> layout;
        size_t recordType = 0;
        QString dataFile;
    };

    explicit ExportFlow(BackgroundRunner& runner);

    // The records in `format` (see writeRecords): the HTML or CSV table, or
    // the workbook, whose progress the status bar shows. `parent` owns the
    // dialogs.
    void exportRecords(QWidget* parent, ExportFormat format, Records records);

  private:
    // The file to write, chosen in the save dialog; nothing when the user
    // cancels.
    static std::optional<QString> chooseTarget(QWidget* parent, const QString& dataFile,
                                               ExportFormat format);

    BackgroundRunner& runner_;
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace lindrel {

class ExportFlow;
class CheckedLayout;
class RecordView;
class RecordsTable;
struct RecordType;

// Keeps the records table showing the record view's lines: it opens on the
// lines of one record type, follows the view when its lines change (a new
// record filter, file or layout) and closes when no record type is chosen
// any more. A row chosen in the table puts the view's caret on its line.
class RecordsTableLink final : public QObject {
    Q_OBJECT
  public:
    // What the table shows: the layout's title, the layout and its record
    // type chosen (-1 when the record filter shows every line), and the
    // data file.
    struct Choice {
        QString layoutTitle;
        std::shared_ptr<const CheckedLayout> layout;
        int recordType = -1;
        QString dataFile;
    };

    // `choice` tells what the window has chosen at the time of asking; the
    // table is a window of `window`'s.
    RecordsTableLink(ExportFlow& exports, RecordView* view, std::function<Choice()> choice,
                     QWidget* window);
    // The table goes first: it reads the view's lines.
    ~RecordsTableLink() override;

    // Shows the table on what `choice` gives, which must name a record type,
    // and brings it to the front.
    void open();

  private:
    // After the view's lines changed: the table shows them, or closes.
    void refresh();

    ExportFlow& exports_;
    RecordView* view_;
    std::function<Choice()> choice_;
    QWidget* window_;
    RecordsTable* table_ = nullptr;
};

} // namespace lindrel

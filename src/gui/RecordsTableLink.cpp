// SPDX-License-Identifier: Apache-2.0
#include "RecordsTableLink.h"

#include "ErrorGuard.h"
#include "RecordView.h"
#include "RecordsTable.h"
#include "TextPane.h"

namespace lindrel {

// Makes the records table on the first open and keeps it on the view's lines. Before they change,
// linesChanging detaches the table from them; afterwards linesChanged runs refresh(), which shows
// the new lines in a visible table or closes it. Both paths ask `choice_` afresh, so nothing
// chosen is stored here.
RecordsTableLink::RecordsTableLink(ExportFlow& exports, RecordView* view,
                                   std::function<Choice()> choice, QWidget* window)
    : exports_(exports), view_(view), choice_(std::move(choice)), window_(window)
{
}

RecordsTableLink::~RecordsTableLink()
{
    delete table_;
}

void RecordsTableLink::open()
{
    const Choice chosen = choice_();
    if (!table_) {
        table_ = new RecordsTable(exports_, window_);
        connect(table_, &RecordsTable::lineChosen, view_, &RecordView::moveCaretToLine);
        connect(view_, &RecordView::linesChanging, table_, &RecordsTable::detach);
        connect(view_, &RecordView::linesChanged, this,
                [this] { guarded(window_, [this] { refresh(); }); });
    }
    table_
        ->showRecords(chosen.layoutTitle, chosen.layout, size_t(chosen.recordType),
                      view_->textPane()->pane(), chosen.dataFile)
        .take();
    table_->show();
    table_->raise();
    table_->activateWindow();
}

void RecordsTableLink::refresh()
{
    // A hidden table stays detached; the next open() gives it the lines of that moment.
    if (!table_->isVisible())
        return;
    const Choice chosen = choice_();
    // Checked before the cast below, which would turn -1 into a huge index.
    if (chosen.recordType < 0) {
        table_->close();
        return;
    }
    const Expected<void> shown =
        table_->showRecords(chosen.layoutTitle, chosen.layout, size_t(chosen.recordType),
                            view_->textPane()->pane(), chosen.dataFile);
    if (!shown) {
        table_->close();
        shown.refusal().raise();
    }
}

} // namespace lindrel

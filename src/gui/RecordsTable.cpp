// SPDX-License-Identifier: Apache-2.0
#include "RecordsTable.h"

#include "ControlLayout.h"
#include "ControlNames.h"
#include "CoreStrings.h"
#include "ErrorGuard.h"
#include "ExportFlow.h"
#include "FixedPitchFont.h"
#include "OneLineEdit.h"
#include "RecordTableModel.h"
#include "WindowSettings.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStatusBar>
#include <QTableView>
#include <QTimer>

#include <set>

namespace lindrel {

// Shows the records of one record type as a table in a window of its own, which can be sorted,
// searched, copied and exported. showRecords() fills the model from the pane's lines, and from
// then on sorting gives the model a row order and searching gives it a mask of rows. Both run as
// jobs that read what the model holds, so detach() stops them before the model lets go of its
// pane. Results come back through finishSort() and finishSearch(), which hand them to the model
// and bring the header, status text or row count up to date. Column widths the user drags are
// remembered per layout and record type, and are saved before the model changes or the window
// closes.
RecordsTable::RecordsTable(ExportFlow& exports, QWidget* parent)
    : QWidget(parent, Qt::Window), exports_(exports), sort_(this), search_(this)
{
    setObjectName(QStringLiteral("RecordsTable"));
    createControls();
    resize(800, 500);
}

// The widths are read from the model and the table view, which as child objects still exist here.
// The jobs are stopped because their callbacks would run on this object.
RecordsTable::~RecordsTable()
{
    saveColumnWidths();
    sort_.stop();
    search_.stop();
}

void RecordsTable::createControls()
{
    auto* columnLabel = created<QLabel>(this, "LabelSearchColumn");
    columnLabel->setText(QStringLiteral("Search in:"));
    searchColumnCombo_ = created<QComboBox>(this, "SearchColumn");
    columnLabel->setBuddy(searchColumnCombo_);
    auto* textLabel = created<QLabel>(this, "LabelSearchText");
    textLabel->setText(QStringLiteral("for:"));
    searchEdit_ = created<QLineEdit>(this, "SearchText");
    searchEdit_->setClearButtonEnabled(true);
    keepOneLine(searchEdit_);
    textLabel->setBuddy(searchEdit_);
    matchCaseCheck_ = created<QCheckBox>(this, "MatchCase");
    matchCaseCheck_->setText(QStringLiteral("Match case"));
    rowCountLabel_ = created<QLabel>(this, "RowCount");
    exportButton_ = created<QPushButton>(this, "ExportCsv");
    exportButton_->setText(QStringLiteral("Export CSV..."));

    model_ = new RecordTableModel(this);
    tableView_ = created<QTableView>(this, "RecordsView");
    tableView_->setModel(model_);
    tableView_->setFont(fixedPitchFont());
    tableView_->setWordWrap(false);
    tableView_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tableView_->verticalHeader()->hide();
    // With a fixed height for every row, the view need not measure the contents of the rows.
    tableView_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tableView_->verticalHeader()->setDefaultSectionSize(tableView_->fontMetrics().height() + 4);
    tableView_->horizontalHeader()->setSectionsClickable(true);
    tableView_->horizontalHeader()->setSortIndicatorShown(false);
    tableView_->horizontalHeader()->setHighlightSections(false);
    tableView_->installEventFilter(this);

    statusBar_ = created<QStatusBar>(this, "StatusBar");
    statusLabel_ = created<QLabel>(statusBar_, "StatusText");
    statusBar_->addWidget(statusLabel_, 1);
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(100);

    auto* searchRow = new QHBoxLayout;
    searchRow->addWidget(columnLabel);
    searchRow->addWidget(searchColumnCombo_);
    searchRow->addWidget(textLabel);
    searchRow->addWidget(searchEdit_, 1);
    searchRow->addWidget(matchCaseCheck_);
    searchRow->addWidget(rowCountLabel_);
    searchRow->addWidget(exportButton_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(2);
    layout->addLayout(searchRow);
    layout->addWidget(tableView_, 1);
    layout->addWidget(statusBar_);
    nameForAccessibility({columnLabel, textLabel});

    connect(progressTimer_, &QTimer::timeout, this, &RecordsTable::showProgress);
    connect(tableView_->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &RecordsTable::sortByColumn);
    // The header reports a resize whoever caused it. settingWidths_ tells the widths set in
    // showRecords() from a drag by the user, and a drag is what marks them for saving.
    connect(tableView_->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
        if (!settingWidths_)
            widthsChanged_ = true;
    });
    connect(searchEdit_, &QLineEdit::textChanged, this, &RecordsTable::searchRows);
    // The activated signal comes from a choice by the user, so refilling the combo box in
    // showRecords() starts no search through it.
    connect(searchColumnCombo_, &QComboBox::activated, this, &RecordsTable::searchRows);
    connect(matchCaseCheck_, &QCheckBox::toggled, this, &RecordsTable::searchRows);
    // Enter and a double-click both activate a row.
    connect(tableView_, &QAbstractItemView::activated, this, &RecordsTable::chooseRow);
    connectHandler(exportButton_, &QPushButton::clicked, this, &RecordsTable::exportShown);
}

// The columns are worked out before anything is changed: when they are refused, the table keeps
// the records, title and widths it had. The model's column 0 has no field behind it, and model
// column c shows field c - 1.
Expected<void> RecordsTable::showRecords(const QString& layoutTitle,
                                         std::shared_ptr<const CheckedLayout> layout, size_t k,
                                         const LineView& pane, const QString& dataFile)
{
    Expected<std::vector<RecordColumn>> columns = recordColumns(*layout, k);
    if (!columns)
        return columns.refusal();
    const RecordType& recordType = layout->recordType(k);
    // Must come before the model gets its new columns and widthsKey_ its new value, since the old
    // widths are stored by the old column names under the old key.
    saveColumnWidths();
    // The table's own widths are not the user's.
    const QScopedValueRollback<bool> settingWidths(settingWidths_, true);
    detach();
    recordType_ = k;
    dataFile_ = dataFile;
    model_->setRecords(pane, std::move(*columns));
    // Moving the shared pointer leaves the layout itself in place, so the recordType reference
    // taken above stays valid for the title and the widths key.
    layout_ = std::move(layout);
    setWindowTitle(QStringLiteral("Records Table - %1 - %2 - %3 rows")
                       .arg(layoutTitle, fromBytes(recordType.description))
                       .arg(pane.lineCount()));

    // The search column is carried over by name. When the new record type has no column of that
    // name, findText() gives -1 and the choice falls back to entry 0, "Any column".
    const QString chosen = searchColumnCombo_->currentText();
    searchColumnCombo_->clear();
    searchColumnCombo_->addItem(QStringLiteral("Any column"));
    for (int c = 1; c < model_->columnCount(); ++c)
        searchColumnCombo_->addItem(model_->columnName(c));
    searchColumnCombo_->setCurrentIndex(std::max(0, searchColumnCombo_->findText(chosen)));

    // Each column as wide as its heading or its field, whichever is wider.
    const QFontMetrics cells(tableView_->font());
    const QFontMetrics heading(tableView_->horizontalHeader()->font());
    const int digit = cells.horizontalAdvance(QLatin1Char('0'));
    for (int c = 0; c < model_->columnCount(); ++c) {
        // Column 0 is sized by the digits of the line count: 12345 lines need 5 characters. A
        // field gets its width plus one, held between 1 and 60 characters, so a field of width 200
        // asks for 201 and gets 60. With digits 8 pixels wide that is 480, and a heading of 100 +
        // 24 loses to it, giving 488 with the margin.
        const int64_t chars = c == 0 ? QString::number(pane.lineCount()).size()
                                     : model_->columns()[size_t(c - 1)].width + 1;
        const int cell = digit * int(std::clamp<int64_t>(chars, 1, 60));
        tableView_->setColumnWidth(
            c, std::max(cell, heading.horizontalAdvance(model_->columnName(c)) + 24) + 8);
    }
    // Then the widths the user gave these columns before.
    widthsKey_ = layoutTitle + QLatin1Char('\n') + fromBytes(recordType.description);
    const QVariantMap remembered = rememberedColumnWidths(widthsKey_);
    for (int c = 0; c < model_->columnCount(); ++c) {
        bool ok = false;
        // A column without a remembered width gives an invalid value, for which ok is false, and
        // keeps the width computed above.
        const int width = remembered.value(model_->columnName(c)).toInt(&ok);
        if (ok && width > 0)
            tableView_->setColumnWidth(c, width);
    }
    // A drag made before any records were shown had no key to be saved under and left the flag
    // set; it must not count for these columns.
    widthsChanged_ = false;
    tableView_->horizontalHeader()->setSortIndicatorShown(false);
    // No column counts as sorted, so the first click on any heading sorts ascending.
    sortColumn_ = -1;
    sortDescending_ = false;
    setStatusText(QString());
    // Text left in the search box applies to the new records too.
    searchRows();
    showCounts();
    return {};
}

// The order matters: a running sort holds references to the pane and the row order, so the jobs
// are stopped first and the model lets go afterwards.
void RecordsTable::detach()
{
    stopSort();
    search_.stop();
    model_->detach();
    setStatusText(QString());
}

// Does nothing unless the user has resized a column since the last save. Widths are keyed by
// column name, so columns of the same name share one entry, that of the last of them.
void RecordsTable::saveColumnWidths()
{
    if (!widthsChanged_ || widthsKey_.isEmpty())
        return;
    QVariantMap widths;
    for (int c = 0; c < model_->columnCount(); ++c)
        widths.insert(model_->columnName(c), tableView_->columnWidth(c));
    rememberColumnWidths(widthsKey_, widths);
    widthsChanged_ = false;
}

void RecordsTable::closeEvent(QCloseEvent* event)
{
    // Saved before detach(), while the model still has the columns whose names are the keys.
    saveColumnWidths();
    detach();
    QWidget::closeEvent(event);
}

// Leaves the row order, sortColumn_ and the status text as they are; the callers settle those.
void RecordsTable::stopSort()
{
    sort_.stop();
    progressTimer_->stop();
}

void RecordsTable::sortByColumn(int column)
{
    if (!model_->pane() || column < 0)
        return;
    stopSort();
    // A click on the column sorted last turns its direction round, a click on another starts
    // ascending: clicks on 2, 2, 2, 3 give ascending, descending, ascending, ascending. The
    // direction is stored before the sort ends, so a second click during a long sort starts it
    // again in descending order.
    const bool descending = column == sortColumn_ && !sortDescending_;
    sortColumn_ = column;
    sortDescending_ = descending;
    sortName_ = model_->columnName(column);
    const LineView& pane = *model_->pane();
    const RecordColumn* field = column == 0 ? nullptr : &model_->columns()[size_t(column - 1)];
    const RowOrder& current = model_->order();
    // The closure refers to the model's pane, row order and column instead of copying them. They
    // must stay in place until the sort has ended or been stopped.
    auto work = [&pane, &current, field, descending](const Progress& control) {
        return sortRows(pane, current, field, descending, control);
    };
    // The pane's whole line count decides, not the number of rows a search has left.
    if (pane.lineCount() <= kProgressRows) {
        // A small sort is done before the next paint.
        tableView_->horizontalHeader()->setSortIndicator(column, descending ? Qt::DescendingOrder
                                                                            : Qt::AscendingOrder);
        model_->setOrder(std::move(*work(Progress{})));
        tableView_->horizontalHeader()->setSortIndicatorShown(true);
        return;
    }
    sort_.request<RowOrder>(std::move(work),
                            [this](RowOrder order) { finishSort(std::move(order)); });
    // Shown at once, as the timer's first tick comes 100 ms later.
    showProgress();
    progressTimer_->start();
}

void RecordsTable::showProgress()
{
    if (!sort_.running())
        return;
    setStatusText(
        QStringLiteral("Sorting by %1... %2% (Esc cancels)").arg(sortName_).arg(sort_.progress()));
}

// The header gets its arrow here, once the rows really are in that order. The column and direction
// come from the members, which still describe this sort because a new click stops the running one
// first.
void RecordsTable::finishSort(RowOrder order)
{
    progressTimer_->stop();
    model_->setOrder(std::move(order));
    tableView_->horizontalHeader()->setSortIndicator(
        sortColumn_, sortDescending_ ? Qt::DescendingOrder : Qt::AscendingOrder);
    tableView_->horizontalHeader()->setSortIndicatorShown(true);
    setStatusText(QString());
}

void RecordsTable::cancelSort()
{
    if (!sort_.running())
        return;
    stopSort();
    // The rows keep the order they had; a second click sorts afresh.
    sortColumn_ = -1;
    setStatusText(QStringLiteral("Sort cancelled"));
}

// Runs again for each change of the text, column or case box, dropping the search under way. An
// empty text removes the mask without starting a job.
void RecordsTable::searchRows()
{
    if (!model_->pane())
        return;
    search_.stop();
    const QString text = searchEdit_->text();
    if (text.isEmpty()) {
        model_->setSearch(std::nullopt);
        showCounts();
        return;
    }
    // Characters beyond Latin-1 cannot be in the data: they match nothing.
    const bool impossible = QString::fromLatin1(text.toLatin1()) != text;
    // The combo box's "Any column" becomes column -1 and its first field becomes 0, an index into
    // the columns without the model's column 0. The columns, text and case setting are captured by
    // value, so later edits in the window do not reach a running search.
    search_.request<RowMask>(
        [pane = model_->pane(), columns = model_->columns(),
         column = searchColumnCombo_->currentIndex() - 1, needle = toBytes(text),
         matchCase = matchCaseCheck_->isChecked(),
         impossible](const Progress& control) -> std::optional<RowMask> {
            if (impossible)
                return RowMask(pane->lineCount());
            // The namespace is spelled out because the member function of the same name would hide
            // the free one.
            return lindrel::searchRows(*pane, columns, column, needle, matchCase, control);
        },
        [this](RowMask kept) { finishSearch(std::move(kept)); });
    rowCountLabel_->setText(QStringLiteral("searching..."));
}

void RecordsTable::finishSearch(RowMask kept)
{
    model_->setSearch(std::move(kept));
    showCounts();
}

void RecordsTable::showCounts()
{
    rowCountLabel_->setText(
        QStringLiteral("%1 / %2").arg(model_->rowCount()).arg(model_->totalRows()));
}

void RecordsTable::chooseRow(const QModelIndex& index)
{
    // The row is a position in the table as sorted and searched; the model turns it into the line
    // number in the pane that the signal carries.
    if (index.isValid())
        emit lineChosen(qsizetype(model_->paneLine(index.row())));
}

// Gets Esc when another control, such as the search box, has the focus and leaves the key
// unhandled; eventFilter() deals with the table view's own keys.
void RecordsTable::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && sort_.running())
        cancelSort();
    else
        QWidget::keyPressEvent(event);
}

bool RecordsTable::eventFilter(QObject* watched, QEvent* event)
{
    // The table view would copy only its current cell, and keeps Esc.
    if (watched == tableView_ && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copySelection();
            return true;
        }
        // Without a running sort, Esc goes on to the table view as usual.
        if (key->key() == Qt::Key_Escape && sort_.running()) {
            cancelSort();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Copies the selection as tab-separated text under a line of column names. The grid spans every
// row and column with a selected cell: with row 2, column 1 and row 5, column 3 selected, it has
// two columns and two rows, and the two cells not selected stay empty. With nothing selected the
// clipboard keeps its contents.
void RecordsTable::copySelection()
{
    const QModelIndexList cells = tableView_->selectionModel()->selectedIndexes();
    if (cells.isEmpty())
        return;
    // Sets drop the repeats and put rows and columns in table order, whatever order the cells were
    // selected in.
    std::set<int> rows, columns;
    for (const QModelIndex& cell : cells) {
        rows.insert(cell.row());
        columns.insert(cell.column());
    }
    const QItemSelectionModel* selection = tableView_->selectionModel();
    QString text;
    for (int c : columns) {
        if (c != *columns.begin())
            text += QLatin1Char('\t');
        text += model_->columnName(c);
    }
    text += QLatin1Char('\n');
    for (int r : rows) {
        for (int c : columns) {
            if (c != *columns.begin())
                text += QLatin1Char('\t');
            if (selection->isSelected(model_->index(r, c)))
                text += model_->cellText(r, c);
        }
        text += QLatin1Char('\n');
    }
    QGuiApplication::clipboard()->setText(text);
}

// Exports the lines the model shows at this moment, cut by the layout and record type kept from
// showRecords(), not the pane's whole set of lines.
void RecordsTable::exportShown()
{
    if (!model_->pane())
        return;
    // The main window keeps its lines as they are while its job runs.
    exports_.exportRecords(this, ExportFormat::Csv,
                           {nullptr, LineView::subset(*model_->pane(), model_->shownLines()),
                            layout_, recordType_, dataFile_});
}

void RecordsTable::setStatusText(const QString& text)
{
    statusLabel_->setText(text);
}

} // namespace lindrel

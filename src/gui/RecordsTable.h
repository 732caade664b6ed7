// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "BackgroundRunner.h"
#include "data/RecordSearch.h"
#include "data/RecordSort.h"
#include "layout/Layout.h"
#include "text/Refusal.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTableView;
class QTimer;

namespace lindrel {

class ExportFlow;
class CheckedLayout;
class LineView;
class RecordTableModel;

// The records table ("RecordsTable"): the lines of the main window's record
// filter as rows, one column a field. Not modal. Sorting by a column header
// (again: reversed) and the search box run off the window's thread, so a
// file of millions of lines never stops typing; a sort of more than
// kProgressRows lines shows its progress in the status bar and Esc cancels
// it. Enter or a double-click on a row asks the main window to show its line.
// The widths the user gives the columns are remembered for each layout (by
// its title) and record type, across runs where the program's settings are
// in use.
class RecordsTable final : public QWidget {
    Q_OBJECT
  public:
    static constexpr size_t kProgressRows = 100000;

    // `exports`: how Export CSV writes the rows shown.
    explicit RecordsTable(ExportFlow& exports, QWidget* parent = nullptr);
    ~RecordsTable() override;

    // Shows the lines of `pane` as records of record type `k` of `layout`,
    // the cells as the field grid shows them (decoded, in a layout that
    // reads records or pictures), by which they also sort and are searched.
    // The pane must stay as it is until detach() or the next call.
    // `dataFile` names the exported file. Refuses, changing nothing, a width
    // or decimal count that is not a whole number.
    Expected<void> showRecords(const QString& layoutTitle,
                               std::shared_ptr<const CheckedLayout> layout, size_t k,
                               const LineView& pane, const QString& dataFile);
    // Stops the work in progress and lets go of the pane.
    void detach();

  signals:
    // The user chose the row of pane line `line` (from 0).
    void lineChosen(qsizetype line);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private slots:
    void sortByColumn(int column);
    void cancelSort();
    void searchRows();
    void chooseRow(const QModelIndex& index);
    void copySelection();
    void exportShown();
    void showProgress();

  private:
    void createControls();
    void finishSort(RowOrder order);
    void finishSearch(RowMask kept);
    void stopSort();
    void showCounts();
    void setStatusText(const QString& text);
    // Keeps the columns' widths for the records shown, when the user changed
    // them.
    void saveColumnWidths();

    QComboBox* searchColumnCombo_ = nullptr;
    QLineEdit* searchEdit_ = nullptr;
    QCheckBox* matchCaseCheck_ = nullptr;
    QLabel* rowCountLabel_ = nullptr;
    QPushButton* exportButton_ = nullptr;
    QTableView* tableView_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QTimer* progressTimer_ = nullptr;

    RecordTableModel* model_ = nullptr;
    size_t recordType_ = 0;
    QString dataFile_;
    // What the columns decode with, kept while they refer to it.
    std::shared_ptr<const CheckedLayout> layout_;
    // Whose column widths the table shows, and whether the user changed them.
    QString widthsKey_;
    bool widthsChanged_ = false;
    bool settingWidths_ = false;
    int sortColumn_ = -1;
    bool sortDescending_ = false;
    QString sortName_;

    ExportFlow& exports_;
    // Each runs quietly: a new sort or search replaces the one still running.
    BackgroundRunner sort_;
    BackgroundRunner search_;
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/LineView.h"
#include "data/RecordColumns.h"
#include "data/RecordSearch.h"
#include "data/RecordSort.h"

#include <QAbstractTableModel>

#include <optional>
#include <string>
#include <vector>

namespace lindrel {

// The records table's rows: the lines of a pane, cut into the columns of one
// record type, read from the pane's text when a cell is asked for. Column 0
// is the line's number in the pane (from 1); column c is record column c-1.
// Rows follow a sort order and, while a search is applied, only the lines it
// kept. No line is copied: a row costs nothing unsorted and unsearched, 4
// bytes sorted, 4 more while a search keeps it.
class RecordTableModel final : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit RecordTableModel(QObject* parent = nullptr);

    // Shows every line of `pane` in its own order; the pane must stay as it
    // is until the next call or detach().
    void setRecords(const LineView& pane, std::vector<RecordColumn> columns);
    // Lets go of the pane: no rows.
    void detach();

    const LineView* pane() const { return pane_; }
    const std::vector<RecordColumn>& columns() const { return columns_; }
    const RowOrder& order() const { return order_; }
    size_t totalRows() const { return pane_ ? pane_->lineCount() : 0; }

    // A new order of all lines; the search kept stays applied.
    void setOrder(RowOrder order);
    // The lines a search kept, or nothing to show every line.
    void setSearch(std::optional<RowMask> kept);

    // The pane line that row `row` shows (from 0).
    size_t paneLine(int row) const;
    // The pane lines of every row, in row order.
    std::vector<uint32_t> shownLines() const;
    // The cell as shown, and the column's heading.
    QString cellText(int row, int column) const;
    QString columnName(int column) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

  private:
    void collectShown();

    const LineView* pane_ = nullptr;
    std::vector<RecordColumn> columns_;
    RowOrder order_;
    std::optional<RowMask> kept_;
    // While a search is applied: the kept pane lines in order.
    std::vector<uint32_t> shown_;
    mutable std::string scratch_;
};

} // namespace lindrel

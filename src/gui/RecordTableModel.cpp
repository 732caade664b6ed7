// SPDX-License-Identifier: Apache-2.0
#include "RecordTableModel.h"

#include "CoreStrings.h"
#include "TextPane.h"
#include "mainframe/CheckedLayout.h"

#include <algorithm>
#include <climits>

namespace lindrel {

// Presents a pane's lines as table rows by mapping each row through a sort order and an optional
// search mask to a pane line. setRecords() starts afresh; setOrder() and setSearch() then each
// rebuild the kept lines through collectShown(), so they can be called in either order. Cell text
// is made from the pane on request.
RecordTableModel::RecordTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordTableModel::setRecords(const LineView& pane, std::vector<RecordColumn> columns)
{
    beginResetModel();
    pane_ = &pane;
    columns_ = std::move(columns);
    // The order and the mask refer to lines of the former pane, so they go along with it.
    order_ = RowOrder();
    kept_.reset();
    shown_ = {};
    endResetModel();
}

void RecordTableModel::detach()
{
    beginResetModel();
    pane_ = nullptr;
    columns_.clear();
    order_ = RowOrder();
    kept_.reset();
    shown_ = {};
    endResetModel();
}

void RecordTableModel::setOrder(RowOrder order)
{
    beginResetModel();
    order_ = std::move(order);
    collectShown();
    endResetModel();
}

void RecordTableModel::setSearch(std::optional<RowMask> kept)
{
    beginResetModel();
    kept_ = std::move(kept);
    collectShown();
    endResetModel();
}

void RecordTableModel::collectShown()
{
    shown_ = {};
    if (!kept_)
        return;
    shown_.reserve(kept_->count());
    const size_t n = totalRows();
    for (size_t i = 0; i < n; ++i) {
        const uint32_t line = order_.row(i);
        if (kept_->has(line))
            shown_.push_back(line);
    }
}

size_t RecordTableModel::paneLine(int row) const
{
    // The row is not checked here, so it must be below rowCount().
    return kept_ ? shown_[size_t(row)] : order_.row(size_t(row));
}

std::vector<uint32_t> RecordTableModel::shownLines() const
{
    if (kept_)
        return shown_;
    std::vector<uint32_t> lines(totalRows());
    for (size_t i = 0; i < lines.size(); ++i)
        lines[i] = order_.row(i);
    return lines;
}

QString RecordTableModel::cellText(int row, int column) const
{
    const size_t line = paneLine(row);
    if (column == 0)
        return QString::number(line + 1);
    const RecordColumn& c = columns_[size_t(column - 1)];
    // scratch_ is shared by all cells, so the value is turned into a QString before another call
    // can reuse the buffer.
    const std::string_view value = cellValue(c, pane_->line(line), scratch_);
    // Values decoded through a code page are UTF-8.
    if (c.layout->hasEncoding())
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    return TextPane::displayText(value);
}

QString RecordTableModel::columnName(int column) const
{
    return column == 0 ? QStringLiteral("Line") : fromBytes(columns_[size_t(column - 1)].name);
}

int RecordTableModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !pane_)
        return 0;
    // A model counts its rows in an int: a larger pane shows its first ones.
    return int(std::min<size_t>(kept_ ? shown_.size() : totalRows(), INT_MAX));
}

int RecordTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !pane_ ? 0 : int(columns_.size()) + 1;
}

QVariant RecordTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !pane_)
        return {};
    if (role == Qt::DisplayRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole) {
        // Column 0 must be tested first: it has no entry in columns_, and column - 1 would wrap to
        // a huge index.
        const bool number = index.column() == 0 || columns_[size_t(index.column() - 1)].numeric;
        return int((number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    }
    return {};
}

QVariant RecordTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || !pane_)
        return {};
    return columnName(section);
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "checks/LineCheck.h"
#include "data/LineView.h"
#include "layout/Layout.h"

#include <QAbstractListModel>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QListView;
class QToolButton;

namespace lindrel {

class DataText;
class BackgroundRunner;
class CheckedLayout;

// A field of a record whose data does not fit its picture.
struct InvalidData {
    uint32_t line = 0;       // position in the pane, from 0
    uint32_t recordType = 0; // the record type index
    std::string field;       // its name
    std::string picture;
    std::string hex; // the field's bytes: "X'<hex>'"
};

// The problems of a check, one row each, worded for the user; the text of a
// row is made only when the row is shown, so millions of rows cost no more
// than the problems themselves.
class ProblemListModel final : public QAbstractListModel {
    Q_OBJECT
  public:
    using QAbstractListModel::QAbstractListModel;

    // `descriptions`: the record types' descriptions, by index. The fields
    // of invalid data join the lines' problems in pane order, after a line's
    // own problem.
    void setProblems(std::vector<LineProblem> problems, QStringList descriptions,
                     std::vector<InvalidData> invalid = {});
    // The pane line of each row, in row order.
    const std::vector<uint32_t>& lines() const { return lines_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // "Line <n>: <description>, <actual> characters, expected <expected>" for
    // a line of a wrong length; "Line <n>: no record type matches (shown as
    // <first record type's description>)" for a line that matches none.
    QString text(const LineProblem& problem) const;
    // "Record <n>: <description>, field <name> (<picture>) holds X'<hex>'".
    QString text(const InvalidData& invalid) const;

  private:
    std::vector<LineProblem> problems_;
    std::vector<InvalidData> invalid_;
    // Each row's line, and the problem it shows: an index of problems_, or
    // of invalid_ as -1 - index.
    std::vector<uint32_t> lines_;
    std::vector<int64_t> rows_;
    QStringList descriptions_;
};

// The Problems panel under the text pane: every line of the pane that does
// not fit the layout, with a summary above the list (the lines of each record
// type, those without one, those of a wrong length, and the fit). Choosing a
// problem, with the mouse or Enter, asks for the caret on its line.
class ProblemsPanel final : public QWidget {
    Q_OBJECT
  public:
    explicit ProblemsPanel(QWidget* parent = nullptr);

    // Checks every line of `pane` (which views `text`) against `recordTypes`
    // as a busy job of the window's `runner`, in place of the problems shown: progress in
    // the status bar, and Esc cancels the check, keeping the problems found
    // until then. A width that is needed and is not a whole number ends the
    // check with its error in the error box. Throws Error("The layout has no
    // record types.") for a pane with lines under a layout without record
    // types, as Validate Data does. Nothing happens while another job runs.
    // In a layout that reads records or pictures, every field whose data
    // does not fit its picture is listed and counted too.
    void check(BackgroundRunner& runner, std::shared_ptr<const DataText> text, const LineView& pane,
               std::shared_ptr<const CheckedLayout> layout);
    // Forgets the problems, whose pane has changed.
    void clear();

    // Chooses the first problem on a line after `line` (the previous: before
    // it), going round to the first (last) problem; nothing without problems.
    void chooseNext(size_t line);
    void choosePrevious(size_t line);

    const ProblemListModel& problems() const { return *model_; }

  signals:
    // The user chose the problem on line `line` of the pane (from 0).
    void lineChosen(qsizetype line);
    // A check ended (done, cancelled or failed) and its problems are shown.
    void checkEnded();

  private:
    void showResult(LineCheckResult result, std::vector<InvalidData> invalid, bool decoded,
                    const QStringList& descriptions, size_t lines);
    void choose(size_t row);

    QLabel* summaryLabel_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    QListView* problemList_ = nullptr;
    ProblemListModel* model_ = nullptr;
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "ProblemsPanel.h"

#include "ControlNames.h"
#include "CoreStrings.h"
#include "Job.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>

#include <algorithm>

namespace lindrel {
namespace {

QString lineCount(size_t n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

// "Header 1 line, Detail 2 lines; 1 line without a record type; 2 lines of a
// wrong length; fits 50.0% of lines"
QString summaryText(const LineCheckResult& result, const QStringList& descriptions)
{
    QStringList perType;
    for (size_t k = 0; k < result.recordTypes.size(); ++k)
        perType << descriptions[qsizetype(k)] + QLatin1Char(' ') +
                       lineCount(result.recordTypes[k].lines);
    QStringList parts;
    if (!perType.isEmpty())
        parts << perType.join(QStringLiteral(", "));
    parts << lineCount(result.unmatched) + QStringLiteral(" without a record type")
          << lineCount(result.wrongLength) + QStringLiteral(" of a wrong length")
          << QStringLiteral("fits %1% of lines")
                 .arg(fromBytes(fitPercent(result.fitting(), result.total)));
    return parts.join(QStringLiteral("; "));
}

} // namespace

void ProblemListModel::setProblems(std::vector<LineProblem> problems, QStringList descriptions)
{
    beginResetModel();
    problems_ = std::move(problems);
    descriptions_ = std::move(descriptions);
    endResetModel();
}

int ProblemListModel::rowCount(const QModelIndex& parent) const
{
    // A pane holds fewer lines than an int counts.
    return parent.isValid() ? 0 : int(problems_.size());
}

QVariant ProblemListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= problems_.size())
        return {};
    return text(problems_[size_t(index.row())]);
}

QString ProblemListModel::text(const LineProblem& p) const
{
    const QString line = QStringLiteral("Line %1: ").arg(qulonglong(p.line) + 1);
    if (!p.matched)
        return line +
               QStringLiteral("no record type matches (shown as %1)").arg(descriptions_.value(0));
    return line + QStringLiteral("%1, %2 characters, expected %3")
                      .arg(descriptions_.value(qsizetype(p.recordType)))
                      .arg(qlonglong(p.actual))
                      .arg(qlonglong(p.expected));
}

ProblemsPanel::ProblemsPanel(QWidget* parent) : QWidget(parent)
{
    summaryLabel_ = created<QLabel>(this, "LabelProblemsSummary");
    summaryLabel_->setWordWrap(true);
    summaryLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    closeButton_ = created<QToolButton>(this, "BtnCloseProblems");
    closeButton_->setText(QStringLiteral("Close"));
    closeButton_->setAutoRaise(true);
    closeButton_->setFocusPolicy(Qt::ClickFocus);
    problemList_ = created<QListView>(this, "ListProblems");
    // Every row one line high: the view then lays out millions of rows at once.
    problemList_->setUniformItemSizes(true);
    problemList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    problemList_->setSelectionMode(QAbstractItemView::SingleSelection);
    model_ = new ProblemListModel(this);
    problemList_->setModel(model_);
    problemList_->setAccessibleName(QStringLiteral("Problems"));

    auto* header = new QHBoxLayout;
    header->addWidget(summaryLabel_, 1);
    header->addWidget(closeButton_, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(header);
    layout->addWidget(problemList_, 1);

    // A click chooses a problem; Enter and a double click activate it.
    connect(problemList_, &QListView::clicked, this, [this](const QModelIndex& index) {
        emit lineChosen(model_->problems()[size_t(index.row())].line);
    });
    connect(problemList_, &QListView::activated, this, [this](const QModelIndex& index) {
        emit lineChosen(model_->problems()[size_t(index.row())].line);
    });
    connect(closeButton_, &QToolButton::clicked, this, &QWidget::hide);
}

void ProblemsPanel::check(Job& job, std::shared_ptr<const DataText> text, const LineView& pane,
                          std::vector<RecordType> recordTypes)
{
    if (recordTypes.empty() && pane.lineCount() > 0)
        throw Error(std::string(msg::kNoRecordTypes));
    if (job.running())
        return;
    QStringList descriptions;
    for (const RecordType& rt : recordTypes)
        descriptions << fromBytes(rt.description);
    model_->setProblems({}, descriptions);
    summaryLabel_->setText(QStringLiteral("Checking lines..."));

    struct Check {
        std::shared_ptr<const DataText> text;
        LineView pane;
        std::vector<RecordType> recordTypes;
        LineCheckResult result;
    };
    auto state = std::make_shared<Check>(Check{std::move(text), pane, std::move(recordTypes), {}});
    auto work = [state](Job::Control& control) {
        const RecordClassifier classifier(state->recordTypes);
        LineCheckOptions options;
        options.progress = control.asProgress();
        state->result = checkLines(state->pane, classifier, state->recordTypes, options);
    };
    // A failed check's error box comes from the job.
    job.start({QString(), QStringLiteral("Checking")}, std::move(work), {},
              [this, state, descriptions](Job::Outcome outcome) {
                  if (outcome == Job::Outcome::Failed)
                      summaryLabel_->clear();
                  else
                      showResult(std::move(state->result), descriptions, state->pane.lineCount());
                  emit checkEnded();
              });
}

void ProblemsPanel::showResult(LineCheckResult result, const QStringList& descriptions,
                               size_t lines)
{
    QString summary = summaryText(result, descriptions);
    if (result.cancelled)
        summary = QStringLiteral("Cancelled after %1 of %2: ")
                      .arg(qulonglong(result.total))
                      .arg(lineCount(lines)) +
                  summary;
    summaryLabel_->setText(summary);
    model_->setProblems(std::move(result.problems), descriptions);
}

void ProblemsPanel::clear()
{
    model_->setProblems({}, {});
    summaryLabel_->clear();
}

void ProblemsPanel::chooseNext(size_t line)
{
    const std::vector<LineProblem>& p = model_->problems();
    if (p.empty())
        return;
    const auto next = std::upper_bound(p.begin(), p.end(), line,
                                       [](size_t l, const LineProblem& q) { return l < q.line; });
    choose(next == p.end() ? 0 : size_t(next - p.begin()));
}

void ProblemsPanel::choosePrevious(size_t line)
{
    const std::vector<LineProblem>& p = model_->problems();
    if (p.empty())
        return;
    const auto at = std::lower_bound(p.begin(), p.end(), line,
                                     [](const LineProblem& q, size_t l) { return q.line < l; });
    choose(at == p.begin() ? p.size() - 1 : size_t(at - p.begin()) - 1);
}

void ProblemsPanel::choose(size_t row)
{
    const QModelIndex index = model_->index(int(row));
    problemList_->setCurrentIndex(index);
    problemList_->scrollTo(index);
    emit lineChosen(model_->problems()[row].line);
}

} // namespace lindrel

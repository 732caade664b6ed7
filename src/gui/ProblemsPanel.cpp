// SPDX-License-Identifier: Apache-2.0
#include "ProblemsPanel.h"

#include "BackgroundRunner.h"
#include "ControlNames.h"
#include "CoreStrings.h"
#include "checks/InvalidData.h"
#include "data/RecordClassifier.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/FieldDecoder.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <QBoxLayout>
#include <QLabel>
#include <QListView>
#include <QToolButton>

#include <algorithm>

namespace lindrel {
namespace {

// Runs a line check as a background job and shows its outcome as a summary above a list of
// problems. check() empties the list, then gives the runner a work function that fills a shared
// state object and a finish function that reads it. showResult() turns that state into the label's
// text and the model's rows. The model merges two ordered lists into one, and its lines() gives
// the pane line behind each row, on which the click handlers and the next and previous searches
// rely.
QString lineCount(size_t n)
{
    // Zero takes the plural: 0 gives "0 lines", 1 gives "1 line".
    return QString::number(n) + (n == 1 ? QStringLiteral(" line") : QStringLiteral(" lines"));
}

// "Header 1 line, Detail 2 lines; 1 line without a record type; 2 lines of a
// wrong length; fits 50.0% of lines"
QString summaryText(const LineCheckResult& result, const QStringList& descriptions)
{
    QStringList perType;
    // The descriptions are read by position, so there must be at least one for each record type
    // counted; check() builds them from the same layout.
    for (size_t k = 0; k < result.recordTypes.size(); ++k)
        perType << descriptions[qsizetype(k)] + QLatin1Char(' ') +
                       lineCount(result.recordTypes[k].lines);
    QStringList parts;
    // Without record types the joined text would be empty, and the summary would start with a
    // stray "; ".
    if (!perType.isEmpty())
        parts << perType.join(QStringLiteral(", "));
    parts << lineCount(result.unmatched) + QStringLiteral(" without a record type")
          << lineCount(result.wrongLength) + QStringLiteral(" of a wrong length")
          << QStringLiteral("fits %1% of lines")
                 .arg(fromBytes(fitPercent(result.fitting(), result.total)));
    return parts.join(QStringLiteral("; "));
}

// The fields of the pane's records whose data does not fit their pictures,
// in pane order. Stops early, with what it found, when the job is cancelled.
std::vector<InvalidData> invalidData(const LineView& pane, const RecordClassifier& classifier,
                                     const CheckedLayout& decoder,
                                     BackgroundRunner::Control& control)
{
    std::vector<InvalidData> found;
    findInvalidData(
        pane, classifier, decoder,
        [&found, &decoder](const InvalidField& f) {
            const CheckedLayout::Field& field = decoder.fields(f.recordType)[f.field];
            std::string hex;
            appendHex(hex, f.bytes);
            // InvalidData owns its strings, so the findings stay readable after the decoder and
            // the pane's bytes are gone.
            found.push_back({uint32_t(f.line), uint32_t(f.recordType), field.name,
                             field.pictureText, std::move(hex)});
        },
        // The line check has shown its progress; this part only stops.
        [&control](uint64_t, uint64_t) { return !control.cancelled(); });
    return found;
}

} // namespace

void ProblemListModel::setProblems(std::vector<LineProblem> problems, QStringList descriptions,
                                   std::vector<InvalidData> invalid)
{
    beginResetModel();
    problems_ = std::move(problems);
    invalid_ = std::move(invalid);
    descriptions_ = std::move(descriptions);
    lines_.clear();
    rows_.clear();
    lines_.reserve(problems_.size() + invalid_.size());
    rows_.reserve(problems_.size() + invalid_.size());
    // Both lists are in pane order: merged, a line's own problem first.
    size_t p = 0, v = 0;
    while (p < problems_.size() || v < invalid_.size()) {
        // The end of invalid_ is tested first, so invalid_[v] is read only while v is in range.
        if (v == invalid_.size() ||
            (p < problems_.size() && problems_[p].line <= invalid_[v].line)) {
            lines_.push_back(problems_[p].line);
            rows_.push_back(int64_t(p++));
        } else {
            lines_.push_back(invalid_[v].line);
            // The extra -1 keeps index 0 of invalid_ apart from index 0 of problems_: 0 is stored
            // as -1, 3 as -4.
            rows_.push_back(-1 - int64_t(v++));
        }
    }
    endResetModel();
}

int ProblemListModel::rowCount(const QModelIndex& parent) const
{
    // A pane holds fewer lines than an int counts.
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ProblemListModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || size_t(index.row()) >= rows_.size())
        return {};
    const int64_t row = rows_[size_t(index.row())];
    // Undoes the coding of setProblems(): a row stored as -4 reads invalid_[3].
    return row >= 0 ? text(problems_[size_t(row)]) : text(invalid_[size_t(-1 - row)]);
}

QString ProblemListModel::text(const InvalidData& v) const
{
    // Lines count from 0 inside and from 1 for the user. value() gives an empty description for an
    // index out of range, where operator[] would not be allowed.
    return QStringLiteral("Record %1: %2, field %3 (%4) holds %5")
        .arg(qulonglong(v.line) + 1)
        .arg(descriptions_.value(qsizetype(v.recordType)))
        .arg(fromBytes(v.field))
        .arg(fromBytes(v.picture))
        .arg(fromBytes(v.hex));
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
    // The button takes focus from a click but is passed over by the Tab key.
    closeButton_->setFocusPolicy(Qt::ClickFocus);
    problemList_ = created<QListView>(this, "ListProblems");
    // Every row one line high: the view then lays out millions of rows at once.
    problemList_->setUniformItemSizes(true);
    problemList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    problemList_->setSelectionMode(QAbstractItemView::SingleSelection);
    // setModel() does not take ownership, so the panel is made the model's parent and deletes it.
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
        emit lineChosen(model_->lines()[size_t(index.row())]);
    });
    connect(problemList_, &QListView::activated, this, [this](const QModelIndex& index) {
        emit lineChosen(model_->lines()[size_t(index.row())]);
    });
    // Closing only hides the panel; the list and the summary are kept for when it is shown again.
    connect(closeButton_, &QToolButton::clicked, this, &QWidget::hide);
}

void ProblemsPanel::check(BackgroundRunner& runner, std::shared_ptr<const DataText> text,
                          const LineView& pane, std::shared_ptr<const CheckedLayout> layout)
{
    // Thrown before anything is changed, so the earlier problems stay listed. An empty pane passes
    // even without record types.
    if (layout->recordTypeCount() == 0 && pane.lineCount() > 0)
        throw Error(std::string(msg::kNoRecordTypes));
    // Tested before the list is emptied, so a call during another job leaves the panel as it was.
    if (runner.running())
        return;
    QStringList descriptions;
    for (size_t k = 0; k < layout->recordTypeCount(); ++k)
        descriptions << fromBytes(layout->recordType(k).description);
    model_->setProblems({}, descriptions);
    summaryLabel_->setText(QStringLiteral("Checking lines..."));

    // Holds the job's input and output together. The shared pointers keep the text and the layout
    // alive while the job runs, even if the caller lets go of its own.
    struct Check {
        std::shared_ptr<const DataText> text;
        LineView pane;
        std::shared_ptr<const CheckedLayout> layout;
        LineCheckResult result;
        std::vector<InvalidData> invalid;
    };
    // Both functions given to the runner hold this one object, which is how the results travel
    // between them. text and layout are moved from here, so the code below must reach them through
    // state.
    auto state = std::make_shared<Check>(Check{std::move(text), pane, std::move(layout), {}, {}});
    auto work = [state](BackgroundRunner::Control& control) {
        const CheckedLayout& checked = *state->layout;
        const RecordClassifier classifier(checked);
        LineCheckOptions options;
        options.progress = control.asProgress();
        state->result = checkLines(state->pane, classifier, options);
        // Looking for invalid data is a second pass over the pane, made only for layouts that read
        // records or pictures and skipped when the first pass was cancelled.
        if (checked.readsRecordsOrPictures() && !state->result.cancelled)
            state->invalid = invalidData(state->pane, classifier, checked, control);
    };
    // A failed check's error box comes from the job.
    runner.start({QString(), QStringLiteral("Checking")}, std::move(work), {},
                 [this, state, descriptions](BackgroundRunner::Outcome outcome) {
                     // The list is already empty after a failure, so only the "Checking lines..."
                     // text is left to remove. A cancelled job takes the other branch and shows
                     // what it found.
                     if (outcome == BackgroundRunner::Outcome::Failed)
                         summaryLabel_->clear();
                     else
                         showResult(std::move(state->result), std::move(state->invalid),
                                    state->layout->readsRecordsOrPictures(), descriptions,
                                    state->pane.lineCount());
                     // Emitted last, so a receiver that reads problems() sees the new rows.
                     emit checkEnded();
                 });
}

void ProblemsPanel::showResult(LineCheckResult result, std::vector<InvalidData> invalid,
                               bool decoded, const QStringList& descriptions, size_t lines)
{
    // The summary must be made before result.problems is moved into the model below.
    QString summary = summaryText(result, descriptions);
    // A count of 0 is shown too, so a summary without this part means that the fields were not
    // examined.
    if (decoded)
        summary += QStringLiteral("; %1 %2 invalid data")
                       .arg(qulonglong(invalid.size()))
                       .arg(invalid.size() == 1 ? QStringLiteral("field with")
                                                : QStringLiteral("fields with"));
    // A check stopped after 300 of 1000 lines starts with "Cancelled after 300 of 1000 lines: ".
    if (result.cancelled)
        summary = QStringLiteral("Cancelled after %1 of %2: ")
                      .arg(qulonglong(result.total))
                      .arg(lineCount(lines)) +
                  summary;
    summaryLabel_->setText(summary);
    model_->setProblems(std::move(result.problems), descriptions, std::move(invalid));
}

void ProblemsPanel::clear()
{
    model_->setProblems({}, {});
    summaryLabel_->clear();
}

void ProblemsPanel::chooseNext(size_t line)
{
    const std::vector<uint32_t>& p = model_->lines();
    if (p.empty())
        return;
    const auto next =
        std::upper_bound(p.begin(), p.end(), line, [](size_t l, uint32_t q) { return l < q; });
    choose(next == p.end() ? 0 : size_t(next - p.begin()));
}

void ProblemsPanel::choosePrevious(size_t line)
{
    const std::vector<uint32_t>& p = model_->lines();
    if (p.empty())
        return;
    const auto at =
        std::lower_bound(p.begin(), p.end(), line, [](uint32_t q, size_t l) { return q < l; });
    choose(at == p.begin() ? p.size() - 1 : size_t(at - p.begin()) - 1);
}

void ProblemsPanel::choose(size_t row)
{
    // The row must exist; both callers return early on an empty list.
    const QModelIndex index = model_->index(int(row));
    problemList_->setCurrentIndex(index);
    problemList_->scrollTo(index);
    // Setting the current index from code sends neither clicked nor activated, so the signal is
    // emitted here.
    emit lineChosen(model_->lines()[row]);
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "RecordView.h"

#include "BackgroundRunner.h"
#include "ControlLayout.h"
#include "ControlNames.h"
#include "CoreStrings.h"
#include "Dialogs.h"
#include "ErrorGuard.h"
#include "FieldTints.h"
#include "FindBar.h"
#include "HexRows.h"
#include "ProblemsPanel.h"
#include "TextPane.h"
#include "WhereBox.h"
#include "checks/DataValidation.h"
#include "data/RecordClassifier.h"
#include "data/RecordDetail.h"
#include "data/TextFind.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/CodePage.h"
#include "os/MappedFile.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace lindrel {
namespace {

// The text pane is never smaller than this at start; it gets what the record
// panel leaves, and whatever a larger window adds.
constexpr int kTextPaneHeight = 109;
// The field table's rows that show at start without scrolling.
constexpr int kFieldRowsShown = 10;
// Puts the focus in the text pane, which has no tab stop.
const QKeySequence kTextPaneKey(Qt::ALT | Qt::Key_T);
// Design width of the labels in front of the record's boxes.
constexpr int kRecordLabelWidth = 110;

bool sameFraming(const RecordFraming& a, const RecordFraming& b)
{
    return a.format == b.format && a.recordLength == b.recordLength &&
           a.littleEndian == b.littleEndian && a.lengthOmitsDescriptor == b.lengthOmitsDescriptor;
}

// "X'<hex of bytes>'".

} // namespace

RecordView::RecordView(BackgroundRunner& runner, QWidget* parent)
    : QWidget(parent), runner_(runner), loadedText_(std::make_shared<DataText>())
{
    setObjectName(QStringLiteral("recordView"));
    createControls();
}

RecordView::~RecordView() = default;

void RecordView::createControls()
{
    splitter_ = created<QSplitter>(this, "splitter");
    splitter_->setOrientation(Qt::Vertical);
    splitter_->setChildrenCollapsible(false);
    // The pane with its find bar under it.
    auto* textPanel = created<QWidget>(splitter_, "textPanel");
    textPane_ = created<TextPane>(textPanel, "mFile");
    findBar_ = new FindBar(textPanel);
    findBar_->hide();
    auto* textPanelLayout = new QVBoxLayout(textPanel);
    textPanelLayout->setContentsMargins(0, 0, 0, 0);
    textPanelLayout->setSpacing(2);
    textPanelLayout->addWidget(textPane_, 1);
    hexRows_ = new HexRows(textPane_, textPanel);
    hexRows_->hide();
    textPanelLayout->addWidget(hexRows_);
    textPanelLayout->addWidget(findBar_);
    useFormColour(textPane_);
    textPane_->setAccessibleName(QStringLiteral("Data lines"));
    textPane_->setToolTip(QStringLiteral("The lines of the data file (%1)")
                              .arg(kTextPaneKey.toString(QKeySequence::NativeText)));
    auto* textPaneShortcut = new QShortcut(kTextPaneKey, this);
    connect(textPaneShortcut, &QShortcut::activated, textPane_,
            [this] { textPane_->setFocus(Qt::ShortcutFocusReason); });

    auto* record = created<QWidget>(splitter_, "recordPanel");
    recordCountLabel_ = created<QLabel>(record, "LabelRecordCount");
    recordCountLabel_->setText(QStringLiteral("Record Count:"));
    recordCountEdit_ = created<QLineEdit>(record, "EditRecordCount");
    recordCountEdit_->setAlignment(Qt::AlignCenter);
    makeDisplay(recordCountEdit_);
    // Wide enough for a count of ten digits over a total of ten digits.
    recordCountEdit_->setMinimumWidth(std::max(
        97,
        recordCountEdit_->fontMetrics().horizontalAdvance(QStringLiteral("9999999999/9999999999")) +
            16));
    recordTypeLabel_ = created<QLabel>(record, "LabelRecordType");
    recordTypeLabel_->setText(QStringLiteral("Record Type:"));
    recordTypeEdit_ = created<QLineEdit>(record, "EditRecordType");
    recordTypeEdit_->setMinimumWidth(240);
    makeDisplay(recordTypeEdit_);

    fieldTable_ = created<QTableWidget>(record, "sgCampos");
    fieldTable_->setColumnCount(3);
    fieldTable_->setColumnWidth(0, 24);
    fieldTable_->setColumnWidth(1, 138);
    fieldTable_->horizontalHeader()->setStretchLastSection(true);
    fieldTable_->verticalHeader()->hide();
    fieldTable_->verticalHeader()->setDefaultSectionSize(fieldTable_->fontMetrics().height() + 2);
    fieldTable_->horizontalHeader()->setHighlightSections(false);
    fieldTable_->horizontalHeader()->setMinimumSectionSize(10);
    fieldTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fieldTable_->setFocusPolicy(Qt::ClickFocus);
    fieldTable_->setWordWrap(false);
    useFormColour(fieldTable_);
    fieldTable_->setHorizontalHeaderLabels(
        {QStringLiteral("N."), QStringLiteral("Field"), QStringLiteral("Value")});
    fieldTable_->setRowCount(2);

    auto* recordLayout = new QVBoxLayout(record);
    recordLayout->setContentsMargins(0, 4, 0, 0);
    recordLayout->setSpacing(2);
    recordLayout->addLayout(labelledRow(recordCountLabel_, kRecordLabelWidth, {recordCountEdit_}));
    recordLayout->addLayout(labelledRow(recordTypeLabel_, kRecordLabelWidth, {recordTypeEdit_}));
    recordLayout->addWidget(fieldTable_, 1);
    nameForAccessibility({recordCountLabel_, recordTypeLabel_});

    // Check All Lines opens the problems between the pane and the record.
    problemsPanel_ = created<ProblemsPanel>(splitter_, "ProblemsPanel");
    problemsPanel_->hide();

    splitter_->addWidget(textPanel);
    splitter_->addWidget(problemsPanel_);
    splitter_->addWidget(record);
    // A larger window gives its extra height to the text pane.
    splitter_->setStretchFactor(0, 1);
    splitter_->setStretchFactor(1, 0);
    splitter_->setStretchFactor(2, 0);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter_);

    connectHandler(textPane_, &TextPane::caretPlaced, this, &RecordView::showCurrentRecord);
    connectHandler(textPane_, &TextPane::leftForAnotherControl, this,
                   &RecordView::selectCaretCharacter);
    connect(textPane_, &TextPane::caretMoved, this, &RecordView::followCaret);
    connectHandler(textPane_, &TextPane::fileChanged, this, &RecordView::dropChangedDataFile);
    connect(findBar_, &FindBar::findRequested, this,
            [this](bool forward) { guarded(this, [&] { find(forward); }); });
    // A click on the row the caret has already selected marks its field too.
    connect(fieldTable_, &QTableWidget::currentCellChanged, this, &RecordView::showChosenField);
    connect(fieldTable_, &QTableWidget::cellClicked, this, &RecordView::showChosenField);
    connect(problemsPanel_, &ProblemsPanel::lineChosen, this, &RecordView::moveCaretToLine);
    // The problems found name lines of the pane that goes.
    connect(this, &RecordView::linesChanging, problemsPanel_, &ProblemsPanel::clear);
}

void RecordView::setStartSizes()
{
    // The record panel gets room for the field table's first rows, the text
    // pane the rest.
    const int total = splitter_->height() - splitter_->handleWidth();
    const QWidget* record = splitter_->widget(2);
    const int tableRoom = fieldTable_->horizontalHeader()->sizeHint().height() +
                          kFieldRowsShown * fieldTable_->verticalHeader()->defaultSectionSize() +
                          2 * fieldTable_->frameWidth();
    const int pane =
        std::max(kTextPaneHeight, total - (record->height() - fieldTable_->height() + tableRoom));
    splitter_->setSizes({pane, 0, std::max(0, total - pane)});
}

std::string RecordView::setLayout(const Layout& layout)
{
    std::string error;
    Expected<CheckedLayout> checked = CheckedLayout::check(layout);
    if (checked) {
        layout_ = std::make_shared<const CheckedLayout>(std::move(*checked));
    } else {
        // The record types still cut the lines as they stand.
        error = checked.refusal().message;
        layout_ =
            std::make_shared<const CheckedLayout>(CheckedLayout::ofRecordTypes(layout.recordTypes));
    }
    // The pane's classifier refers to the layout: both change together.
    textPane_->setCodePage(layout_->settings().codePage);
    textPane_->setLayout(*layout_);
    hexRows_->update();
    return error;
}

bool RecordView::needsReload() const
{
    return !loadedText_->path().empty() && !sameFraming(loadedText_->framing(), layout_->framing());
}

void RecordView::setLoadObserver(size_t pieceBytes, std::function<void()> pieceRead)
{
    loadPieceBytes_ = pieceBytes;
    pieceRead_ = std::move(pieceRead);
}

bool RecordView::loadDataFile(const QString& path, std::function<void()> then)
{
    if (runner_.running())
        return false;
    emit linesChanging();
    // What the pane shows now comes back when the load fails.
    struct Shown {
        std::shared_ptr<const DataText> text;
        LineView pane;
        TextPane::Position anchor, caret;
        QString recordCount;
    };
    Shown before{textPane_->text(), textPane_->pane(), textPane_->anchor(), textPane_->caret(),
                 recordCountEdit_->text()};
    auto text = std::make_shared<DataText>();
    loadedText_ = text;
    textPane_->setPane(text, LineView::whole(*text));

    DataText::ReadOptions options;
    options.pieceBytes = loadPieceBytes_;
    options.framing = layout_->framing();
    auto read = [text, path = toPath(path), options,
                 pieceRead = pieceRead_](BackgroundRunner::Control& job) mutable {
        options.progress = [&job, &pieceRead](uint64_t done, uint64_t total) {
            if (pieceRead)
                pieceRead();
            job.progress(done, total);
            return !job.cancelled();
        };
        text->read(path, options);
    };
    auto finished = [this, text, before,
                     then = std::move(then)](BackgroundRunner::Outcome outcome) mutable {
        // A bad record descriptor ends the load, but the records before it
        // are whole: they stay, and the error box tells where it went wrong.
        const bool keepRecords = outcome == BackgroundRunner::Outcome::Failed &&
                                 text->framing().hasDescriptors() && text->lineCount() > 0 &&
                                 !text->changedOnDisk();
        if (outcome == BackgroundRunner::Outcome::Done || keepRecords) {
            before.pane = LineView();
            BackgroundRunner::releaseInBackground(std::move(before.text));
            textPane_->linesAdded();
            then();
            return;
        }
        loadedText_ = std::make_shared<DataText>();
        textPane_->setPane(before.text, before.pane);
        emit linesChanged();
        BackgroundRunner::releaseInBackground(std::move(text));
        textPane_->setCaret(before.anchor);
        textPane_->setCaret(before.caret, true);
        // The record view follows the restored caret when the user moved it
        // meanwhile.
        if (recordCountEdit_->text() != before.recordCount)
            showCurrentRecord();
    };
    return runner_.start(
        {QStringLiteral("Lindrel - Loading TXT File..."), QStringLiteral("Loading")},
        std::move(read), [this] { textPane_->linesAdded(); }, std::move(finished));
}

void RecordView::showLoadedFile(int filterItem)
{
    // Before any layout is chosen (a file opened from the command line) the
    // record filter is empty and every line shows.
    const bool selects = where_ && &where_->layout() == layout_.get();
    if (filterItem <= 0 && !selects) {
        emit linesChanged();
        showCurrentRecord();
    } else
        applyRecordFilter(std::max(filterItem, 0), [this] { showCurrentRecord(); });
}

bool RecordView::applyRecordFilter(int filterItem, std::function<void()> then)
{
    if (runner_.running())
        return false;
    emit linesChanging();
    // The lines of the view shown until now are freed on the pool: a record
    // type's lines of a large file take a while to give back.
    auto shown = std::make_shared<LineView>(textPane_->pane());
    // A where-expression bound to a layout gone since is not this layout's.
    std::shared_ptr<const WhereFilter> where =
        where_ && &where_->layout() == layout_.get() ? where_ : nullptr;
    if (filterItem == 0 && !where) {
        // Every line: nothing to classify.
        textPane_->setPane(loadedText_, LineView::whole(*loadedText_));
        BackgroundRunner::releaseInBackground(std::move(shown));
        textPane_->moveCaretToStart();
        emit linesChanged();
        then();
        return true;
    }
    std::shared_ptr<const DataText> text = loadedText_;
    LineView lines = LineView::forRecordType(*text);
    textPane_->setPane(text, lines);
    BackgroundRunner::releaseInBackground(std::move(shown));
    auto filter = [text, lines, layout = layout_, where = std::move(where),
                   filterItem](BackgroundRunner::Control& job) mutable {
        const RecordClassifier classifier(*layout);
        if (!where) {
            lines.fillRecordType(classifier, filterItem - 1, job.asProgress());
            return;
        }
        const int recordType = filterItem - 1;
        lines.fillSelected(
            [&](std::string_view line) {
                // The lines are tested on several threads, each with its own
                // room for values.
                thread_local WhereScratch scratch;
                const int t = classifier.find(line);
                return (recordType < 0 || t == recordType) &&
                       where->selects(size_t(t), line, scratch);
            },
            job.asProgress());
    };
    auto finished = [this, then = std::move(then)](BackgroundRunner::Outcome outcome) {
        if (outcome != BackgroundRunner::Outcome::Done) {
            textPane_->clear();
            emit linesChanged();
            return;
        }
        textPane_->linesAdded();
        textPane_->moveCaretToEnd();
        emit linesChanged();
        then();
    };
    return runner_.start(
        {QStringLiteral("Lindrel - Preparing Data..."), QStringLiteral("Preparing Data")},
        std::move(filter), [this] { textPane_->linesAdded(); }, std::move(finished));
}

void RecordView::showCurrentRecord()
{
    const size_t caretLine = textPane_->selectionStart().line;
    recordCountEdit_->setText(
        QStringLiteral("%1/%2").arg(caretLine + 1).arg(textPane_->lineCount()));
    // The line is read once, into a copy: a file cut short underneath shows
    // here, before the record view changes.
    const std::string_view shown = textPane_->lineText(caretLine);
    std::string line(shown.size(), '\0');
    if (!tryMappedReads([&] { std::copy(shown.begin(), shown.end(), line.begin()); })) {
        dropChangedDataFile();
        return;
    }
    const int t = RecordClassifier(*layout_).find(line);
    if (layout_->recordTypeCount() == 0) {
        // No record types: the count alone.
        recordTypeEdit_->clear();
        fieldTable_->setRowCount(0);
        return;
    }
    const RecordType& rt = layout_->recordType(size_t(t));
    recordTypeEdit_->setText(fromBytes(rt.description));
    fieldTable_->setRowCount(int(rt.fields.size()));
    std::vector<DetailRow> rows;
    auto setCell = [this](int row, int column, const QString& value) {
        if (QTableWidgetItem* item = fieldTable_->item(row, column))
            item->setText(value);
        else
            fieldTable_->setItem(row, column, new QTableWidgetItem(value));
    };
    auto show = [&](bool failed) {
        for (size_t r = 0; r < rows.size(); ++r) {
            setCell(int(r), 0, fromBytes(rows[r].number));
            setCell(int(r), 1, fromBytes(rows[r].name));
            // The failing row keeps its old value; a row without a width shows none.
            if (failed && r + 1 == rows.size())
                continue;
            setCell(int(r), 2, shownValue(rows[r]));
            fieldTable_->item(int(r), 2)->setForeground(
                rows[r].invalid ? QBrush(errorTextColour(palette())) : QBrush());
        }
        // Below a failing row nothing was cut: those rows name their fields
        // and show no value, never the values of an earlier record.
        for (size_t r = rows.size(); r < rt.fields.size(); ++r) {
            setCell(int(r), 0, QString::number(r + 1));
            setCell(int(r), 1, fromBytes(rt.fields[r].name + ":"));
            setCell(int(r), 2, QString());
        }
    };
    const Expected<void> cut = cutRecord(*layout_, size_t(t), line, rows);
    show(!cut);
    cut.take();
    followCaret();
}

QString RecordView::caretCondition() const
{
    const TextPane::FieldAt at = textPane_->fieldAt(textPane_->selectionStart());
    if (at.row < 0 || size_t(at.recordType) >= layout_->recordTypeCount())
        return {};
    const size_t k = size_t(at.recordType);
    const std::vector<CheckedLayout::Field>& fields = layout_->fields(k);
    const auto f = std::find_if(fields.begin(), fields.end(),
                                [&](const auto& each) { return each.row == size_t(at.row); });
    if (f == fields.end())
        return {};
    std::string value;
    const FieldState state =
        layout_->value(k, size_t(f - fields.begin()),
                       textPane_->lineText(textPane_->selectionStart().line), value);
    const bool numeric = f->type == 'N';
    if (state == FieldState::Invalid)
        return whereCondition(fromBytes(f->name), std::nullopt, numeric);
    // Decoded text is UTF-8; a text layout's bytes are the data's own.
    const QString shown = layout_->hasEncoding()
                              ? QString::fromUtf8(value.data(), qsizetype(value.size()))
                              : fromBytes(value);
    return whereCondition(fromBytes(f->name), state == FieldState::Empty ? QString() : shown,
                          numeric);
}

QString RecordView::shownValue(const DetailRow& row) const
{
    const std::string& value = row.value ? *row.value : std::string();
    // Decoded text is UTF-8; a text layout's bytes are shown as the pane
    // shows them.
    if (row.invalid || layout_->hasEncoding())
        return QString::fromUtf8(value.data(), qsizetype(value.size()));
    return TextPane::displayText(value);
}

void RecordView::dropChangedDataFile()
{
    const std::shared_ptr<const DataText> text = textPane_->text();
    if (!text || !text->changedOnDisk())
        return;
    // Not in the middle of a job or over another box: once they are done.
    if (runner_.running() || QApplication::activeModalWidget()) {
        QTimer::singleShot(100, this, [this] { guarded(this, [this] { dropChangedDataFile(); }); });
        return;
    }
    showError(this, fromMessage(msg::fileChanged(text->path())));
    emit linesChanging();
    loadedText_ = std::make_shared<DataText>();
    textPane_->setPane(loadedText_, LineView::whole(*loadedText_));
    emit linesChanged();
    showCurrentRecord();
}

void RecordView::selectCaretCharacter()
{
    textPane_->selectCharacterAtSelectionStart();
}

void RecordView::followCaret()
{
    const TextPane::Position at = textPane_->selectionStart();
    const std::shared_ptr<const DataText>& shown = textPane_->text();
    const bool records = shown && shown->framing().isRecords();
    QString text =
        (records ? QStringLiteral("Record %1, Column %2") : QStringLiteral("Line %1, Column %2"))
            .arg(at.line + 1)
            .arg(at.column + 1);
    const TextPane::FieldAt field = textPane_->fieldAt(at);
    if (field.row >= 0 && size_t(field.recordType) < layout_->recordTypeCount()) {
        const size_t k = size_t(field.recordType);
        const FieldRow& row = layout_->recordType(k).fields[size_t(field.row)];
        text += QStringLiteral("   %1 (%2-%3)")
                    .arg(fromBytes(trim(row.name)))
                    .arg(field.first + 1)
                    .arg(field.last + 1);
        // A decoded field adds its picture and its value as COBOL reads it.
        if (layout_->readsRecordsOrPictures()) {
            if (const std::string_view picture = trim(row.picture); !picture.empty())
                text += QLatin1Char(' ') + fromBytes(picture);
            const std::vector<CheckedLayout::Field>& fields = layout_->fields(k);
            const auto f = std::find_if(fields.begin(), fields.end(), [&](const auto& each) {
                return each.row == size_t(field.row);
            });
            DetailRow value;
            if (f != fields.end())
                value.value = detailValue(*layout_, k, size_t(f - fields.begin()),
                                          textPane_->lineText(at.line), value.invalid);
            text += QStringLiteral(" = ") + shownValue(value);
        }
    } else if (field.pastEnd) {
        text += QStringLiteral("   past the end of the record");
    }
    emit caretDescribed(text);
    if (field.row >= 0 && field.row < fieldTable_->rowCount()) {
        followingCaret_ = true;
        fieldTable_->setCurrentCell(field.row, 1);
        followingCaret_ = false;
    }
}

void RecordView::showChosenField()
{
    // Only the user's own choice in the table; not a row the caret selected
    // or the table refilled.
    if (followingCaret_ || !fieldTable_->hasFocus())
        return;
    textPane_->showFieldOfCurrentLine(fieldTable_->currentRow());
}

void RecordView::moveCaretToLine(qsizetype line)
{
    guarded(this, [&] {
        textPane_->setCaret({size_t(line), 0});
        showCurrentRecord();
    });
}

void RecordView::copySelection()
{
    textPane_->copy();
}

void RecordView::openFindBar()
{
    findBar_->open();
}

void RecordView::findNext()
{
    find(true);
}

void RecordView::findPrevious()
{
    find(false);
}

void RecordView::find(bool forward)
{
    const QString needle = findBar_->text();
    if (needle.isEmpty()) {
        findBar_->open();
        return;
    }
    std::optional<FindHit> hit;
    // The text is looked for in the bytes that show it: a character that no
    // byte shows is in no line.
    const CodePage* page = textPane_->codePage();
    std::string bytes;
    const bool shown =
        page ? page->encode(needle.toStdString(), bytes)
             : std::all_of(needle.begin(), needle.end(), [](QChar c) { return c.unicode() < 256; });
    if (!page)
        bytes = needle.toLatin1().toStdString();
    if (shown && bytes.size() == size_t(needle.size())) {
        const TextPane::Position from =
            forward ? textPane_->selectionEnd() : textPane_->selectionStart();
        hit = findText(textPane_->pane(), bytes, from.line, from.column, forward,
                       findBar_->matchCase(), page);
    }
    emit statusNote(QString());
    if (!hit) {
        findBar_->setNote(QStringLiteral("Not found"));
        return;
    }
    findBar_->setNote(QString());
    textPane_->setCaret({hit->line, hit->column});
    textPane_->setCaret({hit->line, hit->column + size_t(needle.size())}, true);
    if (hit->wrapped)
        emit statusNote(forward ? QStringLiteral("Search went on from the top")
                                : QStringLiteral("Search went on from the bottom"));
    showCurrentRecord();
}

void RecordView::goToLine()
{
    const size_t lines = textPane_->lineCount();
    const std::optional<QString> answer = Dialogs::instance().askText(
        this, QStringLiteral("Go to Line"), QStringLiteral("Line number (1-%1):").arg(lines),
        QString::number(textPane_->selectionStart().line + 1));
    if (!answer)
        return;
    bool ok = false;
    const qulonglong line = trimmed(*answer).toULongLong(&ok);
    if (!ok || line < 1 || line > lines) {
        Dialogs::instance().information(
            this, lines == 0 ? QStringLiteral("There are no lines to go to.")
                             : QStringLiteral("Enter a line number from 1 to %1.").arg(lines));
        return;
    }
    moveCaretToLine(qsizetype(line - 1));
}

void RecordView::validateData()
{
    auto result = std::make_shared<ValidationResult>();
    auto check = [text = textPane_->text(), pane = textPane_->pane(), layout = layout_,
                  result](BackgroundRunner::Control& job) {
        const RecordClassifier classifier(*layout);
        *result = lindrel::validateData(pane, classifier, job.asProgress());
    };
    runner_.start({QString(), QStringLiteral("Validating")}, std::move(check), {},
                  [this, result](BackgroundRunner::Outcome outcome) {
                      if (outcome == BackgroundRunner::Outcome::Done)
                          Dialogs::instance().information(this, fromBytes(result->message()));
                  });
}

void RecordView::checkAllLines()
{
    if (problemsPanel_->isHidden()) {
        // The panel takes its room from the text pane (a panel closed just
        // now may not have given its room back yet): the height it is to
        // open at, or a third.
        const QList<int> sizes = splitter_->sizes();
        const int room = sizes[0] + sizes[1];
        const int height = problemsHeight_ ? problemsHeight_(room) : room / 3;
        problemsPanel_->show();
        splitter_->setSizes({room - height, height, sizes[2]});
    }
    problemsPanel_->check(runner_, textPane_->text(), textPane_->pane(), layout_);
}

void RecordView::chooseNextProblem()
{
    problemsPanel_->chooseNext(textPane_->selectionStart().line);
}

void RecordView::choosePreviousProblem()
{
    problemsPanel_->choosePrevious(textPane_->selectionStart().line);
}

void RecordView::addEditActions(QMenu* menu)
{
    auto action = [this, menu](const char* name, const char* text, void (RecordView::*handler)(),
                               const QKeySequence& keys) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setShortcut(keys);
        connectHandler(a, &QAction::triggered, this, handler);
        return a;
    };
    QAction* copy =
        action("MenuCopy", "Copy", &RecordView::copySelection, QKeySequence(QKeySequence::Copy));
    // Shown in the menu; the pane handles the key itself, and other windows keep it.
    copy->setShortcutContext(Qt::WidgetShortcut);
    action("MenuFind", "Find...", &RecordView::openFindBar, QKeySequence(Qt::CTRL | Qt::Key_F));
    action("MenuFindNext", "Find Next", &RecordView::findNext, QKeySequence(Qt::Key_F3));
    action("MenuFindPrevious", "Find Previous", &RecordView::findPrevious,
           QKeySequence(Qt::SHIFT | Qt::Key_F3));
    action("MenuGoToLine", "Go to Line...", &RecordView::goToLine,
           QKeySequence(Qt::CTRL | Qt::Key_G));
}

void RecordView::addViewActions(QMenu* menu)
{
    // Checkable, on at the first start; the window remembers the choice.
    auto toggle = [this, menu](const char* name, const char* text,
                               void (TextPane::*setShown)(bool)) {
        QAction* a = menu->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, textPane_, setShown);
    };
    toggle("MenuFieldColours", "Field Colours", &TextPane::setFieldColoursShown);
    toggle("MenuRuler", "Ruler", &TextPane::setRulerShown);
    // Off at start, and not remembered: the bytes are looked at now and then.
    QAction* hex = menu->addAction(QStringLiteral("Hex"));
    hex->setObjectName(QStringLiteral("MenuHex"));
    hex->setCheckable(true);
    hex->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
    connect(hex, &QAction::toggled, hexRows_, &QWidget::setVisible);
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "MainWindow.h"

#include "AboutDialog.h"
#include "BackgroundRunner.h"
#include "ControlLayout.h"
#include "ControlNames.h"
#include "CoreStrings.h"
#include "DesktopOpen.h"
#include "Dialogs.h"
#include "ErrorGuard.h"
#include "ExportFlow.h"
#include "FileDrop.h"
#include "LayoutEditor.h"
#include "LayoutList.h"
#include "LayoutSuggester.h"
#include "Manual.h"
#include "RecentFiles.h"
#include "RecordView.h"
#include "RecordsTableLink.h"
#include "TextPane.h"
#include "WhereBox.h"
#include "WindowMemory.h"
#include "WindowStatusBar.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "os/ProgramFolder.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

namespace lindrel {
namespace {

// Joins the window's controls, menus and tools to the one job runner they share. A chosen layout
// is read, handed to the record view and used to fill the record filter; a data file goes through
// the file box into the record view, which then shows it through that filter. The first activation
// of the window lists the layouts and then opens the start files. Exports and the records table
// take their record type from the filter's current item, so the order of its items must match the
// layout's record types.
const QString kTitle = QStringLiteral("Lindrel");
// Design width of the labels in front of the header's boxes.
constexpr int kHeaderLabelWidth = 100;

} // namespace

// The steps depend on each other: createControls() makes the combo that LayoutList fills and the
// record view that createMenu() takes actions from, and createMenu() makes memory_, which
// restoreWindow() needs. The runner is declared before the export flow in the class, so it exists
// when the flow takes its reference.
MainWindow::MainWindow(const QString& layoutFolder, QWidget* parent)
    : QMainWindow(parent), runner_(std::make_unique<BackgroundRunner>(this)),
      exportFlow_(std::make_unique<ExportFlow>(*runner_))
{
    setObjectName(QStringLiteral("Form1"));
    // Both handlers reach for controls that do not exist yet. They look them up only when a signal
    // comes, so no job may start before createControls() has run.
    connect(runner_.get(), &BackgroundRunner::runningChanged, this,
            [this](bool running) { enableWorkControls(!running); });
    connect(runner_.get(), &BackgroundRunner::statusChanged, this,
            [this](const QString& text) { statusBar_->showWork(text); });
    setWindowTitle(kTitle);
    createControls();
    layoutList_ = std::make_unique<LayoutList>(
        layoutCombo_, layoutFolder.isEmpty() ? fromPath(programFolder()) : layoutFolder);
    createMenu();
    memory_->restoreWindow();
}

// After this body the members go in reverse order of declaration, the export flow before the
// runner it refers to. The child widgets go last, with the base class.
MainWindow::~MainWindow()
{
    // The records table reads the text pane's lines: it goes before the
    // window's controls do.
    recordsTable_.reset();
}

bool MainWindow::jobRunning() const
{
    return runner_->running();
}

const std::vector<std::string>& MainWindow::layoutPaths() const
{
    return layoutList_->paths();
}

const CheckedLayout& MainWindow::layout() const
{
    return *recordView_->layout();
}

const DataText& MainWindow::loadedText() const
{
    return *recordView_->loadedText();
}

void MainWindow::setLoadObserver(size_t pieceBytes, std::function<void()> pieceRead)
{
    recordView_->setLoadObserver(pieceBytes, std::move(pieceRead));
}

// Called with false when a job starts and true when it ends. The refresh button is not among these
// controls, so the list can be refreshed during a job.
void MainWindow::enableWorkControls(bool enabled)
{
    for (QWidget* w :
         {static_cast<QWidget*>(layoutCombo_), static_cast<QWidget*>(recordFilterCombo_),
          static_cast<QWidget*>(chooseDataFileButton_), static_cast<QWidget*>(whereBox_)})
        w->setEnabled(enabled);
    // Turns off the Tools menu as a whole. openAction_ sits in the File menu, which stays on, so
    // it needs its own entry in the list below.
    toolsMenu_->menuAction()->setEnabled(enabled);
    for (QAction* a : {openAction_, layoutEditorAction_, importCopybookAction_, validateAction_,
                       checkAllLinesAction_, nextProblemAction_, previousProblemAction_,
                       suggestLayoutAction_, exportHtmlAction_, exportWorkbookAction_})
        a->setEnabled(enabled);
}

// Builds the widgets first, then the rows that place them, then the connections, since each part
// uses pointers set by the one before. Layouts are not listed here: the combo stays empty until
// the first activation.
void MainWindow::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    layoutLabel_ = created<QLabel>(client, "Label1");
    layoutLabel_->setText(QStringLiteral("Layout:"));
    layoutCombo_ = created<QComboBox>(client, "ComboBox1");
    layoutCombo_->setMinimumWidth(257);
    refreshButton_ = created<QPushButton>(client, "BitBtnRefresh");
    refreshButton_->setText(QStringLiteral("Refresh List"));
    refreshButton_->setMinimumWidth(125);
    // Focus comes by click only, so the Tab key passes over this button.
    refreshButton_->setFocusPolicy(Qt::ClickFocus);

    recordFilterLabel_ = created<QLabel>(client, "LabelTypeFilter");
    recordFilterLabel_->setText(QStringLiteral("Record Filter:"));
    recordFilterCombo_ = created<QComboBox>(client, "ComboTypeFilter");
    recordFilterCombo_->setMinimumWidth(257);
    whereBox_ = new WhereBox(client);

    dataFileLabel_ = created<QLabel>(client, "LabelTXTFile");
    dataFileLabel_->setText(QStringLiteral("TXT File:"));
    dataFileEdit_ = created<QLineEdit>(client, "EditFileName");
    dataFileEdit_->setMinimumWidth(345);
    makeDisplay(dataFileEdit_);
    chooseDataFileButton_ = created<QPushButton>(client, "BitBtnLoadTXT");
    chooseDataFileButton_->setText(QStringLiteral("Select TXT File"));
    chooseDataFileButton_->setMinimumWidth(141);
    chooseDataFileButton_->setFocusPolicy(Qt::ClickFocus);

    recordView_ = new RecordView(*runner_, client);

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(6, 4, 6, 2);
    layout->setSpacing(2);
    layout->addLayout(labelledRow(layoutLabel_, kHeaderLabelWidth, {layoutCombo_, refreshButton_}));
    QHBoxLayout* filterRow =
        labelledRow(recordFilterLabel_, kHeaderLabelWidth, {recordFilterCombo_});
    // The where box takes the row's room beside the record filter; its
    // problem opens under it.
    filterRow->setAlignment(recordFilterLabel_, Qt::AlignTop);
    filterRow->setAlignment(recordFilterCombo_, Qt::AlignTop);
    filterRow->addWidget(whereBox_, 1);
    layout->addLayout(filterRow);
    layout->addLayout(
        labelledRow(dataFileLabel_, kHeaderLabelWidth, {dataFileEdit_, chooseDataFileButton_}));
    // The only row with a stretch factor, so the record view takes the height left over when the
    // window grows.
    layout->addWidget(recordView_, 1);
    nameForAccessibility({layoutLabel_, recordFilterLabel_, dataFileLabel_});

    statusBar_ = new WindowStatusBar(this);
    setStatusBar(statusBar_);

    setTabOrder(layoutCombo_, recordFilterCombo_);

    // The combo's activated signal comes only from the user's choice, not from setCurrentIndex().
    // Code that sets the item itself must therefore call the handler too, as useLayoutFile() and
    // activateLayout() do.
    connectHandler(layoutCombo_, &QComboBox::activated, this, &MainWindow::chooseLayout);
    connectHandler(refreshButton_, &QPushButton::clicked, this, &MainWindow::refreshLayouts);
    connectHandler(recordFilterCombo_, &QComboBox::activated, this,
                   &MainWindow::chooseRecordFilter);
    connectHandler(chooseDataFileButton_, &QPushButton::clicked, this, &MainWindow::chooseDataFile);
    connectHandler(whereBox_, &WhereBox::applyRequested, this, &MainWindow::applyWhere);
    connectHandler(whereBox_, &WhereBox::fromCaretRequested, this,
                   &MainWindow::startWhereFromCaret);
    connect(recordView_, &RecordView::statusNote, statusBar_, &WindowStatusBar::showNote);
    connect(recordView_, &RecordView::caretDescribed, statusBar_, &WindowStatusBar::showCaret);
    // The table gets a function rather than a value, so each call reads the layout, filter and
    // file name as they are at that moment.
    recordsTable_ = std::make_unique<RecordsTableLink>(
        *exportFlow_, recordView_, [this] { return recordsTableChoice(); }, this);
    // A data file dropped on the window loads as Select TXT File loads it.
    auto* drop = new FileDrop(this, [this] { return !runner_->running(); });
    connect(drop, &FileDrop::dropped, this, [this](const QString& path) {
        guarded(this, [&] {
            if (requireLayout())
                openDataFile(path);
        });
    });
    layoutSuggester_ = new LayoutSuggester(this);
    // Choosing a layout throws when its file does not read, so the call runs under guarded().
    connect(layoutSuggester_, &LayoutSuggester::layoutChosen, this,
            [this](const std::string& path) { guarded(this, [&] { activateLayout(path); }); });
}

// Entries stand in the menus in the order they are added here. createControls() must have run,
// because the Edit, View and Tools menus connect to the record view.
void MainWindow::createMenu()
{
    // An action of `menu` (of the menu bar itself when null) that runs
    // `handler` of `owner`: the window's tools or the record view's.
    auto action = [this](QMenu* menu, const char* name, const char* text, auto* owner,
                         auto handler) {
        auto* a = new QAction(QString::fromLatin1(text), this);
        a->setObjectName(QString::fromLatin1(name));
        if (menu)
            menu->addAction(a);
        else
            menuBar()->addAction(a);
        connectHandler(a, &QAction::triggered, owner, handler);
        return a;
    };
    fileMenu_ = menuBar()->addMenu(QStringLiteral("File"));
    fileMenu_->setObjectName(QStringLiteral("MenuFile"));
    openAction_ =
        action(fileMenu_, "MenuOpen", "Select TXT File...", this, &MainWindow::chooseDataFile);
    openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Made at this point because it is given the File menu, between the first entry and the
    // separator before Exit.
    memory_ = new WindowMemory(this, recordView_, fileMenu_);
    connect(memory_, &WindowMemory::recentFileChosen, this,
            [this](const RecentFile& entry) { guarded(this, [&] { openRecentFile(entry); }); });
    fileMenu_->addSeparator();
    fileExitAction_ = action(fileMenu_, "MenuFileExit", "Exit", this, &MainWindow::exitProgram);
    editMenu_ = menuBar()->addMenu(QStringLiteral("Edit"));
    editMenu_->setObjectName(QStringLiteral("MenuEdit"));
    recordView_->addEditActions(editMenu_);
    toolsMenu_ = menuBar()->addMenu(QStringLiteral("Tools"));
    toolsMenu_->setObjectName(QStringLiteral("MenuTools"));
    layoutEditorAction_ = action(toolsMenu_, "MenuLayoutEditor", "Layout Editor", this,
                                 &MainWindow::openLayoutEditor);
    importCopybookAction_ = action(toolsMenu_, "MenuImportCopybook", "Import COBOL Copybook...",
                                   this, &MainWindow::importCopybook);
    // This action and the check and problem actions below go straight to the record view, with no
    // method of the window in between.
    validateAction_ = action(toolsMenu_, "MenuValidateData", "Validate Data", recordView_,
                             &RecordView::validateData);
    recordsTableAction_ = action(toolsMenu_, "MenuRecordsTable", "Records Table", this,
                                 &MainWindow::openRecordsTable);
    recordsTableAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    checkAllLinesAction_ = action(toolsMenu_, "MenuCheckAllLines", "Check All Lines", recordView_,
                                  &RecordView::checkAllLines);
    nextProblemAction_ = action(toolsMenu_, "MenuNextProblem", "Next Problem", recordView_,
                                &RecordView::chooseNextProblem);
    nextProblemAction_->setShortcut(Qt::Key_F8);
    previousProblemAction_ = action(toolsMenu_, "MenuPreviousProblem", "Previous Problem",
                                    recordView_, &RecordView::choosePreviousProblem);
    previousProblemAction_->setShortcut(Qt::SHIFT | Qt::Key_F8);
    suggestLayoutAction_ =
        action(toolsMenu_, "MenuSuggestLayout", "Suggest Layout", this, &MainWindow::suggestLayout);
    exportMenu_ = toolsMenu_->addMenu(QStringLiteral("Exporta Data"));
    exportMenu_->setObjectName(QStringLiteral("MenuExportData"));
    exportHtmlAction_ =
        action(exportMenu_, "MenuExportHtml", "to HTML (very fast)", this, &MainWindow::exportHtml);
    exportWorkbookAction_ = action(exportMenu_, "MenuExportXls", "to Excel/XLS (slow)", this,
                                   &MainWindow::exportWorkbook);
    exportCsvAction_ =
        action(exportMenu_, "MenuExportCsv", "CSV file", this, &MainWindow::exportCsv);
    viewMenu_ = menuBar()->addMenu(QStringLiteral("View"));
    viewMenu_->setObjectName(QStringLiteral("MenuView"));
    recordView_->addViewActions(viewMenu_);
    helpMenu_ = menuBar()->addMenu(QStringLiteral("Help"));
    helpMenu_->setObjectName(QStringLiteral("MenuHelp"));
    manualAction_ = action(helpMenu_, "MenuHelp2", "Online Manual", this, &MainWindow::openManual);
    aboutAction_ = action(helpMenu_, "MenuAbout", "About...", this, &MainWindow::showAbout);
    // With no menu given, this entry stands on the menu bar itself. It runs the same handler as
    // Exit in the File menu.
    exitAction_ = action(nullptr, "MenuExit", "Exit", this, &MainWindow::exitProgram);
}

// A window gets a show event each time it is shown again, so shown_ keeps firstShown() to a single
// call.
void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        memory_->firstShown();
    }
}

// Activation comes back each time the user returns to the window; activated_ limits the start work
// to the first. The event goes on to the base class in either case.
bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        // The list must be filled before the start files open, as choosing a layout looks it up
        // there. It has its own guard, so the start files are still dealt with when listing
        // throws.
        guarded(this, [this] { layoutList_->refresh(); });
        // Takes the paths named by openAtStart() and gives back those to open, which replace them.
        const StartChoice start = memory_->startFiles(startLayoutPath_, startDataPath_);
        startLayoutPath_ = start.layoutPath;
        startDataPath_ = start.dataPath;
        offerDefaultAtStart_ = start.offerDefaultDataFile;
        // After this activation is handled, so that the window is up when a
        // box shows.
        if (!startLayoutPath_.isEmpty() || !startDataPath_.isEmpty())
            QTimer::singleShot(0, this, [this] { openStartFiles(); });
    }
    return QMainWindow::event(e);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    // Starts as false, so only a yes closes the window; a question that throws leaves it open.
    bool accept = false;
    guarded(this, [&] {
        accept = Dialogs::instance().question(this, QStringLiteral("Do you really want to exit?"));
    });
    if (accept) {
        // Saved only once the exit is confirmed, while the controls still exist.
        memory_->save();
        e->accept();
    } else {
        e->ignore();
    }
}

// No item is chosen afterwards, so requireLayout() refuses until the user picks one again. The
// record view is not touched and keeps its layout.
void MainWindow::refreshLayouts()
{
    layoutList_->refresh();
}

void MainWindow::chooseLayout()
{
    useChosenLayout(true);
}

// Runs in a fixed order: read the layout, hand it to the record view, rebuild the filter, bind the
// where box again, and only then report an error. What follows the throw, such as remembering the
// layout or loading a file, happens only for a layout that read without error.
void MainWindow::useChosenLayout(bool offerDefaultDataFile, bool dataFileFollows)
{
    const std::string path = layoutList_->pathAt(layoutCombo_->currentIndex());
    if (path.empty())
        return;
    // The layout's record types replace the old ones at once, even when the
    // file then fails part-way.
    const LayoutReadResult read = readLayout(path);
    // Gives back a problem as text, empty when there is none. It is kept until the filter and
    // where box match the new layout.
    const std::string decoding = recordView_->setLayout(read.layout);
    defaultDataFile_ = fromPath(read.layout.defaultDataFile);
    // A file that failed before its record type count was read leaves the filter's items as they
    // were. Otherwise item 0 is "No Filter" and item k + 1 stands for record type k, which
    // filteredRecordType() relies on.
    if (read.recordTypeCountRead) {
        recordFilterCombo_->clear();
        recordFilterCombo_->addItem(QStringLiteral("No Filter"));
        const CheckedLayout& layout = *recordView_->layout();
        for (size_t k = 0; k < layout.recordTypeCount(); ++k)
            recordFilterCombo_->addItem(fromBytes(layout.recordType(k).description));
    }
    // The where box's expression is read again against the new layout's
    // fields; one that no longer binds shows its problem and selects nothing.
    whereBox_->setLayout(*recordView_->layout());
    recordView_->setWhere(whereBox_->bind(recordView_->layout()));
    // When both texts are set, the error of reading the file is the one shown.
    if (!read.error.empty() || !decoding.empty())
        throw Error(read.error.empty() ? decoding : read.error);
    memory_->layoutChosen(fromPath(path));

    // Needed for the case where the items were not rebuilt. It does not run chooseRecordFilter(),
    // which is called at the end instead.
    recordFilterCombo_->setCurrentIndex(0);
    // No question is asked when the file box already names the default file.
    if (offerDefaultDataFile && !defaultDataFile_.isEmpty() &&
        defaultDataFile_ != trimmed(dataFileEdit_->text())) {
        const QString question =
            QStringLiteral("Load default data file:\n\n") + defaultDataFile_ + QStringLiteral(" ?");
        if (Dialogs::instance().question(this, question)) {
            dataFileEdit_->setText(defaultDataFile_);
            loadDataFile();
            // The load applies the filter itself when it finishes, so filtering here as well would
            // be wasted.
            return;
        }
    }
    // A file read as lines is read again as the layout's records, and back.
    if (!dataFileFollows && recordView_->needsReload())
        loadDataFile();
    else
        chooseRecordFilter();
}

// Goes by the item chosen in the list, not by the layout the record view holds.
bool MainWindow::requireLayout()
{
    if (layoutCombo_->currentIndex() != -1)
        return true;
    Dialogs::instance().information(this, QStringLiteral("Select a layout first!"));
    return false;
}

// The dialog starts from the file opened last. A cancelled dialog gives no value and changes
// nothing.
void MainWindow::chooseDataFile()
{
    if (!requireLayout())
        return;
    FileDialogOptions options;
    options.filters = {QStringLiteral("All Files (*)")};
    options.fileName = lastOpenedFile_;
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (chosen)
        openDataFile(*chosen);
}

// Checks for a running job before anything else, since the layout would otherwise change though
// the file could not be loaded. An error while choosing the layout ends the method, and the data
// file is then not opened.
void MainWindow::openRecentFile(const RecentFile& entry)
{
    if (runner_->running())
        return;
    // The entry is dropped from the remembered files first, then the error tells the user why
    // nothing opened.
    if (!QFileInfo(entry.file).isFile()) {
        memory_->dataFileGone(entry.file);
        throw Error(msg::cannotOpenFile(toPath(entry.file)));
    }
    // The layout is switched only when its file still exists and is not the chosen one. Canonical
    // paths make two spellings of one file equal; with no layout chosen that side is empty, so the
    // two differ. The last argument stops the old data file from being loaded again just before
    // the new one.
    if (!entry.layout.isEmpty() && QFileInfo(entry.layout).isFile() &&
        QFileInfo(entry.layout).canonicalFilePath() !=
            QFileInfo(chosenLayoutPath()).canonicalFilePath())
        useLayoutFile(entry.layout, false, true);
    if (requireLayout())
        openDataFile(entry.file);
}

QString MainWindow::chosenLayoutPath() const
{
    return fromPath(layoutList_->pathAt(layoutCombo_->currentIndex()));
}

// Returns before touching the file box while a job runs, so the box does not come to name a file
// that was never loaded.
void MainWindow::openDataFile(const QString& path)
{
    if (runner_->running())
        return;
    lastOpenedFile_ = path;
    dataFileEdit_->setText(path);
    loadDataFile();
}

// Only stores the paths. They are used at the window's first activation, so this must be called
// before then.
void MainWindow::openAtStart(const QString& layoutPath, const QString& dataPath)
{
    startLayoutPath_ = layoutPath;
    startDataPath_ = dataPath;
}

// The layout goes first because the data file is read with it. When a data file is named, the
// layout step is told that one follows and does not reload anything itself.
void MainWindow::openStartFiles()
{
    // A layout that cannot be chosen still leaves the data file to open.
    if (!startLayoutPath_.isEmpty())
        guarded(this, [this] {
            useLayoutFile(startLayoutPath_, offerDefaultAtStart_, !startDataPath_.isEmpty());
        });
    if (!startDataPath_.isEmpty())
        guarded(this, [this] { openDataFile(startDataPath_); });
    startLayoutPath_.clear();
    startDataPath_.clear();
}

// indexOfFile() throws when there is no such file, which happens before the list's item changes,
// so the old choice stays.
void MainWindow::useLayoutFile(const QString& path, bool offerDefaultDataFile, bool dataFileFollows)
{
    layoutCombo_->setCurrentIndex(layoutList_->indexOfFile(path));
    useChosenLayout(offerDefaultDataFile, dataFileFollows);
}

// Also the last step of useChosenLayout() and applyWhere(). The layout and the where condition
// must be set on the record view before it is called.
void MainWindow::chooseRecordFilter()
{
    // Refused while a job runs: the list is off then.
    recordView_->applyRecordFilter(recordFilterCombo_->currentIndex(),
                                   [this] { recordView_->showCurrentRecord(); });
}

// bind() gives null both for an empty box and for an expression that does not bind; the text tells
// them apart. A failed expression returns with the old condition in force, while an empty box sets
// null and so lifts it.
void MainWindow::applyWhere()
{
    if (runner_->running())
        return;
    const std::shared_ptr<const WhereFilter> where = whereBox_->bind(recordView_->layout());
    const QString expression = whereBox_->edit()->text().trimmed();
    if (!where && !expression.isEmpty())
        return;
    recordView_->setWhere(where);
    if (where)
        whereBox_->remember(expression);
    chooseRecordFilter();
}

// Only edits the box: one holding X, with the caret's condition Y, becomes "X and Y". Nothing is
// filtered until applyWhere() runs.
void MainWindow::startWhereFromCaret()
{
    const QString condition = recordView_->caretCondition();
    if (condition.isEmpty()) {
        Dialogs::instance().information(
            this, QStringLiteral("Put the caret on a field of a record first."));
        return;
    }
    QLineEdit* edit = whereBox_->edit();
    const QString before = edit->text().trimmed();
    edit->setText(before.isEmpty() ? condition : before + QStringLiteral(" and ") + condition);
    edit->setFocus(Qt::OtherFocusReason);
    edit->setCursorPosition(int(edit->text().size()));
}

void MainWindow::loadDataFile()
{
    // Refused while a job runs: the controls that load are off then.
    const QString file = dataFileEdit_->text();
    // The layout path is taken now, so the file is remembered with the layout it was loaded under.
    // The filter's item is read only when the callback runs.
    recordView_->loadDataFile(file, [this, file, layout = chosenLayoutPath()] {
        memory_->dataFileOpened(file, layout);
        recordView_->showLoadedFile(recordFilterCombo_->currentIndex());
    });
}

// Paths and titles come from the same list in the same order, so one index fits both. The
// suggester gets its own copies, which a refresh during the job does not change.
void MainWindow::suggestLayout()
{
    layoutSuggester_->suggest(*runner_, recordView_->loadedText(), layoutList_->paths(),
                              layoutList_->titles());
}

// Looks the layout up by path, as its position may have changed since the ranking began. From
// there it acts like a choice by the user, including the question about the default data file.
void MainWindow::activateLayout(const std::string& path)
{
    const int index = layoutList_->indexOf(path);
    // The list was refreshed meanwhile and lost the layout.
    if (index < 0)
        return;
    layoutCombo_->setCurrentIndex(index);
    chooseLayout();
}

// Turns the filter's item into a record type by taking off one for "No Filter": item 3 is type 2.
// Items 0 and -1 (none chosen) both lead to the message.
std::optional<size_t> MainWindow::filteredRecordType()
{
    const int item = recordFilterCombo_->currentIndex();
    if (item < 1) {
        Dialogs::instance().information(this, fromBytes(msg::kSelectFilterFirst));
        return std::nullopt;
    }
    // Guards against a filter longer than the layout's types: with 4 types, item 4 passes as type
    // 3 and item 5 throws.
    if (size_t(item) > layout().recordTypeCount())
        throw Error(std::string(msg::kNoRecordTypes));
    return size_t(item - 1);
}

// Gathers text, layout, record type and file name together, so an export works from one consistent
// set. No value means the user has already been told why.
std::optional<ExportFlow::Records> MainWindow::exportedRecords()
{
    const std::optional<size_t> recordType = filteredRecordType();
    if (!recordType)
        return std::nullopt;
    const TextPane* pane = recordView_->textPane();
    return ExportFlow::Records{pane->text(), pane->pane(), recordView_->layout(), *recordType,
                               dataFileEdit_->text()};
}

// The three exports differ only in the format they pass. Without records they end quietly, as the
// message was shown before.
void MainWindow::exportHtml()
{
    if (std::optional<ExportFlow::Records> records = exportedRecords())
        exportFlow_->exportRecords(this, ExportFormat::Html, std::move(*records));
}

void MainWindow::exportCsv()
{
    if (std::optional<ExportFlow::Records> records = exportedRecords())
        exportFlow_->exportRecords(this, ExportFormat::Csv, std::move(*records));
}

void MainWindow::exportWorkbook()
{
    if (std::optional<ExportFlow::Records> records = exportedRecords())
        exportFlow_->exportRecords(this, ExportFormat::Xlsx, std::move(*records));
}

// The record type itself is not used here; the call only refuses when no filter is chosen. The
// table gets its content from recordsTableChoice().
void MainWindow::openRecordsTable()
{
    if (filteredRecordType())
        recordsTable_->open();
}

RecordsTableLink::Choice MainWindow::recordsTableChoice() const
{
    const int item = recordFilterCombo_->currentIndex();
    // The order of the tests matters: the layout is read only for an item of 1 or more, and such
    // items exist only after a layout was set. Otherwise the choice carries -1 for no record type.
    const bool chosen = item >= 1 && size_t(item) <= layout().recordTypeCount();
    return {layoutCombo_->currentText(), recordView_->layout(), chosen ? item - 1 : -1,
            dataFileEdit_->text()};
}

// The editor is set from outside by setLayoutEditor(); until then this does nothing.
void MainWindow::openLayoutEditor()
{
    if (!layoutEditor_)
        return;
    layoutEditor_->startNewLayout();
    layoutEditor_->exec();
}

// The editor opens only when the import reports success.
void MainWindow::importCopybook()
{
    if (layoutEditor_ && layoutEditor_->importCopybookLayout())
        layoutEditor_->exec();
}

void MainWindow::openManual()
{
    openOnDesktop(manualUrl(QCoreApplication::applicationDirPath()));
}

void MainWindow::showAbout()
{
    if (aboutDialog_)
        aboutDialog_->exec();
}

// close() leads to closeEvent(), which asks the user and may still keep the window open.
void MainWindow::exitProgram()
{
    // The editor's answer does not matter: the program asks its own question.
    if (layoutEditor_)
        layoutEditor_->confirmAndClose();
    close();
}

} // namespace lindrel

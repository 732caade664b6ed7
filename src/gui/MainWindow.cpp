// SPDX-License-Identifier: Apache-2.0
#include "MainWindow.h"

#include "AboutDialog.h"
#include "ControlLayout.h"
#include "ControlNames.h"
#include "CoreStrings.h"
#include "DesktopOpen.h"
#include "Dialogs.h"
#include "ErrorGuard.h"
#include "ExportFlow.h"
#include "Job.h"
#include "LayoutEditor.h"
#include "LayoutList.h"
#include "LayoutSuggester.h"
#include "Manual.h"
#include "RecentFiles.h"
#include "RecordView.h"
#include "RecordsTable.h"
#include "TextPane.h"
#include "WindowSettings.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "os/ProgramFolder.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>

namespace lindrel {
namespace {

const QString kTitle = QStringLiteral("Lindrel");

// The client area between the menu bar and the status bar, as designed.
constexpr int kClientWidth = 719;
constexpr int kClientHeight = 483;
// Design width of the labels in front of the header's boxes.
constexpr int kHeaderLabelWidth = 100;

} // namespace

bool screenTooSmall(const QSize& screen)
{
    return screen.height() < 600 || screen.width() < 800;
}

MainWindow::MainWindow(const QString& layoutFolder, QWidget* parent)
    : QMainWindow(parent), job_(std::make_unique<Job>(this)),
      exportFlow_(std::make_unique<ExportFlow>(*job_))
{
    setObjectName(QStringLiteral("Form1"));
    connect(job_.get(), &Job::runningChanged, this,
            [this](bool running) { enableWorkControls(!running); });
    connect(job_.get(), &Job::statusChanged, this, &MainWindow::showStatus);
    setWindowTitle(kTitle);
    setAcceptDrops(true);
    createControls();
    layoutList_ = std::make_unique<LayoutList>(
        layoutCombo_, layoutFolder.isEmpty() ? fromPath(programFolder()) : layoutFolder);
    createMenu();
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screenTooSmall(screen->size()))
            Dialogs::instance().information(nullptr,
                                            QStringLiteral("Minimum Resolution: 800x600 pixels!"));
    }
    // The window at its design size; it never becomes smaller.
    resize(kClientWidth,
           menuBar()->sizeHint().height() + kClientHeight + statusBar()->sizeHint().height());
    setMinimumSize(size());
    windowSettings_ = new WindowSettings(this);
    placeRestored_ = windowSettings_->restoreWindow();
    recordView_->setProblemsHeight(
        [this](int room) { return windowSettings_->problemsHeight(room); });
}

MainWindow::~MainWindow()
{
    // The records table reads the text pane's lines: it goes before the
    // window's controls do.
    delete recordsTable_;
    recordsTable_ = nullptr;
}

bool MainWindow::jobRunning() const
{
    return job_->running();
}

const std::vector<std::string>& MainWindow::layoutPaths() const
{
    return layoutList_->paths();
}

const std::vector<RecordType>& MainWindow::recordTypes() const
{
    return recordView_->recordTypes();
}

const DataText& MainWindow::loadedText() const
{
    return *recordView_->loadedText();
}

void MainWindow::setLoadObserver(size_t pieceBytes, std::function<void()> pieceRead)
{
    recordView_->setLoadObserver(pieceBytes, std::move(pieceRead));
}

void MainWindow::enableWorkControls(bool enabled)
{
    for (QWidget* w :
         {static_cast<QWidget*>(layoutCombo_), static_cast<QWidget*>(recordFilterCombo_),
          static_cast<QWidget*>(chooseDataFileButton_)})
        w->setEnabled(enabled);
    toolsMenu_->menuAction()->setEnabled(enabled);
    for (QAction* a : {openAction_, layoutEditorAction_, importCopybookAction_, validateAction_,
                       checkAllLinesAction_, nextProblemAction_, previousProblemAction_,
                       suggestLayoutAction_, exportHtmlAction_, exportWorkbookAction_})
        a->setEnabled(enabled);
}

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
    refreshButton_->setFocusPolicy(Qt::ClickFocus);

    recordFilterLabel_ = created<QLabel>(client, "LabelTypeFilter");
    recordFilterLabel_->setText(QStringLiteral("Record Filter:"));
    recordFilterCombo_ = created<QComboBox>(client, "ComboTypeFilter");
    recordFilterCombo_->setMinimumWidth(257);

    dataFileLabel_ = created<QLabel>(client, "LabelTXTFile");
    dataFileLabel_->setText(QStringLiteral("TXT File:"));
    dataFileEdit_ = created<QLineEdit>(client, "EditFileName");
    dataFileEdit_->setMinimumWidth(345);
    makeDisplay(dataFileEdit_);
    chooseDataFileButton_ = created<QPushButton>(client, "BitBtnLoadTXT");
    chooseDataFileButton_->setText(QStringLiteral("Select TXT File"));
    chooseDataFileButton_->setMinimumWidth(141);
    chooseDataFileButton_->setFocusPolicy(Qt::ClickFocus);

    recordView_ = new RecordView(*job_, client);

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(6, 4, 6, 2);
    layout->setSpacing(2);
    layout->addLayout(labelledRow(layoutLabel_, kHeaderLabelWidth, {layoutCombo_, refreshButton_}));
    layout->addLayout(labelledRow(recordFilterLabel_, kHeaderLabelWidth, {recordFilterCombo_}));
    layout->addLayout(
        labelledRow(dataFileLabel_, kHeaderLabelWidth, {dataFileEdit_, chooseDataFileButton_}));
    layout->addWidget(recordView_, 1);
    nameForAccessibility({layoutLabel_, recordFilterLabel_, dataFileLabel_});

    statusLabel_ = new QLabel(this);
    statusLabel_->setObjectName(QStringLiteral("StatusPanel0"));
    // 500 wide where there is room; in a narrow window it gives way to the
    // caret's panel, which shows all of its text.
    statusLabel_->setMinimumWidth(150);
    statusLabel_->setMaximumWidth(500);
    statusLabel_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->addWidget(statusLabel_);
    for (int i = 1; i <= 2; ++i) {
        auto* panel = new QLabel(this);
        panel->setFixedWidth(50);
        bar->addWidget(panel);
    }
    statusLabel_->setText(QStringLiteral(" "));
    caretStatusLabel_ = created<QLabel>(this, "StatusCaret");
    bar->addPermanentWidget(caretStatusLabel_);
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);

    setTabOrder(layoutCombo_, recordFilterCombo_);

    connectHandler(layoutCombo_, &QComboBox::activated, this, &MainWindow::chooseLayout);
    connectHandler(refreshButton_, &QPushButton::clicked, this, &MainWindow::refreshLayouts);
    connectHandler(recordFilterCombo_, &QComboBox::activated, this,
                   &MainWindow::chooseRecordFilter);
    connectHandler(chooseDataFileButton_, &QPushButton::clicked, this, &MainWindow::chooseDataFile);
    connect(recordView_, &RecordView::statusNote, this,
            [this](const QString& text) { statusLabel_->setText(QLatin1Char(' ') + text); });
    connect(recordView_, &RecordView::caretDescribed, caretStatusLabel_, &QLabel::setText);
    layoutSuggester_ = new LayoutSuggester(this);
    connect(layoutSuggester_, &LayoutSuggester::layoutChosen, this,
            [this](const std::string& path) { guarded(this, [&] { activateLayout(path); }); });
}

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
    recentFiles_ = new RecentFiles(fileMenu_);
    connect(recentFiles_, &RecentFiles::chosen, this,
            [this](const RecentFile& entry) { guarded(this, [&] { openRecentFile(entry); }); });
    fileMenu_->addSeparator();
    fileExitAction_ = action(fileMenu_, "MenuFileExit", "Exit", this, &MainWindow::exitProgram);
    editMenu_ = menuBar()->addMenu(QStringLiteral("Edit"));
    editMenu_->setObjectName(QStringLiteral("MenuEdit"));
    copyAction_ = action(editMenu_, "MenuCopy", "Copy", recordView_, &RecordView::copySelection);
    // Shown in the menu; the pane handles the key itself, and other windows keep it.
    copyAction_->setShortcut(QKeySequence::Copy);
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    findAction_ = action(editMenu_, "MenuFind", "Find...", recordView_, &RecordView::openFindBar);
    findAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findNextAction_ =
        action(editMenu_, "MenuFindNext", "Find Next", recordView_, &RecordView::findNext);
    findNextAction_->setShortcut(QKeySequence(Qt::Key_F3));
    findPreviousAction_ = action(editMenu_, "MenuFindPrevious", "Find Previous", recordView_,
                                 &RecordView::findPrevious);
    findPreviousAction_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    goToLineAction_ =
        action(editMenu_, "MenuGoToLine", "Go to Line...", recordView_, &RecordView::goToLine);
    goToLineAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    toolsMenu_ = menuBar()->addMenu(QStringLiteral("Tools"));
    toolsMenu_->setObjectName(QStringLiteral("MenuTools"));
    layoutEditorAction_ = action(toolsMenu_, "MenuLayoutEditor", "Layout Editor", this,
                                 &MainWindow::openLayoutEditor);
    importCopybookAction_ = action(toolsMenu_, "MenuImportCopybook", "Import COBOL Copybook...",
                                   this, &MainWindow::importCopybook);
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
    // Checkable, on at the first start; the choice is remembered.
    auto toggle = [this](const char* name, const char* text, void (TextPane::*setShown)(bool)) {
        auto* a = viewMenu_->addAction(QString::fromLatin1(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, recordView_->textPane(), setShown);
        return a;
    };
    fieldColoursAction_ =
        toggle("MenuFieldColours", "Field Colours", &TextPane::setFieldColoursShown);
    rulerAction_ = toggle("MenuRuler", "Ruler", &TextPane::setRulerShown);
    helpMenu_ = menuBar()->addMenu(QStringLiteral("Help"));
    helpMenu_->setObjectName(QStringLiteral("MenuHelp"));
    manualAction_ = action(helpMenu_, "MenuHelp2", "Online Manual", this, &MainWindow::openManual);
    aboutAction_ = action(helpMenu_, "MenuAbout", "About...", this, &MainWindow::showAbout);
    exitAction_ = action(nullptr, "MenuExit", "Exit", this, &MainWindow::exitProgram);
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        // Centred once its frame is known, so that the frame is centred.
        if (!placeRestored_)
            centreOnScreen(this);
        recordView_->setStartSizes();
        windowSettings_->restoreSplitter();
    }
}

bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        guarded(this, [this] { layoutList_->refresh(); });
        const QList<RecentFile>& recent = recentFiles_->files();
        const StartChoice start =
            startChoice(startLayoutPath_, startDataPath_, windowSettings_->lastLayout(),
                        recent.isEmpty() ? QString() : recent.front().file);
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
    bool accept = false;
    guarded(this, [&] {
        accept = Dialogs::instance().question(this, QStringLiteral("Do you really want to exit?"));
    });
    if (accept) {
        windowSettings_->save();
        e->accept();
    } else {
        e->ignore();
    }
}

void MainWindow::refreshLayouts()
{
    layoutList_->refresh();
}

void MainWindow::chooseLayout()
{
    useChosenLayout(true);
}

void MainWindow::useChosenLayout(bool offerDefaultDataFile)
{
    const std::string path = layoutList_->pathAt(layoutCombo_->currentIndex());
    if (path.empty())
        return;
    // The layout's record types replace the old ones at once, even when the
    // file then fails part-way.
    const LayoutReadResult read = readLayout(path);
    recordView_->setRecordTypes(read.layout.recordTypes);
    defaultDataFile_ = fromPath(read.layout.defaultDataFile);
    if (read.recordTypeCountRead) {
        recordFilterCombo_->clear();
        recordFilterCombo_->addItem(QStringLiteral("No Filter"));
        for (const RecordType& rt : recordView_->recordTypes())
            recordFilterCombo_->addItem(fromBytes(rt.description));
    }
    if (!read.error.empty())
        throw Error(read.error);
    windowSettings_->setLastLayout(fromPath(path));

    recordFilterCombo_->setCurrentIndex(0);
    if (offerDefaultDataFile && !defaultDataFile_.isEmpty() &&
        defaultDataFile_ != trimmed(dataFileEdit_->text())) {
        const QString question =
            QStringLiteral("Load default data file:\n\n") + defaultDataFile_ + QStringLiteral(" ?");
        if (Dialogs::instance().question(this, question)) {
            dataFileEdit_->setText(defaultDataFile_);
            loadDataFile();
            return;
        }
    }
    chooseRecordFilter();
}

bool MainWindow::requireLayout()
{
    if (layoutCombo_->currentIndex() != -1)
        return true;
    Dialogs::instance().information(this, QStringLiteral("Select a layout first!"));
    return false;
}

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

void MainWindow::openRecentFile(const RecentFile& entry)
{
    if (job_->running())
        return;
    if (!QFileInfo(entry.file).isFile()) {
        recentFiles_->remove(entry.file);
        throw Error(msg::cannotOpenFile(toPath(entry.file)));
    }
    if (!entry.layout.isEmpty() && QFileInfo(entry.layout).isFile() &&
        QFileInfo(entry.layout).canonicalFilePath() !=
            QFileInfo(chosenLayoutPath()).canonicalFilePath())
        useLayoutFile(entry.layout, false);
    if (requireLayout())
        openDataFile(entry.file);
}

QString MainWindow::chosenLayoutPath() const
{
    return fromPath(layoutList_->pathAt(layoutCombo_->currentIndex()));
}

void MainWindow::openDataFile(const QString& path)
{
    if (job_->running())
        return;
    lastOpenedFile_ = path;
    dataFileEdit_->setText(path);
    loadDataFile();
}

void MainWindow::openAtStart(const QString& layoutPath, const QString& dataPath)
{
    startLayoutPath_ = layoutPath;
    startDataPath_ = dataPath;
}

void MainWindow::openStartFiles()
{
    // A layout that cannot be chosen still leaves the data file to open.
    if (!startLayoutPath_.isEmpty())
        guarded(this, [this] { useLayoutFile(startLayoutPath_, offerDefaultAtStart_); });
    if (!startDataPath_.isEmpty())
        guarded(this, [this] { openDataFile(startDataPath_); });
    startLayoutPath_.clear();
    startDataPath_.clear();
}

void MainWindow::useLayoutFile(const QString& path, bool offerDefaultDataFile)
{
    layoutCombo_->setCurrentIndex(layoutList_->indexOfFile(path));
    useChosenLayout(offerDefaultDataFile);
}

namespace {

// The one local file that a drag carries, or an empty path.
QString draggedFile(const QMimeData* data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls()[0].isLocalFile())
        return QString();
    return data->urls()[0].toLocalFile();
}

} // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* e)
{
    if (!draggedFile(e->mimeData()).isEmpty() && !job_->running())
        e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e)
{
    const QString path = draggedFile(e->mimeData());
    if (path.isEmpty() || job_->running())
        return;
    e->acceptProposedAction();
    // After the drop has ended, so that its source is not held while a box
    // shows.
    QTimer::singleShot(0, this, [this, path] {
        guarded(this, [&] {
            if (requireLayout())
                openDataFile(path);
        });
    });
}

void MainWindow::chooseRecordFilter()
{
    // Refused while a job runs: the list is off then.
    recordView_->applyRecordFilter(recordFilterCombo_->currentIndex(),
                                   [this] { recordView_->showCurrentRecord(); });
}

void MainWindow::loadDataFile()
{
    // Refused while a job runs: the controls that load are off then.
    const QString file = dataFileEdit_->text();
    recordView_->loadDataFile(file, [this, file, layout = chosenLayoutPath()] {
        recentFiles_->add(file, layout);
        recordView_->showLoadedFile(recordFilterCombo_->currentIndex());
    });
}

void MainWindow::suggestLayout()
{
    layoutSuggester_->suggest(*job_, recordView_->loadedText(), layoutList_->paths(),
                              layoutList_->titles());
}

void MainWindow::activateLayout(const std::string& path)
{
    const int index = layoutList_->indexOf(path);
    // The list was refreshed meanwhile and lost the layout.
    if (index < 0)
        return;
    layoutCombo_->setCurrentIndex(index);
    chooseLayout();
}

const RecordType* MainWindow::filteredRecordType()
{
    const int item = recordFilterCombo_->currentIndex();
    if (item < 1) {
        Dialogs::instance().information(this, fromBytes(msg::kSelectFilterFirst));
        return nullptr;
    }
    if (size_t(item) > recordView_->recordTypes().size())
        throw Error(std::string(msg::kNoRecordTypes));
    return &recordView_->recordTypes()[size_t(item - 1)];
}

std::optional<ExportFlow::Records> MainWindow::exportedRecords()
{
    const RecordType* recordType = filteredRecordType();
    if (!recordType)
        return std::nullopt;
    const TextPane* pane = recordView_->textPane();
    return ExportFlow::Records{pane->text(), pane->pane(), *recordType, dataFileEdit_->text()};
}

void MainWindow::exportHtml()
{
    if (std::optional<ExportFlow::Records> records = exportedRecords())
        exportFlow_->exportTable(this, ExportFormat::Html, std::move(*records));
}

void MainWindow::exportCsv()
{
    if (std::optional<ExportFlow::Records> records = exportedRecords())
        exportFlow_->exportTable(this, ExportFormat::Csv, std::move(*records));
}

void MainWindow::exportWorkbook()
{
    if (std::optional<ExportFlow::Records> records = exportedRecords())
        exportFlow_->exportWorkbook(this, std::move(*records));
}

void MainWindow::openRecordsTable()
{
    const RecordType* recordType = filteredRecordType();
    if (!recordType)
        return;
    if (!recordsTable_) {
        recordsTable_ = new RecordsTable(*exportFlow_, this);
        connect(recordsTable_, &RecordsTable::lineChosen, recordView_,
                &RecordView::moveCaretToLine);
        connect(recordView_, &RecordView::linesChanging, recordsTable_, &RecordsTable::detach);
        connect(recordView_, &RecordView::linesChanged, this,
                [this] { guarded(this, [this] { refreshRecordsTable(); }); });
    }
    recordsTable_->showRecords(layoutCombo_->currentText(), *recordType,
                               recordView_->textPane()->pane(), dataFileEdit_->text());
    recordsTable_->show();
    recordsTable_->raise();
    recordsTable_->activateWindow();
}

void MainWindow::refreshRecordsTable()
{
    if (!recordsTable_->isVisible())
        return;
    const int item = recordFilterCombo_->currentIndex();
    const std::vector<RecordType>& recordTypes = recordView_->recordTypes();
    if (item < 1 || size_t(item) > recordTypes.size()) {
        recordsTable_->close();
        return;
    }
    try {
        recordsTable_->showRecords(layoutCombo_->currentText(), recordTypes[size_t(item - 1)],
                                   recordView_->textPane()->pane(), dataFileEdit_->text());
    } catch (...) {
        recordsTable_->close();
        throw;
    }
}

void MainWindow::showStatus(const QString& text)
{
    // A new style sheet polishes the whole bar again: set only on a change.
    const QString style = text.isEmpty()
                              ? QString()
                              : QStringLiteral("QStatusBar { background: rgb(192, 220, 192); }");
    if (statusBar()->styleSheet() != style)
        statusBar()->setStyleSheet(style);
    statusLabel_->setText(QLatin1Char(' ') + text);
}

void MainWindow::openLayoutEditor()
{
    if (!layoutEditor_)
        return;
    layoutEditor_->startNewLayout();
    layoutEditor_->exec();
}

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

void MainWindow::exitProgram()
{
    // The editor's answer does not matter: the program asks its own question.
    if (layoutEditor_)
        layoutEditor_->confirmAndClose();
    close();
}

} // namespace lindrel

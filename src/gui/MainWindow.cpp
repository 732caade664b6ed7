#include "MainWindow.h"

#include "AboutDialog.h"
#include "BusyState.h"
#include "Dialogs.h"
#include "ExportFlow.h"
#include "FindBar.h"
#include "Handlers.h"
#include "Job.h"
#include "LayoutEditor.h"
#include "LayoutFolders.h"
#include "LayoutSuggester.h"
#include "ProblemsPanel.h"
#include "QtText.h"
#include "RecentFiles.h"
#include "RecordsTable.h"
#include "ShellOpen.h"
#include "TextPane.h"
#include "Widgets.h"
#include "WindowSettings.h"
#include "data/DataValidation.h"
#include "data/RecordClassifier.h"
#include "data/RecordDetail.h"
#include "data/TextFind.h"
#include "export/TableExport.h"
#include "export/WorkbookExport.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>
#include <thread>

namespace lindrel {
namespace {

const QString kTitle = QStringLiteral("Lindrel");

// The client area between the menu bar and the status bar, as designed.
constexpr int kClientWidth = 719;
constexpr int kClientHeight = 483;
// The text pane is never smaller than this at start; it gets what the record
// panel leaves, and whatever a larger window adds.
constexpr int kTextPaneHeight = 109;
// The field table's rows that show at start without scrolling.
constexpr int kFieldRowsShown = 10;
// Puts the focus in the text pane, which has no tab stop.
const QKeySequence kTextPaneKey(Qt::ALT | Qt::Key_T);
// The window is repainted at most this often while an export reports its
// progress.
constexpr qint64 kProgressRepaintMs = 50;
// Design widths of the labels in front of the boxes.
constexpr int kHeaderLabelWidth = 100;
constexpr int kRecordLabelWidth = 110;

// A read-only box drawn in the window's colour, as a display.
void makeDisplay(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    useFormColour(edit);
}

// A row of the window: a right-aligned label of `labelWidth` in front of
// `widgets`, which keep their width; the row's free space stays on the right.
QHBoxLayout* labelledRow(QLabel* label, int labelWidth, std::initializer_list<QWidget*> widgets)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    label->setMinimumWidth(labelWidth);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(label);
    for (QWidget* w : widgets) {
        w->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        row->addWidget(w);
        label->setBuddy(label->buddy() ? label->buddy() : w);
    }
    row->addStretch(1);
    return row;
}

} // namespace

bool screenTooSmall(const QSize& screen)
{
    return screen.height() < 600 || screen.width() < 800;
}

MainWindow::MainWindow(const QString& layoutFolder, QWidget* parent)
    : QMainWindow(parent),
      layoutFolder_(layoutFolder.isEmpty() ? fromPath(programFolder()) : layoutFolder),
      loadedText_(std::make_shared<DataText>()), job_(std::make_unique<Job>(this))
{
    setObjectName(QStringLiteral("Form1"));
    connect(job_.get(), &Job::runningChanged, this,
            [this](bool running) { enableWorkControls(!running); });
    connect(job_.get(), &Job::statusChanged, this, &MainWindow::showStatus);
    setWindowTitle(kTitle);
    setAcceptDrops(true);
    createControls();
    createMenu();
    setCaptions();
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

void MainWindow::setLoadPace(size_t pieceBytes, std::chrono::milliseconds pause)
{
    loadPieceBytes_ = pieceBytes;
    loadPause_ = pause;
}

void MainWindow::enableWorkControls(bool enabled)
{
    for (QWidget* w :
         {static_cast<QWidget*>(layoutCombo_), static_cast<QWidget*>(recordFilterCombo_),
          static_cast<QWidget*>(chooseDataFileButton_)})
        w->setEnabled(enabled);
    toolsMenu_->menuAction()->setEnabled(enabled);
    for (QAction* a : {openAction_, layoutEditorAction_, validateAction_, checkAllLinesAction_,
                       nextProblemAction_, previousProblemAction_, suggestLayoutAction_,
                       exportHtmlAction_, exportWorkbookAction_})
        a->setEnabled(enabled);
}

void MainWindow::createControls()
{
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    layoutLabel_ = created<QLabel>(client, "Label1");
    layoutCombo_ = created<QComboBox>(client, "ComboBox1");
    layoutCombo_->setMinimumWidth(257);
    refreshButton_ = created<QPushButton>(client, "BitBtnRefresh");
    refreshButton_->setMinimumWidth(125);
    refreshButton_->setFocusPolicy(Qt::ClickFocus);

    recordFilterLabel_ = created<QLabel>(client, "LabelTypeFilter");
    recordFilterCombo_ = created<QComboBox>(client, "ComboTypeFilter");
    recordFilterCombo_->setMinimumWidth(257);

    dataFileLabel_ = created<QLabel>(client, "LabelTXTFile");
    dataFileEdit_ = created<QLineEdit>(client, "EditFileName");
    dataFileEdit_->setMinimumWidth(345);
    makeDisplay(dataFileEdit_);
    chooseDataFileButton_ = created<QPushButton>(client, "BitBtnLoadTXT");
    chooseDataFileButton_->setMinimumWidth(141);
    chooseDataFileButton_->setFocusPolicy(Qt::ClickFocus);

    splitter_ = created<QSplitter>(client, "splitter");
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
    textPanelLayout->addWidget(findBar_);
    useFormColour(textPane_);
    auto* textPaneShortcut = new QShortcut(kTextPaneKey, this);
    connect(textPaneShortcut, &QShortcut::activated, textPane_,
            [this] { textPane_->setFocus(Qt::ShortcutFocusReason); });

    auto* record = created<QWidget>(splitter_, "recordPanel");
    recordCountLabel_ = created<QLabel>(record, "LabelRecordCount");
    recordCountEdit_ = created<QLineEdit>(record, "EditRecordCount");
    recordCountEdit_->setAlignment(Qt::AlignCenter);
    makeDisplay(recordCountEdit_);
    // Wide enough for a count of ten digits over a total of ten digits.
    recordCountEdit_->setMinimumWidth(std::max(
        97,
        recordCountEdit_->fontMetrics().horizontalAdvance(QStringLiteral("9999999999/9999999999")) +
            16));
    recordTypeLabel_ = created<QLabel>(record, "LabelRecordType");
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

    auto* recordLayout = new QVBoxLayout(record);
    recordLayout->setContentsMargins(0, 4, 0, 0);
    recordLayout->setSpacing(2);
    recordLayout->addLayout(labelledRow(recordCountLabel_, kRecordLabelWidth, {recordCountEdit_}));
    recordLayout->addLayout(labelledRow(recordTypeLabel_, kRecordLabelWidth, {recordTypeEdit_}));
    recordLayout->addWidget(fieldTable_, 1);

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

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(6, 4, 6, 2);
    layout->setSpacing(2);
    layout->addLayout(labelledRow(layoutLabel_, kHeaderLabelWidth, {layoutCombo_, refreshButton_}));
    layout->addLayout(labelledRow(recordFilterLabel_, kHeaderLabelWidth, {recordFilterCombo_}));
    layout->addLayout(
        labelledRow(dataFileLabel_, kHeaderLabelWidth, {dataFileEdit_, chooseDataFileButton_}));
    layout->addWidget(splitter_, 1);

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
    connectHandler(textPane_, &TextPane::clicked, this, &MainWindow::showCurrentRecord);
    connectHandler(textPane_, &TextPane::keyReleased, this, &MainWindow::showCurrentRecord);
    connectHandler(textPane_, &TextPane::focusLost, this, &MainWindow::leaveTextPane);
    connect(textPane_, &TextPane::caretMoved, this, &MainWindow::followCaret);
    connect(findBar_, &FindBar::findRequested, this,
            [this](bool forward) { guarded(this, [&] { find(forward); }); });
    // A click on the row the caret has already selected marks its field too.
    connect(fieldTable_, &QTableWidget::currentCellChanged, this, &MainWindow::showChosenField);
    connect(fieldTable_, &QTableWidget::cellClicked, this, &MainWindow::showChosenField);
    connect(problemsPanel_, &ProblemsPanel::lineChosen, this, &MainWindow::moveCaretToLine);
    // The problems found name lines of the pane that goes.
    connect(this, &MainWindow::recordViewChanging, problemsPanel_, &ProblemsPanel::clear);
    layoutSuggester_ = new LayoutSuggester(this);
    connect(layoutSuggester_, &LayoutSuggester::layoutChosen, this,
            [this](const std::string& path) { guarded(this, [&] { activateLayout(path); }); });
}

void MainWindow::createMenu()
{
    auto action = [this](QMenu* menu, const char* name, void (MainWindow::*handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (menu)
            menu->addAction(a);
        else
            menuBar()->addAction(a);
        connectHandler(a, &QAction::triggered, this, handler);
        return a;
    };
    fileMenu_ = menuBar()->addMenu(QString());
    fileMenu_->setObjectName(QStringLiteral("MenuFile"));
    openAction_ = action(fileMenu_, "MenuOpen", &MainWindow::chooseDataFile);
    openAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    recentFiles_ = new RecentFiles(fileMenu_);
    connect(recentFiles_, &RecentFiles::chosen, this,
            [this](const RecentFile& entry) { guarded(this, [&] { openRecentFile(entry); }); });
    fileMenu_->addSeparator();
    fileExitAction_ = action(fileMenu_, "MenuFileExit", &MainWindow::exitProgram);
    editMenu_ = menuBar()->addMenu(QString());
    editMenu_->setObjectName(QStringLiteral("MenuEdit"));
    copyAction_ = action(editMenu_, "MenuCopy", &MainWindow::copySelection);
    // Shown in the menu; the pane handles the key itself, and other windows keep it.
    copyAction_->setShortcut(QKeySequence::Copy);
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    findAction_ = action(editMenu_, "MenuFind", &MainWindow::openFindBar);
    findAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findNextAction_ = action(editMenu_, "MenuFindNext", &MainWindow::findNext);
    findNextAction_->setShortcut(QKeySequence(Qt::Key_F3));
    findPreviousAction_ = action(editMenu_, "MenuFindPrevious", &MainWindow::findPrevious);
    findPreviousAction_->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    goToLineAction_ = action(editMenu_, "MenuGoToLine", &MainWindow::goToLine);
    goToLineAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    toolsMenu_ = menuBar()->addMenu(QString());
    toolsMenu_->setObjectName(QStringLiteral("MenuTools"));
    layoutEditorAction_ = action(toolsMenu_, "MenuLayoutEditor", &MainWindow::openLayoutEditor);
    validateAction_ = action(toolsMenu_, "MenuValidateData", &MainWindow::validateData);
    recordsTableAction_ = action(toolsMenu_, "MenuRecordsTable", &MainWindow::openRecordsTable);
    recordsTableAction_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    checkAllLinesAction_ = action(toolsMenu_, "MenuCheckAllLines", &MainWindow::checkAllLines);
    nextProblemAction_ = action(toolsMenu_, "MenuNextProblem", &MainWindow::chooseNextProblem);
    nextProblemAction_->setShortcut(Qt::Key_F8);
    previousProblemAction_ =
        action(toolsMenu_, "MenuPreviousProblem", &MainWindow::choosePreviousProblem);
    previousProblemAction_->setShortcut(Qt::SHIFT | Qt::Key_F8);
    suggestLayoutAction_ = action(toolsMenu_, "MenuSuggestLayout", &MainWindow::suggestLayout);
    exportMenu_ = toolsMenu_->addMenu(QString());
    exportMenu_->setObjectName(QStringLiteral("MenuExportData"));
    exportHtmlAction_ = action(exportMenu_, "MenuExportHtml", &MainWindow::exportHtml);
    exportWorkbookAction_ = action(exportMenu_, "MenuExportXls", &MainWindow::exportWorkbook);
    exportCsvAction_ = action(exportMenu_, "MenuExportCsv", &MainWindow::exportCsv);
    viewMenu_ = menuBar()->addMenu(QString());
    viewMenu_->setObjectName(QStringLiteral("MenuView"));
    // Checkable, on at the first start; the choice is remembered.
    auto toggle = [this](const char* name, void (TextPane::*show)(bool)) {
        auto* a = viewMenu_->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        a->setCheckable(true);
        a->setChecked(true);
        connect(a, &QAction::toggled, textPane_, show);
        return a;
    };
    fieldColoursAction_ = toggle("MenuFieldColours", &TextPane::setFieldColoursShown);
    rulerAction_ = toggle("MenuRuler", &TextPane::setRulerShown);
    helpMenu_ = menuBar()->addMenu(QString());
    helpMenu_->setObjectName(QStringLiteral("MenuHelp"));
    manualAction_ = action(helpMenu_, "MenuHelp2", &MainWindow::openManual);
    aboutAction_ = action(helpMenu_, "MenuAbout", &MainWindow::showAbout);
    exitAction_ = action(nullptr, "MenuExit", &MainWindow::exitProgram);
}

void MainWindow::setCaptions()
{
    fieldTable_->setHorizontalHeaderLabels(
        {QStringLiteral("N."), QStringLiteral("Field"), QStringLiteral("Value")});
    layoutCombo_->setCurrentIndex(-1);
    recordFilterCombo_->setCurrentIndex(0);
    fieldTable_->setRowCount(2);

    layoutLabel_->setText(QStringLiteral("Layout:"));
    refreshButton_->setText(QStringLiteral("Refresh List"));
    dataFileLabel_->setText(QStringLiteral("TXT File:"));
    chooseDataFileButton_->setText(QStringLiteral("Select TXT File"));
    recordTypeLabel_->setText(QStringLiteral("Record Type:"));
    recordCountLabel_->setText(QStringLiteral("Record Count:"));
    recordFilterLabel_->setText(QStringLiteral("Record Filter:"));
    fileMenu_->setTitle(QStringLiteral("File"));
    openAction_->setText(QStringLiteral("Select TXT File..."));
    fileExitAction_->setText(QStringLiteral("Exit"));
    editMenu_->setTitle(QStringLiteral("Edit"));
    copyAction_->setText(QStringLiteral("Copy"));
    findAction_->setText(QStringLiteral("Find..."));
    findNextAction_->setText(QStringLiteral("Find Next"));
    findPreviousAction_->setText(QStringLiteral("Find Previous"));
    goToLineAction_->setText(QStringLiteral("Go to Line..."));
    toolsMenu_->setTitle(QStringLiteral("Tools"));
    layoutEditorAction_->setText(QStringLiteral("Layout Editor"));
    validateAction_->setText(QStringLiteral("Validate Data"));
    checkAllLinesAction_->setText(QStringLiteral("Check All Lines"));
    nextProblemAction_->setText(QStringLiteral("Next Problem"));
    previousProblemAction_->setText(QStringLiteral("Previous Problem"));
    suggestLayoutAction_->setText(QStringLiteral("Suggest Layout"));
    exportMenu_->setTitle(QStringLiteral("Exporta Data"));
    exportHtmlAction_->setText(QStringLiteral("to HTML (very fast)"));
    exportWorkbookAction_->setText(QStringLiteral("to Excel/XLS (slow)"));
    exportCsvAction_->setText(QStringLiteral("CSV file"));
    recordsTableAction_->setText(QStringLiteral("Records Table"));
    viewMenu_->setTitle(QStringLiteral("View"));
    fieldColoursAction_->setText(QStringLiteral("Field Colours"));
    rulerAction_->setText(QStringLiteral("Ruler"));
    helpMenu_->setTitle(QStringLiteral("Help"));
    manualAction_->setText(QStringLiteral("Online Manual"));
    aboutAction_->setText(QStringLiteral("About..."));
    exitAction_->setText(QStringLiteral("Exit"));
    textPane_->setAccessibleName(QStringLiteral("Data lines"));
    textPane_->setToolTip(QStringLiteral("The lines of the data file (%1)")
                              .arg(kTextPaneKey.toString(QKeySequence::NativeText)));
    nameForAccessibility(
        {layoutLabel_, recordFilterLabel_, dataFileLabel_, recordCountLabel_, recordTypeLabel_});
}

void MainWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    if (!shown_) {
        shown_ = true;
        // Centred once its frame is known, so that the frame is centred.
        if (!placeRestored_)
            centreOnScreen(this);
        // The record panel gets room for the field table's first rows, the
        // text pane the rest.
        const int total = splitter_->height() - splitter_->handleWidth();
        const QWidget* record = splitter_->widget(2);
        const int tableRoom =
            fieldTable_->horizontalHeader()->sizeHint().height() +
            kFieldRowsShown * fieldTable_->verticalHeader()->defaultSectionSize() +
            2 * fieldTable_->frameWidth();
        const int pane = std::max(kTextPaneHeight,
                                  total - (record->height() - fieldTable_->height() + tableRoom));
        splitter_->setSizes({pane, 0, std::max(0, total - pane)});
        windowSettings_->restoreSplitter();
    }
}

bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        guarded(this, [this] { fillLayoutList(); });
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
    } else
        e->ignore();
}

void MainWindow::fillLayoutList()
{
    layoutCombo_->clear();
    layoutPaths_.clear();
    // The program's folder, then the user's own layouts.
    std::vector<CatalogueEntry> entries = listLayouts(toPath(layoutFolder_));
    const QString userFolder = userLayoutFolderPath();
    if (QFileInfo(userFolder).canonicalFilePath() != QFileInfo(layoutFolder_).canonicalFilePath()) {
        for (CatalogueEntry& entry : listLayouts(toPath(userFolder)))
            entries.push_back(std::move(entry));
    }
    for (const std::string& path : addedLayoutPaths_) {
        if (std::find_if(entries.begin(), entries.end(), [&](const CatalogueEntry& entry) {
                return entry.path == path;
            }) == entries.end())
            entries.push_back(catalogueEntry(path));
    }
    for (CatalogueEntry& entry : entries) {
        layoutCombo_->addItem(fromBytes(entry.title));
        layoutPaths_.push_back(std::move(entry.path));
    }
    layoutCombo_->setCurrentIndex(-1);
}

void MainWindow::refreshLayouts()
{
    fillLayoutList();
    layoutCombo_->setCurrentIndex(-1);
}

void MainWindow::chooseLayout()
{
    useChosenLayout(true);
}

void MainWindow::useChosenLayout(bool offerDefaultDataFile)
{
    const int index = layoutCombo_->currentIndex();
    if (index < 0 || size_t(index) >= layoutPaths_.size())
        return;
    // The layout's record types replace the old ones at once, even when the
    // file then fails part-way.
    const LayoutReadResult read = readLayout(layoutPaths_[size_t(index)]);
    recordTypes_ = read.layout.recordTypes;
    textPane_->setRecordTypes(recordTypes_);
    defaultDataFile_ = fromPath(read.layout.defaultDataFile);
    if (read.recordTypeCountRead) {
        recordFilterCombo_->clear();
        recordFilterCombo_->addItem(QStringLiteral("No Filter"));
        for (const RecordType& rt : recordTypes_)
            recordFilterCombo_->addItem(fromBytes(rt.description));
    }
    if (!read.error.empty())
        throw Error(read.error);
    windowSettings_->setLastLayout(fromPath(layoutPaths_[size_t(index)]));

    recordFilterCombo_->setCurrentIndex(0);
    if (offerDefaultDataFile && !defaultDataFile_.isEmpty() &&
        defaultDataFile_ != trimmed(dataFileEdit_->text())) {
        const QString question =
            QStringLiteral("Load default data file:\n\n") + defaultDataFile_ + QStringLiteral(" ?");
        if (Dialogs::instance().question(this, question)) {
            dataFileEdit_->setText(defaultDataFile_);
            loadDataFile([this] { showLoadedFile(); });
            return;
        }
    }
    applyRecordFilter([this] { showCurrentRecord(); });
}

void MainWindow::requireLayout()
{
    if (layoutCombo_->currentIndex() == -1) {
        Dialogs::instance().information(this, QStringLiteral("Select a layout first!"));
        throw SilentAbort{};
    }
}

void MainWindow::chooseDataFile()
{
    requireLayout();
    FileDialogOptions options;
    options.filters = {QStringLiteral("All Files (*)")};
    options.fileName = lastOpenedFile_;
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        throw SilentAbort{};
    openDataFile(*chosen);
}

void MainWindow::openRecentFile(const RecentFile& entry)
{
    if (job_->running())
        throw SilentAbort{};
    if (!QFileInfo(entry.file).isFile()) {
        recentFiles_->remove(entry.file);
        throw Error(msg::cannotOpenFile(toPath(entry.file)));
    }
    if (!entry.layout.isEmpty() && QFileInfo(entry.layout).isFile() &&
        QFileInfo(entry.layout).canonicalFilePath() !=
            QFileInfo(chosenLayoutPath()).canonicalFilePath())
        useLayoutFile(entry.layout, false);
    requireLayout();
    openDataFile(entry.file);
}

QString MainWindow::chosenLayoutPath() const
{
    const int index = layoutCombo_->currentIndex();
    return index < 0 || size_t(index) >= layoutPaths_.size()
               ? QString()
               : fromPath(layoutPaths_[size_t(index)]);
}

void MainWindow::openDataFile(const QString& path)
{
    if (job_->running())
        throw SilentAbort{};
    lastOpenedFile_ = path;
    dataFileEdit_->setText(path);
    loadDataFile([this] { showLoadedFile(); });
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
    const QFileInfo file(path);
    if (!file.isFile())
        throw Error(msg::cannotOpenFile(toPath(path)));
    auto listed = [this, &file] {
        for (size_t i = 0; i < layoutPaths_.size(); ++i) {
            if (QFileInfo(fromPath(layoutPaths_[i])).canonicalFilePath() ==
                file.canonicalFilePath())
                return int(i);
        }
        return -1;
    };
    int index = listed();
    if (index < 0) {
        addedLayoutPaths_.push_back(toPath(file.absoluteFilePath()));
        fillLayoutList();
        index = listed();
    }
    layoutCombo_->setCurrentIndex(index);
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
            requireLayout();
            openDataFile(path);
        });
    });
}

void MainWindow::loadDataFile(std::function<void()> then)
{
    if (job_->running())
        throw SilentAbort{};
    emit recordViewChanging();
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
    const std::chrono::milliseconds pause = loadPause_;
    const std::string path = toPath(dataFileEdit_->text());
    auto read = [text, path, options, pause](Job::Control& job) mutable {
        options.progress = [&job, pause](uint64_t done, uint64_t total) {
            if (pause.count() > 0)
                std::this_thread::sleep_for(pause);
            job.progress(done, total);
            return !job.cancelled();
        };
        text->read(path, options);
    };
    auto finished = [this, text, before, file = dataFileEdit_->text(), layout = chosenLayoutPath(),
                     then = std::move(then)](Job::Outcome outcome) mutable {
        if (outcome == Job::Outcome::Done) {
            recentFiles_->add(file, layout);
            before.pane = LineView();
            releaseInBackground(std::move(before.text));
            textPane_->linesAdded();
            then();
            return;
        }
        loadedText_ = std::make_shared<DataText>();
        textPane_->setPane(before.text, before.pane);
        emit recordViewChanged();
        releaseInBackground(std::move(text));
        textPane_->setCaret(before.anchor);
        textPane_->setCaret(before.caret, true);
        // The record view follows the restored caret when the user moved it
        // meanwhile.
        if (recordCountEdit_->text() != before.recordCount)
            showCurrentRecord();
    };
    job_->start(
        {QStringLiteral("Lindrel - Loading TXT File..."), QStringLiteral("Loading")},
        std::move(read), [this] { textPane_->linesAdded(); }, std::move(finished));
}

void MainWindow::showLoadedFile()
{
    // Before any layout is chosen (a file opened from the command line) the
    // record filter is empty and every line shows.
    if (recordFilterCombo_->currentIndex() <= 0) {
        emit recordViewChanged();
        showCurrentRecord();
    } else
        applyRecordFilter([this] { showCurrentRecord(); });
}

void MainWindow::applyRecordFilter(std::function<void()> then)
{
    if (job_->running())
        throw SilentAbort{};
    emit recordViewChanging();
    const int item = recordFilterCombo_->currentIndex();
    // The lines of the view shown until now are freed on the pool: a record
    // type's lines of a large file take a while to give back.
    auto shown = std::make_shared<LineView>(textPane_->pane());
    if (item == 0) {
        // Every line: nothing to classify.
        textPane_->setPane(loadedText_, LineView::whole(*loadedText_));
        releaseInBackground(std::move(shown));
        textPane_->moveCaretToStart();
        emit recordViewChanged();
        then();
        return;
    }
    std::shared_ptr<const DataText> text = loadedText_;
    LineView lines = LineView::forRecordType(*text);
    textPane_->setPane(text, lines);
    releaseInBackground(std::move(shown));
    auto filter = [text, lines, recordTypes = recordTypes_, item](Job::Control& job) mutable {
        const RecordClassifier classifier(recordTypes);
        lines.fillRecordType(classifier, item - 1, job.asProgress());
    };
    auto finished = [this, then = std::move(then)](Job::Outcome outcome) {
        if (outcome != Job::Outcome::Done) {
            textPane_->clear();
            emit recordViewChanged();
            return;
        }
        textPane_->linesAdded();
        textPane_->moveCaretToEnd();
        emit recordViewChanged();
        then();
    };
    job_->start(
        {QStringLiteral("Lindrel - Preparing Data..."), QStringLiteral("Preparing Data")},
        std::move(filter), [this] { textPane_->linesAdded(); }, std::move(finished));
}

void MainWindow::chooseRecordFilter()
{
    applyRecordFilter([this] { showCurrentRecord(); });
}

void MainWindow::showCurrentRecord()
{
    const size_t caretLine = textPane_->selectionStart().line;
    recordCountEdit_->setText(
        QStringLiteral("%1/%2").arg(caretLine + 1).arg(textPane_->lineCount()));
    const std::string_view line = textPane_->lineText(caretLine);
    const int t = RecordClassifier(recordTypes_).find(line);
    if (recordTypes_.empty()) {
        // No record types: the count alone.
        recordTypeEdit_->clear();
        fieldTable_->setRowCount(0);
        return;
    }
    const RecordType& rt = recordTypes_[size_t(t)];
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
            if (!(failed && r + 1 == rows.size()))
                setCell(int(r), 2, TextPane::displayText(rows[r].value.value_or(std::string())));
        }
        // Below a failing row nothing was cut: those rows name their fields
        // and show no value, never the values of an earlier record.
        for (size_t r = rows.size(); r < rt.fields.size(); ++r) {
            setCell(int(r), 0, QString::number(r + 1));
            setCell(int(r), 1, fromBytes(rt.fields[r].name + ":"));
            setCell(int(r), 2, QString());
        }
    };
    try {
        cutRecord(rt, line, rows);
    } catch (...) {
        show(true);
        throw;
    }
    show(false);
    followCaret();
}

void MainWindow::leaveTextPane()
{
    textPane_->selectCharacterAtSelectionStart();
}

void MainWindow::followCaret()
{
    const TextPane::Position at = textPane_->selectionStart();
    QString text = QStringLiteral("Line %1, Column %2").arg(at.line + 1).arg(at.column + 1);
    const TextPane::FieldAt field = textPane_->fieldAt(at);
    if (field.row >= 0 && size_t(field.recordType) < recordTypes_.size()) {
        const FieldRow& row = recordTypes_[size_t(field.recordType)].fields[size_t(field.row)];
        text += QStringLiteral("   %1 (%2-%3)")
                    .arg(fromBytes(trim(row.name)))
                    .arg(field.first + 1)
                    .arg(field.last + 1);
    } else if (field.pastEnd) {
        text += QStringLiteral("   past the end of the record");
    }
    caretStatusLabel_->setText(text);
    if (field.row >= 0 && field.row < fieldTable_->rowCount()) {
        followingCaret_ = true;
        fieldTable_->setCurrentCell(field.row, 1);
        followingCaret_ = false;
    }
}

void MainWindow::showChosenField()
{
    // Only the user's own choice in the table; not a row the caret selected
    // or the table refilled.
    if (followingCaret_ || !fieldTable_->hasFocus())
        return;
    textPane_->showFieldOfCurrentLine(fieldTable_->currentRow());
}

void MainWindow::copySelection()
{
    textPane_->copy();
}

void MainWindow::openFindBar()
{
    findBar_->open();
}

void MainWindow::findNext()
{
    find(true);
}

void MainWindow::findPrevious()
{
    find(false);
}

void MainWindow::find(bool forward)
{
    const QString needle = findBar_->text();
    if (needle.isEmpty()) {
        findBar_->open();
        return;
    }
    std::optional<FindHit> hit;
    // A character beyond Latin-1 is in no line.
    if (std::all_of(needle.begin(), needle.end(), [](QChar c) { return c.unicode() < 256; })) {
        const QByteArray bytes = needle.toLatin1();
        const TextPane::Position from =
            forward ? textPane_->selectionEnd() : textPane_->selectionStart();
        hit = findText(textPane_->pane(), std::string_view(bytes.data(), size_t(bytes.size())),
                       from.line, from.column, forward, findBar_->matchCase());
    }
    statusLabel_->setText(QStringLiteral(" "));
    if (!hit) {
        findBar_->setNote(QStringLiteral("Not found"));
        return;
    }
    findBar_->setNote(QString());
    textPane_->setCaret({hit->line, hit->column});
    textPane_->setCaret({hit->line, hit->column + size_t(needle.size())}, true);
    if (hit->wrapped)
        statusLabel_->setText(forward ? QStringLiteral(" Search went on from the top")
                                      : QStringLiteral(" Search went on from the bottom"));
    showCurrentRecord();
}

void MainWindow::goToLine()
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

void MainWindow::validateData()
{
    auto result = std::make_shared<ValidationResult>();
    auto check = [text = textPane_->text(), pane = textPane_->pane(), recordTypes = recordTypes_,
                  result](Job::Control& job) {
        const RecordClassifier classifier(recordTypes);
        *result = lindrel::validateData(pane, classifier, recordTypes, job.asProgress());
    };
    job_->start({QString(), QStringLiteral("Validating")}, std::move(check), {},
                [this, result](Job::Outcome outcome) {
                    if (outcome == Job::Outcome::Done)
                        Dialogs::instance().information(this, fromBytes(result->message()));
                });
}

void MainWindow::checkAllLines()
{
    if (problemsPanel_->isHidden()) {
        // The panel takes its room from the text pane (a panel closed just
        // now may not have given its room back yet): the height it had last
        // time, or a third.
        const QList<int> sizes = splitter_->sizes();
        const int room = sizes[0] + sizes[1];
        const int height = windowSettings_->problemsHeight(room);
        problemsPanel_->show();
        splitter_->setSizes({room - height, height, sizes[2]});
    }
    problemsPanel_->check(*job_, textPane_->text(), textPane_->pane(), recordTypes_);
}

void MainWindow::chooseNextProblem()
{
    problemsPanel_->chooseNext(textPane_->selectionStart().line);
}

void MainWindow::choosePreviousProblem()
{
    problemsPanel_->choosePrevious(textPane_->selectionStart().line);
}

void MainWindow::suggestLayout()
{
    QStringList titles;
    for (int i = 0; i < layoutCombo_->count(); ++i)
        titles << layoutCombo_->itemText(i);
    layoutSuggester_->suggest(*job_, loadedText_, layoutPaths_, titles);
}

void MainWindow::activateLayout(const std::string& path)
{
    const auto found = std::find(layoutPaths_.begin(), layoutPaths_.end(), path);
    // The list was refreshed meanwhile and lost the layout.
    if (found == layoutPaths_.end())
        return;
    layoutCombo_->setCurrentIndex(int(found - layoutPaths_.begin()));
    chooseLayout();
}

const RecordType& MainWindow::exportedRecordType()
{
    const int item = recordFilterCombo_->currentIndex();
    if (item < 1) {
        Dialogs::instance().information(this, fromBytes(msg::kSelectFilterFirst));
        throw SilentAbort{};
    }
    if (size_t(item) > recordTypes_.size())
        throw Error(std::string(msg::kNoRecordTypes));
    return recordTypes_[size_t(item - 1)];
}

QString MainWindow::exportTarget(const QString& filter, const char* extension)
{
    return chooseExportTarget(this, dataFileEdit_->text(), filter, extension);
}

void MainWindow::exportHtml()
{
    exportTableFile(this, ExportFormat::Html, textPane_->pane(), exportedRecordType(),
                    dataFileEdit_->text());
}

void MainWindow::exportCsv()
{
    exportTableFile(this, ExportFormat::Csv, textPane_->pane(), exportedRecordType(),
                    dataFileEdit_->text());
}

void MainWindow::openRecordsTable()
{
    const RecordType& rt = exportedRecordType();
    if (!recordsTable_) {
        recordsTable_ = new RecordsTable(this);
        connect(recordsTable_, &RecordsTable::lineChosen, this, &MainWindow::moveCaretToLine);
        connect(this, &MainWindow::recordViewChanging, recordsTable_, &RecordsTable::detach);
        connect(this, &MainWindow::recordViewChanged, this,
                [this] { guarded(this, [this] { refreshRecordsTable(); }); });
    }
    recordsTable_->showRecords(layoutCombo_->currentText(), rt, textPane_->pane(),
                               dataFileEdit_->text());
    recordsTable_->show();
    recordsTable_->raise();
    recordsTable_->activateWindow();
}

void MainWindow::refreshRecordsTable()
{
    if (!recordsTable_->isVisible())
        return;
    const int item = recordFilterCombo_->currentIndex();
    if (item < 1 || size_t(item) > recordTypes_.size()) {
        recordsTable_->close();
        return;
    }
    try {
        recordsTable_->showRecords(layoutCombo_->currentText(), recordTypes_[size_t(item - 1)],
                                   textPane_->pane(), dataFileEdit_->text());
    } catch (...) {
        recordsTable_->close();
        throw;
    }
}

void MainWindow::moveCaretToLine(qsizetype line)
{
    guarded(this, [&] {
        textPane_->setCaret({size_t(line), 0});
        showCurrentRecord();
    });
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

void MainWindow::setStatusText(const QString& text)
{
    showStatus(text);
    // The text changes every tenth line; showing each change would cost more
    // than the export itself.
    if (text.isEmpty() || !statusShown_.isValid() || statusShown_.hasExpired(kProgressRepaintMs)) {
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        statusShown_.start();
    }
}

void MainWindow::exportWorkbook()
{
    const RecordType& rt = exportedRecordType();
    // The workbook is written as OOXML, so it is named as one.
    const QString target = exportTarget(QStringLiteral("Excel Workbooks (*.xlsx)"), ".xlsx");
    std::optional<QString> error;
    {
        BusyState busy;
        error = errorOf([&] {
            lindrel::exportWorkbook(textPane_->pane(), rt, toPath(target), [this](size_t done) {
                setStatusText(QString::number(done) + QStringLiteral(" records exported"));
            });
        });
        setStatusText(QString());
    }
    if (error) {
        showError(this, *error);
        throw SilentAbort{};
    }
    shellOpen(QUrl::fromLocalFile(target));
}

void MainWindow::openLayoutEditor()
{
    if (!layoutEditor_)
        return;
    layoutEditor_->startNewLayout();
    layoutEditor_->exec();
}

void MainWindow::openManual()
{
    shellOpen(manualUrl(QCoreApplication::applicationDirPath()));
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

#include "MainWindow.h"

#include "AboutDialog.h"
#include "BusyState.h"
#include "Dialogs.h"
#include "Handlers.h"
#include "LayoutEditor.h"
#include "QtText.h"
#include "ShellOpen.h"
#include "TextPane.h"
#include "Widgets.h"
#include "data/DataValidation.h"
#include "data/RecordClassifier.h"
#include "data/RecordDetail.h"
#include "export/TableExport.h"
#include "export/WorkbookExport.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTableWidget>

namespace lindrel {
namespace {

const QString kTitle = QStringLiteral("Lindrel");

// The client area between the menu bar and the status bar, as designed.
constexpr int kClientWidth = 719;
constexpr int kClientHeight = 483;

// A read-only box drawn in the window's colour, as a display.
void makeDisplay(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    useFormColour(edit);
}

QLabel* label(QWidget* parent, const char* name, const QString& caption, QRect place,
              Qt::Alignment align = Qt::AlignRight | Qt::AlignVCenter)
{
    auto* l = placed<QLabel>(parent, name, place);
    l->setText(caption);
    l->setAlignment(align);
    return l;
}

} // namespace

bool screenTooSmall(const QSize& screen)
{
    return screen.height() < 600 || screen.width() < 800;
}

MainWindow::MainWindow(const QString& layoutFolder, QWidget* parent)
    : QMainWindow(parent),
      layoutFolder_(layoutFolder.isEmpty() ? fromPath(programFolder()) : layoutFolder),
      mTemp_(std::make_shared<DataText>())
{
    setObjectName(QStringLiteral("Form1"));
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    createControls();
    createMenu();
    FormCreate();
}

MainWindow::~MainWindow() = default;

void MainWindow::createControls()
{
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    setCentralWidget(client_);
    client_->installEventFilter(this);

    Label1 = label(client_, "Label1", QStringLiteral("Layout:"), {5, 9, 100, 13});
    ComboBox1 = placed<QComboBox>(client_, "ComboBox1", {108, 5, 257, 21});
    BitBtnRefresh = placed<QPushButton>(client_, "BitBtnRefresh", {366, 4, 125, 21});
    BitBtnRefresh->setFocusPolicy(Qt::ClickFocus);

    LabelTypeFilter = label(client_, "LabelTypeFilter", QString(), {5, 32, 100, 13});
    ComboTypeFilter = placed<QComboBox>(client_, "ComboTypeFilter", {108, 28, 257, 21});

    LabelTXTFile = label(client_, "LabelTXTFile", QString(), {5, 55, 100, 13});
    EditFileName = placed<QLineEdit>(client_, "EditFileName", {108, 51, 345, 21});
    makeDisplay(EditFileName);
    BitBtnLoadTXT = placed<QPushButton>(client_, "BitBtnLoadTXT", {456, 51, 141, 21});
    BitBtnLoadTXT->setFocusPolicy(Qt::ClickFocus);

    mFile = placed<TextPane>(client_, "mFile", {6, 78, 707, 109});
    useFormColour(mFile);

    LabelRecordCount = label(client_, "LabelRecordCount", QString(), {5, 196, 110, 13});
    EditRecordCount = placed<QLineEdit>(client_, "EditRecordCount", {118, 192, 97, 21});
    EditRecordCount->setAlignment(Qt::AlignCenter);
    makeDisplay(EditRecordCount);
    LabelRecordType = label(client_, "LabelRecordType", QString(), {5, 219, 110, 13});
    EditRecordType = placed<QLineEdit>(client_, "EditRecordType", {118, 215, 240, 21});
    makeDisplay(EditRecordType);

    sgCampos = placed<QTableWidget>(client_, "sgCampos", {6, 240, 707, 241});
    sgCampos->setColumnCount(3);
    sgCampos->setColumnWidth(0, 24);
    sgCampos->setColumnWidth(1, 138);
    sgCampos->setColumnWidth(2, 521);
    sgCampos->verticalHeader()->hide();
    sgCampos->verticalHeader()->setDefaultSectionSize(15);
    sgCampos->horizontalHeader()->setHighlightSections(false);
    sgCampos->horizontalHeader()->setMinimumSectionSize(10);
    sgCampos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgCampos->setFocusPolicy(Qt::ClickFocus);
    sgCampos->setWordWrap(false);
    useFormColour(sgCampos);

    StatusPanel0 = new QLabel(this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(500);
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->addWidget(StatusPanel0);
    for (int i = 1; i <= 2; ++i) {
        auto* panel = new QLabel(this);
        panel->setFixedWidth(50);
        bar->addWidget(panel);
    }
    StatusPanel0->setText(QStringLiteral(" "));
    bar->setSizeGripEnabled(true);
    setStatusBar(bar);

    setTabOrder(ComboBox1, ComboTypeFilter);

    connectHandler(ComboBox1, &QComboBox::activated, this, &MainWindow::ComboBox1Select);
    connectHandler(BitBtnRefresh, &QPushButton::clicked, this, &MainWindow::BitBtnRefreshClick);
    connectHandler(ComboTypeFilter, &QComboBox::activated, this,
                   &MainWindow::ComboTypeFilterSelect);
    connectHandler(BitBtnLoadTXT, &QPushButton::clicked, this, &MainWindow::BitBtnLoadTXTClick);
    connectHandler(mFile, &TextPane::clicked, this, &MainWindow::mFileClick);
    connectHandler(mFile, &TextPane::keyReleased, this, &MainWindow::mFileKeyUp);
    connectHandler(mFile, &TextPane::focusLost, this, &MainWindow::mFileExit);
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
    MenuTools = menuBar()->addMenu(QString());
    MenuTools->setObjectName(QStringLiteral("MenuTools"));
    MenuLayoutEditor = action(MenuTools, "MenuLayoutEditor", &MainWindow::MenuLayoutEditorClick);
    MenuValidateData = action(MenuTools, "MenuValidateData", &MainWindow::MenuValidateDataClick);
    MenuExportData = MenuTools->addMenu(QString());
    MenuExportData->setObjectName(QStringLiteral("MenuExportData"));
    MenuExportHtml = action(MenuExportData, "MenuExportHtml", &MainWindow::MenuExportHtmlClick);
    MenuExportXls = action(MenuExportData, "MenuExportXls", &MainWindow::MenuExportXlsClick);
    MenuHelp = menuBar()->addMenu(QString());
    MenuHelp->setObjectName(QStringLiteral("MenuHelp"));
    MenuHelp2 = action(MenuHelp, "MenuHelp2", &MainWindow::MenuHelp2Click);
    MenuAbout = action(MenuHelp, "MenuAbout", &MainWindow::MenuAboutClick);
    MenuExit = action(nullptr, "MenuExit", &MainWindow::MenuExitClick);
}

void MainWindow::FormCreate()
{
    setWindowTitle(kTitle);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        if (screenTooSmall(screen->size()))
            Dialogs::instance().information(nullptr,
                                            QStringLiteral("Minimum Resolution: 800x600 pixels!"));
    }
    // The window at its design size: the client area between menu and
    // status bar is kClientWidth x kClientHeight.
    resize(kClientWidth,
           menuBar()->sizeHint().height() + kClientHeight + statusBar()->sizeHint().height());
    FMinHeight = height();
    FMinWidth = width();
    FBaseClientHeight = kClientHeight;
    FBaseClientWidth = kClientWidth;
    FBaseFileWidth = mFile->width();
    FBaseGridHeight = sgCampos->height();
    FBaseGridWidth = sgCampos->width();
    FBaseValueColWidth = sgCampos->columnWidth(2);
    setMinimumSize(FMinWidth, FMinHeight);

    sgCampos->setHorizontalHeaderLabels(
        {QStringLiteral("N."), QStringLiteral("Field"), QStringLiteral("Value")});
    ComboBox1->setCurrentIndex(-1);
    ComboTypeFilter->setCurrentIndex(0);
    sgCampos->setRowCount(2);

    BitBtnRefresh->setText(QStringLiteral("Refresh List"));
    LabelTXTFile->setText(QStringLiteral("TXT File:"));
    BitBtnLoadTXT->setText(QStringLiteral("Select TXT File"));
    LabelRecordType->setText(QStringLiteral("Record Type:"));
    LabelRecordCount->setText(QStringLiteral("Record Count:"));
    LabelTypeFilter->setText(QStringLiteral("Record Filter:"));
    MenuTools->setTitle(QStringLiteral("Tools"));
    MenuLayoutEditor->setText(QStringLiteral("Layout Editor"));
    MenuValidateData->setText(QStringLiteral("Validate Data"));
    MenuExportData->setTitle(QStringLiteral("Exporta Data"));
    MenuExportHtml->setText(QStringLiteral("to HTML (very fast)"));
    MenuExportXls->setText(QStringLiteral("to Excel/XLS (slow)"));
    MenuHelp->setTitle(QStringLiteral("Help"));
    MenuHelp2->setText(QStringLiteral("Online Manual"));
    MenuAbout->setText(QStringLiteral("About..."));
    MenuExit->setText(QStringLiteral("Exit"));
}

bool MainWindow::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate && !activated_) {
        activated_ = true;
        guarded(this, [this] { FormActivate(); });
    }
    return QMainWindow::event(e);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == client_ && e->type() == QEvent::Resize)
        FormResize();
    return QMainWindow::eventFilter(watched, e);
}

void MainWindow::FormActivate()
{
    FillLayoutList();
}

void MainWindow::FormResize()
{
    const int dH = client_->height() - FBaseClientHeight;
    const int dW = client_->width() - FBaseClientWidth;
    sgCampos->resize(sgCampos->width(), FBaseGridHeight + dH);
    mFile->resize(FBaseFileWidth + dW, mFile->height());
    sgCampos->resize(FBaseGridWidth + dW, sgCampos->height());
    sgCampos->setColumnWidth(2, FBaseValueColWidth + dW);
}

void MainWindow::closeEvent(QCloseEvent* e)
{
    bool accept = false;
    guarded(this, [&] {
        accept = Dialogs::instance().question(this, QStringLiteral("Do you really want to exit?"));
    });
    if (accept)
        e->accept();
    else
        e->ignore();
}

void MainWindow::FillLayoutList()
{
    ComboBox1->clear();
    ComboBox2_.clear();
    for (CatalogueEntry& entry : listLayouts(toPath(layoutFolder_))) {
        ComboBox1->addItem(fromBytes(entry.title));
        ComboBox2_.push_back(std::move(entry.path));
    }
    ComboBox1->setCurrentIndex(-1);
}

void MainWindow::BitBtnRefreshClick()
{
    FillLayoutList();
    ComboBox1->setCurrentIndex(-1);
}

void MainWindow::ComboBox1Select()
{
    const int index = ComboBox1->currentIndex();
    if (index < 0 || size_t(index) >= ComboBox2_.size())
        return;
    // The layout's record types replace the old ones at once, even when the
    // file then fails part-way.
    const LayoutReadResult read = readLayout(ComboBox2_[size_t(index)]);
    pcRecordTypes_ = read.layout.recordTypes;
    defaultDataFile_ = fromPath(read.layout.defaultDataFile);
    if (read.recordTypeCountRead) {
        ComboTypeFilter->clear();
        ComboTypeFilter->addItem(QStringLiteral("No Filter"));
        for (const RecordType& rt : pcRecordTypes_)
            ComboTypeFilter->addItem(fromBytes(rt.description));
    }
    if (!read.error.empty())
        throw Error(read.error);

    ComboTypeFilter->setCurrentIndex(0);
    if (!defaultDataFile_.isEmpty() && defaultDataFile_ != trimmed(EditFileName->text())) {
        const QString question =
            QStringLiteral("Load default data file:\n\n") + defaultDataFile_ + QStringLiteral(" ?");
        if (Dialogs::instance().question(this, question)) {
            EditFileName->setText(defaultDataFile_);
            LoadDataFile();
        }
    }
    ApplyRecordFilter();
    ShowCurrentRecord();
}

void MainWindow::BitBtnLoadTXTClick()
{
    if (ComboBox1->currentIndex() == -1) {
        Dialogs::instance().information(this, QStringLiteral("Select a layout first!"));
        throw SilentAbort{};
    }
    FileDialogOptions options;
    options.filters = {QStringLiteral("All Files (*)")};
    options.fileName = lastOpenedFile_;
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        throw SilentAbort{};
    lastOpenedFile_ = *chosen;
    EditFileName->setText(*chosen);
    LoadDataFile();
    ApplyRecordFilter();
    ShowCurrentRecord();
}

void MainWindow::LoadDataFile()
{
    mTemp_ = std::make_shared<DataText>();
    std::optional<QString> error;
    {
        BusyState busy(this, QStringLiteral("Lindrel - Loading TXT File..."));
        error = errorOf([this] {
            mTemp_ = std::make_shared<DataText>(DataText::load(toPath(EditFileName->text())));
        });
    }
    if (error) {
        mTemp_ = std::make_shared<DataText>();
        showError(this, *error);
        throw SilentAbort{};
    }
}

void MainWindow::ApplyRecordFilter()
{
    mFile->clear();
    mFile->hide();
    std::optional<QString> error;
    {
        BusyState busy(this, QStringLiteral("Lindrel - Preparing Data..."));
        error = errorOf([this] {
            const int item = ComboTypeFilter->currentIndex();
            if (item == 0) {
                mFile->setPane(mTemp_, LineView::whole(*mTemp_));
                mFile->moveCaretToStart();
            } else {
                const RecordClassifier classifier(pcRecordTypes_);
                mFile->setPane(mTemp_, LineView::ofRecordType(*mTemp_, classifier, item - 1));
                mFile->moveCaretToEnd();
            }
        });
        if (error)
            mFile->clear();
        mFile->show();
    }
    if (error) {
        showError(this, *error);
        throw SilentAbort{};
    }
}

void MainWindow::ComboTypeFilterSelect()
{
    ApplyRecordFilter();
    ShowCurrentRecord();
}

int MainWindow::FindRecordType(std::string_view line) const
{
    return RecordClassifier(pcRecordTypes_).find(line);
}

void MainWindow::ShowCurrentRecord()
{
    const size_t caretLine = mFile->selectionStart().line;
    EditRecordCount->setText(QStringLiteral("%1/%2").arg(caretLine + 1).arg(mFile->lineCount()));
    const std::string_view line = mFile->lineText(caretLine);
    const int t = FindRecordType(line);
    if (pcRecordTypes_.empty()) {
        // No record types: the count alone.
        EditRecordType->clear();
        sgCampos->setRowCount(0);
        return;
    }
    const RecordType& rt = pcRecordTypes_[size_t(t)];
    EditRecordType->setText(fromBytes(rt.description));
    sgCampos->setRowCount(int(rt.fields.size()));
    std::vector<DetailRow> rows;
    auto setCell = [this](int row, int column, const QString& value) {
        if (QTableWidgetItem* item = sgCampos->item(row, column))
            item->setText(value);
        else
            sgCampos->setItem(row, column, new QTableWidgetItem(value));
    };
    auto show = [&](bool failed) {
        for (size_t r = 0; r < rows.size(); ++r) {
            setCell(int(r), 0, fromBytes(rows[r].number));
            setCell(int(r), 1, fromBytes(rows[r].name));
            // The failing row keeps its old value; a row without a width shows none.
            if (!(failed && r + 1 == rows.size()))
                setCell(int(r), 2, fromBytes(rows[r].value.value_or(std::string())));
        }
    };
    try {
        cutRecord(rt, line, rows);
    } catch (...) {
        show(true);
        throw;
    }
    show(false);
}

void MainWindow::mFileClick()
{
    ShowCurrentRecord();
}

void MainWindow::mFileKeyUp()
{
    ShowCurrentRecord();
}

void MainWindow::mFileExit()
{
    mFile->selectCharacterAtSelectionStart();
}

void MainWindow::ValidateData()
{
    std::optional<QString> error;
    QString message;
    {
        BusyState busy;
        error = errorOf([&] {
            const RecordClassifier classifier(pcRecordTypes_);
            message = fromBytes(validateData(mFile->pane(), classifier, pcRecordTypes_).message());
        });
    }
    if (error)
        showError(this, *error);
    else
        Dialogs::instance().information(this, message);
}

void MainWindow::MenuValidateDataClick()
{
    ValidateData();
}

const RecordType& MainWindow::exportedRecordType()
{
    const int item = ComboTypeFilter->currentIndex();
    if (item < 1) {
        Dialogs::instance().information(this, fromBytes(msg::kSelectFilterFirst));
        throw SilentAbort{};
    }
    if (size_t(item) > pcRecordTypes_.size())
        throw Error(std::string(msg::kNoRecordTypes));
    return pcRecordTypes_[size_t(item - 1)];
}

QString MainWindow::exportTarget(const QString& filter, const char* extension)
{
    FileDialogOptions options;
    options.save = true;
    options.filters = {filter};
    options.defaultSuffix = QString::fromLatin1(extension + 1);
    options.fileName = fromPath(proposedExportName(toPath(EditFileName->text()), extension));
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        throw SilentAbort{};
    return *chosen;
}

void MainWindow::ExportToHtml()
{
    const RecordType& rt = exportedRecordType();
    const QString target = exportTarget(QStringLiteral("HTML Files (*.htm *.html)"), ".html");
    std::optional<QString> error;
    {
        BusyState busy;
        error = errorOf(
            [&] { exportTableToFile(ExportFormat::Html, mFile->pane(), rt, toPath(target)); });
    }
    if (error) {
        if (*error == fromBytes(msg::kErrorCreatingHtml))
            Dialogs::instance().information(this, *error);
        else
            showError(this, *error);
        throw SilentAbort{};
    }
    shellOpen(QUrl::fromLocalFile(target));
}

void MainWindow::MenuExportHtmlClick()
{
    ExportToHtml();
}

void MainWindow::SetStatusText(const QString& text)
{
    statusBar()->setStyleSheet(
        text.isEmpty() ? QString()
                       : QStringLiteral("QStatusBar { background: rgb(192, 220, 192); }"));
    StatusPanel0->setText(QLatin1Char(' ') + text);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void MainWindow::ExportToXls()
{
    const RecordType& rt = exportedRecordType();
    // The workbook is written as OOXML, so it is named as one.
    const QString target = exportTarget(QStringLiteral("Excel Workbooks (*.xlsx)"), ".xlsx");
    std::optional<QString> error;
    {
        BusyState busy;
        error = errorOf([&] {
            exportWorkbook(mFile->pane(), rt, toPath(target), [this](size_t done) {
                SetStatusText(QString::number(done) + QStringLiteral(" records exported"));
            });
        });
        SetStatusText(QString());
    }
    if (error) {
        showError(this, *error);
        throw SilentAbort{};
    }
    shellOpen(QUrl::fromLocalFile(target));
}

void MainWindow::MenuExportXlsClick()
{
    ExportToXls();
}

void MainWindow::MenuLayoutEditorClick()
{
    if (!layoutEditor_)
        return;
    layoutEditor_->MenuNewLayoutClick();
    layoutEditor_->exec();
}

void MainWindow::MenuHelp2Click()
{
    shellOpen(QUrl(onlineManualAddress()));
}

void MainWindow::MenuAboutClick()
{
    if (aboutBox_)
        aboutBox_->exec();
}

void MainWindow::MenuExitClick()
{
    if (layoutEditor_)
        layoutEditor_->close();
    close();
}

} // namespace lindrel

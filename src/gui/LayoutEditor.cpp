// SPDX-License-Identifier: Apache-2.0
#include "LayoutEditor.h"

#include "ControlLayout.h"
#include "ControlNames.h"
#include "CopybookImportFlow.h"
#include "CoreStrings.h"
#include "Dialogs.h"
#include "ErrorGuard.h"
#include "OneLineEdit.h"
#include "RecordTypeEditor.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "mainframe/CodePageTables.h"
#include "os/ProgramFolder.h"
#include "text/Error.h"

#include <QBoxLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>

namespace lindrel {
namespace {

// Builds the layout editor window and moves a layout between its boxes, its record type pages and
// a layout file. A layout comes in through showLayout(), which replaces pages and header, and goes
// out through layout(), which gathers them again for writeLayout(). Unsaved changes are noted in
// modified_ and in a mark of each record type editor. Filling the header boxes from code can set
// modified_ too, so New, a successful Open and an import settle the marks only after filling. The
// editor on page i must be named "fType<i>", since the pages' editors are looked up by that name.
const QString kLayoutFilter = QStringLiteral("Layout Description File (*.ldf)");

// The client area below the menu bar, as designed.
constexpr int kClientWidth = 553;
constexpr int kClientHeight = 506;
// Design width of the labels in front of the header boxes.
constexpr int kHeaderLabelWidth = 122;

// True when layouts can be saved in `folder`: it is a folder that can be
// written.
bool canSaveLayoutsIn(const QString& folder)
{
    // isDir() is false for a path that does not exist, so a missing folder counts as one that
    // cannot take layouts.
    const QFileInfo info(folder);
    return info.isDir() && info.isWritable();
}

// A name typed without an extension gets the default one.
QString withSuffix(const QString& path, const QString& suffix)
{
    // Only an empty suffix is filled in: "pay" becomes "pay.ldf", while "pay.txt" keeps the
    // extension the user typed.
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path;
}

// Counts from 0, unlike the tab texts and the record type numbers: the page at index 0 holds
// "fType0" under the tab "Type1".
QString recordTypeName(int index)
{
    return QStringLiteral("fType%1").arg(index);
}

// The record formats a layout can name, as the list shows them.
struct RecordFormatChoice {
    const char* key;
    const char* text;
};
// The order matters: entry i is item i of the format list, whose keys are set in createControls()
// and whose texts are set in labelControls(). The first entry, with the empty key, is the one
// selected in a new window.
constexpr RecordFormatChoice kRecordFormats[] = {
    {"", "Lines"},
    {"F", "Fixed length (F)"},
    {"V", "Variable (V)"},
    {"VB", "Variable blocked (VB)"},
};

// Chooses the entry of `combo` whose data is `key`, adding one that shows
// the key itself when the list has none.
void chooseKey(QComboBox* combo, const QString& key)
{
    // findData() compares the whole key with its case. "FB" is not among the four built-in
    // formats, so it is added as item 4 and selected; layout() then saves "FB" unchanged.
    int index = combo->findData(key);
    if (index < 0) {
        combo->addItem(key, key);
        index = combo->count() - 1;
    }
    combo->setCurrentIndex(index);
}

// Takes the entries a file added (beyond the first `known`) out of `combo`.
void removeAddedKeys(QComboBox* combo, int known)
{
    // Built-in entries come first and added ones last, so trimming from the end leaves the
    // built-in ones alone. With 4 known formats and an added "FB", the count goes from 5 to 4.
    while (combo->count() > known)
        combo->removeItem(combo->count() - 1);
}

// Whether a record format is one of fixed-length records, which have a
// length of their own: F, and FB (blocked), in either case.
bool isFixedLength(const QString& format)
{
    // Spaces and case are ignored only for this test: " fb " counts as fixed length, but the key
    // itself is kept as it was given.
    const QString f = format.trimmed().toUpper();
    return f == QLatin1String("F") || f == QLatin1String("FB");
}

// The number of built-in encodings: one for each code page and one for the entry with the empty
// key at the top. It must match what createControls() adds, or removeAddedKeys() would take out
// too much or too little.
int knownEncodings()
{
    return kCodePageTableCount + 1;
}

} // namespace

// The order of the three calls is fixed: createMenu() looks up the menu bar that createControls()
// made, and labelControls() writes texts on the widgets and actions of both.
LayoutEditor::LayoutEditor(QWidget* parent)
    : QDialog(parent), programFolder_(fromPath(programFolder()))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Lindrel - Layout Editor"));
    // Naming the flags one by one leaves out the minimize and maximize buttons, which suits a
    // window whose layout fixes its size.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    createControls();
    createMenu();
    labelControls();
}

void LayoutEditor::createControls()
{
    // All controls but the menu bar live in this inner widget, so that the design's size holds for
    // the area below the menu alone.
    auto* client = created<QWidget>(this, "client");
    // The design's size; a larger font makes the window larger, never the
    // controls clipped.
    client->setMinimumSize(kClientWidth, kClientHeight);

    auto* header = new QGridLayout;
    header->setHorizontalSpacing(4);
    header->setVerticalSpacing(2);
    header->setColumnMinimumWidth(0, kHeaderLabelWidth);
    int row = 0;
    // A header row: a right-aligned label and its boxes at their design
    // widths, with the free space on the right.
    auto headerRow = [&](QLabel* label, std::initializer_list<std::pair<QWidget*, int>> widgets) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        header->addWidget(label, row, 0);
        auto* boxes = new QHBoxLayout;
        boxes->setSpacing(3);
        for (const auto& [widget, width] : widgets) {
            // A width of 0 is a label's own.
            if (width > 0)
                widget->setFixedWidth(width);
            boxes->addWidget(widget);
        }
        // The buddy is the first box of the row. A row with a second label inside it has to set
        // that label's buddy itself, as the record length does below.
        label->setBuddy(widgets.begin()->first);
        boxes->addStretch(1);
        // `row` is captured by reference and moves on here, so the order of the headerRow() calls
        // is the order of the rows on screen.
        header->addLayout(boxes, row++, 1);
    };

    layoutFileLabel_ = created<QLabel>(client, "LabelLayoutFile");
    layoutFileEdit_ = created<QLineEdit>(client, "EditFileName");
    layoutFileEdit_->setReadOnly(true);
    // ClickFocus keeps this read-only box out of the Tab sequence, while its text can still be
    // clicked, selected and copied.
    layoutFileEdit_->setFocusPolicy(Qt::ClickFocus);
    useFormColour(layoutFileEdit_);
    headerRow(layoutFileLabel_, {{layoutFileEdit_, 345}});

    titleLabel_ = created<QLabel>(client, "LabelLayoutTitle");
    titleEdit_ = created<QLineEdit>(client, "EditLayoutTitle");
    headerRow(titleLabel_, {{titleEdit_, 240}});

    descriptionLabel_ = created<QLabel>(client, "LabelLayoutDescription");
    descriptionEdit_ = created<QLineEdit>(client, "EditLayoutDescription");
    headerRow(descriptionLabel_, {{descriptionEdit_, 417}});

    dataFileLabel_ = created<QLabel>(client, "LabelDefaultDataFile");
    dataFileEdit_ = created<QLineEdit>(client, "EditDefaultDataFile");
    locateButton_ = created<QPushButton>(client, "BitBtnLocateDataFile");
    // Return in the header boxes never presses Locate...
    locateButton_->setAutoDefault(false);
    headerRow(dataFileLabel_, {{dataFileEdit_, 337}, {locateButton_, 77}});

    encodingLabel_ = created<QLabel>(client, "LabelEncoding");
    encodingCombo_ = created<QComboBox>(client, "ComboEncoding");
    // The entry with the empty key must stay at index 0, where labelControls() gives it its text.
    // A new layout, too, starts from the first entry.
    encodingCombo_->addItem(QString(), QString());
    for (int i = 0; i < kCodePageTableCount; ++i) {
        // The code page's name serves both as the text shown and as the key that layout() saves.
        const QString name = QString::fromLatin1(kCodePageTables[i].name);
        encodingCombo_->addItem(name, name);
    }
    headerRow(encodingLabel_, {{encodingCombo_, 150}});

    recordFormatLabel_ = created<QLabel>(client, "LabelRecordFormat");
    recordFormatCombo_ = created<QComboBox>(client, "ComboRecordFormat");
    // Only the key is set here; labelControls() fills in the empty text by the same index.
    for (const RecordFormatChoice& choice : kRecordFormats)
        recordFormatCombo_->addItem(QString(), QString::fromLatin1(choice.key));
    recordLengthLabel_ = created<QLabel>(client, "LabelRecordLength");
    recordLengthLabel_->setContentsMargins(8, 0, 0, 0);
    recordLengthEdit_ = created<QLineEdit>(client, "EditRecordLength");
    headerRow(recordFormatLabel_,
              {{recordFormatCombo_, 150}, {recordLengthLabel_, 0}, {recordLengthEdit_, 60}});
    recordLengthLabel_->setBuddy(recordLengthEdit_);
    // Matches the selected first format, "Lines", which has no record length. Later
    // chooseRecordFormat() and showRecordKeys() keep the box in step with the format.
    recordLengthEdit_->setEnabled(false);

    recordTypesLabel_ = created<QLabel>(client, "LabelTiposRegistro");
    QFont bold = recordTypesLabel_->font();
    bold.setBold(true);
    recordTypesLabel_->setFont(bold);
    recordTypesLabel_->setContentsMargins(13, 0, 0, 0);

    recordTypeTabs_ = created<QTabWidget>(client, "pcRecordTypes");

    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(2, 4, 5, 4);
    layout->setSpacing(2);
    layout->addLayout(header);
    layout->addSpacing(2);
    layout->addWidget(recordTypesLabel_);
    auto* tabs = new QHBoxLayout;
    tabs->setContentsMargins(3, 0, 0, 0);
    tabs->addWidget(recordTypeTabs_);
    layout->addLayout(tabs, 1);

    auto* bar = created<QMenuBar>(this, "MenuBar");
    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->setMenuBar(bar);
    window->addWidget(client);
    // The window takes the size its contents ask for and cannot be resized by the user; the
    // minimum size of `client` sets the lower bound.
    window->setSizeConstraint(QLayout::SetFixedSize);

    chainTabOrder();

    for (QLineEdit* e : {layoutFileEdit_, titleEdit_, descriptionEdit_, dataFileEdit_})
        keepOneLine(e);
    keepOneLine(recordLengthEdit_);
    // textChanged is sent for setText() and clear() as well as for typing, so code that fills
    // these boxes must put modified_ right afterwards. The layout file box is left out, as its
    // path is not part of the layout.
    for (QLineEdit* e : {titleEdit_, descriptionEdit_, dataFileEdit_, recordLengthEdit_})
        connect(e, &QLineEdit::textChanged, this, &LayoutEditor::markModified);
    // `activated` is sent only when the user picks an entry, not for setCurrentIndex(). Showing a
    // layout therefore does not count as a change here, and showRecordKeys() has to enable the
    // length box itself.
    connect(encodingCombo_, &QComboBox::activated, this, &LayoutEditor::markModified);
    connect(recordFormatCombo_, &QComboBox::activated, this, &LayoutEditor::chooseRecordFormat);
    connectHandler(locateButton_, &QPushButton::clicked, this, &LayoutEditor::locateDataFile);
}

void LayoutEditor::createMenu()
{
    auto* bar = named<QMenuBar>(this, "MenuBar");
    // Makes a command named `name`, in `menu` or, when that is null, directly on the bar, and ties
    // it to `handler`.
    auto action = [this, bar](QMenu* menu, const char* name, void (LayoutEditor::*handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (menu)
            menu->addAction(a);
        else
            bar->addAction(a);
        connectHandler(a, &QAction::triggered, this, handler);
        return a;
    };
    layoutsMenu_ = bar->addMenu(QString());
    layoutsMenu_->setObjectName(QStringLiteral("MenuLayouts"));
    newAction_ = action(layoutsMenu_, "MenuNewLayout", &LayoutEditor::startNewLayout);
    openAction_ = action(layoutsMenu_, "MenuOpenLayout", &LayoutEditor::openLayout);
    importCopybookAction_ =
        action(layoutsMenu_, "MenuImportCopybook", &LayoutEditor::importCopybook);
    saveAction_ = action(layoutsMenu_, "MenuSaveLayout", &LayoutEditor::saveLayout);
    saveAsAction_ = action(layoutsMenu_, "MenuSaveAsLayout", &LayoutEditor::saveLayoutAs);
    recordTypesMenu_ = bar->addMenu(QString());
    recordTypesMenu_->setObjectName(QStringLiteral("MenuRecordTypes"));
    addRecordTypeAction_ =
        action(recordTypesMenu_, "MenuRecordTypeAdd", &LayoutEditor::addRecordType);
    deleteRecordTypeAction_ =
        action(recordTypesMenu_, "MenuRecordTypeDelete", &LayoutEditor::deleteRecordType);
    exitAction_ = new QAction(this);
    exitAction_->setObjectName(QStringLiteral("MenuExit"));
    bar->addAction(exitAction_);
    // Exit goes to close() and so through closeEvent() with its question, the same way as the
    // close box.
    connect(exitAction_, &QAction::triggered, this, &QWidget::close);
}

void LayoutEditor::labelControls()
{
    layoutFileLabel_->setText(QStringLiteral("Layout File:"));
    titleLabel_->setText(QStringLiteral("Layout Title:"));
    descriptionLabel_->setText(QStringLiteral("Description:"));
    dataFileLabel_->setText(QStringLiteral("Default Data File"));
    locateButton_->setText(QStringLiteral("Locate..."));
    encodingLabel_->setText(QStringLiteral("Encoding:"));
    encodingCombo_->setItemText(0, QStringLiteral("text as it stands"));
    recordFormatLabel_->setText(QStringLiteral("Record format:"));
    // Relies on the list still holding the built-in formats at their first indices, as
    // createControls() added them.
    for (int i = 0; i < int(std::size(kRecordFormats)); ++i)
        recordFormatCombo_->setItemText(i, QString::fromLatin1(kRecordFormats[i].text));
    recordLengthLabel_->setText(QStringLiteral("Record length:"));
    recordTypesLabel_->setText(QStringLiteral("Record Types:"));
    layoutsMenu_->setTitle(QStringLiteral("Layouts"));
    newAction_->setText(QStringLiteral("New"));
    openAction_->setText(QStringLiteral("Open"));
    importCopybookAction_->setText(QStringLiteral("Import COBOL Copybook..."));
    saveAction_->setText(QStringLiteral("Save"));
    saveAsAction_->setText(QStringLiteral("Save as..."));
    recordTypesMenu_->setTitle(QStringLiteral("Record Types"));
    addRecordTypeAction_->setText(QStringLiteral("Add"));
    deleteRecordTypeAction_->setText(QStringLiteral("Delete"));
    exitAction_->setText(QStringLiteral("Exit"));
    nameForAccessibility({layoutFileLabel_, titleLabel_, descriptionLabel_, dataFileLabel_,
                          encodingLabel_, recordFormatLabel_, recordLengthLabel_});
}

// Answers null when there is no page i or when its editor bears another name, as it does for a
// moment while deleteRecordType() renumbers the pages.
RecordTypeEditor* LayoutEditor::recordTypeEditor(int i) const
{
    QWidget* page = recordTypeTabs_->widget(i);
    return page ? page->findChild<RecordTypeEditor*>(recordTypeName(i)) : nullptr;
}

void LayoutEditor::removeAllPages()
{
    // Goes from the last page to the first, so that removing one does not shift the indices still
    // to come. removeTab() only takes the page out of the tabs; the page and the editor in it must
    // be deleted separately.
    for (int i = recordTypeTabs_->count() - 1; i >= 0; --i) {
        QWidget* page = recordTypeTabs_->widget(i);
        recordTypeTabs_->removeTab(i);
        delete page;
    }
}

RecordTypeEditor* LayoutEditor::addPage()
{
    // The count before adding is the new page's index: with two pages present, the third gets the
    // name "fType2", the number 3 and the tab "Type3". The limit of kMaxRecordTypes is checked in
    // addRecordType(), not here.
    const int index = recordTypeTabs_->count();
    auto* page = new QWidget;
    auto* editor = new RecordTypeEditor(page);
    editor->setObjectName(recordTypeName(index));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(2, 2, 2, 2);
    pageLayout->addWidget(editor);
    editor->setRecordTypeNumber(index + 1);
    recordTypeTabs_->addTab(page, QStringLiteral("Type%1").arg(index + 1));
    recordTypeTabs_->setCurrentIndex(index);
    editor->prepareForEditing();
    // Runs after the page is in the tabs and its editor has its name, because chainTabOrder()
    // finds each editor by both.
    chainTabOrder();
    return editor;
}

void LayoutEditor::chainTabOrder()
{
    // Each setTabOrder() call links just two widgets, so the chain is built front to back, with
    // `previous` as its end so far. Each record type editor links its own controls after
    // `previous` and answers the widget from which the next one goes on.
    QWidget* previous = recordTypeTabs_;
    for (int i = 0; i < recordTypeTabs_->count(); ++i)
        previous = recordTypeEditor(i)->chainTabOrder(previous);
    for (QWidget* next : std::initializer_list<QWidget*>{
             layoutFileEdit_, titleEdit_, descriptionEdit_, dataFileEdit_, locateButton_,
             encodingCombo_, recordFormatCombo_, recordLengthEdit_}) {
        setTabOrder(previous, next);
        previous = next;
    }
}

// Clears both places where changes are noted. Clearing modified_ alone would not do, since
// confirmClose() also asks the record type editors.
void LayoutEditor::clearMarks()
{
    for (int i = 0; i < recordTypeTabs_->count(); ++i) {
        if (RecordTypeEditor* editor = recordTypeEditor(i))
            editor->setChanged(false);
    }
    modified_ = false;
}

Layout LayoutEditor::layout() const
{
    Layout l;
    l.title = toBytes(titleEdit_->text());
    l.description = toBytes(descriptionEdit_->text());
    l.defaultDataFile = toPath(dataFileEdit_->text());
    // The item's data is the key for the file; its text may differ, as "Lines" does from the empty
    // key.
    l.encoding = toBytes(encodingCombo_->currentData().toString());
    l.recordFormat = toBytes(recordFormatCombo_->currentData().toString());
    // A length left in the disabled box is not saved: after a change from F with 80 to V, the box
    // still shows 80, but the layout gets no record length. Changing back to F brings the 80 into
    // use again.
    if (recordLengthEdit_->isEnabled())
        l.recordLength = toBytes(recordLengthEdit_->text());
    // These keys have no control in the window. Without this copy from keptKeys_, opening and
    // saving a file would lose them.
    l.rdwByteOrder = keptKeys_.rdwByteOrder;
    l.rdwLength = keptKeys_.rdwLength;
    l.floatFormat = keptKeys_.floatFormat;
    for (int i = 0; i < recordTypeTabs_->count(); ++i)
        l.recordTypes.push_back(recordTypeEditor(i)->recordType());
    return l;
}

void LayoutEditor::startNewLayout()
{
    layoutFileName_.clear();
    removeAllPages();
    layoutFileEdit_->clear();
    titleEdit_->clear();
    descriptionEdit_->clear();
    dataFileEdit_->clear();
    // An empty Layout selects the entries without a key and also drops the kept keys of the layout
    // before.
    showRecordKeys(Layout());
    // Must come last, because clearing a box that held text sets modified_.
    modified_ = false;
}

void LayoutEditor::showRecordKeys(const Layout& layout)
{
    // Entries added for the layout shown before go first, or the lists would grow with each file
    // opened and offer keys that belong to another one.
    removeAddedKeys(encodingCombo_, knownEncodings());
    removeAddedKeys(recordFormatCombo_, int(std::size(kRecordFormats)));
    chooseKey(encodingCombo_, fromBytes(layout.encoding));
    chooseKey(recordFormatCombo_, fromBytes(layout.recordFormat));
    recordLengthEdit_->setText(fromBytes(layout.recordLength));
    recordLengthEdit_->setEnabled(isFixedLength(fromBytes(layout.recordFormat)));
    // Starts from an empty Layout, so that keptKeys_ carries nothing but the three keys copied
    // below.
    keptKeys_ = Layout();
    keptKeys_.rdwByteOrder = layout.rdwByteOrder;
    keptKeys_.rdwLength = layout.rdwLength;
    keptKeys_.floatFormat = layout.floatFormat;
}

// Leaves the change marks to the caller, which knows whether the layout counts as saved. Since
// addPage() selects each new page, the last record type is the one in view at the end.
void LayoutEditor::showLayout(const Layout& layout)
{
    removeAllPages();
    titleEdit_->setText(fromBytes(layout.title));
    descriptionEdit_->setText(fromBytes(layout.description));
    dataFileEdit_->setText(fromPath(layout.defaultDataFile));
    showRecordKeys(layout);
    for (const RecordType& rt : layout.recordTypes)
        addPage()->loadRecordType(rt);
}

void LayoutEditor::startUnsavedLayout(const Layout& layout)
{
    layoutFileName_.clear();
    layoutFileEdit_->clear();
    showLayout(layout);
    // First the marks left by loading go, then modified_ alone is set: that is enough for closing
    // to ask, while no record type counts as edited by itself.
    clearMarks();
    modified_ = true;
}

bool LayoutEditor::importCopybookLayout()
{
    // The import is complete before the editor is touched, which is why cancelling or an error
    // leaves the old layout in place.
    const std::optional<CopybookImport> imported = importChosenCopybook(this);
    if (!imported)
        return false;
    startUnsavedLayout(imported->layout);
    showImportNotes(this, imported->notes);
    return true;
}

// A slot without a result, as the menu's handlers must be; the answer of importCopybookLayout() is
// of use only to other callers.
void LayoutEditor::importCopybook()
{
    importCopybookLayout();
}

void LayoutEditor::chooseRecordFormat()
{
    recordLengthEdit_->setEnabled(isFixedLength(recordFormatCombo_->currentData().toString()));
    markModified();
}

void LayoutEditor::openLayout()
{
    FileDialogOptions options;
    options.filters = {kLayoutFilter};
    options.defaultSuffix = QStringLiteral("ldf");
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        return;
    layoutFileName_ = *chosen;
    layoutFileEdit_->setText(*chosen);

    const LayoutReadResult read = readLayout(toPath(*chosen));
    // Shown before the error is looked at, so that the user sees whatever could be read from a
    // damaged file.
    showLayout(read.layout);
    if (!read.error.empty()) {
        // What was read stays; the file is no longer the editor's, so that
        // Save cannot overwrite it with the part that was read.
        layoutFileName_.clear();
        layoutFileEdit_->clear();
        throw Error(read.error);
    }
    // Reached only when the whole file was read; it undoes the marks that showLayout() set while
    // filling the boxes.
    clearMarks();
}

void LayoutEditor::saveLayout()
{
    // A layout that was never named is saved where the user chooses.
    if (layoutFileName_.isEmpty()) {
        saveLayoutAs();
        return;
    }
    // The marks are cleared only after writeLayout() has returned. If it throws, the changes still
    // count as unsaved and closing asks about them.
    writeLayout(toPath(layoutFileName_), layout());
    clearMarks();
}

void LayoutEditor::saveLayoutAs()
{
    FileDialogOptions options;
    options.save = true;
    options.filters = {kLayoutFilter};
    options.defaultSuffix = QStringLiteral("ldf");
    // Installed from a package, the program's folder is not the user's to
    // write: new layouts go where the layout list finds them too.
    options.folder =
        canSaveLayoutsIn(programFolder_) ? QDir::currentPath() : fromPath(userLayoutFolder());
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        return;
    // The suffix is added before the path is stored, so that the box, later saves and this one all
    // use the same name.
    const QString path = withSuffix(*chosen, QStringLiteral("ldf"));
    layoutFileName_ = path;
    layoutFileEdit_->setText(path);
    // The folder just used becomes the working directory, from which the next Save as starts
    // through QDir::currentPath().
    QDir::setCurrent(QFileInfo(path).absolutePath());
    // layoutFileName_ is set by now, so saveLayout() writes the file and does not come back here
    // to ask again.
    saveLayout();
}

void LayoutEditor::addRecordType()
{
    if (recordTypeTabs_->count() >= kMaxRecordTypes) {
        Dialogs::instance().information(this, QStringLiteral("Max 10 Record Types"));
        return;
    }
    addPage();
}

void LayoutEditor::deleteRecordType()
{
    if (recordTypeTabs_->count() == 0) {
        Dialogs::instance().information(this, QStringLiteral("No record type to delete"));
        return;
    }
    const int d = recordTypeTabs_->currentIndex();
    QWidget* page = recordTypeTabs_->widget(d);
    recordTypeTabs_->removeTab(d);
    delete page;
    // Selects the page that moved into the gap, or the new last one: after deleting index 2 of
    // three pages, min(2, 1) gives 1.
    if (recordTypeTabs_->count() > 0)
        recordTypeTabs_->setCurrentIndex(std::min(d, recordTypeTabs_->count() - 1));
    // Pages behind the deleted one have moved down by one but keep their old names, so page i is
    // searched for "fType<i+1>" and recordTypeEditor(i) would not find it yet. After deleting
    // index 1 of three, the editor "fType2" now on page 1 becomes "fType1", with number 2 and the
    // tab "Type2". Without this, later lookups by index would answer null.
    for (int i = d; i < recordTypeTabs_->count(); ++i) {
        recordTypeTabs_->setTabText(i, QStringLiteral("Type%1").arg(i + 1));
        if (auto* editor =
                recordTypeTabs_->widget(i)->findChild<RecordTypeEditor*>(recordTypeName(i + 1))) {
            editor->setObjectName(recordTypeName(i));
            editor->setRecordTypeNumber(i + 1);
        }
    }
}

void LayoutEditor::locateDataFile()
{
    FileDialogOptions options;
    options.filters = {QStringLiteral("All Files (*)"), QStringLiteral("TXT Files (*.txt)")};
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        return;
    // Setting the text sends textChanged, so a newly located file marks the layout as modified
    // without a call here.
    dataFileEdit_->setText(QFileInfo(*chosen).absoluteFilePath());
}

void LayoutEditor::markModified()
{
    modified_ = true;
}

bool LayoutEditor::confirmClose()
{
    // Edits inside the record types do not reach modified_ by themselves, so their marks are
    // collected here when the window is about to close. Once set, modified_ stays so even if the
    // user decides not to close.
    if (!modified_) {
        for (int i = 0; i < recordTypeTabs_->count(); ++i) {
            if (RecordTypeEditor* editor = recordTypeEditor(i); editor && editor->isChanged())
                modified_ = true;
        }
    }
    if (modified_)
        return Dialogs::instance().question(this, QStringLiteral("Exit without saving changes?"));
    return true;
}

bool LayoutEditor::confirmAndClose()
{
    // QWidget::close() does not do for a hidden editor: once the editor has
    // been shown and closed, its native window is gone, and close() then
    // returns at once without a close event, so without the check.
    bool mayClose = true;
    // `confirmClose` runs inside guarded() because this function is also called from closeEvent(),
    // and Qt does not support exceptions passing through its event handlers.
    guarded(this, [&] { mayClose = confirmClose(); });
    if (mayClose)
        QDialog::reject(); // hides the window and ends a modal run
    return mayClose;
}

// Esc takes the way of the close box: close() sends a close event, closeEvent() calls
// confirmAndClose(), and that hides the window through QDialog::reject(). Calling this override
// there instead would lead back to close().
void LayoutEditor::reject()
{
    close();
}

void LayoutEditor::showEvent(QShowEvent* event)
{
    // The base class comes first, since QDialog may place the window itself while handling the
    // event; centring has the last word.
    QDialog::showEvent(event);
    centreOnScreen(this);
}

void LayoutEditor::closeEvent(QCloseEvent* event)
{
    // When the user declines, the event is ignored and the window stays open. The base class is
    // not called, as its handler would call reject() and so start the closing again.
    event->setAccepted(confirmAndClose());
}

} // namespace lindrel

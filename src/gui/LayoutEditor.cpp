#include "LayoutEditor.h"

#include "Dialogs.h"
#include "Handlers.h"
#include "LayoutFolders.h"
#include "QtText.h"
#include "RecordTypeEditor.h"
#include "Widgets.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"
#include "text/Error.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace lindrel {
namespace {

const QString kLayoutFilter = QStringLiteral("Layout Description File (*.ldf)");

QLabel* label(QWidget* parent, const char* name, QRect place, bool right = true)
{
    auto* l = placed<QLabel>(parent, name, place);
    if (right)
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QLineEdit* edit(QWidget* parent, const char* name, QRect place)
{
    auto* e = placed<QLineEdit>(parent, name, place);
    keepOneLine(e);
    return e;
}

// A name typed without an extension gets the default one.
QString withSuffix(const QString& path, const QString& suffix)
{
    return QFileInfo(path).suffix().isEmpty() ? path + QLatin1Char('.') + suffix : path;
}

} // namespace

LayoutEditor::LayoutEditor(QWidget* parent)
    : QDialog(parent), programFolder_(fromPath(programFolder()))
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Lindrel - Layout Editor"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setModal(true);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);

    auto* bar = new QMenuBar(this);
    auto* client = new QWidget(this);
    client->setFixedSize(553, 506);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(bar);
    layout->addWidget(client);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    pcRecordTypes = placed<QTabWidget>(client, "pcRecordTypes", {5, 115, 543, 387});
    EditFileName = edit(client, "EditFileName", {128, 4, 345, 21});
    EditFileName->setReadOnly(true);
    EditFileName->setFocusPolicy(Qt::ClickFocus);
    useFormColour(EditFileName);
    EditLayoutTitle = edit(client, "EditLayoutTitle", {128, 27, 240, 21});
    EditLayoutDescription = edit(client, "EditLayoutDescription", {128, 50, 417, 21});
    EditDefaultDataFile = edit(client, "EditDefaultDataFile", {128, 74, 337, 21});
    BitBtnLocateDataFile = placed<QPushButton>(client, "BitBtnLocateDataFile", {468, 74, 77, 21});
    LabelLayoutFile = label(client, "LabelLayoutFile", {2, 8, 122, 13});
    LabelLayoutTitle = label(client, "LabelLayoutTitle", {2, 31, 122, 13});
    LabelLayoutDescription = label(client, "LabelLayoutDescription", {2, 54, 122, 13});
    LabelDefaultDataFile = label(client, "LabelDefaultDataFile", {2, 78, 122, 13});
    LabelTiposRegistro = label(client, "LabelTiposRegistro", {15, 101, 146, 13}, false);
    QFont bold = LabelTiposRegistro->font();
    bold.setBold(true);
    LabelTiposRegistro->setFont(bold);

    setTabOrder(pcRecordTypes, EditFileName);
    setTabOrder(EditFileName, EditLayoutTitle);
    setTabOrder(EditLayoutTitle, EditLayoutDescription);
    setTabOrder(EditLayoutDescription, EditDefaultDataFile);
    setTabOrder(EditDefaultDataFile, BitBtnLocateDataFile);

    auto action = [this](QMenu* menu, QMenuBar* onBar, const char* name,
                         void (LayoutEditor::*handler)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(name));
        if (menu)
            menu->addAction(a);
        else
            onBar->addAction(a);
        connectHandler(a, &QAction::triggered, this, handler);
        return a;
    };
    MenuLayouts = bar->addMenu(QString());
    MenuLayouts->setObjectName(QStringLiteral("MenuLayouts"));
    MenuNewLayout = action(MenuLayouts, bar, "MenuNewLayout", &LayoutEditor::MenuNewLayoutClick);
    MenuOpenLayout = action(MenuLayouts, bar, "MenuOpenLayout", &LayoutEditor::MenuOpenLayoutClick);
    MenuSaveLayout = action(MenuLayouts, bar, "MenuSaveLayout", &LayoutEditor::MenuSaveLayoutClick);
    MenuSaveAsLayout =
        action(MenuLayouts, bar, "MenuSaveAsLayout", &LayoutEditor::MenuSaveAsLayoutClick);
    MenuRecordTypes = bar->addMenu(QString());
    MenuRecordTypes->setObjectName(QStringLiteral("MenuRecordTypes"));
    MenuRecordTypeAdd =
        action(MenuRecordTypes, bar, "MenuRecordTypeAdd", &LayoutEditor::MenuRecordTypeAddClick);
    MenuRecordTypeDelete = action(MenuRecordTypes, bar, "MenuRecordTypeDelete",
                                  &LayoutEditor::MenuRecordTypeDeleteClick);
    MenuExit = action(nullptr, bar, "MenuExit", &LayoutEditor::MenuExitClick);

    for (QLineEdit* e : {EditLayoutTitle, EditLayoutDescription, EditDefaultDataFile})
        connect(e, &QLineEdit::textChanged, this, [this] { modified_ = true; });
    connectHandler(BitBtnLocateDataFile, &QPushButton::clicked, this,
                   &LayoutEditor::BitBtnLocateDataFileClick);

    FormCreate();
}

void LayoutEditor::FormCreate()
{
    LabelLayoutFile->setText(QStringLiteral("Layout File:"));
    LabelLayoutTitle->setText(QStringLiteral("Layout Title:"));
    LabelLayoutDescription->setText(QStringLiteral("Description:"));
    LabelDefaultDataFile->setText(QStringLiteral("Default Data File"));
    BitBtnLocateDataFile->setText(QStringLiteral("Locate..."));
    LabelTiposRegistro->setText(QStringLiteral("Record Types:"));
    MenuLayouts->setTitle(QStringLiteral("Layouts"));
    MenuNewLayout->setText(QStringLiteral("New"));
    MenuOpenLayout->setText(QStringLiteral("Open"));
    MenuSaveLayout->setText(QStringLiteral("Save"));
    MenuSaveAsLayout->setText(QStringLiteral("Save as..."));
    MenuRecordTypes->setTitle(QStringLiteral("Record Types"));
    MenuRecordTypeAdd->setText(QStringLiteral("Add"));
    MenuRecordTypeDelete->setText(QStringLiteral("Delete"));
    MenuExit->setText(QStringLiteral("Exit"));
}

RecordTypeEditor* LayoutEditor::frame(int i) const
{
    QWidget* page = pcRecordTypes->widget(i);
    return page ? page->findChild<RecordTypeEditor*>(QStringLiteral("fType%1").arg(i)) : nullptr;
}

void LayoutEditor::removeAllPages()
{
    for (int i = pcRecordTypes->count() - 1; i >= 0; --i) {
        QWidget* page = pcRecordTypes->widget(i);
        pcRecordTypes->removeTab(i);
        delete page;
    }
}

RecordTypeEditor* LayoutEditor::addPage()
{
    const int index = pcRecordTypes->count();
    auto* page = new QWidget;
    pcRecordTypes->addTab(page, QStringLiteral("Type%1").arg(index + 1));
    pcRecordTypes->setCurrentIndex(index);
    auto* f = new RecordTypeEditor(page);
    f->setObjectName(QStringLiteral("fType%1").arg(index));
    f->move(2, 2);
    f->show(); // the page may be on screen already
    f->InitFrame();
    return f;
}

void LayoutEditor::clearMarks()
{
    for (int i = 0; i < pcRecordTypes->count(); ++i) {
        if (RecordTypeEditor* f = frame(i))
            f->setChangedMark(0);
    }
    modified_ = false;
}

Layout LayoutEditor::layout() const
{
    Layout l;
    l.title = toBytes(EditLayoutTitle->text());
    l.description = toBytes(EditLayoutDescription->text());
    l.defaultDataFile = toPath(EditDefaultDataFile->text());
    for (int i = 0; i < pcRecordTypes->count(); ++i)
        l.recordTypes.push_back(frame(i)->recordType());
    return l;
}

void LayoutEditor::MenuNewLayoutClick()
{
    layoutFileName_.clear();
    removeAllPages();
    EditFileName->clear();
    EditLayoutTitle->clear();
    EditLayoutDescription->clear();
    EditDefaultDataFile->clear();
    modified_ = false;
}

void LayoutEditor::MenuOpenLayoutClick()
{
    FileDialogOptions options;
    options.filters = {kLayoutFilter};
    options.defaultSuffix = QStringLiteral("ldf");
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        throw SilentAbort{};
    layoutFileName_ = *chosen;
    EditFileName->setText(*chosen);

    const LayoutReadResult read = readLayout(toPath(*chosen));
    removeAllPages();
    EditLayoutTitle->setText(fromBytes(read.layout.title));
    EditLayoutDescription->setText(fromBytes(read.layout.description));
    EditDefaultDataFile->setText(fromPath(read.layout.defaultDataFile));
    for (const RecordType& rt : read.layout.recordTypes)
        addPage()->loadRecordType(rt);
    if (!read.error.empty()) {
        // What was read stays; the file is no longer the editor's, so that
        // Save cannot overwrite it with the part that was read.
        layoutFileName_.clear();
        EditFileName->clear();
        throw Error(read.error);
    }
    clearMarks();
}

void LayoutEditor::MenuSaveLayoutClick()
{
    // A layout that was never named is saved where the user chooses.
    if (layoutFileName_.isEmpty()) {
        MenuSaveAsLayoutClick();
        return;
    }
    writeLayout(toPath(layoutFileName_), layout());
    clearMarks();
}

void LayoutEditor::MenuSaveAsLayoutClick()
{
    FileDialogOptions options;
    options.save = true;
    options.filters = {kLayoutFilter};
    options.defaultSuffix = QStringLiteral("ldf");
    // Installed from a package, the program's folder is not the user's to
    // write: new layouts go where the layout list finds them too.
    options.folder =
        canSaveLayoutsIn(programFolder_) ? QDir::currentPath() : userLayoutFolderPath();
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        return;
    const QString path = withSuffix(*chosen, QStringLiteral("ldf"));
    layoutFileName_ = path;
    EditFileName->setText(path);
    QDir::setCurrent(QFileInfo(path).absolutePath());
    MenuSaveLayoutClick();
}

void LayoutEditor::MenuRecordTypeAddClick()
{
    if (pcRecordTypes->count() >= kMaxRecordTypes) {
        Dialogs::instance().information(this, QStringLiteral("Max 10 Record Types"));
        throw SilentAbort{};
    }
    addPage();
}

void LayoutEditor::MenuRecordTypeDeleteClick()
{
    if (pcRecordTypes->count() == 0) {
        Dialogs::instance().information(this, QStringLiteral("No record type to delete"));
        throw SilentAbort{};
    }
    const int d = pcRecordTypes->currentIndex();
    QWidget* page = pcRecordTypes->widget(d);
    pcRecordTypes->removeTab(d);
    delete page;
    if (pcRecordTypes->count() > 0)
        pcRecordTypes->setCurrentIndex(std::min(d, pcRecordTypes->count() - 1));
    for (int i = d; i < pcRecordTypes->count(); ++i) {
        pcRecordTypes->setTabText(i, QStringLiteral("Type%1").arg(i + 1));
        if (auto* f = pcRecordTypes->widget(i)->findChild<RecordTypeEditor*>(
                QStringLiteral("fType%1").arg(i + 1)))
            f->setObjectName(QStringLiteral("fType%1").arg(i));
    }
}

void LayoutEditor::BitBtnLocateDataFileClick()
{
    FileDialogOptions options;
    options.filters = {QStringLiteral("All Files (*)"), QStringLiteral("TXT Files (*.txt)")};
    const std::optional<QString> chosen = Dialogs::instance().fileDialog(this, options);
    if (!chosen)
        throw SilentAbort{};
    EditDefaultDataFile->setText(QFileInfo(*chosen).absoluteFilePath());
}

void LayoutEditor::MenuExitClick()
{
    close();
}

bool LayoutEditor::FormCloseQuery()
{
    if (!modified_) {
        for (int i = 0; i < pcRecordTypes->count(); ++i) {
            if (RecordTypeEditor* f = frame(i); f && f->changedMark() == 1)
                modified_ = true;
        }
    }
    if (modified_)
        return Dialogs::instance().question(this, QStringLiteral("Exit without saving changes?"));
    return true;
}

void LayoutEditor::closeEvent(QCloseEvent* event)
{
    bool mayClose = true;
    guarded(this, [&] { mayClose = FormCloseQuery(); });
    if (mayClose)
        event->accept();
    else
        event->ignore();
}

} // namespace lindrel

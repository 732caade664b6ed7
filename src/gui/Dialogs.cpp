// SPDX-License-Identifier: Apache-2.0
#include "Dialogs.h"

#include "text/Messages.h"

#include <QBoxLayout>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

namespace lindrel {
namespace {

// Implements the Dialogs interface with Qt's modal boxes and keeps the pointer through which the
// program reaches it. Calls go from Dialogs::instance() to the object that the pointer names, at
// first the static Qt one. setInstance swaps the pointer without taking ownership, so a
// replacement must outlive its use. The boxes block in exec() until the user answers, and a
// cancelled text, choice or file dialog comes back as nothing.
QString title()
{
    return QString::fromLatin1(msg::kAppTitle.data(), int(msg::kAppTitle.size()));
}

class QtDialogs final : public Dialogs {
  public:
    void information(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::NoIcon, title(), text, QMessageBox::Ok, parent);
        box.exec();
    }

    bool question(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Yes | QMessageBox::No,
                        parent);
        // Esc or closing the box counts as No, so only an explicit Yes gives true.
        return box.exec() == QMessageBox::Yes;
    }

    void errorBox(QWidget* parent, const QString& text) override
    {
        QMessageBox box(QMessageBox::Critical, title(), text, QMessageBox::Ok, parent);
        box.exec();
    }

    std::optional<QString> askText(QWidget* parent, const QString& caption, const QString& label,
                                   const QString& value) override
    {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, caption, label, QLineEdit::Normal, value, &ok);
        // `ok` tells a cancel from an emptied line: OK on an empty line gives an empty string, not
        // nothing.
        return ok ? std::optional<QString>(text) : std::nullopt;
    }

    std::optional<int> choice(QWidget* parent, const QString& text,
                              const QStringList& items) override
    {
        QDialog dialog(parent);
        dialog.setWindowTitle(title());
        auto* label = new QLabel(text, &dialog);
        auto* list = new QListWidget(&dialog);
        list->addItems(items);
        // With a row chosen from the start, OK answers at once with row 0.
        list->setCurrentRow(0);
        label->setBuddy(list);
        auto* buttons =
            new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        // Enter or a double click on a row ends the dialog as OK does; which of the two it is
        // depends on the desktop's style.
        QObject::connect(list, &QListWidget::itemActivated, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(label);
        layout->addWidget(list, 1);
        layout->addWidget(buttons);
        // An empty list has no current row (-1), so OK there counts as a cancel and no caller gets
        // a negative index.
        if (dialog.exec() != QDialog::Accepted || list->currentRow() < 0)
            return std::nullopt;
        return list->currentRow();
    }

    std::optional<QString> fileDialog(QWidget* parent, const FileDialogOptions& o) override
    {
        // The desktop's own dialog where there is one (the portal, GNOME's or
        // KDE's), Qt's elsewhere. A dialog object rather than the static
        // functions, which cannot add a default suffix.
        QFileDialog dialog(parent, o.title, o.folder);
        dialog.setAcceptMode(o.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        // Open dialogs accept a name of a file that does not exist; saving
        // replaces a file without a question.
        dialog.setFileMode(QFileDialog::AnyFile);
        if (o.save)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setNameFilters(o.filters);
        dialog.setDefaultSuffix(o.defaultSuffix);
        // The name is proposed only when there is one; otherwise the dialog starts with nothing
        // selected by this code.
        if (!o.fileName.isEmpty())
            dialog.selectFile(o.fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return dialog.selectedFiles().first();
    }
};

// Static, so that setInstance(nullptr) and onScreen() can hand it out without creating or freeing
// anything.
QtDialogs qtDialogs;
Dialogs* currentDialogs = &qtDialogs;

} // namespace

Dialogs& Dialogs::instance()
{
    return *currentDialogs;
}

void Dialogs::setInstance(Dialogs* dialogs)
{
    currentDialogs = dialogs ? dialogs : &qtDialogs;
}

Dialogs& Dialogs::onScreen()
{
    return qtDialogs;
}

void showError(QWidget* parent, const QString& message)
{
    // The punctuation is added to a std::string, so the text goes there and back as UTF-8, which
    // keeps characters outside Latin-1.
    const std::string text = msg::errorBoxText(message.toStdString());
    Dialogs::instance().errorBox(parent, QString::fromStdString(text));
}

} // namespace lindrel

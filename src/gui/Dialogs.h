// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

namespace lindrel {

// What a file dialog is asked to show.
struct FileDialogOptions {
    QString title;
    QStringList filters;   // "HTML Files (*.htm *.html)", ...
    QString folder;        // where it starts; empty: the working folder
    QString fileName;      // the name it proposes
    QString defaultSuffix; // added to a name typed without one
    bool save = false;
};

// Every message box and file dialog of the program goes through the one
// instance of this interface, so that tests can script the answers. Boxes are
// captioned with the program's title.
class Dialogs {
  public:
    virtual ~Dialogs() = default;

    // The text and an OK button.
    virtual void information(QWidget* parent, const QString& text) = 0;
    // Yes and No with the question icon; true for Yes.
    virtual bool question(QWidget* parent, const QString& text) = 0;
    // The error icon and OK; `text` is shown as it is given.
    virtual void errorBox(QWidget* parent, const QString& text) = 0;
    // A list of `items` under `text`, the first chosen at the start; the row
    // the user chooses (OK, Enter or a double click), or nothing when they
    // cancel.
    virtual std::optional<int> choice(QWidget* parent, const QString& text,
                                      const QStringList& items) = 0;
    // The chosen path, or nothing when the user cancels.
    virtual std::optional<QString> fileDialog(QWidget* parent,
                                              const FileDialogOptions& options) = 0;

    // A one-line text asked for under `label`, starting as `value`; nothing
    // when the user cancels.
    virtual std::optional<QString> askText(QWidget* parent, const QString& title,
                                           const QString& label, const QString& value) = 0;

    static Dialogs& instance();
    // Replaces the instance (for tests); nullptr restores Qt's own boxes.
    static void setInstance(Dialogs* dialogs);
    // Qt's own boxes and dialogs, whatever the instance is: a stand-in may
    // show the real, modal boxes through them.
    static Dialogs& onScreen();
};

// The standard error box: the message with a full stop appended after a
// character above ".".
void showError(QWidget* parent, const QString& message);

} // namespace lindrel

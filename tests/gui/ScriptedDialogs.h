// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "DesktopOpen.h"
#include "Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <type_traits>

namespace lindrel::test {

// Stands in for every message box and file dialog: records what the program
// shows and answers from a script. An unscripted question is answered No, an
// unscripted choice or file dialog is cancelled.
//
// With `realBoxes` set, message boxes are the program's real modal boxes,
// each running its own event loop as it does for a user, so that focus
// changes and deferred deletes happen while it is open. A timer answers each
// box once it is on screen, from the script, and records the text it shows.
// Choices and file dialogs stay scripted.
class ScriptedDialogs final : public Dialogs {
  public:
    ScriptedDialogs()
    {
        Dialogs::setInstance(this);
        setDesktopOpenHandler([this](const QUrl& url) { opened.push_back(url); });
    }
    ~ScriptedDialogs() override
    {
        Dialogs::setInstance(nullptr);
        setDesktopOpenHandler({});
    }

    void information(QWidget* parent, const QString& text) override
    {
        if (!realBoxes) {
            shown << "info: " + text;
            return;
        }
        answeredOnScreen(parent, "info: ", QMessageBox::Ok,
                         [&] { Dialogs::onScreen().information(parent, text); });
    }
    bool question(QWidget* parent, const QString& text) override
    {
        bool yes = false;
        if (!answers.empty()) {
            yes = answers.front();
            answers.pop_front();
        }
        if (!realBoxes) {
            shown << "question: " + text;
            return yes;
        }
        return answeredOnScreen(parent, "question: ", yes ? QMessageBox::Yes : QMessageBox::No,
                                [&] { return Dialogs::onScreen().question(parent, text); });
    }
    void errorBox(QWidget* parent, const QString& text) override
    {
        if (!realBoxes) {
            shown << "error: " + text;
            return;
        }
        answeredOnScreen(parent, "error: ", QMessageBox::Ok,
                         [&] { Dialogs::onScreen().errorBox(parent, text); });
    }
    std::optional<int> choice(QWidget*, const QString& text, const QStringList& items) override
    {
        shown << "choice: " + text + "\n" + items.join('\n');
        if (choices.empty())
            return std::nullopt;
        const std::optional<int> row = choices.front();
        choices.pop_front();
        return row;
    }
    std::optional<QString> fileDialog(QWidget*, const FileDialogOptions& options) override
    {
        dialogs.push_back(options);
        if (files.empty())
            return std::nullopt;
        const std::optional<QString> file = files.front();
        files.pop_front();
        return file;
    }

    std::optional<QString> askText(QWidget*, const QString& title, const QString& label,
                                   const QString&) override
    {
        shown << "ask: " + title + ": " + label;
        if (texts.empty())
            return std::nullopt;
        const std::optional<QString> text = texts.front();
        texts.pop_front();
        return text;
    }

    // Takes what was shown so far.
    QStringList take()
    {
        QStringList out = shown;
        shown.clear();
        return out;
    }

    bool realBoxes = false;
    QStringList shown;
    std::deque<bool> answers;
    std::deque<std::optional<int>> choices;
    std::deque<std::optional<QString>> files;
    std::deque<std::optional<QString>> texts; // answers to askText
    std::vector<FileDialogOptions> dialogs;
    std::vector<QUrl> opened;

  private:
    // Runs `show`, which brings up a real message box, and clicks `button`
    // of the box from within the box's own event loop, once it is on screen;
    // records the text it shows after `kind`. The box belongs to `parent`.
    template <typename Show>
    std::invoke_result_t<Show> answeredOnScreen(QWidget* parent, const QString& kind,
                                                QMessageBox::StandardButton button, Show show)
    {
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool())
                return;
            box->setProperty("answered", true);
            answerer.stop();
            shown << kind + box->text();
            if (QAbstractButton* b = box->button(button))
                b->click();
        });
        answerer.start(5);
        struct GiveBackTheFocus {
            QPointer<QWidget> parent;
            // As the window manager does when a box closes: the window below
            // it becomes active again, with the focus where it was.
            ~GiveBackTheFocus()
            {
                if (parent && parent->window()->isVisible()) {
                    parent->window()->activateWindow();
                    QCoreApplication::processEvents();
                }
            }
        } giveBack{parent};
        return show();
    }
};

} // namespace lindrel::test

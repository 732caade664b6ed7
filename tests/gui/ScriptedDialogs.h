#pragma once

#include "Dialogs.h"
#include "ShellOpen.h"

#include <QStringList>
#include <QUrl>

#include <deque>

namespace lindrel::test {

// Stands in for every message box and file dialog: records what the program
// shows and answers from a script. An unscripted question is answered No, an
// unscripted file dialog is cancelled.
class ScriptedDialogs final : public Dialogs {
  public:
    ScriptedDialogs()
    {
        Dialogs::setInstance(this);
        setShellOpenHandler([this](const QUrl& url) { opened.push_back(url); });
    }
    ~ScriptedDialogs() override
    {
        Dialogs::setInstance(nullptr);
        setShellOpenHandler({});
    }

    void information(QWidget*, const QString& text) override { shown << "info: " + text; }
    bool question(QWidget*, const QString& text) override
    {
        shown << "question: " + text;
        if (answers.empty())
            return false;
        const bool yes = answers.front();
        answers.pop_front();
        return yes;
    }
    void errorBox(QWidget*, const QString& text) override { shown << "error: " + text; }
    std::optional<QString> fileDialog(QWidget*, const FileDialogOptions& options) override
    {
        dialogs.push_back(options);
        if (files.empty())
            return std::nullopt;
        const std::optional<QString> file = files.front();
        files.pop_front();
        return file;
    }

    // Takes what was shown so far.
    QStringList take()
    {
        QStringList out = shown;
        shown.clear();
        return out;
    }

    QStringList shown;
    std::deque<bool> answers;
    std::deque<std::optional<QString>> files;
    std::vector<FileDialogOptions> dialogs;
    std::vector<QUrl> opened;
};

} // namespace lindrel::test

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "GuiTestUtil.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"

#include "ControlNames.h"
#include "MainWindow.h"
#include "TextPane.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>

namespace lindrel::test {

// What a test of the main window starts from: a temporary folder, the
// scripted boxes and dialogs, and the window, which lists the layouts of a
// folder in the temporary one. A test class derives from it, makes `dir` and
// calls createWindow in its init(), and calls destroyWindow in its cleanup().
class WindowFixture {
  protected:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<MainWindow> window;

    // The dialogs, and the window listing the layouts of `layoutFolder` (a
    // folder in `dir`; empty for `dir` itself).
    void createWindow(const std::string& layoutFolder = std::string())
    {
        // Run by hand as well as by ctest, a test never reads or writes the
        // user's own settings.
        QStandardPaths::setTestModeEnabled(true);
        dialogs = std::make_unique<ScriptedDialogs>();
        window = std::make_unique<MainWindow>(
            q(layoutFolder.empty() ? dir->path() : dir->file(layoutFolder)));
    }

    // The window goes before the dialogs it uses, and both before the folder.
    void destroyWindow()
    {
        window.reset();
        dialogs.reset();
        dir.reset();
    }

    // The window's main controls, found by their names.
    QComboBox* layoutCombo() const { return named<QComboBox>(window.get(), "ComboBox1"); }
    QComboBox* recordFilterCombo() const
    {
        return named<QComboBox>(window.get(), "ComboTypeFilter");
    }
    QPushButton* chooseDataFileButton() const
    {
        return named<QPushButton>(window.get(), "BitBtnLoadTXT");
    }
    QLineEdit* dataFileEdit() const { return named<QLineEdit>(window.get(), "EditFileName"); }
    QLineEdit* recordCountEdit() const { return named<QLineEdit>(window.get(), "EditRecordCount"); }
    QLineEdit* recordTypeEdit() const { return named<QLineEdit>(window.get(), "EditRecordType"); }
    QLabel* statusLabel() const { return named<QLabel>(window.get(), "StatusPanel0"); }
    TextPane* textPane() const { return named<TextPane>(window.get(), "mFile"); }

    // Shows the window and lets its first activation list the layouts.
    void showWindow() { test::showWindow(window.get()); }

    // Waits for the running load, filter or check to end.
    void settle() { test::settle(window.get()); }

    // Select TXT File... answered with `path`, and the load waited for.
    void selectDataFile(const std::string& path)
    {
        dialogs->files = {q(path)};
        QTest::mouseClick(chooseDataFileButton(), Qt::LeftButton);
        settle();
    }

    // Shows the window, chooses the layout at `layoutPath` and opens `dataPath`.
    void openWith(const std::string& layoutPath, const std::string& dataPath)
    {
        showWindow();
        test::choose(layoutCombo(), indexOf(layoutPath));
        settle();
        selectDataFile(dataPath);
    }

    // Where the layout list holds the layout at `path`; -1 when it does not.
    int indexOf(const std::string& path) const
    {
        const auto& paths = window->layoutPaths();
        const auto found = std::find(paths.begin(), paths.end(), path);
        return found == paths.end() ? -1 : int(found - paths.begin());
    }
};

} // namespace lindrel::test

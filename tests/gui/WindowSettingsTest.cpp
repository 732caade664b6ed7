// SPDX-License-Identifier: Apache-2.0
// Where the main window opens and what it remembers between runs: its size
// and place, the splitter, the View toggles, the last layout and data file,
// File > Recent Data Files, the Problems panel's height and the records
// table's column widths. Through the real window on a 1024x768 screen, with
// a settings file of the test's own.
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "ControlNames.h"
#include "MainWindow.h"
#include "ProblemsPanel.h"
#include "RecentFiles.h"
#include "TextPane.h"
#include "WindowSettings.h"

#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <filesystem>
#include <memory>

using namespace lindrel;
using lindrel::test::q;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Plays several runs of the program within one process and checks what the next run finds of the
// one before. init points the settings at a file in the test's folder before the window is made,
// and both outlast the window. endRun leaves through Exit and makes a new window on the same
// folder and settings; restart also shows it and waits for what it opens. Between runs a test may
// read the settings file with stored, delete files, or name files as the command line would. The
// first data file has four lines and the second two, so the pane's line count tells which is
// loaded.
const char* kData = "HTEST\r\nD00100150\r\nD00200075\r\nXline\r\n";
const char* kOtherData = "HNEXT\r\nD00300010\r\n";

// The screen of every test here.
constexpr QSize kScreen(1024, 768);

} // namespace

// QObject has to stay the first base, as moc requires. Each test function and data row starts from
// its own folder and an empty memory, so no test depends on what an earlier one stored.
class WindowSettingsTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    // Both layouts come from ordersLayout and differ in their title alone, so the same data lines
    // and record filter rows suit either.
    std::string layout, otherLayout, data, otherData;
    QString settingsFile;

    // The window's controls, found by their object names.
    QComboBox* layoutList() const { return named<QComboBox>(window.get(), "ComboBox1"); }
    QComboBox* recordFilter() const { return named<QComboBox>(window.get(), "ComboTypeFilter"); }
    QPushButton* selectTxtFileButton() const
    {
        return named<QPushButton>(window.get(), "BitBtnLoadTXT");
    }
    QLineEdit* fileBox() const { return named<QLineEdit>(window.get(), "EditFileName"); }
    QLineEdit* recordCountBox() const { return named<QLineEdit>(window.get(), "EditRecordCount"); }
    TextPane* textPane() const { return named<TextPane>(window.get(), "mFile"); }
    QSplitter* splitter() const { return named<QSplitter>(window.get(), "splitter"); }
    QAction* action(const char* name) const { return named<QAction>(window.get(), name); }
    QMenu* recentMenu() const { return named<QMenu>(window.get(), "MenuRecentFiles"); }
    ProblemsPanel* problemsPanel() const
    {
        return named<ProblemsPanel>(window.get(), "ProblemsPanel");
    }

    // The entries of File > Recent Data Files, as the menu shows them.
    QStringList recentEntries() const
    {
        // The entries are told by object name, MenuRecentFile1 and so on; whatever else the menu
        // holds is left out.
        QStringList texts;
        for (QAction* a : recentMenu()->actions()) {
            if (a->objectName().startsWith(QLatin1String("MenuRecentFile")))
                texts << a->text();
        }
        return texts;
    }
    // entry(1, path) is "&1 " and the path, where the & underlines the digit as the entry's key.
    // The path is filled in last, so a % sign in it is not taken for a placeholder.
    static QString entry(int number, const std::string& path)
    {
        return QStringLiteral("&%1 %2").arg(number).arg(q(path));
    }

    // Sets the answer No for a question the change of layout may bring. If none comes, the No
    // stays queued and answers the next question, unless a test sets `answers` anew.
    void chooseLayout(const std::string& path)
    {
        dialogs->answers = {false};
        test::choose(layoutList(), indexOf(path));
        settle();
    }
    void chooseFilter(int item)
    {
        test::choose(recordFilter(), item);
        settle();
    }
    // Needs a chosen layout: without one the program says so in a box and opens no file dialog,
    // and the path would stay queued for a later dialog.
    void openFile(const std::string& path)
    {
        dialogs->files = {q(path)};
        QTest::mouseClick(selectTxtFileButton(), Qt::LeftButton);
        settle();
    }
    // `number` counts from 1, as the entries and their object names do.
    void chooseRecent(int number)
    {
        action(qPrintable(QStringLiteral("MenuRecentFile%1").arg(number)))->trigger();
        settle();
    }

    // Ends this run as a user does (Exit, Yes) and makes the next run's
    // window on the same folder and settings, not yet shown.
    void endRun()
    {
        dialogs->answers = {true};
        action("MenuExit")->trigger();
        QVERIFY(!window->isVisible());
        // Drops the exit question, so that a test can check that the next run starts without
        // showing any box.
        dialogs->take();
        // The new window is built before the assignment deletes the old, hidden one, so what it
        // reads while being built must have been stored by the time of Exit.
        window = std::make_unique<MainWindow>(q(dir->path()));
    }
    // The next run, shown, with what it opens at start opened.
    void restart()
    {
        endRun();
        showWindow();
        // Lets an opening that was queued when the window was shown begin, so that settle finds it
        // running and waits for its end.
        QCoreApplication::processEvents();
        settle();
    }

    // A key that is absent gives an empty value, which reads as "", 0 or false. Qt shares the
    // values of one file within a process, so a change shows here even before it is written to
    // disk.
    QVariant stored(const QString& key) const
    {
        return QSettings(settingsFile, QSettings::IniFormat).value(key);
    }

  private slots:
    void init()
    {
        dir = std::make_unique<TempDir>();
        layout = dir->file("orders.ldf");
        otherLayout = dir->file("other.ldf");
        data = dir->file("orders.txt");
        otherData = dir->file("second.txt");
        writeFile(layout, test::ordersLayout("Orders"));
        writeFile(otherLayout, test::ordersLayout("Other"));
        writeFile(data, kData);
        writeFile(otherData, kOtherData);
        // Neither this file nor its folder is created here, so each test begins as a first start.
        // It has to be in use before createWindow for the window to remember in it.
        settingsFile = q(dir->file("config/lindrel.conf"));
        useSettingsFile(settingsFile);
        createWindow();
    }

    void cleanup()
    {
        // Lets go of the settings file before the folder that holds it is removed. In test mode an
        // empty name means that nothing is remembered.
        useSettingsFile(QString());
        destroyWindow();
    }

    void startSizeIsFourFifthsOfTheScreenWithinLimits_data()
    {
        QTest::addColumn<QSize>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("1024x768") << QSize(1024, 768) << QSize(819, 614);
        // Fractions are dropped, not rounded: four fifths of 1366 is 1092.8 and gives 1092, and
        // 582.4 gives 582.
        QTest::newRow("1366x728 under a panel") << QSize(1366, 728) << QSize(1092, 582);
        QTest::newRow("large screen: at most 1400x1000") << QSize(2560, 1440) << QSize(1400, 1000);
        // Width and height are limited separately: 3072 is cut to 1400, while 832 is within the
        // limits and stays.
        QTest::newRow("wide and low") << QSize(3840, 1040) << QSize(1400, 832);
        QTest::newRow("800x600: the minimum") << QSize(800, 600) << QSize(720, 524);
        // Both limits at once: the width of 1536 comes down to 1400 and the height of 480 goes up
        // to 524.
        QTest::newRow("each way on its own") << QSize(1920, 600) << QSize(1400, 524);
    }
    void startSizeIsFourFifthsOfTheScreenWithinLimits()
    {
        QFETCH(QSize, available);
        QFETCH(QSize, expected);
        QCOMPARE(startSize(available, QSize(720, 524)), expected);
    }

    void firstStartGivesTheRoomToTheTextPane()
    {
        showWindow();
        QCOMPARE(window->screen()->availableGeometry().size(), kScreen);
        QCOMPARE(window->size(), startSize(kScreen, window->minimumSize()));
        // Makes sure this screen leaves room above the minimum. Otherwise the size check before it
        // would pass for a window that simply opened as small as it can.
        QVERIFY(window->size().width() > window->minimumWidth());
        // The frame is measured, not the inside of the window. One pixel is allowed in all, since
        // the centre of an even size falls between two pixels.
        const QPoint offset =
            window->frameGeometry().center() - window->screen()->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1, %2 off centre").arg(offset.x()).arg(offset.y())));
        // The field table shows ten rows without scrolling, and the text pane
        // has the rest of the height: more than the table.
        auto* grid = named<QTableWidget>(window.get(), "sgCampos");
        // Whole rows that fit: the viewport leaves out the column header, and the division drops a
        // row that is cut off.
        const int rows = grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
        QVERIFY2(rows >= 10 && rows <= 11, qPrintable(QString::number(rows)));
        QVERIFY(textPane()->height() > grid->height());

        // A taller window gives its height to the pane alone.
        const int pane = textPane()->height(), table = grid->height();
        // The 80 pixels must all turn up in the pane. Its height is waited for, and after that the
        // table's can be compared at once.
        window->resize(window->width(), window->height() + 80);
        QTRY_COMPARE(textPane()->height(), pane + 80);
        QCOMPARE(grid->height(), table);
    }

    void nothingIsRememberedInTestModeOrWhenTurnedOff()
    {
        useSettingsFile(QString());
        QVERIFY(QStandardPaths::isTestModeEnabled());
        QVERIFY(!openSettings());
        // Test mode moves the folders of QStandardPaths, so the place it names and the one in the
        // environment can differ; both are looked at.
        const QStringList places = {
            qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/lindrel/lindrel.conf"),
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                QStringLiteral("/lindrel/lindrel.conf")};
        for (const QString& place : places)
            QFile::remove(place);
        // The window from init was made while a settings file was in use, so it is replaced by one
        // made without.
        window = std::make_unique<MainWindow>(q(dir->path()));
        showWindow();
        chooseLayout(layout);
        openFile(data);
        action("MenuRuler")->trigger();
        QCOMPARE(recentEntries(), QStringList{entry(1, data)}); // for this run
        restart();
        QCOMPARE(layoutList()->currentIndex(), -1);
        QCOMPARE(fileBox()->text(), QString());
        // The ruler was switched off before the restart; on again means that the new run started
        // from its default.
        QVERIFY(action("MenuRuler")->isChecked());
        QVERIFY(recentEntries().isEmpty());
        for (const QString& place : places)
            QVERIFY2(!QFile::exists(place), qPrintable(place));

        // Outside test mode, LINDREL_NO_SETTINGS=1 turns it off; without it
        // the desktop's usual file is used.
        QStandardPaths::setTestModeEnabled(false);
        const QByteArray before = qgetenv("LINDREL_NO_SETTINGS");
        qputenv("LINDREL_NO_SETTINGS", "1");
        // The results are kept in variables and checked after the environment and test mode are
        // set back. A check that failed in between would return and leave the following tests
        // outside test mode.
        const bool offByEnvironment = !openSettings();
        qunsetenv("LINDREL_NO_SETTINGS");
        // Opened for its file name alone: no value is set through it.
        const std::unique_ptr<QSettings> usual = openSettings();
        const QString usualFile = usual ? usual->fileName() : QString();
        qputenv("LINDREL_NO_SETTINGS", before);
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(offByEnvironment);
        QVERIFY2(usualFile.endsWith(QLatin1String("/lindrel/lindrel.conf")), qPrintable(usualFile));
    }

    void windowComesBackAsItWasLeft()
    {
        showWindow();
        chooseLayout(layout);
        openFile(data);
        // Kept at once, not only when the program ends.
        QCOMPARE(stored(QStringLiteral("Files/layout")).toString(), q(layout));
        QCOMPARE(stored(QStringLiteral("RecentFiles/1/file")).toString(), q(data));
        action("MenuRuler")->trigger();
        QCOMPARE(stored(QStringLiteral("View/ruler")).toBool(), false);
        // Larger than the minimum and wholly on the screen, ending at 940 across and 680 down, so
        // the next run has no reason to move or shrink it.
        window->setGeometry(QRect(60, 40, 880, 640));
        QTRY_COMPARE(window->geometry(), QRect(60, 40, 880, 640));
        // Pane 1 is the Problems panel, closed here, so the height is shared between panes 0 and
        // 2.
        const int total = splitter()->sizes()[0] + splitter()->sizes()[2];
        splitter()->setSizes({total - 300, 0, 300});
        // Read back rather than assumed, since the splitter may adjust the sizes asked for to what
        // its panes allow.
        const QList<int> sizes = splitter()->sizes();
        const QRect geometry = window->geometry();

        restart();
        QCOMPARE(dialogs->take(), QStringList{});
        QCOMPARE(window->geometry(), geometry);
        QCOMPARE(splitter()->sizes(), sizes);
        QVERIFY(!action("MenuRuler")->isChecked());
        QVERIFY(!textPane()->rulerShown());
        // This toggle was not touched, so it shows that storing one toggle leaves another at its
        // default.
        QVERIFY(action("MenuFieldColours")->isChecked());
        QCOMPARE(layoutList()->currentText(), QStringLiteral("Orders"));
        QCOMPARE(fileBox()->text(), q(data));
        QCOMPARE(textPane()->lineCount(), size_t(4));
        QCOMPARE(recordCountBox()->text(), QStringLiteral("1/4"));
    }

    // An empty argument means that nothing was named. `shownFile` uses the short names that `path`
    // turns into paths, while `chosenLayout` is the title shown in the list.
    void commandLineWinsOverWhatWasRemembered_data()
    {
        QTest::addColumn<QString>("layoutArgument");
        QTest::addColumn<QString>("dataArgument");
        QTest::addColumn<bool>("filesGone");
        QTest::addColumn<QString>("chosenLayout");
        QTest::addColumn<QString>("shownFile");
        QTest::addColumn<int>("lines");
        QTest::newRow("nothing named: the remembered ones") << ""
                                                            << "" << false << "Orders"
                                                            << "orders" << 4;
        QTest::newRow("both named") << "other"
                                    << "second" << false << "Other"
                                    << "second" << 2;
        QTest::newRow("data alone: with the remembered layout") << ""
                                                                << "second" << false << "Orders"
                                                                << "second" << 2;
        // A layout that is named does not bring in the remembered data file, which was opened with
        // another layout.
        QTest::newRow("layout alone: no remembered data") << "other"
                                                          << "" << false << "Other"
                                                          << "" << 0;
        QTest::newRow("remembered files gone: nothing, quietly") << ""
                                                                 << "" << true << ""
                                                                 << "" << 0;
    }
    void commandLineWinsOverWhatWasRemembered()
    {
        QFETCH(QString, layoutArgument);
        QFETCH(QString, dataArgument);
        QFETCH(bool, filesGone);
        QFETCH(QString, chosenLayout);
        QFETCH(QString, shownFile);
        QFETCH(int, lines);
        // "other" gives the second layout and "orders" the first data file; any other name that is
        // not empty gives the second data file.
        auto path = [this](const QString& name) {
            return name.isEmpty()                    ? QString()
                   : name == "other"                 ? q(otherLayout)
                   : name == QLatin1String("orders") ? q(data)
                                                     : q(otherData);
        };
        showWindow();
        chooseLayout(layout);
        openFile(data);
        // endRun and not restart, because the arguments must reach the window before it is shown,
        // and files must be gone before it looks for them.
        endRun();
        if (filesGone) {
            std::filesystem::remove(layout);
            std::filesystem::remove(data);
        }
        window->openAtStart(path(layoutArgument), path(dataArgument));
        showWindow();
        QCoreApplication::processEvents();
        settle();
        QCOMPARE(dialogs->take(), QStringList{});
        QCOMPARE(layoutList()->currentText(), chosenLayout);
        QCOMPARE(fileBox()->text(), path(shownFile));
        QCOMPARE(textPane()->lineCount(), size_t(lines));
    }

    void fileMenuComesFirstAndExitStaysOnTheBar()
    {
        showWindow();
        const QList<QAction*> bar = window->menuBar()->actions();
        QCOMPARE(bar.first()->menu(), named<QMenu>(window.get(), "MenuFile"));
        QCOMPARE(bar.first()->text(), QStringLiteral("File"));
        QCOMPARE(bar.last(), action("MenuExit"));
        QStringList items;
        // The submenu counts as one item, with its title as text, and a separator is written as
        // "-".
        for (QAction* a : named<QMenu>(window.get(), "MenuFile")->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"Select TXT File...", "Recent Data Files", "-", "Exit"}));
        QCOMPARE(action("MenuOpen")->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));

        // Ctrl+O is Select TXT File: it needs a layout, then asks for the file.
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        // The box comes in place of the file dialog. The count of one dialog further down confirms
        // that this first Ctrl+O opened none.
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        chooseLayout(layout);
        dialogs->files = {q(data)};
        QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
        settle();
        QCOMPARE(dialogs->dialogs.size(), size_t(1));
        QCOMPARE(textPane()->lineCount(), size_t(4));

        // The question is answered No, which is also the answer to an unscripted one, so the
        // window stays open.
        action("MenuFileExit")->trigger();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
        QVERIFY(window->isVisible());
    }

    void recentFilesKeepTheFiveNewest()
    {
        showWindow();
        QVERIFY(!recentMenu()->menuAction()->isEnabled());
        chooseLayout(layout);
        std::vector<std::string> files;
        // One file more than the list holds: file1.txt is pushed out, and files[5], opened last,
        // stands first.
        for (int i = 1; i <= 6; ++i) {
            files.push_back(dir->file("file" + std::to_string(i) + ".txt"));
            writeFile(files.back(), kData);
            openFile(files.back());
        }
        QVERIFY(recentMenu()->menuAction()->isEnabled());
        const QStringList newest = {entry(1, files[5]), entry(2, files[4]), entry(3, files[3]),
                                    entry(4, files[2]), entry(5, files[1])};
        QCOMPARE(recentEntries(), newest);
        // Opened again, a file moves to the top, once.
        openFile(files[2]);
        // The order was 6, 5, 4, 3, 2. Opening file3.txt takes it out of fourth place and puts it
        // on top, giving 3, 6, 5, 4, 2, so file2.txt is not pushed out.
        QCOMPARE(recentEntries(),
                 (QStringList{entry(1, files[2]), entry(2, files[5]), entry(3, files[4]),
                              entry(4, files[3]), entry(5, files[1])}));
        // A file that fails to load does not join the list.
        openFile(dir->file("none.txt"));
        QCOMPARE(dialogs->take().size(), 1);
        QCOMPARE(recentEntries().size(), 5);
        QCOMPARE(recentEntries().first(), entry(1, files[2]));

        restart();
        QCOMPARE(recentEntries().first(), entry(1, files[2]));
        QCOMPARE(recentEntries().size(), 5);
        // The next run opens the last file that loaded, not none.txt, which was tried after it.
        QCOMPARE(fileBox()->text(), q(files[2]));
    }

    void recentFileOpensWithItsLayoutAsSelectTxtFileDoes()
    {
        showWindow();
        chooseLayout(layout);
        openFile(data);
        chooseLayout(otherLayout);
        openFile(otherData);
        QCOMPARE(recentEntries(), (QStringList{entry(1, otherData), entry(2, data)}));

        // Row 2 is the first data file. It brings back the layout it was opened with, although the
        // other one is chosen now, and asks nothing.
        chooseRecent(2);
        QCOMPARE(dialogs->take(), QStringList{});
        QCOMPARE(layoutList()->currentText(), QStringLiteral("Orders"));
        QCOMPARE(recordFilter()->count(), 3);
        QCOMPARE(fileBox()->text(), q(data));
        QCOMPARE(textPane()->lineCount(), size_t(4));
        QCOMPARE(recordCountBox()->text(), QStringLiteral("1/4"));
        QCOMPARE(recentEntries(), (QStringList{entry(1, data), entry(2, otherData)}));
        // Select TXT File then starts from the file, as after its own dialog.
        QTest::mouseClick(selectTxtFileButton(), Qt::LeftButton);
        // No file is scripted, so this dialog is cancelled. What counts is the file name it was
        // opened with, which the script recorded.
        QCOMPARE(dialogs->dialogs.back().fileName, q(data));
        // Under a record filter, the file opens through it.
        chooseFilter(2);
        // The list has turned round, so row 2 is now the second file. Its layout is chosen anew,
        // which puts the filter back to the first item: two lines, where the Detail filter would
        // leave one.
        chooseRecent(2);
        QCOMPARE(layoutList()->currentText(), QStringLiteral("Other"));
        QCOMPARE(recordFilter()->currentIndex(), 0); // the layout chosen anew
        QCOMPARE(textPane()->lineCount(), size_t(2));
    }

    void recentFileOpenedWithoutALayoutNeedsOne()
    {
        // Called on the window from init, which has not been shown yet. The data file is named
        // without a layout, and no earlier run has left one.
        window->openAtStart(QString(), q(data));
        showWindow();
        QCoreApplication::processEvents();
        settle();
        QCOMPARE(fileBox()->text(), q(data));
        QCOMPARE(recentEntries(), QStringList{entry(1, data)});
        // The entry was stored without a layout and none is chosen, so there is nothing to read
        // the file with.
        chooseRecent(1);
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
    }

    void vanishedRecentFileLeavesTheListWithTheMessage_data()
    {
        QTest::addColumn<bool>("realBoxes");
        QTest::newRow("scripted box") << false;
        // The real box runs its own event loop in the middle of the failed opening, so deferred
        // deletes can happen before the list is updated; the scripted box returns at once.
        QTest::newRow("real box") << true;
    }
    void vanishedRecentFileLeavesTheListWithTheMessage()
    {
        QFETCH(bool, realBoxes);
        showWindow();
        chooseLayout(layout);
        openFile(data);
        openFile(otherData);
        std::filesystem::remove(data);
        dialogs->realBoxes = realBoxes;
        chooseRecent(2);
        QCOMPARE(dialogs->take(), QStringList{"error: Cannot open file " + q(data) + "."});
        // The entry goes, while the file that was open stays in the pane: opening failed before
        // anything shown was replaced.
        QCOMPARE(recentEntries(), QStringList{entry(1, otherData)});
        QCOMPARE(fileBox()->text(), q(otherData));
        QCOMPARE(textPane()->lineCount(), size_t(2));
        // The shorter list is stored at once, without waiting for Exit.
        QCOMPARE(stored(QStringLiteral("RecentFiles/size")).toInt(), 1);
    }

    void clearForgetsTheRecentFiles()
    {
        showWindow();
        chooseLayout(layout);
        openFile(data);
        openFile(otherData);
        action("MenuClearRecentFiles")->trigger();
        // Gives the menu a chance to finish its change, in case entries are deleted from the event
        // loop, before it is read.
        QCoreApplication::processEvents();
        QVERIFY(recentEntries().isEmpty());
        QVERIFY(!recentMenu()->menuAction()->isEnabled());
        // What is shown stays; the next run starts with the layout alone.
        QCOMPARE(textPane()->lineCount(), size_t(2));
        restart();
        QVERIFY(recentEntries().isEmpty());
        // The layout is stored apart from the list of files, so clearing the list does not forget
        // it.
        QCOMPARE(layoutList()->currentText(), QStringLiteral("Orders"));
        QCOMPARE(fileBox()->text(), QString());
    }

    void problemsPanelKeepsItsHeight()
    {
        showWindow();
        chooseLayout(layout);
        openFile(data);
        action("MenuCheckAllLines")->trigger();
        settle();
        QVERIFY(problemsPanel()->isVisible());
        const QList<int> sizes = splitter()->sizes();
        // Gives the panel 150 pixels and takes the difference from the pane above. The sum stays
        // as it was, so the splitter has nothing to scale and the height is exact.
        splitter()->setSizes({sizes[0] + sizes[1] - 150, 150, sizes[2]});
        QCOMPARE(problemsPanel()->height(), 150);
        // Closed by its button, then checked again: as high as it was.
        QTest::mouseClick(named<QToolButton>(problemsPanel(), "BtnCloseProblems"), Qt::LeftButton);
        QVERIFY(!problemsPanel()->isVisible());
        action("MenuCheckAllLines")->trigger();
        settle();
        QCOMPARE(problemsPanel()->height(), 150);
        // And in the next run.
        restart();
        // The height is remembered, but not that the panel was open; it shows again after the next
        // check.
        QVERIFY(!problemsPanel()->isVisible());
        action("MenuCheckAllLines")->trigger();
        settle();
        QCOMPARE(problemsPanel()->height(), 150);
    }

    void recordsTableKeepsColumnWidthsPerLayoutAndRecordType()
    {
        // The records table of a record type, as Tools > Records Table shows it.
        auto openTable = [this](int filter) {
            chooseFilter(filter);
            action("MenuRecordsTable")->trigger();
            auto* table = named<QWidget>(window.get(), "RecordsTable");
            // QVERIFY returns without a value, so it cannot stand in a lambda that returns the
            // header. The result of the wait is therefore left unused.
            [[maybe_unused]] const bool shown =
                QTest::qWaitFor([table] { return table->isVisible(); });
            return named<QTableView>(table, "RecordsView")->horizontalHeader();
        };
        showWindow();
        chooseLayout(layout);
        openFile(data);
        QHeaderView* header = openTable(2); // Detail: Line, K, Id, Note, Amount
        // Column 2 is Id for a detail and Title for a header. With the same column in both, a
        // width kept by column number alone would show up in the other record type.
        const int idWidth = header->sectionSize(2);
        header->resizeSection(2, idWidth + 77);
        named<QWidget>(window.get(), "RecordsTable")->close();
        // Another record type keeps its own widths.
        const int titleWidth = openTable(1)->sectionSize(2); // Header: Line, K, Title
        QVERIFY(titleWidth != idWidth + 77);
        // Fetched again, since the table was closed and reopened in between and the earlier
        // pointer may no longer be valid.
        header = openTable(2);
        QCOMPARE(header->sectionSize(2), idWidth + 77);

        restart();
        header = openTable(2);
        QCOMPARE(header->sectionSize(2), idWidth + 77);
        // The header's width was not changed by hand, and it too is the same in the next run, next
        // to the widened Id of the details.
        QCOMPARE(openTable(1)->sectionSize(2), titleWidth);
    }
};

// Describes the screen in a file, names that file in the environment and turns test mode on, all
// before QApplication is made, because the platform plugin reads its options at that moment.
// `screenDir` lives until main returns.
int main(int argc, char** argv)
{
    // A screen of 1024x768, as on a small laptop, for the offscreen platform.
    QTemporaryDir screenDir;
    const QString screenFile = screenDir.filePath(QStringLiteral("screen.json"));
    QFile json(screenFile);
    if (!json.open(QIODevice::WriteOnly))
        return 1;
    // The size is taken from kScreen, so the screen that is made and the size the tests expect
    // cannot differ.
    json.write(QStringLiteral("{\"screens\": [{\"name\": \"Laptop\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"logicalDpi\": 96, "
                              "\"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    // Closing writes out what is still buffered; the plugin would otherwise find an incomplete
    // file.
    json.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screenFile.toLocal8Bit());
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    WindowSettingsTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "WindowSettingsTest.moc"

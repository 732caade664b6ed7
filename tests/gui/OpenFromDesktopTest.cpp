// SPDX-License-Identifier: Apache-2.0
// Opening files from outside the window: the program's command line and a
// file dropped on the window.
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "CommandLine.h"
#include "ControlNames.h"
#include "MainWindow.h"
#include "TextPane.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QLineEdit>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

#include <filesystem>
#include <memory>

using namespace lindrel;
using lindrel::test::q;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Four lines here against two in kDefault, so the line count alone tells which file was loaded.
const char* kOrders = "HTEST\r\nD00100150\r\nD00200075\r\nXline\r\n";
const char* kDefault = "HDEFT\r\nD00300010\r\n";

} // namespace

// Each test starts with a folder "list", whose layouts the window offers, a layout in "outside"
// that it does not know, and two data files. The data tables use short names for these files
// because the real paths change with every temporary folder; path() and withPaths() turn the names
// into paths.
class OpenFromDesktopTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    // A test file's path, by the short name the cases use.
    QString path(const QString& name) const
    {
        // An empty name stays empty, meaning that no such file was given. Otherwise it would turn
        // into the path of a file that does not exist.
        if (name.isEmpty())
            return QString();
        // Any other name leads to a path where init() creates nothing. The cases use "data" and
        // "layout" this way: path("data") ends in missing-data.
        const std::string file = name == "listed"    ? "list/orders.ldf"
                                 : name == "outside" ? "outside/extra.ldf"
                                 : name == "orders"  ? "orders.txt"
                                 : name == "default" ? "default.txt"
                                                     : "missing-" + name.toStdString();
        return q(dir->file(file));
    }

    // Replaces each {name} in `texts` by the path of that test file.
    QStringList withPaths(QStringList texts) const
    {
        for (QString& text : texts) {
            // Every name a table may put in braces has to be in this list, or the braces would
            // stay in the expected text. "{default} ?" becomes the path of default.txt followed by
            // " ?".
            for (const char* name : {"listed", "outside", "orders", "default", "data", "layout"})
                text.replace(QStringLiteral("{%1}").arg(QLatin1String(name)),
                             path(QLatin1String(name)));
        }
        return texts;
    }

    // Drags `urls` over the text pane and drops them there, as a file
    // manager does; answers whether the window took the drag.
    bool drop(const QList<QUrl>& urls)
    {
        // Both events only point to the mime data, so it has to outlive them; it lives until the
        // function returns.
        QMimeData mime;
        mime.setUrls(urls);
        // In a scrolling widget the viewport is the child under the mouse pointer, so a real drag
        // reaches it first.
        QWidget* target = textPane()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // A drag that was refused on entering is never followed by a drop, so none is sent.
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        QCoreApplication::processEvents(); // the drop loads after it has ended
        settle();
        return dropped.isAccepted();
    }

  private slots:
    void init()
    {
        dir = std::make_unique<TempDir>();
        // The folders must exist before files are written into them, and all files before the
        // window is created on "list".
        std::filesystem::create_directory(dir->file("list"));
        std::filesystem::create_directory(dir->file("outside"));
        // Only this layout names a default data file. Choosing it can raise the question whether
        // to load that file, while the layout in "outside" stays silent.
        writeFile(dir->file("list/orders.ldf"),
                  test::ordersLayout("Orders", dir->file("default.txt")));
        writeFile(dir->file("outside/extra.ldf"), test::ordersLayout("Extra"));
        writeFile(dir->file("orders.txt"), kOrders);
        writeFile(dir->file("default.txt"), kDefault);
        createWindow("list");
    }

    void cleanup() { destroyWindow(); }

    void commandLineNamesTheFilesToOpen_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("error");
        // Relative paths are expected to come back absolute, resolved against the current
        // directory.
        const QString cwd = QDir::currentPath();
        QTest::newRow("nothing") << QStringList{} << ""
                                 << ""
                                 << "";
        QTest::newRow("data") << QStringList{"/d/a.txt"} << ""
                              << "/d/a.txt"
                              << "";
        QTest::newRow("relative data") << QStringList{"a.txt"} << "" << cwd + "/a.txt"
                                       << "";
        QTest::newRow("layout and data")
            << QStringList{"--layout", "/l/x.ldf", "/d/a.txt"} << "/l/x.ldf"
            << "/d/a.txt"
            << "";
        QTest::newRow("short option, relative layout")
            << QStringList{"-l", "x.ldf"} << cwd + "/x.ldf"
            << ""
            << "";
        // Options may follow the data file, and the path may be joined to the option by an equals
        // sign.
        QTest::newRow("layout after data")
            << QStringList{"/d/a.txt", "--layout=/l/x.ldf"} << "/l/x.ldf"
            << "/d/a.txt"
            << "";
        QTest::newRow("two data files") << QStringList{"a.txt", "b.txt"} << ""
                                        << ""
                                        << "Only one data file can be opened at a time.";
        QTest::newRow("layout without a path") << QStringList{"--layout"} << ""
                                               << ""
                                               << "Missing value after '--layout'.";
        // An empty path differs from an absent one: the option has a value here, so the parser
        // accepts it and the refusal has to come from readStartFiles().
        QTest::newRow("empty layout path") << QStringList{"--layout", ""} << ""
                                           << ""
                                           << "The layout's path is empty.";
        QTest::newRow("unknown option") << QStringList{"--colour"} << ""
                                        << ""
                                        << "Unknown option 'colour'.";
    }
    void commandLineNamesTheFilesToOpen()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, layout);
        QFETCH(QString, data);
        QFETCH(QString, error);
        // A new parser for each row, so no option or value from an earlier row is left in it.
        QCommandLineParser parser;
        describeCommandLine(parser);
        QString reason;
        // The parser takes the first entry for the program's name and skips it, so a name has to
        // come before the arguments under test.
        const std::optional<StartFiles> files =
            readStartFiles(parser, QStringList{"lindrel"} + arguments, reason);
        QCOMPARE(reason, error);
        // Files come back exactly when there is no error text, so a caller can rely on either one.
        QCOMPARE(files.has_value(), error.isEmpty());
        if (files) {
            QCOMPARE(files->layoutPath, layout);
            QCOMPARE(files->dataPath, data);
        }
    }

    // The program itself: the texts that end it print without a window.
    void programPrintsHelpVersionAndUsageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Help and version end with status 0 and write to standard output only; a usage error ends
        // with 1 and writes to standard error only.
        QTest::newRow("--help") << QStringList{"--help"} << 0 << "--layout <LAYOUT>"
                                << "";
        QTest::newRow("-h") << QStringList{"-h"} << 0 << "[DATA]"
                            << "";
        QTest::newRow("--version")
            << QStringList{"--version"} << 0 << "Lindrel " LINDREL_VERSION "\n"
            << "";
        QTest::newRow("two data files") << QStringList{"a", "b"} << 1 << ""
                                        << "Only one data file can be opened at a time.";
    }
    void programPrintsHelpVersionAndUsageErrors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess program;
        program.start(QStringLiteral(LINDREL_PROGRAM), arguments);
        // A program that opened its window instead of ending would run into this limit and fail
        // the test.
        QVERIFY(program.waitForFinished(30000));
        // The exit code has a meaning only after a normal exit, so this is checked first.
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QString stdOut = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(program.readAllStandardError());
        // Every text contains the empty string, so an empty expectation is compared as a whole:
        // the stream must have stayed silent.
        if (out.isEmpty())
            QCOMPARE(stdOut, QString());
        else
            QVERIFY2(stdOut.contains(out), qPrintable(stdOut));
        // The message is followed by an empty line and the usage text, so the user sees the
        // correct form along with the error.
        if (err.isEmpty())
            QCOMPARE(stdErr, QString());
        else
            QVERIFY2(stdErr.contains(err + "\n\nUsage:") && stdErr.contains("[DATA]"),
                     qPrintable(stdErr));
    }

    // `layout` and `data` name test files ("missing" for a file that is not
    // there); the layout in the list offers default.txt as its data.
    void commandLineOpensItsFilesOnceTheWindowShows_data()
    {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("data");
        // The replies to the yes/no questions, in the order in which they are asked.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QString>("chosenLayout");
        QTest::addColumn<QString>("fileBox");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("realBoxes");
        // The layout has a default data file, but data was named as well, so no question may
        // appear.
        QTest::newRow("listed layout and data, no default offered")
            << "listed"
            << "orders" << QList<bool>{} << QStringList{} << "Orders"
            << "{orders}" << 4 << false;
        QTest::newRow("layout from another folder joins the list")
            << "outside"
            << "orders" << QList<bool>{} << QStringList{} << "Extra"
            << "{orders}" << 4 << false;
        QTest::newRow("data alone") << ""
                                    << "orders" << QList<bool>{} << QStringList{} << ""
                                    << "{orders}" << 4 << false;
        QTest::newRow("layout alone offers its default data")
            << "listed"
            << "" << QList<bool>{true}
            << QStringList{"question: Load default data file:\n\n{default} ?"} << "Orders"
            << "{default}" << 2 << false;
        // The path stays in the file box although nothing could be loaded, and the layout is
        // chosen all the same.
        QTest::newRow("missing data file, as Select TXT File says it")
            << "listed"
            << "data" << QList<bool>{} << QStringList{"error: Cannot open file {data}."} << "Orders"
            << "{data}" << 0 << false;
        QTest::newRow("missing layout still opens the data")
            << "layout"
            << "orders" << QList<bool>{} << QStringList{"error: Cannot open file {layout}."} << ""
            << "{orders}" << 4 << false;
        // The last two rows repeat earlier cases with realBoxes set; the outcome has to be the
        // same.
        QTest::newRow("real box: the default offered")
            << "listed"
            << "" << QList<bool>{true}
            << QStringList{"question: Load default data file:\n\n{default} ?"} << "Orders"
            << "{default}" << 2 << true;
        QTest::newRow("real box: missing layout")
            << "layout"
            << "orders" << QList<bool>{} << QStringList{"error: Cannot open file {layout}."} << ""
            << "{orders}" << 4 << true;
    }
    void commandLineOpensItsFilesOnceTheWindowShows()
    {
        QFETCH(QString, layout);
        QFETCH(QString, data);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, shown);
        QFETCH(QString, chosenLayout);
        QFETCH(QString, fileBox);
        QFETCH(int, lines);
        QFETCH(bool, realBoxes);
        // Boxes and answers have to be ready before the window shows, because the files open right
        // after that and may ask at once.
        dialogs->realBoxes = realBoxes;
        dialogs->answers.assign(answers.begin(), answers.end());
        // Only hands over the paths; the files are opened after the window has been shown, which
        // the empty pane in the next check confirms.
        window->openAtStart(path(layout), path(data));
        QCOMPARE(textPane()->lineCount(), size_t(0)); // nothing before the window shows

        showWindow();
        QCoreApplication::processEvents(); // the files open after the first activation
        settle();
        // The list must match as a whole, so an extra box fails the case as much as an absent one.
        QCOMPARE(dialogs->take(), withPaths(shown));
        QCOMPARE(layoutCombo()->currentText(), chosenLayout);
        QCOMPARE(dataFileEdit()->text(), withPaths({fileBox})[0]);
        QCOMPARE(textPane()->lineCount(), size_t(lines));
        if (lines > 0)
            QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/%1").arg(lines));
        if (!chosenLayout.isEmpty())
            QCOMPARE(recordFilterCombo()->count(), 3);

        // Refresh List keeps a layout that the command line added.
        const int listed = layoutCombo()->count();
        // The count is taken before the click, so a layout from outside the listed folder must
        // survive the refresh.
        QTest::mouseClick(named<QPushButton>(window.get(), "BitBtnRefresh"), Qt::LeftButton);
        QCOMPARE(layoutCombo()->count(), listed);
        // One layout lies in the listed folder. Only the one from "outside" adds a second; a
        // layout that could not be opened adds none.
        QCOMPARE(layoutCombo()->count(), layout == "outside" ? 2 : 1);
    }

    void droppedFileLoadsAsSelectTxtFileDoes_data()
    {
        QTest::addColumn<bool>("realBoxes");
        QTest::newRow("scripted boxes") << false;
        QTest::newRow("real boxes") << true;
    }
    void droppedFileLoadsAsSelectTxtFileDoes()
    {
        QFETCH(bool, realBoxes);
        dialogs->realBoxes = realBoxes;
        showWindow();
        const QUrl orders = QUrl::fromLocalFile(path("orders"));
        // The window takes the drag even without a layout, and only then tells the user to select
        // one first.
        QVERIFY(drop({orders}));
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        QCOMPARE(textPane()->lineCount(), size_t(0));

        // Declines the default data file that the layout offers, so the pane is filled by the drop
        // alone.
        dialogs->answers = {false};
        test::choose(layoutCombo(), 0);
        settle();
        // Drops the question from the record, so the next check sees only boxes caused by the
        // drop.
        dialogs->take();
        QVERIFY(drop({orders}));
        QVERIFY(dialogs->take().isEmpty());
        QCOMPARE(dataFileEdit()->text(), path("orders"));
        QCOMPARE(textPane()->lineCount(), size_t(4));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));

        // The next Select TXT File starts from the dropped file.
        QTest::mouseClick(chooseDataFileButton(), Qt::LeftButton);
        QCOMPARE(dialogs->dialogs.back().fileName, path("orders"));

        // A missing file fails as Select TXT File's does, keeping the lines.
        QVERIFY(drop({QUrl::fromLocalFile(path("data"))}));
        QCOMPARE(dialogs->take(), QStringList{"error: Cannot open file " + path("data") + "."});
        QCOMPARE(textPane()->lineCount(), size_t(4));
    }

    void dragOfOtherThanOneLocalFileIsRefused_data()
    {
        QTest::addColumn<QList<QUrl>>("urls");
        // The window opens one data file at a time, so two files are refused together instead of
        // one of them being picked.
        QTest::newRow("two files")
            << QList<QUrl>{QUrl::fromLocalFile("/tmp/a.txt"), QUrl::fromLocalFile("/tmp/b.txt")};
        QTest::newRow("a web address") << QList<QUrl>{QUrl("https://example.org/a.txt")};
        QTest::newRow("no file") << QList<QUrl>{};
    }
    void dragOfOtherThanOneLocalFileIsRefused()
    {
        QFETCH(QList<QUrl>, urls);
        showWindow();
        // Refused while the drag enters, so no drop is sent, no box appears and the file box stays
        // empty.
        QVERIFY(!drop(urls));
        QVERIFY(dialogs->take().isEmpty());
        QCOMPARE(dataFileEdit()->text(), QString());
    }
};

QTEST_MAIN(OpenFromDesktopTest)
#include "OpenFromDesktopTest.moc"

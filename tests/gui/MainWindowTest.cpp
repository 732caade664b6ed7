#include "RecordingAutomation.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"

#include "LayoutEditor.h"
#include "MainWindow.h"
#include "TextPane.h"
#include "Widgets.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <memory>

using namespace lindrel;
using lindrel::test::ScriptedDialogs;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

std::string layoutText(const std::string& defaultData)
{
    return test::ordersLayout(" Orders ", defaultData);
}

const char* kData = "HTEST\r\nD00100150\r\nD00200075\r\nXline\r\n";

QString q(const std::string& s)
{
    return QString::fromStdString(s);
}

void choose(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<TempDir> dir;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<MainWindow> window;
    std::string layout, data;

    // The window's controls, found by their names.
    QPushButton* BitBtnLoadTXT() const { return named<QPushButton>(window.get(), "BitBtnLoadTXT"); }
    QPushButton* BitBtnRefresh() const { return named<QPushButton>(window.get(), "BitBtnRefresh"); }
    QComboBox* ComboBox1() const { return named<QComboBox>(window.get(), "ComboBox1"); }
    QComboBox* ComboTypeFilter() const { return named<QComboBox>(window.get(), "ComboTypeFilter"); }
    QLineEdit* EditFileName() const { return named<QLineEdit>(window.get(), "EditFileName"); }
    QLineEdit* EditRecordCount() const { return named<QLineEdit>(window.get(), "EditRecordCount"); }
    QLineEdit* EditRecordType() const { return named<QLineEdit>(window.get(), "EditRecordType"); }
    QLabel* Label1() const { return named<QLabel>(window.get(), "Label1"); }
    QLabel* LabelTypeFilter() const { return named<QLabel>(window.get(), "LabelTypeFilter"); }
    QAction* MenuExit() const { return named<QAction>(window.get(), "MenuExit"); }
    QMenu* MenuExportData() const { return named<QMenu>(window.get(), "MenuExportData"); }
    QAction* MenuExportHtml() const { return named<QAction>(window.get(), "MenuExportHtml"); }
    QAction* MenuExportXls() const { return named<QAction>(window.get(), "MenuExportXls"); }
    QAction* MenuHelp2() const { return named<QAction>(window.get(), "MenuHelp2"); }
    QAction* MenuValidateData() const { return named<QAction>(window.get(), "MenuValidateData"); }
    QLabel* StatusPanel0() const { return named<QLabel>(window.get(), "StatusPanel0"); }
    TextPane* mFile() const { return named<TextPane>(window.get(), "mFile"); }
    QTableWidget* sgCampos() const { return named<QTableWidget>(window.get(), "sgCampos"); }

    // Shows the window and lets its first activation list the layouts.
    void showWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(ComboBox1()->count() > 0);
    }

    int indexOf(const QString& path)
    {
        const auto& paths = window->layoutPaths();
        for (size_t i = 0; i < paths.size(); ++i)
            if (q(paths[i]) == path)
                return int(i);
        return -1;
    }

    // Chooses the test layout (answering No to its default data file) and
    // opens the data file.
    void openData()
    {
        dialogs->answers = {false};
        choose(ComboBox1(), indexOf(q(layout)));
        dialogs->files = {q(data)};
        QTest::mouseClick(BitBtnLoadTXT(), Qt::LeftButton);
        dialogs->take();
    }

    QString cell(int row, int column)
    {
        QTableWidgetItem* item = sgCampos()->item(row, column);
        return item ? item->text() : QString();
    }

  private slots:
    void init()
    {
        dir = std::make_unique<TempDir>();
        layout = dir->file("orders.ldf");
        data = dir->file("orders.txt");
        writeFile(layout, layoutText(""));
        writeFile(data, kData);
        dialogs = std::make_unique<ScriptedDialogs>();
        window = std::make_unique<MainWindow>(q(dir->path()));
    }

    void cleanup()
    {
        window.reset();
        dialogs.reset();
        dir.reset();
    }

    void startsWithItsCaptionsAndAnEmptyView()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        QCOMPARE(BitBtnRefresh()->text(), QStringLiteral("Refresh List"));
        QCOMPARE(BitBtnLoadTXT()->text(), QStringLiteral("Select TXT File"));
        QCOMPARE(LabelTypeFilter()->text(), QStringLiteral("Record Filter:"));
        QCOMPARE(Label1()->text(), QStringLiteral("Layout:"));
        QCOMPARE(MenuExportData()->title(), QStringLiteral("Exporta Data"));
        QCOMPARE(MenuExit()->text(), QStringLiteral("Exit"));
        QCOMPARE(window->menuBar()->actions().last(), MenuExit());
        QCOMPARE(sgCampos()->horizontalHeaderItem(2)->text(), QStringLiteral("Value"));
        QCOMPARE(sgCampos()->rowCount(), 2);
        QCOMPARE(ComboBox1()->count(), 0); // filled at the first activation
        QCOMPARE(ComboTypeFilter()->currentIndex(), -1);
        QVERIFY(dialogs->take().isEmpty());
    }

    void minimumResolutionRule_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<bool>("warns");
        QTest::newRow("1024x600") << QSize(1024, 600) << false;
        QTest::newRow("800x600") << QSize(800, 600) << false;
        QTest::newRow("800x599") << QSize(800, 599) << true;
        QTest::newRow("799x600") << QSize(799, 600) << true;
    }
    void minimumResolutionRule()
    {
        QFETCH(QSize, screen);
        QFETCH(bool, warns);
        QCOMPARE(screenTooSmall(screen), warns);
    }

    void layoutListIsFilledOnFirstActivationAndByRefresh()
    {
        writeFile(dir->file("b.LDF"), "[Other]\r\n");
        showWindow();
        QCOMPARE(ComboBox1()->count(), 2);
        QCOMPARE(ComboBox1()->itemText(indexOf(q(layout))), QStringLiteral("Orders"));
        QCOMPARE(ComboBox1()->currentIndex(), -1);

        writeFile(dir->file("c.ldf"), "[Master]\r\nLayoutTitle=Third\r\n");
        window->activateWindow();
        QCOMPARE(ComboBox1()->count(), 2);
        QTest::mouseClick(BitBtnRefresh(), Qt::LeftButton);
        QCOMPARE(ComboBox1()->count(), 3);
        QCOMPARE(ComboBox1()->currentIndex(), -1);
    }

    void tabMovesBetweenTheTwoListsOnly()
    {
        showWindow();
        ComboBox1()->setFocus();
        QTest::keyClick(ComboBox1(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ComboTypeFilter());
        QTest::keyClick(ComboTypeFilter(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), ComboBox1());
    }

    void choosingALayoutFillsTheRecordFilter()
    {
        showWindow();
        choose(ComboBox1(), indexOf(q(layout)));
        QCOMPARE(ComboTypeFilter()->count(), 3);
        QCOMPARE(ComboTypeFilter()->itemText(0), QStringLiteral("No Filter"));
        QCOMPARE(ComboTypeFilter()->itemText(2), QStringLiteral("Detail"));
        QCOMPARE(ComboTypeFilter()->currentIndex(), 0);
        // No data yet: the empty caret line shows as the first record type.
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("1/0"));
        QCOMPARE(EditRecordType()->text(), QStringLiteral("Header"));
        QVERIFY(dialogs->take().isEmpty()); // no default data file: no question
    }

    void defaultDataFileIsOffered_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes loads it") << true;
        QTest::newRow("no keeps what is loaded") << false;
    }
    void defaultDataFileIsOffered()
    {
        QFETCH(bool, yes);
        writeFile(layout, layoutText(data));
        showWindow();
        dialogs->answers = {yes};
        choose(ComboBox1(), indexOf(q(layout)));
        QCOMPARE(dialogs->take(),
                 QStringList{"question: Load default data file:\n\n" + q(data) + " ?"});
        QCOMPARE(EditFileName()->text(), yes ? q(data) : QString());
        QCOMPARE(mFile()->lineCount(), size_t(yes ? 4 : 0));

        // Asked again only while the path is not already the data file.
        dialogs->answers = {true};
        choose(ComboBox1(), indexOf(q(layout)));
        QCOMPARE(dialogs->take().size(), yes ? 0 : 1);
        QCOMPARE(mFile()->lineCount(), size_t(4));
    }

    void openingADataFileShowsTheFirstRecord()
    {
        showWindow();
        openData();
        QCOMPARE(EditFileName()->text(), q(data));
        QCOMPARE(mFile()->lineCount(), size_t(4));
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("1/4"));
        QCOMPARE(EditRecordType()->text(), QStringLiteral("Header"));
        QCOMPARE(sgCampos()->rowCount(), 2);
        QCOMPARE(cell(1, 1), QStringLiteral("Title:"));
        QCOMPARE(cell(1, 2), QStringLiteral("TEST"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
    }

    void caretMovesRefreshTheDetailView()
    {
        showWindow();
        openData();
        QTest::keyClick(mFile(), Qt::Key_Down);
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("2/4"));
        QCOMPARE(EditRecordType()->text(), QStringLiteral("Detail"));
        QCOMPARE(sgCampos()->rowCount(), 4);
        QCOMPARE(cell(3, 0), QStringLiteral("4"));
        QCOMPARE(cell(3, 2), QStringLiteral("001.50"));
        QCOMPARE(cell(2, 1), QStringLiteral("Note:"));
        QCOMPARE(cell(2, 2), QString()); // a row without a width shows no value

        // A line that matches nothing is shown as the first record type.
        const int lineHeight = mFile()->fontMetrics().height();
        QTest::mouseClick(mFile()->viewport(), Qt::LeftButton, {}, QPoint(5, 3 * lineHeight + 2));
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("4/4"));
        QCOMPARE(EditRecordType()->text(), QStringLiteral("Header"));
        QCOMPARE(cell(1, 2), QStringLiteral("line"));

        // Ctrl+End: the empty position after the final line break.
        QTest::keyClick(mFile(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("5/4"));
        QCOMPARE(cell(1, 2), QString());
    }

    void selectionStartDecidesTheRecordAndSurvivesLeavingThePane()
    {
        showWindow();
        openData();
        mFile()->setCaret({2, 3});
        QTest::keyClick(mFile(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("2/4"));
        QCOMPARE(mFile()->selectedText(), QStringLiteral("100150\r\nD00").remove('\r'));
        mFile()->setFocus();
        ComboTypeFilter()->setFocus(); // the pane loses the focus
        QCOMPARE(mFile()->selectionStart(), (TextPane::Position{1, 3}));
        QCOMPARE(mFile()->selectedText(), QStringLiteral("1"));
    }

    void selectTxtFileNeedsALayout()
    {
        showWindow();
        QTest::mouseClick(BitBtnLoadTXT(), Qt::LeftButton);
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        QVERIFY(dialogs->dialogs.empty());

        openData();
        QTest::mouseClick(BitBtnRefresh(), Qt::LeftButton);
        QTest::mouseClick(BitBtnLoadTXT(), Qt::LeftButton);
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        QCOMPARE(ComboTypeFilter()->count(), 3); // the old layout stays loaded
    }

    void cancelledOpenDialogChangesNothing()
    {
        showWindow();
        openData();
        QTest::mouseClick(BitBtnLoadTXT(), Qt::LeftButton);
        QCOMPARE(EditFileName()->text(), q(data));
        QCOMPARE(mFile()->lineCount(), size_t(4));
        QCOMPARE(dialogs->dialogs.back().fileName, q(data)); // the last name is offered
    }

    void failedLoadKeepsThePaneAndReportsThePath()
    {
        showWindow();
        openData();
        const QString missing = q(dir->file("missing.txt"));
        dialogs->files = {missing};
        QTest::mouseClick(BitBtnLoadTXT(), Qt::LeftButton);
        QCOMPARE(dialogs->take(), QStringList{"error: Cannot open file " + missing + "."});
        QCOMPARE(EditFileName()->text(), missing);
        QCOMPARE(mFile()->lineCount(), size_t(4));
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("1/4"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(window->loadedText().lineCount(), size_t(0));
        // The next filter works on the now empty text.
        choose(ComboTypeFilter(), 0);
        QCOMPARE(mFile()->lineCount(), size_t(0));
    }

    void recordFilterNarrowsThePane()
    {
        showWindow();
        openData();
        choose(ComboTypeFilter(), 2);
        QCOMPARE(mFile()->lineCount(), size_t(2));
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("3/2"));
        // Lines that match no record type belong to the first.
        choose(ComboTypeFilter(), 1);
        QCOMPARE(mFile()->lineCount(), size_t(2));
        QCOMPARE(QString::fromLatin1(mFile()->lineText(1).data(), 5), QStringLiteral("Xline"));
        choose(ComboTypeFilter(), 0);
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("1/4"));
        // A new file keeps the filter chosen.
        choose(ComboTypeFilter(), 2);
        writeFile(data, "D00900001\r\n");
        dialogs->files = {q(data)};
        QTest::mouseClick(BitBtnLoadTXT(), Qt::LeftButton);
        QCOMPARE(mFile()->lineCount(), size_t(1));
    }

    void filterErrorEmptiesThePane()
    {
        writeFile(layout, "[Master]\r\nRecordTypeCount=2\r\n"
                          "RecordType001-ConditionField=K\r\nRecordType001-ConditionValue=Q\r\n"
                          "RecordType001-FieldCount=2\r\nRecordType001-Field001-Name=A\r\n"
                          "RecordType001-Field001-Size=x\r\nRecordType001-Field002-Name=K\r\n"
                          "RecordType001-Field002-Size=1\r\n");
        showWindow();
        openData();
        QCOMPARE(dialogs->take(), QStringList());
        choose(ComboTypeFilter(), 2);
        QCOMPARE(dialogs->take(), QStringList{"error: 'x' is not a valid integer value."});
        QCOMPARE(mFile()->lineCount(), size_t(0));
        QVERIFY(mFile()->isVisible());
    }

    void badCountKeepsTheOldFilterEntries()
    {
        showWindow();
        openData();
        writeFile(layout, "[Master]\r\nRecordTypeCount=abc\r\n");
        choose(ComboBox1(), indexOf(q(layout)));
        QCOMPARE(dialogs->take(), QStringList{"error: 'abc' is not a valid integer value."});
        QCOMPARE(ComboTypeFilter()->count(), 3);
        QVERIFY(window->recordTypes().empty());
        QCOMPARE(mFile()->lineCount(), size_t(4)); // the view stays
    }

    void layoutWithoutRecordTypesShowsTheCountOnly()
    {
        writeFile(layout, "[Master]\r\nLayoutTitle=Empty\r\nRecordTypeCount=0\r\n");
        showWindow();
        openData();
        QCOMPARE(EditRecordCount()->text(), QStringLiteral("1/4"));
        QCOMPARE(EditRecordType()->text(), QString());
        QCOMPARE(sgCampos()->rowCount(), 0);
        MenuValidateData()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"error: The layout has no record types."});
    }

    void validateDataReportsTheFirstWrongLine()
    {
        writeFile(layout, "[Master]\r\nRecordTypeCount=1\r\nRecordType001-ConditionField=K\r\n"
                          "RecordType001-FieldCount=2\r\nRecordType001-Field001-Name=K\r\n"
                          "RecordType001-Field001-Size=1\r\nRecordType001-Field002-Name=V\r\n"
                          "RecordType001-Field002-Size=8\r\n");
        showWindow();
        openData();
        MenuValidateData()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: Incorrect length at record 1"});
        writeFile(data, "D00100150\r\nD00200075\r\n");
        dialogs->files = {q(data)};
        QTest::mouseClick(BitBtnLoadTXT(), Qt::LeftButton);
        MenuValidateData()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: All records are OK!"});
        QVERIFY(!QApplication::overrideCursor());
    }

    void windowStretchesPaneAndGridOnly()
    {
        showWindow();
        const QSize base = window->size();
        const QRect fileBefore = mFile()->geometry();
        const QRect gridBefore = sgCampos()->geometry();
        const int valueWidthBefore = sgCampos()->columnWidth(2);
        const QSize buttonBefore = BitBtnLoadTXT()->size();
        window->resize(base.width() + 100, base.height() + 50);
        QTRY_COMPARE(mFile()->width(), fileBefore.width() + 100);
        QCOMPARE(mFile()->height(), fileBefore.height());
        QCOMPARE(sgCampos()->size(), gridBefore.size() + QSize(100, 50));
        QCOMPARE(sgCampos()->pos(), gridBefore.topLeft());
        QCOMPARE(sgCampos()->columnWidth(2), valueWidthBefore + 100);
        QCOMPARE(sgCampos()->columnWidth(1), 138);
        QCOMPARE(BitBtnLoadTXT()->size(), buttonBefore);

        // Never smaller than at creation, each direction on its own.
        window->resize(base.width() - 135, base.height() + 140);
        QTRY_COMPARE(window->size(), QSize(base.width(), base.height() + 140));
        window->resize(base.width() + 165, base.height() - 160);
        QTRY_COMPARE(window->size(), QSize(base.width() + 165, base.height()));
    }

    void closingAsksFirst()
    {
        showWindow();
        openData();
        window->close();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
        QVERIFY(window->isVisible());
        QCOMPARE(mFile()->lineCount(), size_t(4));
        dialogs->answers = {true};
        MenuExit()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
        QVERIFY(!window->isVisible());
    }

    void exitAsksTheLayoutEditorFirst()
    {
        LayoutEditor editor(window.get());
        window->setLayoutEditor(&editor);
        showWindow();
        named<QLineEdit>(&editor, "EditLayoutTitle")->setText(QStringLiteral("unsaved")); // hidden
        dialogs->answers = {false, false};
        MenuExit()->trigger();
        QCOMPARE(dialogs->take(), (QStringList{"question: Exit without saving changes?",
                                               "question: Do you really want to exit?"}));
        QVERIFY(window->isVisible());
        editor.startNewLayout(); // nothing unsaved: only the main question
        MenuExit()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
    }

    void htmlExportNeedsARecordFilter()
    {
        showWindow();
        MenuExportHtml()->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
        openData();
        MenuExportHtml()->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
        QVERIFY(dialogs->dialogs.size() == 1); // only the open dialog
    }

    void htmlExportWritesAndOpensTheFile()
    {
        showWindow();
        openData();
        choose(ComboTypeFilter(), 2);
        const QString target = q(dir->file("out.html"));
        dialogs->files = {target};
        MenuExportHtml()->trigger();
        const FileDialogOptions& o = dialogs->dialogs.back();
        QVERIFY(o.save);
        QCOMPARE(o.fileName, q(dir->file("orders.html")));
        QCOMPARE(o.defaultSuffix, QStringLiteral("html"));
        QCOMPARE(
            test::readFile(target.toStdString()),
            std::string("<table border=1>\r\n<tr><td>K<td>Id<td>Amount\r\n"
                        "<tr><td>D<td>001<td>00150\r\n<tr><td>D<td>002<td>00075\r\n</table>\r\n"));
        QCOMPARE(dialogs->opened.size(), size_t(1));
        QCOMPARE(dialogs->opened[0], QUrl::fromLocalFile(target));

        dialogs->files = {q(dir->file("no/such/folder.html"))};
        MenuExportHtml()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: Error creating HTML file!"});
        QCOMPARE(dialogs->opened.size(), size_t(1));
    }

    void workbookExportNeedsARecordFilter()
    {
        showWindow();
        openData();
        MenuExportXls()->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
    }

    void workbookExportShowsProgressAndOpensTheWorkbook()
    {
        std::string lines;
        for (int i = 0; i < 25; ++i)
            lines += "D00" + std::to_string(i % 10) + "00150\r\n";
        writeFile(data, lines);
        showWindow();
        openData();
        choose(ComboTypeFilter(), 2);
        QStringList progress;
        {
            test::RecordingAutomation recorder;
            recorder.onCall = [&](const std::string&) {
                const QString shown = StatusPanel0()->text();
                if (progress.isEmpty() || progress.last() != shown)
                    progress << shown;
            };
            dialogs->files = {q(dir->file("book.xlsx"))};
            MenuExportXls()->trigger();
            QCOMPARE(recorder.log.back(), std::string("Application.Quit call"));
            // Blank-width rows keep their column: Amount is field 4.
            QVERIFY(std::find(recorder.log.begin(), recorder.log.end(), "Cells.Item get 26 4") !=
                    recorder.log.end());
        }
        QCOMPARE(dialogs->dialogs.back().fileName, q(dir->file("orders.xlsx")));
        QCOMPARE(progress, (QStringList{" ", " 0 records exported", " 10 records exported",
                                        " 20 records exported"}));
        QCOMPARE(StatusPanel0()->text(), QStringLiteral(" "));
        QVERIFY(window->statusBar()->styleSheet().isEmpty());
        QCOMPARE(dialogs->opened.size(), size_t(1));
        QVERIFY(dialogs->take().isEmpty());

        // The program's own spreadsheet application writes the file.
        dialogs->files = {q(dir->file("real.xlsx"))};
        MenuExportXls()->trigger();
        QVERIFY(std::filesystem::file_size(dir->file("real.xlsx")) > 0);
        QCOMPARE(dialogs->opened.size(), size_t(2));
    }

    void workbookExportWithoutTheSpreadsheetApplication()
    {
        showWindow();
        openData();
        choose(ComboTypeFilter(), 2);
        automation::unregisterClass("excel.application");
        dialogs->files = {q(dir->file("none.xlsx"))};
        MenuExportXls()->trigger();
        automation::registerClass("excel.application",
                                  [] { return automation::newSpreadsheetApplication(); });
        const QStringList shown = dialogs->take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].startsWith(
            "error: There is no application registered as \"excel.application\""));
        QVERIFY(!std::filesystem::exists(dir->file("none.xlsx")));
        QVERIFY(dialogs->opened.empty());
        QCOMPARE(StatusPanel0()->text(), QStringLiteral(" "));
    }

    void helpOpensTheManual()
    {
        MenuHelp2()->trigger();
        QCOMPARE(dialogs->opened.size(), size_t(1));
        QCOMPARE(dialogs->opened[0].scheme(), QStringLiteral("https"));
        QCOMPARE(dialogs->opened[0].path(), QStringLiteral("/v3/eng/lindrel/help.php"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

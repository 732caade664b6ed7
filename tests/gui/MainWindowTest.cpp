#include "RecordingAutomation.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"

#include "MainWindow.h"
#include "TextPane.h"
#include "LayoutEditor.h"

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

    // Shows the window and lets its first activation list the layouts.
    void showWindow()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QTRY_VERIFY(window->ComboBox1->count() > 0);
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
        choose(window->ComboBox1, indexOf(q(layout)));
        dialogs->files = {q(data)};
        QTest::mouseClick(window->BitBtnLoadTXT, Qt::LeftButton);
        dialogs->take();
    }

    QString cell(int row, int column)
    {
        QTableWidgetItem* item = window->sgCampos->item(row, column);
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
        QCOMPARE(window->BitBtnRefresh->text(), QStringLiteral("Refresh List"));
        QCOMPARE(window->BitBtnLoadTXT->text(), QStringLiteral("Select TXT File"));
        QCOMPARE(window->LabelTypeFilter->text(), QStringLiteral("Record Filter:"));
        QCOMPARE(window->Label1->text(), QStringLiteral("Layout:"));
        QCOMPARE(window->MenuExportData->title(), QStringLiteral("Exporta Data"));
        QCOMPARE(window->MenuExit->text(), QStringLiteral("Exit"));
        QCOMPARE(window->menuBar()->actions().last(), window->MenuExit);
        QCOMPARE(window->sgCampos->horizontalHeaderItem(2)->text(), QStringLiteral("Value"));
        QCOMPARE(window->sgCampos->rowCount(), 2);
        QCOMPARE(window->ComboBox1->count(), 0); // filled at the first activation
        QCOMPARE(window->ComboTypeFilter->currentIndex(), -1);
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
        QCOMPARE(window->ComboBox1->count(), 2);
        QCOMPARE(window->ComboBox1->itemText(indexOf(q(layout))), QStringLiteral("Orders"));
        QCOMPARE(window->ComboBox1->currentIndex(), -1);

        writeFile(dir->file("c.ldf"), "[Master]\r\nLayoutTitle=Third\r\n");
        window->activateWindow();
        QCOMPARE(window->ComboBox1->count(), 2);
        QTest::mouseClick(window->BitBtnRefresh, Qt::LeftButton);
        QCOMPARE(window->ComboBox1->count(), 3);
        QCOMPARE(window->ComboBox1->currentIndex(), -1);
    }

    void tabMovesBetweenTheTwoListsOnly()
    {
        showWindow();
        window->ComboBox1->setFocus();
        QTest::keyClick(window->ComboBox1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->ComboTypeFilter);
        QTest::keyClick(window->ComboTypeFilter, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), window->ComboBox1);
    }

    void choosingALayoutFillsTheRecordFilter()
    {
        showWindow();
        choose(window->ComboBox1, indexOf(q(layout)));
        QCOMPARE(window->ComboTypeFilter->count(), 3);
        QCOMPARE(window->ComboTypeFilter->itemText(0), QStringLiteral("No Filter"));
        QCOMPARE(window->ComboTypeFilter->itemText(2), QStringLiteral("Detail"));
        QCOMPARE(window->ComboTypeFilter->currentIndex(), 0);
        // No data yet: the empty caret line shows as the first record type.
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("1/0"));
        QCOMPARE(window->EditRecordType->text(), QStringLiteral("Header"));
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
        choose(window->ComboBox1, indexOf(q(layout)));
        QCOMPARE(dialogs->take(),
                 QStringList{"question: Load default data file:\n\n" + q(data) + " ?"});
        QCOMPARE(window->EditFileName->text(), yes ? q(data) : QString());
        QCOMPARE(window->mFile->lineCount(), size_t(yes ? 4 : 0));

        // Asked again only while the path is not already the data file.
        dialogs->answers = {true};
        choose(window->ComboBox1, indexOf(q(layout)));
        QCOMPARE(dialogs->take().size(), yes ? 0 : 1);
        QCOMPARE(window->mFile->lineCount(), size_t(4));
    }

    void openingADataFileShowsTheFirstRecord()
    {
        showWindow();
        openData();
        QCOMPARE(window->EditFileName->text(), q(data));
        QCOMPARE(window->mFile->lineCount(), size_t(4));
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("1/4"));
        QCOMPARE(window->EditRecordType->text(), QStringLiteral("Header"));
        QCOMPARE(window->sgCampos->rowCount(), 2);
        QCOMPARE(cell(1, 1), QStringLiteral("Title:"));
        QCOMPARE(cell(1, 2), QStringLiteral("TEST"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
    }

    void caretMovesRefreshTheDetailView()
    {
        showWindow();
        openData();
        QTest::keyClick(window->mFile, Qt::Key_Down);
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("2/4"));
        QCOMPARE(window->EditRecordType->text(), QStringLiteral("Detail"));
        QCOMPARE(window->sgCampos->rowCount(), 4);
        QCOMPARE(cell(3, 0), QStringLiteral("4"));
        QCOMPARE(cell(3, 2), QStringLiteral("001.50"));
        QCOMPARE(cell(2, 1), QStringLiteral("Note:"));
        QCOMPARE(cell(2, 2), QString()); // a row without a width shows no value

        // A line that matches nothing is shown as the first record type.
        const int lineHeight = window->mFile->fontMetrics().height();
        QTest::mouseClick(window->mFile->viewport(), Qt::LeftButton, {},
                          QPoint(5, 3 * lineHeight + 2));
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("4/4"));
        QCOMPARE(window->EditRecordType->text(), QStringLiteral("Header"));
        QCOMPARE(cell(1, 2), QStringLiteral("line"));

        // Ctrl+End: the empty position after the final line break.
        QTest::keyClick(window->mFile, Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("5/4"));
        QCOMPARE(cell(1, 2), QString());
    }

    void selectionStartDecidesTheRecordAndSurvivesLeavingThePane()
    {
        showWindow();
        openData();
        window->mFile->setCaret({2, 3});
        QTest::keyClick(window->mFile, Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("2/4"));
        QCOMPARE(window->mFile->selectedText(), QStringLiteral("100150\r\nD00").remove('\r'));
        window->mFile->setFocus();
        window->ComboTypeFilter->setFocus(); // the pane loses the focus
        QCOMPARE(window->mFile->selectionStart(), (TextPane::Position{1, 3}));
        QCOMPARE(window->mFile->selectedText(), QStringLiteral("1"));
    }

    void selectTxtFileNeedsALayout()
    {
        showWindow();
        QTest::mouseClick(window->BitBtnLoadTXT, Qt::LeftButton);
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        QVERIFY(dialogs->dialogs.empty());

        openData();
        QTest::mouseClick(window->BitBtnRefresh, Qt::LeftButton);
        QTest::mouseClick(window->BitBtnLoadTXT, Qt::LeftButton);
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        QCOMPARE(window->ComboTypeFilter->count(), 3); // the old layout stays loaded
    }

    void cancelledOpenDialogChangesNothing()
    {
        showWindow();
        openData();
        QTest::mouseClick(window->BitBtnLoadTXT, Qt::LeftButton);
        QCOMPARE(window->EditFileName->text(), q(data));
        QCOMPARE(window->mFile->lineCount(), size_t(4));
        QCOMPARE(dialogs->dialogs.back().fileName, q(data)); // the last name is offered
    }

    void failedLoadKeepsThePaneAndReportsThePath()
    {
        showWindow();
        openData();
        const QString missing = q(dir->file("missing.txt"));
        dialogs->files = {missing};
        QTest::mouseClick(window->BitBtnLoadTXT, Qt::LeftButton);
        QCOMPARE(dialogs->take(), QStringList{"error: Cannot open file " + missing + "."});
        QCOMPARE(window->EditFileName->text(), missing);
        QCOMPARE(window->mFile->lineCount(), size_t(4));
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("1/4"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(window->loadedText().lineCount(), size_t(0));
        // The next filter works on the now empty text.
        choose(window->ComboTypeFilter, 0);
        QCOMPARE(window->mFile->lineCount(), size_t(0));
    }

    void recordFilterNarrowsThePane()
    {
        showWindow();
        openData();
        choose(window->ComboTypeFilter, 2);
        QCOMPARE(window->mFile->lineCount(), size_t(2));
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("3/2"));
        // Lines that match no record type belong to the first.
        choose(window->ComboTypeFilter, 1);
        QCOMPARE(window->mFile->lineCount(), size_t(2));
        QCOMPARE(QString::fromLatin1(window->mFile->lineText(1).data(), 5),
                 QStringLiteral("Xline"));
        choose(window->ComboTypeFilter, 0);
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("1/4"));
        // A new file keeps the filter chosen.
        choose(window->ComboTypeFilter, 2);
        writeFile(data, "D00900001\r\n");
        dialogs->files = {q(data)};
        QTest::mouseClick(window->BitBtnLoadTXT, Qt::LeftButton);
        QCOMPARE(window->mFile->lineCount(), size_t(1));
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
        choose(window->ComboTypeFilter, 2);
        QCOMPARE(dialogs->take(), QStringList{"error: 'x' is not a valid integer value."});
        QCOMPARE(window->mFile->lineCount(), size_t(0));
        QVERIFY(window->mFile->isVisible());
    }

    void badCountKeepsTheOldFilterEntries()
    {
        showWindow();
        openData();
        writeFile(layout, "[Master]\r\nRecordTypeCount=abc\r\n");
        choose(window->ComboBox1, indexOf(q(layout)));
        QCOMPARE(dialogs->take(), QStringList{"error: 'abc' is not a valid integer value."});
        QCOMPARE(window->ComboTypeFilter->count(), 3);
        QVERIFY(window->recordTypes().empty());
        QCOMPARE(window->mFile->lineCount(), size_t(4)); // the view stays
    }

    void layoutWithoutRecordTypesShowsTheCountOnly()
    {
        writeFile(layout, "[Master]\r\nLayoutTitle=Empty\r\nRecordTypeCount=0\r\n");
        showWindow();
        openData();
        QCOMPARE(window->EditRecordCount->text(), QStringLiteral("1/4"));
        QCOMPARE(window->EditRecordType->text(), QString());
        QCOMPARE(window->sgCampos->rowCount(), 0);
        window->MenuValidateData->trigger();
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
        window->MenuValidateData->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: Incorrect length at record 1"});
        writeFile(data, "D00100150\r\nD00200075\r\n");
        dialogs->files = {q(data)};
        QTest::mouseClick(window->BitBtnLoadTXT, Qt::LeftButton);
        window->MenuValidateData->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: All records are OK!"});
        QVERIFY(!QApplication::overrideCursor());
    }

    void windowStretchesPaneAndGridOnly()
    {
        showWindow();
        const QSize base = window->size();
        const QRect fileBefore = window->mFile->geometry();
        const QRect gridBefore = window->sgCampos->geometry();
        window->resize(base.width() + 100, base.height() + 50);
        QTRY_COMPARE(window->mFile->width(), fileBefore.width() + 100);
        QCOMPARE(window->mFile->height(), fileBefore.height());
        QCOMPARE(window->sgCampos->size(), gridBefore.size() + QSize(100, 50));
        QCOMPARE(window->sgCampos->pos(), gridBefore.topLeft());
        QCOMPARE(window->sgCampos->columnWidth(2), 621);
        QCOMPARE(window->sgCampos->columnWidth(1), 138);
        QCOMPARE(window->BitBtnLoadTXT->size(), QSize(141, 21));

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
        QCOMPARE(window->mFile->lineCount(), size_t(4));
        dialogs->answers = {true};
        window->MenuExit->trigger();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
        QVERIFY(!window->isVisible());
    }

    void exitAsksTheLayoutEditorFirst()
    {
        LayoutEditor editor(window.get());
        window->setLayoutEditor(&editor);
        showWindow();
        editor.EditLayoutTitle->setText(QStringLiteral("unsaved")); // left with changes, hidden
        dialogs->answers = {false, false};
        window->MenuExit->trigger();
        QCOMPARE(dialogs->take(), (QStringList{"question: Exit without saving changes?",
                                               "question: Do you really want to exit?"}));
        QVERIFY(window->isVisible());
        editor.MenuNewLayoutClick(); // nothing unsaved: only the main question
        window->MenuExit->trigger();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
    }

    void htmlExportNeedsARecordFilter()
    {
        showWindow();
        window->MenuExportHtml->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
        openData();
        window->MenuExportHtml->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
        QVERIFY(dialogs->dialogs.size() == 1); // only the open dialog
    }

    void htmlExportWritesAndOpensTheFile()
    {
        showWindow();
        openData();
        choose(window->ComboTypeFilter, 2);
        const QString target = q(dir->file("out.html"));
        dialogs->files = {target};
        window->MenuExportHtml->trigger();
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
        window->MenuExportHtml->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: Error creating HTML file!"});
        QCOMPARE(dialogs->opened.size(), size_t(1));
    }

    void workbookExportNeedsARecordFilter()
    {
        showWindow();
        openData();
        window->MenuExportXls->trigger();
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
        choose(window->ComboTypeFilter, 2);
        QStringList progress;
        {
            test::RecordingAutomation recorder;
            recorder.onCall = [&](const std::string&) {
                const QString shown = window->StatusPanel0->text();
                if (progress.isEmpty() || progress.last() != shown)
                    progress << shown;
            };
            dialogs->files = {q(dir->file("book.xlsx"))};
            window->MenuExportXls->trigger();
            QCOMPARE(recorder.log.back(), std::string("Application.Quit call"));
            // Blank-width rows keep their column: Amount is field 4.
            QVERIFY(std::find(recorder.log.begin(), recorder.log.end(), "Cells.Item get 26 4") !=
                    recorder.log.end());
        }
        QCOMPARE(dialogs->dialogs.back().fileName, q(dir->file("orders.xlsx")));
        QCOMPARE(progress, (QStringList{" ", " 0 records exported", " 10 records exported",
                                        " 20 records exported"}));
        QCOMPARE(window->StatusPanel0->text(), QStringLiteral(" "));
        QVERIFY(window->statusBar()->styleSheet().isEmpty());
        QCOMPARE(dialogs->opened.size(), size_t(1));
        QVERIFY(dialogs->take().isEmpty());

        // The program's own spreadsheet application writes the file.
        dialogs->files = {q(dir->file("real.xlsx"))};
        window->MenuExportXls->trigger();
        QVERIFY(std::filesystem::file_size(dir->file("real.xlsx")) > 0);
        QCOMPARE(dialogs->opened.size(), size_t(2));
    }

    void workbookExportWithoutTheSpreadsheetApplication()
    {
        showWindow();
        openData();
        choose(window->ComboTypeFilter, 2);
        automation::unregisterClass("excel.application");
        dialogs->files = {q(dir->file("none.xlsx"))};
        window->MenuExportXls->trigger();
        automation::registerClass("excel.application",
                                  [] { return automation::newSpreadsheetApplication(); });
        const QStringList shown = dialogs->take();
        QCOMPARE(shown.size(), 1);
        QVERIFY(shown[0].startsWith(
            "error: There is no application registered as \"excel.application\""));
        QVERIFY(!std::filesystem::exists(dir->file("none.xlsx")));
        QVERIFY(dialogs->opened.empty());
        QCOMPARE(window->StatusPanel0->text(), QStringLiteral(" "));
    }

    void helpOpensTheManual()
    {
        window->MenuHelp2->trigger();
        QCOMPARE(dialogs->opened.size(), size_t(1));
        QCOMPARE(dialogs->opened[0].scheme(), QStringLiteral("https"));
        QCOMPARE(dialogs->opened[0].path(), QStringLiteral("/v3/eng/lindrel/help.php"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

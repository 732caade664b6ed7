// SPDX-License-Identifier: Apache-2.0
// The main window's where box: records chosen by their values narrow the
// pane, the count and the records table; problems show under the box; the
// caret's field starts an expression; names complete and expressions are
// remembered.
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "RecordsTable.h"
#include "WhereBox.h"
#include "WindowSettings.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QMenu>
#include <QScopeGuard>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <memory>
#include <optional>

using namespace lindrel;
using lindrel::test::q;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// A header, two details (Amount 1.50 and 0.75) and a line of no record type,
// which counts as a header.
const char* kData = "HTEST\r\nD00100150\r\nD00200075\r\nXline\r\n";

} // namespace

// Drives the main window's where box by keyboard and mouse and compares what the pane, the record
// count, the problem label and the records table then show. init gives each test function and data
// row a new folder, layout, four-line data file and window, and cleanup takes them down. A test
// that needs the window starts with openData, which shows it and loads the file. applyWhere then
// types an expression, presses Return and waits in settle, because the selection runs as a job and
// the pane is not narrowed until that job ends.
class WhereBoxTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    // Paths inside `dir`, set in init. Two tests write other content to `data`, and the window
    // sees it from the next load on.
    std::string layout, data;

    QLineEdit* whereEdit() const { return named<QLineEdit>(window.get(), "whereEdit"); }
    QLabel* whereProblem() const { return named<QLabel>(window.get(), "whereProblem"); }
    QToolButton* fromCaretButton() const
    {
        return named<QToolButton>(window.get(), "whereFromCaret");
    }
    QMenu* recentMenu() const { return named<QMenu>(window.get(), "whereRecentMenu"); }

    // Drops what the start and the load may have shown, so that a later dialogs->take() holds just
    // the boxes of the test's own steps.
    void openData()
    {
        openWith(layout, data);
        dialogs->take();
    }

    // Types `expression` into the box (in place of what it held) and
    // presses Return, then waits for the selection.
    void applyWhere(const QString& expression)
    {
        // Alt+W reaches the box, which has no tab stop, and selects its text.
        // (The completions of the last typing took the window's activation.)
        window->activateWindow();
        // A check that fails in this helper leaves the helper alone: the calling test is marked
        // failed but goes on with its next line.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The focus is put elsewhere first. After an earlier call the box may still have it, and
        // the check below would then pass without Alt+W doing anything.
        layoutCombo()->setFocus();
        QTest::keyClick(window.get(), Qt::Key_W, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), whereEdit());
        QCOMPARE(whereEdit()->selectedText(), whereEdit()->text());
        // Deletes the selected text. With an empty `expression` no character is typed after it, so
        // this key alone is what empties the box.
        QTest::keyClick(whereEdit(), Qt::Key_Delete);
        QTest::keyClicks(whereEdit(), expression);
        // The completions that typing opens are not what Return is for here.
        window->findChild<QCompleter*>("whereCompleter")->popup()->hide();
        // Return goes to the box with the list hidden; while the list is open Return picks a name
        // instead, as namesComplete checks.
        QTest::keyClick(whereEdit(), Qt::Key_Return);
        settle();
    }

    // The pane's lines from first to last. Latin-1 turns each byte into one character, so no byte
    // can fail to convert, and the expected texts hold no line ends.
    QStringList paneLines() const
    {
        QStringList lines;
        for (size_t i = 0; i < textPane()->lineCount(); ++i) {
            const std::string_view line = textPane()->lineText(i);
            lines << QString::fromLatin1(line.data(), qsizetype(line.size()));
        }
        return lines;
    }

  private slots:
    // The folder comes first, since the file paths and the window are made from it. The layout is
    // on disk before the window is shown, because the first activation lists the folder's layouts.
    void init()
    {
        dir = std::make_unique<TempDir>();
        layout = dir->file("orders.ldf");
        data = dir->file("orders.txt");
        writeFile(layout, test::ordersLayout("Orders"));
        writeFile(data, kData);
        createWindow();
    }

    // Qt Test calls this after a failed test too, so a check that returns early still leaves no
    // window behind for the next one.
    void cleanup() { destroyWindow(); }

    // `filterItem` is a row of the record filter: 0 takes all lines, 1 the header's and 2 the
    // details'. `lines` is what passes both the filter and the expression.
    void returnNarrowsThePaneAndTheCount_data()
    {
        QTest::addColumn<int>("filterItem");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("number, every record type") << 0 << "Amount > 1" << QStringList{"D00100150"};
        QTest::newRow("text with the record filter")
            << 2 << "Id = '002'" << QStringList{"D00200075"};
        // "Xline" is read with the header's fields: K takes the X and Title the remaining "line".
        // The title of "HTEST" is "TEST", so that line drops out.
        QTest::newRow("lines of no record type are tested as the first")
            << 0 << "Title = 'line'" << QStringList{"Xline"};
        // Both details pass, by different halves: 001 by its Id, and 002 because its 0.75 is below
        // 1 and not empty.
        QTest::newRow("or, and keywords in any case")
            << 2 << "Id = '001' OR Amount < 1 and not Amount is empty"
            << QStringList{"D00100150", "D00200075"};
        // D00100150 meets the expression but is a detail, and item 1 keeps header lines, so no
        // line meets both.
        QTest::newRow("the record filter and the expression combined")
            << 1 << "Amount > 1" << QStringList{};
        QTest::newRow("nothing selected") << 0 << "Amount >= 99" << QStringList{};
    }
    void returnNarrowsThePaneAndTheCount()
    {
        QFETCH(int, filterItem);
        QFETCH(QString, expression);
        QFETCH(QStringList, lines);
        openData();
        test::choose(recordFilterCombo(), filterItem);
        settle();
        applyWhere(expression);
        QCOMPARE(paneLines(), lines);
        // The count reads as current/total, "1/4" for instance. The slash belongs to the
        // comparison so that a total of 1 does not match one that merely ends in 1, such as 11.
        QVERIFY(recordCountEdit()->text().endsWith(QStringLiteral("/%1").arg(lines.size())));
        // An expression that selects no line is still a valid one: an empty pane is not reported
        // as a problem.
        QVERIFY(whereProblem()->isHidden());

        // An empty box shows the record filter's lines again.
        applyWhere(QString());
        // Item 0 gives all four lines. Item 1 gives HTEST and Xline, and item 2 the two details,
        // so both of these give two.
        QCOMPARE(textPane()->lineCount(), size_t(filterItem == 0 ? 4 : 2));
        if (filterItem == 0)
            QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));
    }

    // The selection stays while the record filter changes and a new file
    // loads.
    void selectionFollowsTheRecordFilterAndANewFile()
    {
        openData();
        applyWhere(QStringLiteral("Amount < 1"));
        QCOMPARE(paneLines(), QStringList{"D00200075"});
        // No Return is pressed from here on. The header lines have no Amount below 1, so the pane
        // empties, and going back to item 0 brings the 0.75 line back.
        test::choose(recordFilterCombo(), 1);
        settle();
        QCOMPARE(paneLines(), QStringList{});
        test::choose(recordFilterCombo(), 0);
        settle();
        QCOMPARE(paneLines(), QStringList{"D00200075"});
        // The same path with new content: the amounts are now 0.01 and 5.00, so "Amount < 1" keeps
        // the first line when the file is loaded again.
        writeFile(data, "D00900001\r\nD00900500\r\n");
        selectDataFile(data);
        QCOMPARE(paneLines(), QStringList{"D00900001"});
    }

    // `column` counts from 0 and the messages count characters from 1. "Amount >" has eight
    // characters, so the missing value is at column 8, which the message calls character 9.
    void badExpressionShowsItsPlaceAndLeavesThePane_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("column");
        QTest::newRow("unreadable, at the end")
            << "Amount >"
            << "Cannot read the expression at character 9: expected a number or a text in "
               "single quotes"
            << 8;
        QTest::newRow("unreadable, inside")
            << "Amount ? 1"
            << "Cannot read the expression at character 8: unexpected character '?'" << 7;
        // The place is that of the unknown name, not of the whole condition: "Id = '1' and " takes
        // columns 0 to 12, and Nope starts at 13.
        QTest::newRow("no such field") << "Id = '1' and Nope = 1"
                                       << "No field \"Nope\" in the layout" << 13;
        QTest::newRow("text for a number")
            << "Amount = 'x'"
            << "Field \"Amount\" holds numbers: write the value without quotes" << 9;
    }
    void badExpressionShowsItsPlaceAndLeavesThePane()
    {
        QFETCH(QString, expression);
        QFETCH(QString, message);
        QFETCH(int, column);
        openData();
        // A good expression goes first, so that the pane holds one line. Had it held all four, a
        // pane left alone could not be told from one whose selection was dropped.
        applyWhere(QStringLiteral("Amount > 1"));
        QCOMPARE(paneLines(), QStringList{"D00100150"});
        applyWhere(expression);
        QVERIFY(whereProblem()->isVisible());
        const QStringList shown = whereProblem()->text().split(QLatin1Char('\n'));
        // The label has three lines: the message, the expression as typed, and a ^ under the
        // place. For column 7 that is seven spaces and then the ^.
        QCOMPARE(shown.size(), 3);
        QVERIFY2(shown[0].startsWith(message), qPrintable(shown[0]));
        QCOMPARE(shown[1], expression);
        QCOMPARE(shown[2], QString(column, QLatin1Char(' ')) + QLatin1Char('^'));
        // When the faulty part is selected, the cursor may stand at the far end of the selection,
        // so the start of the selection is compared instead.
        QCOMPARE(whereEdit()->hasSelectedText() ? whereEdit()->selectionStart()
                                                : whereEdit()->cursorPosition(),
                 column);
        // The pane keeps the last selection that was applied.
        QCOMPARE(paneLines(), QStringList{"D00100150"});
        QVERIFY(dialogs->take().isEmpty());

        applyWhere(QStringLiteral("Amount < 1"));
        QVERIFY(whereProblem()->isHidden());
        QCOMPARE(paneLines(), QStringList{"D00200075"});
    }

    // A new layout reads the box again: an expression its fields do not
    // bind shows why, and the pane shows the record filter's lines.
    void anotherLayoutReadsTheBoxAgain()
    {
        const std::string other = dir->file("plain.ldf");
        // One record type with a single field of nine characters, the length of a detail line. It
        // has no Amount, so the expression in the box cannot be bound to it.
        writeFile(other, "[Master]\r\nLayoutTitle=Plain\r\nRecordTypeCount=1\r\n"
                         "RecordType001-FieldCount=1\r\nRecordType001-Field001-Name=Line\r\n"
                         "RecordType001-Field001-Size=9\r\n");
        openData();
        applyWhere(QStringLiteral("Amount > 1"));
        QCOMPARE(textPane()->lineCount(), size_t(1));
        refreshLayout(other);
        QVERIFY(whereProblem()->isVisible());
        QVERIFY(whereProblem()->text().startsWith(QStringLiteral("No field \"Amount\"")));
        // Back to all four lines: the selection made under the old layout does not outlive it.
        QCOMPARE(textPane()->lineCount(), size_t(4));
        applyWhere(QStringLiteral("Line starts with 'D002'"));
        QCOMPARE(paneLines(), QStringList{"D00200075"});
    }

    // `line` and `column` count from 0. In D00100150 column 6 lies in Amount, whose 00150 reads as
    // 1.50; in D00200075 column 1 is the first character of Id.
    void caretsFieldStartsAnExpression_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("number") << 1 << 6 << QString() << "Amount = 1.50"
                                << QStringList{"D00100150"};
        QTest::newRow("text") << 2 << 1 << QString() << "Id = '002'" << QStringList{"D00200075"};
        QTest::newRow("joined to what the box holds")
            << 1 << 6 << "K = 'D'"
            << "K = 'D' and Amount = 1.50" << QStringList{"D00100150"};
    }
    void caretsFieldStartsAnExpression()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, before);
        QFETCH(QString, expression);
        QFETCH(QStringList, lines);
        openData();
        // setText is not typing, so no completions open, and nothing is applied: the pane still
        // has its four lines when the caret is placed.
        whereEdit()->setText(before);
        textPane()->setCaret({size_t(line), size_t(column)});
        QTest::mouseClick(fromCaretButton(), Qt::LeftButton);
        QCOMPARE(whereEdit()->text(), expression);
        QCOMPARE(QApplication::focusWidget(), whereEdit());
        QCOMPARE(textPane()->lineCount(), size_t(4)); // not applied yet
        // No click into the box is needed before Return, as the button has already moved the focus
        // there.
        QTest::keyClick(whereEdit(), Qt::Key_Return);
        settle();
        QCOMPARE(paneLines(), lines);
    }

    // Off every field the button explains in a real box, and the box keeps
    // its text.
    void caretOffTheFieldsIsExplained()
    {
        openData();
        // The click below returns once the box is closed: its event loop runs inside the click,
        // and the timer of ScriptedDialogs presses OK from within that loop. The text is therefore
        // recorded when take() is called.
        dialogs->realBoxes = true;
        whereEdit()->setText(QStringLiteral("Id = '001'"));
        textPane()->setCaret({3, 5}); // past "Xline"'s Title
        QTest::mouseClick(fromCaretButton(), Qt::LeftButton);
        QCOMPARE(dialogs->take(), QStringList{"info: Put the caret on a field of a record first."});
        QCOMPARE(whereEdit()->text(), QStringLiteral("Id = '001'"));
    }

    // A `value` without content stands for bytes that do not fit the field, which differs from a
    // blank value: the first gives "is invalid", the second "is empty".
    void conditionsQuoteNamesAndValues_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::addColumn<bool>("numeric");
        QTest::addColumn<QString>("condition");
        using V = std::optional<QString>;
        QTest::newRow("text") << "CUST-NAME" << V("SMITH  ") << false << "CUST-NAME = 'SMITH'";
        QTest::newRow("quote in the text") << "N" << V("O'HARA") << false << "N = 'O''HARA'";
        // Zeros are dropped in front only: 0012.50 becomes 12.50 and keeps its last zero. In the
        // next row -000.25 keeps one zero before the point.
        QTest::newRow("number without its leading zeros")
            << "AMT" << V("0012.50") << true << "AMT = 12.50";
        QTest::newRow("negative fraction") << "AMT" << V("-000.25") << true << "AMT = -0.25";
        QTest::newRow("whole number") << "QTY" << V("0040") << true << "QTY = 40";
        QTest::newRow("blank") << "AMT" << V("   ") << true << "AMT is empty";
        QTest::newRow("not a number") << "AMT" << V("12X") << true << "AMT is invalid";
        QTest::newRow("bytes that do not fit") << "AMT" << V() << true << "AMT is invalid";
        // From here on the names would be misread if written bare, because of a blank, an
        // operator, a quote, a keyword, a leading digit or brackets. They go in double quotes, and
        // a quote inside is doubled.
        QTest::newRow("blank in the name")
            << "Due date" << V("2024") << false << "\"Due date\" = '2024'";
        QTest::newRow("operator in the name") << "A<B" << V("x") << false << "\"A<B\" = 'x'";
        QTest::newRow("quote in the name") << "A\"B" << V("x") << false << "\"A\"\"B\" = 'x'";
        QTest::newRow("a keyword as name") << "Empty" << V("x") << false << "\"Empty\" = 'x'";
        QTest::newRow("a digit first") << "1ST" << V("x") << false << "\"1ST\" = 'x'";
        QTest::newRow("subscript") << "QTY(2)" << V("1") << true << "\"QTY(2)\" = 1";
    }
    void conditionsQuoteNamesAndValues()
    {
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, value);
        QFETCH(bool, numeric);
        QFETCH(QString, condition);
        QCOMPARE(whereCondition(name, value, numeric), condition);
        // The condition reads as an expression, naming the field.
        const QByteArray text = condition.toUtf8();
        // parseWhere gets a view of the bytes, so they are held in `text`, which outlives the
        // call.
        const WhereResult<WhereExpression> read =
            parseWhere({text.constData(), size_t(text.size())});
        QVERIFY2(read, read.problem.message.c_str());
        // The name comes back as it went in, without its quotes: "A""B" in the condition is A"B in
        // the node.
        QCOMPARE(QString::fromStdString(read.value->nodes().front().field), name);
    }

    void namesComplete()
    {
        openData();
        whereEdit()->setFocus();
        // Typed rather than set, since completions answer to typing. What is completed is the word
        // at the cursor, "am", and its case does not matter.
        QTest::keyClicks(whereEdit(), QStringLiteral("Id = '1' and am"));
        auto* completer = window->findChild<QCompleter*>("whereCompleter");
        QTRY_VERIFY(completer->popup()->isVisible());
        QCOMPARE(completer->currentCompletion(), QStringLiteral("Amount"));
        // While the list is open the keys go to it. Down marks the first name and Return takes it,
        // replacing "am" and leaving the condition before it as it was.
        QTest::keyClick(completer->popup(), Qt::Key_Down);
        QTest::keyClick(completer->popup(), Qt::Key_Return);
        QCOMPARE(whereEdit()->text(), QStringLiteral("Id = '1' and Amount"));
        // Return chose the name; nothing was applied.
        QVERIFY2(whereProblem()->isHidden(), qPrintable(whereProblem()->text()));
        QCOMPARE(textPane()->lineCount(), size_t(4));
    }

    // The expressions applied last are offered again, the latest first, and
    // kept for the next run.
    void recentExpressionsAreOfferedAndKept()
    {
        useSettingsFile(q(dir->file("config/lindrel.conf")));
        // Runs however the test is left, a failed check included, so that the following tests do
        // not go on remembering in this file.
        auto forget = qScopeGuard([] { useSettingsFile(QString()); });
        // A window that remembers, in a settings file of its own.
        window = std::make_unique<MainWindow>(q(dir->path()));
        openData();
        applyWhere(QStringLiteral("Amount > 1"));
        applyWhere(QStringLiteral("Id = '002'"));
        applyWhere(QStringLiteral("Amount >")); // refused: not remembered
        QStringList offered;
        for (QAction* a : recentMenu()->actions())
            offered << a->text();
        QCOMPARE(offered, (QStringList{"Id = '002'", "Amount > 1"}));
        // Entry 1 is the older "Amount > 1". Choosing it applies it without Return and moves it to
        // the front, so the stored list still has two entries, not three.
        recentMenu()->actions().at(1)->trigger();
        settle();
        QCOMPARE(whereEdit()->text(), QStringLiteral("Amount > 1"));
        QCOMPARE(paneLines(), QStringList{"D00100150"});
        QCOMPARE(recentWhereExpressions(), (QStringList{"Amount > 1", "Id = '002'"}));
    }

    // A long selection runs as the window's busy job, and Esc stops it as
    // it stops the record filter: the pane is left empty, with no box.
    void escStopsALongSelection()
    {
        std::string lines = "HTEST\r\n";
        // So many lines keep the selection running long enough for the checks below to see the job
        // under way.
        for (int i = 0; i < 600000; ++i)
            lines += "D00100150\r\n";
        writeFile(data, lines);
        openData();
        whereEdit()->setText(QStringLiteral("Amount > 1"));
        QTest::keyClick(whereEdit(), Qt::Key_Return);
        // There is no settle between Return and this check, as it would wait until the job had
        // ended.
        QVERIFY(window->jobRunning());
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel - Preparing Data..."));
        QVERIFY(!whereEdit()->isEnabled());
        // Sent to the window, because the box is disabled while the job runs and takes no keys.
        QTest::keyClick(window.get(), Qt::Key_Escape);
        settle();
        QCOMPARE(textPane()->lineCount(), size_t(0));
        QVERIFY(whereEdit()->isEnabled());
        QVERIFY(dialogs->take().isEmpty());
        // Applied again, it runs to its end.
        QTest::keyClick(whereEdit(), Qt::Key_Return);
        settle();
        // The header line has no Amount above 1, so 600000 of the 600001 lines remain.
        QCOMPARE(textPane()->lineCount(), size_t(600000));
    }

    // The records table shows the records the expression selects.
    void recordsTableTakesTheSelection()
    {
        openData();
        test::choose(recordFilterCombo(), 2);
        settle();
        applyWhere(QStringLiteral("Amount < 1"));
        named<QAction>(window.get(), "MenuRecordsTable")->trigger();
        auto* table = window->findChild<RecordsTable*>("RecordsTable");
        QVERIFY(table && table->isVisible());
        QTableView* rows = named<QTableView>(table, "RecordsView");
        // Of the two details the filter leaves, one has an amount below 1. The count is waited
        // for, since the rows may arrive after the table is shown.
        QTRY_COMPARE(rows->model()->rowCount(), 1);
        // A new selection reaches the open table.
        applyWhere(QString());
        QTRY_COMPARE(rows->model()->rowCount(), 2);
    }

  private:
    // Refreshes the layout list and chooses the layout at `path`. The row is looked up after the
    // click, so that it fits the list as it then stands. Boxes shown on the way are dropped.
    void refreshLayout(const std::string& path)
    {
        named<QPushButton>(window.get(), "BitBtnRefresh")->click();
        test::choose(layoutCombo(), indexOf(path));
        settle();
        dialogs->take();
    }
};

QTEST_MAIN(WhereBoxTest)
#include "WhereBoxTest.moc"

// SPDX-License-Identifier: Apache-2.0
// Check All Lines, the Problems panel and Suggest Layout, through the real
// window.
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "ControlNames.h"
#include "MainWindow.h"
#include "ProblemsPanel.h"
#include "TextPane.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace lindrel;
using lindrel::test::choose;
using lindrel::test::q;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Header (5 characters) and Detail (9): a fitting line of each, a short
// Detail, a long Header, a line of neither, and a fitting Detail.
const char* kData = "HTEST\r\nD00100150\r\nD0020007\r\nHTITLEX\r\nXline\r\nD00300001\r\n";

// A layout whose record types, described by `types`, hold a key K of one
// character (the condition, equal to the description's first letter) and a
// value V of the rest of `size`.
std::string layoutOf(const std::string& title, std::vector<std::pair<std::string, int>> types,
                     const std::string& defaultData = "")
{
    // Fields are written as Key=value lines with CRLF ends. An empty list is allowed and gives
    // RecordTypeCount=0 with no record type sections after it.
    std::string text = "[Master]\r\nLayoutTitle=" + title + "\r\nDefaultDataFile=" + defaultData +
                       "\r\nRecordTypeCount=" + std::to_string(types.size()) + "\r\n";
    for (size_t k = 0; k < types.size(); ++k) {
        // The fixed "00" prefix makes a three-digit number only for up to nine record types: k = 0
        // gives "RecordType001-".
        const std::string rt = "RecordType00" + std::to_string(k + 1) + "-";
        // K takes one character of the size, so {"Detail", 9} becomes K of 1 and V of 8 with
        // condition value "D". A negative size writes "x" as the width of V, which gives a layout
        // whose width is no number.
        text += rt + "Description=" + types[k].first + "\r\n" + rt + "ConditionField=K\r\n" + rt +
                "ConditionValue=" + types[k].first.substr(0, 1) + "\r\n" + rt + "FieldCount=2\r\n" +
                rt + "Field001-Name=K\r\n" + rt + "Field001-Size=1\r\n" + rt +
                "Field002-Name=V\r\n" + rt + "Field002-Size=" +
                (types[k].second < 0 ? "x" : std::to_string(types[k].second - 1)) + "\r\n";
    }
    return text;
}

} // namespace

// Qt Test runs each private slot as a test, with init() before and cleanup() after every run and
// every data row, so each starts with a new window and a new folder. The tests drive the window
// through menu actions, keys and clicks, then read the results back from the panel, the pane's
// record fields and the messages collected in `dialogs`. Helpers stay outside the slots section,
// or Qt Test would run them as tests.
class ProblemsTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    // Paths into the test's own folder, set by init(). A test may rewrite either file as long as
    // it does so before openData().
    std::string layout, data;

    // These look the widget up by object name on each call, so no pointer outlives the window that
    // cleanup() destroys.
    ProblemsPanel* panel() const { return named<ProblemsPanel>(window.get(), "ProblemsPanel"); }
    QLabel* summary() const { return named<QLabel>(window.get(), "LabelProblemsSummary"); }
    QListView* list() const { return named<QListView>(window.get(), "ListProblems"); }

    // Item 0 is every line; items 1 and 2 are the record types in layout order, here Header and
    // Detail.
    void chooseFilter(int item)
    {
        choose(recordFilterCombo(), item);
        settle();
    }

    // Shows the window, chooses the layout and opens the data file.
    void openData() { openWith(layout, data); }

    // Tools > Check All Lines, until its problems are shown.
    void checkAllLines()
    {
        // The spy must exist before the trigger: a check that ends inside trigger() would
        // otherwise go unseen.
        QSignalSpy ended(panel(), &ProblemsPanel::checkEnded);
        named<QAction>(window.get(), "MenuCheckAllLines")->trigger();
        // The count is tested first because wait() waits for a further signal and would time out
        // if the check had already ended. A failing QVERIFY leaves only this helper; the calling
        // test goes on.
        QVERIFY(ended.count() == 1 || ended.wait());
    }

    QStringList rows() const
    {
        QStringList out;
        for (int r = 0; r < list()->model()->rowCount(); ++r)
            out << list()->model()->index(r, 0).data().toString();
        return out;
    }

  private slots:
    // Lays down the common case of two record types and six lines.
    void init()
    {
        dir = std::make_unique<TempDir>();
        layout = dir->file("orders.ldf");
        data = dir->file("orders.txt");
        writeFile(layout, layoutOf("Orders", {{"Header", 5}, {"Detail", 9}}));
        writeFile(data, kData);
        createWindow();
    }

    void cleanup() { destroyWindow(); }

    void listsEveryProblemOfThePaneWithASummary_data()
    {
        QTest::addColumn<int>("filter");
        QTest::addColumn<QStringList>("problems");
        QTest::addColumn<QString>("summary");
        QTest::newRow("every line")
            << 0
            << QStringList{"Line 3: Detail, 8 characters, expected 9",
                           "Line 4: Header, 7 characters, expected 5",
                           "Line 5: no record type matches (shown as Header)"}
            << "Header 2 lines, Detail 3 lines; 1 line without a record type; "
               "2 lines of a wrong length; fits 50.0% of lines";
        // The pane of the filter: its own line numbers.
        QTest::newRow("Detail only")
            << 2 << QStringList{"Line 2: Detail, 8 characters, expected 9"}
            << "Header 0 lines, Detail 3 lines; 0 lines without a record type; "
               "1 line of a wrong length; fits 66.7% of lines";
    }
    void listsEveryProblemOfThePaneWithASummary()
    {
        QFETCH(int, filter);
        QFETCH(QStringList, problems);
        QFETCH(QString, summary);
        openData();
        chooseFilter(filter);
        // The panel starts hidden, and it is the check that brings it up.
        QVERIFY(panel()->isHidden());
        checkAllLines();
        QVERIFY(panel()->isVisible());
        // A visible widget can still be squeezed to no height, so visibility alone would not prove
        // that the list can be seen.
        QVERIFY(panel()->height() > 0);
        QCOMPARE(rows(), problems);
        // The fetched `summary` hides the method of that name, hence `this->`.
        QCOMPARE(this->summary()->text(), summary);
        QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
        QVERIFY(dialogs->take().isEmpty());

        // Another pane: the problems of the old one go.
        chooseFilter(filter == 0 ? 1 : 0);
        QCOMPARE(list()->model()->rowCount(), 0);
        QCOMPARE(this->summary()->text(), QString());
    }

    // A click or Enter jumps to the problem's line, while moving the selection with the arrow keys
    // does not.
    void clickAndEnterPutTheCaretOnTheLine()
    {
        openData();
        checkAllLines();
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {},
                          list()->visualRect(list()->model()->index(1, 0)).center());
        QCOMPARE(textPane()->caret(), (TextPane::Position{3, 0}));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("4/6"));
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Header"));

        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_Up);
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("4/6")); // moving alone does not jump
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("3/6"));
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Detail"));
        // The focus stays in the list after a jump, so the keys can go on to the next problem.
        QCOMPARE(QApplication::focusWidget(), list());
    }

    // F8 looks from the caret's line, not from the row chosen in the list, and wraps at both ends.
    void f8AndShiftF8GoRoundTheProblems()
    {
        openData();
        checkAllLines();
        textPane()->setFocus();
        textPane()->setCaret({3, 2}); // on the second problem's line
        const QStringList expected = {"5/6", "3/6", "4/6", "5/6"};
        for (const QString& count : expected) {
            QTest::keyClick(textPane(), Qt::Key_F8);
            QCOMPARE(recordCountEdit()->text(), count);
        }
        QCOMPARE(list()->currentIndex().row(), 2);
        for (const char* count : {"4/6", "3/6", "5/6"}) {
            QTest::keyClick(textPane(), Qt::Key_F8, Qt::ShiftModifier);
            QCOMPARE(recordCountEdit()->text(), QString(count));
        }
        QCOMPARE(list()->currentIndex().row(), 2);
    }

    // The one Header line fits, so the list is empty and F8 leaves the caret where it was.
    void f8WithoutProblemsStays()
    {
        writeFile(data, "HTEST\r\n");
        openData();
        checkAllLines();
        QCOMPARE(summary()->text(), QStringLiteral("Header 1 line, Detail 0 lines; 0 lines without "
                                                   "a record type; 0 lines of a wrong length; "
                                                   "fits 100.0% of lines"));
        QTest::keyClick(textPane(), Qt::Key_F8);
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/1"));
    }

    // The size -1 makes layoutOf() write "x" as a field width. checkEnded has to come after such
    // an error too, since checkAllLines() waits for it.
    void aWidthThatIsNoNumberStopsTheCheckInTheErrorBox()
    {
        writeFile(layout, layoutOf("Orders", {{"Header", 5}, {"Detail", -1}}));
        openData();
        // Drops what opening the file raised, so that the comparison below sees the messages of
        // the check alone.
        dialogs->take();
        checkAllLines();
        QCOMPARE(dialogs->take(), QStringList{"error: 'x' is not a valid integer value."});
        QCOMPARE(list()->model()->rowCount(), 0);
        QCOMPARE(summary()->text(), QString());
        QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
    }

    // The refusal is read straight after trigger(), without waiting for checkEnded.
    void aLayoutWithoutRecordTypesIsRefused()
    {
        writeFile(layout, "[Master]\r\nLayoutTitle=Empty\r\nRecordTypeCount=0\r\n");
        openData();
        named<QAction>(window.get(), "MenuCheckAllLines")->trigger();
        QCOMPARE(dialogs->take(), QStringList{"error: The layout has no record types."});
    }

    void suggestLayoutActivatesTheChosenLayout()
    {
        // "Better" takes the line of neither; no line matches "Other".
        writeFile(
            dir->file("better.ldf"),
            layoutOf("Better", {{"Header", 5}, {"Detail", 9}, {"X", 5}}, dir->file("other.txt")));
        // Fits of the six lines: Better takes "Xline" as its third type and reaches 4 of 6, 66.7%;
        // Orders has 3 of 6, 50.0%; Other has none.
        writeFile(dir->file("other.ldf"), layoutOf("Other", {{"Zed", 3}}));
        openData();
        dialogs->take();
        // The answer is queued before the trigger because the dialog takes it when it opens. Entry
        // 0 is the best fit, as the list is sorted by falling share.
        dialogs->choices = {0};
        named<QAction>(window.get(), "MenuSuggestLayout")->trigger();
        QTRY_COMPARE(layoutCombo()->currentText(), QStringLiteral("Better"));
        settle();
        // The order matters: the choice comes first, and activating Better then asks about its
        // default data file, which this test never writes.
        QCOMPARE(dialogs->take(), (QStringList{"choice: Layouts by the share of lines they fit:\n"
                                               "66.7%  Better\n50.0%  Orders\n0.0%  Other",
                                               "question: Load default data file:\n\n" +
                                                   q(dir->file("other.txt")) + " ?"}));
        // Every line plus the three record types of Better, which shows that the filter was
        // rebuilt for the new layout.
        QCOMPARE(recordFilterCombo()->count(), 4);
        QCOMPARE(textPane()->lineCount(), size_t(6)); // No: the file stays
        QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
    }
};

// Supplies main() with a QApplication. The .moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
QTEST_MAIN(ProblemsTest)
#include "ProblemsTest.moc"

// SPDX-License-Identifier: Apache-2.0
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "ControlNames.h"
#include "MainWindow.h"
#include "RecordsTable.h"
#include "TextPane.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <memory>

using namespace lindrel;
using lindrel::test::choose;
using lindrel::test::q;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Five Detail records after a header: Id (text) and Amount (numeric, two
// decimals) with ties, a blank amount and an Id in letters.
const char* kData = "HTEST\r\n"
                    "D00300150\r\n"
                    "D001     \r\n"
                    "D00200075\r\n"
                    "D00100150\r\n"
                    "Dabc00020\r\n";

} // namespace

// Each test opens the data under a record filter, mostly Detail, opens the table from the menu,
// and works it with real clicks and keys. Results are read from the view's model, so they show the
// rows after sorting and searching, and the Line column tells which record each row is. init() and
// cleanup() give every test and every data row its own window and folder, so no sort or search
// carries over.
class RecordsTableTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    // Paths in the test's own folder. Some tests rewrite the data file and then open it again.
    std::string layout, data;

    QAction* menuRecordsTable() const { return named<QAction>(window.get(), "MenuRecordsTable"); }
    QAction* menuExportCsv() const { return named<QAction>(window.get(), "MenuExportCsv"); }
    // Uses findChild directly because the table may not exist yet: null is a valid answer here,
    // and needsARecordFilter() checks for it. The getters below look inside the table, so they
    // need it to have been opened.
    RecordsTable* table() const { return window->findChild<RecordsTable*>("RecordsTable"); }
    QTableView* recordsView() const { return named<QTableView>(table(), "RecordsView"); }
    QLineEdit* searchText() const { return named<QLineEdit>(table(), "SearchText"); }
    QLabel* rowCount() const { return named<QLabel>(table(), "RowCount"); }
    QLabel* statusText() const { return named<QLabel>(table(), "StatusText"); }

    // Shows the window, chooses the layout, opens the data and chooses the
    // record filter `item`.
    void openData(int item)
    {
        // The order counts: the record filter lists the types of the chosen layout, so the layout
        // comes first. Filter item 0 is every line, 1 is Header and 2 is Detail.
        showWindow();
        choose(layoutCombo(), 0);
        settle();
        selectDataFile(data);
        choose(recordFilterCombo(), item);
        settle();
        // Discards messages raised while opening, so that a test compares only what its own steps
        // cause.
        dialogs->take();
    }

    void openTable()
    {
        openData(2);
        menuRecordsTable()->trigger();
        // The null test comes first, so a table that did not open fails here without being
        // dereferenced. The failure ends only this helper, not the calling test.
        QVERIFY(table() && table()->isVisible());
    }

    // The row is the place in the view as it is now sorted and searched, not the line in the pane;
    // the text is what the user sees.
    QString cell(int row, int column) const
    {
        return recordsView()->model()->index(row, column).data().toString();
    }

    // The Line column, top to bottom.
    QStringList lines() const
    {
        // Column 0 keeps each record's line in the pane, which makes the whole order comparable as
        // a short list.
        QStringList out;
        for (int r = 0; r < recordsView()->model()->rowCount(); ++r)
            out << cell(r, 0);
        return out;
    }

    void clickHeader(int column)
    {
        // sectionViewportPosition() gives the left edge of the column within the header's
        // viewport, scrolling included; 4 pixels right and down lie inside the section. The column
        // has to be in sight for the click to reach it.
        QHeaderView* header = recordsView()->horizontalHeader();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 4, 4));
    }

  private slots:
    // The layout comes from the shared helper ordersLayout(); this test adds only the data.
    void init()
    {
        dir = std::make_unique<TempDir>();
        layout = dir->file("orders.ldf");
        data = dir->file("orders.txt");
        writeFile(layout, test::ordersLayout("Orders"));
        writeFile(data, kData);
        createWindow();
    }

    void cleanup() { destroyWindow(); }

    // With every line shown there is no single record type to take columns from, so the menu
    // answers with a message and creates no table.
    void needsARecordFilter()
    {
        openData(0);
        QCOMPARE(menuRecordsTable()->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
        menuRecordsTable()->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
        QVERIFY(!table());
    }

    void showsTheFilteredLinesAsRecords()
    {
        openTable();
        QCOMPARE(table()->windowTitle(),
                 QStringLiteral("Records Table - Orders - Detail - 5 rows"));
        QAbstractItemModel* m = recordsView()->model();
        // The Note row has no width, so no column.
        QCOMPARE(m->columnCount(), 4);
        QStringList headings;
        for (int c = 0; c < 4; ++c)
            headings << m->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"Line", "K", "Id", "Amount"}));
        QCOMPARE(m->rowCount(), 5);
        QCOMPARE(cell(0, 0), QStringLiteral("1"));
        QCOMPARE(cell(0, 2), QStringLiteral("003"));
        // The stored 00150 has two decimals, so the table puts the point before the last two
        // digits. A blank amount gets the point as well, between its blanks.
        QCOMPARE(cell(0, 3), QStringLiteral("001.50")); // as the field grid shows it
        QCOMPARE(cell(1, 3), QStringLiteral("   .  "));
        QCOMPARE(cell(4, 2), QStringLiteral("abc"));
        QCOMPARE(rowCount()->text(), QStringLiteral("5 / 5"));
        // The main window has to stay usable beside the table, as followsTheMainWindow() needs.
        QVERIFY(!table()->isModal());
    }

    void sortsByAHeaderClickAndReversesOnTheNext_data()
    {
        // Column 0 is Line, 1 is K, 2 is Id and 3 is Amount.
        QTest::addColumn<int>("column");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        // Ties keep the pane's order both ways; a blank amount is the lowest.
        QTest::newRow("numeric with a blank")
            << 3 << QStringList{"2", "5", "3", "1", "4"} << QStringList{"1", "4", "3", "5", "2"};
        QTest::newRow("text by bytes")
            << 2 << QStringList{"2", "4", "3", "1", "5"} << QStringList{"5", "1", "3", "2", "4"};
        QTest::newRow("line number")
            << 0 << QStringList{"1", "2", "3", "4", "5"} << QStringList{"5", "4", "3", "2", "1"};
    }
    void sortsByAHeaderClickAndReversesOnTheNext()
    {
        QFETCH(int, column);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        openTable();
        clickHeader(column);
        QCOMPARE(lines(), ascending);
        QCOMPARE(recordsView()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        clickHeader(column);
        QCOMPARE(lines(), descending);
        QCOMPARE(recordsView()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
        // A third click returns to ascending: the header toggles between two orders and has no
        // unsorted state.
        clickHeader(column);
        QCOMPARE(lines(), ascending);
    }

    void aSortKeepsTheOrderOfTheSortBefore()
    {
        openTable();
        clickHeader(2); // by Id: 001 (lines 2, 4), 002, 003, abc
        clickHeader(3); // by Amount: the two 1.50 in Id order
        QCOMPARE(lines(), (QStringList{"2", "5", "3", "4", "1"}));
    }

    void searchKeepsMatchingRows_data()
    {
        // In the search box item 0 means any column; the other items have the numbers of the
        // table's columns, 2 for Id and 3 for Amount.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("any column, either case") << 0 << "ABC" << false << QStringList{"5"};
        QTest::newRow("match case") << 0 << "ABC" << true << QStringList{};
        QTest::newRow("match case, same case") << 0 << "abc" << true << QStringList{"5"};
        // The search reads the displayed text: "1.5" is found in 001.50, though the file holds
        // 00150 without a point.
        QTest::newRow("decimal point as shown") << 3 << "1.5" << false << QStringList{"1", "4"};
        QTest::newRow("chosen column only") << 2 << "1.5" << false << QStringList{};
        // A character that the data cannot contain must give no rows, rather than be dropped and
        // match everything.
        QTest::newRow("beyond Latin-1")
            << 0 << QString::fromUtf8("\u20ac") << false << QStringList{};
    }
    void searchKeepsMatchingRows()
    {
        QFETCH(int, column);
        QFETCH(QString, text);
        QFETCH(bool, matchCase);
        QFETCH(QStringList, shown);
        openTable();
        auto* check = named<QCheckBox>(table(), "MatchCase");
        // Searches ignore case until the box is checked.
        QVERIFY(!check->isChecked());
        check->setChecked(matchCase);
        choose(named<QComboBox>(table(), "SearchColumn"), column);
        // Typed key by key: each key starts a new search over the last.
        if (text.front().unicode() < 128)
            QTest::keyClicks(searchText(), text);
        else
            searchText()->insert(text); // as pasted
        // Every case expects fewer than five rows, so the wait below cannot succeed on the count
        // that was there before the search.
        const QString count = QStringLiteral("%1 / 5").arg(shown.size());
        // The search finishes some time after the typing, so the count is polled; the rows are
        // compared only once it is right.
        QTRY_COMPARE(rowCount()->text(), count);
        QCOMPARE(lines(), shown);

        // An empty search text brings back all rows.
        searchText()->clear();
        QTRY_COMPARE(rowCount()->text(), QStringLiteral("5 / 5"));
    }

    void searchAndSortTogether()
    {
        openTable();
        clickHeader(0);
        clickHeader(0); // line numbers descending
        choose(named<QComboBox>(table(), "SearchColumn"), 2);
        QTest::keyClicks(searchText(), QStringLiteral("00"));
        QTRY_COMPARE(rowCount()->text(), QStringLiteral("4 / 5"));
        QCOMPARE(lines(), (QStringList{"4", "3", "2", "1"}));
        // A sort keeps the search; ties follow the order before it.
        clickHeader(3);
        QCOMPARE(lines(), (QStringList{"2", "3", "4", "1"}));
    }

    // Both ways to activate a row, double click and Return, move the caret in the main window's
    // pane to the row's record.
    void activatingARowMovesTheMainWindowCaret()
    {
        openTable();
        QTableView* view = recordsView();
        const QModelIndex third = view->model()->index(2, 1);
        const QPoint at = view->visualRect(third).center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        auto* count = recordCountEdit();
        QCOMPARE(count->text(), QStringLiteral("3/5"));
        // The caret counts lines from zero, while the record count beside it starts at 1.
        QCOMPARE(named<TextPane>(window.get(), "mFile")->caret().line, size_t(2));
        QCOMPARE(named<QTableWidget>(window.get(), "sgCampos")->item(3, 2)->text(),
                 QStringLiteral("000.75"));

        clickHeader(3); // sorted: the row's own line, not its place
        view->setCurrentIndex(view->model()->index(0, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCOMPARE(count->text(), QStringLiteral("2/5"));
    }

    // The copy starts with the names of the selected columns, separates cells with tabs and ends
    // every row with a newline, the last one included. Cells are copied as shown, with the decimal
    // point.
    void ctrlCCopiesTheSelectedCellsUnderTheirNames()
    {
        openTable();
        QTableView* view = recordsView();
        QAbstractItemModel* m = view->model();
        view->selectionModel()->select(QItemSelection(m->index(0, 2), m->index(1, 3)),
                                       QItemSelectionModel::Select);
        QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QStringLiteral("Id\tAmount\n003\t001.50\n001\t   .  \n"));
    }

    // The open table takes over a new filter and a new file without being opened again.
    void followsTheMainWindow()
    {
        openTable();
        choose(recordFilterCombo(), 1);
        settle();
        QVERIFY(table()->isVisible());
        QCOMPARE(table()->windowTitle(),
                 QStringLiteral("Records Table - Orders - Header - 1 rows"));
        QCOMPARE(cell(0, 2), QStringLiteral("TEST"));
        // The new file holds two Header lines, and the filter chosen above still applies after it
        // is opened.
        writeFile(data, "HNEW \r\nHMORE\r\n");
        selectDataFile(data);
        QCOMPARE(rowCount()->text(), QStringLiteral("2 / 2"));
        QCOMPARE(cell(1, 2), QStringLiteral("MORE"));
        choose(recordFilterCombo(), 0);
        settle();
        // Without a record type the table hides and drops its rows, but the widget lives on:
        // recordsView() below still finds its view.
        QVERIFY(!table()->isVisible());
        QCOMPARE(recordsView()->model()->rowCount(), 0);
    }

    // The main window's export must equal the command line tool's output byte for byte, for the
    // same layout, data and record type.
    void csvExportsAreTheCliBytes()
    {
        openData(2);
        const QString target = q(dir->file("window.csv"));
        // Queued before the trigger, because the save dialog takes its answer from here.
        dialogs->files = {target};
        menuExportCsv()->trigger();
        settle();
        const FileDialogOptions& o = dialogs->dialogs.back();
        QVERIFY(o.save);
        // The dialog proposes orders.csv in the folder of the test's files.
        QCOMPARE(o.fileName, q(dir->file("orders.csv")));
        QCOMPARE(o.defaultSuffix, QStringLiteral("csv"));
        // After a successful export the written file is handed over to be opened.
        QCOMPARE(dialogs->opened, std::vector<QUrl>{QUrl::fromLocalFile(target)});

        // Type 2 on the command line is the same Detail that filter item 2 selects in the window.
        const QString cli = q(dir->file("cli.csv"));
        QCOMPARE(QProcess::execute(QStringLiteral(LINDREL_CLI),
                                   {QStringLiteral("export"), q(layout), q(data),
                                    QStringLiteral("--type"), QStringLiteral("2"),
                                    QStringLiteral("--format"), QStringLiteral("csv"),
                                    QStringLiteral("-o"), cli}),
                 0);
        const std::string bytes = test::readFile(target.toStdString());
        QCOMPARE(bytes, test::readFile(cli.toStdString()));
        // The export writes stored values, not displayed ones: 00150 has no point, a blank amount
        // becomes an empty field, and there is no Line column.
        QCOMPARE(bytes, std::string("K,Id,Amount\nD,003,00150\nD,001,\nD,002,00075\n"
                                    "D,001,00150\nD,abc,00020\n"));

        // The table exports its rows as it shows them.
        menuRecordsTable()->trigger();
        clickHeader(3);
        clickHeader(3);
        choose(named<QComboBox>(table(), "SearchColumn"), 3);
        QTest::keyClicks(searchText(), QStringLiteral("0"));
        QTRY_COMPARE(rowCount()->text(), QStringLiteral("4 / 5"));
        const QString shown = q(dir->file("shown.csv"));
        dialogs->files = {shown};
        QTest::mouseClick(named<QPushButton>(table(), "ExportCsv"), Qt::LeftButton);
        settle();
        QCOMPARE(test::readFile(shown.toStdString()),
                 std::string("K,Id,Amount\nD,003,00150\nD,001,00150\nD,002,00075\nD,abc,00020\n"));
        QCOMPARE(dialogs->opened.back(), QUrl::fromLocalFile(shown));
        QVERIFY(dialogs->take().isEmpty());
    }

    void csvExportFailsWhereAFolderIsInTheWay_data()
    {
        QTest::addColumn<bool>("fromTable");
        QTest::newRow("main window") << false;
        QTest::newRow("records table") << true;
    }
    // A folder with the target's name makes it impossible to create the file. Both ways of
    // exporting must report this alike, open nothing and leave the folder in place.
    void csvExportFailsWhereAFolderIsInTheWay()
    {
        QFETCH(bool, fromTable);
        openTable();
        const std::string folder = dir->file("taken.csv");
        std::filesystem::create_directory(folder);
        dialogs->files = {q(folder)};
        if (fromTable)
            QTest::mouseClick(named<QPushButton>(table(), "ExportCsv"), Qt::LeftButton);
        else
            menuExportCsv()->trigger();
        settle();
        QCOMPARE(dialogs->take(), QStringList{"info: Error creating CSV file!"});
        QVERIFY(dialogs->opened.empty());
        QVERIFY(std::filesystem::is_directory(folder));
        // overrideCursor() is null when none is set, so a wait cursor left behind by the failed
        // export would show here.
        QVERIFY(!QApplication::overrideCursor());
    }

    void aLongSortShowsProgressAndEscCancelsIt()
    {
        std::string lines = "HTEST\r\n";
        // Goes well past kProgressRows, so the sort is long enough to report progress and to be
        // cancelled midway. The Ids run from 100 to 999 and repeat, which keeps them at three
        // digits and every record at nine characters.
        for (size_t i = 0; i < RecordsTable::kProgressRows + 20000; ++i) {
            lines += 'D';
            lines += std::to_string(100 + i % 900);
            lines += "00150\r\n";
        }
        writeFile(data, lines);
        openTable();
        clickHeader(2);
        // The click returns while the sort is still running; otherwise there would be nothing for
        // Esc to cancel.
        QVERIFY(statusText()->text().startsWith(QStringLiteral("Sorting by Id... ")));
        QTest::keyClick(recordsView(), Qt::Key_Escape);
        QCOMPARE(statusText()->text(), QStringLiteral("Sort cancelled"));
        QCOMPARE(cell(1, 0), QStringLiteral("2"));

        // The cancelled click does not count as a first one: this sort is ascending again, not
        // reversed.
        clickHeader(2);
        QTRY_COMPARE(statusText()->text(), QString());
        QCOMPARE(cell(1, 0), QStringLiteral("901"));
        QCOMPARE(recordsView()->horizontalHeader()->sortIndicatorSection(), 2);
    }
};

// Builds main() around a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(RecordsTableTest)
#include "RecordsTableTest.moc"

// SPDX-License-Identifier: Apache-2.0
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"
#include "WindowMemory.h"

#include "AboutDialog.h"
#include "ControlNames.h"
#include "CoreStrings.h"
#include "FixedPitchFont.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "Manual.h"
#include "TextPane.h"
#include "layout/LayoutCatalogue.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyleOptionFrame>
#include <QTableWidget>
#include <QTextBlock>
#include <QtTest>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

using namespace lindrel;
using lindrel::test::choose;
using lindrel::test::q;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Drives the main window with simulated clicks, keys and menu actions and compares what its
// controls then show with values worked out from small layout and data files. Before each test
// row, init() writes those files to a new folder and creates a new window; cleanup() destroys it.
// Message boxes and file dialogs are scripted: a test queues its answers, paths or texts in
// `dialogs` before the action that asks, then reads the messages with take(). The order matters:
// showWindow() fills the layout list, a layout must be chosen before a data file opens, and
// settle() lets pending work finish before results are compared.
std::string layoutText(const std::string& defaultData)
{
    return test::ordersLayout(" Orders ", defaultData);
}

// Four lines against the test layout: a header of 5 characters, two details of 9, and a line whose
// first letter matches neither type. The many checks for "n/4" and for a line count of 4 rest on
// this text, so a line added here changes them too.
const char* kData = "HTEST\r\nD00100150\r\nD00200075\r\nXline\r\n";

// True when all of `text` fits into the box's text area.
bool fitsInto(QLineEdit* edit, const QString& text)
{
    // The style option is filled from the live box, so the style answers for its real size, font
    // and frame. The frame width is set by hand because initFrom() copies only the state common to
    // widgets.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.lineWidth = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit);
    const QRect contents =
        edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    // The usable room is the style's contents rectangle less the box's own text margins and the
    // two free pixels at both ends, 4 in total. With contents of 150 and no margins, a text of up
    // to 146 pixels fits.
    const QMargins margins = edit->textMargins();
    // QLineEdit keeps two pixels free on each side of its text.
    const int room = contents.width() - margins.left() - margins.right() - 2 * 2;
    return edit->fontMetrics().horizontalAdvance(text) <= room;
}

// Gives the pane a font whose advance is not a whole number of pixels, where
// whole-pixel cells would drift off the characters.
void useFractionalAdvance(TextPane* pane)
{
    // Tries the pane's own font at 11 to 39 pixels and keeps the first size whose "M" is more than
    // a tenth of a pixel off a whole number: an advance of 7.8 is taken, 8.05 is passed over. Call
    // it before positions are measured or an image is grabbed, since it changes the geometry of
    // the pane.
    QFont font = pane->font();
    for (int pixels = 11; pixels < 40; ++pixels) {
        font.setPixelSize(pixels);
        const qreal advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('M'));
        if (std::abs(advance - std::round(advance)) > 0.1) {
            pane->setFont(font);
            return;
        }
    }
    // QFAIL marks the test as failed but returns from this helper alone; the calling test runs on
    // with the font the pane had.
    QFAIL("no font size with a fractional advance");
}

// Where the text draws the character at `column` of `line`: the advance of
// the characters before it, as the font lays them out, less the scrolling.
qreal drawnX(const TextPane* pane, size_t line, int column)
{
    // Positions are worked out from the displayed text, in which a control byte has become a
    // placeholder, and independently of the pane's columnX() and cellRect(), so that those can be
    // checked against it. With 600 pixels of text before the column and a scroll value of 580, the
    // result is 20. It is negative for a column scrolled out on the left.
    const QString shown = TextPane::displayText(pane->lineText(line));
    return QFontMetricsF(pane->font()).horizontalAdvance(shown.left(column)) -
           pane->horizontalScrollBar()->value();
}

// The printable characters that the records' bytes show as (U+0020 to
// U+007E and U+00A0 to U+00FF) whose advance in `font` is not `width`.
QString charactersNotOfWidth(const QFont& font, qreal width)
{
    // The widths are compared exactly, without a tolerance: a font that is off by a fraction of a
    // pixel for one character is reported, since over a long line the fractions add up. The result
    // lists the characters in code order, and an empty string means that the font passes.
    const QFontMetricsF metrics(font);
    QString off;
    for (char16_t c = 0x20; c <= 0xFF; ++c) {
        if ((c <= 0x7E || c >= 0xA0) && metrics.horizontalAdvance(QChar(c)) != width)
            off += QChar(c);
    }
    return off;
}

// Those not as wide as the space: none where the columns line up in `font`.
QString charactersOffTheSpacesWidth(const QFont& font)
{
    // The space serves as the measure here, so the font is judged by itself, without a pane.
    // firstFontWhoseColumnsLineUpIsChosen() sorts the machine's font families with this.
    return charactersNotOfWidth(font, QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
}

// A line of 250 characters that differ from their neighbours.
std::string longLine()
{
    // The leading D makes it a detail record. Index i holds the letter 'a' + i % 26, so index 80
    // is 'c' and index 200 is 's'. Because neighbours differ, a selection that is off by one
    // column yields another letter and fails the comparison.
    std::string line = "D";
    for (int i = 1; i < 250; ++i)
        line += char('a' + i % 26);
    return line;
}

} // namespace

// QtTest runs the private slots as tests, in the order they are declared. A slot whose name ends
// in _data fills the table for the test of the same name, which then runs once a row, with init()
// and cleanup() around each run. The helpers in the plain private section are not slots and are
// therefore not run as tests.
class MainWindowTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    // Full paths in the test's folder, set by init(). A test that needs other contents rewrites
    // the files before it chooses the layout or opens the data; rewriting them later has no effect
    // until they are loaded again.
    std::string layout, data;

    // The window's other controls, found by their names.
    QPushButton* refreshButton() const { return named<QPushButton>(window.get(), "BitBtnRefresh"); }
    // The window is replaced for each test run, so these functions look the control up at each
    // call; a pointer kept from one run would dangle in the next.
    QLabel* label1() const { return named<QLabel>(window.get(), "Label1"); }
    QLabel* labelTypeFilter() const { return named<QLabel>(window.get(), "LabelTypeFilter"); }
    QAction* menuExit() const { return named<QAction>(window.get(), "MenuExit"); }
    QMenu* menuExportData() const { return named<QMenu>(window.get(), "MenuExportData"); }
    QAction* menuExportHtml() const { return named<QAction>(window.get(), "MenuExportHtml"); }
    QAction* menuExportXls() const { return named<QAction>(window.get(), "MenuExportXls"); }
    QAction* manualAction() const { return named<QAction>(window.get(), "MenuHelp2"); }
    QAction* menuValidateData() const { return named<QAction>(window.get(), "MenuValidateData"); }
    QLabel* statusCaret() const { return named<QLabel>(window.get(), "StatusCaret"); }
    // The grid has one row for each field of the caret line's record type. Column 0 is the field's
    // number from 1, column 1 its name with a colon, and column 2 its value.
    QTableWidget* fieldTable() const { return named<QTableWidget>(window.get(), "sgCampos"); }

    // Acts as a user's choice from a list. Within the class this name hides the imported
    // test::choose.
    void choose(QComboBox* combo, int index)
    {
        // Setting the index in code does not emit activated(), which Qt reserves for the user's
        // choice, so it is emitted by hand. It goes out even when the index stays the same, which
        // lets tests choose the current layout or filter a second time.
        combo->setCurrentIndex(index);
        emit combo->activated(index);
        settle();
    }

    // The path to open must be in dialogs->files beforehand. With none queued the file dialog ends
    // as if cancelled.
    void clickSelectTxtFile()
    {
        QTest::mouseClick(chooseDataFileButton(), Qt::LeftButton);
        settle();
    }

    // The result comes as a message box, so callers read it from dialogs->take() afterwards.
    void validate()
    {
        menuValidateData()->trigger();
        settle();
    }

    // Chooses the test layout (answering No to its default data file) and
    // opens the data file.
    void openData()
    {
        // Needs a window that has been shown, since the layout list is empty before that. The
        // layout goes first because the button refuses to open a data file without one. The queued
        // No matters only for a layout that names a default data file.
        dialogs->answers = {false};
        choose(layoutCombo(), indexOf(layout));
        dialogs->files = {q(data)};
        clickSelectTxtFile();
        // Discards the messages recorded so far, so that a later take() in the test returns just
        // those that its own steps caused.
        dialogs->take();
    }

    // Starts loading a data file of `lines` lines (a header, then details
    // numbered from 1) that arrives over many turns of the event loop.
    void startSlowLoad(int lines)
    {
        // Detail i has a three-digit Id of 100 + i % 900 and a five-digit Amount of 10000 + i. For
        // i = 1 that is D10110001, which the grid shows as 101 and 100.01. The widths hold up to i
        // = 89999; beyond that the Amount would grow to six digits.
        std::string bytes = "HSLOW\r\n";
        for (int i = 1; i < lines; ++i)
            bytes += 'D' + std::to_string(100 + i % 900) + std::to_string(10000 + i) + "\r\n";
        // For 3000 lines the file has 7 + 2999 * 11 = 32996 bytes, which makes 65 pieces of 512
        // bytes. With 5 milliseconds after each, the load lasts about a third of a second at
        // least. Fewer lines or larger pieces shorten the time in which a test can watch it.
        writeFile(dir->file("slow.txt"), bytes);
        // Read in small pieces with a pause after each, so that the load
        // lasts long enough to be watched and cancelled.
        window->setLoadObserver(512,
                                [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        dialogs->files = {q(dir->file("slow.txt"))};
        // There is no settle() here, as that would wait for the load to end. The caller gets
        // control back while the job is running and decides itself when to wait.
        QTest::mouseClick(chooseDataFileButton(), Qt::LeftButton);
        QVERIFY(window->jobRunning());
    }

    // The controls that would start other work.
    void verifyWorkControlsEnabled(bool enabled)
    {
        // QCOMPARE returns from this helper at the first mismatch. The calling test is marked as
        // failed but carries on.
        for (QWidget* w :
             {static_cast<QWidget*>(layoutCombo()), static_cast<QWidget*>(recordFilterCombo()),
              static_cast<QWidget*>(chooseDataFileButton())})
            QCOMPARE(w->isEnabled(), enabled);
        // A menu is switched on and off through its action in the menu bar, so that is where the
        // state is read.
        QCOMPARE(named<QMenu>(window.get(), "MenuTools")->menuAction()->isEnabled(), enabled);
        QCOMPARE(menuValidateData()->isEnabled(), enabled);
    }

    // A cell without an item reads the same as an empty one. Tests that expect an empty value
    // therefore also check the row count or the row's name, to tell a blank cell from a missing
    // row.
    QString cell(int row, int column)
    {
        QTableWidgetItem* item = fieldTable()->item(row, column);
        return item ? item->text() : QString();
    }

  private slots:
    // Runs before each test row. The layout names no default data file, so choosing it asks no
    // question unless a test rewrites it. The window is created but not shown: its layout list is
    // read at the first activation, so a test can still change the files before showWindow().
    void init()
    {
        dir = std::make_unique<TempDir>();
        layout = dir->file("orders.ldf");
        data = dir->file("orders.txt");
        writeFile(layout, layoutText(""));
        writeFile(data, kData);
        createWindow();
    }

    // QtTest calls this after a failed or skipped row as well, so the window does not live on into
    // the next one.
    void cleanup() { destroyWindow(); }

    // Looks at the window before it is shown, when neither a layout nor a data file has been read.
    void startsWithItsCaptionsAndAnEmptyView()
    {
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        QCOMPARE(refreshButton()->text(), QStringLiteral("Refresh List"));
        QCOMPARE(chooseDataFileButton()->text(), QStringLiteral("Select TXT File"));
        QCOMPARE(labelTypeFilter()->text(), QStringLiteral("Record Filter:"));
        QCOMPARE(label1()->text(), QStringLiteral("Layout:"));
        QCOMPARE(menuExportData()->title(), QStringLiteral("Exporta Data"));
        QCOMPARE(menuExit()->text(), QStringLiteral("Exit"));
        // Exit is an action placed directly in the menu bar, after the menus, rather than an entry
        // inside one of them.
        QCOMPARE(window->menuBar()->actions().last(), menuExit());
        QCOMPARE(fieldTable()->horizontalHeaderItem(2)->text(), QStringLiteral("Value"));
        QCOMPARE(fieldTable()->rowCount(), 2);
        QCOMPARE(layoutCombo()->count(), 0); // filled at the first activation
        QCOMPARE(recordFilterCombo()->currentIndex(), -1);
        QVERIFY(dialogs->take().isEmpty());
    }

    // 800x600 is the smallest size that passes. The last two rows are one pixel short in one
    // direction each, which shows that either direction alone is enough for the warning.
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
        // The second layout has an upper-case extension and no [Master] section, yet it is listed:
        // the list goes by the file name, and a missing title does not keep a layout out.
        writeFile(dir->file("b.LDF"), "[Other]\r\n");
        showWindow();
        QCOMPARE(layoutCombo()->count(), 2);
        QCOMPARE(layoutCombo()->itemText(indexOf(layout)), QStringLiteral("Orders"));
        QCOMPARE(layoutCombo()->currentIndex(), -1);

        writeFile(dir->file("c.ldf"), "[Master]\r\nLayoutTitle=Third\r\n");
        // A further activation must not read the folder again, so the count stays at 2 although a
        // third layout now exists. The Refresh button does read it again, giving 3, and leaves no
        // layout selected.
        window->activateWindow();
        QCOMPARE(layoutCombo()->count(), 2);
        QTest::mouseClick(refreshButton(), Qt::LeftButton);
        QCOMPARE(layoutCombo()->count(), 3);
        QCOMPARE(layoutCombo()->currentIndex(), -1);
    }

    // Two folders feed the layout list. The program's folder holds orders.ldf in this test and
    // comes first, so the user's layout gets index 1.
    void layoutListShowsTheUsersLayoutsAfterTheProgramsFolder()
    {
        const QString userFolder = fromPath(userLayoutFolder());
        QVERIFY(userFolder.startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
        QVERIFY(QFileInfo(userFolder).isDir()); // made on first use
        // The file name is appended directly, so this relies on the folder's path ending in a
        // separator.
        const std::string mine = (userFolder + QStringLiteral("mine.ldf")).toStdString();
        writeFile(mine, "[Master]\r\nLayoutTitle=Mine\r\n");
        showWindow();
        // The file lies outside the test's own folder and would show up in the lists of later
        // tests. It is removed before the comparisons, since a failing QCOMPARE leaves the test at
        // once. The list has been read by then and keeps its entry.
        std::filesystem::remove(mine);
        QCOMPARE(layoutCombo()->count(), 2);
        QCOMPARE(layoutCombo()->itemText(1), QStringLiteral("Mine"));
        QCOMPARE(indexOf(mine), 1);
    }

    // Tab goes from the first list to the second and from there back to the first, so no other
    // control of the window takes part in the tab order. The pane is reached with Alt+T instead.
    void tabMovesBetweenTheTwoListsOnly()
    {
        showWindow();
        layoutCombo()->setFocus();
        QTest::keyClick(layoutCombo(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), recordFilterCombo());
        QTest::keyClick(recordFilterCombo(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), layoutCombo());
    }

    // Entry 0 means no filter, and the record types follow in the layout's order: 1 is Header and
    // 2 is Detail. Other tests choose filters by these numbers.
    void choosingALayoutFillsTheRecordFilter()
    {
        showWindow();
        choose(layoutCombo(), indexOf(layout));
        QCOMPARE(recordFilterCombo()->count(), 3);
        QCOMPARE(recordFilterCombo()->itemText(0), QStringLiteral("No Filter"));
        QCOMPARE(recordFilterCombo()->itemText(2), QStringLiteral("Detail"));
        QCOMPARE(recordFilterCombo()->currentIndex(), 0);
        // No data yet: the empty caret line shows as the first record type.
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/0"));
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Header"));
        QVERIFY(dialogs->take().isEmpty()); // no default data file: no question
    }

    // A layout's texts are one byte a character: a Latin-1 byte shows as its
    // letter, not as a broken UTF-8 sequence.
    void recordFilterShowsALatin1DescriptionAsItsLetters()
    {
        std::string text = layoutText("");
        // The replaced text "Description=Detail" is 12 + 6 = 18 characters long. The byte E9 takes
        // the place of one letter, so the rest of the layout does not move.
        text.replace(text.find("Description=Detail"), 18, "Description=D\xE9tail");
        writeFile(layout, text);
        showWindow();
        choose(layoutCombo(), indexOf(layout));
        QCOMPARE(recordFilterCombo()->itemText(2), QString::fromUtf8("D\xC3\xA9tail"));
    }

    void defaultDataFileIsOffered_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes loads it") << true;
        QTest::newRow("no keeps what is loaded") << false;
    }
    // The layout names the test's data file as its default, and choosing the layout asks about it.
    // Yes loads the 4 lines; No leaves the pane and the path empty.
    void defaultDataFileIsOffered()
    {
        QFETCH(bool, yes);
        writeFile(layout, layoutText(data));
        showWindow();
        dialogs->answers = {yes};
        choose(layoutCombo(), indexOf(layout));
        QCOMPARE(dialogs->take(),
                 QStringList{"question: Load default data file:\n\n" + q(data) + " ?"});
        QCOMPARE(dataFileEdit()->text(), yes ? q(data) : QString());
        QCOMPARE(textPane()->lineCount(), size_t(yes ? 4 : 0));

        // Asked again only while the path is not already the data file.
        dialogs->answers = {true};
        // Choosing the same layout again asks nothing in the Yes row, because the path is the data
        // file by now. In the No row the question returns and is answered Yes this time. Both rows
        // therefore end with 4 lines.
        choose(layoutCombo(), indexOf(layout));
        QCOMPARE(dialogs->take().size(), yes ? 0 : 1);
        QCOMPARE(textPane()->lineCount(), size_t(4));
    }

    // After loading, the caret is on the first line, so the record boxes and the grid describe
    // HTEST: the key H and the title TEST. The window title is compared as well because it changes
    // while a file loads.
    void openingADataFileShowsTheFirstRecord()
    {
        showWindow();
        openData();
        QCOMPARE(dataFileEdit()->text(), q(data));
        QCOMPARE(textPane()->lineCount(), size_t(4));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Header"));
        QCOMPARE(fieldTable()->rowCount(), 2);
        QCOMPARE(cell(1, 1), QStringLiteral("Title:"));
        QCOMPARE(cell(1, 2), QStringLiteral("TEST"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
    }

    // A caret move alone must update the record count, the record type and the grid. It is tried
    // by key, by mouse and by a jump to the end.
    void caretMovesRefreshTheDetailView()
    {
        showWindow();
        openData();
        QTest::keyClick(textPane(), Qt::Key_Down);
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("2/4"));
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Detail"));
        QCOMPARE(fieldTable()->rowCount(), 4);
        QCOMPARE(cell(3, 0), QStringLiteral("4"));
        // The grid puts the decimal point in: the line holds 00150 and the row shows 001.50.
        // Exports write the digits as they are in the file.
        QCOMPARE(cell(3, 2), QStringLiteral("001.50"));
        QCOMPARE(cell(2, 1), QStringLiteral("Note:"));
        QCOMPARE(cell(2, 2), QString()); // a row without a width shows no value

        // A line that matches nothing is shown as the first record type.
        const int lineHeight = textPane()->fontMetrics().height();
        // Lines are as high as the font, so y = 3 * lineHeight + 2 falls just inside the fourth
        // line, and x = 5 lies in its first column.
        QTest::mouseClick(textPane()->viewport(), Qt::LeftButton, {},
                          QPoint(5, 3 * lineHeight + 2));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("4/4"));
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Header"));
        // The header's widths of 1 and 4 cut "Xline" into X and line.
        QCOMPARE(cell(1, 2), QStringLiteral("line"));

        // Ctrl+End: the empty position after the final line break.
        QTest::keyClick(textPane(), Qt::Key_End, Qt::ControlModifier);
        // The data ends in a line break, so the caret can stand on a fifth, empty line that is not
        // counted as a record.
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("5/4"));
        QCOMPARE(cell(1, 2), QString());
    }

    void fieldColoursFollowEachLinesRecordType_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        // The shade travels as an int, a type that QtTest's table can hold without a metatype
        // declaration for the enum.
        QTest::addColumn<int>("shade");
        using S = TextPane::Shade;
        // Header: K(1) Title(4), 5 long; Detail: K(1) Id(3) Note() Amount(5), 9 long.
        QTest::newRow("header key") << 0 << 0 << int(S::EvenField);
        // Shades alternate by field, beginning with the even one: the key has the even shade and
        // the title, columns 1 to 4, the odd one.
        QTest::newRow("header title starts") << 0 << 1 << int(S::OddField);
        QTest::newRow("header title ends") << 0 << 4 << int(S::OddField);
        QTest::newRow("past the header's length") << 0 << 5 << int(S::PastEnd);
        QTest::newRow("last column of a long line") << 0 << 6 << int(S::PastEnd);
        QTest::newRow("detail id ends") << 1 << 3 << int(S::OddField);
        // The note has no width and is left out of the alternation: K is even, Id odd and Amount
        // even again. If it were counted, Amount would be the fourth field and have the odd shade.
        QTest::newRow("blank width takes no column") << 1 << 4 << int(S::EvenField);
        QTest::newRow("detail amount ends") << 1 << 8 << int(S::EvenField);
        // The line D001 ends after 4 characters, while its record type is 9 long. Column 4 is the
        // first missing one and carries the mark.
        QTest::newRow("short line's end is marked") << 2 << 4 << int(S::ShortEnd);
        QTest::newRow("unmatched line as the first type") << 3 << 1 << int(S::OddField);
        QTest::newRow("unmatched line past the end") << 3 << 5 << int(S::PastEnd);
    }

    void fieldColoursFollowEachLinesRecordType()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(int, shade);
        // The first and last lines are 7 characters long where the header type has 5, which gives
        // the table its columns past the end. The third line stops after the Id.
        writeFile(data, "HTESTXX\r\nD00100150\r\nD001\r\nXline12\r\n");
        showWindow();
        openData();
        TextPane* pane = textPane();
        useFractionalAdvance(pane);
        const QImage image = pane->viewport()->grab().toImage();
        // The cell is in the viewport's coordinates, which index the grabbed image directly as
        // long as the device pixel ratio is 1.
        const QRectF cell = pane->cellRect({size_t(line), size_t(column)});
        // The top row of the cell, where no character draws; the mark of a
        // short line stands at the left edge of its first empty column.
        const int x = shade == int(TextPane::Shade::ShortEnd) ? int(std::floor(cell.left()))
                                                              : int(cell.center().x());
        const QColor painted = image.pixelColor(x, int(cell.top()) + 1);
        QCOMPARE(painted, pane->shadeColour(TextPane::Shade(shade)));
    }

    // The status text counts lines and columns from 1, the table's input from 0. Column 2 of a
    // detail is therefore "Column 3", inside Id (2-4). A grid row of -1 stands for no row.
    void caretShowsItsFieldAndSelectsItsGridRow_data()
    {
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("gridRow");
        QTest::newRow("detail key") << 1 << 0 << "Line 2, Column 1   K (1-1)" << 0;
        QTest::newRow("detail id") << 1 << 2 << "Line 2, Column 3   Id (2-4)" << 1;
        // The note owns no columns, so column 4 belongs to Amount. The note still has its row in
        // the grid, which makes Amount's row 3 rather than 2.
        QTest::newRow("after a blank width") << 1 << 4 << "Line 2, Column 5   Amount (5-9)" << 3;
        QTest::newRow("header title") << 0 << 4 << "Line 1, Column 5   Title (2-5)" << 1;
        QTest::newRow("past the end")
            << 0 << 6 << "Line 1, Column 7   past the end of the record" << -1;
        // The caret stands behind the last character of D001. The record type goes on to column 9,
        // so this position still belongs to a field and is not past the end of the record.
        QTest::newRow("short line within the record")
            << 2 << 4 << "Line 3, Column 5   Amount (5-9)" << 3;
    }

    void caretShowsItsFieldAndSelectsItsGridRow()
    {
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, status);
        QFETCH(int, gridRow);
        writeFile(data, "HTESTXX\r\nD00100150\r\nD001\r\n");
        showWindow();
        openData();
        // Clears the current cell first, so that the row compared below can only come from the
        // click.
        fieldTable()->setCurrentCell(-1, -1);
        const QRectF cell = textPane()->cellRect({size_t(line), size_t(column)});
        // At 0.3 of the cell's width the click is in the left half of the character, which puts
        // the caret before it. A click beyond the middle would give the next column.
        QTest::mouseClick(textPane()->viewport(), Qt::LeftButton, {},
                          QPoint(int(cell.left() + cell.width() * 0.3), int(cell.center().y())));
        QCOMPARE(statusCaret()->text(), status);
        QCOMPARE(fieldTable()->currentRow(), gridRow);
        // All of it shows at the window's start width, which it keeps.
        const QSize start = window->size();
        // The label gets its new width when the layout is next processed, hence the waiting check.
        // Its right edge has to lie inside the window, and the window must not have grown to make
        // room for the text.
        QTRY_VERIFY(statusCaret()->width() >= statusCaret()->sizeHint().width());
        QVERIFY(statusCaret()->mapTo(window.get(), QPoint(statusCaret()->width(), 0)).x() <=
                window->width());
        QCOMPARE(window->size(), start);
    }

    void gridRowMarksItsFieldInTheCurrentLine()
    {
        // The detail line is 9 + 300 = 309 characters long, so the pane can scroll far enough to
        // move the first fields out of view.
        writeFile(data, "HTEST\r\nD00100150" + std::string(300, 'z') + "\r\n");
        showWindow();
        openData();
        TextPane* pane = textPane();
        QTest::keyClick(pane, Qt::Key_Down);
        pane->horizontalScrollBar()->setValue(pane->horizontalScrollBar()->maximum());
        auto chosen = [&](int column) {
            const QImage image = pane->viewport()->grab().toImage();
            const QRectF cell = pane->cellRect({1, size_t(column)});
            return image.pixelColor(int(cell.center().x()), int(cell.top()) + 1) ==
                   pane->shadeColour(TextPane::Shade::ChosenField);
        };
        // A click on the grid row of the key: its one column, scrolled into view.
        const QRect keyRow = fieldTable()->visualItemRect(fieldTable()->item(0, 1));
        QTest::mouseClick(fieldTable()->viewport(), Qt::LeftButton, {}, keyRow.center());
        QCOMPARE(pane->horizontalScrollBar()->value(), 0);
        QVERIFY(chosen(0));
        QVERIFY(!chosen(1));
        // Arrow keys down to the amount, past the note, which takes no columns.
        QTest::keyClick(fieldTable(), Qt::Key_Down);
        QVERIFY(chosen(1) && chosen(3) && !chosen(4));
        QTest::keyClick(fieldTable(), Qt::Key_Down);
        // The note takes no columns, so there is nothing to mark: the pane reports -1 and the mark
        // on the Id disappears as well.
        QCOMPARE(pane->shownField(), -1);
        QVERIFY(!chosen(1));
        QTest::keyClick(fieldTable(), Qt::Key_Down);
        // Amount covers columns 4 to 8. Column 9 is the first z behind the record and must stay
        // unmarked.
        QVERIFY(chosen(4) && chosen(8) && !chosen(9));
        // Moving through the grid rows leaves the caret on its line: the record is still the
        // second of two.
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("2/2"));
    }

    // The three columns cover the edge without a left neighbour, a column reachable without much
    // scrolling, and one so far right that the ruler has to follow the pane's scrolling.
    void rulerMarksTheCaretColumnAndScrollsWithTheText_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("first column") << 0;
        QTest::newRow("a labelled column") << 9;
        QTest::newRow("scrolled far right") << 280;
    }

    void rulerMarksTheCaretColumnAndScrollsWithTheText()
    {
        QFETCH(int, column);
        writeFile(data, "HTEST\r\nD00100150" + std::string(300, 'z') + "\r\n");
        showWindow();
        openData();
        TextPane* pane = textPane();
        useFractionalAdvance(pane);
        // Placing the caret also scrolls its column into view, so the ruler is compared in its
        // scrolled state.
        pane->setCaret({1, size_t(column)});
        QWidget* ruler = named<QWidget>(window.get(), "columnRuler");
        QVERIFY(ruler->isVisible());
        // The ruler lies right above the lines, as wide as they are.
        QCOMPARE(ruler->geometry().bottom() + 1, pane->viewport()->geometry().top());
        QCOMPARE(ruler->width(), pane->viewport()->width());
        const QImage image = ruler->grab().toImage();
        // The colour is taken from the active palette group whether or not the pane has the focus,
        // so the expected mark does not depend on which widget is focused.
        const QColor mark = pane->palette().color(QPalette::Active, QPalette::Highlight);
        // Samples a column near its left side, at a fifth of its width, in the second pixel row of
        // the ruler. The pane's column positions are used for the ruler too, so the two must line
        // up for the samples to hit.
        auto at = [&](int c) {
            return image.pixelColor(int(pane->columnX(size_t(c)) + pane->columnWidth() * 0.2), 1);
        };
        QCOMPARE(at(column), mark);
        QVERIFY(at(column + 1) != mark);
        // At column 0 there is no left neighbour, and subtracting 1 would turn into a huge value
        // in the cast to size_t.
        if (column > 0)
            QVERIFY(at(column - 1) != mark);
    }

    // Both settings are on at the start. Turning the ruler off has to give its height to the pane,
    // whose viewport then begins higher up.
    void viewMenuTurnsColoursAndRulerOff()
    {
        showWindow();
        openData();
        auto* colours = named<QAction>(window.get(), "MenuFieldColours");
        auto* rulerAction = named<QAction>(window.get(), "MenuRuler");
        QCOMPARE(named<QMenu>(window.get(), "MenuView")->title(), QStringLiteral("View"));
        QVERIFY(colours->isChecked() && rulerAction->isChecked());
        TextPane* pane = textPane();
        const int top = pane->viewport()->geometry().top();
        colours->trigger();
        rulerAction->trigger();
        QVERIFY(!named<QWidget>(window.get(), "columnRuler")->isVisible());
        QVERIFY(pane->viewport()->geometry().top() < top);
        const QImage image = pane->viewport()->grab().toImage();
        const QRectF cell = pane->cellRect({1, 1});
        QCOMPARE(image.pixelColor(int(cell.center().x()), int(cell.top()) + 1),
                 pane->palette().color(QPalette::Base));
    }

    void findSelectsTheNextOrPreviousMatch_data()
    {
        QTest::addColumn<QString>("needle");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("fromLine");
        QTest::addColumn<int>("line"); // -1: not found
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("status");
        // HTEST / D00100150 / D00200075 / Xline
        QTest::newRow("enter finds on a later line")
            << "002" << false << "Enter" << 0 << 2 << 1 << " ";
        // In D00100150 the text 00 occurs at columns 1 and 4. The search forward from the start of
        // the line finds column 1. The next row searches backward from the line below and meets
        // column 4 first.
        QTest::newRow("f3 finds the next") << "00" << false << "F3" << 1 << 1 << 1 << " ";
        QTest::newRow("shift f3 finds the previous")
            << "00" << false << "Shift+F3" << 2 << 1 << 4 << " ";
        // The caret is on the last line and the match on the first, so the search has to wrap. The
        // status bar says so; without a wrap it holds a single space.
        QTest::newRow("forward goes round to the top")
            << "test" << false << "F3" << 3 << 0 << 1 << " Search went on from the top";
        QTest::newRow("backward goes round to the bottom")
            << "LINE" << false << "Shift+F3" << 0 << 3 << 1 << " Search went on from the bottom";
        QTest::newRow("match case finds nothing") << "xline" << true << "F3" << 0 << -1 << 0 << " ";
        QTest::newRow("without match case") << "xline" << false << "F3" << 0 << 3 << 0 << " ";
    }

    void findSelectsTheNextOrPreviousMatch()
    {
        QFETCH(QString, needle);
        QFETCH(bool, matchCase);
        QFETCH(QString, key);
        QFETCH(int, fromLine);
        QFETCH(int, line);
        QFETCH(int, column);
        QFETCH(QString, status);
        showWindow();
        openData();
        textPane()->setCaret({size_t(fromLine), 0});
        // The shortcut goes to the window, not to the find box, which takes the focus in response.
        // The test waits for that before it types, as keys sent earlier could miss the box.
        QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
        auto* text = named<QLineEdit>(window.get(), "findText");
        QTRY_VERIFY(text->hasFocus());
        QTest::keyClicks(text, needle);
        named<QCheckBox>(window.get(), "findMatchCase")->setChecked(matchCase);
        // The find box keeps the focus throughout: Return, F3 and Shift+F3 are all sent to it and
        // must search the pane from there.
        if (key == "Enter")
            QTest::keyClick(text, Qt::Key_Return);
        else
            QTest::keySequence(text, QKeySequence(key));
        auto* note = named<QLabel>(window.get(), "findNote");
        // An unsuccessful search is told in the note beside the box. The caret stays where it was,
        // and no message box opens.
        if (line < 0) {
            QCOMPARE(note->text(), QStringLiteral("Not found"));
            QCOMPARE(textPane()->selectionStart(), TextPane::Position({size_t(fromLine), 0}));
            QVERIFY(dialogs->take().isEmpty());
            return;
        }
        QCOMPARE(note->text(), QString());
        QCOMPARE(textPane()->selectionStart(), TextPane::Position({size_t(line), size_t(column)}));
        QCOMPARE(textPane()->selectedText().toLower(), needle.toLower());
        // The count shows the line of the match, which means that the search moves the current
        // record along with the selection.
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("%1/4").arg(line + 1));
        QCOMPARE(statusLabel()->text(), status);
    }

    void goToLineMovesTheCaretOrExplains_data()
    {
        QTest::addColumn<QString>("answer"); // "-": cancelled
        QTest::addColumn<QString>("count");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("info: Enter a line number from 1 to 4.");
        QTest::newRow("in range") << "3"
                                  << "3/4" << QString();
        QTest::newRow("the last line") << " 4 "
                                       << "4/4" << QString();
        QTest::newRow("zero") << "0"
                              << "1/4" << range;
        QTest::newRow("past the last line") << "5"
                                            << "1/4" << range;
        QTest::newRow("not a number") << "x"
                                      << "1/4" << range;
        QTest::newRow("cancelled") << "-"
                                   << "1/4" << QString();
    }

    void goToLineMovesTheCaretOrExplains()
    {
        QFETCH(QString, answer);
        QFETCH(QString, count);
        QFETCH(QString, message);
        showWindow();
        openData();
        // With no text queued, the input box counts as cancelled.
        if (answer != "-")
            dialogs->texts = {answer};
        QTest::keyClick(window.get(), Qt::Key_G, Qt::ControlModifier);
        // The prompt itself contains the range, worked out from the number of lines. The question
        // is recorded before the message about a wrong answer, and the comparison includes that
        // order.
        QStringList expected = {QStringLiteral("ask: Go to Line: Line number (1-4):")};
        if (!message.isEmpty())
            expected << message;
        QCOMPARE(dialogs->take(), expected);
        QCOMPARE(recordCountEdit()->text(), count);
    }

    void selectionStartDecidesTheRecordAndSurvivesLeavingThePane()
    {
        showWindow();
        openData();
        // The selection runs from column 3 of the third line up to column 3 of the second. Its
        // start is the upper end, so the current record is 2, not the 3 it began with.
        textPane()->setCaret({2, 3});
        QTest::keyClick(textPane(), Qt::Key_Up, Qt::ShiftModifier);
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("2/4"));
        // The selected text joins lines with a bare line feed although the file has CR LF;
        // remove('\r') brings the expected text to that form.
        QCOMPARE(textPane()->selectedText(), QStringLiteral("100150\r\nD00").remove('\r'));
        textPane()->setFocus();
        // When the pane loses the focus, the selection shrinks to the one character at its start:
        // column 3 of D00100150, a 1. The start stays, and with it the current record.
        recordFilterCombo()->setFocus(); // the pane loses the focus
        QCOMPARE(textPane()->selectionStart(), (TextPane::Position{1, 3}));
        QCOMPARE(textPane()->selectedText(), QStringLiteral("1"));
    }

    void clickPutsTheCaretOnTheColumnUnderThePointer_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("column 1") << 1;
        QTest::newRow("column 80") << 80;
        QTest::newRow("column 200, scrolled") << 200;
    }
    // The long line and the fractional font make rounding errors visible: a pane that placed its
    // columns on whole pixels would be off by whole characters at column 80 or 200.
    void clickPutsTheCaretOnTheColumnUnderThePointer()
    {
        QFETCH(int, column);
        writeFile(data, longLine() + "\r\nD00100150\r\n");
        showWindow();
        openData();
        TextPane* pane = textPane();
        useFractionalAdvance(pane);
        pane->setCaret({0, size_t(column)}); // scrolls the column into view
        // Measured after the caret has been set, because that may scroll. The check below ensures
        // that the whole character is in view, since the clicks would otherwise miss it.
        qreal left = drawnX(pane, 0, column);
        const qreal width = QFontMetricsF(pane->font()).horizontalAdvance(QLatin1Char('M'));
        QVERIFY(left >= 0 && left + width <= pane->viewport()->width());
        const int y = pane->fontMetrics().height() / 2;
        // The left part of a character puts the caret before it, the right
        // part after it.
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                          QPoint(qRound(left + 0.3 * width), y));
        QCOMPARE(pane->caret(), (TextPane::Position{0, size_t(column)}));
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {},
                          QPoint(qRound(left + 0.7 * width), y));
        QCOMPARE(pane->caret(), (TextPane::Position{0, size_t(column + 1)}));
        // Dragging over the character selects it and nothing more. (The
        // click may have scrolled the caret's column into view.)
        left = drawnX(pane, 0, column);
        QTest::mousePress(pane->viewport(), Qt::LeftButton, {},
                          QPoint(qRound(left + 0.2 * width), y));
        QTest::mouseMove(pane->viewport(), QPoint(qRound(left + 1.2 * width), y));
        QTest::mouseRelease(pane->viewport(), Qt::LeftButton, {},
                            QPoint(qRound(left + 1.2 * width), y));
        QCOMPARE(pane->selectedText(), QString(QLatin1Char(char(longLine()[size_t(column)]))));
    }

    void caretStandsWhereTheTextDrawsItsCharacter()
    {
        writeFile(data, longLine() + "\r\n");
        showWindow();
        openData();
        TextPane* pane = textPane();
        useFractionalAdvance(pane);
        pane->setFocus();
        QTest::keyClick(pane, Qt::Key_Home);
        // The caret gets there by single key steps, so an error that builds up from column to
        // column would show. With an advance of 7.8 drawn as 8, it would amount to 71 * 0.2 = 14.2
        // pixels, against the half pixel allowed below.
        for (int i = 0; i < 71; ++i)
            QTest::keyClick(pane, Qt::Key_Right);
        QCOMPARE(pane->caret().column, size_t(71));
        QVERIFY(std::abs(pane->columnX(71) - drawnX(pane, 0, 71)) < 0.5);
        QVERIFY(std::abs(pane->cellRect(pane->caret()).left() - drawnX(pane, 0, 71)) < 0.5);
    }

    void paneShowsEveryPrintableCharacterOneColumnWide()
    {
        // Uses the font the pane has chosen at its creation, so the window need not be shown.
        TextPane* pane = textPane();
        const QString off = charactersNotOfWidth(pane->font(), pane->columnWidth());
        QVERIFY2(off.isEmpty(), qPrintable(QFontInfo(pane->font()).family() +
                                           QStringLiteral(" is not one column wide for: ") + off));
        // The system's fixed-pitch font where its columns line up, another
        // family at its size where they do not.
        const QFont system = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        // The size is the system's in both cases. Only the family may differ, and that depends on
        // the fonts of the machine, which is why the test works out for itself which case applies.
        QCOMPARE(pane->font().pointSizeF(), system.pointSizeF());
        if (charactersOffTheSpacesWidth(system).isEmpty())
            QCOMPARE(pane->font().family(), system.family());
        else
            QVERIFY(QFontInfo(pane->font()).family() != QFontInfo(system).family());
    }

    void recordsTableShowsItsCellsInThePanesFont()
    {
        showWindow();
        openData();
        choose(recordFilterCombo(), 2);
        named<QAction>(window.get(), "MenuRecordsTable")->trigger();
        // The lookup gives null if the action has not created the table, so the pointer is tested
        // before it is used.
        auto* view = window->findChild<QTableView*>(QStringLiteral("RecordsView"));
        QVERIFY(view && view->isVisible());
        // QFontInfo names the family that is really used, while QFont holds the one that was asked
        // for. Comparing the former shows whether both views look the same.
        QCOMPARE(QFontInfo(view->font()).family(), QFontInfo(textPane()->font()).family());
        QCOMPARE(view->font().pointSizeF(), textPane()->font().pointSizeF());
    }

    // The order of preference is the preferred font, then the families in their given order. If
    // none lines up, the preferred font is returned all the same.
    void firstFontWhoseColumnsLineUpIsChosen_data()
    {
        // "even": a family whose columns line up; "uneven" and "uneven2": two
        // whose columns do not.
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("preferred lines up") << "even" << QStringList{"uneven"} << "even";
        QTest::newRow("first family that lines up")
            << "uneven" << QStringList{"uneven2", "even"} << "even";
        QTest::newRow("none lines up") << "uneven" << QStringList{"uneven2"} << "uneven";
    }
    void firstFontWhoseColumnsLineUpIsChosen()
    {
        const int size = 13;
        QString even;
        QStringList uneven;
        // The table's names are mapped to families installed on this machine: the first whose
        // columns line up and the first two whose columns do not. The loop stops as soon as it has
        // them, since measuring each family takes time.
        for (const QString& family : QFontDatabase::families()) {
            if (!even.isEmpty() && uneven.size() == 2)
                break;
            if (charactersOffTheSpacesWidth(QFont(family, size)).isEmpty())
                even = even.isEmpty() ? family : even;
            else if (uneven.size() < 2)
                uneven << family;
        }
        // Without these three families the cases cannot be built, so the test is skipped rather
        // than failed.
        if (even.isEmpty() || uneven.size() < 2)
            QSKIP("This machine lacks a font whose columns line up or two whose columns do not.");
        const QMap<QString, QString> family = {
            {"even", even}, {"uneven", uneven[0]}, {"uneven2", uneven[1]}};
        QFETCH(QString, preferred);
        QFETCH(QStringList, families);
        QFETCH(QString, chosen);
        QStringList candidates;
        for (const QString& f : families)
            candidates << family[f];
        // The candidates are bare family names, so the chosen one has to take over the size of the
        // preferred font, 13 points.
        const QFont font = fontWhoseColumnsLineUp(QFont(family[preferred], size), candidates);
        QCOMPARE(font.family(), family[chosen]);
        QCOMPARE(font.pointSizeF(), qreal(size));
    }

    void recordCountFitsTenDigitCounts()
    {
        // 2,000,000 lines: the caret after the last one is record 2000001.
        writeFile(data, std::string(2000000, '\n'));
        showWindow();
        openData();
        textPane()->setFocus();
        QTest::keyClick(textPane(), Qt::Key_End, Qt::ControlModifier);
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("2000001/2000000"));
        // The second text has 10 + 1 + 10 = 21 characters and is wider than the count reached
        // here, so the box has room for numbers far above those of a file that a test could load.
        QVERIFY(fitsInto(recordCountEdit(), recordCountEdit()->text()));
        QVERIFY(fitsInto(recordCountEdit(), QStringLiteral("9999999999/9999999999")));
    }

    void rowsBelowAFailingWidthShowNoStaleValues_data()
    {
        QTest::addColumn<int>("failing"); // the field whose width is not a number
        QTest::newRow("field 2") << 2;
        QTest::newRow("field 3") << 3;
    }
    // A field's columns begin where the widths before it end. Once a width is not a number, the
    // later fields have no known place, and their values must be blank instead of left over from
    // the record shown before.
    void rowsBelowAFailingWidthShowNoStaleValues()
    {
        // Record type B: K and three fields of width 2, one of them "x".
        std::string broken =
            "RecordType003-Description=Broken\r\nRecordType003-ConditionField=K\r\n"
            "RecordType003-ConditionValue=B\r\nRecordType003-FieldCount=4\r\n"
            "RecordType003-Field001-Name=K\r\nRecordType003-Field001-Size=1\r\n";
        QFETCH(int, failing);
        // The key is built from "Field00" and one digit, which is right for fields 2 to 4. The
        // names are B2, B3 and B4.
        for (int f = 2; f <= 4; ++f) {
            const std::string key = "RecordType003-Field00" + std::to_string(f);
            broken += key + "-Name=B" + std::to_string(f) + "\r\n" + key +
                      "-Size=" + (f == failing ? "x" : "2") + "\r\n";
        }
        std::string text = layoutText("");
        // The count is raised in place; "RecordTypeCount=2" has 17 characters. Without it the
        // third type appended below would not be read.
        text.replace(text.find("RecordTypeCount=2"), 17, "RecordTypeCount=3");
        writeFile(layout, text + broken);
        writeFile(data, "D00100150\r\nB112233\r\n");
        showWindow();
        openData();
        // A detail also has four rows and fills the last of them. This gives the grid old values
        // that would be seen if the next record failed to clear them.
        QCOMPARE(cell(3, 2), QStringLiteral("001.50")); // the detail record first
        textPane()->setFocus();
        QTest::keyClick(textPane(), Qt::Key_Down);
        QCOMPARE(dialogs->take(), QStringList{"error: 'x' is not a valid integer value."});
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Broken"));
        QCOMPARE(fieldTable()->rowCount(), 4);
        QCOMPARE(cell(0, 2), QStringLiteral("B"));
        // In B112233 the field after the key holds 11. If field 3 fails, this loop checks row 1;
        // if field 2 fails, no row lies between the key and the failing one, and the loop does
        // nothing.
        for (int row = 1; row < failing - 1; ++row)
            QCOMPARE(cell(row, 2), QStringLiteral("11"));
        // The failing row keeps its number and name.
        QCOMPARE(cell(failing - 1, 0), QString::number(failing));
        QCOMPARE(cell(failing - 1, 1), "B" + QString::number(failing) + ":");
        // The rows after the failing one are numbered and named for the new record type, and just
        // their values are empty.
        for (int row = failing; row < 4; ++row) {
            QCOMPARE(cell(row, 0), QString::number(row + 1));
            QCOMPARE(cell(row, 1), "B" + QString::number(row + 1) + ":");
            QCOMPARE(cell(row, 2), QString());
        }
    }

    void controlBytesShowAsThePanesPlaceholder_data()
    {
        QTest::addColumn<char>("byte");
        QTest::newRow("zero byte") << '\0';
        QTest::newRow("escape") << '\x1b';
        QTest::newRow("delete") << '\x7f';
        QTest::newRow("C1 control") << '\x85';
    }
    // The Id of this record is 0, the control byte and 1. The grid and the pane have to show the
    // byte in the same way.
    void controlBytesShowAsThePanesPlaceholder()
    {
        QFETCH(char, byte);
        // The line is put together as a std::string with the byte as a single character, so a zero
        // byte becomes part of the data instead of ending it.
        writeFile(data, std::string("D0") + byte + "100150\r\n");
        showWindow();
        openData();
        QCOMPARE(cell(1, 2), QStringLiteral("0\uFFFD1"));
        QCOMPARE(TextPane::displayText(textPane()->lineText(0)).mid(2, 1),
                 QStringLiteral("\uFFFD"));
        // Exports keep the byte itself.
        choose(recordFilterCombo(), 2);
        const QString target = q(dir->file("out.html"));
        dialogs->files = {target};
        menuExportHtml()->trigger();
        settle();
        // The byte is searched for between its two neighbours in the Id cell, so the placeholder
        // or a dropped byte would not be found.
        QVERIFY(test::readFile(target.toStdString()).find(std::string("<td>0") + byte + "1<td>") !=
                std::string::npos);
    }

    void windowsOpenCentredOnTheScreen_data()
    {
        QTest::addColumn<bool>("about");
        QTest::newRow("main window") << false;
        QTest::newRow("About box") << true;
    }
    void windowsOpenCentredOnTheScreen()
    {
        QFETCH(bool, about);
        AboutDialog box(window.get());
        window->setAboutDialog(&box);
        showWindow();
        QWidget* shown = window.get();
        QRect frame = window->frameGeometry();
        if (about) {
            // The timer is set before the action opens the box and fires once the box's event loop
            // runs. It reads the frame while the box is on the screen and then accepts it, which
            // lets trigger() return.
            QTimer::singleShot(0, &box, [&] {
                frame = box.frameGeometry();
                box.accept();
            });
            named<QAction>(window.get(), "MenuAbout")->trigger();
            shown = &box;
        }
        // Centres are compared with the screen's available area, which leaves out panels and
        // docks. One pixel in total is allowed, since an odd and an even length have no common
        // centre.
        const QPoint offset = frame.center() - shown->screen()->availableGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("%1, %2 off centre").arg(offset.x()).arg(offset.y())));
    }

    void aboutTextNeedsNoScrollBar()
    {
        AboutDialog box;
        box.show();
        // The text is laid out for its final width once the box is on the screen; the scroll range
        // read before that could differ.
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        auto* text = named<QPlainTextEdit>(&box, "Memo1");
        QVERIFY(text->toPlainText().contains(QStringLiteral("Version")));
        // A maximum of 0 means that the whole text fits and there is nothing to scroll.
        QCOMPARE(text->verticalScrollBar()->maximum(), 0);
        QVERIFY(!text->verticalScrollBar()->isVisible());
        // The lines are centred in the box, not in what a scroll bar leaves.
        QVERIFY(std::abs(text->viewport()->geometry().center().x() - text->rect().center().x()) <=
                1);
    }

    void boxesAndListsAreNamedForScreenReaders_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("name");
        QTest::newRow("layout list") << "ComboBox1"
                                     << "Layout";
        QTest::newRow("record filter") << "ComboTypeFilter"
                                       << "Record Filter";
        QTest::newRow("data file") << "EditFileName"
                                   << "TXT File";
        QTest::newRow("record count") << "EditRecordCount"
                                      << "Record Count";
        QTest::newRow("record type") << "EditRecordType"
                                     << "Record Type";
        QTest::newRow("text pane") << "mFile"
                                   << "Data lines";
    }
    // Asks the accessibility interface that a screen reader would use, with the control looked up
    // by its object name. The expected names stand for controls that show no text of their own to
    // say what they are.
    void boxesAndListsAreNamedForScreenReaders()
    {
        QFETCH(QString, control);
        QFETCH(QString, name);
        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(
            named<QWidget>(window.get(), qPrintable(control)));
        QVERIFY(box);
        QCOMPARE(box->text(QAccessible::Name), name);
    }

    // To a screen reader the pane presents itself as a read-only text that consists of the caret
    // line alone. Offsets are therefore columns of that line, and the count is 9 for D00100150.
    void screenReadersReadTheCaretLineOfThePane()
    {
        showWindow();
        openData();
        textPane()->setFocus();
        QTest::keyClick(textPane(), Qt::Key_Down);
        QTest::keyClick(textPane(), Qt::Key_Right);
        QTest::keyClick(textPane(), Qt::Key_Right);
        QAccessibleInterface* pane = QAccessible::queryAccessibleInterface(textPane());
        QVERIFY(pane);
        QVERIFY(pane->state().readOnly);
        QAccessibleTextInterface* text = pane->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 9);
        QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("D00100150"));
        QCOMPARE(pane->text(QAccessible::Value), QStringLiteral("D00100150"));
        QCOMPARE(text->cursorPosition(), 2);
        QCOMPARE(text->selectionCount(), 0);

        // A reader moves the caret and selects in the caret line.
        text->setCursorPosition(4);
        QCOMPARE(textPane()->caret(), (TextPane::Position{1, 4}));
        // The end offset is exclusive: 1 to 4 takes columns 1, 2 and 3, which hold 001. The same
        // pair has to come back when the selection is read.
        text->setSelection(0, 1, 4);
        QCOMPARE(textPane()->selectedText(), QStringLiteral("001"));
        int from = -1, to = -1;
        text->selection(0, &from, &to);
        QCOMPARE(std::pair(from, to), std::pair(1, 4));
        // Its character boxes are where the pane draws the characters.
        const QRect cell = text->characterRect(3);
        QCOMPARE(text->offsetAtPoint(cell.center()), 3);
        QCOMPARE(cell.left(), textPane()->viewport()->mapToGlobal(QPoint(0, 0)).x() +
                                  int(std::floor(drawnX(textPane(), 1, 3))));
    }

    void altTPutsTheFocusInThePaneWhichHasNoTabStop()
    {
        showWindow();
        openData();
        layoutCombo()->setFocus();
        // Click focus leaves the pane out of the tab order, so the keyboard needs the Alt+T
        // shortcut that the tooltip names. The key is sent to the window while another control has
        // the focus.
        QCOMPARE(textPane()->focusPolicy(), Qt::ClickFocus);
        QVERIFY(textPane()->toolTip().contains(QStringLiteral("Alt+T")));
        QTest::keyClick(window.get(), Qt::Key_T, Qt::AltModifier);
        QCOMPARE(QApplication::focusWidget(), textPane());
    }

    void selectTxtFileNeedsALayout()
    {
        showWindow();
        clickSelectTxtFile();
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        // The refusal comes before the file dialog: none has been opened.
        QVERIFY(dialogs->dialogs.empty());

        openData();
        // Refreshing clears the selected layout, after which the button refuses again, although
        // the layout loaded earlier still fills the record filter.
        QTest::mouseClick(refreshButton(), Qt::LeftButton);
        clickSelectTxtFile();
        QCOMPARE(dialogs->take(), QStringList{"info: Select a layout first!"});
        QCOMPARE(recordFilterCombo()->count(), 3); // the old layout stays loaded
    }

    void cancelledOpenDialogChangesNothing()
    {
        showWindow();
        openData();
        // No path is queued, so the dialog is cancelled. The path, the lines and the proposed name
        // have to be those of the file already open.
        clickSelectTxtFile();
        QCOMPARE(dataFileEdit()->text(), q(data));
        QCOMPARE(textPane()->lineCount(), size_t(4));
        QCOMPARE(dialogs->dialogs.back().fileName, q(data)); // the last name is offered
    }

    void failedLoadKeepsThePaneAndReportsThePath()
    {
        showWindow();
        openData();
        const QString missing = q(dir->file("missing.txt"));
        dialogs->files = {missing};
        clickSelectTxtFile();
        QCOMPARE(dialogs->take(), QStringList{"error: Cannot open file " + missing + "."});
        // The path box already names the file that failed, while the pane and the record count
        // still belong to the one before.
        QCOMPARE(dataFileEdit()->text(), missing);
        QCOMPARE(textPane()->lineCount(), size_t(4));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        // The wait cursor and the loading title have to be taken back on the failure path too.
        QVERIFY(!QApplication::overrideCursor());
        // The loaded text is gone even though the pane still shows its lines. Applying a filter
        // fills the pane from the loaded text, so even the same choice empties it.
        QCOMPARE(window->loadedText().lineCount(), size_t(0));
        // The next filter works on the now empty text.
        choose(recordFilterCombo(), 0);
        QCOMPARE(textPane()->lineCount(), size_t(0));
    }

    void aFileCutShortUnderneathIsReportedAndLetGo_data()
    {
        QTest::addColumn<bool>("byKeyboard"); // else by a repaint of the pane
        QTest::addColumn<bool>("realBoxes");
        QTest::newRow("caret moves, scripted box") << true << false;
        QTest::newRow("pane repaints, real box") << false << true;
    }

    // Loaded text is read from a memory mapping of the file. If another program shortens the file,
    // the mapped pages behind its new end can no longer be read, and the window has to notice this
    // at its next access, be it by a caret move or by a repaint.
    void aFileCutShortUnderneathIsReportedAndLetGo()
    {
        QFETCH(bool, byKeyboard);
        QFETCH(bool, realBoxes);
        showWindow();
        openData();
        dialogs->realBoxes = realBoxes;
        QVERIFY(window->loadedText().isMapped());
        const QImage shown = textPane()->viewport()->grab().toImage();
        // Shortens the same file in place, so the window's mapping stays but has no contents
        // behind it. Replacing the file by a new one would leave the old contents readable.
        std::filesystem::resize_file(data, 0);
        if (byKeyboard) {
            textPane()->setFocus();
            QTest::keyClick(textPane(), Qt::Key_Down);
        } else {
            // The pane keeps the lines it painted last until the user has read
            // the box.
            QCOMPARE(textPane()->viewport()->grab().toImage(), shown);
        }
        const QStringList expected{"error: The file " + q(data) +
                                   " changed on disk while it was open. Load it again."};
        // The message may appear some turns of the event loop after the failed access, so the test
        // waits for it instead of comparing at once.
        QTRY_COMPARE(dialogs->shown, expected);
        dialogs->take();
        // Then the window lets go of the file, as after a failed load, and
        // works on.
        QTRY_COMPARE(textPane()->lineCount(), size_t(0));
        QCOMPARE(window->loadedText().lineCount(), size_t(0));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/0"));
        // Further painting and caret moves must not touch the file again or repeat the message.
        // The report comes once for each loss.
        textPane()->viewport()->repaint();
        QTest::keyClick(textPane(), Qt::Key_Down);
        QCoreApplication::processEvents();
        QVERIFY(dialogs->take().isEmpty());
        // The file is written again under the same path and loads normally, with the layout still
        // chosen from before.
        writeFile(data, kData);
        dialogs->files = {q(data)};
        clickSelectTxtFile();
        QCOMPARE(textPane()->lineCount(), size_t(4));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));
        QVERIFY(dialogs->take().isEmpty());
    }

    void linesShowWhileTheFileLoads()
    {
        showWindow();
        openData();
        startSlowLoad(3000);
        QTRY_VERIFY(textPane()->lineCount() > 1);
        QVERIFY(window->jobRunning());
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel - Loading TXT File..."));
        QVERIFY(statusLabel()->text().startsWith(QStringLiteral(" Loading ")));
        QVERIFY(statusLabel()->text().endsWith(QLatin1Char('%')));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        verifyWorkControlsEnabled(false);

        // The count and the grid work on a line that has loaded.
        const int lineHeight = textPane()->fontMetrics().height();
        // A click on the second line while the load is running. Its contents come from i = 1 in
        // startSlowLoad(), D10110001, hence Id 101 and Amount 100.01 below.
        QTest::mouseClick(textPane()->viewport(), Qt::LeftButton, {}, QPoint(5, lineHeight + 2));
        const QStringList count = recordCountEdit()->text().split(QLatin1Char('/'));
        QCOMPARE(count[0], QStringLiteral("2"));
        // The total is the number of lines loaded so far, which is still below 3000. If the load
        // had already ended, this check would fail.
        QVERIFY(count[1].toInt() > 1 && count[1].toInt() < 3000);
        QCOMPARE(recordTypeEdit()->text(), QStringLiteral("Detail"));
        QCOMPARE(cell(1, 2), QStringLiteral("101"));
        QCOMPARE(cell(3, 2), QStringLiteral("100.01"));
        QVERIFY(window->jobRunning());

        // Lets the load finish. The caret stays on the line that was clicked, and the title,
        // status text, cursor and controls return to their idle state.
        settle();
        QCOMPARE(textPane()->lineCount(), size_t(3000));
        QCOMPARE(textPane()->caret().line, size_t(1)); // where the user put it
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("2/3000"));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
        QVERIFY(!QApplication::overrideCursor());
        verifyWorkControlsEnabled(true);
        QVERIFY(dialogs->take().isEmpty());
    }

    void escapeCancelsTheLoadAsAFailedLoadEnds()
    {
        showWindow();
        openData();
        startSlowLoad(3000);
        // The pane held 4 lines before, so more than 4 shows that lines of the new file have
        // reached it and that the cancel has something to undo.
        QTRY_VERIFY(textPane()->lineCount() > 4);
        QTest::keyClick(window.get(), Qt::Key_Escape);
        settle();
        // A cancelled load leaves the same state as a failed one: no loaded text, the earlier
        // lines in the pane and the new path in the box. The difference is that no error is
        // reported.
        QCOMPARE(window->loadedText().lineCount(), size_t(0));
        QCOMPARE(textPane()->lineCount(), size_t(4)); // the lines shown before
        QCOMPARE(textPane()->lineText(0), std::string_view("HTEST"));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));
        QCOMPARE(dataFileEdit()->text(), q(dir->file("slow.txt")));
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
        QVERIFY(!QApplication::overrideCursor());
        verifyWorkControlsEnabled(true);
        QVERIFY(dialogs->take().isEmpty()); // no error box

        // A finished load is not undone by a late Esc.
        window->setLoadObserver(size_t(1) << 20, {});
        dialogs->files = {q(dir->file("slow.txt"))};
        clickSelectTxtFile();
        QTest::keyClick(window.get(), Qt::Key_Escape);
        QCOMPARE(textPane()->lineCount(), size_t(3000));
    }

    void recordFilterNarrowsThePane()
    {
        showWindow();
        openData();
        choose(recordFilterCombo(), 2);
        QCOMPARE(textPane()->lineCount(), size_t(2));
        // After this filter the caret is on the empty line behind the last record that was kept,
        // hence 3 of 2. With No Filter it is back on the first line.
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("3/2"));
        // Lines that match no record type belong to the first.
        choose(recordFilterCombo(), 1);
        QCOMPARE(textPane()->lineCount(), size_t(2));
        QCOMPARE(QString::fromLatin1(textPane()->lineText(1).data(), 5), QStringLiteral("Xline"));
        choose(recordFilterCombo(), 0);
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));
        // A new file keeps the filter chosen.
        choose(recordFilterCombo(), 2);
        writeFile(data, "D00900001\r\n");
        dialogs->files = {q(data)};
        clickSelectTxtFile();
        QCOMPARE(textPane()->lineCount(), size_t(1));
    }

    void filterErrorEmptiesThePane()
    {
        // The condition field K comes after field A, so its column depends on the width of A. That
        // width is not a number, so a line cannot be tested for the first type, and filtering ends
        // in an error.
        writeFile(layout, "[Master]\r\nRecordTypeCount=2\r\n"
                          "RecordType001-ConditionField=K\r\nRecordType001-ConditionValue=Q\r\n"
                          "RecordType001-FieldCount=2\r\nRecordType001-Field001-Name=A\r\n"
                          "RecordType001-Field001-Size=x\r\nRecordType001-Field002-Name=K\r\n"
                          "RecordType001-Field002-Size=1\r\n");
        showWindow();
        openData();
        QCOMPARE(dialogs->take(), QStringList());
        choose(recordFilterCombo(), 2);
        QCOMPARE(dialogs->take(), QStringList{"error: 'x' is not a valid integer value."});
        // The error leaves an empty pane instead of part of the result, and the pane is still
        // visible.
        QCOMPARE(textPane()->lineCount(), size_t(0));
        QVERIFY(textPane()->isVisible());
    }

    void badCountKeepsTheOldFilterEntries()
    {
        showWindow();
        openData();
        // The layout is spoilt after a good one has been loaded. Choosing it again leaves no
        // record types in the layout, while the filter list and the pane still show the earlier
        // state.
        writeFile(layout, "[Master]\r\nRecordTypeCount=abc\r\n");
        choose(layoutCombo(), indexOf(layout));
        QCOMPARE(dialogs->take(), QStringList{"error: 'abc' is not a valid integer value."});
        QCOMPARE(recordFilterCombo()->count(), 3);
        QCOMPARE(window->layout().recordTypeCount(), size_t(0));
        QCOMPARE(textPane()->lineCount(), size_t(4)); // the view stays
    }

    // The lines load and are counted even without record types. The type box and the grid stay
    // empty, as there is no type to fall back on, and validation is refused with an error.
    void layoutWithoutRecordTypesShowsTheCountOnly()
    {
        writeFile(layout, "[Master]\r\nLayoutTitle=Empty\r\nRecordTypeCount=0\r\n");
        showWindow();
        openData();
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/4"));
        QCOMPARE(recordTypeEdit()->text(), QString());
        QCOMPARE(fieldTable()->rowCount(), 0);
        validate();
        QCOMPARE(dialogs->take(), QStringList{"error: The layout has no record types."});
    }

    void validateDataReportsTheFirstWrongLine()
    {
        // One record type with widths 1 + 8, so a correct line has 9 characters. The first line,
        // HTEST, has 5 and is reported by its number from 1; the two details of the second file
        // have 9 each.
        writeFile(layout, "[Master]\r\nRecordTypeCount=1\r\nRecordType001-ConditionField=K\r\n"
                          "RecordType001-FieldCount=2\r\nRecordType001-Field001-Name=K\r\n"
                          "RecordType001-Field001-Size=1\r\nRecordType001-Field002-Name=V\r\n"
                          "RecordType001-Field002-Size=8\r\n");
        showWindow();
        openData();
        validate();
        QCOMPARE(dialogs->take(), QStringList{"info: Incorrect length at record 1"});
        writeFile(data, "D00100150\r\nD00200075\r\n");
        dialogs->files = {q(data)};
        clickSelectTxtFile();
        validate();
        QCOMPARE(dialogs->take(), QStringList{"info: All records are OK!"});
        QVERIFY(!QApplication::overrideCursor());
    }

    void windowStretchesPaneAndGridOnly()
    {
        showWindow();
        const QSize base = window->size();
        const QRect fileBefore = textPane()->geometry();
        const QRect gridBefore = fieldTable()->geometry();
        const int valueWidthBefore = fieldTable()->columnWidth(2);
        const QSize buttonBefore = chooseDataFileButton()->size();
        window->resize(base.width() + 100, base.height() + 50);
        // The pane takes the height, the field table keeps its rows.
        QTRY_COMPARE(textPane()->width(), fileBefore.width() + 100);
        QCOMPARE(textPane()->height(), fileBefore.height() + 50);
        QCOMPARE(fieldTable()->size(), gridBefore.size() + QSize(100, 0));
        QCOMPARE(fieldTable()->pos(), gridBefore.topLeft());
        // The extra width goes entirely to the value column, while the name column keeps its 138
        // pixels.
        QCOMPARE(fieldTable()->columnWidth(2), valueWidthBefore + 100);
        QCOMPARE(fieldTable()->columnWidth(1), 138);
        QCOMPARE(chooseDataFileButton()->size(), buttonBefore);

        // Never smaller than its design size, each direction on its own.
        const QSize least = window->minimumSize();
        // The width asked for is below the minimum and is raised to it, while the larger height is
        // accepted. The next resize tries it the other way round.
        window->resize(least.width() - 135, least.height() + 140);
        QTRY_COMPARE(window->size(), QSize(least.width(), least.height() + 140));
        window->resize(least.width() + 165, least.height() - 160);
        QTRY_COMPARE(window->size(), QSize(least.width() + 165, least.height()));
    }

    void closingAsksFirst()
    {
        showWindow();
        openData();
        // No answer is queued, which counts as No: the window stays open with its data. Both ways
        // to close, the window's own and the Exit action, ask the same question.
        window->close();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
        QVERIFY(window->isVisible());
        QCOMPARE(textPane()->lineCount(), size_t(4));
        dialogs->answers = {true};
        menuExit()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
        QVERIFY(!window->isVisible());
    }

    void exitAsksTheLayoutEditorFirst()
    {
        LayoutEditor editor(window.get());
        window->setLayoutEditor(&editor);
        showWindow();
        // The changed title counts as unsaved although the editor is not on the screen.
        named<QLineEdit>(&editor, "EditLayoutTitle")->setText(QStringLiteral("unsaved")); // hidden
        // One answer for each of two questions. The editor's comes first, then the window's own.
        dialogs->answers = {false, false};
        menuExit()->trigger();
        QCOMPARE(dialogs->take(), (QStringList{"question: Exit without saving changes?",
                                               "question: Do you really want to exit?"}));
        QVERIFY(window->isVisible());
        editor.startNewLayout(); // nothing unsaved: only the main question
        menuExit()->trigger();
        QCOMPARE(dialogs->take(), QStringList{"question: Do you really want to exit?"});
    }

    void htmlExportNeedsARecordFilter()
    {
        // The first attempt has neither layout nor data, the second has both but no filter. They
        // give the same message, so the filter is what counts.
        showWindow();
        menuExportHtml()->trigger();
        settle();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
        openData();
        menuExportHtml()->trigger();
        settle();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
        QVERIFY(dialogs->dialogs.size() == 1); // only the open dialog
    }

    void htmlExportWritesAndOpensTheFile()
    {
        showWindow();
        openData();
        choose(recordFilterCombo(), 2);
        const QString target = q(dir->file("out.html"));
        dialogs->files = {target};
        menuExportHtml()->trigger();
        settle();
        const FileDialogOptions& o = dialogs->dialogs.back();
        QVERIFY(o.save);
        // The proposed name is the data file's, with the extension of the export.
        QCOMPARE(o.fileName, q(dir->file("orders.html")));
        QCOMPARE(o.defaultSuffix, QStringLiteral("html"));
        // The header line and the unmatched one are left out by the filter. The note has no width
        // and gets no column, and the amounts are the digits from the file without a decimal
        // point.
        QCOMPARE(
            test::readFile(target.toStdString()),
            std::string("<table border=1>\r\n<tr><td>K<td>Id<td>Amount\r\n"
                        "<tr><td>D<td>001<td>00150\r\n<tr><td>D<td>002<td>00075\r\n</table>\r\n"));
        QCOMPARE(dialogs->opened.size(), size_t(1));
        QCOMPARE(dialogs->opened[0], QUrl::fromLocalFile(target));

        // The target's folder does not exist, so the file cannot be created. This is reported, and
        // nothing further is opened: the count stays at the one from before.
        dialogs->files = {q(dir->file("no/such/folder.html"))};
        menuExportHtml()->trigger();
        settle();
        QCOMPARE(dialogs->take(), QStringList{"info: Error creating HTML file!"});
        QCOMPARE(dialogs->opened.size(), size_t(1));
    }

    // The workbook export follows the same rule as the HTML export: loaded data is not enough
    // while No Filter is selected.
    void workbookExportNeedsARecordFilter()
    {
        showWindow();
        openData();
        menuExportXls()->trigger();
        settle();
        QCOMPARE(dialogs->take(),
                 QStringList{"info: It is necessary to select a record filter first!"});
    }

    void workbookExportShowsProgressAndOpensTheWorkbook()
    {
        std::string lines;
        // The Ids run through 000 to 009 again and again. The last line has i = 24 and so the Id
        // 004, which is checked in row 26: 25 records below one heading row.
        for (int i = 0; i < 25; ++i)
            lines += "D00" + std::to_string(i % 10) + "00150\r\n";
        writeFile(data, lines);
        showWindow();
        openData();
        choose(recordFilterCombo(), 2);
        dialogs->files = {q(dir->file("book.xlsx"))};
        menuExportXls()->trigger();
        // The workbook is written off the window's thread while the window,
        // alive, shows the export.
        QVERIFY(window->jobRunning());
        QVERIFY(statusLabel()->text().startsWith(QStringLiteral(" Exporting ")));
        // The status bar has a style sheet of its own for as long as the export runs. That it is
        // empty again afterwards shows that the display was reset.
        QVERIFY(!window->statusBar()->styleSheet().isEmpty());
        settle();
        QCOMPARE(dialogs->dialogs.back().fileName, q(dir->file("orders.xlsx")));
        QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
        QVERIFY(window->statusBar()->styleSheet().isEmpty());
        QCOMPARE(dialogs->opened.size(), size_t(1));
        QCOMPARE(dialogs->opened[0], QUrl::fromLocalFile(q(dir->file("book.xlsx"))));
        QVERIFY(dialogs->take().isEmpty());
        // Blank-width rows keep their column: Amount is field 4.
        const QString cells = test::workbookCells(q(dir->file("book.xlsx")));
        QVERIFY2(cells.startsWith(QStringLiteral(
                     "A1='K'\nB1='Id'\nD1='Amount'\nA2='D'\nB2='000'\nD2='00150'\n")),
                 qPrintable(cells));
        QVERIFY2(cells.endsWith(QStringLiteral("B26='004'\nD26='00150'\n")), qPrintable(cells));
    }

    // A workbook that cannot be written is told in the error box, and
    // nothing is opened: a folder in the file's place, a missing folder, a
    // full device.
    void workbookExportThatCannotBeWritten()
    {
        writeFile(data, "D00100150\n");
        showWindow();
        openData();
        choose(recordFilterCombo(), 2);
        std::filesystem::create_directory(dir->file("folder.xlsx"));
        // The last path is a Linux device that can be opened but refuses each write for lack of
        // space, so the failure comes while writing and not when the file is opened.
        for (const std::string& path :
             {dir->file("folder.xlsx"), dir->file("no/such/book.xlsx"), std::string("/dev/full")}) {
            dialogs->files = {q(path)};
            menuExportXls()->trigger();
            settle();
            QCOMPARE(dialogs->take(), QStringList{q("error: Unable to write to " + path + ".")});
            // Checked after each failure, so that a progress text left behind by one attempt is
            // not hidden by the next.
            QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
        }
        QVERIFY(dialogs->opened.empty());
        // A failed export leaves nothing behind in the folder whose name it was given, no partial
        // or temporary file either.
        QVERIFY(std::filesystem::is_empty(dir->file("folder.xlsx")));
    }

    void workbookExportRefusesMoreLinesThanASheetHoldsAtOnce()
    {
        std::string lines;
        // 1048576 records would fill the sheet by themselves. The heading row makes it 1048577
        // rows, one too many, so this is the smallest number that is refused.
        for (int i = 0; i < 1048576; ++i)
            lines += "D00100150\n";
        writeFile(data, lines);
        showWindow();
        openData();
        choose(recordFilterCombo(), 2);
        QCOMPARE(textPane()->lineCount(), size_t(1048576));
        dialogs->files = {q(dir->file("big.xlsx"))};
        menuExportXls()->trigger();
        settle();
        QCOMPARE(
            dialogs->take(),
            QStringList{"error: Row 1048577 is outside a sheet, which has rows 1 to 1048576."});
        // No workbook may be left behind, and none is opened.
        QVERIFY(!std::filesystem::exists(dir->file("big.xlsx")));
        QCOMPARE(statusLabel()->text(), QStringLiteral(" "));
        QVERIFY(dialogs->opened.empty());
    }

    void helpOpensTheBuildTreesManual()
    {
        manualAction()->trigger();
        QCOMPARE(dialogs->opened.size(), size_t(1));
        const QFileInfo copy(QCoreApplication::applicationDirPath() +
                             QStringLiteral("/../share/doc/lindrel/manual/index.html"));
        QVERIFY(copy.isFile());
        // The canonical path has its ".." resolved, so the opened address must be given in that
        // form too.
        QCOMPARE(dialogs->opened[0], QUrl::fromLocalFile(copy.canonicalFilePath()));
    }

    // The places are filled in reverse order of preference, and each new one has to win over those
    // before it. From usr/libexec/lindrel, the build tree's manual is one folder up under share,
    // and the installed one is two folders up, in usr/share.
    void manualIsTheInstalledOneThenTheBuildTreesThenTheOnlineOne()
    {
        const std::string program = dir->file("usr/libexec/lindrel");
        std::filesystem::create_directories(program);
        // Neither local copy exists yet, so the address on the web is what remains.
        const QUrl online = manualUrl(q(program));
        QCOMPARE(online.scheme(), QStringLiteral("https"));
        QCOMPARE(online.path(), QStringLiteral("/v3/eng/lindrel/help.php"));
        std::filesystem::create_directories(dir->file("usr/libexec/share/doc/lindrel/manual"));
        writeFile(dir->file("usr/libexec/share/doc/lindrel/manual/index.html"), "build");
        QCOMPARE(
            manualUrl(q(program)),
            QUrl::fromLocalFile(q(dir->file("usr/libexec/share/doc/lindrel/manual/index.html"))));
        std::filesystem::create_directories(dir->file("usr/share/doc/lindrel/manual"));
        writeFile(dir->file("usr/share/doc/lindrel/manual/index.html"), "installed");
        QCOMPARE(manualUrl(q(program)),
                 QUrl::fromLocalFile(q(dir->file("usr/share/doc/lindrel/manual/index.html"))));
    }
};

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file and has Q_OBJECT, so the generated moc code has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"

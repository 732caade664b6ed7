// SPDX-License-Identifier: Apache-2.0
#include "GuiTestUtil.h"
#include "ScriptedDialogs.h"
#include "TestUtil.h"
#include "cli/CliRun.h"

#include "ControlNames.h"
#include "CoreStrings.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "RecordTypeEditor.h"
#include "layout/LayoutCatalogue.h"
#include "layout/LayoutFile.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <filesystem>
#include <memory>

using namespace lindrel;
using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::q;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::ScriptedDialogs;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// A message as the scripted dialogs record it: its kind, a colon and the text shown. Tests compare
// whole lists of these, so a second showing of the same message fails a test just as a missing one
// does.
const QString kTypeMessage =
    QStringLiteral("info: Valid field types:\n\nC = Character\nN = Numeric\nD = Date");
// Recorded when the editor would lose changes. A test that scripts no answer still gets the
// question recorded, and the editor stays open, as after No.
const QString kUnsavedQuestion = QStringLiteral("question: Exit without saving changes?");
const QString kExitQuestion = QStringLiteral("question: Do you really want to exit?");

// The parts of a record type's editor, found by their names.
QTableWidget* grid(RecordTypeEditor* f)
{
    // The tests address the grid by column number: 0 holds the row's number, 1 the field name, 2
    // the type, 3 the width, 4 the decimals and 6 the picture. Moving a column means changing
    // these numbers throughout.
    return named<QTableWidget>(f, "sgLayout");
}
QComboBox* conditionField(RecordTypeEditor* f)
{
    // The meaning of an index in this list depends on how it was filled. After a layout is opened
    // the entries are just the field rows, so 0 is the first field; once the list has been entered
    // an empty entry leads, so 1 is the first field.
    return named<QComboBox>(f, "ComboConditionField");
}
QLineEdit* descriptionEdit(RecordTypeEditor* f)
{
    return named<QLineEdit>(f, "EditDescription");
}
QLineEdit* conditionValue(RecordTypeEditor* f)
{
    return named<QLineEdit>(f, "EditConditionValue");
}
QPushButton* button(RecordTypeEditor* f, const char* name)
{
    return named<QPushButton>(f, name);
}

// The texts of a combo box's entries.
QStringList entries(const QComboBox* combo)
{
    // Keeps order, empty entries and repeats, since the tests check that the condition list
    // mirrors the field rows one for one.
    QStringList out;
    for (int i = 0; i < combo->count(); ++i)
        out << combo->itemText(i);
    return out;
}

// The cell editor the grid has open, or nothing.
QLineEdit* openCellEditor(QTableWidget* grid)
{
    // Goes by the focus: a cell's editor is a line edit whose parent is the grid's viewport, so a
    // focused header or description box gives nothing. While a message box has the focus the
    // result is also null, even though the cell's editor still exists; tests that use real boxes
    // therefore poll for it.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    return editor && editor->parent() == grid->viewport() ? editor : nullptr;
}

// Typing here has effects on columns 2 to 4 of the same row, which a readable picture fills and
// locks.
constexpr int kPictureColumn = 6;

// Set by the build. File names are added with a leading slash, as in kSamples + "/accounts.cpy".
const std::string kSamples = LINDREL_SAMPLES_DIR;

// The record types of the bundled copybook and the letters that tell them apart.
const char* const kAccountConditions[][2] = {
    {"HEADER-DATA", "H"}, {"CUSTOMER-DATA", "C"}, {"TRANSACTION-DATA", "T"}, {"TRAILER-DATA", "Z"}};

// Whether two colours are far enough apart to be told apart on screen.
bool distinct(const QColor& a, const QColor& b)
{
    // Adds up the differences of the three channels and wants more than 30. Greys of 240 and 229
    // differ by 3 x 11 = 33 and pass; 240 and 230 give exactly 30 and do not.
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
               std::abs(a.blue() - b.blue()) >
           30;
}

} // namespace

// Drives the layout editor through its widgets and compares what it shows, stores and writes. Each
// test gets a new editor, a folder of its own and a dialog script from init(). Helpers whose names
// start with "type" send keys and so pass through the editor's own checks, while names() and
// direct setItem calls put text into the grid without them; choose the kind that fits what the
// test is about.
class LayoutEditorTest : public QObject {
    Q_OBJECT

  private:
    // Declared first so that it outlives the dialogs and the editor, in the same order as
    // cleanup() takes them down.
    std::unique_ptr<TempDir> dir;
    // The script of a test: `files` answers file choices, `answers` the questions, and with
    // `files` empty a choice counts as cancelled. take() hands over the messages recorded so far
    // and empties the record, so each call covers only what happened since the last one.
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<LayoutEditor> editor;

    // The editor's controls, found by their names.
    QTabWidget* pcRecordTypes() const { return named<QTabWidget>(editor.get(), "pcRecordTypes"); }
    // Serves the boxes above the record types; the boxes inside a record type's page are reached
    // through that page's RecordTypeEditor instead.
    QLineEdit* headerEdit(const char* name) const { return named<QLineEdit>(editor.get(), name); }
    // Triggering an action runs its command before trigger() returns, so whatever the command
    // needs from the dialog script has to be set beforehand.
    QAction* menu(const char* name) const { return named<QAction>(editor.get(), name); }
    // The editor of record type i: "fType<i>" on page i.
    RecordTypeEditor* recordType(int i) const
    {
        // Names count from 0 while tab captions count from 1: "fType0" is on the page captioned
        // "Type1". The names follow the page index after a deletion too, which lets this lookup
        // work on the pages that moved up.
        const QByteArray name = "fType" + QByteArray::number(i);
        return named<RecordTypeEditor>(pcRecordTypes()->widget(i), name.constData());
    }

    RecordTypeEditor* addRecordType()
    {
        // The new page goes to the end, hence the count - 1 below. At the limit of ten pages the
        // menu adds nothing and this would hand back the tenth page again, so the test of the
        // limit triggers the menu itself.
        menu("MenuRecordTypeAdd")->trigger();
        return recordType(pcRecordTypes()->count() - 1);
    }

    QString cell(RecordTypeEditor* f, int row, int column)
    {
        // A table cell may have no item at all. It reads as empty text here, the same as an item
        // whose text is empty, so tests need not tell the two apart.
        QTableWidgetItem* item = grid(f)->item(row, column);
        return item ? item->text() : QString();
    }

    // Presses keys as a user does: each goes to whatever has the focus.
    void typeKeys(const QString& keys)
    {
        // The focus is looked up anew for each key because the first key can move it: in "Kind", K
        // goes to the grid and opens a cell editor, which must then get the other three letters.
        // Some widget must have the focus, and the characters must be Latin-1.
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }

    // Types into a cell of the grid as a user does: the first key opens the
    // cell's editor, the rest go to whatever has the focus.
    void typeInCell(RecordTypeEditor* f, int row, int column, const QString& keys)
    {
        // The grid needs the focus before the first key is sent. The typed text replaces what the
        // cell held, and the cell's editor is left open so that a test can look at it; follow with
        // leaveCell() to store the text. On a locked cell no editor opens and the keys have no
        // effect.
        grid(f)->setFocus();
        grid(f)->setCurrentCell(row, column);
        typeKeys(keys);
    }

    // Closes the cell's editor, as moving to another cell does. Return
    // stores the text once control is back in the event loop.
    void leaveCell(RecordTypeEditor* f)
    {
        // With no editor open nothing is sent, so Return does not reach the grid by mistake, and
        // calling this twice does no harm.
        if (QLineEdit* cellEditor = openCellEditor(grid(f))) {
            QTest::keyClick(cellEditor, Qt::Key_Return);
            // Waiting is needed as the commit happens in the event loop; reading the cell straight
            // after the key could still give the old text.
            QTRY_VERIFY(!openCellEditor(grid(f)));
        }
    }

    // Fills the Field Name column from the first row down, adding rows until the list fits: four
    // names on a new record type take three clicks. The items are set directly, which does not
    // mark the record type changed, so tests can go on to check the mark. An empty string makes a
    // row without a name.
    void names(RecordTypeEditor* f, const QStringList& list)
    {
        while (grid(f)->rowCount() < list.size())
            QTest::mouseClick(button(f, "BitBtnAddField"), Qt::LeftButton);
        for (int r = 0; r < list.size(); ++r)
            grid(f)->setItem(r, 1, new QTableWidgetItem(list[r]));
    }

    QComboBox* headerCombo(const char* name) const { return named<QComboBox>(editor.get(), name); }

    // Types a field row's name and picture as a user does, cell by cell.
    void typeField(RecordTypeEditor* f, int row, const QString& name, const QString& picture)
    {
        // Adds rows until index `row` exists. A new record type already has row 0, so row 1 takes
        // one click and row 0 none.
        while (grid(f)->rowCount() <= row)
            QTest::mouseClick(button(f, "BitBtnAddField"), Qt::LeftButton);
        // The name is stored before the picture is typed because the message about an unreadable
        // picture names the field.
        typeInCell(f, row, 1, name);
        leaveCell(f);
        typeInCell(f, row, kPictureColumn, picture);
        leaveCell(f);
    }

    // The Type, Width and Dec cells of a row.
    QStringList typeWidthDec(RecordTypeEditor* f, int row)
    {
        return {cell(f, row, 2), cell(f, row, 3), cell(f, row, 4)};
    }

    // Whether the user can edit a cell.
    bool editable(RecordTypeEditor* f, int row, int column)
    {
        // A cell without an item counts as editable, as Qt treats it: the table makes the item
        // once the user has typed.
        QTableWidgetItem* item = grid(f)->item(row, column);
        return !item || item->flags().testFlag(Qt::ItemIsEditable);
    }

    // Writes a layout file and opens it in the editor.
    void openLayout(const std::string& text)
    {
        // One file name serves all calls, so a second call in the same test overwrites the first
        // layout. The file and the scripted choice have to be ready before the menu is triggered.
        // What the editor reports while reading is left in the dialog script for the test to
        // check.
        const std::string path = dir->file("opened.ldf");
        writeFile(path, text);
        dialogs->files = {q(path)};
        menu("MenuOpenLayout")->trigger();
    }

  private slots:
    // Runs before each test. The order matters: the folder first, since it becomes the working
    // folder, then the dialog script, then the editor that uses it. The window must be active at
    // the end, because the key helpers send to the focus widget and there is none without an
    // active window.
    void init()
    {
        dir = std::make_unique<TempDir>();
        // Save as... moves the working folder into the test's folder; each
        // test starts in its own, which lives as long as the test.
        QDir::setCurrent(q(dir->path()));
        dialogs = std::make_unique<ScriptedDialogs>();
        editor = std::make_unique<LayoutEditor>();
        editor->startNewLayout();
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    }

    // Takes everything down in the reverse order of init(). Destroying the editor sends it no
    // close event, so a test may end with unsaved changes and no question is asked.
    void cleanup()
    {
        editor.reset();
        dialogs.reset();
        dir.reset();
    }

    void startsAtItsDesignSizeInTheMiddleOfTheScreen()
    {
        // The fixture's editor has no owner window; this test needs one that has, so it puts the
        // first out of the way and makes its own.
        editor->hide();
        // Shown from a window off to one side, as the main window shows it.
        QWidget owner;
        // Small and in the corner, so centring on the owner instead of the screen would put the
        // editor far from where the last check wants it.
        owner.setGeometry(0, 0, 200, 150);
        owner.show();
        LayoutEditor shown(&owner);
        shown.startNewLayout();
        shown.show();
        QVERIFY(QTest::qWaitForWindowExposed(&shown));
        // The window's height includes the menu bar, whose height depends on style and font. Only
        // the area below it has the fixed design height of 506.
        const int menuHeight = named<QMenuBar>(&shown, "MenuBar")->height();
        QCOMPARE(shown.width(), 553);
        QCOMPARE(shown.height() - menuHeight, 506);
        const QRect screen = shown.screen()->availableGeometry();
        // The window system may place the frame after it is exposed, hence the polling. The
        // distance is the sum of both axes: 1 off in each passes, which allows for halves lost in
        // rounding, while 2 and 1 does not.
        QTRY_VERIFY((shown.frameGeometry().center() - screen.center()).manhattanLength() <= 2);
    }

    // Checks the order of the controls by comparing their edges, not fixed positions, so another
    // font or style does not break it.
    void controlsShowTheirCaptionsInDesignOrder()
    {
        const char* labels[] = {"LabelLayoutFile", "LabelLayoutTitle", "LabelLayoutDescription",
                                "LabelDefaultDataFile"};
        const char* boxes[] = {"EditFileName", "EditLayoutTitle", "EditLayoutDescription",
                               "EditDefaultDataFile"};
        const QStringList captions{
            "Layout File:", "Layout Title:", "Description:", "Default Data File"};
        // Holds the top of the box before, so each must lie lower than the last. After the loop it
        // is the top of the Default Data File box, which the checks on the record type heading use
        // again.
        int top = -1;
        for (int i = 0; i < 4; ++i) {
            auto* label = named<QLabel>(editor.get(), labels[i]);
            QLineEdit* box = headerEdit(boxes[i]);
            QCOMPARE(label->text(), captions[i]);
            QVERIFY(label->geometry().right() < box->geometry().left());
            QVERIFY(box->geometry().top() > top);
            top = box->geometry().top();
        }
        auto* locate = named<QPushButton>(editor.get(), "BitBtnLocateDataFile");
        QCOMPARE(locate->text(), QStringLiteral("Locate..."));
        QVERIFY(locate->geometry().left() > headerEdit("EditDefaultDataFile")->geometry().right());
        auto* recordTypes = named<QLabel>(editor.get(), "LabelTiposRegistro");
        QCOMPARE(recordTypes->text(), QStringLiteral("Record Types:"));
        QVERIFY(recordTypes->font().bold());
        QVERIFY(recordTypes->geometry().top() > top);
        QVERIFY(pcRecordTypes()->geometry().top() > recordTypes->geometry().top());
        QCOMPARE(named<QMenu>(editor.get(), "MenuLayouts")->title(), QStringLiteral("Layouts"));
        QStringList items;
        for (QAction* a : named<QMenuBar>(editor.get(), "MenuBar")->actions())
            items << a->text();
        QCOMPARE(items, (QStringList{"Layouts", "Record Types", "Exit"}));

        // The field buttons, the panels and the grid belong to a record type's page, so one has to
        // be added before they can be found.
        RecordTypeEditor* f = addRecordType();
        QStringList buttons;
        for (const char* name : {"BitBtnAddField", "BitBtnInsertField", "BitBtnDeleteField"})
            buttons << button(f, name)->text();
        QCOMPARE(buttons, (QStringList{"Add Field", "Insert Field", "Delete Field"}));
        QVERIFY(button(f, "BitBtnAddField")->geometry().right() <
                button(f, "BitBtnInsertField")->geometry().left());
        // Panel1 must end above Panel2 and have the same width, whatever the heights are.
        QVERIFY(named<QFrame>(f, "Panel1")->geometry().bottom() <
                named<QFrame>(f, "Panel2")->geometry().top());
        QCOMPARE(named<QFrame>(f, "Panel1")->width(), named<QFrame>(f, "Panel2")->width());
        QVERIFY(button(f, "BitBtnAddField")->geometry().bottom() < grid(f)->geometry().top());
        QCOMPARE(named<QLabel>(f, "LabelCondition")->text(), QStringLiteral("Condition:"));
    }

    void tabFollowsTheDesignOrder()
    {
        RecordTypeEditor* f = addRecordType();
        headerEdit("EditLayoutTitle")->setFocus();
        QStringList order;
        // Six Tabs from the title box end on the tab bar of the page control, for which Qt itself
        // sets the name "qt_tabwidget_tabbar". A new control in the header has to be added both to
        // the count and to the list below.
        for (int i = 0; i < 6; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        // The file box is a display and no tab stop, nor is the record length
        // of a layout of lines; the page's tab bar stands for the page control.
        QCOMPARE(order, (QStringList{"EditLayoutDescription", "EditDefaultDataFile",
                                     "BitBtnLocateDataFile", "ComboEncoding", "ComboRecordFormat",
                                     "qt_tabwidget_tabbar"}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid(f));

        // Starts again behind the grid. The third Tab wraps round from the record type to the
        // title box, which closes the circle.
        descriptionEdit(f)->setFocus();
        order.clear();
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order,
                 (QStringList{"ComboConditionField", "EditConditionValue", "EditLayoutTitle"}));
        // Buttons that take no focus leave it where it was when clicked, so the user can go on
        // typing in the grid.
        for (const char* name : {"BitBtnAddField", "BitBtnInsertField", "BitBtnDeleteField"})
            QCOMPARE(button(f, name)->focusPolicy(), Qt::NoFocus);
    }

    // Pins the starting state that other tests build on: one row, the name column current because
    // column 0 only shows the number, and no mark of a change. The condition list is empty, since
    // it is filled when the user enters it.
    void newRecordTypeHasOneEmptyRowAndNoCondition()
    {
        RecordTypeEditor* f = addRecordType();
        QCOMPARE(pcRecordTypes()->tabText(0), QStringLiteral("Type1"));
        QVERIFY(f->isVisible());
        QCOMPARE(grid(f)->rowCount(), 1);
        QCOMPARE(grid(f)->horizontalHeaderItem(1)->text(), QStringLiteral("Field Name"));
        QCOMPARE(conditionField(f)->count(), 0);
        QCOMPARE(conditionField(f)->currentIndex(), -1);
        QCOMPARE(grid(f)->currentColumn(), 1);
        QVERIFY(!f->isChanged());
    }

    // Real keys and a real, modal message box: while the box is open the
    // cell's editor loses the focus, which must neither show the message a
    // second time nor delete the editor under the key that is being handled.
    void typeColumnTakesOneOfCND_data()
    {
        // `keys` are typed into one cell in a row, `stored` is what the grid holds afterwards
        // while the cell is still open, and `messages` is how often the message appears.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("messages");
        QTest::newRow("c") << "c"
                           << "C" << 0;
        QTest::newRow("x") << "x"
                           << "" << 1;
        // The first letter is valid, but the second makes the text "CN", which is refused as a
        // whole: the cell ends up empty and does not fall back to "C".
        QTest::newRow("C then N") << "CN"
                                  << "" << 1;
        QTest::newRow("d") << "d"
                           << "D" << 0;
    }
    void typeColumnTakesOneOfCND()
    {
        QFETCH(QString, keys);
        QFETCH(QString, stored);
        QFETCH(int, messages);
        dialogs->realBoxes = true;
        RecordTypeEditor* f = addRecordType();
        typeInCell(f, 0, 2, keys);
        // Read before the cell is left, so this shows that the grid takes over the letter, already
        // in upper case, on each key and not only when the editor closes.
        QCOMPARE(cell(f, 0, 2), stored);
        // Builds a list of `messages` copies of the text; 0 gives an empty list. A message shown
        // again on loss of focus would make the list one too long.
        QCOMPARE(dialogs->take(), QStringList(messages, kTypeMessage));
        // Holds for the refused keys too: the type cell of a row marks the record type changed
        // even when it ends up empty.
        QVERIFY(f->isChanged());

        // The cell's editor is still open, shows what is stored, and takes
        // the next key.
        QLineEdit* cellEditor = nullptr;
        // Once a real box has closed, the focus comes back to the cell's editor through the event
        // loop, so the lookup is repeated until it succeeds.
        QTRY_VERIFY((cellEditor = openCellEditor(grid(f))));
        QCOMPARE(cellEditor->text(), stored);
        // Without the selection, "n" would be added to a stored letter, and "Dn" would be refused
        // as "CN" is.
        cellEditor->selectAll();
        typeKeys(QStringLiteral("n"));
        QCOMPARE(cellEditor->text(), QStringLiteral("N"));
        leaveCell(f);
        QCOMPARE(cell(f, 0, 2), QStringLiteral("N"));
        QVERIFY(dialogs->take().isEmpty());
    }

    // An empty type is allowed: Backspace takes the letter away, and leaving the cell then stores
    // the empty text without a message.
    void deletingTheTypeLetterShowsNoMessage()
    {
        RecordTypeEditor* f = addRecordType();
        typeInCell(f, 0, 2, QStringLiteral("n"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        leaveCell(f);
        QCOMPARE(cell(f, 0, 2), QString());
        QVERIFY(dialogs->take().isEmpty());
    }

    // The new record type already has its name cell current, so the click moves nothing. The very
    // next key must still open the editor, and must not be lost: the check wants all four letters,
    // the first included.
    void firstKeyAfterClickingTheCurrentCellStartsTheEdit()
    {
        RecordTypeEditor* f = addRecordType();
        QTableWidget* g = grid(f);
        g->setFocus();
        QCOMPARE(g->currentColumn(), 1);
        // visualRect() gives positions within the viewport, so the click is sent to the viewport
        // and not to the table.
        const QPoint nameCell = g->visualRect(g->model()->index(0, 1)).center();
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, nameCell);
        // The user types at once, well within the double-click interval.
        typeKeys(QStringLiteral("Kind"));
        QTRY_VERIFY(openCellEditor(g));
        QCOMPARE(openCellEditor(g)->text(), QStringLiteral("Kind"));
        leaveCell(f);
        QCOMPARE(cell(f, 0, 1), QStringLiteral("Kind"));
    }

    // Starts from A, B, C with a width of 5 in B's row. Inserting at row 1 gives A, empty, B, C:
    // the 5 must move down with B, and the number in the last row becomes 4. Two deletions at row
    // 1 then leave A and C, renumbered 1 and 2.
    void insertAndDeleteMoveWholeRows()
    {
        RecordTypeEditor* f = addRecordType();
        names(f, {"A", "B", "C"});
        grid(f)->setItem(1, 3, new QTableWidgetItem(QStringLiteral("5")));
        grid(f)->setCurrentCell(1, 1);
        QTest::mouseClick(button(f, "BitBtnInsertField"), Qt::LeftButton);
        QCOMPARE(grid(f)->rowCount(), 4);
        QCOMPARE(cell(f, 1, 1), QString());
        QCOMPARE(cell(f, 2, 1), QStringLiteral("B"));
        QCOMPARE(cell(f, 2, 3), QStringLiteral("5"));
        QCOMPARE(cell(f, 3, 0), QStringLiteral("4"));
        QCOMPARE(grid(f)->currentRow(), 1);

        QTest::mouseClick(button(f, "BitBtnDeleteField"), Qt::LeftButton); // the empty row
        QTest::mouseClick(button(f, "BitBtnDeleteField"), Qt::LeftButton); // B
        QCOMPARE(grid(f)->rowCount(), 2);
        QCOMPARE(cell(f, 1, 1), QStringLiteral("C"));
        QCOMPARE(cell(f, 1, 0), QStringLiteral("2"));
        // The current row is the last one, so after its deletion the row above has to become
        // current.
        grid(f)->setCurrentCell(1, 1);
        QTest::mouseClick(button(f, "BitBtnDeleteField"), Qt::LeftButton);
        QCOMPARE(grid(f)->currentRow(), 0);
        QTest::mouseClick(button(f, "BitBtnDeleteField"), Qt::LeftButton); // the last row stays
        QCOMPARE(grid(f)->rowCount(), 1);
        QCOMPARE(cell(f, 0, 1), QStringLiteral("A"));
        // Inserting and deleting rows sets no mark of a change, just as adding them does not.
        QVERIFY(!f->isChanged());
    }

    // A file may hold a record type with no fields, a state the Delete button cannot reach since
    // it keeps the last row. There is no current row then: Delete has to do nothing, and Insert
    // has to make a first row with the number 1.
    void insertOnARecordTypeWithoutRowsAddsRowOne()
    {
        openLayout("[Master]\r\nRecordTypeCount=1\r\nRecordType001-FieldCount=0\r\n");
        RecordTypeEditor* f = recordType(0);
        QCOMPARE(grid(f)->rowCount(), 0);
        QTest::mouseClick(button(f, "BitBtnDeleteField"), Qt::LeftButton);
        QCOMPARE(grid(f)->rowCount(), 0);
        QTest::mouseClick(button(f, "BitBtnInsertField"), Qt::LeftButton);
        QCOMPARE(grid(f)->rowCount(), 1);
        QCOMPARE(cell(f, 0, 0), QStringLiteral("1"));
    }

    // Adding goes to the new row, index 3, and stays in column 3, with the focus in the grid so
    // that typing can go on. Column 0 only shows numbers: neither a click on it nor the Left key
    // from column 1 may make it current, and the ignored click must not move the row either.
    void addFieldKeepsTheColumnAndColumnZeroIsNeverCurrent()
    {
        RecordTypeEditor* f = addRecordType();
        QTableWidget* g = grid(f);
        names(f, {"A", "B", "C"});
        g->setCurrentCell(0, 3);
        QTest::mouseClick(button(f, "BitBtnAddField"), Qt::LeftButton);
        QCOMPARE(g->currentRow(), 3);
        QCOMPARE(g->currentColumn(), 3);
        QCOMPARE(QApplication::focusWidget(), g);
        const QRect numberCell = g->visualRect(g->model()->index(1, 0));
        QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, numberCell.center());
        QCOMPARE(g->currentRow(), 3);
        QCOMPARE(g->currentColumn(), 3);
        g->setCurrentCell(2, 1);
        QTest::keyClick(g, Qt::Key_Left);
        QCOMPARE(g->currentColumn(), 1);
    }

    void enteringTheConditionListRefillsIt()
    {
        RecordTypeEditor* f = addRecordType();
        // The empty name and the repeated CODE are there on purpose: the list must keep one entry
        // for each row so that its positions match the grid.
        names(f, {"CODE", "", "CODE", "NAME"});
        descriptionEdit(f)->setFocus();
        QTest::keyClick(descriptionEdit(f), Qt::Key_Tab);
        QComboBox* combo = conditionField(f);
        QCOMPARE(QApplication::focusWidget(), combo);
        QCOMPARE(entries(combo), (QStringList{"", "CODE", "", "CODE", "NAME"}));
        // Filling the list chooses nothing, and the next line checks that it is no change either.
        // Only the key that picks an entry sets the mark.
        QCOMPARE(combo->currentIndex(), -1);
        QVERIFY(!f->isChanged());
        // Five entries, the leading empty one included, make 4 the index of the last.
        QTest::keyClick(combo, Qt::Key_End); // picks the last entry
        QCOMPARE(combo->currentIndex(), 4);
        QVERIFY(f->isChanged());
        QCOMPARE(f->recordType().conditionField, std::string("NAME"));
    }

    // The drop-down gives the focus back to the list when it closes; that is
    // no entering, and must not take the choice away.
    void conditionChosenInTheDropDownStays()
    {
        RecordTypeEditor* f = addRecordType();
        names(f, {"CODE", "NAME"});
        QComboBox* combo = conditionField(f);
        // The focus has to start outside the list; otherwise the click would not count as entering
        // it, and it would not be refilled.
        grid(f)->setFocus();
        QTest::mouseClick(combo, Qt::LeftButton); // enters the list and opens it
        QTRY_VERIFY(combo->view()->isVisible());
        QCOMPARE(entries(combo), (QStringList{"", "CODE", "NAME"}));
        // Entry 2 is NAME, after the empty entry and CODE.
        combo->view()->setCurrentIndex(combo->model()->index(2, 0));
        QTest::keyClick(combo->view(), Qt::Key_Return);
        QTRY_VERIFY(!combo->view()->isVisible());
        QCOMPARE(QApplication::focusWidget(), combo);
        QCOMPARE(combo->currentText(), QStringLiteral("NAME"));
        QCOMPARE(f->recordType().conditionField, std::string("NAME"));
        QVERIFY(f->isChanged());

        // Entering it again from another control refills it and keeps the
        // choice while the list still holds it.
        QTest::keyClick(combo, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), combo);
        QCOMPARE(combo->currentText(), QStringLiteral("NAME"));
        // The chosen field is renamed behind the list's back. On the next entering, the old name
        // is no longer among the entries, so the choice is dropped, and the record type's
        // condition field becomes empty instead of keeping a name that no row has.
        grid(f)->item(1, 1)->setText(QStringLiteral("LABEL"));
        QTest::keyClick(combo, Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(entries(combo), (QStringList{"", "CODE", "LABEL"}));
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(f->recordType().conditionField, std::string());
    }

    // An opened record type shows the last field row of the stored name as
    // its condition field, else the first row.
    void openingSelectsTheLastRowOfTheStoredName_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("selected");
        // `selected` is a row index counted from 0. Names are compared with their case, so "name"
        // does not match NAME and falls back to row 0, as an empty name does. Of two rows called
        // CODE the later one, row 1, wins.
        QTest::newRow("NAME") << QStringList{"CODE", "NAME", "DATE"} << "NAME" << 1;
        QTest::newRow("lower case") << QStringList{"CODE", "NAME", "DATE"} << "name" << 0;
        QTest::newRow("empty") << QStringList{"CODE", "NAME", "DATE"} << "" << 0;
        QTest::newRow("repeated") << QStringList{"CODE", "CODE"} << "CODE" << 1;
    }
    void openingSelectsTheLastRowOfTheStoredName()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, stored);
        QFETCH(int, selected);
        // Only the keys the case needs are written; the reader does without the others. There is
        // no encoding here, so this is a text layout; a mainframe layout without a condition field
        // shows none chosen instead of the first row.
        std::string text = "[Master]\r\nRecordTypeCount=1\r\nRecordType001-ConditionField=" +
                           stored.toStdString() +
                           "\r\nRecordType001-FieldCount=" + std::to_string(rows.size()) + "\r\n";
        // Field numbers in the file have three digits and count from 1. The fixed "00" in front
        // suits up to nine rows.
        for (int r = 0; r < rows.size(); ++r)
            text += "RecordType001-Field00" + std::to_string(r + 1) +
                    "-Name=" + rows[r].toStdString() + "\r\n";
        openLayout(text);
        QComboBox* combo = conditionField(recordType(0));
        // Straight after opening, the list has no leading empty entry, so list index and row index
        // are the same.
        QCOMPARE(entries(combo), rows);
        QCOMPARE(combo->currentIndex(), selected);
        QVERIFY(!recordType(0)->isChanged());
    }

    // The mark is cleared between the edits so that each kind of edit has to set it by itself.
    void editsMarkTheRecordTypeChanged()
    {
        RecordTypeEditor* f = addRecordType();
        QTest::keyClicks(descriptionEdit(f), QStringLiteral("Header"));
        QVERIFY(f->isChanged());
        f->setChanged(false);
        QTest::keyClicks(conditionValue(f), QStringLiteral("H"));
        QVERIFY(f->isChanged());
        f->setChanged(false);
        typeInCell(f, 0, 3, QStringLiteral("12"));
        leaveCell(f);
        QCOMPARE(cell(f, 0, 3), QStringLiteral("12"));
        QVERIFY(f->isChanged());
    }

    // The boxes hold one line, so text is cut at its first line break. A CR LF pair counts as well
    // and leaves no stray CR behind: "one\r\ntwo" becomes "one".
    void pastedTextKeepsItsFirstLine()
    {
        RecordTypeEditor* f = addRecordType();
        descriptionEdit(f)->setFocus();
        descriptionEdit(f)->insert(QStringLiteral("first\nsecond"));
        QCOMPARE(descriptionEdit(f)->text(), QStringLiteral("first"));
        headerEdit("EditLayoutTitle")->insert(QStringLiteral("one\r\ntwo"));
        QCOMPARE(headerEdit("EditLayoutTitle")->text(), QStringLiteral("one"));
    }

    // The eleventh attempt only shows a message and leaves the ten pages alone. It must be silent
    // up to and including the tenth.
    void addStopsAtTenRecordTypes()
    {
        for (int i = 0; i < 10; ++i)
            addRecordType();
        QCOMPARE(pcRecordTypes()->tabText(9), QStringLiteral("Type10"));
        QVERIFY(dialogs->take().isEmpty());
        menu("MenuRecordTypeAdd")->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: Max 10 Record Types"});
        QCOMPARE(pcRecordTypes()->count(), 10);
    }

    void deleteRenumbersThePagesAfterIt()
    {
        menu("MenuRecordTypeDelete")->trigger();
        QCOMPARE(dialogs->take(), QStringList{"info: No record type to delete"});
        // The descriptions tell the pages apart, as the tab captions are rewritten after a
        // deletion.
        for (const char* d : {"One", "Two", "Three"})
            descriptionEdit(addRecordType())->setText(QString::fromLatin1(d));
        // Deleting the middle page moves "Three" to index 1, where it gets the caption Type2 and
        // stays current. Deleting it in turn makes the page before it current, and the last page
        // can go too, unlike the last row of a grid.
        pcRecordTypes()->setCurrentIndex(1);
        menu("MenuRecordTypeDelete")->trigger();
        QCOMPARE(pcRecordTypes()->count(), 2);
        QCOMPARE(pcRecordTypes()->tabText(1), QStringLiteral("Type2"));
        QCOMPARE(descriptionEdit(recordType(1))->text(), QStringLiteral("Three"));
        QCOMPARE(pcRecordTypes()->currentIndex(), 1);
        menu("MenuRecordTypeDelete")->trigger();
        QCOMPARE(pcRecordTypes()->currentIndex(), 0);
        menu("MenuRecordTypeDelete")->trigger();
        QCOMPARE(pcRecordTypes()->count(), 0);
    }

    void closeAsksOnlyAfterUnsavedEdits()
    {
        RecordTypeEditor* f = addRecordType();
        QTest::mouseClick(button(f, "BitBtnAddField"), Qt::LeftButton);
        editor->close();
        QVERIFY(dialogs->take().isEmpty()); // adding rows and types changes nothing
        QVERIFY(!editor->isVisible());

        // Closing only hides the editor: the same object is shown again with its record type still
        // there.
        editor->show();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        f = recordType(0);
        typeInCell(f, 0, 1, QStringLiteral("K"));
        leaveCell(f);
        // No answer is scripted, which works as No here: the editor stays open with the typed
        // text.
        editor->close();
        QCOMPARE(dialogs->take(), QStringList{kUnsavedQuestion});
        QVERIFY(editor->isVisible());
        QCOMPARE(cell(f, 0, 1), QStringLiteral("K"));

        // Saving clears the marks, so the close that follows asks nothing.
        const QString path = q(dir->file("saved.ldf"));
        dialogs->files = {path};
        menu("MenuSaveLayout")->trigger(); // never named: Save as...
        QCOMPARE(editor->layoutFileName(), path);
        QVERIFY(std::filesystem::exists(path.toStdString()));
        editor->close();
        QVERIFY(dialogs->take().isEmpty());

        editor->show();
        dialogs->files = {path};
        menu("MenuOpenLayout")->trigger();
        // Opening replaces the pages. If it added to them, the page already there and the one read
        // would make two.
        QCOMPARE(pcRecordTypes()->count(), 1);
        menu("MenuExit")->trigger();
        QVERIFY(dialogs->take().isEmpty());
    }

    // Esc, the close box and Exit all ask before unsaved changes are lost,
    // in a real box; No keeps the editor open with the changes.
    void everyWayOfClosingAsksAboutUnsavedChanges_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("Esc") << "Esc";
        QTest::newRow("close box") << "close box";
        QTest::newRow("Exit") << "Exit";
    }
    void everyWayOfClosingAsksAboutUnsavedChanges()
    {
        QFETCH(QString, way);
        dialogs->realBoxes = true;
        QLineEdit* title = headerEdit("EditLayoutTitle");
        QTest::keyClicks(title, QStringLiteral("Unsaved"));
        // Sends the same wish to close along three routes: a key press, a close of the native
        // window as its frame would ask for, and the menu. Each of them is used twice, first
        // answered No, then Yes.
        auto closeTheEditor = [&] {
            if (way == QLatin1String("Esc"))
                QTest::keyClick(title, Qt::Key_Escape);
            else if (way == QLatin1String("close box"))
                editor->windowHandle()->close();
            else
                menu("MenuExit")->trigger();
        };
        dialogs->answers = {false};
        closeTheEditor();
        QCOMPARE(dialogs->take(), QStringList{kUnsavedQuestion});
        QVERIFY(editor->isVisible());
        QCOMPARE(title->text(), QStringLiteral("Unsaved"));
        dialogs->answers = {true};
        closeTheEditor();
        QCOMPARE(dialogs->take(), QStringList{kUnsavedQuestion});
        QVERIFY(!editor->isVisible());
    }

    // The program's Exit asks the hidden editor first, which was left with
    // unsaved changes by Esc, then asks its own question; real boxes.
    void exitAfterTheEditorWasLeftWithChangesAsksItsQuestionFirst()
    {
        // Only the main window and the editor made below take part; the fixture's editor would
        // otherwise stay on screen beside them.
        editor->hide();
        dialogs->realBoxes = true;
        MainWindow window(q(dir->path()));
        LayoutEditor layoutEditor(&window);
        window.setLayoutEditor(&layoutEditor);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        bool typed = false;
        // Queued before the menu is triggered, because that call does not come back until the
        // editor closes. The function therefore runs inside it, once the event loop turns, and Esc
        // at its end lets the call return.
        QTimer::singleShot(0, &layoutEditor, [&] {
            QLineEdit* title = named<QLineEdit>(&layoutEditor, "EditLayoutTitle");
            QTest::keyClicks(title, QStringLiteral("Unsaved"));
            QTest::keyClick(title, Qt::Key_Escape);
            typed = true;
        });
        dialogs->answers = {true};                              // leave it without saving
        named<QAction>(&window, "MenuLayoutEditor")->trigger(); // returns when it closes
        QVERIFY(typed);
        QVERIFY(!layoutEditor.isVisible());
        QCOMPARE(dialogs->take(), QStringList{kUnsavedQuestion});

        // Both questions appear even though the first is answered No, and the main window stays.
        // The hidden editor keeps its unsaved changes through this, so the second Exit asks both
        // again; with two times Yes the window closes.
        dialogs->answers = {false, false};
        named<QAction>(&window, "MenuExit")->trigger();
        QCOMPARE(dialogs->take(), (QStringList{kUnsavedQuestion, kExitQuestion}));
        QVERIFY(window.isVisible());
        dialogs->answers = {true, true};
        named<QAction>(&window, "MenuExit")->trigger();
        QCOMPARE(dialogs->take(), (QStringList{kUnsavedQuestion, kExitQuestion}));
        QVERIFY(!window.isVisible());
    }

    // No button of the editor is a default button: Return in the header
    // boxes, or in the grid when no cell is edited, opens nothing.
    void returnNeverOpensLocate()
    {
        RecordTypeEditor* f = addRecordType();
        for (const char* name :
             {"EditLayoutTitle", "EditLayoutDescription", "EditDefaultDataFile"}) {
            headerEdit(name)->setFocus();
            QTest::keyClick(headerEdit(name), Qt::Key_Return);
        }
        grid(f)->setFocus();
        QTest::keyClick(grid(f), Qt::Key_Return);
        descriptionEdit(f)->setFocus();
        QTest::keyClick(descriptionEdit(f), Qt::Key_Return);
        // Lists the file dialogs opened so far. Had Return pressed Locate, one would be recorded
        // here even though no file is scripted.
        QVERIFY(dialogs->dialogs.empty());
        QVERIFY(editor->isVisible());
    }

    // Every column title reads whole, and each panel is framed on all sides
    // around its controls.
    void columnTitlesAndPanelsAreDrawnWhole()
    {
        RecordTypeEditor* f = addRecordType();
        QHeaderView* header = grid(f)->horizontalHeader();
        // The style leaves this margin on each side of a title. With a margin of 4 and a text 60
        // wide, the column needs at least 68.
        const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int c = 0; c < grid(f)->columnCount(); ++c) {
            const QString title = grid(f)->horizontalHeaderItem(c)->text();
            QVERIFY2(header->sectionSize(c) >=
                         header->fontMetrics().horizontalAdvance(title) + 2 * margin,
                     qPrintable(title));
            // The right edge of each column must lie inside the visible header, so that no title
            // needs scrolling to be seen.
            QVERIFY2(header->sectionViewportPosition(c) + header->sectionSize(c) <=
                         header->viewport()->width(),
                     qPrintable(title));
        }
        QWidget* page = pcRecordTypes()->widget(0);
        QVERIFY(page->rect().contains(f->geometry()));
        for (const char* name : {"Panel1", "Panel2"}) {
            auto* panel = named<QFrame>(f, name);
            QVERIFY2(f->rect().contains(panel->geometry()), name);
            for (QWidget* child : panel->findChildren<QWidget*>())
                QVERIFY2(panel->contentsRect().contains(child->geometry()), name);
            // The frame is judged from the drawn picture: halfway down, the outermost pixels on
            // the left and right must differ from the panel's background. A frame hidden under a
            // neighbour or left undrawn fails here although the geometry is right.
            const QImage image = panel->grab().toImage();
            const QColor background = panel->palette().color(QPalette::Window);
            const int middle = image.height() / 2;
            QVERIFY2(distinct(image.pixelColor(0, middle), background), name);
            QVERIFY2(distinct(image.pixelColor(image.width() - 1, middle), background), name);
        }
    }

    // Save on a layout without a name goes the way of Save as. With no file scripted the choice is
    // cancelled, and the layout must stay unnamed. A name typed without an extension gets ".ldf",
    // which shows both in the file box and on disk, and the layout then counts as unmodified.
    void saveAsAddsTheExtensionAndSavingUnnamedNeedsAChoice()
    {
        addRecordType();
        menu("MenuSaveLayout")->trigger(); // cancelled: nothing written anywhere
        QVERIFY(editor->layoutFileName().isEmpty());
        dialogs->files = {q(dir->file("typed"))};
        menu("MenuSaveAsLayout")->trigger();
        QCOMPARE(headerEdit("EditFileName")->text(), q(dir->file("typed.ldf")));
        QVERIFY(std::filesystem::exists(dir->file("typed.ldf")));
        QVERIFY(!editor->modified());
    }

    // No file is scripted, so both choices are cancelled and only the folder they start in counts.
    // The test's folder is the working folder as well and can be written; "missing" does not
    // exist, so the choice falls back to the user's layout folder.
    void saveAsStartsInTheUsersFolderWhenTheProgramsCannotBeWritten()
    {
        addRecordType();
        editor->setProgramFolder(q(dir->path()));
        menu("MenuSaveAsLayout")->trigger();
        QCOMPARE(dialogs->dialogs.back().folder, QDir::currentPath());
        editor->setProgramFolder(q(dir->file("missing")));
        menu("MenuSaveAsLayout")->trigger();
        QCOMPARE(dialogs->dialogs.back().folder, fromPath(userLayoutFolder()));
        QVERIFY(fromPath(userLayoutFolder()).startsWith(qEnvironmentVariable("XDG_DATA_HOME")));
    }

    void failedSaveKeepsTheMarks()
    {
        descriptionEdit(addRecordType())->setText(QStringLiteral("Changed"));
        // A folder that already has the chosen name makes writing fail without any need to change
        // permissions.
        std::filesystem::create_directory(dir->file("folder.ldf"));
        dialogs->files = {q(dir->file("folder.ldf"))};
        menu("MenuSaveAsLayout")->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"error: Unable to write to " + q(dir->file("folder.ldf")) + "."});
        // The mark has to survive the failed save, or closing would lose the changes without
        // asking.
        QVERIFY(recordType(0)->isChanged());
    }

    void failedOpenKeepsWhatWasReadButForgetsTheFile()
    {
        // The fault sits in the second record type, whose field count is not a number, so reading
        // stops after the header and the first record type have been taken over.
        openLayout("[Master]\r\nLayoutTitle=Bad\r\nRecordTypeCount=2\r\n"
                   "RecordType001-Description=First\r\nRecordType001-FieldCount=1\r\n"
                   "RecordType002-Description=Second\r\nRecordType002-FieldCount=x\r\n");
        QCOMPARE(dialogs->take(), QStringList{"error: 'x' is not a valid integer value."});
        QCOMPARE(pcRecordTypes()->count(), 2);
        QCOMPARE(headerEdit("EditLayoutTitle")->text(), QStringLiteral("Bad"));
        // The editor now holds only part of the file. With the name forgotten, Save has to ask for
        // one, and the opened file is not replaced by the incomplete layout.
        QVERIFY(editor->layoutFileName().isEmpty());
        dialogs->files = {};
        menu("MenuSaveLayout")->trigger(); // asks where, rather than overwrite the file
        QCOMPARE(dialogs->dialogs.back().save, true);
    }

    // Goes the whole way: build a layout in the editor, save it, and let a main window on the same
    // folder list it and read data with it.
    void layoutMadeInTheEditorIsReadByTheViewer()
    {
        headerEdit("EditLayoutTitle")->setText(QStringLiteral("Made here"));
        RecordTypeEditor* f = addRecordType();
        descriptionEdit(f)->setText(QStringLiteral("Only"));
        names(f, {"Kind", "Amount"});
        grid(f)->setItem(0, 3, new QTableWidgetItem(QStringLiteral("1")));
        grid(f)->setItem(1, 2, new QTableWidgetItem(QStringLiteral("N")));
        grid(f)->setItem(1, 3, new QTableWidgetItem(QStringLiteral("5")));
        grid(f)->setItem(1, 4, new QTableWidgetItem(QStringLiteral("2")));
        // Entering the list fills it with the current names behind an empty entry, which makes
        // index 1 the field Kind. Setting the index without the focus would find an empty list.
        conditionField(f)->setFocus();
        conditionField(f)->setCurrentIndex(1);
        conditionValue(f)->setText(QStringLiteral("K"));
        dialogs->files = {q(dir->file("made.ldf"))};
        menu("MenuSaveAsLayout")->trigger();
        editor->close();

        // K meets the condition, and the next five characters are the amount: 12345 with two
        // decimals reads 123.45.
        writeFile(dir->file("made.txt"), "K12345\r\n");
        MainWindow viewer(q(dir->path()));
        viewer.show();
        QVERIFY(QTest::qWaitForWindowActive(&viewer));
        auto* layouts = named<QComboBox>(&viewer, "ComboBox1");
        // The window lists its layouts after its first activation, so the count is polled.
        QTRY_COMPARE(layouts->count(), 1);
        QCOMPARE(layouts->itemText(0), QStringLiteral("Made here"));
        layouts->setCurrentIndex(0);
        // Setting an index in code does not emit activated(), which stands for a choice by the
        // user, so the test sends it.
        emit layouts->activated(0);
        dialogs->files = {q(dir->file("made.txt"))};
        QTest::mouseClick(named<QPushButton>(&viewer, "BitBtnLoadTXT"), Qt::LeftButton);
        QVERIFY(QTest::qWaitFor([&] { return !viewer.jobRunning(); }));
        QCOMPARE(named<QLineEdit>(&viewer, "EditRecordType")->text(), QStringLiteral("Only"));
        QCOMPARE(named<QTableWidget>(&viewer, "sgCampos")->item(1, 2)->text(),
                 QStringLiteral("123.45"));
        QCOMPARE(viewer.layout().recordType(0).conditionField, std::string("Kind"));
    }

    // The first entry of each list stands for a text file and is stored as an empty value. The
    // length box belongs to the fixed format: it is disabled at first, opens with F, and closes
    // again with each of the other formats.
    void headerListsTheCodePagesAndRecordFormats()
    {
        QComboBox* encoding = headerCombo("ComboEncoding");
        QComboBox* format = headerCombo("ComboRecordFormat");
        QLineEdit* length = headerEdit("EditRecordLength");
        const QStringList codePages = entries(encoding);
        QCOMPARE(codePages.front(), QStringLiteral("text as it stands"));
        for (const char* name : {"cp037", "cp1047", "cp500", "cp273", "cp1140", "cp1149", "latin1"})
            QVERIFY2(codePages.contains(QString::fromLatin1(name)), name);
        QCOMPARE(entries(format), (QStringList{"Lines", "Fixed length (F)", "Variable (V)",
                                               "Variable blocked (VB)"}));
        QCOMPARE(encoding->currentIndex(), 0);
        QCOMPARE(format->currentIndex(), 0);
        QVERIFY(!length->isEnabled());
        QVERIFY(!editor->modified());

        test::choose(format, 1);
        QVERIFY(length->isEnabled());
        QVERIFY(editor->modified());
        QTest::keyClicks(length, QStringLiteral("80"));
        test::choose(encoding, int(encoding->findText(QStringLiteral("cp1047"))));
        Layout l = editor->layout();
        QCOMPARE(l.encoding, std::string("cp1047"));
        QCOMPARE(l.recordFormat, std::string("F"));
        QCOMPARE(l.recordLength, std::string("80"));
        // Only F records have a length of their own.
        for (int i : {0, 2, 3}) {
            // Leaving F makes the stored length empty although 80 was typed. The loop ends on
            // index 3, so the check after it expects VB.
            test::choose(format, i);
            QVERIFY(!length->isEnabled());
            QCOMPARE(editor->layout().recordLength, std::string());
        }
        QCOMPARE(editor->layout().recordFormat, std::string("VB"));
        test::choose(encoding, 0);
        QCOMPARE(editor->layout().encoding, std::string());
    }

    // A picture fills Type, Width and Dec and locks them; an empty picture
    // gives them back to the user.
    void pictureFillsTypeWidthAndDec_data()
    {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("filled");
        // Packed decimals hold two digits in a byte and the sign in the last half byte: 9 + 2
        // digits and the sign make 12 halves, or 6 bytes. The width is counted in bytes, not
        // digits.
        QTest::newRow("packed") << "S9(9)V99 COMP-3" << QStringList{"N", "6", "2"};
        QTest::newRow("text") << "X(12)" << QStringList{"C", "12", ""};
        // The word "pic", lower case and the closing full stop are all accepted as they stand in a
        // copybook. Four binary digits take 2 bytes.
        QTest::newRow("binary") << "pic 9(4) comp." << QStringList{"N", "2", "0"};
        // The sign shares a byte with a digit and the V marks a decimal point that is not stored,
        // so 7 + 2 digits give 9 bytes.
        QTest::newRow("signed zoned") << "S9(7)V99" << QStringList{"N", "9", "2"};
        // A double-precision number takes 8 bytes and has no fixed decimals, so Dec stays empty.
        QTest::newRow("float") << "COMP-2" << QStringList{"N", "8", ""};
        // Each printed character counts: 6 for the floating sign, one digit, the point and two
        // decimals make 10.
        QTest::newRow("edited") << "-(6)9.99" << QStringList{"N", "10", "2"};
    }
    void pictureFillsTypeWidthAndDec()
    {
        QFETCH(QString, picture);
        QFETCH(QStringList, filled);
        RecordTypeEditor* f = addRecordType();
        QCOMPARE(grid(f)->horizontalHeaderItem(kPictureColumn)->text(), QStringLiteral("Picture"));
        // Puts a D into the type first, so the picture has to replace what the user had entered
        // and not merely fill an empty cell.
        typeInCell(f, 0, 2, QStringLiteral("d"));
        leaveCell(f);
        typeField(f, 0, QStringLiteral("AMOUNT"), picture);
        QCOMPARE(cell(f, 0, kPictureColumn), picture);
        QCOMPARE(typeWidthDec(f, 0), filled);
        QVERIFY(dialogs->take().isEmpty());
        QVERIFY(f->isChanged());
        for (int column : {2, 3, 4})
            QVERIFY(!editable(f, 0, column));
        // Keys on a locked cell open no editor and change nothing.
        typeInCell(f, 0, 3, QStringLiteral("7"));
        QVERIFY(!openCellEditor(grid(f)));
        QCOMPARE(typeWidthDec(f, 0), filled);
        const FieldRow row = f->recordType().fields[0];
        QCOMPARE(fromBytes(row.picture), picture);
        QCOMPARE(fromBytes(row.width), filled[1]);

        // A space opens the cell's editor in place of the old picture, and Backspace then empties
        // it. Leaving the cell stores the empty picture; the type, width and decimals it had
        // filled in stay as they are and can be edited again.
        typeInCell(f, 0, kPictureColumn, QStringLiteral(" "));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        leaveCell(f);
        QCOMPARE(cell(f, 0, kPictureColumn), QString());
        QCOMPARE(typeWidthDec(f, 0), filled);
        for (int column : {2, 3, 4})
            QVERIFY(editable(f, 0, column));
        typeInCell(f, 0, 3, QStringLiteral("7"));
        leaveCell(f);
        QCOMPARE(cell(f, 0, 3), QStringLiteral("7"));
    }

    // A picture that cannot be read is refused with the message lindrel-cli
    // gives for it, and the cell keeps what it held; once in a real, modal
    // box, which takes the focus from the cell's editor while it is open.
    void unreadablePictureIsRefused_data()
    {
        QTest::addColumn<bool>("realBoxes");
        QTest::newRow("scripted") << false;
        QTest::newRow("real box") << true;
    }
    void unreadablePictureIsRefused()
    {
        QFETCH(bool, realBoxes);
        dialogs->realBoxes = realBoxes;
        // This first record type stays empty. It is there so that the field under test lies in
        // record type 2 and second row, which shows that the message takes its number and name
        // from the right place.
        addRecordType();
        RecordTypeEditor* f = addRecordType();
        typeField(f, 0, QStringLiteral("CODE"), QStringLiteral("X(2)"));
        typeField(f, 1, QStringLiteral("AMOUNT"), QStringLiteral("S9(5)V99 COMP-3"));
        // Cleared after the valid pictures, so the check below shows that a refused picture is no
        // change.
        f->setChanged(false);
        typeInCell(f, 1, kPictureColumn, QStringLiteral("9(3"));
        leaveCell(f);
        const QString message =
            QStringLiteral("Field AMOUNT of record type 2: cannot read the picture \"9(3\"");
        QCOMPARE(dialogs->take(), QStringList{"error: " + message});
        QCOMPARE(cell(f, 1, kPictureColumn), QStringLiteral("S9(5)V99 COMP-3"));
        // Still the values of the old picture: 5 + 2 packed digits and the sign take 4 bytes.
        QCOMPARE(typeWidthDec(f, 1), (QStringList{"N", "4", "2"}));
        QVERIFY(!f->isChanged());
        // After the refusal the cell's editor may be closed or open again; if it is open, it has
        // to show the old picture and not the refused one. The polling gives a real box time to
        // return the focus.
        QTRY_VERIFY(!openCellEditor(grid(f)) ||
                    openCellEditor(grid(f))->text() == QStringLiteral("S9(5)V99 COMP-3"));
        leaveCell(f);
        QCOMPARE(cell(f, 1, kPictureColumn), QStringLiteral("S9(5)V99 COMP-3"));
        QVERIFY(dialogs->take().isEmpty());

        // The same message as lindrel-cli's for a layout that holds the picture.
        test::TempDir cliDir;
        // The editor refuses this picture, so it is put straight into a copy of the layout. Both
        // programs are then asked about the same field in the same record type, which makes the
        // messages comparable word for word.
        Layout l = editor->layout();
        l.recordTypes[1].fields[1].picture = "9(3";
        writeLayout(cliDir.file("bad.ldf"), l);
        writeFile(cliDir.file("data.txt"), "x\n");
        const CliRun r = cli(cliDir, "show " + quote(cliDir.file("bad.ldf")) + " " +
                                         quote(cliDir.file("data.txt")));
        QCOMPARE(r.status, 2);
        QCOMPARE(q(r.err), message + "\n");
    }

    // Made in the editor with pictures, saved, and read back by lindrel-cli
    // on the bundled EBCDIC sample.
    void layoutWithPicturesIsReadBackByTheCli()
    {
        test::choose(headerCombo("ComboEncoding"),
                     int(headerCombo("ComboEncoding")->findText(QStringLiteral("cp037"))));
        test::choose(headerCombo("ComboRecordFormat"), 2);
        headerEdit("EditLayoutTitle")->setText(QStringLiteral("Customers"));
        RecordTypeEditor* f = addRecordType();
        descriptionEdit(f)->setText(QStringLiteral("Customer"));
        // Covers character, packed and binary fields. Their widths are 1, 4, 24, 6 and 4 bytes, 39
        // in all; one wrong width would shift each field after it and show up in the values read
        // back below.
        const QString fields[][2] = {{"REC-TYPE", "X"},
                                     {"CUST-ID", "9(7) COMP-3"},
                                     {"CUST-NAME", "X(24)"},
                                     {"BALANCE", "S9(9)V99 COMP-3"},
                                     {"CREDIT-LIMIT", "S9(7) COMP"}};
        for (int r = 0; r < 5; ++r)
            typeField(f, r, fields[r][0], fields[r][1]);
        conditionField(f)->setFocus();
        conditionField(f)->setCurrentIndex(1);
        conditionValue(f)->setText(QStringLiteral("C"));
        const std::string saved = dir->file("customers.ldf");
        dialogs->files = {q(saved)};
        menu("MenuSaveAsLayout")->trigger();
        QVERIFY(dialogs->take().isEmpty());

        const std::string text = readFile(saved);
        // Checks that the choices reach the file under their keys, with the width worked out from
        // the picture: 11 packed digits give Size=6. A variable format has no record length, so
        // that key must be absent.
        for (const char* key :
             {"Encoding=cp037\r\n", "RecordFormat=V\r\n", "RecordType001-Field004-Size=6\r\n",
              "RecordType001-Field004-Picture=S9(9)V99 COMP-3\r\n"})
            QVERIFY2(text.find(key) != std::string::npos, key);
        QVERIFY(text.find("RecordLength") == std::string::npos);

        const CliRun r = cli(*dir, "show " + quote(saved) + " " +
                                       quote(kSamples + "/accounts.dat") + " --line 2");
        QCOMPARE(r.status, 0);
        // The name is padded with spaces to its 24 characters, and these are kept in the output.
        // BALANCE shows two decimals because its picture has V99.
        QCOMPARE(q(r.out), QStringLiteral("Record Type: Customer\nRecord Count: 2/266\n"
                                          "1\tREC-TYPE:\tC\n2\tCUST-ID:\t1000003\n"
                                          "3\tCUST-NAME:\tCARLA EKLUND            \n"
                                          "4\tBALANCE:\t60427.14\n5\tCREDIT-LIMIT:\t1000\n"));
    }

    // A layout of text lines looks as it did and saves byte for byte as the
    // file it was opened from.
    void textLayoutIsSavedByteForByte_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("payroll") << "payroll.ldf";
        QTest::newRow("bank statement") << "bank-statement.ldf";
    }
    void textLayoutIsSavedByteForByte()
    {
        QFETCH(QString, name);
        const std::string original = std::string(LINDREL_BIN_DIR) + "/" + name.toStdString();
        dialogs->files = {q(original)};
        menu("MenuOpenLayout")->trigger();
        QVERIFY(dialogs->take().isEmpty());
        QCOMPARE(headerCombo("ComboEncoding")->currentText(), QStringLiteral("text as it stands"));
        QCOMPARE(headerCombo("ComboRecordFormat")->currentText(), QStringLiteral("Lines"));
        QVERIFY(!headerEdit("EditRecordLength")->isEnabled());
        RecordTypeEditor* f = recordType(0);
        // Fields from a text layout have no picture, so nothing may be locked.
        for (int r = 0; r < grid(f)->rowCount(); ++r) {
            QCOMPARE(cell(f, r, kPictureColumn), QString());
            QVERIFY(editable(f, r, 2));
        }
        const std::string copy = dir->file("copy.ldf");
        dialogs->files = {q(copy)};
        menu("MenuSaveAsLayout")->trigger();
        // Compares the whole files, so even an added empty key or another line ending would fail.
        QCOMPARE(readFile(copy), readFile(original));
    }

    // Keys the editor does not show, and values its lists do not know, are
    // saved as the file held them.
    void mainframeKeysTheEditorDoesNotShowAreKept()
    {
        // The keys stand in the order in which the editor writes them, as the saved file is
        // compared with this text as a whole. The two fields of 2 and 10 bytes fill the record
        // length of 12. Byte order, RDW length, float format and DependsOn have no control in the
        // editor and must still come back.
        const std::string text = "[Master]\r\nLayoutTitle=T\r\nLayoutDescription=\r\n"
                                 "DefaultDataFile=\r\nEncoding=IBM-1047\r\nRecordFormat=fb\r\n"
                                 "RecordLength=12\r\nRdwByteOrder=little\r\nRdwLength=data\r\n"
                                 "FloatFormat=ieee\r\nRecordTypeCount=1\r\n"
                                 "RecordType001-Description=R\r\n"
                                 "RecordType001-ConditionField=COUNT\r\n"
                                 "RecordType001-ConditionValue=\r\n"
                                 "RecordType001-FieldCount=2\r\n"
                                 "RecordType001-Field001-Name=COUNT\r\n"
                                 "RecordType001-Field001-Type=N\r\n"
                                 "RecordType001-Field001-Size=2\r\n"
                                 "RecordType001-Field001-Dec=0\r\n"
                                 "RecordType001-Field001-Obs=\r\n"
                                 "RecordType001-Field001-Picture=9(4) COMP\r\n"
                                 "RecordType001-Field002-Name=ITEM(1)\r\n"
                                 "RecordType001-Field002-Type=C\r\n"
                                 "RecordType001-Field002-Size=10\r\n"
                                 "RecordType001-Field002-Dec=\r\n"
                                 "RecordType001-Field002-Obs=\r\n"
                                 "RecordType001-Field002-Picture=X(10)\r\n"
                                 "RecordType001-Field002-DependsOn=COUNT 1\r\n";
        openLayout(text);
        // A value the list does not know is shown as the file spells it, neither replaced by a
        // known name nor dropped. The same goes for "fb" below.
        QCOMPARE(headerCombo("ComboEncoding")->currentText(), QStringLiteral("IBM-1047"));
        // Blocked fixed-length records, which the list does not name, have
        // their length too.
        QCOMPARE(headerCombo("ComboRecordFormat")->currentText(), QStringLiteral("fb"));
        QVERIFY(headerEdit("EditRecordLength")->isEnabled());
        QCOMPARE(headerEdit("EditRecordLength")->text(), QStringLiteral("12"));
        QVERIFY(!editable(recordType(0), 0, 3));
        // Showing unknown values and filling in locked cells while opening must not count as
        // edits.
        QVERIFY(!editor->modified());
        // Delete and insert move the row with what it keeps.
        grid(recordType(0))->setCurrentCell(0, 1);
        // Pushes both rows down by one and pulls them up again. The second row's DependsOn is not
        // in any cell, so it would be lost or end up on another row if only the visible texts were
        // moved.
        QTest::mouseClick(button(recordType(0), "BitBtnInsertField"), Qt::LeftButton);
        QTest::mouseClick(button(recordType(0), "BitBtnDeleteField"), Qt::LeftButton);
        dialogs->files = {q(dir->file("kept.ldf"))};
        menu("MenuSaveAsLayout")->trigger();
        QCOMPARE(readFile(dir->file("kept.ldf")), text);

        // New forgets them all.
        menu("MenuNewLayout")->trigger();
        // The entry added for the opened file goes away with it, so it cannot be chosen for the
        // next layout.
        QVERIFY(!entries(headerCombo("ComboEncoding")).contains(QStringLiteral("IBM-1047")));
        const Layout l = editor->layout();
        QVERIFY(l.encoding.empty() && l.recordFormat.empty() && l.rdwByteOrder.empty() &&
                l.floatFormat.empty());
    }

    // A mainframe record type without a condition field takes the records
    // left: the editor shows none chosen and saves it so, byte for byte.
    void mainframeRecordTypeWithoutConditionStaysWithout()
    {
        const std::string text = "[Master]\r\nLayoutTitle=T\r\nLayoutDescription=\r\n"
                                 "DefaultDataFile=\r\nEncoding=cp037\r\nRecordFormat=F\r\n"
                                 "RecordTypeCount=1\r\n"
                                 "RecordType001-Description=ACCOUNT\r\n"
                                 "RecordType001-ConditionField=\r\n"
                                 "RecordType001-ConditionValue=\r\n"
                                 "RecordType001-FieldCount=1\r\n"
                                 "RecordType001-Field001-Name=ID\r\n"
                                 "RecordType001-Field001-Type=C\r\n"
                                 "RecordType001-Field001-Size=4\r\n"
                                 "RecordType001-Field001-Dec=\r\n"
                                 "RecordType001-Field001-Obs=\r\n"
                                 "RecordType001-Field001-Picture=X(4)\r\n";
        openLayout(text);
        QComboBox* combo = conditionField(recordType(0));
        QCOMPARE(entries(combo), QStringList{"ID"});
        // ID is on offer but not chosen. In a text layout an empty condition field would select
        // the first row; here that would write a condition into the file that it did not have.
        QCOMPARE(combo->currentIndex(), -1);
        QCOMPARE(combo->currentText(), QString());
        dialogs->files = {q(dir->file("rest.ldf"))};
        menu("MenuSaveAsLayout")->trigger();
        QCOMPARE(readFile(dir->file("rest.ldf")), text);
    }

    // The copybook becomes the layout lindrel-cli copybook makes of it; the
    // user sets the conditions and saves.
    void importedCopybookIsTheCliLayout()
    {
        // Imports the same copybook twice, here through the menu and below with the command line,
        // and wants identical files in the end.
        const std::string copybook = kSamples + "/accounts.cpy";
        dialogs->files = {q(copybook)};
        menu("MenuImportCopybook")->trigger();
        QCOMPARE(dialogs->dialogs.back().filters,
                 (QStringList{"COBOL Copybooks (*.cpy *.cbl *.cob)", "All Files (*)"}));
        QCOMPARE(dialogs->dialogs.back().save, false);
        // The copybook says how records are laid out but not how to tell them apart, so the import
        // names each record type that still lacks a condition.
        QCOMPARE(dialogs->take(),
                 QStringList{"info: The condition field or value of record types HEADER-DATA, "
                             "CUSTOMER-DATA, TRANSACTION-DATA, TRAILER-DATA is empty: set them "
                             "in the layout, or with --condition-field and --condition "
                             "GROUP=VALUE"});
        QCOMPARE(pcRecordTypes()->count(), 4);
        // An imported layout has no file of its own yet. The title comes from the copybook's name
        // without its extension.
        QVERIFY(editor->layoutFileName().isEmpty());
        QCOMPARE(headerEdit("EditLayoutTitle")->text(), QStringLiteral("accounts"));
        QCOMPARE(headerCombo("ComboEncoding")->currentText(), QStringLiteral("cp037"));
        QCOMPARE(headerCombo("ComboRecordFormat")->currentText(),
                 QStringLiteral("Fixed length (F)"));
        QCOMPARE(cell(recordType(1), 3, kPictureColumn), QStringLiteral("S9(9)V99 COMP-3"));
        QVERIFY(!editable(recordType(1), 3, 2));

        // Not saved: closing asks.
        editor->close();
        QCOMPARE(dialogs->take(), QStringList{kUnsavedQuestion});
        QVERIFY(editor->isVisible());

        // Index 2 is the variable format, matching the --record-format V of the command line run.
        test::choose(headerCombo("ComboRecordFormat"), 2);
        for (int i = 0; i < 4; ++i) {
            RecordTypeEditor* f = recordType(i);
            // The page has to be in front before its list can take the focus, and the focus is
            // what fills the list. Index 1 is then the first field, behind the empty entry.
            pcRecordTypes()->setCurrentIndex(i);
            QCOMPARE(descriptionEdit(f)->text(), QString::fromLatin1(kAccountConditions[i][0]));
            conditionField(f)->setFocus();
            test::choose(conditionField(f), 1);
            QCOMPARE(conditionField(f)->currentText(), QStringLiteral("REC-TYPE"));
            conditionValue(f)->setText(QString::fromLatin1(kAccountConditions[i][1]));
        }
        const std::string saved = dir->file("accounts.ldf");
        dialogs->files = {q(saved)};
        // The layout is still unnamed, so plain Save asks for the file.
        menu("MenuSaveLayout")->trigger();
        QVERIFY(dialogs->take().isEmpty());
        editor->close();
        QVERIFY(dialogs->take().isEmpty());

        std::string args = "copybook " + quote(copybook) + " --record-format V -o " +
                           quote(dir->file("cli.ldf")) + " --condition-field REC-TYPE";
        // Adds one option for each record type, such as " --condition HEADER-DATA=H", from the
        // same table that filled the editor above.
        for (const auto& [group, value] : kAccountConditions)
            args += std::string(" --condition ") + group + "=" + value;
        const CliRun r = cli(*dir, args);
        QCOMPARE(r.status, 0);
        QCOMPARE(readFile(saved), readFile(dir->file("cli.ldf")));
    }

    // From the main window's Tools menu, the import opens the editor on the
    // new layout; a cancelled choice opens nothing.
    void mainWindowImportsIntoTheEditor()
    {
        editor->hide();
        MainWindow window(q(dir->path()));
        LayoutEditor layoutEditor(&window);
        window.setLayoutEditor(&layoutEditor);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QAction* import = named<QAction>(&window, "MenuImportCopybook");
        QCOMPARE(import->text(), QStringLiteral("Import COBOL Copybook..."));
        import->trigger();
        // With no file scripted the choice counts as cancelled: no message, and the editor stays
        // hidden.
        QVERIFY(dialogs->take().isEmpty());
        QVERIFY(!layoutEditor.isVisible());

        // Keeps -1 if the queued function never runs, which the later check for 4 pages would
        // catch.
        int pages = -1;
        // The import does not return until the editor closes, so the look inside and the closing
        // are queued beforehand. The Yes for the unsaved changes is set before the import starts
        // for the same reason.
        QTimer::singleShot(0, &layoutEditor, [&] {
            pages = named<QTabWidget>(&layoutEditor, "pcRecordTypes")->count();
            layoutEditor.close(); // asks, and is answered Yes
        });
        dialogs->files = {q(kSamples + "/accounts.cpy")};
        dialogs->answers = {true};
        import->trigger(); // returns when the editor closes
        QCOMPARE(pages, 4);
        // Taken once into a variable, as taking empties the record. The order counts: first the
        // note about the missing conditions, then the question on closing.
        const QStringList shown = dialogs->take();
        QCOMPARE(shown.size(), 2);
        QVERIFY(shown[0].startsWith(QStringLiteral("info: The condition field")));
        QCOMPARE(shown[1], kUnsavedQuestion);
    }

    void unreadableCopybookShowsItsFileAndLine()
    {
        const std::string copybook = dir->file("bad.cpy");
        writeFile(copybook, "       01  R.\n           05  A PIC Q(3).\n");
        dialogs->files = {q(copybook)};
        menu("MenuImportCopybook")->trigger();
        const CliRun r = cli(*dir, "copybook " + quote(copybook));
        QCOMPARE(r.status, 2);
        // rfind with position 0 looks only at the start of the text, so the message must begin
        // with the file and line. The editor shows the same message without the line end that the
        // command line adds.
        QVERIFY2(r.err.rfind(copybook + ":2: ", 0) == 0, r.err.c_str());
        QCOMPARE(dialogs->take(), QStringList{"error: " + q(r.err).trimmed()});
        // A failed import leaves the editor as it was, with no half-made pages and nothing to
        // save.
        QCOMPARE(pcRecordTypes()->count(), 0);
        QVERIFY(!editor->modified());

        dialogs->files = {q(dir->file("missing.cpy"))};
        menu("MenuImportCopybook")->trigger();
        QCOMPARE(dialogs->take(),
                 QStringList{"error: Cannot open file " + q(dir->file("missing.cpy")) + "."});
    }
};

// Provides main() with a QApplication and runs the private slots as tests, with init() and
// cleanup() around each. The .moc file is included after it because the class with Q_OBJECT is
// defined in this source file and not in a header.
QTEST_MAIN(LayoutEditorTest)
#include "LayoutEditorTest.moc"

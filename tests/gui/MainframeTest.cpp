// SPDX-License-Identifier: Apache-2.0
// Files written on a mainframe, through the real window: EBCDIC records of
// packed, binary and zoned numbers in F and V files, shown decoded in the text
// pane, the field table and the status bar, with their bytes in View > Hex.
// The records are the ones GnuCOBOL writes for the core's tests
// (core/mainframe/cobol/values.cob), turned into EBCDIC field by field.
#include "CobolValues.h"
#include "GuiTestUtil.h"
#include "OrderTableLayout.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "ControlNames.h"
#include "FieldTints.h"
#include "HexRows.h"
#include "MainWindow.h"
#include "TextPane.h"
#include "layout/LayoutFile.h"
#include "layout/Picture.h"
#include "mainframe/CodePage.h"

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QtTest>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

using namespace lindrel;
using lindrel::test::choose;
using lindrel::test::CobolField;
using lindrel::test::cobolRecordFields;
using lindrel::test::kCobolValuesSource;
using lindrel::test::orderTableLayout;
using lindrel::test::q;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::trimmed;
using lindrel::test::writeFile;

namespace {

// The program's records in EBCDIC (cp037) and what it displayed of each.
struct Written {
    // Runs in step with shown: records[i] is the record whose displayed cells are shown[i], and
    // both follow the order in which the program wrote them.
    std::vector<std::string> records;
    std::vector<std::vector<std::string>> shown; // trimmed, field by field
};

// Compiles and runs the program with the host's sign convention, then turns
// each character field and zoned digit into its cp037 byte; packed and binary
// bytes stay as they are. Empty when GnuCOBOL is not installed.
std::optional<Written> writtenRecords(const std::string& folder,
                                      const std::vector<CobolField>& fields)
{
    // The shell's exit status answers whether cobc is on the path; both of its streams go to
    // /dev/null so the probe leaves nothing in the test log.
    if (std::system("command -v cobc > /dev/null 2>&1") != 0)
        return std::nullopt;
    // Binary fields take 2, 4 or 8 bytes, high byte first, as on a mainframe, so they need no
    // conversion later. The EBCDIC sign option writes a signed last digit as the letter or brace
    // whose cp037 byte carries the sign: J, for a negative 1, becomes 0xD1 below. The quotes keep
    // a folder name with spaces in one piece.
    const std::string compile = "cobc -x -fbinary-size=2-4-8 -fbinary-byteorder=big-endian "
                                "-fsign=EBCDIC -o '" +
                                folder + "/values' '" + kCobolValuesSource + "'";
    // The program runs inside the folder because values.dat is read back from there. A failed
    // compile or run also gives nullopt, which the caller treats like an absent compiler.
    if (std::system(compile.c_str()) != 0 ||
        std::system(("cd '" + folder + "' && ./values > shown.txt").c_str()) != 0)
        return std::nullopt;
    const CodePage* page = CodePage::find("cp037");
    const std::string data = readFile(folder + "/values.dat");
    std::istringstream shown(readFile(folder + "/shown.txt"));
    // The file has no separators between records, so the record length is the sum of the field
    // sizes and is what cuts the data apart. The fields must add up to more than zero, or the loop
    // below would not advance.
    size_t length = 0;
    for (const CobolField& f : fields)
        length += size_t(f.picture.size);
    Written out;
    // Only whole records are taken; a rest shorter than length would be left out.
    for (size_t at = 0; at + length <= data.size(); at += length) {
        std::string record = data.substr(at, length);
        size_t offset = 0;
        for (const CobolField& f : fields) {
            const bool display =
                f.picture.kind == PictureKind::Zoned || f.picture.kind == PictureKind::Alphanumeric;
            // For a packed or binary field display is false and the loop does not run at all, but
            // offset still moves past the field, which keeps the following fields aligned.
            for (size_t i = offset; display && i < offset + size_t(f.picture.size); ++i) {
                std::string byte;
                // One character goes in at a time and one byte comes back, so the record keeps its
                // length. at(0) throws if encode left the byte empty, rather than storing a wrong
                // one.
                page->encode(std::string(1, record[i]), byte);
                record[i] = byte.at(0);
            }
            offset += size_t(f.picture.size);
        }
        out.records.push_back(record);
        std::string line, cell;
        // One displayed line belongs to each record. If the output had fewer lines than records,
        // line would stay empty and the row would have no cells.
        std::getline(shown, line);
        std::istringstream cells(line);
        auto& row = out.shown.emplace_back();
        // Cells are split at each bar. A bar at the very end of the line adds no empty cell:
        // "a|b|" gives two.
        while (std::getline(cells, cell, '|'))
            row.push_back(trimmed(cell));
    }
    return out;
}

// V records: each led by its RDW (big-endian length with the RDW's 4 bytes,
// then two zero bytes).
std::string withDescriptors(const std::vector<std::string>& records)
{
    std::string out;
    for (const std::string& r : records) {
        // A record of 300 bytes gets the length 304, which is 0x0130, so its descriptor is 01 30
        // 00 00. The length has to fit in two bytes; higher bits would be lost in the casts.
        const size_t length = r.size() + 4;
        out += char(length >> 8);
        out += char(length & 0xFF);
        out += std::string(2, '\0');
        out += r;
    }
    return out;
}

// Gives two upper-case digits a byte, so the digits of byte i stand at 2 * i and 2 * i + 1; the
// hex test relies on that.
std::string hexOf(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char c : bytes) {
        // char may be signed. Without the cast a byte such as 0xC1 would be negative and index in
        // front of the digits; with it the index is 12, then 1, giving "C1".
        out += digits[static_cast<unsigned char>(c) >> 4];
        out += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return out;
}

} // namespace

// The COBOL program runs once for the whole class, and its records are shared by the tests. Each
// test, and each data row of a test, gets its own folder and window. A test writes a layout file
// and a data file at the paths in layout and data, calls open(), and then reads the window's
// controls and the dialogs that the fixture recorded.
class MainframeTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    // Exports the first record type of a V file from the window by `action`
    // and with lindrel-cli in `format`, into `target` and `cli`.
    void exportFromWindowAndCli(const char* action, const QString& format, QString& target,
                                QString& cli)
    {
        // A failed QCOMPARE leaves only this helper, not the test that called it. Callers
        // therefore ask QTest::currentTestFailed() before they read the two files.
        writeLayoutFile("V");
        writeFile(data, withDescriptors(written.records));
        open();
        // Entry 1 of the filter is the first record type, the same one that the command line below
        // names with --type 1. Both exports must cover the same records to be comparable.
        choose(recordFilterCombo(), 1);
        settle();
        target = q(dir->file("window." + format.toStdString()));
        // The answer to the file dialog has to be in place before the action is triggered, as the
        // export asks for its target at once.
        dialogs->files = {target};
        named<QAction>(window.get(), action)->trigger();
        settle();
        QCOMPARE(dialogs->opened, std::vector<QUrl>{QUrl::fromLocalFile(target)});
        cli = q(dir->file("cli." + format.toStdString()));
        // execute() waits for the tool to end and returns its exit code, or a negative number if
        // it could not start or crashed, so 0 also proves that it ran.
        QCOMPARE(QProcess::execute(QStringLiteral(LINDREL_CLI),
                                   {QStringLiteral("export"), q(layout), q(data),
                                    QStringLiteral("--type"), QStringLiteral("1"),
                                    QStringLiteral("--format"), format, QStringLiteral("-o"), cli}),
                 0);
    }

    // The folder the program is compiled and run in. It is apart from the per-test folder, which
    // is replaced before every test.
    std::unique_ptr<TempDir> compiled;
    // In record order. Row f of the field table and column f + 1 of the records table both belong
    // to fields[f].
    std::vector<CobolField> fields;
    // Shared by all tests, so none may change it: a test that needs damaged bytes alters a copy.
    Written written;
    // Paths, not contents. init() sets them for each test, and a test may point them elsewhere
    // before it calls open().
    std::string layout, data;

    QTableWidget* fieldTable() const { return named<QTableWidget>(window.get(), "sgCampos"); }
    QLabel* statusCaret() const { return named<QLabel>(window.get(), "StatusCaret"); }
    HexRows* hexRows() const { return named<HexRows>(window.get(), "HexView"); }

    // The values layout in cp037, as `format` records.
    void writeLayoutFile(const std::string& format)
    {
        // The one record type gets no condition, so every record is read by it, and its fields
        // follow one another without gaps in the order of the program's record.
        Layout l;
        l.title = "Values " + format;
        l.encoding = "cp037";
        l.recordFormat = format;
        RecordType& rt = l.recordTypes.emplace_back();
        rt.description = "Values";
        size_t length = 0;
        for (const CobolField& f : fields) {
            // Size and decimals come from the parsed picture, while the picture's own text goes
            // along as written: the status bar and the problem list quote it, as in S9(7)V99
            // COMP-3.
            rt.fields.emplace_back(f.name, f.picture.fieldType(), std::to_string(f.picture.size),
                                   f.picture.fieldDecimals(), "", f.pictureText);
            length += size_t(f.picture.size);
        }
        // Only fixed records need a length in the layout, as nothing in an F file marks where a
        // record ends. A V record carries its length in its descriptor.
        if (format == "F")
            l.recordLength = std::to_string(length);
        writeLayout(layout, l);
    }

    // Takes the paths as they are at the time of the call, so both files must have been written by
    // then.
    void open() { openWith(layout, data); }

    // The program's records one after another, as an F file holds them.
    std::string fixedRecords() const
    {
        std::string bytes;
        for (const std::string& r : written.records)
            bytes += r;
        return bytes;
    }

    // The F layout and file of the program's records, open in the window.
    void openFixedFile()
    {
        // Both files must exist before open(), and the layout's F format must match bytes that
        // carry no descriptors.
        writeLayoutFile("F");
        writeFile(data, fixedRecords());
        open();
    }

    // Record and column count from 0, while the window's texts count from 1.
    void moveCaret(size_t record, size_t column)
    {
        textPane()->setFocus();
        textPane()->setCaret({record, column});
        // A release without a press does not move the caret any further, yet the pane gets the key
        // event that ends a real caret move. The tests read the status bar and the field table
        // after it.
        QTest::keyRelease(textPane(), Qt::Key_Right);
    }

    // Where field `name` starts in the record, from 0.
    size_t startOf(const std::string& name) const
    {
        // Adds up the sizes of the fields in front: for V-PACKED-S, the third field, that is the
        // sizes of fields[0] and fields[1]. A name that is not in the list gives the full record
        // length.
        size_t at = 0;
        for (const CobolField& f : fields) {
            if (f.name == name)
                return at;
            at += size_t(f.picture.size);
        }
        return at;
    }

  private slots:
    void initTestCase()
    {
        compiled = std::make_unique<TempDir>();
        fields = cobolRecordFields();
        // The tests address fields by fixed positions, such as row 2 for V-PACKED-S and row 14 for
        // the last field, so a changed record has to stop the run here.
        QCOMPARE(fields.size(), size_t(15));
        std::optional<Written> w = writtenRecords(compiled->path(), fields);
        // A skip in initTestCase() skips every test of the class, so no test meets an empty
        // written.
        if (!w)
            QSKIP("cobc (Debian gnucobol3) is not installed; scripts/setup.sh installs it");
        written = std::move(*w);
        // Row counts such as "1/16" and record numbers in the tests depend on this count.
        QCOMPARE(written.records.size(), size_t(16));
    }

    void init()
    {
        // The folder comes first because both paths are made from it. Neither file exists yet when
        // the window is created; each test writes its own.
        dir = std::make_unique<TempDir>();
        layout = dir->file("values.ldf");
        data = dir->file("values.dat");
        createWindow();
    }

    void cleanup() { destroyWindow(); }

    void recordsShowDecodedInThePaneTheTableAndTheStatusBar_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("F") << "F";
        QTest::newRow("V") << "V";
    }
    void recordsShowDecodedInThePaneTheTableAndTheStatusBar()
    {
        QFETCH(QString, format);
        writeLayoutFile(format.toStdString());
        // The two files differ only in the 4 descriptor bytes before each record. The expectations
        // below are the same for both, so descriptors must not show up as text or shift a column.
        writeFile(data, format == "F" ? fixedRecords() : withDescriptors(written.records));
        open();
        // take() hands over the boxes shown so far; an empty list means that the file opened
        // without a message.
        QVERIFY(dialogs->take().isEmpty());
        // One record a row, numbered as records.
        QCOMPARE(textPane()->lineCount(), size_t(16));
        QCOMPARE(recordCountEdit()->text(), QStringLiteral("1/16"));
        // The text through the code page; packed and binary bytes as muted dots.
        const QString third = textPane()->shownLine(2);
        // One character is shown for each byte, whether text, packed or binary. Columns in the
        // pane therefore equal byte positions in the record, which the status bar check below
        // builds on.
        QCOMPARE(third.size(), qsizetype(written.records[2].size()));
        QVERIFY(third.endsWith(QStringLiteral("MINUS")));
        QVERIFY(third.contains(QChar(0xB7)));
        // The question is put by byte value: 0x0C is a control code in cp037, while 0xC1 is the
        // letter A.
        QVERIFY(textPane()->isMuted(0x0C));
        QVERIFY(!textPane()->isMuted(0xC1));

        // These are records 2, 3 and 16 in the window's counting, so the last record of the file
        // is covered too.
        for (size_t record : {size_t(1), size_t(2), size_t(15)}) {
            moveCaret(record, 0);
            QCOMPARE(recordCountEdit()->text(), QStringLiteral("%1/16").arg(record + 1));
            for (size_t f = 0; f < fields.size(); ++f) {
                // Column 2 holds the value. The padding is trimmed from it because the cells of
                // the program's output were trimmed when they were read.
                QCOMPARE(fieldTable()->item(int(f), 2)->text().trimmed(),
                         q(written.shown[record][f]));
            }
        }
        const size_t packed = startOf("V-PACKED-S");
        // The caret goes to the field's second byte, to show that any position inside a field
        // names the field. If the field started at offset 10, the text would say Column 12 and
        // (11-15): nine digits and a sign are ten half-bytes, thus 5 bytes.
        moveCaret(2, packed + 1);
        QCOMPARE(statusCaret()->text(),
                 QStringLiteral("Record 3, Column %1   V-PACKED-S (%2-%3) S9(7)V99 COMP-3 = "
                                "-1234567.89")
                     .arg(packed + 2)
                     .arg(packed + 1)
                     .arg(packed + 5));
        // Moving the caret in the text also selects the field's row in the table.
        QCOMPARE(fieldTable()->currentRow(), 2);
    }

    void hexShowsTheCaretRecordsNibbles()
    {
        openFixedFile();
        QAction* hex = named<QAction>(window.get(), "MenuHex");
        QVERIFY(hex->isCheckable());
        QVERIFY(!hex->isChecked());
        QCOMPARE(hex->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_H));
        // The rows start hidden, so the trigger that follows switches them on and the one at the
        // end switches them off.
        QVERIFY(!hexRows()->isVisible());
        hex->trigger();
        QVERIFY(hexRows()->isVisible());
        moveCaret(2, 0);
        // Taken after the caret has moved, as the rows belong to the caret's record. They are the
        // text, the high half-bytes and the low half-bytes.
        const QStringList rows = hexRows()->rows();
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], textPane()->shownLine(2));
        // Column under column: the zone row holds the high nibbles, the digit
        // row the low ones.
        const std::string hexText = hexOf(written.records[2]);
        QCOMPARE(rows[1].size(), qsizetype(written.records[2].size()));
        for (qsizetype i = 0; i < rows[1].size(); ++i) {
            // Byte i supplies digits 2 * i and 2 * i + 1. A byte C1 in column 0 puts C at the
            // start of the zone row and 1 below it in the digit row.
            QCOMPARE(rows[1][i], QLatin1Char(hexText[size_t(2 * i)]));
            QCOMPARE(rows[2][i], QLatin1Char(hexText[size_t(2 * i + 1)]));
        }
        // -1234567.89 packed: 01 23 45 67 89 D? as S9(7)V99 is 12 34 56 78 9D.
        const auto packed = qsizetype(startOf("V-PACKED-S"));
        // Read downwards, the columns are 12 34 56 78 9D: the high halves make 13579 and the low
        // halves 2468D, where the closing D is the minus sign.
        QCOMPARE(rows[1].mid(packed, 5), QStringLiteral("13579"));
        QCOMPARE(rows[2].mid(packed, 5), QStringLiteral("2468D"));
        // The rows paint without trouble, and go with the toggle.
        hexRows()->repaint();
        hex->trigger();
        QVERIFY(!hexRows()->isVisible());
    }

    void dataThatDoesNotFitItsPictureShowsInvalid()
    {
        writeLayoutFile("F");
        // A copy, because the other tests still need the undamaged records.
        std::vector<std::string> records = written.records;
        const size_t packed = startOf("V-PACKED-S");
        // Both halves of 0xFF are F, which is no decimal digit, and the first byte of a packed
        // number holds digits only. One bad byte is enough to make the whole field unreadable.
        records[1][packed] = char(0xFF);
        std::string bytes;
        for (const std::string& r : records)
            bytes += r;
        writeFile(data, bytes);
        open();
        moveCaret(1, 0);
        QTableWidgetItem* item = fieldTable()->item(2, 2);
        // All 5 bytes of the field are shown, not just the bad one: FF followed by the eight
        // digits of the bytes that were left alone.
        QCOMPARE(item->text(), QStringLiteral("invalid X'%1'")
                                   .arg(q(hexOf(std::string_view(records[1]).substr(packed, 5)))));
        QCOMPARE(item->foreground().color(), errorTextColour(fieldTable()->palette()));
        // The other fields read as before.
        QCOMPARE(fieldTable()->item(0, 2)->text().trimmed(), q(written.shown[1][0]));
        // NoBrush means that no colour was set on the item, so a good field keeps the table's
        // normal text colour.
        QCOMPARE(fieldTable()->item(1, 2)->foreground().style(), Qt::NoBrush);

        // Check All Lines lists the field and counts it; F8 goes there.
        named<QAction>(window.get(), "MenuCheckAllLines")->trigger();
        settle();
        const QAbstractItemModel* problems =
            named<QListView>(window.get(), "ListProblems")->model();
        // The layout's one record type has no condition: it takes every
        // record, and the invalid field is the only problem.
        QCOMPARE(problems->rowCount(), 1);
        // The message counts records from 1, so records[1] is Record 2.
        QCOMPARE(problems->index(0, 0).data().toString(),
                 QStringLiteral("Record 2: Values, field V-PACKED-S (S9(7)V99 COMP-3) holds "
                                "X'%1'")
                     .arg(q(hexOf(std::string_view(records[1]).substr(packed, 5)))));
        QVERIFY(named<QLabel>(window.get(), "LabelProblemsSummary")
                    ->text()
                    .endsWith(QStringLiteral("; 1 field with invalid data")));
        // The caret starts on the record before the bad one, so the jump has to move it to pass.
        // The shortcut is checked separately because the action is triggered directly.
        moveCaret(0, 0);
        QAction* next = named<QAction>(window.get(), "MenuNextProblem");
        QCOMPARE(next->shortcut(), QKeySequence(Qt::Key_F8));
        next->trigger();
        QCOMPARE(textPane()->selectionStart().line, size_t(1));
    }

    void findLooksForTheDecodedText()
    {
        writeLayoutFile("V");
        writeFile(data, withDescriptors(written.records));
        open();
        named<QAction>(window.get(), "MenuFind")->trigger();
        auto* findEdit = named<QLineEdit>(window.get(), "findText");
        // In cp037 MINUS is stored as D4 C9 D5 E4 E2, so neither the case nor the bytes of the
        // typed text occur in the file. A hit shows that the search reads the decoded text and
        // ignores case.
        findEdit->setText(QStringLiteral("minus"));
        named<QAction>(window.get(), "MenuFindNext")->trigger();
        QCOMPARE(textPane()->selectionStart().line, size_t(2));
        QCOMPARE(textPane()->selectedText(), QStringLiteral("MINUS"));
    }

    void csvExportsWriteTheDecodedValuesAsTheCliDoes()
    {
        QString target;
        QString cli;
        exportFromWindowAndCli("MenuExportCsv", QStringLiteral("csv"), target, cli);
        if (QTest::currentTestFailed())
            return;
        const std::string bytes = readFile(target.toStdString());
        // Byte for byte, so separators, quoting and line ends have to agree as well as the values.
        QCOMPARE(bytes, readFile(cli.toStdString()));
        // The commas on both sides show that the amount is a whole cell without quotes or padding.
        QVERIFY(bytes.find(",-1234567.89,") != std::string::npos);
    }

    // Qt Test runs only private slots that return nothing and take no arguments, so this one,
    // which returns a list, is a helper and not a test.
    QStringList problemTexts() const
    {
        const QAbstractItemModel* problems =
            named<QListView>(window.get(), "ListProblems")->model();
        QStringList texts;
        for (int i = 0; i < problems->rowCount(); ++i)
            texts << problems->index(i, 0).data().toString();
        return texts;
    }

    // V records may end anywhere in their table of OCCURS DEPENDING ON: no
    // table, part of it, a cut element, the whole table; a record that ends
    // before the table is of a wrong length. An F record is always of the
    // record length, table or not.
    void checksMeasureRecordsByTheirFormat()
    {
        const std::string fixedLayout = dir->file("orders-f.ldf");
        writeFile(fixedLayout, orderTableLayout("F"));
        writeFile(layout, orderTableLayout("V"));
        // The digit is the number of elements and each element has two characters: "O2aabb" is
        // complete, "O2aab" ends inside its second element and "O0" has no elements.
        writeFile(data, withDescriptors({"O0", "O2aabb", "O2aab", "O3aabbcc"}));
        open();
        named<QAction>(window.get(), "MenuValidateData")->trigger();
        settle();
        QCOMPARE(dialogs->take(), QStringList{"info: All records are OK!"});
        named<QAction>(window.get(), "MenuCheckAllLines")->trigger();
        settle();
        QCOMPARE(problemTexts(), QStringList());

        writeFile(data, withDescriptors({"O0", "O3aabbcc", "O"}));
        // The path is the same as before but the content is new, so the file is selected again to
        // load it.
        selectDataFile(data);
        named<QAction>(window.get(), "MenuCheckAllLines")->trigger();
        settle();
        QCOMPARE(problemTexts().size(), 1);
        QVERIFY2(problemTexts().front().startsWith(QStringLiteral("Line 3")),
                 qPrintable(problemTexts().front()));

        // open() uses the members, so pointing them at the F files is all that is needed to
        // switch.
        layout = fixedLayout;
        data = dir->file("orders-f.dat");
        writeFile(data, "O3aabbccO2aabb");
        open();
        QCOMPARE(layoutCombo()->currentText(), QStringLiteral("Orders F"));
        QCOMPARE(textPane()->lineCount(), size_t(2));
        named<QAction>(window.get(), "MenuCheckAllLines")->trigger();
        settle();
        QCOMPARE(problemTexts().size(), 1);
        QVERIFY2(problemTexts().front().startsWith(QStringLiteral("Line 2")),
                 qPrintable(problemTexts().front()));
        // Empties the list of boxes, so that the next take() holds only what the validation shows.
        dialogs->take();
        named<QAction>(window.get(), "MenuValidateData")->trigger();
        settle();
        QStringList shown = dialogs->take();
        QVERIFY2(shown.size() == 1 && !shown.front().contains(QStringLiteral("All records are OK")),
                 qPrintable(shown.join('|')));
    }

    // Suggest Layout scores a layout of V records by the records of the file
    // (the bundled EBCDIC sample): every one fits; the same layout read as
    // lines fits none, and as VB its descriptors are bad.
    void suggestLayoutScoresLayoutsByTheirOwnRecords()
    {
        const std::string samples = LINDREL_SAMPLES_DIR;
        std::string v = readFile(samples + "/accounts.ldf.in");
        // With no default data file in the layout, choosing it does not raise the question whether
        // to load one. The pattern stops before the line end, so either kind of line ending
        // survives.
        v = std::regex_replace(v, std::regex("DefaultDataFile=[^\r\n]*"), "DefaultDataFile=");
        writeFile(dir->file("v.ldf"), v);
        // Format and title are all that differ from the V layout; the new title makes the entry
        // recognisable in the list of suggestions.
        writeFile(dir->file("vb.ldf"),
                  std::regex_replace(
                      std::regex_replace(v, std::regex("RecordFormat=V"), "RecordFormat=VB"),
                      std::regex("LayoutTitle=[^\r\n]*"), "LayoutTitle=Blocked"));
        // Both settings are removed together with their line ends, leaving no blank lines. Without
        // them the layout reads the file as lines of text.
        writeFile(
            dir->file("text.ldf"),
            std::regex_replace(
                std::regex_replace(v, std::regex("(Encoding|RecordFormat)=[^\r\n]*\r?\n"), ""),
                std::regex("LayoutTitle=[^\r\n]*"), "LayoutTitle=Plain"));
        // The window starts with a layout that does not fit, so the suggestion has to change it to
        // pass.
        layout = dir->file("text.ldf");
        data = samples + "/accounts.dat";
        open();
        QCOMPARE(layoutCombo()->currentText(), QStringLiteral("Plain"));
        dialogs->take();
        // Picks the first entry of the list that will be offered, which is the best one, as the
        // layouts are listed by falling share.
        dialogs->choices = {0};
        named<QAction>(window.get(), "MenuSuggestLayout")->trigger();
        QTRY_COMPARE(layoutCombo()->currentText(), QStringLiteral("Customer accounts (EBCDIC)"));
        settle();
        const QStringList shown = dialogs->take();
        QVERIFY(!shown.isEmpty());
        // A layout that fits no line scores 0.0%, while one whose records cannot be read from the
        // file has no share at all and shows a dash after the scored ones.
        QCOMPARE(shown.front(), QStringLiteral("choice: Layouts by the share of lines they fit:\n"
                                               "100.0%  Customer accounts (EBCDIC)\n"
                                               "0.0%  Plain\n-  Blocked"));
    }

    void workbookExportsWriteTheDecodedValuesAsTheCliDoes()
    {
        QString target;
        QString cli;
        exportFromWindowAndCli("MenuExportXls", QStringLiteral("xlsx"), target, cli);
        if (QTest::currentTestFailed())
            return;
        // An xlsx file is a zip archive, whose bytes can differ although the cells are the same,
        // so the cells are compared and not the files.
        const QString cells = test::workbookCells(target);
        QCOMPARE(cells, test::workbookCells(cli));
        // A packed amount is a number cell, not a text.
        QVERIFY2(cells.contains(QStringLiteral("=-1234567.89\n")), qPrintable(cells));
    }

    void theRecordsTableShowsAndSortsDecodedValues()
    {
        openFixedFile();
        choose(recordFilterCombo(), 1);
        settle();
        named<QAction>(window.get(), "MenuRecordsTable")->trigger();
        auto* table = window->findChild<QWidget*>("RecordsTable");
        // The pointer is fetched once, before the waiting starts: the table must exist right after
        // the action, and only its appearance on screen may take time.
        QTRY_VERIFY(table && table->isVisible());
        QTableView* view = named<QTableView>(table, "RecordsView");
        const QAbstractItemModel* model = view->model();
        // Column 0 is the record's number; V-PACKED-S is field 3.
        QCOMPARE(model->index(2, 3).data().toString(), q(written.shown[2][2]));
        QCOMPARE(model->index(2, 15).data().toString().trimmed(), QStringLiteral("MINUS"));
        QHeaderView* header = view->horizontalHeader();
        // Clicks four pixels inside the header of column 3. Mouse events have to go to the
        // header's viewport, and the position already allows for scrolling.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(3) + 4, 4));
        // By number, not by the packed bytes: ascending.
        QTRY_VERIFY(header->isSortIndicatorShown());
        // Lower than any amount in the records, so the first row passes. In byte order -1.00 (00
        // 00 00 10 0D) would come right after 1.00 (00 00 00 10 0C) and break the rising sequence.
        double before = -1e300;
        for (int r = 0; r < model->rowCount(); ++r) {
            const double value = model->index(r, 3).data().toString().toDouble();
            QVERIFY2(value >= before, qPrintable(model->index(r, 3).data().toString()));
            before = value;
        }
    }

    void aBadRecordDescriptorKeepsTheRecordsBeforeIt_data()
    {
        QTest::addColumn<bool>("realBoxes");
        QTest::newRow("scripted box") << false;
        QTest::newRow("real box") << true;
    }
    void aBadRecordDescriptorKeepsTheRecordsBeforeIt()
    {
        QFETCH(bool, realBoxes);
        writeLayoutFile("V");
        std::string bytes = withDescriptors(written.records);
        // Two whole records with their descriptors lie in front. With records of 60 bytes the
        // third descriptor would start at byte 128.
        const size_t third = 2 * (written.records[0].size() + 4);
        // The length in the first two bytes stays correct, so only the check of the reserved bytes
        // can object.
        bytes[third + 2] = 1; // the RDW's reserved half
        writeFile(data, bytes);
        // Has to be set before open(), since the box appears while the file is loading.
        dialogs->realBoxes = realBoxes;
        open();
        // The error box ends the message with its full stop.
        QTRY_COMPARE(dialogs->shown,
                     QStringList{QStringLiteral("error: Bad record descriptor at byte %1: "
                                                "reserved bytes not zero.")
                                     .arg(third)});
        // Reading stops at the bad descriptor: the records in front of it stay, and those behind
        // it are not shown even though their own descriptors are intact.
        QCOMPARE(textPane()->lineCount(), size_t(2));
        moveCaret(1, 0);
        QCOMPARE(fieldTable()->item(14, 2)->text().trimmed(), QStringLiteral("PLUS"));
    }

    void choosingAnotherRecordFormatReadsTheFileAgain()
    {
        writeLayoutFile("V");
        const std::string text = dir->file("orders.ldf");
        writeFile(text, test::ordersLayout("Orders"));
        writeFile(data, withDescriptors(written.records));
        // Opened first by a layout without a record format, so the same bytes are split at line
        // ends.
        openWith(text, data);
        QCOMPARE(window->loadedText().framing().format, RecordFormat::Lines);
        // The entry is looked up by the layout's path, so the test does not depend on the order of
        // the list.
        choose(layoutCombo(), indexOf(layout));
        settle();
        QCOMPARE(window->loadedText().framing().format, RecordFormat::Variable);
        // The data file was not touched or selected again; the 16 rows come from splitting it anew
        // by its descriptors.
        QCOMPARE(textPane()->lineCount(), size_t(16));
        QVERIFY(textPane()->shownLine(2).endsWith(QStringLiteral("MINUS")));
        choose(layoutCombo(), indexOf(text));
        settle();
        QCOMPARE(window->loadedText().framing().format, RecordFormat::Lines);
        QVERIFY(dialogs->take().isEmpty());
    }

    void aTextLayoutShowsItsBytesAsBefore()
    {
        writeFile(layout, test::ordersLayout("Orders"));
        // The escape \xE9 ends at the l because that is not a hex digit. The line thus holds a
        // byte above ASCII and a control byte.
        writeFile(data, "H\xE9llo\x01\r\nD123\r\n");
        open();
        QCOMPARE(textPane()->codePage(), nullptr);
        QCOMPARE(textPane()->shownLine(0), TextPane::displayText("H\xE9llo\x01"));
        // Muting belongs to layouts with a code page. Here there is none, so even a control byte
        // is shown in the normal way.
        QVERIFY(!textPane()->isMuted(0x01));
        named<QAction>(window.get(), "MenuHex")->trigger();
        moveCaret(1, 0);
        // D is 0x44 and the digits 1 to 3 are 0x31 to 0x33, so the high halves read 4333 and the
        // low ones 4123.
        QCOMPARE(hexRows()->rows(), (QStringList{"D123", "4333", "4123"}));
        // A layout without a record format says Line, not Record. Only the first 18 characters are
        // compared, up to the two spaces after the column.
        QCOMPARE(statusCaret()->text().left(18), QStringLiteral("Line 2, Column 1  "));
    }
};

// Supplies main() with the application object the widgets need. The moc output is included after
// it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(MainframeTest)
#include "MainframeTest.moc"

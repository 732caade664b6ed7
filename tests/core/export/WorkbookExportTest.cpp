// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "data/DataText.h"
#include "data/LineView.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "layout/Layout.h"
#include "mainframe/CheckedLayout.h"
#include "os/AtomicFile.h"
#include "text/Error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using namespace lindrel;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;
using namespace std::string_literals;

namespace {

// Widths 3, blank and 2: the fields go to columns 1 and 3.
const RecordType kType{
    "T",
    "",
    "",
    {{" Code ", "N", "3", "0", ""}, {"Skip", "C", "", "", ""}, {"Qty", "C", "2", "", ""}}};

// The cells of the first sheet of a workbook, read back by openpyxl:
// "A1='text'" for every cell that holds a value, and a number shown in a
// format other than General with its format, "B2=-1234.5 0.00".
std::string cellsOf(const std::string& path)
{
    TempDir dir;
    const std::string out = dir.file("cells.txt");
    const std::string cmd =
        "/usr/bin/python3 -c 'import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is None: continue\n"
        "        f = \"\" if c.number_format == \"General\" else \" \" + c.number_format\n"
        "        print(c.coordinate + \"=\" + repr(c.value) + f)' '" +
        path + "' > '" + out + "'";
    if (std::system(cmd.c_str()) != 0)
        return "(unreadable)";
    return readFile(out);
}

// A field of a record in cp037, its bytes, and the cell that its value
// becomes in row 2 (nothing for an empty cell).
struct DecodedCell {
    const char* name;
    const char* picture;
    std::string bytes;
    const char* cell;
};

// Exports one F record of cp037 made of the fields, in their order, and
// answers the workbook's cells.
std::string decodedCellsOf(const std::vector<DecodedCell>& cells)
{
    Layout layout;
    layout.encoding = "cp037";
    layout.recordFormat = "F";
    RecordType& rt = layout.recordTypes.emplace_back();
    rt.description = "Customer";
    std::string record;
    for (const DecodedCell& c : cells) {
        rt.fields.emplace_back(c.name, "", "", "", "", c.picture);
        record += c.bytes;
    }
    layout.recordLength = std::to_string(record.size());
    const CheckedLayout decoder = CheckedLayout::check(layout).take();
    const DataText text = DataText::fromBytes(record, decoder.framing());
    TempDir dir;
    const std::string path = dir.file("customers.xlsx");
    exportRecordsToFile(ExportFormat::Xlsx, {LineView::whole(text), decoder}, path);
    return cellsOf(path);
}

// The cells that the fields should give: their names in row 1, their
// cells in row 2.
std::string expectedCells(const std::vector<DecodedCell>& cells)
{
    std::string expected;
    for (const int row : {1, 2}) {
        for (size_t i = 0; i < cells.size(); ++i) {
            const std::string cell =
                row == 1 ? std::string(1, '\'') + cells[i].name + '\'' : std::string(cells[i].cell);
            if (cell.empty())
                continue;
            expected += char('A' + i);
            expected += std::to_string(row) + "=" + cell + "\n";
        }
    }
    return expected;
}

} // namespace

// A file in an EBCDIC code page: its text goes into the workbook as the
// decoded CSV export writes it, and a packed amount is a number that a
// spreadsheet sums, shown with its two decimals.
TEST(WorkbookExport, decodedTextKeepsItsAccentsAndAmountsAreNumbers)
{
    const std::vector<DecodedCell> cells = {
        // "JOHN \u00c5NGSTR\u00d6M " in cp037.
        {"NAME", "X(14)", "\xd1\xd6\xc8\xd5\x40\x67\xd5\xc7\xe2\xe3\xd9\xec\xd4\x40"s,
         "'JOHN \xc3\x85NGSTR\xc3\x96M'"},
        {"AMOUNT", "S9(5)V99 COMP-3", "\x01\x23\x45\x0d"s, "-1234.5 0.00"},
    };
    EXPECT_EQ(decodedCellsOf(cells), expectedCells(cells));
}

// Each numeric picture's value is a number shown with the picture's
// decimals, unless a spreadsheet's number cannot hold it as it is; then it
// stays a text. Blank and invalid data stay empty cells.
TEST(WorkbookExport, numericPicturesBecomeNumbersThatKeepEveryDigit)
{
    const std::vector<DecodedCell> cells = {
        {"QTY", "9(3)", "\xf0\xf4\xf2", "42 0"},
        {"COUNT", "S9(4) COMP", "\xff\xfe", "-2 0"},
        {"RATE", "COMP-2", "\x40\x80\x00\x00\x00\x00\x00\x00"s, "0.5"},
        {"PRICE", "-9,999.99", "\x60\xf1\x6b\xf2\xf3\xf4\x4b\xf5\xf0", "-1234.5 0.00"},
        {"HUNDREDS", "9(3)PP", "\xf1\xf2\xf3", "12300 0"},
        // Fifteen significant digits fit a spreadsheet's number, sixteen do not.
        {"TOTAL", "S9(13)V99 COMP-3", "\x12\x34\x56\x78\x90\x12\x34\x5c", "1234567890123.45 0.00"},
        {"BIG", "S9(14)V99 COMP-3", "\x01\x23\x45\x67\x89\x01\x23\x45\x6c", "'12345678901234.56'"},
        {"ROUND", "S9(16) COMP-3", "\x01\x00\x00\x00\x00\x00\x00\x00\x0c"s, "1000000000000000.0 0"},
        // More decimals than a number format shows.
        {"TINY", "V9(31)", std::string(30, '\xf0') + "\xf1", "'0.0000000000000000000000000000001'"},
        {"BLANK", "S9(3)", "\x40\x40\x40", ""},
        {"BAD", "9(3)", "\xf1\xc1\xf3", ""},
    };
    EXPECT_EQ(decodedCellsOf(cells), expectedCells(cells));
}

// The cells of the workbook of `bytes` cut by `rt`, or the error.
std::string workbookOf(const std::string& bytes, const RecordType& rt = kType)
{
    TempDir dir;
    const std::string path = dir.file("book.xlsx");
    const DataText text = DataText::fromBytes(bytes);
    try {
        exportRecordsToFile(ExportFormat::Xlsx,
                            {LineView::whole(text), CheckedLayout::ofRecordTypes({rt})}, path);
    } catch (const Error& e) {
        return std::string("error: ") + e.what() +
               (std::filesystem::exists(path) ? " (a file written)" : "");
    }
    if (std::distance(std::filesystem::directory_iterator(dir.path()),
                      std::filesystem::directory_iterator()) != 1)
        return "(a temporary file left)";
    return cellsOf(path);
}

// A text layout's workbook: the trimmed names in row 1, each field in the
// column of its row, so that a row of blank width leaves its column empty;
// every cell a text, the bytes read as Latin-1; a width that is not a whole
// number fails before anything is written, unless there is no line to cut.
TEST(WorkbookExport, writesTheTitlesAndEachFieldInTheColumnOfItsRow)
{
    const RecordType bad{"", "", "", {{"A", "C", "1", "", ""}, {"B", "C", "x", "", ""}}};
    const RecordType wide{"", "", "", {{"A", "C", "40000", "", ""}}};
    const struct {
        std::string bytes;
        RecordType rt;
        std::string cells;
    } cases[] = {
        {"00712\r\n1\r\n\xe9t\xe9  \r\n", kType,
         "A1='Code'\nC1='Qty'\nA2='007'\nC2='12'\nA3='1'\nA4='\xc3\xa9t\xc3\xa9'\n"},
        {"", kType, "A1='Code'\nC1='Qty'\n"},
        {"ab\n", bad, "error: 'x' is not a valid integer value"},
        {"", bad, "A1='A'\nB1='B'\n"},
        {std::string(32767, 'y') + "\n", wide, "A1='A'\nA2='" + std::string(32767, 'y') + "'\n"},
        {std::string(32768, 'y') + "\n", wide,
         "error: The cell cannot be written: a text holds at most 32767 characters"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes.substr(0, 20));
        EXPECT_EQ(workbookOf(c.bytes, c.rt), c.cells);
    }
}

TEST(WorkbookExport, reportsProgressBeforeEveryTenthLine)
{
    TempDir dir;
    const std::string path = dir.file("x.xlsx");
    std::string bytes;
    for (int i = 0; i < 25; ++i)
        bytes += "001xx02\n";
    const DataText text = DataText::fromBytes(bytes);
    std::vector<uint64_t> seen;
    EXPECT_TRUE(exportRecordsToFile(ExportFormat::Xlsx,
                                    {LineView::whole(text), CheckedLayout::ofRecordTypes({kType})},
                                    path, [&](uint64_t done, uint64_t total) {
                                        EXPECT_EQ(total, 25u);
                                        seen.push_back(done);
                                        return true;
                                    }));
    EXPECT_EQ(seen, (std::vector<uint64_t>{0, 10, 20}));
    const std::string cells = cellsOf(path);
    EXPECT_NE(cells.find("\nC26='xx'\n"), std::string::npos) << cells;
    EXPECT_EQ(cells.find("27="), std::string::npos) << cells;
}

TEST(WorkbookExport, refusesMoreLinesThanASheetHasRowsBeforeStarting)
{
    // 1,048,575 lines fill rows 2 to 1,048,576 below the title row; one more
    // line would need row 1,048,577.
    for (const size_t lines : {size_t(1048575), size_t(1048576), size_t(2000000)}) {
        SCOPED_TRACE(lines);
        std::string bytes;
        for (size_t i = 0; i < lines; ++i)
            bytes += "a\n";
        const DataText text = DataText::fromBytes(bytes);
        ASSERT_EQ(LineView::whole(text).lineCount(), lines);
        StringSink sink;
        bool started = false;
        std::string message;
        try {
            // Stopped at its first line, once it has begun.
            writeRecords(ExportFormat::Xlsx,
                         {LineView::whole(text), CheckedLayout::ofRecordTypes({kType})}, sink,
                         [&](uint64_t, uint64_t) {
                             started = true;
                             return false;
                         });
        } catch (const Error& e) {
            message = e.what();
        }
        EXPECT_EQ(sink.text, "");
        if (lines < 1048576) {
            EXPECT_TRUE(started);
            EXPECT_EQ(message, "");
        } else {
            EXPECT_FALSE(started);
            EXPECT_EQ(message, "Row 1048577 is outside a sheet, which has rows 1 to 1048576");
        }
    }
}

TEST(WorkbookExport, failureLeavesTheOldFileAndNoWorkbook)
{
    TempDir dir;
    const std::string path = dir.file("book.xlsx");
    writeFile(path, "old");
    const RecordType bad{"", "", "", {{"A", "C", "x", "", ""}}};
    const DataText text = DataText::fromBytes("a\n");
    EXPECT_THROW(exportRecordsToFile(ExportFormat::Xlsx,
                                     {LineView::whole(text), CheckedLayout::ofRecordTypes({bad})},
                                     path),
                 Error);
    EXPECT_EQ(readFile(path), "old");

    std::filesystem::create_directory(dir.file("folder.xlsx"));
    try {
        exportRecordsToFile(ExportFormat::Xlsx,
                            {LineView::whole(text), CheckedLayout::ofRecordTypes({kType})},
                            dir.file("folder.xlsx"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.file("folder.xlsx"));
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              2);
}

// The sheet's rows wait under TMPDIR. A write that fails (a full disk)
// leaves the old file and no temporary file, there or beside the target; a
// TMPDIR that takes no file is told, and nothing is written.
TEST(WorkbookExport, failedWriteLeavesTheOldFileAndNoTemporaryFile)
{
    TempDir dir;
    const TempDir temp;
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", temp.path().c_str(), 1);
    const std::string path = dir.file("book.xlsx");
    writeFile(path, "old");
    const DataText text = DataText::fromBytes("00712\n");
    AtomicFile::failWritesAfterForTesting(100);
    try {
        exportRecordsToFile(ExportFormat::Xlsx,
                            {LineView::whole(text), CheckedLayout::ofRecordTypes({kType})}, path);
        ADD_FAILURE() << "the write did not fail";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    AtomicFile::failWritesAfterForTesting(SIZE_MAX);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

    const std::string gone = temp.file("gone");
    ::setenv("TMPDIR", gone.c_str(), 1);
    try {
        exportRecordsToFile(ExportFormat::Xlsx,
                            {LineView::whole(text), CheckedLayout::ofRecordTypes({kType})}, path);
        ADD_FAILURE() << "a workbook without room was written";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "No room for a new workbook in " + gone);
    }
    EXPECT_EQ(readFile(path), "old");

    ::setenv("TMPDIR", temp.path().c_str(), 1);
    exportRecordsToFile(ExportFormat::Xlsx,
                        {LineView::whole(text), CheckedLayout::ofRecordTypes({kType})}, path);
    EXPECT_EQ(readFile(path).substr(0, 2), "PK");
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
    if (oldTmp)
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        ::unsetenv("TMPDIR");
}

// The process's open file descriptors.
size_t openFiles()
{
    return size_t(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                                std::filesystem::directory_iterator()));
}

// An export stopped part-way (Esc in the window) closes every file that it
// opened, the sheet's own temporary file of rows included, and writes
// nothing; so does a finished export of a sheet without a cell.
TEST(WorkbookExport, stoppedExportClosesEveryFileItOpened)
{
    TempDir dir;
    const std::string path = dir.file("book.xlsx");
    writeFile(path, "old");
    std::string bytes;
    for (int i = 0; i < 30; ++i)
        bytes += "00712\n";
    const DataText text = DataText::fromBytes(bytes);
    const CheckedLayout layout = CheckedLayout::ofRecordTypes({kType});
    const ExportedRecords records{LineView::whole(text), layout};
    struct Stopped {};
    const size_t before = openFiles();
    for (int run = 0; run < 3; ++run) {
        EXPECT_FALSE(exportRecordsToFile(ExportFormat::Xlsx, records, path,
                                         [](uint64_t line, uint64_t) { return line < 20; }));
        EXPECT_THROW(exportRecordsToFile(ExportFormat::Xlsx, records, path,
                                         [](uint64_t line, uint64_t) {
                                             if (line >= 20)
                                                 throw Stopped{};
                                             return true;
                                         }),
                     Stopped);
    }
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(readFile(path), "old");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);

    // A sheet without a cell: no field and no line.
    const RecordType noFields{"E", "", "", {}};
    const DataText none = DataText::fromBytes("");
    exportRecordsToFile(ExportFormat::Xlsx,
                        {LineView::whole(none), CheckedLayout::ofRecordTypes({noFields})}, path);
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(cellsOf(path), "");
}

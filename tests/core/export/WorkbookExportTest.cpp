// SPDX-License-Identifier: Apache-2.0
#include "RecordingAutomation.h"
#include "TestUtil.h"

#include "automation/Automation.h"
#include "data/DataText.h"
#include "data/LineView.h"
#include "export/WorkbookExport.h"
#include "os/AtomicFile.h"
#include "text/Error.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lindrel;
using lindrel::test::readFile;
using lindrel::test::RecordingAutomation;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Widths 3, blank and 2: the fields go to columns 1 and 3.
const RecordType kType{
    "T",
    "",
    "",
    {{" Code ", "N", "3", "0", ""}, {"Skip", "C", "", "", ""}, {"Qty", "C", "2", "", ""}}};

std::vector<std::string> callsOf(const std::string& bytes, const RecordType& rt = kType)
{
    RecordingAutomation recorder;
    const DataText text = DataText::fromBytes(bytes);
    try {
        exportWorkbook(LineView::whole(text), rt, "/out/book.xlsx");
    } catch (const Error& e) {
        recorder.log.push_back(std::string("error: ") + e.what());
    }
    return recorder.log;
}

// The cells of the first sheet of a workbook, read back by openpyxl:
// "A1=text" for every cell that holds a value.
std::string cellsOf(const std::string& path)
{
    TempDir dir;
    const std::string out = dir.file("cells.txt");
    const std::string cmd =
        "/usr/bin/python3 -c 'import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is not None: print(c.coordinate + \"=\" + repr(c.value))' '" +
        path + "' > '" + out + "'";
    if (std::system(cmd.c_str()) != 0)
        return "(unreadable)";
    return readFile(out);
}

} // namespace

TEST(WorkbookExport, drivesTheSpreadsheetApplicationCallByCall)
{
    const std::vector<std::string> expected = {
        "create excel.application",
        "Application.Visible put false",
        "Application.Workbooks get",
        "Workbooks.Add call",
        "Workbooks.Item get 1",
        "Item.WorkSheets get",
        "WorkSheets.Add call",
        "WorkSheets.Item get 1",
        "Item.Cells get",
        "Cells.Item get 1 1",
        "Item.Value put \"'Code\"",
        "Cells.Item get 1 3",
        "Item.Value put \"'Qty\"",
        "Cells.Item get 2 1",
        "Item.Value put \"'007\"",
        "Cells.Item get 2 3",
        "Item.Value put \"'\"",
        "Application.DisplayAlerts put false",
        "Application.Workbooks get",
        "Workbooks.Item get 1",
        "Item.SaveAs call \"/out/book.xlsx\"",
        "Item.Close call",
        "Application.Quit call",
    };
    EXPECT_EQ(callsOf("007\r\n"), expected);
}

TEST(WorkbookExport, badWidthFailsBeforeTheFirstCall)
{
    const RecordType bad{"", "", "", {{"A", "C", "1", "", ""}, {"B", "C", "x", "", ""}}};
    EXPECT_EQ(callsOf("ab\n", bad),
              std::vector<std::string>{"error: 'x' is not a valid integer value"});
    EXPECT_EQ(callsOf("", bad).back(), "Application.Quit call"); // an empty pane cuts no width
}

TEST(WorkbookExport, reportsProgressBeforeEveryTenthLine)
{
    RecordingAutomation recorder;
    std::string bytes;
    for (int i = 0; i < 25; ++i)
        bytes += "001xx02\n";
    const DataText text = DataText::fromBytes(bytes);
    std::vector<uint64_t> seen;
    EXPECT_TRUE(exportWorkbook(LineView::whole(text), kType, "/out/x.xlsx",
                               [&](uint64_t done, uint64_t total) {
                                   EXPECT_EQ(total, 25u);
                                   seen.push_back(done);
                                   return true;
                               }));
    EXPECT_EQ(seen, (std::vector<uint64_t>{0, 10, 20}));
    EXPECT_EQ(std::count(recorder.log.begin(), recorder.log.end(), "Cells.Item get 26 3"), 1);
}

TEST(WorkbookExport, refusesMoreLinesThanASheetHasRowsBeforeStarting)
{
    // 1,048,575 lines fill rows 2 to 1,048,576 below the title row; one more
    // line would need row 1,048,577.
    for (const size_t lines : {size_t(1048575), size_t(1048576), size_t(2000000)}) {
        SCOPED_TRACE(lines);
        RecordingAutomation recorder;
        recorder.onCall = [](const std::string&) { throw Error("started"); };
        std::string bytes;
        for (size_t i = 0; i < lines; ++i)
            bytes += "a\n";
        const DataText text = DataText::fromBytes(bytes);
        ASSERT_EQ(LineView::whole(text).lineCount(), lines);
        std::string message;
        try {
            exportWorkbook(LineView::whole(text), kType, "/out/book.xlsx");
        } catch (const Error& e) {
            message = e.what();
        }
        if (lines < 1048576) {
            EXPECT_EQ(message, "started");
        } else {
            EXPECT_EQ(message, "Row 1048577 is outside a sheet, which has rows 1 to 1048576");
            EXPECT_TRUE(recorder.log.empty()); // not even created
        }
    }
}

TEST(WorkbookExport, writesAWorkbookThatASpreadsheetProgramReads)
{
    TempDir dir;
    const std::string path = dir.file("book.xlsx");
    writeFile(path, "old");
    const DataText text = DataText::fromBytes("00712\r\n1\r\n\xe9t\xe9  \r\n");
    exportWorkbook(LineView::whole(text), kType, path);
    EXPECT_EQ(cellsOf(path),
              "A1='Code'\nC1='Qty'\nA2='007'\nC2='12'\nA3='1'\nA4='\xc3\xa9t\xc3\xa9'\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(WorkbookExport, failureLeavesTheOldFileAndNoWorkbook)
{
    TempDir dir;
    const std::string path = dir.file("book.xlsx");
    writeFile(path, "old");
    const RecordType bad{"", "", "", {{"A", "C", "x", "", ""}}};
    const DataText text = DataText::fromBytes("a\n");
    EXPECT_THROW(exportWorkbook(LineView::whole(text), bad, path), Error);
    EXPECT_EQ(readFile(path), "old");

    std::filesystem::create_directory(dir.file("folder.xlsx"));
    try {
        exportWorkbook(LineView::whole(text), kType, dir.file("folder.xlsx"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + dir.file("folder.xlsx"));
    }
}

// The workbook is made under TMPDIR. On another file system than its target
// it is copied beside the target: a copy that fails leaves the old file and
// no temporary file, there or under TMPDIR.
TEST(WorkbookExport, failedCopyFromAnotherFileSystemLeavesTheOldFile)
{
    TempDir dir;
    struct stat target {
    }, shm{};
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir.path().c_str(), &target) != 0 ||
        target.st_dev == shm.st_dev)
        GTEST_SKIP() << "/dev/shm is not a file system of its own here";
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string savedTmp = oldTmp ? oldTmp : "";
    ::setenv("TMPDIR", "/dev/shm", 1);
    {
        const TempDir temp; // under /dev/shm
        ::setenv("TMPDIR", temp.path().c_str(), 1);
        const std::string path = dir.file("book.xlsx");
        writeFile(path, "old");
        const DataText text = DataText::fromBytes("00712\n");
        AtomicFile::failWritesAfterForTesting(100);
        try {
            exportWorkbook(LineView::whole(text), kType, path);
            ADD_FAILURE() << "the copy did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
        }
        AtomicFile::failWritesAfterForTesting(SIZE_MAX);
        EXPECT_EQ(readFile(path), "old");
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1);
        EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

        exportWorkbook(LineView::whole(text), kType, path);
        EXPECT_EQ(readFile(path).substr(0, 2), "PK");
        EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
    }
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
    struct Stopped {};
    const size_t before = openFiles();
    for (int run = 0; run < 3; ++run) {
        EXPECT_FALSE(exportWorkbook(LineView::whole(text), kType, path,
                                    [](uint64_t line, uint64_t) { return line < 20; }));
        EXPECT_THROW(exportWorkbook(LineView::whole(text), kType, path,
                                    [](uint64_t line, uint64_t) {
                                        if (line >= 20)
                                            throw Stopped{};
                                        return true;
                                    }),
                     Stopped);
    }
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(readFile(path), "old");

    // A sheet without a cell: no field and no line.
    const RecordType noFields{"E", "", "", {}};
    const DataText none = DataText::fromBytes("");
    exportWorkbook(LineView::whole(none), noFields, path);
    EXPECT_EQ(openFiles(), before);
    EXPECT_EQ(cellsOf(path), "");
}

TEST(WorkbookExport, withoutASpreadsheetApplicationNothingIsWritten)
{
    TempDir dir;
    automation::unregisterClass("excel.application");
    const DataText text = DataText::fromBytes("a\n");
    try {
        exportWorkbook(LineView::whole(text), kType, dir.file("none.xlsx"));
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("excel.application"), std::string::npos);
    }
    automation::registerClass("excel.application",
                              [] { return automation::newSpreadsheetApplication(); });
    EXPECT_FALSE(std::filesystem::exists(dir.file("none.xlsx")));
}

TEST(SpreadsheetApplication, refusesUnknownMembersAndCellsOutsideASheet)
{
    using namespace automation;
    const std::shared_ptr<Object> app = createObject("Excel.Application");
    EXPECT_THROW(getProperty(*app, "Charts"), AutomationError);
    const auto books = getObject(*app, "workbooks"); // names in any letter case
    callMethod(*books, "Add");
    const auto sheets = getObject(*getObject(*books, "Item", {int32_t(1)}), "WorkSheets");
    callMethod(*sheets, "Add");
    const auto cells = getObject(*getObject(*sheets, "Item", {int32_t(1)}), "Cells");
    try {
        getObject(*cells, "Item", {int32_t(1048577), int32_t(1)});
        FAIL();
    } catch (const AutomationError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Row 1048577 is outside a sheet, which has rows 1 to 1048576");
    }
    putProperty(*getObject(*cells, "Item", {int32_t(5), int32_t(1)}), "Value", std::string("'x"));
    EXPECT_THROW(putProperty(*getObject(*cells, "Item", {int32_t(4), int32_t(1)}), "Value",
                             std::string("y")),
                 AutomationError);
}

// SPDX-License-Identifier: Apache-2.0
// Workbooks written by XlsxWriter, read back by Python's zipfile and openpyxl:
// cell kinds, escapes, cells out of order, several sheets, sheets deflated in
// ranges on several threads, the zip64 form, and the refusals.
#include "TestUtil.h"

#include "data/ParallelRanges.h"
#include "export/ByteSink.h"
#include "export/XlsxWriter.h"
#include "text/Error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lindrel;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Every sheet of a workbook as openpyxl reads it, "Name: A1=repr B1=repr
// format ...", a number's format when it is not General, after zipfile has
// checked every member's CRC; or what went wrong.
std::string readBack(const std::string& path)
{
    TempDir dir;
    const std::string script = dir.file("read.py");
    writeFile(script,
              "import sys, zipfile, openpyxl\n"
              "z = zipfile.ZipFile(sys.argv[1])\n"
              "bad = z.testzip()\n"
              "if bad: sys.exit('bad member ' + bad)\n"
              "for ws in openpyxl.load_workbook(sys.argv[1]).worksheets:\n"
              "    cells = [c.coordinate + '=' + repr(c.value) +\n"
              "             ('' if c.number_format == 'General' else ' ' + c.number_format)\n"
              "             for row in ws.iter_rows() for c in row if c.value is not None]\n"
              "    print(ws.title + ': ' + ' '.join(cells))\n");
    const std::string out = dir.file("out.txt");
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + path + "' > '" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return (status == 0 ? "" : "failed: ") + readFile(out);
}

// One member of the zip, inflated by Python.
std::string member(const std::string& path, const std::string& name)
{
    TempDir dir;
    const std::string out = dir.file("member");
    const std::string cmd =
        "/usr/bin/python3 -c 'import sys, zipfile\n"
        "sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' '" +
        path + "' '" + name + "' > '" + out + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return readFile(out);
}

void save(XlsxWriter& book, const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    FdSink sink(fd, path);
    EXPECT_TRUE(book.save(sink));
    ::close(fd);
}

} // namespace

TEST(XlsxWriter, writesCellsThatASpreadsheetProgramReads)
{
    TempDir dir;
    XlsxWriter book(dir.path());
    ASSERT_TRUE(book.addSheet());
    ASSERT_TRUE(book.addSheet());
    ASSERT_TRUE(book.addSheet()); // stays empty
    book.writeText(0, 0, 0, "a & b <c> \"d\"");
    book.writeText(0, 0, 2, " padded ");
    book.writeText(0, 0, 1, "tab\tline\nbell\x07nul" + std::string(1, '\0') + "end");
    book.writeNumber(0, 2, 27, -12.5);
    book.writeBoolean(0, 2, 3, true);
    book.writeText(0, 2, 3, "replaced"); // the later value of a cell wins
    book.writeText(0, 2, 0, "");         // nothing
    book.writeText(1, 4, 2, "\xc3\xa9t\xc3\xa9");
    book.writeBoolean(1, 5, 0, false);
    save(book, dir.file("book.xlsx"));
    // openpyxl leaves the escapes of control characters as they are.
    EXPECT_EQ(readBack(dir.file("book.xlsx")),
              "Sheet1: A1='a & b <c> \"d\"' B1='tab\\tline\\nbell_x0007_nul_x0000_end' "
              "C1=' padded ' D3='replaced' AB3=-12.5\n"
              "Sheet2: C5='\xc3\xa9t\xc3\xa9' A6=False\n"
              "Sheet3: \n");
    const std::string sheet = member(dir.file("book.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_NE(sheet.find("<dimension ref=\"A1:AB3\"/>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<t xml:space=\"preserve\"> padded </t>"), std::string::npos) << sheet;

    // The last cell of a sheet; its extent alone, as a sheet of a million
    // rows is too much to read back whole.
    XlsxWriter corner(dir.path());
    ASSERT_TRUE(corner.addSheet());
    corner.writeNumber(0, 1048575, 16383, 7);
    save(corner, dir.file("corner.xlsx"));
    EXPECT_NE(member(dir.file("corner.xlsx"), "xl/worksheets/sheet1.xml")
                  .find("<dimension ref=\"XFD1048576\"/><sheetViews><sheetView tabSelected=\"1\" "
                        "workbookViewId=\"0\"/></sheetViews><sheetFormatPr "
                        "defaultRowHeight=\"15\"/><sheetData><row r=\"1048576\"><c "
                        "r=\"XFD1048576\"><v>7</v></c></row></sheetData>"),
              std::string::npos);
}

// Number cells shown in formats of their own, one style a format however
// often it is asked for; the other cells keep the default style.
TEST(XlsxWriter, numbersShowInTheirNumberFormats)
{
    TempDir dir;
    XlsxWriter book(dir.path());
    ASSERT_TRUE(book.addSheet());
    const uint32_t twoPlaces = book.numberStyle("0.00");
    const uint32_t euros = book.numberStyle("#,##0.00 \"\xe2\x82\xac\" & <x>");
    EXPECT_EQ(book.numberStyle("0.00"), twoPlaces);
    EXPECT_NE(euros, twoPlaces);
    EXPECT_EQ(book.numberStyle("General"), 0u);
    book.writeNumber(0, 0, 0, -1234.5, twoPlaces);
    book.writeNumber(0, 0, 1, 1234567.891, euros);
    book.writeNumber(0, 0, 2, 7, book.numberStyle(""));
    book.writeText(0, 1, 0, "12.50");
    book.writeNumber(0, 1, 1, 12.5, twoPlaces);
    save(book, dir.file("book.xlsx"));
    EXPECT_EQ(readBack(dir.file("book.xlsx")),
              "Sheet1: A1=-1234.5 0.00 B1=1234567.891 #,##0.00 \"\xe2\x82\xac\" & <x> C1=7 "
              "A2='12.50' B2=12.5 0.00\n");
}

// A sheet deflated in ranges that end everywhere, on 1 to 8 threads, and
// entries in the zip64 form: the same rows, and a zip that Python reads.
TEST(XlsxWriter, rangesAndZip64GiveTheSameSheet)
{
    TempDir dir;
    std::string expected;
    for (const size_t threads : {1, 2, 3, 8}) {
        for (const bool zip64 : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + (zip64 ? " zip64" : ""));
            const ParallelOverride parallel(threads, 1000 + 7 * threads);
            XlsxWriter::zip64FromForTesting(zip64 ? 0 : UINT64_MAX);
            XlsxWriter book(dir.path());
            ASSERT_TRUE(book.addSheet());
            for (uint32_t row = 0; row < 2000; ++row) {
                book.writeText(0, row, 0, "row " + std::to_string(row * 7919 % 1000));
                book.writeNumber(0, row, 1, row);
            }
            save(book, dir.file("big.xlsx"));
            XlsxWriter::zip64FromForTesting(UINT64_MAX);
            const std::string sheet = member(dir.file("big.xlsx"), "xl/worksheets/sheet1.xml");
            if (expected.empty())
                expected = sheet;
            EXPECT_EQ(sheet, expected);
            const std::string cells = readBack(dir.file("big.xlsx"));
            EXPECT_EQ(cells.substr(0, 40), "Sheet1: A1='row 0' B1=0 A2='row 919' B2=");
            EXPECT_NE(cells.find(" A2000='row 81' B2000=1999\n"), std::string::npos);
        }
    }
    EXPECT_GT(expected.size(), 100000u);
}

TEST(XlsxWriter, refusesTooLongTextsAndReportsWhatCannotBeWritten)
{
    TempDir dir;
    XlsxWriter book(dir.path());
    ASSERT_TRUE(book.addSheet());
    // Characters are counted, not bytes: 32,767 two-byte letters fit.
    std::string wide;
    for (size_t i = 0; i < XlsxWriter::kMaxTextLength; ++i)
        wide += "\xc3\xa9";
    EXPECT_TRUE(book.writeText(0, 0, 0, wide));
    EXPECT_FALSE(book.writeText(0, 0, 1, std::string(XlsxWriter::kMaxTextLength + 1, 'x')));

    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    FdSink sink(full, "/dev/full");
    EXPECT_THROW(book.save(sink), Error);
    ::close(full);

    XlsxWriter nowhere(dir.file("missing"));
    EXPECT_FALSE(nowhere.addSheet());
}

// SPDX-License-Identifier: Apache-2.0
// lindrel-cli on layouts read by their pictures and code page, over files of
// F, V and VB records.
#include "OrderTableLayout.h"
#include "cli/CliRun.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::orderTableLayout;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;
using namespace std::string_literals;

namespace {

struct Row {
    const char* name;
    const char* picture;
};

// A layout of two record types in cp037: "Header" (CODE "H", TITLE) and
// "Detail" (CODE "D", a zoned, a packed and a binary number, FILLER), with
// the given record format keys.
std::string mainframeLayout(const std::string& formatKeys, const char* qtyPicture = "9(3)")
{
    const std::vector<std::vector<Row>> types = {{{"CODE", "X"}, {"TITLE", "X(5)"}},
                                                 {{"CODE", "X"},
                                                  {"QTY", qtyPicture},
                                                  {"AMOUNT", "S9(5)V99 COMP-3"},
                                                  {"COUNT", "S9(4) COMP"},
                                                  {"FILLER", "X(2)"}}};
    const char* descriptions[] = {"Header", "Detail"};
    const char* codes[] = {"H", "D"};
    std::string t = "[Master]\r\nLayoutTitle=Host\r\nLayoutDescription=\r\nDefaultDataFile=\r\n"
                    "Encoding=IBM-037\r\n" +
                    formatKeys + "RecordTypeCount=2\r\n";
    for (size_t k = 0; k < types.size(); ++k) {
        const std::string p = "RecordType00" + std::to_string(k + 1);
        t += p + "-Description=" + descriptions[k] + "\r\n" + p + "-ConditionField=CODE\r\n" + p +
             "-ConditionValue=" + codes[k] + "\r\n" + p +
             "-FieldCount=" + std::to_string(types[k].size()) + "\r\n";
        for (size_t j = 0; j < types[k].size(); ++j) {
            const std::string f = p + "-Field00" + std::to_string(j + 1);
            t += f + "-Name=" + types[k][j].name + "\r\n" + f + "-Picture=" + types[k][j].picture +
                 "\r\n";
        }
    }
    return t;
}

// The records' data: a header, a detail, a detail with a letter in its zoned
// field, and a detail cut short.
const std::string kHeader = "\xC8\xE3\xC9\xE3\xD3\xC5"s;
const std::string kDetail = "\xC4\xF0\xF4\xF2\x00\x12\x34\x5D\xFF\xFE\x40\x40"s;
const std::string kInvalid = "\xC4\xF1\xC1\xF3\x00\x00\x01\x0C\x00\x07\x40\x40"s;
const std::string kShort = "\xC4\xF0\xF0\xF1\x00"s;

std::string rdw(const std::string& record)
{
    const size_t n = record.size() + 4;
    return std::string{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF), '\0', '\0'} + record;
}

std::string bdw(const std::string& records)
{
    const size_t n = records.size() + 4;
    return std::string{static_cast<char>(n >> 8), static_cast<char>(n & 0xFF), '\0', '\0'} +
           records;
}

class CliRecords : public ::testing::Test {
  protected:
    TempDir dir;
    std::string layout = dir.file("host.ldf");
    std::string data = dir.file("data.bin");
    std::string files() const { return quote(layout) + " " + quote(data); }
    void useFixed()
    {
        writeFile(layout, mainframeLayout("RecordFormat=F\r\nRecordLength=12\r\n"));
        writeFile(data, kHeader + std::string(6, '\x40') + kDetail + kInvalid + kShort);
    }
};

} // namespace

TEST_F(CliRecords, showPrintsDecodedValuesAndInvalidData)
{
    useFixed();
    CliRun r = cli(dir, "show " + files() + " --line 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "Record Type: Detail\nRecord Count: 3/4\n1\tCODE:\tD\n2\tQTY:\tinvalid X'F1C1F3'\n"
              "3\tAMOUNT:\t0.10\n4\tCOUNT:\t7\n5\tFILLER:\t  \n");
    r = cli(dir, "show " + files() + " --type 1");
    EXPECT_EQ(r.out, "Record Type: Header\nRecord Count: 1/1\n1\tCODE:\tH\n2\tTITLE:\tTITLE\n");
}

TEST_F(CliRecords, exportWritesDecodedValuesAsCsvAndJsonLines)
{
    useFixed();
    CliRun r = cli(dir, "export " + files() + " --type 2 --format csv");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "CODE,QTY,AMOUNT,COUNT,FILLER\nD,42,-123.45,-2,\nD,,0.10,7,\nD,1,,,\n");
    r = cli(dir, "export " + files() + " --type 2 --format jsonl");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"CODE\":\"D\",\"QTY\":42,\"AMOUNT\":-123.45,\"COUNT\":-2}\n"
                     "{\"CODE\":\"D\",\"QTY\":null,\"AMOUNT\":0.10,\"COUNT\":7}\n"
                     "{\"CODE\":\"D\",\"QTY\":1,\"AMOUNT\":null,\"COUNT\":null}\n");
    r = cli(dir, "export " + files() + " --type 1 --format html");
    EXPECT_EQ(r.out, "<meta charset=\"utf-8\">\r\n<table border=1>\r\n<tr><td>CODE<td>TITLE\r\n"
                     "<tr><td>H<td>TITLE\r\n</table>\r\n");
}

// A workbook holds what the CSV export writes: the header's text, accents
// and all, and the details' numbers as numbers shown with their pictures'
// decimals; invalid and missing data are empty cells.
TEST_F(CliRecords, exportWritesAWorkbookOfTheCsvValues)
{
    useFixed();
    // "H\u00d6STRA" in cp037.
    writeFile(data,
              "\xC8\xEC\xE2\xE3\xD9\xC1"s + std::string(6, '\x40') + kDetail + kInvalid + kShort);
    CliRun r = cli(dir, "export " + files() + " --type 1 --format csv");
    EXPECT_EQ(r.out, "CODE,TITLE\nH,\xC3\x96STRA\n");
    // The cells of the workbook's sheet, as openpyxl reads them: "A1='text'",
    // or a number and its format.
    const std::string script = dir.file("cells.py");
    writeFile(script,
              "import sys, openpyxl\n"
              "for row in openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows():\n"
              "    for c in row:\n"
              "        if c.value is not None:\n"
              "            f = '' if c.number_format == 'General' else ' ' + c.number_format\n"
              "            print(c.coordinate + '=' + repr(c.value) + f)\n");
    const std::string book = dir.file("book.xlsx");
    auto cellsOf = [&](const std::string& type) {
        const CliRun exported =
            cli(dir, "export " + files() + " --type " + type + " --format xlsx -o " + quote(book));
        EXPECT_EQ(exported.status, 0) << exported.err;
        return lindrel::test::run(dir, "/usr/bin/python3 " + quote(script) + " " + quote(book)).out;
    };
    EXPECT_EQ(cellsOf("1"), "A1='CODE'\nB1='TITLE'\nA2='H'\nB2='\xC3\x96STRA'\n");
    EXPECT_EQ(cellsOf("2"), "A1='CODE'\nB1='QTY'\nC1='AMOUNT'\nD1='COUNT'\nE1='FILLER'\n"
                            "A2='D'\nB2=42 0\nC2=-123.45 0.00\nD2=-2 0\n"
                            "A3='D'\nC3=0.1 0.00\nD3=7 0\n"
                            "A4='D'\nB4=1 0\n");
}

TEST_F(CliRecords, jsonLinesWorksForATextLayout)
{
    writeFile(layout, lindrel::test::ordersLayout("Test"));
    writeFile(data, "HT\xC9T\r\nD00100150\r\nD002,\"x\"\r\nD003\r\n");
    CliRun r = cli(dir, "export " + files() + " --type 2 --format jsonl");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "{\"K\":\"D\",\"Id\":\"001\",\"Amount\":1.50}\n"
                     "{\"K\":\"D\",\"Id\":\"002\",\"Amount\":null}\n"
                     "{\"K\":\"D\",\"Id\":\"003\",\"Amount\":null}\n");
    // Bytes that are not UTF-8 are read as Latin-1.
    r = cli(dir, "export " + files() + " --type 1 --format jsonl");
    EXPECT_EQ(r.out, "{\"K\":\"H\",\"Title\":\"T\xC3\x89T\"}\n");
}

TEST_F(CliRecords, validateAllListsInvalidDataAndCountsRecords)
{
    useFixed();
    CliRun r = cli(dir, "validate " + files() + " --all");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "3\t2\tQTY\t9(3)\tX'F1C1F3'\n4\t2\tDetail\t12\t5\n"
                     "Incorrect length at 1 of 4 records\nInvalid data at 1 of 4 records\n");
    r = cli(dir, "stats " + files());
    EXPECT_EQ(r.out.substr(0, r.out.find("unmatched")),
              "record-type\t1\tHeader\t1\t0\nrecord-type\t2\tDetail\t3\t1\n");
    // Without the short record only the invalid data is left, and a script
    // still learns of it from the exit status.
    writeFile(data, kHeader + std::string(6, '\x40') + kDetail + kInvalid);
    r = cli(dir, "validate " + files() + " --all");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "3\t2\tQTY\t9(3)\tX'F1C1F3'\nInvalid data at 1 of 3 records\n");
    writeFile(data, kHeader + std::string(6, '\x40') + kDetail);
    r = cli(dir, "validate " + files() + " --all");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "All records are OK!\n");
}

TEST_F(CliRecords, filterWritesRecordsAsTheyStand)
{
    useFixed();
    CliRun r = cli(dir, "filter " + files() + " --type 2");
    EXPECT_EQ(r.out, kDetail + kInvalid + kShort);

    writeFile(layout, mainframeLayout("RecordFormat=V\r\n"));
    writeFile(data, rdw(kHeader) + rdw(kDetail) + rdw(kHeader));
    r = cli(dir, "filter " + files() + " --type 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, rdw(kHeader) + rdw(kHeader));

    // VB: each record in a block of its own, so the output is a VB file too.
    writeFile(layout, mainframeLayout("RecordFormat=VB\r\n"));
    writeFile(data, bdw(rdw(kHeader) + rdw(kDetail)) + bdw(rdw(kDetail)));
    r = cli(dir, "filter " + files() + " --type 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, bdw(rdw(kDetail)) + bdw(rdw(kDetail)));
    writeFile(dir.file("out.bin"), r.out);
    r = cli(dir, "export " + quote(layout) + " " + quote(dir.file("out.bin")) +
                     " --type 2 --format csv");
    EXPECT_EQ(r.out, "CODE,QTY,AMOUNT,COUNT,FILLER\nD,42,-123.45,-2,\nD,42,-123.45,-2,\n");
}

// Records chosen by decoded values: a packed amount, a zoned quantity that
// does not fit its picture, a record cut before its amount.
TEST_F(CliRecords, whereChoosesRecordsByTheirDecodedValues)
{
    useFixed();
    CliRun r = cli(dir, "filter " + files() + " --where 'AMOUNT < 0'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDetail);
    r = cli(dir, "filter " + files() + " --count --where 'QTY is invalid or AMOUNT is empty'");
    EXPECT_EQ(r.out, "2\n");
    r = cli(dir, "filter " + files() + " --count --type 2 --where 'not QTY = 42'");
    EXPECT_EQ(r.out, "1\n");
    r = cli(dir, "export " + files() + " --type 2 --format csv --where 'AMOUNT >= 0.1 or QTY = 1'");
    EXPECT_EQ(r.out, "CODE,QTY,AMOUNT,COUNT,FILLER\nD,,0.10,7,\nD,1,,,\n");
    r = cli(dir, "validate " + files() + " --all --where 'COUNT > 0'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "1\t2\tQTY\t9(3)\tX'F1C1F3'\nInvalid data at 1 of 1 records\n");
    r = cli(dir, "show " + files() + " --where \"TITLE = 'TITLE'\"");
    EXPECT_EQ(r.out, "Record Type: Header\nRecord Count: 1/1\n1\tCODE:\tH\n2\tTITLE:\tTITLE\n");

    writeFile(layout, mainframeLayout("RecordFormat=VB\r\n"));
    writeFile(data, bdw(rdw(kHeader) + rdw(kDetail)) + bdw(rdw(kInvalid)));
    r = cli(dir, "filter " + files() + " --where 'COUNT = 7'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, bdw(rdw(kInvalid)));
}

// V and VB records may end anywhere in their table of OCCURS DEPENDING ON;
// a record that ends before the table, or runs past its complete length, is
// of a wrong length. An F record is always of the record length.
TEST_F(CliRecords, aRecordMayEndBeforeItsTableIsComplete)
{
    // No table, part of it, a cut element, the whole table; then too short
    // and too long.
    const std::vector<std::string> records = {"O0",       "O2aabb", "O2aab",
                                              "O3aabbcc", "O",      "O3aabbccdd"};
    const auto file = [&records](bool blocked, size_t count) {
        std::string bytes;
        for (size_t i = 0; i < count; ++i)
            bytes += blocked ? bdw(rdw(records[i])) : rdw(records[i]);
        return bytes;
    };
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "VB" : "V");
        writeFile(layout, orderTableLayout(blocked ? "VB" : "V"));
        writeFile(data, file(blocked, records.size()));
        CliRun r = cli(dir, "validate " + files() + " --all");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out, "5\t1\tOrder\t8\t1\n6\t1\tOrder\t8\t10\n"
                         "Incorrect length at 2 of 6 records\n");
        r = cli(dir, "validate " + files());
        EXPECT_EQ(r.out, "Incorrect length at record 5\n");
        r = cli(dir, "stats " + files());
        EXPECT_EQ(r.out, "record-type\t1\tOrder\t6\t2\nunmatched\t0\ntotal\t6\nfit\t66.7\n");
        // Without the last two, every record is OK.
        writeFile(data, file(blocked, 4));
        r = cli(dir, "validate " + files() + " --all");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "All records are OK!\n");
    }
    // F: a short last record is short, table or not.
    writeFile(layout, orderTableLayout("F"));
    writeFile(data, "O3aabbccO2aabb");
    const CliRun r = cli(dir, "validate " + files() + " --all");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, "2\t1\tOrder\t8\t6\nIncorrect length at 1 of 2 records\n");
}

// fit measures a layout with a RecordFormat by the records it finds in the
// file: the V layout fits 3 of its 4 records, where the file is one line; a
// layout whose descriptors are bad cannot be checked.
TEST_F(CliRecords, fitCountsRecords)
{
    const std::string folder = dir.file("layouts");
    std::filesystem::create_directory(folder);
    writeFile(folder + "/v.ldf", orderTableLayout("V"));
    writeFile(folder + "/f.ldf", orderTableLayout("F"));
    writeFile(folder + "/vb.ldf", orderTableLayout("VB"));
    writeFile(folder + "/text.ldf", "[Master]\r\nLayoutTitle=Lines\r\nRecordTypeCount=1\r\n"
                                    "RecordType001-ConditionField=K\r\n"
                                    "RecordType001-ConditionValue=O\r\n"
                                    "RecordType001-FieldCount=1\r\n"
                                    "RecordType001-Field001-Name=K\r\n"
                                    "RecordType001-Field001-Size=1\r\n");
    // Records of 8, 12, 6 and 5 bytes with their RDWs: no line end among them.
    writeFile(data, rdw("O1aa") + rdw("O3aabbcc") + rdw("O0") + rdw("O"));
    const CliRun r = cli(dir, "fit " + quote(data) + " " + quote(folder));
    EXPECT_EQ(r.status, 0) << r.err;
    // Percent and file name of each row, best first; the two of 0.0 in the
    // folder's order.
    std::vector<std::string> rows;
    std::istringstream out(r.out);
    for (std::string row; std::getline(out, row);)
        rows.push_back(row.substr(0, row.find('\t')) + " " + row.substr(row.rfind('/') + 1));
    ASSERT_EQ(rows.size(), 4u) << r.out;
    EXPECT_EQ(rows[0], "75.0 v.ldf");
    // F: 33 bytes are four records of 8 and a short one, none of them an
    // order (each starts inside an RDW); the text layout sees one line.
    EXPECT_TRUE((rows[1] == "0.0 f.ldf" && rows[2] == "0.0 text.ldf") ||
                (rows[1] == "0.0 text.ldf" && rows[2] == "0.0 f.ldf"))
        << r.out;
    EXPECT_EQ(rows[3], "- vb.ldf");
}

TEST_F(CliRecords, aBadDescriptorStopsTheCommand)
{
    writeFile(layout, mainframeLayout("RecordFormat=V\r\nRdwByteOrder=big\r\n"));
    writeFile(data, rdw(kHeader) + "\0\x08\0\x01"s + kDetail);
    for (const char* command : {"show", "validate", "stats", "filter"}) {
        const CliRun r = cli(dir, std::string(command) + " " + files());
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.err, "Bad record descriptor at byte 10: reserved bytes not zero.\n") << command;
        EXPECT_EQ(r.out, "") << command;
    }
    EXPECT_EQ(readFile(data).size(), 10u + 4 + kDetail.size());
}

TEST_F(CliRecords, activationRefusesAPictureItCannotRead)
{
    writeFile(layout, mainframeLayout("RecordFormat=F\r\n", "S9(3) COMP-9"));
    writeFile(data, kHeader);
    CliRun r = cli(dir, "show " + files());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Field QTY of record type 2: cannot read the picture \"S9(3) COMP-9\"\n");
    writeFile(layout, mainframeLayout("RecordFormat=F\r\nRecordLength=8\r\n"));
    r = cli(dir, "show " + files());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Record type 2 is 12 bytes long, longer than the record length 8.\n");
}

TEST_F(CliRecords, sqlRefusesAndPointsToTheExports)
{
    useFixed();
    const CliRun r = cli(dir, "sql " + quote(layout) + " --type 2");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--format jsonl"), std::string::npos) << r.err;
}

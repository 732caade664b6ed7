// SPDX-License-Identifier: Apache-2.0
// lindrel-cli import: rows of CSV or JSON lines written as records of a
// layout, and back again through export.
#include "OrderTableLayout.h"
#include "cli/CliRun.h"

#include <filesystem>
#include <gtest/gtest.h>

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::orderTableLayout;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;
using namespace std::string_literals;

namespace {

// Two record types in cp037: "Header" (CODE "H", TITLE X(5)) and "Detail"
// (CODE "D", QTY 9(3), AMOUNT S9(5)V99 COMP-3, COUNT S9(4) COMP, FILLER).
std::string hostLayout(const std::string& formatKeys)
{
    return "[Master]\r\nLayoutTitle=Host\r\nEncoding=cp037\r\n" + formatKeys +
           "RecordTypeCount=2\r\n"
           "RecordType001-Description=Header\r\nRecordType001-ConditionField=CODE\r\n"
           "RecordType001-ConditionValue=H\r\nRecordType001-FieldCount=2\r\n"
           "RecordType001-Field001-Name=CODE\r\nRecordType001-Field001-Picture=X\r\n"
           "RecordType001-Field002-Name=TITLE\r\nRecordType001-Field002-Picture=X(5)\r\n"
           "RecordType002-Description=Detail\r\nRecordType002-ConditionField=CODE\r\n"
           "RecordType002-ConditionValue=D\r\nRecordType002-FieldCount=5\r\n"
           "RecordType002-Field001-Name=CODE\r\nRecordType002-Field001-Picture=X\r\n"
           "RecordType002-Field002-Name=QTY\r\nRecordType002-Field002-Picture=9(3)\r\n"
           "RecordType002-Field003-Name=AMOUNT\r\n"
           "RecordType002-Field003-Picture=S9(5)V99 COMP-3\r\n"
           "RecordType002-Field004-Name=COUNT\r\nRecordType002-Field004-Picture=S9(4) COMP\r\n"
           "RecordType002-Field005-Name=FILLER\r\nRecordType002-Field005-Picture=X(2)\r\n";
}

const std::string kDetail = "\xC4\xF0\xF4\xF2\x00\x12\x34\x5D\xFF\xFE\x40\x40"s;
const std::string kZeroDetail = "\xC4\xF0\xF0\xF7\x00\x00\x00\x0C\x00\x00\x40\x40"s;

std::string descriptor(size_t length)
{
    return {static_cast<char>(length >> 8), static_cast<char>(length & 0xFF), '\0', '\0'};
}

std::string rdw(const std::string& record)
{
    return descriptor(record.size() + 4) + record;
}

std::string bdw(const std::string& records)
{
    return descriptor(records.size() + 4) + records;
}

// One record type of every kind of picture, in cp037 F records.
std::string everyKindLayout()
{
    const char* pictures[][2] = {{"NAME", "X(8)"},
                                 {"ZONED", "S9(5)V99"},
                                 {"RATE", "S9V9(4) SIGN LEADING SEPARATE"},
                                 {"PACKED", "S9(7) COMP-3"},
                                 {"BIN", "9(9) COMP"},
                                 {"NATIVE", "S9(4) COMP-5"},
                                 {"F1", "COMP-1"},
                                 {"F2", "COMP-2"},
                                 {"EDITED", "$$,$$9.99CR"},
                                 {"SCALED", "9(3)PP"},
                                 {"SMALL", "SVPP99"}};
    std::string t = "[Master]\r\nEncoding=cp037\r\nRecordFormat=F\r\nRecordTypeCount=1\r\n"
                    "RecordType001-Description=All\r\nRecordType001-FieldCount=" +
                    std::to_string(std::size(pictures)) + "\r\n";
    for (size_t j = 0; j < std::size(pictures); ++j) {
        std::string number = std::to_string(j + 1);
        number.insert(0, 3 - number.size(), '0');
        const std::string f = "RecordType001-Field" + number;
        t += f + "-Name=" + pictures[j][0] + "\r\n" + f + "-Picture=" + pictures[j][1] + "\r\n";
    }
    return t;
}

class ImportCli : public ::testing::Test {
  protected:
    TempDir dir;
    std::string layout = dir.file("host.ldf");
    std::string out = dir.file("out.bin");
    CliRun import(const std::string& input, const std::string& rows, const std::string& options)
    {
        writeFile(dir.file(input), rows);
        return cli(dir, "import " + quote(layout) + " " + quote(dir.file(input)) + " " + options);
    }
};

} // namespace

// CSV columns by name in any order: a column the input lacks is blank (zero
// for numbers), the condition field takes its value, FILLER is spaces.
TEST_F(ImportCli, csvRowsBecomeRecordsOfTheType)
{
    writeFile(layout, hostLayout("RecordFormat=F\r\nRecordLength=12\r\n"));
    CliRun r = import("in.csv", "AMOUNT,QTY,COUNT\r\n-123.45,42,-2\r\n\n,7,\n", "--type 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kDetail + kZeroDetail);
    // F records shorter than the record length are padded with spaces.
    r = import("in.csv", "TITLE\n\"A,\"\"B\"\n", "--type 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "\xC8\xC1\x6B\x7F\xC2\x40"s + std::string(6, '\x40'));
}

// Each framing writes what the readers read: export as JSON lines, then
// import, gives back the same bytes.
TEST_F(ImportCli, exportThenImportGivesBackTheSameRecords)
{
    struct Framing {
        const char* keys;
        std::string records;
        const char* options;
    };
    const std::string other = "\xC4\xF9\xF9\xF9\x99\x99\x99\x9C\x27\x0F\x40\x40"s;
    const std::vector<Framing> framings = {
        {"RecordFormat=F\r\n", kDetail + other, ""},
        {"RecordFormat=V\r\n", rdw(kDetail) + rdw(other), ""},
        {"RecordFormat=V\r\nRdwByteOrder=little\r\nRdwLength=data\r\n",
         "\0\0\x0C\0"s + kDetail + "\0\0\x0C\0"s + other, ""},
        // Blocks filled while the next record fits.
        {"RecordFormat=VB\r\n", bdw(rdw(kDetail) + rdw(other)), ""},
        {"RecordFormat=VB\r\n", bdw(rdw(kDetail)) + bdw(rdw(other)), "--block-size 35"},
    };
    for (const Framing& f : framings) {
        SCOPED_TRACE(f.keys + std::string(" ") + f.options);
        writeFile(layout, hostLayout(f.keys));
        writeFile(dir.file("data.bin"), f.records);
        CliRun r = cli(dir, "export " + quote(layout) + " " + quote(dir.file("data.bin")) +
                                " --type 2 --format jsonl -o " + quote(dir.file("rows.jsonl")));
        ASSERT_EQ(r.status, 0) << r.err;
        r = cli(dir, "import " + quote(layout) + " " + quote(dir.file("rows.jsonl")) +
                         " --type 2 -o " + quote(out) + " " + f.options);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(out), f.records);
    }
}

// A record of a table of OCCURS DEPENDING ON is as long as its count says in
// V; lines end as asked.
TEST_F(ImportCli, aRecordEndsWithTheElementsItsCountHolds)
{
    writeFile(layout, orderTableLayout("V"));
    CliRun r = import("in.jsonl", "{\"N\":1,\"ITEM1\":\"ab\"}\n{\"N\":0}\n", "--type 1");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, rdw("O1ab") + rdw("O0"));

    writeFile(layout, "[Master]\r\nRecordTypeCount=1\r\nRecordType001-FieldCount=2\r\n"
                      "RecordType001-Field001-Name=NAME\r\nRecordType001-Field001-Type=C\r\n"
                      "RecordType001-Field001-Size=4\r\n"
                      "RecordType001-Field002-Name=PRICE\r\nRecordType001-Field002-Type=N\r\n"
                      "RecordType001-Field002-Size=6\r\nRecordType001-Field002-Dec=2\r\n");
    r = import("in.jsonl", "{\"NAME\":\"ab\",\"PRICE\":-12.5}\n", "--type 1 --line-end crlf");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "ab  -01250\r\n");
}

// A row that does not fit stops the import with its line and field, exit 2,
// and OUT is left as it was.
TEST_F(ImportCli, aValueThatDoesNotFitNamesItsRowAndField)
{
    struct Case {
        const char* input;
        const char* rows;
        const char* type;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"in.csv", "QTY\n1\n1000\n", "2",
         ":3: field QTY: '1000' has more digits than the picture holds"},
        {"in.csv", "QTY\n-1\n", "2", ":2: field QTY: '-1' is negative and the picture has no sign"},
        {"in.csv", "QTY,PRICE\n", "2", ":1: field PRICE: no such field in the record type"},
        {"in.csv", "TITLE\nTOOLONG\n", "1", ":2: field TITLE: 'TOOLONG' is longer than 5 bytes"},
        {"in.csv", "TITLE\n€\n", "1", ":2: field TITLE: '€' has no byte in the code page cp037"},
        {"in.csv", "AMOUNT\n1.234\n", "2",
         ":2: field AMOUNT: '1.234' has more decimals than the picture holds"},
        {"in.jsonl", "{\"QTY\":1}\n\n{\"QTY\":2,}\n", "2",
         ":3: bad JSON line: a key is not a JSON string"},
    };
    writeFile(layout, hostLayout("RecordFormat=F\r\n"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows);
        writeFile(out, "old");
        const CliRun r =
            import(c.input, c.rows, std::string("--type ") + c.type + " -o " + quote(out));
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, dir.file(c.input) + c.message + ".\n");
        EXPECT_EQ(readFile(out), "old");
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator{}),
              std::ptrdiff_t{6}); // no temporary file is left
}

// --append adds whole records after those of OUT; a VB file gets new blocks.
TEST_F(ImportCli, appendAddsRecordsInNewBlocks)
{
    writeFile(layout, hostLayout("RecordFormat=VB\r\n"));
    writeFile(out, bdw(rdw(kDetail)));
    const CliRun r = import("in.csv", "QTY\n7\n", "--type 2 --append -o " + quote(out));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(out), bdw(rdw(kDetail)) + bdw(rdw(kZeroDetail)));
}

// generate makes records that validate and classify as the types they were
// made for, the types in turn or only those asked for; a seed gives the same
// bytes again.
TEST_F(ImportCli, generateMakesValidRecordsOfEachType)
{
    struct Case {
        std::string layout;
        const char* types;
        const char* stats;
    };
    const std::vector<Case> cases = {
        {hostLayout("RecordFormat=F\r\nRecordLength=12\r\n"), "",
         "record-type\t1\tHeader\t50\t0\nrecord-type\t2\tDetail\t50\t0\nunmatched\t0\n"},
        {hostLayout("RecordFormat=VB\r\n"), "--type 2",
         "record-type\t1\tHeader\t0\t0\nrecord-type\t2\tDetail\t100\t0\nunmatched\t0\n"},
        {everyKindLayout(), "", "record-type\t1\tAll\t100\t0\nunmatched\t0\n"},
        {orderTableLayout("V"), "", "record-type\t1\tOrder\t100\t0\nunmatched\t0\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        writeFile(layout, c.layout);
        const std::string generate = "generate " + quote(layout) + " --records 100 " + c.types;
        CliRun r = cli(dir, generate + " --seed 7 -o " + quote(out));
        ASSERT_EQ(r.status, 0) << r.err;
        r = cli(dir, "validate " + quote(layout) + " " + quote(out) + " --all");
        EXPECT_EQ(r.out, "All records are OK!\n") << r.err;
        r = cli(dir, "stats " + quote(layout) + " " + quote(out));
        EXPECT_EQ(r.out.substr(0, std::string(c.stats).size()), c.stats);
        EXPECT_EQ(cli(dir, generate + " --seed 7").out, readFile(out));
        EXPECT_NE(cli(dir, generate + " --seed 8").out, readFile(out));
    }
    // Ranges of records made on several threads give the bytes of one thread.
    writeFile(layout, hostLayout("RecordFormat=F\r\nRecordLength=12\r\n"));
    const std::string many = "generate " + quote(layout) + " --records 40000";
    const CliRun one = cli(dir, many, "LINDREL_THREADS=1 ");
    EXPECT_EQ(one.out.size(), 480000u);
    EXPECT_EQ(cli(dir, many, "LINDREL_THREADS=2 ").out, one.out);
}

// The bundled mainframe sample, EBCDIC V records of four record types with
// text, zoned, packed and binary fields: each record type exported as JSON
// lines and imported again gives back its records as they stand in the file.
TEST_F(ImportCli, theMainframeSampleComesBackByteForByte)
{
    const std::string samples = LINDREL_SAMPLES_DIR;
    writeFile(layout, readFile(samples + "/accounts.ldf.in"));
    const std::string data = quote(samples + "/accounts.dat");
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        const std::string type = " --type " + std::to_string(k);
        const CliRun records = cli(dir, "filter " + quote(layout) + " " + data + type);
        ASSERT_EQ(records.status, 0) << records.err;
        ASSERT_FALSE(records.out.empty());
        ASSERT_EQ(cli(dir, "export " + quote(layout) + " " + data + type + " --format jsonl -o " +
                               quote(dir.file("rows.jsonl")))
                      .status,
                  0);
        const CliRun back =
            cli(dir, "import " + quote(layout) + " " + quote(dir.file("rows.jsonl")) + type);
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, records.out);
    }
}

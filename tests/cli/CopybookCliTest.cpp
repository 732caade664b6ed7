// SPDX-License-Identifier: Apache-2.0
#include "cli/CliRun.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace std::string_literals;

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

const char* const kCopybook = "      * TWO KINDS OF RECORD\n"
                              "       01  REC.\n"
                              "           05  KIND        PIC X.\n"
                              "           05  HEAD.\n"
                              "               10  TITLE   PIC X(8) VALUE SPACES.\n"
                              "           05  BODY REDEFINES HEAD.\n"
                              "               10  AMOUNT  PIC S9(5)V99 COMP-3.\n"
                              "               10  QTY     PIC 9(2) OCCURS 2.\n";

class CopybookCliTest : public ::testing::Test {
  protected:
    // Written afresh for each test, since some of them replace the copybook.
    void SetUp() override { writeFile(copybook, kCopybook); }
    TempDir dir;
    std::string copybook = dir.file("rec.cpy");
};

// The field lines of `lindrel-cli layout`.
std::string fieldLines(const std::string& listing)
{
    std::string out;
    size_t at = 0;
    while (at < listing.size()) {
        // For a last line without a newline `end` is npos: substr then takes what is left, and
        // `at` is set to the size, which ends the loop.
        const size_t end = listing.find('\n', at);
        const std::string line = listing.substr(at, end - at);
        if (line.rfind("field\t", 0) == 0)
            out += line + "\n";
        at = end == std::string::npos ? listing.size() : end + 1;
    }
    return out;
}

} // namespace

TEST_F(CopybookCliTest, writesTheLayoutToStandardOutputAndTheNotesToStandardError)
{
    // Without options the encoding is cp037, the record format F, and the title the copybook's
    // file name without its ending.
    const CliRun r = cli(dir, "copybook " + quote(copybook));
    EXPECT_EQ(r.status, 0) << r.err;
    // 97 is the length of the expected text with every CR and LF counted, so the two must change
    // together.
    EXPECT_EQ(r.out.substr(0, 97),
              "[Master]\r\nLayoutTitle=rec\r\nLayoutDescription=\r\nDefaultDataFile=\r\n"
              "Encoding=cp037\r\nRecordFormat=F\r\n");
    // An OCCURS gives a field for each occurrence. QTY(1) is field 3 of the second type, behind
    // KIND and AMOUNT.
    EXPECT_NE(r.out.find("RecordType002-Field003-Name=QTY(1)\r\n"), std::string::npos);
    EXPECT_NE(r.out.find("RecordType002-Field002-Picture=S9(5)V99 COMP-3\r\n"), std::string::npos);
    // Notes leave the exit status at 0. The second one comes because the copybook does not say
    // which KIND belongs to which group.
    EXPECT_EQ(r.err,
              copybook +
                  ":5: VALUE is left out\n"
                  "The condition field or value of record types HEAD, BODY is empty: set "
                  "them in the layout, or with --condition-field and --condition GROUP=VALUE\n");
}

TEST_F(CopybookCliTest, optionsGoIntoTheLayoutFile)
{
    const std::string out = dir.file("rec.ldf");
    const CliRun r = cli(dir, "copybook " + quote(copybook) + " -o " + quote(out) +
                                  " --encoding IBM-1047 --record-format V --title 'Two kinds'"
                                  " --condition-field KIND --condition HEAD=H --condition BODY=B");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // With a condition given for both groups, the note about conditions is gone and the one about
    // VALUE stays.
    EXPECT_EQ(r.err, copybook + ":5: VALUE is left out\n");
    const std::string layout = readFile(out);
    // The CR LF at the end of each key makes the match cover the whole value. IBM-1047 from the
    // command line must be written as cp1047.
    for (const char* key :
         {"LayoutTitle=Two kinds\r\n", "Encoding=cp1047\r\n", "RecordFormat=V\r\n",
          "RecordType001-ConditionField=KIND\r\nRecordType001-ConditionValue=H\r\n",
          "RecordType002-ConditionField=KIND\r\nRecordType002-ConditionValue=B\r\n"})
        EXPECT_NE(layout.find(key), std::string::npos) << key;
    const CliRun listed = cli(dir, "layout " + quote(out));
    // The columns start with the record type, then the field's number, name, type, size and
    // decimals. AMOUNT has the size of its 4 packed bytes, not of its 7 digits.
    EXPECT_EQ(fieldLines(listed.out), "field\t1\t1\tKIND\tC\t1\t\t\n"
                                      "field\t1\t2\tTITLE\tC\t8\t\t\n"
                                      "field\t2\t1\tKIND\tC\t1\t\t\n"
                                      "field\t2\t2\tAMOUNT\tN\t4\t2\t\n"
                                      "field\t2\t3\tQTY(1)\tN\t2\t0\t\n"
                                      "field\t2\t4\tQTY(2)\tN\t2\t0\t\n");
}

TEST_F(CopybookCliTest, aCopybookThatCannotBeReadExitsTwoNamingTheLine)
{
    writeFile(copybook, "       01  REC.\n           05  A PIC X.\n           COPY OTHER.\n");
    CliRun r = cli(dir, "copybook " + quote(copybook));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(
        r.err,
        copybook +
            ":3: COPY statements are not read: put the text of the member OTHER in its place.\n");
    r = cli(dir, "copybook " + quote(dir.file("missing.cpy")));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Cannot open file " + dir.file("missing.cpy") + ".\n");
    // Puts back the copybook replaced above, so that the unknown group is all that is wrong.
    writeFile(copybook, kCopybook);
    r = cli(dir, "copybook " + quote(copybook) + " --condition NOSUCH=1");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(
        r.err.find("--condition NOSUCH=1 names no group that makes a record type of the copybook"),
        std::string::npos)
        << r.err;
}

TEST_F(CopybookCliTest, aBadCommandLineIsAUsageErrorToldBeforeTheUsage)
{
    // The copybook's command line is read in order: the first wrong word is
    // told, and an option of another command is as unknown as a misspelt one.
    const struct {
        // Two files or a wrong record format are told before a later --bogus, while a missing file
        // is told after the options have been read. An unknown code page without a file gives the
        // wrong number of arguments, so the code page is checked after that count.
        const char* args;
        // The first line of standard error, less the "lindrel-cli: " in front.
        const char* message;
    } cases[] = {
        {"copybook", "wrong number of arguments for copybook"},
        {"copybook A B", "wrong number of arguments for copybook"},
        {"copybook A B --bogus", "wrong number of arguments for copybook"},
        {"copybook rec.cpy --record-format FB", "--record-format takes F, V or VB"},
        {"copybook --record-format FB", "--record-format takes F, V or VB"},
        {"copybook rec.cpy --record-format FB --bogus", "--record-format takes F, V or VB"},
        {"copybook rec.cpy --condition HEAD", "--condition takes GROUP=VALUE, not 'HEAD'"},
        {"copybook rec.cpy --condition =H", "--condition takes GROUP=VALUE, not '=H'"},
        {"copybook rec.cpy --bogus", "unknown option --bogus"},
        {"copybook --bogus", "unknown option --bogus"},
        {"copybook rec.cpy --type 1", "unknown option --type"},
        {"copybook rec.cpy --all", "unknown option --all"},
        {"copybook rec.cpy --encoding klingon",
         "--encoding takes a code page (cp037, cp1047, cp500, cp273... cp1140 to cp1149, "
         "cp1252, latin1), not 'klingon'"},
        {"copybook --encoding klingon", "wrong number of arguments for copybook"},
        {"copybook rec.cpy -o", "-o needs a value"},
        {"copybook rec.cpy --condition", "--condition needs a value"},
        {"layout rec.ldf --type 1", "--type goes with --cobol"},
    };
    // 64 and not 2: the command line is refused before its files matter, so the names in it need
    // not exist.
    for (const auto& c : cases) {
        const CliRun r = cli(dir, c.args);
        EXPECT_EQ(r.status, 64) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        // The s suffix makes a std::string, to which c.message can be added; two C strings have no
        // such operator.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "lindrel-cli: "s + c.message) << c.args;
        EXPECT_EQ(r.err.substr(r.err.find('\n') + 1, 7), "usage:\n") << c.args;
    }
}

TEST_F(CopybookCliTest, layoutCobolWritesEveryRecordTypeOrTheOneChosen)
{
    const std::string layout = dir.file("rec.ldf");
    // No conditions are given here, which brings a note but no failure.
    ASSERT_EQ(cli(dir, "copybook " + quote(copybook) + " -o " + quote(layout)).status, 0);
    CliRun r = cli(dir, "layout " + quote(layout) + " --cobol");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each record type becomes an 01 named after its group, and QTY(1) and QTY(2) fold back into
    // one OCCURS 2 TIMES. TITLE has no VALUE any more, as it was left out of the layout.
    EXPECT_EQ(r.out, "      * rec\n"
                     "      * Encoding cp037, record format F\n"
                     "\n"
                     "      * HEAD\n"
                     "       01  HEAD.\n"
                     "           05  KIND PIC X.\n"
                     "           05  TITLE PIC X(8).\n"
                     "\n"
                     "      * BODY\n"
                     "       01  BODY.\n"
                     "           05  KIND PIC X.\n"
                     "           05  AMOUNT PIC S9(5)V99 COMP-3.\n"
                     "           05  QTY OCCURS 2 TIMES PIC 9(2).\n");
    // --type counts from 1, so 2 is BODY. TITLE belongs to HEAD and must not appear.
    r = cli(dir, "layout " + quote(layout) + " --cobol --type 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("TITLE"), std::string::npos);
    EXPECT_NE(r.out.find("01  BODY."), std::string::npos);
    // Status 2 and not 64: the command line is well formed, and the number of record types is
    // known once the layout is read.
    r = cli(dir, "layout " + quote(layout) + " --cobol --type 3");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Record type 3 does not exist: the layout has 2 record types.\n");
}

// A copybook of one record has nothing that tells its records apart: its
// layout takes every record of its own file, and fit ranks it first there,
// above a layout of text lines.
TEST_F(CopybookCliTest, aOneRecordCopybooksLayoutFitsEveryRecordOfItsFile)
{
    // Records of 4 + 6 + 4 = 14 bytes; BALANCE packs 7 digits and a sign into 4.
    writeFile(copybook, "       01  ACCOUNT.\n"
                        "           05  ACCT-ID     PIC 9(4).\n"
                        "           05  ACCT-NAME   PIC X(6).\n"
                        "           05  BALANCE     PIC S9(5)V99 COMP-3.\n");
    // fit gets this whole folder, so it holds the two layouts while the data file stays outside.
    const std::string folder = dir.file("layouts");
    std::filesystem::create_directory(folder);
    const std::string layout = folder + "/account.ldf";
    ASSERT_EQ(cli(dir, "copybook " + quote(copybook) + " -o " + quote(layout)).status, 0);
    writeFile(folder + "/lines.ldf", "[Master]\r\nLayoutTitle=Lines\r\nRecordTypeCount=1\r\n"
                                     "RecordType001-FieldCount=1\r\n"
                                     "RecordType001-Field001-Name=ID\r\n"
                                     "RecordType001-Field001-Size=4\r\n");
    // 0042 JOHN, 0043 MARY and a record whose id is blank, in cp037.
    const std::string data = dir.file("account.dat");
    // The s suffix keeps the full 42 bytes, where a C string would end at the first zero byte. No
    // line ends part the records; they are cut every 14 bytes. 00 12 34 5C is 0012345 with the
    // plus sign C, so 123.45, and 00 00 10 0D is 0000100 with the minus sign D, so -1.00.
    writeFile(data, "\xF0\xF0\xF4\xF2\xD1\xD6\xC8\xD5\x40\x40\x00\x12\x34\x5C"
                    "\xF0\xF0\xF4\xF3\xD4\xC1\xD9\xE8\x40\x40\x00\x00\x10\x0D"
                    "\x40\x40\x40\x40\xC1\xD5\xD5\x40\x40\x40\x00\x00\x00\x0C"s);

    // The record with a blank id counts as well, although ACCT-ID is numeric: 3 of 3 match and the
    // fit is 100.0.
    CliRun r = cli(dir, "stats " + quote(layout) + " " + quote(data));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "record-type\t1\tACCOUNT\t3\t0\nunmatched\t0\ntotal\t3\nfit\t100.0\n");
    r = cli(dir, "fit " + quote(data) + " " + quote(folder));
    EXPECT_EQ(r.status, 0) << r.err;
    // The title is rec because the copybook's file is still rec.cpy, whatever the record and the
    // layout file are called.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "100.0\trec\t" + layout) << r.out;
    // --line picks the second record even though the data has no lines.
    r = cli(dir, "show " + quote(layout) + " " + quote(data) + " --line 2");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("BALANCE:\t-1.00\n"), std::string::npos) << r.out;
}

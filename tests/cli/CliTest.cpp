// SPDX-License-Identifier: Apache-2.0
#include "cli/CliRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// The names in a folder, sorted.
std::vector<std::string> entries(const std::string& folder)
{
    // The order of a directory listing is unspecified, so the sort is what lets two snapshots of
    // one folder be compared with ==, as the write fault test does. A folder that does not exist
    // makes directory_iterator throw, which fails the test.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Replaces $L, $D and $T (the layout, the data file and the test's folder).
std::string expand(std::string text, const std::string& layout, const std::string& data,
                   const std::string& folder)
{
    // The markers are replaced one after the other, so a layout path holding "$D" or "$T" would
    // itself be expanded in a later round. Callers pass quoted paths for a command line and plain
    // ones for an expected message.
    for (auto [from, to] :
         {std::pair<std::string, std::string>{"$L", layout}, {"$D", data}, {"$T", folder}}) {
        // The search starts again from the front after each replacement, so a value must not
        // contain its own marker or the loop would never end. The 2 is the length of every marker.
        // An empty value is fine: the marker just disappears.
        for (size_t at; (at = text.find(from)) != std::string::npos;)
            text.replace(at, 2, to);
    }
    return text;
}

// Base of most tests here. GoogleTest builds a new object for each test, so the two files written
// by SetUp can be overwritten freely by a test that needs other content.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        writeFile(layout, lindrel::test::ordersLayout("Test"));
        // Four records: a header, a detail with a full amount, one whose last field is the four
        // characters ,"x" (a comma and quotes, which CSV export has to escape), and one that ends
        // after its Id. Expected counts such as 2/4 and 4/3 depend on these lines.
        writeFile(data, "HTEST\r\nD00100150\r\nD002,\"x\"\r\nD003\r\n");
    }
    // Must stay declared before layout and data: members are initialised in order of declaration,
    // and both paths are built from it.
    TempDir dir;
    std::string layout = dir.file("t.ldf");
    std::string data = dir.file("d.txt");
    // Both paths are quoted, ready to be pasted into a command line, in the order the commands
    // take them: layout first, then data file.
    std::string files() const { return quote(layout) + " " + quote(data); }
};

} // namespace

TEST_F(CliTest, listShowsTitleAndPathOfEachLayout)
{
    // The folder also holds d.txt and the stdout and stderr files that the shell creates before
    // the command starts. The exact match below therefore also shows that files other than layouts
    // are left out.
    const CliRun r = cli(dir, "list " + quote(dir.path()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Test\t" + layout + "\n");
}

TEST_F(CliTest, listDefaultsToTheExecutablesFolderThenTheUsersLayouts)
{
    // This is where XDG_DATA_HOME, as set by cli(), leads. The trailing slash matters, since file
    // names are appended to it directly and the printed paths are compared with it.
    const std::string user = dir.file("data/lindrel/layouts/");
    CliRun r = cli(dir, "list");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Bank statement\t" LINDREL_BIN_DIR "/bank-statement.ldf\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Payroll\t"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(user)); // made on first use

    writeFile(user + "mine.ldf", lindrel::test::ordersLayout("Mine"));
    r = cli(dir, "list");
    EXPECT_EQ(r.status, 0);
    const std::string mine = "Mine\t" + user + "mine.ldf\n";
    // Guards the subtraction in the next check: if the output were shorter than the expected row,
    // the unsigned difference would wrap and substr would throw instead of reporting a plain
    // failure.
    ASSERT_GE(r.out.size(), mine.size());
    // Only the tail is compared, because the bundled layouts come first and their number is of no
    // interest here. It proves that the user's layouts are listed last.
    EXPECT_EQ(r.out.substr(r.out.size() - mine.size()), mine) << r.out;
    EXPECT_EQ(cli(dir, "list " + quote(user)).out, mine);
}

TEST_F(CliTest, layoutPrintsOneItemALineAndWritesThroughTheWriter)
{
    CliRun r = cli(dir, "layout " + quote(layout));
    EXPECT_EQ(r.status, 0);
    // The cut is made at the second field of record type 1, so this compares the three layout
    // rows, the first record type row and its first field row.
    EXPECT_EQ(r.out.substr(0, r.out.find("field\t1\t2")),
              "title\tTest\ndescription\tFor tests\ndefault-data-file\t\n"
              "record-type\t1\tHeader\tK\tH\nfield\t1\t1\tK\t\t1\t\t\n");
    EXPECT_NE(r.out.find("field\t2\t4\tAmount\tN\t5\t2\t\n"), std::string::npos);

    const std::string copy = dir.file("copy.ldf");
    // The target already has a section of its own, to show that --write merges into an existing
    // file instead of replacing it.
    writeFile(copy, "[Keep]\r\nA=1\r\n");
    r = cli(dir, "layout " + quote(layout) + " --write " + quote(copy));
    EXPECT_EQ(r.status, 0);
    const std::string written = readFile(copy);
    // rfind with position 0 can match only at the start, so this is a "starts with" test: the old
    // section is kept untouched and [Master] follows it.
    EXPECT_EQ(written.rfind("[Keep]\r\nA=1\r\n[Master]\r\nLayoutTitle=Test\r\n", 0), 0u);
    // Round trip: the written copy must read back as the same layout, whatever its text looks like
    // after the first lines compared above.
    EXPECT_EQ(cli(dir, "layout " + quote(copy)).out, cli(dir, "layout " + quote(layout)).out);
}

TEST_F(CliTest, filterPrintsThePanesLines)
{
    CliRun r = cli(dir, "filter " + files() + " --type 2");
    EXPECT_EQ(r.status, 0);
    // The data file ends its lines with CR LF, while the output has a bare LF. With --type 2 the
    // header line is gone; without --type all four lines come out.
    EXPECT_EQ(r.out, "D00100150\nD002,\"x\"\nD003\n");
    EXPECT_EQ(cli(dir, "filter " + files()).out, "HTEST\nD00100150\nD002,\"x\"\nD003\n");
}

// Classification that fails (a width not a whole number at the condition
// field) stops filter and export before they write anything.
TEST_F(CliTest, aClassificationThatFailsWritesNothing)
{
    // The broken width belongs to the condition field of record type 1. Both commands ask for type
    // 2 and still fail, because classification has to read that field before it can tell what type
    // a line is.
    std::string bad = lindrel::test::ordersLayout("Test");
    const std::string size = "RecordType001-Field001-Size=1";
    bad.replace(bad.find(size), size.size(), "RecordType001-Field001-Size=x");
    writeFile(layout, bad);
    for (const char* command : {"filter", "export"}) {
        const CliRun r = cli(dir, std::string(command) + " " + files() + " --type 2" +
                                      (std::string(command) == "export" ? " --format csv" : ""));
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_EQ(r.out, "") << command;
        EXPECT_EQ(r.err, "'x' is not a valid integer value.\n") << command;
    }
}

// The data file is cut short while filter writes its lines: the command stops
// with the message and status 2, not SIGBUS.
TEST_F(CliTest, aDataFileCutShortUnderneathEndsTheCommandWithAMessage)
{
    // At least 8 MiB, far more than a pipe holds, so the command is certain to block in the middle
    // of its output while the test changes the file.
    std::string bytes;
    while (bytes.size() < (size_t(8) << 20))
        bytes += "D00100150 a detail line long enough to fill the pages quickly\r\n";
    writeFile(data, bytes);
    const std::string err = dir.file("stderr");
    // cli() returns only after the command has ended, so it cannot be used here: the test has to
    // act while the command runs. The same command line is built by hand, with errors sent to a
    // file and standard output left to the pipe.
    const std::string command = "XDG_DATA_HOME=" + quote(dir.file("data")) + " " + LINDREL_CLI +
                                " filter " + files() + " 2>" + quote(err);
    FILE* out = ::popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    // The command waits on the full pipe, its output far from done.
    char buffer[65536];
    // Waiting for the first bytes makes sure the command has opened the data file and begun to
    // write. Cutting the file earlier would only test an empty file.
    ASSERT_GT(std::fread(buffer, 1, sizeof buffer, out), 0u);
    std::filesystem::resize_file(data, 0);
    // Reads to the end of the output so that the command can get past the full pipe and finish.
    // Closing the pipe early could end it with SIGPIPE and hide the status this test is about.
    while (std::fread(buffer, 1, sizeof buffer, out) > 0) {
    }
    const int status = ::pclose(out);
    // pclose gives a wait status, not an exit code. Death by a signal shows up either here or, if
    // a shell stands in between, as an exit status above 128, so it fails one of the two checks.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(readFile(err),
              "The file " + data + " changed on disk while it was open. Load it again.\n");
}

TEST_F(CliTest, showPrintsTheDetailView)
{
    CliRun r = cli(dir, "show " + files() + " --line 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Record Type: Detail\nRecord Count: "
                     "2/4\n1\tK:\tD\n2\tId:\t001\n3\tNote:\t\n4\tAmount:\t001.50\n");
    // The empty position after the last line of a filtered pane.
    r = cli(dir, "show " + files() + " --type 2 --line 4");
    EXPECT_EQ(r.status, 0);
    // "Record Type: Header" and its line end fill positions 0 to 19, so the search from 20 finds
    // the end of the second line and the field rows are cut off. The pane has three lines;
    // position 4 is accepted and shown as the first record type.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', 20) + 1),
              "Record Type: Header\nRecord Count: 4/3\n");
    // One position further is refused, which fixes the limit at the number of lines plus one.
    r = cli(dir, "show " + files() + " --type 2 --line 5");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("outside"), std::string::npos);
}

TEST_F(CliTest, showWithoutRecordTypesGivesTheCountOnly)
{
    const std::string empty = dir.file("empty.ldf");
    writeFile(empty, "[Master]\r\nRecordTypeCount=0\r\n");
    const CliRun r = cli(dir, "show " + quote(empty) + " " + quote(data));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Record Type: \nRecord Count: 1/4\n");
}

TEST_F(CliTest, validateReportsByExitStatus)
{
    // Type 1 keeps only the header in the pane, so the blank width of the detail type is never
    // needed and the command succeeds.
    CliRun r = cli(dir, "validate " + files() + " --type 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "All records are OK!\n");
    // The detail record type has a blank width, which validation cannot measure.
    r = cli(dir, "validate " + files());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "'' is not a valid integer value.\n");
    // No detail line is left, so the blank width no longer matters. HTOOLONG has 8 characters
    // where the header has 5. Without --all the answer is one sentence naming the record. Status 1
    // means wrong records were found, status 2 that the check could not be done.
    writeFile(data, "HTEST\r\nHTOOLONG\r\n");
    r = cli(dir, "validate " + files());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Incorrect length at record 2\n");
}

// Header: K 1, Title 4 (5 characters); Detail: K 1, Id 3, Note 2, Amount 5 (11).
std::string measurableLayout()
{
    // The search text includes the line end, so it matches only a width that is really blank. The
    // other layout lines stay as they are. If no blank width were found, replace would throw
    // rather than return an unchanged layout.
    std::string text = lindrel::test::ordersLayout("Measurable");
    const std::string blank = "Field003-Size=\r\n";
    return text.replace(text.find(blank), blank.size(), "Field003-Size=2\r\n");
}

// One run of validate or stats with its own layout and data. Output and errors are compared whole,
// so a case that leaves out err demands that nothing is written to standard error.
struct CheckCase {
    const char* name;
    std::string layout;
    const char* data;
    const char* args; // the command and its options
    int status;
    const char* out;
    const char* err = "";
};

class CliCheckTest : public CliTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(CliCheckTest, printsEveryProblemOrTheCounts)
{
    const CheckCase& c = GetParam();
    // Replaces the files SetUp wrote, at the same paths, so files() still names the right ones.
    writeFile(layout, c.layout);
    writeFile(data, c.data);
    std::string args = c.args; // the layout and the data file go after the command
    // The paths go in before the first space: "validate --all" becomes "validate LAYOUT DATA
    // --all". A command without options, such as "stats", has no space; find then gives npos and
    // min turns it into the end of the text.
    args.insert(std::min(args.find(' '), args.size()), " " + files());
    const CliRun r = cli(dir, args);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

// Used to tell three results apart: validate fails with status 2 once there is a line to measure,
// succeeds on an empty pane, and stats does not fail but counts every line as unmatched.
const std::string kNoRecordTypes = "[Master]\r\nLayoutTitle=None\r\nRecordTypeCount=0\r\n";

// A validate --all row gives line, type number, type name, expected length and actual length. A
// stats row gives type number, name, lines and lines of wrong length. Fit is the share of lines
// that match a type and have its length: 4 lines with 2 wrong give 50.0, and 1 of 3 gives 33.3. An
// empty file reports fit 0.0 but still ends with status 0. Case names become part of the test
// names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliCheckTest,
    ::testing::Values(
        CheckCase{"cleanFile", measurableLayout(), "HTEST\r\nD0010100150\r\n", "validate --all", 0,
                  "All records are OK!\n"},
        CheckCase{"cleanFileStats", measurableLayout(), "HTEST\r\nD0010100150\r\n", "stats", 0,
                  "record-type\t1\tHeader\t1\t0\nrecord-type\t2\tDetail\t1\t0\n"
                  "unmatched\t0\ntotal\t2\nfit\t100.0\n"},
        CheckCase{"tooLongAndTooShort", measurableLayout(),
                  "HTEST\r\nHTOOLONG\r\nD001\r\nD0010100150\r\n", "validate --all", 1,
                  "2\t1\tHeader\t5\t8\n3\t2\tDetail\t11\t4\nIncorrect length at 2 of 4 records\n"},
        CheckCase{"tooLongAndTooShortStats", measurableLayout(),
                  "HTEST\r\nHTOOLONG\r\nD001\r\nD0010100150\r\n", "stats", 1,
                  "record-type\t1\tHeader\t2\t1\nrecord-type\t2\tDetail\t2\t1\n"
                  "unmatched\t0\ntotal\t4\nfit\t50.0\n"},
        // An unmatched line is measured as record type 1: XABCD has its length.
        CheckCase{"unmatchedLinesAreRecordType1", measurableLayout(), "HTEST\nXABCD\nX1\n",
                  "validate --all", 1, "3\t1\tHeader\t5\t2\nIncorrect length at 1 of 3 records\n"},
        CheckCase{"unmatchedLinesNeverFit", measurableLayout(), "HTEST\nXABCD\nX1\n", "stats", 1,
                  "record-type\t1\tHeader\t1\t0\nrecord-type\t2\tDetail\t0\t0\n"
                  "unmatched\t2\ntotal\t3\nfit\t33.3\n"},
        CheckCase{"fitIsRoundedToOneDecimal", measurableLayout(), "HTEST\nHTEST\nX\n", "stats", 1,
                  "record-type\t1\tHeader\t2\t0\nrecord-type\t2\tDetail\t0\t0\n"
                  "unmatched\t1\ntotal\t3\nfit\t66.7\n"},
        // Line numbers count the lines of the filtered pane.
        CheckCase{"typeFiltersThePane", measurableLayout(),
                  "HTEST\r\nD001\r\nHX\r\nD0010100150\r\n", "validate --type 2 --all", 1,
                  "1\t2\tDetail\t11\t4\nIncorrect length at 1 of 2 records\n"},
        CheckCase{"emptyFile", measurableLayout(), "", "validate --all", 0,
                  "All records are OK!\n"},
        CheckCase{"emptyFileStats", measurableLayout(), "", "stats", 0,
                  "record-type\t1\tHeader\t0\t0\nrecord-type\t2\tDetail\t0\t0\n"
                  "unmatched\t0\ntotal\t0\nfit\t0.0\n"},
        CheckCase{"crOnlyLineEnds", measurableLayout(), "HTEST\rD0010100150\rHX\r",
                  "validate --all", 1, "3\t1\tHeader\t5\t2\nIncorrect length at 1 of 3 records\n"},
        // The detail record type has a blank width: an error once a line needs it.
        CheckCase{"widthErrorWhereNeeded", lindrel::test::ordersLayout("T"), "HTEST\nD001\n",
                  "validate --all", 2, "", "'' is not a valid integer value.\n"},
        CheckCase{"widthErrorWhereNeededStats", lindrel::test::ordersLayout("T"), "HTEST\nD001\n",
                  "stats", 2, "", "'' is not a valid integer value.\n"},
        CheckCase{"widthErrorNowhereNeeded", lindrel::test::ordersLayout("T"), "HTEST\n", "stats",
                  0,
                  "record-type\t1\tHeader\t1\t0\nrecord-type\t2\tDetail\t0\t0\n"
                  "unmatched\t0\ntotal\t1\nfit\t100.0\n"},
        CheckCase{"noRecordTypes", kNoRecordTypes, "A\nB\n", "validate --all", 2, "",
                  "The layout has no record types.\n"},
        CheckCase{"noRecordTypesEmptyPane", kNoRecordTypes, "", "validate --all", 0,
                  "All records are OK!\n"},
        CheckCase{"noRecordTypesStats", kNoRecordTypes, "A\nB\n", "stats", 1,
                  "unmatched\t2\ntotal\t2\nfit\t0.0\n"}),
    [](const ::testing::TestParamInfo<CheckCase>& test) { return test.param.name; });

// Records chosen by the values of their fields. Details: D001 of amount 1.50,
// D002 whose amount is no number, D003 of no amount, D004 of no note.
const char* const kWhereData = "HTEST\r\nD001ab00150\r\nD002cd1X500\r\nD003ef     \r\n"
                               "D004  99999\r\n";

// One run of a command with a selection. The expression stands in args already quoted for the
// shell, because the text reaches the command line unchanged.
struct WhereCase {
    const char* name;
    std::string args; // the command and its options; $W the data's records
    int status;
    const char* out;
    const char* err = "";
};

class CliWhereTest : public CliTest, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(CliWhereTest, takesTheRecordsTheExpressionSelects)
{
    const WhereCase& c = GetParam();
    // The layout with every width filled in is needed: Note gets its two characters, so it can be
    // compared, and stats and validate can measure the detail lines.
    writeFile(layout, measurableLayout());
    writeFile(data, kWhereData);
    // Everything up to the first space is the command, and the rest, with its leading space, goes
    // after the two paths: "filter --count" becomes "filter LAYOUT DATA --count".
    const std::string command = c.args.substr(0, c.args.find(' '));
    const CliRun r = cli(dir, command + " " + files() + c.args.substr(command.size()));
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

// Amounts are compared as numbers with their decimals: 00150 is 1.50 and 99999 is 999.99. For
// 1X500, for blanks and for the header, which has no Amount, the comparison is unknown, and "not"
// leaves it unknown. So 'Amount > 1' takes D001 and D004, while 'not Amount > 1' takes nothing.
// Positions and totals count selected records only, hence 1/1 for the single match of 'Amount >
// 500'. "Amount >" has 8 characters, so the error at character 9 points just past its end. JSON
// gives amounts as numbers, CSV as they stand in the record.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliWhereTest,
    ::testing::Values(
        WhereCase{"filterByNumber", "filter --where 'Amount > 1'", 0, "D001ab00150\nD004  99999\n"},
        WhereCase{"filterInvalid", "filter --type 2 --where 'Amount is invalid'", 0,
                  "D002cd1X500\n"},
        WhereCase{"filterEmpty", "filter --where 'Amount is empty or Note is empty'", 0,
                  "D003ef     \nD004  99999\n"},
        // Unknown is never taken, not even under not.
        WhereCase{"filterUnknown", "filter --where 'not Amount > 1'", 0, ""},
        // Each record by its own record type's fields: the header has no Id.
        WhereCase{"filterEachOwnType", "filter --where \"Id >= '002' or K = 'H'\"", 0,
                  "HTEST\nD002cd1X500\nD003ef     \nD004  99999\n"},
        WhereCase{"filterTypeAndWhere", "filter --type 1 --where \"Title = 'TEST'\"", 0, "HTEST\n"},
        WhereCase{"count", "filter --count --where 'Amount >= 1.5'", 0, "2\n"},
        WhereCase{"countOfType", "filter --count --type 2", 0, "4\n"},
        WhereCase{"showFirstMatch", "show --where 'Amount > 500'", 0,
                  "Record Type: Detail\nRecord Count: 1/1\n1\tK:\tD\n2\tId:\t004\n"
                  "3\tNote:\t  \n4\tAmount:\t999.99\n"},
        WhereCase{"showLineOfMatches", "show --type 2 --line 2 --where 'Amount > 1'", 0,
                  "Record Type: Detail\nRecord Count: 2/2\n1\tK:\tD\n2\tId:\t004\n"
                  "3\tNote:\t  \n4\tAmount:\t999.99\n"},
        WhereCase{"showNoMatch", "show --where 'Amount > 1000'", 2, "",
                  "No record is selected by the expression.\n"},
        WhereCase{"exportCsv",
                  "export --type 2 --format csv --where \"Note = 'ab' or Amount > 999\"", 0,
                  "K,Id,Note,Amount\nD,001,ab,00150\nD,004,,99999\n"},
        WhereCase{"exportJsonLines",
                  "export --type 2 --format jsonl --where \"Note = 'ab' or Amount > 999\"", 0,
                  "{\"K\":\"D\",\"Id\":\"001\",\"Note\":\"ab\",\"Amount\":1.50}\n"
                  "{\"K\":\"D\",\"Id\":\"004\",\"Note\":\"\",\"Amount\":999.99}\n"},
        WhereCase{"stats", "stats --where \"Id >= '002'\"", 0,
                  "record-type\t1\tHeader\t0\t0\nrecord-type\t2\tDetail\t3\t0\n"
                  "unmatched\t0\ntotal\t3\nfit\t100.0\n"},
        WhereCase{"validateAll", "validate --all --where \"K = 'D'\"", 0, "All records are OK!\n"},
        WhereCase{"cannotRead", "filter --where 'Amount >'", 2, "",
                  "Cannot read the expression at character 9: expected a number or a text in "
                  "single quotes.\n"},
        WhereCase{"noField", "export --type 2 --format csv --where 'amount > 1'", 2, "",
                  "No field \"amount\" in the layout.\n"},
        WhereCase{"textWithNumber", "stats --where 'Id > 1'", 2, "",
                  "Field \"Id\" holds text: write the value in single quotes.\n"}),
    [](const ::testing::TestParamInfo<WhereCase>& test) { return test.param.name; });

// Layouts that fit every line, half of them (twice: a tie) and none, and
// three that cannot be read or checked: a folder, a bad count, a width error.
TEST_F(CliTest, fitRanksTheLayoutsOfAFolderBestFirst)
{
    // A folder of its own, so that t.ldf from SetUp does not turn up among the ranked layouts.
    const std::string folder = dir.file("layouts");
    std::filesystem::create_directory(folder);
    // Has no section line, because each file puts its own [Master] and title in front. It
    // describes only the header, 1 + 4 = 5 characters.
    const std::string headerOnly =
        "RecordTypeCount=1\r\n"
        "RecordType001-Description=Header\r\n"
        "RecordType001-ConditionField=K\r\n"
        "RecordType001-ConditionValue=H\r\n"
        "RecordType001-FieldCount=2\r\n"
        "RecordType001-Field001-Name=K\r\nRecordType001-Field001-Size=1\r\n"
        "RecordType001-Field002-Name=T\r\nRecordType001-Field002-Size=4\r\n";
    writeFile(folder + "/best.ldf", measurableLayout());
    writeFile(folder + "/half1.ldf", "[Master]\r\nLayoutTitle=Half 1\r\n" + headerOnly);
    writeFile(folder + "/half2.ldf", "[Master]\r\nLayoutTitle=Half 2\r\n" + headerOnly);
    writeFile(folder + "/none.ldf", "[Master]\r\nLayoutTitle=None\r\n");
    // A folder whose name ends like a layout's. It is listed like the others and must be ranked as
    // unreadable, not stop the command.
    std::filesystem::create_directory(folder + "/folder.ldf");
    writeFile(folder + "/count.ldf", "[Master]\r\nLayoutTitle=Count\r\nRecordTypeCount=x\r\n");
    writeFile(folder + "/width.ldf",
              "[Master]\r\nLayoutTitle=Width\r\nRecordTypeCount=1\r\n"
              "RecordType001-ConditionField=K\r\nRecordType001-FieldCount=1\r\n"
              "RecordType001-Field001-Name=K\r\nRecordType001-Field001-Size=w\r\n");
    // Two headers of 5 characters and two details of 11. The full layout fits 4 of 4 lines, 100.0;
    // the header-only ones fit 2 of 4, 50.0; the one without record types fits none.
    writeFile(data, "HTEST\nHTEST\nD0010100150\nD0020200250\n");

    // Ties keep the catalogue's order, which is the directory's.
    std::vector<std::pair<std::string, std::string>> catalogue; // name, title<TAB>path
    // The directory order differs between file systems, so the test asks the list command for it
    // instead of assuming one. Each row is kept whole, since fit prints the same title and path
    // after its percentage.
    std::istringstream list(cli(dir, "list " + quote(folder)).out);
    for (std::string row; std::getline(list, row);)
        catalogue.emplace_back(row.substr(row.rfind('/') + 1), row);
    // Stops here if a layout is missing from the list, since rows() would silently leave it out of
    // the expected text too.
    ASSERT_EQ(catalogue.size(), 7u);
    // Walks the catalogue, not the given names, so rows of equal fit come out in the catalogue's
    // order whatever order the names are passed in.
    auto rows = [&catalogue](std::initializer_list<std::string> names, const std::string& fit) {
        std::string out;
        for (const auto& [name, row] : catalogue) {
            if (std::find(names.begin(), names.end(), name) != names.end())
                out += fit + "\t" + row + "\n";
        }
        return out;
    };
    // Layouts that cannot be checked get "-" in place of a percentage and come last. They do not
    // change the status, which stays 0.
    const CliRun r = cli(dir, "fit " + quote(data) + " " + quote(folder));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, rows({"best.ldf"}, "100.0") + rows({"half1.ldf", "half2.ldf"}, "50.0") +
                         rows({"none.ldf"}, "0.0") +
                         rows({"folder.ldf", "count.ldf", "width.ldf"}, "-"));
}

TEST_F(CliTest, exportWritesHtmlAndCsv)
{
    CliRun r = cli(dir, "export " + files() + " --type 2 --format csv");
    EXPECT_EQ(r.status, 0);
    // Note has a blank width and gets no column. The amount ,"x" contains a comma and quotes, so
    // it is enclosed in quotes with its own quotes doubled. 00150 is written as it stands in the
    // record, without a decimal point.
    EXPECT_EQ(r.out, "K,Id,Amount\nD,001,00150\nD,002,\",\"\"x\"\"\"\nD,003,\n");
    const std::string html = dir.file("out.html");
    r = cli(dir, "export " + files() + " --type 1 --format html -o " + quote(html));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(html),
              "<table border=1>\r\n<tr><td>K<td>Title\r\n<tr><td>H<td>TEST\r\n</table>\r\n");
}

// One command line that must fail. err is only a part of what is expected on standard error, since
// a usage text is too long to repeat in each case.
struct ErrorCase {
    const char* args; // $L and $D stand for the layout and the data file
    int status;
    const char* err;
};

class CliErrorTest : public CliTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CliErrorTest, failsWithAClearMessage)
{
    const CliRun r =
        cli(dir, expand(GetParam().args, quote(layout), quote(data), quote(dir.path())));
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    const std::string expected = expand(GetParam().err, layout, data, dir.path());
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
    // w.ldf is the target in the cases that combine a missing layout with --write or -o: the
    // failure must come before the target is created.
    EXPECT_FALSE(std::filesystem::exists(dir.file("w.ldf")));
}

// Status 64 goes with a command line that is not understood: a missing argument, an unknown option
// or value, or an option the command does not take. It comes with the usage text. Status 2 goes
// with a well-formed command that cannot be carried out, such as an unreadable file or a record
// type that does not exist. --type 0 counts as no selection, so it gives the same message as
// leaving --type out.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrorTest,
    ::testing::Values(
        ErrorCase{"", 64, "usage:"}, ErrorCase{"frobnicate", 64, "usage:"},
        ErrorCase{"show $L", 64, "usage:"}, ErrorCase{"show $L $D --line x", 64, "usage:"},
        ErrorCase{"show $L $D --bogus 1", 64, "lindrel-cli: unknown option --bogus\nusage:"},
        ErrorCase{"export $L $D --type 1 --format pdf", 64, "usage:"},
        ErrorCase{"show $L $T/none.txt", 2, "Cannot open file $T/none.txt.\n"},
        ErrorCase{"stats $L $D --type 1", 64, "lindrel-cli: --type does not go with stats\nusage:"},
        ErrorCase{"show $L $D --all", 64, "usage:"}, ErrorCase{"fit", 64, "usage:"},
        ErrorCase{"fit $T/none.txt $T", 2, "Cannot open file $T/none.txt.\n"},
        ErrorCase{"filter $L $D --type 3", 2, "Record type 3 does not exist"},
        ErrorCase{"export $L $D --format html", 2,
                  "It is necessary to select a record filter first!\n"},
        ErrorCase{"export $L $D --type 0 --format csv", 2,
                  "It is necessary to select a record filter first!\n"},
        ErrorCase{"sql $L", 2, "It is necessary to select a record filter first!\n"},
        ErrorCase{"sql $L --type 3", 2, "Record type 3 does not exist"},
        ErrorCase{"sql $L --type 1 --dialect oracle", 64, "usage:"},
        ErrorCase{"sql $L $D --type 1", 64, "usage:"},
        ErrorCase{"sql $T/none.ldf --type 1", 2, "Cannot open file $T/none.ldf.\n"},
        ErrorCase{"export $L $D --type 1 --format html -o $T/no/x.html", 2,
                  "Error creating HTML file!\n"},
        ErrorCase{"export $L $D --type 1 --format csv -o $T/no/x.csv", 2,
                  "Error creating CSV file!\n"},
        // A LAYOUT that is not an existing regular file.
        ErrorCase{"layout $T/no.ldf", 2, "Cannot open file $T/no.ldf.\n"},
        ErrorCase{"layout $T/no.ldf --write $T/w.ldf", 2, "Cannot open file $T/no.ldf.\n"},
        ErrorCase{"layout $T", 2, "Cannot open file $T.\n"},
        ErrorCase{"filter $T/no.ldf $D", 2, "Cannot open file $T/no.ldf.\n"},
        ErrorCase{"show /dev/null $D", 2, "Cannot open file /dev/null.\n"},
        ErrorCase{"validate $T $D", 2, "Cannot open file $T.\n"},
        ErrorCase{"validate $T/no.ldf $D --all", 2, "Cannot open file $T/no.ldf.\n"},
        ErrorCase{"stats $T/no.ldf $D", 2, "Cannot open file $T/no.ldf.\n"},
        ErrorCase{"export $T/no.ldf $D --type 1 --format csv", 2, "Cannot open file $T/no.ldf.\n"},
        ErrorCase{"export $T/no.ldf $D --type 1 --format xlsx -o $T/w.ldf", 2,
                  "Cannot open file $T/no.ldf.\n"}));

// The parameter is only the command's arguments, since the expected status and message are the
// same for all of them.
class CliStdoutFaultTest : public CliTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(CliStdoutFaultTest, failedWriteToStandardOutputIsAnError)
{
    const std::string args = expand(GetParam(), quote(layout), quote(data), quote(dir.path()));
    // run() adds its own redirection of standard output, so the one to /dev/full sits inside a
    // nested sh -c, where it applies last. The paths in args are quoted already and the whole line
    // is quoted once more for the inner shell. On Linux every write to /dev/full fails as if the
    // disk were full.
    const CliRun r = lindrel::test::run(
        dir, "sh -c " + quote("exec " + std::string(LINDREL_CLI) + " " + args + " >/dev/full"));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Unable to write to standard output.\n");
}

// Help and version are included because output that is buffered may fail only when it is flushed
// at the end, so every path that prints has to check for it.
INSTANTIATE_TEST_SUITE_P(EveryCommand, CliStdoutFaultTest,
                         ::testing::Values("list $T", "layout $L", "filter $L $D", "show $L $D",
                                           "validate $L $D --type 1",
                                           "export $L $D --type 1 --format csv",
                                           "export $L $D --type 1 --format html", "--help",
                                           "--version"));

struct WriteFault {
    const char* args; // $L, $D and $T as in ErrorCase; the target is $T/old
    const char* err;
};

class CliWriteFaultTest : public CliTest, public ::testing::WithParamInterface<WriteFault> {};

// The disk fills up while a file is written: the file size limit of the
// process stops every write past 512 bytes.
TEST_P(CliWriteFaultTest, leavesTheOldFileAndNoTemporaryFile)
{
    std::string big;
    // Counting from 100 to 399 keeps the Id at three digits. Each record takes 11 bytes with its
    // line end, 3300 in all, so the exports have far more to write than the limit allows.
    for (int i = 100; i < 400; ++i) {
        big += 'D';
        big += std::to_string(i);
        big += "00150\r\n";
    }
    writeFile(data, big);
    // The long LayoutObs value does the same for layout --write, whose output would otherwise
    // depend on the size of a small layout.
    writeFile(layout,
              lindrel::test::ordersLayout("Test") + "LayoutObs=" + std::string(2000, 'x') + "\r\n");
    const std::string target = dir.file("old");
    const std::string old = "[Other]\r\nKeep=1\r\n";
    writeFile(target, old);
    // TMPDIR will point to this empty folder, so temporary files left there can be seen as well as
    // those left next to the target. It is created before the listing is taken, so it appears in
    // both listings.
    const std::string temp = dir.file("tmp");
    std::filesystem::create_directory(temp);
    const std::vector<std::string> before = entries(dir.path());

    // The ignored XFSZ signal is inherited by the command, so a write past the limit returns an
    // error instead of killing the process. The prefix ends in a variable setting and a space,
    // because cli() puts XDG_DATA_HOME and the command right after it.
    const CliRun r =
        cli(dir, expand(GetParam().args, quote(layout), quote(data), quote(dir.path())),
            "trap '' XFSZ; ulimit -f 1; TMPDIR=" + quote(temp) + " ");
    EXPECT_EQ(r.status, 2);
    // The workbook library says what failed on standard error; the last line is ours.
    EXPECT_TRUE(r.err.ends_with(expand(GetParam().err, layout, data, dir.path()))) << r.err;
    EXPECT_EQ(readFile(target), old);
    std::vector<std::string> after = entries(dir.path());
    // run() created these two after the first listing was taken; without removing them the
    // listings could never be equal.
    std::erase(after, "stdout");
    std::erase(after, "stderr");
    EXPECT_EQ(after, before);
    EXPECT_TRUE(entries(temp).empty());
}

INSTANTIATE_TEST_SUITE_P(
    EveryWritePath, CliWriteFaultTest,
    ::testing::Values(
        WriteFault{"layout $L --write $T/old", "Unable to write to $T/old.\n"},
        WriteFault{"export $L $D --type 2 --format html -o $T/old", "Unable to write to $T/old.\n"},
        WriteFault{"export $L $D --type 2 --format csv -o $T/old", "Unable to write to $T/old.\n"},
        WriteFault{"export $L $D --type 2 --format xlsx -o $T/old",
                   "Unable to write to $T/old.\n"}));

TEST_F(CliTest, exportWithAWidthThatIsNotANumberWritesNothing)
{
    std::string text = lindrel::test::ordersLayout("Test");
    // The first match is the header's Title, and 15 is the length of the text replaced. Title is
    // not the condition field, so classification succeeds and the error has to come from the
    // export itself.
    text.replace(text.find("Field002-Size=4"), 15, "Field002-Size=x");
    writeFile(layout, text);
    const std::string target = dir.file("out");
    // The first two cases write to standard output, the other three to a file. In all of them the
    // width must be checked before the first byte is written, or a partial output or an empty
    // target would be left behind.
    for (const char* args : {"--format csv", "--format html", "--format csv -o $T/out",
                             "--format html -o $T/out", "--format xlsx -o $T/out"}) {
        // Only $T occurs in these arguments, so the layout and the data file are passed as empty
        // texts; files() supplies them.
        const CliRun r =
            cli(dir, "export " + files() + " --type 1 " + expand(args, "", "", quote(dir.path())));
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err, "'x' is not a valid integer value.\n") << args;
        EXPECT_EQ(r.out, "") << args;
        EXPECT_FALSE(std::filesystem::exists(target)) << args;
    }
}

TEST_F(CliTest, helpAndVersionGoToStandardOutput)
{
    // "show --help" lacks the files that show needs, which would otherwise be a usage error with
    // status 64. Asking for help takes precedence.
    for (const char* args : {"--help", "-h", "show --help"}) {
        const CliRun r = cli(dir, args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out.rfind("usage:\n", 0), 0u) << args;
        for (const char* command :
             {"list", "layout", "filter", "show", "validate", "stats", "fit", "export", "--version",
              "--type", "--line", "--format", "--write", "--all", "-o"})
            EXPECT_NE(r.out.find(command), std::string::npos) << command;
        EXPECT_EQ(r.err, "");
    }
    for (const char* args : {"--version", "-V"}) {
        const CliRun r = cli(dir, args);
        EXPECT_EQ(r.status, 0) << args;
        EXPECT_EQ(r.out, "lindrel-cli " LINDREL_VERSION "\n") << args;
        EXPECT_EQ(r.err, "");
    }
    // A wrong option prints the usage text too, but on standard error and with status 64, so a
    // script reading standard output does not take it for a result.
    const CliRun r = cli(dir, "--bogus");
    EXPECT_EQ(r.status, 64);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("usage:\n"), std::string::npos);
}

TEST_F(CliTest, badCountInTheLayoutIsAnError)
{
    writeFile(layout, "[Master]\r\nRecordTypeCount=abc\r\n");
    const CliRun r = cli(dir, "layout " + quote(layout));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "'abc' is not a valid integer value.\n");
}

TEST_F(CliTest, sqlRaisesTheConversionErrorOfAWidthThatClassificationOrTheExportReads)
{
    // Detail's Amount is exported; Header's condition field K is read by
    // classification for every line.
    const std::string good = lindrel::test::ordersLayout("Test");
    // Each round breaks one width in a fresh copy of the layout. Field004 exists only in the
    // detail type, so the short search text is enough there; Field001 occurs in both types and
    // needs the record type in front.
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"Field004-Size=5", "Field004-Size=5x"},
          {"RecordType001-Field001-Size=1", "RecordType001-Field001-Size=y"}}) {
        std::string bad = good;
        bad.replace(bad.find(from), from.size(), to);
        writeFile(layout, bad);
        // sql takes no data file, so the error has to come from the layout alone, while the query
        // is being made.
        const CliRun r = cli(dir, "sql " + quote(layout) + " --type 2");
        EXPECT_EQ(r.status, 2);
        // The message quotes the width as it stands after the equals sign: 5x in the first round,
        // y in the second. 5x shows that a number followed by other characters is refused, not
        // read as 5.
        EXPECT_EQ(r.err, "'" + to.substr(to.find('=') + 1) + "' is not a valid integer value.\n");
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(CliTest, sqlNamesTheTableAndColumnAsAsked)
{
    const CliRun r = cli(dir, "sql " + quote(layout) +
                                  " --type 1 --dialect spark --table 'my table' --column value");
    EXPECT_EQ(r.status, 0) << r.err;
    // Only the inner part of the query is compared. The spark dialect puts names in backticks,
    // which is what makes a table name with a space usable, and coalesce reads a null line as an
    // empty one.
    EXPECT_NE(r.out.find("FROM (SELECT coalesce(`value`, '') AS l FROM `my table`) AS t"),
              std::string::npos)
        << r.out;
}

// A file over 4 GiB: lines before and after a sparse stretch of 4.5 GB that
// lies inside one long line. Slow and large (the stretch passes through the
// system's cache), so it runs only when LINDREL_BIG_TESTS=1.
TEST(CliBigFileTest, aFileOverFourGigabytesShowsValidatesAndExports)
{
    const char* big = std::getenv("LINDREL_BIG_TESTS");
    if (!big || std::string(big) != "1")
        GTEST_SKIP() << "set LINDREL_BIG_TESTS=1 to run";
    TempDir dir;
    const std::string layout = dir.file("big.ldf"), data = dir.file("big.txt");
    // A header is 1 + 4 = 5 characters, as is HBIG!, and a detail is 1 + 9 + 10 = 20. The lines
    // written below must keep to these widths.
    writeFile(layout, "[Master]\r\nLayoutTitle=Big\r\nRecordTypeCount=2\r\n"
                      "RecordType001-Description=Header\r\nRecordType001-ConditionField=K\r\n"
                      "RecordType001-ConditionValue=H\r\nRecordType001-FieldCount=2\r\n"
                      "RecordType001-Field001-Name=K\r\nRecordType001-Field001-Size=1\r\n"
                      "RecordType001-Field002-Name=Title\r\nRecordType001-Field002-Size=4\r\n"
                      "RecordType002-Description=Detail\r\nRecordType002-ConditionField=K\r\n"
                      "RecordType002-ConditionValue=D\r\nRecordType002-FieldCount=3\r\n"
                      "RecordType002-Field001-Name=K\r\nRecordType002-Field001-Size=1\r\n"
                      "RecordType002-Field002-Name=Id\r\nRecordType002-Field002-Size=9\r\n"
                      "RecordType002-Field003-Name=Amount\r\nRecordType002-Field003-Type=N\r\n"
                      "RecordType002-Field003-Size=10\r\nRecordType002-Field003-Dec=2\r\n");
    constexpr int kDetails = 100000; // before the stretch, and as many after it
    // Each detail is D, its number in 9 digits and seven times that number in 10 digits, so any
    // record can be checked from its position. With the line end and the terminating zero it needs
    // 23 bytes of the buffer.
    auto details = [](int from, int count) {
        std::string bytes;
        char line[32];
        for (int i = from; i < from + count; ++i) {
            std::snprintf(line, sizeof line, "D%09d%010d\r\n", i, i * 7);
            bytes += line;
        }
        return bytes;
    };
    {
        // The stream lives in a block of its own so that it is flushed and closed before the size
        // is taken and the commands read the file.
        std::ofstream out(data, std::ios::binary);
        out << "HBIG!\r\n" << details(1, kDetails) << 'X';
        // Seeking past the end and then writing leaves a hole that reads as zero bytes, so the X
        // and the stretch form one line without 4.5 GB being written out. The cast comes first so
        // that the product is computed in the wide type and does not overflow an int.
        out.seekp(std::streamoff(4500) * 1000 * 1000, std::ios::cur);
        out << "\r\n" << details(kDetails + 1, kDetails);
    }
    const auto size = std::filesystem::file_size(data);
    // Makes sure that offsets in this file really need more than 32 bits; otherwise the checks
    // below would prove nothing.
    ASSERT_GT(size, uint64_t(1) << 32);
    const std::string files = quote(layout) + " " + quote(data);
    // The details before and after the stretch, plus the header and the long line: 200002.
    const int lines = 2 * kDetails + 2;
    const std::string last = std::to_string(lines);

    CliRun r = cli(dir, "show " + files + " --line " + last);
    EXPECT_EQ(r.status, 0) << r.err;
    // The last line is detail 200000, whose amount is 7 * 200000 = 1400000; with two decimals and
    // ten digits that is 00014000.00.
    EXPECT_EQ(r.out, "Record Type: Detail\nRecord Count: " + last + "/" + last +
                         "\n1\tK:\tD\n2\tId:\t000200000\n3\tAmount:\t00014000.00\n");
    r = cli(dir, "filter " + files + " --type 2");
    EXPECT_EQ(r.status, 0) << r.err;
    // Each detail comes out as 20 characters and a line feed, 21 bytes. The long line matches no
    // type and must not appear.
    EXPECT_EQ(r.out.size(), size_t(2 * kDetails) * 21);
    EXPECT_EQ(r.out.substr(r.out.size() - 21), "D0002000000001400000\n");

    // The long line counts as the first record type, of the wrong length.
    r = cli(dir, "validate " + files);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Incorrect length at record " + std::to_string(kDetails + 2) + "\n");
    r = cli(dir, "validate " + files + " --type 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "All records are OK!\n");

    const std::string csv = dir.file("details.csv");
    r = cli(dir, "export " + files + " --type 2 --format csv -o " + quote(csv));
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string exported = readFile(csv);
    // One row for each detail and one for the column names.
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 2 * kDetails + 1);
    // The search starts before the final line feed, so it finds the end of the row before the
    // last; one further is where the last row begins.
    const size_t lastRow = exported.rfind('\n', exported.size() - 2) + 1;
    EXPECT_EQ(exported.substr(lastRow), "D,000200000,0001400000\n");
}

// The bundled mainframe sample: its EBCDIC V records fit the layout made from
// its copybook, record by record, and read as the script that wrote them
// meant them.
TEST(MainframeSample, recordsFitTheirLayoutAndReadAsWritten)
{
    TempDir dir;
    // The layout is taken from the folder of the built program and the data from the samples
    // folder, so this also shows that the two bundled files belong together.
    const std::string files =
        quote(LINDREL_BIN_DIR "/accounts.ldf") + " " + quote(LINDREL_SAMPLES_DIR "/accounts.dat");
    CliRun r = cli(dir, "list");
    EXPECT_NE(r.out.find("Customer accounts (EBCDIC)\t" LINDREL_BIN_DIR "/accounts.ldf\n"),
              std::string::npos)
        << r.out;
    r = cli(dir, "validate " + files + " --all");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "All records are OK!\n");
    r = cli(dir, "stats " + files);
    EXPECT_EQ(r.status, 0) << r.err;
    // The four counts add up to the total: 1 + 60 + 204 + 1 = 266. A fit of 100.0 with nothing
    // unmatched means every record was recognised and has the length its type demands.
    EXPECT_EQ(r.out, "record-type\t1\tHEADER-DATA\t1\t0\n"
                     "record-type\t2\tCUSTOMER-DATA\t60\t0\n"
                     "record-type\t3\tTRANSACTION-DATA\t204\t0\n"
                     "record-type\t4\tTRAILER-DATA\t1\t0\n"
                     "unmatched\t0\ntotal\t266\nfit\t100.0\n");
    // The trailer is the last record and carries counts of its own. Its 60 customers and 204
    // transactions agree with what stats counted above, which checks that its numeric fields are
    // decoded correctly.
    r = cli(dir, "show " + files + " --line 266");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Record Type: TRAILER-DATA\nRecord Count: 266/266\n1\tREC-TYPE:\tZ\n"
                     "2\tCUSTOMER-COUNT:\t60\n3\tTXN-COUNT:\t204\n4\tTOTAL-BALANCE:\t2562517.71\n");
}

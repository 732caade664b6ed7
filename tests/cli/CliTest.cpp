#include "cli/CliRun.h"

#include <filesystem>
#include <gtest/gtest.h>

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        writeFile(layout, lindrel::test::ordersLayout("Test"));
        writeFile(data, "HTEST\r\nD00100150\r\nD002,\"x\"\r\nD003\r\n");
    }
    TempDir dir;
    std::string layout = dir.file("t.ldf");
    std::string data = dir.file("d.txt");
    std::string files() const { return quote(layout) + " " + quote(data); }
};

} // namespace

TEST_F(CliTest, listShowsTitleAndPathOfEachLayout)
{
    const CliRun r = cli(dir, "list " + quote(dir.path()));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "Test\t" + layout + "\n");
}

TEST_F(CliTest, listDefaultsToTheExecutablesFolderThenTheUsersLayouts)
{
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
    ASSERT_GE(r.out.size(), mine.size());
    EXPECT_EQ(r.out.substr(r.out.size() - mine.size()), mine) << r.out;
    EXPECT_EQ(cli(dir, "list " + quote(user)).out, mine);
}

TEST_F(CliTest, layoutPrintsOneItemALineAndWritesThroughTheWriter)
{
    CliRun r = cli(dir, "layout " + quote(layout));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.substr(0, r.out.find("field\t1\t2")),
              "title\tTest\ndescription\tFor tests\ndefault-data-file\t\n"
              "record-type\t1\tHeader\tK\tH\nfield\t1\t1\tK\t\t1\t\t\n");
    EXPECT_NE(r.out.find("field\t2\t4\tAmount\tN\t5\t2\t\n"), std::string::npos);

    const std::string copy = dir.file("copy.ldf");
    writeFile(copy, "[Keep]\r\nA=1\r\n");
    r = cli(dir, "layout " + quote(layout) + " --write " + quote(copy));
    EXPECT_EQ(r.status, 0);
    const std::string written = readFile(copy);
    EXPECT_EQ(written.rfind("[Keep]\r\nA=1\r\n[Master]\r\nLayoutTitle=Test\r\n", 0), 0u);
    EXPECT_EQ(cli(dir, "layout " + quote(copy)).out, cli(dir, "layout " + quote(layout)).out);
}

TEST_F(CliTest, filterPrintsThePanesLines)
{
    CliRun r = cli(dir, "filter " + files() + " --type 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "D00100150\nD002,\"x\"\nD003\n");
    EXPECT_EQ(cli(dir, "filter " + files()).out, "HTEST\nD00100150\nD002,\"x\"\nD003\n");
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
    EXPECT_EQ(r.out.substr(0, r.out.find('\n', 20) + 1),
              "Record Type: Header\nRecord Count: 4/3\n");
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
    CliRun r = cli(dir, "validate " + files() + " --type 1");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "All records are OK!\n");
    // The detail record type has a blank width, which validation cannot measure.
    r = cli(dir, "validate " + files());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "'' is not a valid integer value.\n");
    writeFile(data, "HTEST\r\nHTOOLONG\r\n");
    r = cli(dir, "validate " + files());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Incorrect length at record 2\n");
}

TEST_F(CliTest, exportWritesHtmlAndCsv)
{
    CliRun r = cli(dir, "export " + files() + " --type 2 --format csv");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "K,Id,Amount\nD,001,00150\nD,002,\",\"\"x\"\"\"\nD,003,\n");
    const std::string html = dir.file("out.html");
    r = cli(dir, "export " + files() + " --type 1 --format html -o " + quote(html));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(readFile(html),
              "<table border=1>\r\n<tr><td>K<td>Title\r\n<tr><td>H<td>TEST\r\n</table>\r\n");
}

struct ErrorCase {
    const char* args; // $L and $D stand for the layout and the data file
    int status;
    const char* err;
};

class CliErrorTest : public CliTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(CliErrorTest, failsWithAClearMessage)
{
    std::string args = GetParam().args;
    for (auto [from, to] : {std::pair<std::string, std::string>{"$L", quote(layout)},
                            {"$D", quote(data)},
                            {"$T", quote(dir.path())}}) {
        for (size_t at; (at = args.find(from)) != std::string::npos;)
            args.replace(at, 2, to);
    }
    const CliRun r = cli(dir, args);
    EXPECT_EQ(r.status, GetParam().status) << r.err;
    std::string expected = GetParam().err;
    for (size_t at; (at = expected.find("$T")) != std::string::npos;)
        expected.replace(at, 2, dir.path());
    EXPECT_NE(r.err.find(expected), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CliErrorTest,
    ::testing::Values(ErrorCase{"", 64, "usage:"}, ErrorCase{"frobnicate", 64, "usage:"},
                      ErrorCase{"show $L", 64, "usage:"},
                      ErrorCase{"show $L $D --line x", 64, "usage:"},
                      ErrorCase{"show $L $D --bogus 1", 64, "usage:"},
                      ErrorCase{"export $L $D --type 1 --format pdf", 64, "usage:"},
                      ErrorCase{"show $L $T/none.txt", 2, "Cannot open file $T/none.txt.\n"},
                      ErrorCase{"filter $L $D --type 3", 2, "Record type 3 does not exist"},
                      ErrorCase{"export $L $D --format html", 2,
                                "It is necessary to select a record filter first!\n"},
                      ErrorCase{"export $L $D --type 0 --format csv", 2,
                                "It is necessary to select a record filter first!\n"},
                      ErrorCase{"sql $L", 2, "It is necessary to select a record filter first!\n"},
                      ErrorCase{"sql $L --type 3", 2, "Record type 3 does not exist"},
                      ErrorCase{"sql $L --type 1 --dialect oracle", 64, "usage:"},
                      ErrorCase{"sql $L $D --type 1", 64, "usage:"},
                      ErrorCase{"sql $T/none.ldf --type 1", 2, "Record type 1 does not exist"},
                      ErrorCase{"export $L $D --type 1 --format html -o $T/no/x.html", 2,
                                "Error creating HTML file!\n"},
                      ErrorCase{"export $L $D --type 1 --format csv -o $T/no/x.csv", 2,
                                "Error creating CSV file!\n"}));

TEST_F(CliTest, failedWriteToStandardOutputIsAnError)
{
    const std::string err = dir.file("err");
    const std::string cmd = std::string(LINDREL_CLI) + " export " + files() +
                            " --type 1 --format csv >/dev/full 2>" + quote(err);
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(readFile(err), "Unable to write to standard output.\n");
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
    for (const auto& [from, to] :
         {std::pair<std::string, std::string>{"Field004-Size=5", "Field004-Size=5x"},
          {"RecordType001-Field001-Size=1", "RecordType001-Field001-Size=y"}}) {
        std::string bad = good;
        bad.replace(bad.find(from), from.size(), to);
        writeFile(layout, bad);
        const CliRun r = cli(dir, "sql " + quote(layout) + " --type 2");
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, "'" + to.substr(to.find('=') + 1) + "' is not a valid integer value.\n");
        EXPECT_TRUE(r.out.empty());
    }
}

TEST_F(CliTest, sqlNamesTheTableAndColumnAsAsked)
{
    const CliRun r = cli(dir, "sql " + quote(layout) +
                                  " --type 1 --dialect spark --table 'my table' --column value");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("FROM (SELECT coalesce(`value`, '') AS l FROM `my table`) AS t"),
              std::string::npos)
        << r.out;
}

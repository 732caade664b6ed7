// SPDX-License-Identifier: Apache-2.0
#include "cli/CliRun.h"

#include <gtest/gtest.h>

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::quote;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Detail records (K 1, Id 3, Amount 5 with 2 decimals, Stamp 4), recognised by D.
const char* const kDetailLayout =
    "[Master]\r\nLayoutTitle=Details\r\nRecordTypeCount=1\r\n"
    "RecordType001-Description=Detail\r\nRecordType001-ConditionField=K\r\n"
    "RecordType001-ConditionValue=D\r\nRecordType001-FieldCount=4\r\n"
    "RecordType001-Field001-Name=K\r\nRecordType001-Field001-Size=1\r\n"
    "RecordType001-Field002-Name=Id\r\nRecordType001-Field002-Type=N\r\n"
    "RecordType001-Field002-Size=3\r\nRecordType001-Field002-Dec=0\r\n"
    "RecordType001-Field003-Name=Amount\r\nRecordType001-Field003-Type=N\r\n"
    "RecordType001-Field003-Size=5\r\nRecordType001-Field003-Dec=2\r\n"
    "RecordType001-Field004-Name=Stamp\r\nRecordType001-Field004-Size=4\r\n";

// One command line and its answer. The test writes newData, adds the options to the command and
// compares the exit status and standard output in full.
struct CompareCase {
    const char* name;
    std::string newData; // against "D00100125T1\nD00200300T1\n"
    // Goes to the shell as it stands, so a value with blanks or < needs quotes of its own, as in
    // --where 'Amount < 2'.
    std::string options;
    int status;
    std::string out;
    // Compared up to its own length, so what standard error says after it goes unchecked.
    std::string err;
};

// `dir` is declared first because members are initialised in order and the paths are made from it.
// The new file is left to the test, as it differs from case to case.
class CompareCli : public testing::TestWithParam<CompareCase> {
  protected:
    void SetUp() override
    {
        writeFile(layout, kDetailLayout);
        // CR LF here but LF alone in the new files: sameIs0 still counts 2 same records, so line
        // ends make no difference. The records stop after 2 of Stamp's 4 characters.
        writeFile(oldData, "D00100125T1\r\nD00200300T1\r\n");
    }
    TempDir dir;
    std::string layout = dir.file("d.ldf");
    std::string oldData = dir.file("old.txt");
    std::string newData = dir.file("new.txt");
};

TEST_P(CompareCli, answersByOutputAndExitStatus)
{
    const CompareCase& c = GetParam();
    writeFile(newData, c.newData);
    const CliRun r = cli(dir, "compare " + quote(layout) + " " + quote(oldData) + " " +
                                  quote(newData) + " " + c.options);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
}

// Status 0 means no difference, 1 a difference, 2 a refused compare and 64 a wrong command line.
// In differentIs1 the key pairs records whatever their order: old record 2 and new record 1 are
// both 002 and differ in Stamp, 001 is the same though it moved, and 003 is inserted. In
// whereLeavesRecordsOut Amount 00300 is 3.00, so 002 is out on both sides and its new Stamp goes
// unseen.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CompareCli,
    testing::Values(CompareCase{"sameIs0", "D00100125T1\nD00200300T1\n", "", 0,
                                "2 same, 0 changed, 0 inserted, 0 deleted\n", ""},
                    CompareCase{"differentIs1", "D00200300T2\nD00100125T1\nD00300001T1\n",
                                "--type 1 --key Id", 1,
                                "changed 2 1 Detail\n  Stamp: T1 -> T2\ninserted 3 Detail\n"
                                "1 same, 1 changed, 1 inserted, 0 deleted\n",
                                ""},
                    CompareCase{"ignoredFieldsMakeNoDifference", "D00100125T1\nD00200300T2\n",
                                "--ignore Stamp", 0, "2 same, 0 changed, 0 inserted, 0 deleted\n",
                                ""},
                    CompareCase{"jsonLines", "D00100125T1\n", "--format jsonl", 1,
                                "{\"kind\":\"deleted\",\"old\":2,\"type\":\"Detail\"}\n"
                                "{\"same\":1,\"changed\":0,\"inserted\":0,\"deleted\":1}\n",
                                ""},
                    CompareCase{"aRefusalIs2", "", "--key Code --type 1", 2, "",
                                "Record type 1 of the old layout has no field Code.\n"},
                    CompareCase{"aKeyNeedsARecordType", "", "--key Id", 2, "",
                                "A compare by key needs a record type (--type K)\n"},
                    CompareCase{"aBadFormatIsAUsageError", "", "--format csv", 64, "",
                                "lindrel-cli: --format takes text or jsonl\n"},
                    // Only the records the expression selects take part.
                    CompareCase{"whereLeavesRecordsOut", "D00200300T2\nD00100125T1\n",
                                "--type 1 --key Id --where 'Amount < 2'", 0,
                                "1 same, 0 changed, 0 inserted, 0 deleted\n", ""},
                    CompareCase{"whereNamesAFieldOfTheLayout", "", "--where 'Cost > 1'", 2, "",
                                "No field \"Cost\" in the layout"}),
    [](const testing::TestParamInfo<CompareCase>& testInfo) {
        // gtest makes this part of the test's name, so it must be unique and hold no blanks or
        // punctuation.
        return std::string(testInfo.param.name);
    });

// Status 2 keeps a file that cannot be opened apart from 1, which says that the files differ.
TEST(CompareCliFiles, aMissingFileIs2)
{
    TempDir dir;
    writeFile(dir.file("d.ldf"), kDetailLayout);
    writeFile(dir.file("old.txt"), "D00100125T1\n");
    const CliRun r = cli(dir, "compare " + quote(dir.file("d.ldf")) + " " +
                                  quote(dir.file("old.txt")) + " " + quote(dir.file("none.txt")));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Cannot open file " + dir.file("none.txt") + ".\n");
    EXPECT_EQ(r.out, "");
}

// Fields are paired by name. Stamp and Note have the same place and size, but each is in one
// layout alone, so they are listed and not compared: T1 against xx still gives 1 same and status
// 0.
TEST(CompareCliFiles, newLayoutReadsTheNewFileAndListsFieldsOfOneSide)
{
    TempDir dir;
    writeFile(dir.file("d.ldf"), kDetailLayout);
    // The same records without Stamp, and a Note of their own.
    std::string other = kDetailLayout;
    // 10 is the length of "Name=Stamp", which occurs once in the layout; the field keeps its
    // number and size.
    other.replace(other.find("Name=Stamp"), 10, "Name=Note");
    writeFile(dir.file("n.ldf"), other);
    writeFile(dir.file("old.txt"), "D00100125T1\n");
    writeFile(dir.file("new.txt"), "D00100125xx\n");
    const CliRun r =
        cli(dir, "compare " + quote(dir.file("d.ldf")) + " " + quote(dir.file("old.txt")) + " " +
                     quote(dir.file("new.txt")) + " --new-layout " + quote(dir.file("n.ldf")));
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "only in old: Stamp\nonly in new: Note\n"
                     "1 same, 0 changed, 0 inserted, 0 deleted\n");
}

} // namespace

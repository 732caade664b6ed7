// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "os/AtomicFile.h"
#include "text/Error.h"

#include <filesystem>
#include <gtest/gtest.h>

using namespace lindrel;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Takes layouts to disk with writeLayout and back with readLayout, which accepts a path or a
// parsed IniFile. The writer tests look at the file's text and often read it again, while most
// reader tests parse text in memory through readText. Reading reports a bad count in the result's
// error and keeps what it had read up to there; writing reports failure by throwing Error. A
// layout is stored as numbered keys in [Master], and the counts decide how many of them are read.
LayoutReadResult readText(const std::string& text)
{
    return readLayout(IniFile::fromText(text));
}

// The layout most writer tests start from. Its title has outer spaces so that trimming shows, and
// its second field has no description so that an empty value is written.
Layout salesLayout()
{
    Layout l;
    l.title = "  Sales export ";
    l.description = "Daily sales lines";
    l.defaultDataFile = "/data/sales.txt";
    RecordType rt;
    rt.description = "Sale";
    rt.conditionField = "Kind";
    rt.conditionValue = "S";
    // A field row is filled by position: name, type, width, decimals, description, and then, where
    // given, the picture.
    rt.fields = {{"Kind", "C", "1", "", "Record kind"}, {"Amount", "N", "10", "2", ""}};
    l.recordTypes.push_back(rt);
    return l;
}

} // namespace

TEST(LayoutWriter, writesTheKeysInOrderWithCrLf)
{
    TempDir dir;
    const std::string path = dir.file("sales.ldf");
    writeLayout(path, salesLayout());
    // Record types and fields are numbered from 1 and padded to three digits. These keys are
    // written even when empty, as Dec and Obs show.
    EXPECT_EQ(readFile(path), "[Master]\r\n"
                              "LayoutTitle=Sales export\r\n"
                              "LayoutDescription=Daily sales lines\r\n"
                              "DefaultDataFile=/data/sales.txt\r\n"
                              "RecordTypeCount=1\r\n"
                              "RecordType001-Description=Sale\r\n"
                              "RecordType001-ConditionField=Kind\r\n"
                              "RecordType001-ConditionValue=S\r\n"
                              "RecordType001-FieldCount=2\r\n"
                              "RecordType001-Field001-Name=Kind\r\n"
                              "RecordType001-Field001-Type=C\r\n"
                              "RecordType001-Field001-Size=1\r\n"
                              "RecordType001-Field001-Dec=\r\n"
                              "RecordType001-Field001-Obs=Record kind\r\n"
                              "RecordType001-Field002-Name=Amount\r\n"
                              "RecordType001-Field002-Type=N\r\n"
                              "RecordType001-Field002-Size=10\r\n"
                              "RecordType001-Field002-Dec=2\r\n"
                              "RecordType001-Field002-Obs=\r\n");
}

TEST(LayoutWriter, writesRecordFormatAndPictureKeysOnlyWhenSetAndReadsThemBack)
{
    TempDir dir;
    const std::string path = dir.file("host.ldf");
    Layout l = salesLayout();
    l.encoding = "cp037";
    l.recordFormat = "F";
    l.recordLength = "11";
    l.recordTypes[0].fields[1].picture = "S9(9)V99 COMP-3";
    l.recordTypes[0].fields[1].dependsOn = "COUNT 2";
    writeLayout(path, l);
    const std::string text = readFile(path);
    // The optional header keys stand between DefaultDataFile and RecordTypeCount; this one search
    // checks both their values and their place.
    EXPECT_NE(text.find("DefaultDataFile=/data/sales.txt\r\n"
                        "Encoding=cp037\r\n"
                        "RecordFormat=F\r\n"
                        "RecordLength=11\r\n"
                        "RecordTypeCount=1\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Field002-Obs=\r\n"
                        "RecordType001-Field002-Picture=S9(9)V99 COMP-3\r\n"
                        "RecordType001-Field002-DependsOn=COUNT 2\r\n"),
              std::string::npos)
        << text;
    // An optional key that is not set is left out altogether, unlike Dec or Obs, which would stand
    // there with an empty value.
    EXPECT_EQ(text.find("RdwByteOrder"), std::string::npos);
    EXPECT_EQ(text.find("Field001-Picture"), std::string::npos);

    const LayoutReadResult r = readLayout(path);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.layout.encoding, "cp037");
    EXPECT_EQ(r.layout.recordFormat, "F");
    EXPECT_EQ(r.layout.recordLength, "11");
    EXPECT_EQ(r.layout.rdwByteOrder, "");
    EXPECT_EQ(r.layout.recordTypes[0].fields[1].picture, "S9(9)V99 COMP-3");
    EXPECT_EQ(r.layout.recordTypes[0].fields[1].dependsOn, "COUNT 2");
    // A key that is absent reads back as an empty string, so leaving it out loses nothing.
    EXPECT_EQ(r.layout.recordTypes[0].fields[0].picture, "");
}

// Each row's Type, Size and Dec as the layout holds them, its picture, and
// the Type, Size and Dec the writer writes.
struct PictureRowCase {
    FieldRow row;
    const char* written; // "<Type>|<Size>|<Dec>"
};

// A readable picture overrides the row's own type, size and decimals in the file, and the size is
// the storage in bytes. S9(7)V99 COMP-3 packs nine digits and a sign, ten half bytes, into 5. In
// +9(8).99 the sign, eight digits, the point and two digits make 12. P positions take no storage
// but move the decimal point: SVPP9(3) stores 3 digits with 2 + 3 = 5 decimals, and 9(3)PP stores
// 3 with none.
TEST(LayoutWriter, writesSizeTypeAndDecOfTheFieldsPicture)
{
    const PictureRowCase cases[] = {
        {{"Name", "N", "3", "1", "", "X(10)"}, "C|10|"},
        {{"Amount", "", "", "", "", "S9(7)V99 COMP-3"}, "N|5|2"},
        {{"Count", "C", "9", "", "", "PIC S9(4) COMP"}, "N|2|0"},
        {{"Big", "N", "3", "2", "", "9(3)PP"}, "N|3|0"},
        {{"Small", "N", "3", "", "", "SVPP9(3)"}, "N|3|5"},
        {{"Rate", "N", "4", "2", "", "COMP-2"}, "N|8|"},
        {{"Printed", "C", "1", "", "", "+9(8).99"}, "N|12|2"},
        {{"Signed", "N", "5", "", "", "S9(4) SIGN LEADING SEPARATE"}, "N|5|0"},
        // A picture that cannot be read, and no picture: as the row holds them.
        {{"Odd", "C", "7", "", "", "X("}, "C|7|"},
        {{"Plain", "N", "6", "1", ""}, "N|6|1"},
    };
    Layout l = salesLayout();
    // The two sample fields must go, as the loop further down pairs field j of the file with case
    // j.
    l.recordTypes[0].fields.clear();
    for (const PictureRowCase& c : cases)
        l.recordTypes[0].fields.push_back(c.row);
    TempDir dir;
    const std::string path = dir.file("pictures.ldf");
    writeLayout(path, l);
    const LayoutReadResult r = readLayout(path);
    ASSERT_TRUE(r.error.empty()) << r.error;
    ASSERT_EQ(r.layout.recordTypes[0].fields.size(), std::size(cases));
    for (size_t j = 0; j < std::size(cases); ++j) {
        const FieldRow& f = r.layout.recordTypes[0].fields[j];
        EXPECT_EQ(f.type + "|" + f.width + "|" + f.decimals, cases[j].written) << f.name;
        // The picture itself is stored as typed, with its PIC prefix if it has one, and even when
        // it cannot be read.
        EXPECT_EQ(f.picture, cases[j].row.picture) << f.name;
    }
}

TEST(LayoutWriter, emptyLayoutIsTheFourHeaderKeysAndReadsBackEmpty)
{
    TempDir dir;
    const std::string path = dir.file("empty.ldf");
    writeLayout(path, Layout{});
    // Only the keys that are written whether set or not appear here; a count of 0 means that no
    // record type keys follow.
    EXPECT_EQ(readFile(path), "[Master]\r\nLayoutTitle=\r\nLayoutDescription=\r\n"
                              "DefaultDataFile=\r\nRecordTypeCount=0\r\n");
    const LayoutReadResult r = readLayout(path);
    EXPECT_TRUE(r.error.empty());
    EXPECT_TRUE(r.layout.recordTypes.empty());
}

TEST(LayoutWriter, numbersThe1000thFieldWithFourDigits)
{
    TempDir dir;
    Layout l;
    l.recordTypes.resize(1);
    l.recordTypes[0].fields.resize(1000);
    l.recordTypes[0].fields[999].name = "Last";
    const std::string path = dir.file("big.ldf");
    writeLayout(path, l);
    // Three digits are a minimum width and not a limit, so 999 is followed by 1000. The line
    // breaks around the text make sure that a whole line is matched.
    EXPECT_NE(readFile(path).find("\r\nRecordType001-Field999-Name=\r\n"), std::string::npos);
    EXPECT_NE(readFile(path).find("\r\nRecordType001-Field1000-Name=Last\r\n"), std::string::npos);
}

TEST(LayoutWriter, trimsHeaderAndConditionTextsButNotFieldCells)
{
    TempDir dir;
    Layout l;
    l.title = "\t T \t";
    l.recordTypes.resize(1);
    l.recordTypes[0].description = " D ";
    l.recordTypes[0].conditionValue = " V ";
    // The spaces in the cells reach the file as they are. They do not survive a reading, since the
    // reader trims the values it gets.
    l.recordTypes[0].fields = {{" Name ", "C", " 3", "", " obs "}};
    const std::string path = dir.file("t.ldf");
    writeLayout(path, l);
    const std::string text = readFile(path);
    EXPECT_NE(text.find("LayoutTitle=T\r\n"), std::string::npos);
    EXPECT_NE(text.find("-Description=D\r\n"), std::string::npos);
    EXPECT_NE(text.find("-ConditionValue=V\r\n"), std::string::npos);
    EXPECT_NE(text.find("-Name= Name \r\n"), std::string::npos);
    EXPECT_NE(text.find("-Obs= obs \r\n"), std::string::npos);
}

TEST(LayoutWriter, neverWritesALineBreakInsideAValue)
{
    TempDir dir;
    Layout l = salesLayout();
    // Written as it stands, this text would put a line RecordTypeCount=9 ahead of the real count.
    // The first of two equal keys wins when reading, so the layout would come back with nine
    // record types.
    l.description = "two\r\nRecordTypeCount=9";
    // The length is given because a string built from the bare literal would end at the zero byte.
    l.recordTypes[0].fields[1].description = std::string("a\nb\0c", 5);
    const std::string path = dir.file("inject.ldf");
    writeLayout(path, l);
    const std::string text = readFile(path);
    // Each CR and each LF becomes a space of its own, hence two spaces here; the zero byte below
    // is replaced the same way.
    EXPECT_NE(text.find("LayoutDescription=two  RecordTypeCount=9\r\n"), std::string::npos);
    EXPECT_NE(text.find("-Obs=a b c\r\n"), std::string::npos);
    EXPECT_EQ(readLayout(path).layout.recordTypes.size(), 1u);
}

TEST(LayoutWriter, keepsOtherSectionsAndDropsKeysOfRemovedRecordTypes)
{
    TempDir dir;
    const std::string path = dir.file("a.ldf");
    writeFile(
        path,
        "[Notes]\r\nWho=me\r\n[Master]\r\nRecordTypeCount=2\r\nRecordType002-Description=Old\r\n");
    // The sample has one record type where the old file had two. The whole [Master] section is
    // replaced, not merged, or the old RecordType002 key would linger.
    writeLayout(path, salesLayout());
    const std::string text = readFile(path);
    // Searching backwards from position 0 can only match at the start of the text, so this checks
    // how the file begins.
    EXPECT_EQ(text.rfind("[Notes]\r\nWho=me\r\n[Master]\r\n", 0), 0u);
    EXPECT_EQ(text.find("RecordType002"), std::string::npos);
}

TEST(LayoutWriter, failedReplaceLeavesTheOldFileByteIdentical)
{
    TempDir dir;
    const std::string path = dir.file("keep.ldf");
    const std::string old = "[Master]\r\nLayoutTitle=Old\r\n[Other]\r\nX=1\r\n";
    writeFile(path, old);
    // The limit is static and stays in force for later writes in the process, so both ways out of
    // the try block set it back.
    AtomicFile::failWritesAfterForTesting(10);
    try {
        writeLayout(path, salesLayout());
        // The reset comes before FAIL, which returns from the test at once.
        AtomicFile::failWritesAfterForTesting(SIZE_MAX);
        FAIL() << "the write did not fail";
    } catch (const Error& e) {
        AtomicFile::failWritesAfterForTesting(SIZE_MAX);
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
    }
    // The old file is intact although the write broke off partway, and the count below shows that
    // no temporary file stayed beside it.
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

TEST(LayoutWriter, refusesToDropTheSectionsOfAnOldFileItCannotRead)
{
    TempDir dir;
    const std::string path = dir.file("folder.ldf");
    std::filesystem::create_directory(path);
    // A folder stands at the path, so there is no old text whose other sections could be carried
    // over. The writer throws and leaves the folder where it is.
    EXPECT_THROW(writeLayout(path, salesLayout()), Error);
    EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST(LayoutReader, roundTripsThroughTheWriter)
{
    TempDir dir;
    const std::string path = dir.file("rt.ldf");
    Layout l = salesLayout();
    // The members are description, condition field, condition value and fields. Width and decimals
    // are plain text in a layout, so "x" and "y" are kept although they are not numbers.
    l.recordTypes.push_back({"Second", "", "", {{"A", "", "x", "y", "z"}}});
    writeLayout(path, l);
    const LayoutReadResult r = readLayout(path);
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_EQ(r.layout.title, "Sales export");
    ASSERT_EQ(r.layout.recordTypes.size(), 2u);
    EXPECT_EQ(r.layout.recordTypes[0].fields[1].width, "10");
    EXPECT_EQ(r.layout.recordTypes[0].conditionField, "Kind");
    // No condition field chosen: the first field becomes it.
    EXPECT_EQ(r.layout.recordTypes[1].conditionField, "A");
    EXPECT_EQ(r.layout.recordTypes[1].fields[0].decimals, "y");
}

TEST(LayoutReader, missingKeysGiveEmptyRecordTypesAndExtraKeysAreIgnored)
{
    // The counts rule: Field003 lies beyond a field count of 2 and RecordType004 beyond a record
    // type count of 3, so both are ignored. Field002 has no keys at all and still gets an empty
    // row.
    const LayoutReadResult r = readText("[master]\nrecordtypecount=3\n"
                                        "RECORDTYPE001-FIELDCOUNT=2\n"
                                        "RecordType001-Field001-Name= A \n"
                                        "RecordType001-Field003-Name=C\n"
                                        "RecordType004-Description=Ignored\n");
    ASSERT_TRUE(r.error.empty());
    ASSERT_EQ(r.layout.recordTypes.size(), 3u);
    ASSERT_EQ(r.layout.recordTypes[0].fields.size(), 2u);
    EXPECT_EQ(r.layout.recordTypes[0].fields[0].name, "A");
    // A missing FieldCount counts as zero and gives no rows.
    EXPECT_TRUE(r.layout.recordTypes[1].fields.empty());
    EXPECT_EQ(r.layout.recordTypes[2].description, "");
    // With no fields there is no first row that could become the condition field.
    EXPECT_EQ(r.layout.recordTypes[2].conditionField, "");
}

TEST(LayoutReader, loadsMoreThanTenRecordTypesAndTreatsNegativeCountsAsNone)
{
    EXPECT_EQ(readText("[Master]\nRecordTypeCount=12\n").layout.recordTypes.size(), 12u);
    // A negative count is taken as zero, for record types here and for fields below.
    EXPECT_TRUE(readText("[Master]\nRecordTypeCount=-4\n").layout.recordTypes.empty());
    const LayoutReadResult r =
        readText("[Master]\nRecordTypeCount=1\nRecordType001-FieldCount=-1\n");
    ASSERT_EQ(r.layout.recordTypes.size(), 1u);
    EXPECT_TRUE(r.layout.recordTypes[0].fields.empty());
}

TEST(LayoutReader, conditionFieldIsTheLastRowWithTheStoredNameElseTheFirst)
{
    const char* base = "[Master]\nRecordTypeCount=1\nRecordType001-FieldCount=3\n"
                       "RecordType001-Field001-Name=CODE\nRecordType001-Field001-Obs=1\n"
                       "RecordType001-Field002-Name=NAME\n"
                       "RecordType001-Field003-Name=CODE\nRecordType001-Field003-Obs=3\n";
    // Gives the zero-based row that restoreConditionRow finds for a stored name among the three
    // fields, two of which are called CODE.
    auto rowOf = [&](const std::string& stored) {
        const LayoutReadResult r =
            readText(std::string(base) + "RecordType001-ConditionField=" + stored + "\n");
        return restoreConditionRow(r.layout.recordTypes[0].fields, stored);
    };
    // CODE stands in rows 0 and 2, and the last one wins.
    EXPECT_EQ(rowOf("CODE"), 2);
    EXPECT_EQ(rowOf("NAME"), 1);
    // Field names are compared with their case, unlike the keys of the file, so "name" matches no
    // row and the first row is taken.
    EXPECT_EQ(rowOf("name"), 0);
    EXPECT_EQ(rowOf(""), 0);
    // With no rows at all there is nothing to fall back on, and the result is -1.
    EXPECT_EQ(restoreConditionRow({}, "CODE"), -1);
}

// In a layout of mainframe records, a record type stored with no condition
// field takes the records left and keeps none chosen; a layout of text lines
// makes its first row the condition field, as before.
TEST(LayoutReader, noConditionFieldTakesOtherRecordsOnlyInMainframeLayouts)
{
    // The second record type's condition field is a single space, which is trimmed away and counts
    // as none.
    const std::string types = "RecordTypeCount=2\n"
                              "RecordType001-ConditionField=KIND\nRecordType001-ConditionValue=H\n"
                              "RecordType001-FieldCount=1\nRecordType001-Field001-Name=KIND\n"
                              "RecordType002-ConditionField= \nRecordType002-FieldCount=2\n"
                              "RecordType002-Field001-Name=ID\nRecordType002-Field002-Name=NAME\n";
    struct Case {
        const char* keys;
        int row;
        const char* field;
        bool takesOthers;
    };
    // An encoding of cp037 or a record format of V makes the layout one of mainframe records; a
    // record length alone does not. Row -1 with an empty name means that no condition field is
    // chosen.
    for (const Case& c :
         {Case{"", 0, "ID", false}, Case{"Encoding=cp037\n", -1, "", true},
          Case{"RecordFormat=V\n", -1, "", true}, Case{"RecordLength=10\n", 0, "ID", false}}) {
        const LayoutReadResult r = readText("[Master]\n" + std::string(c.keys) + types);
        ASSERT_EQ(r.layout.recordTypes.size(), 2u) << c.keys;
        const RecordType& chosen = r.layout.recordTypes[0];
        EXPECT_EQ(chosen.conditionField, "KIND") << c.keys;
        EXPECT_FALSE(chosen.takesOtherRecords) << c.keys;
        const RecordType& rest = r.layout.recordTypes[1];
        EXPECT_EQ(rest.conditionRow, c.row) << c.keys;
        EXPECT_EQ(rest.conditionField, c.field) << c.keys;
        EXPECT_EQ(rest.takesOtherRecords, c.takesOthers) << c.keys;
    }

    // Written back, it is still without a condition field.
    TempDir dir;
    const std::string path = dir.file("rest.ldf");
    // The Encoding key has to be written back as well, because the last check needs it to read the
    // empty condition field as taking the other records.
    writeLayout(path, readText("[Master]\nEncoding=cp037\n" + types).layout);
    EXPECT_NE(readFile(path).find("RecordType002-ConditionField=\r\n"), std::string::npos);
    EXPECT_TRUE(readLayout(path).layout.recordTypes[1].takesOtherRecords);
}

TEST(LayoutReader, badCountStopsReadingAndKeepsWhatWasRead)
{
    LayoutReadResult r = readText("[Master]\nLayoutTitle=T\nRecordTypeCount=abc\n");
    EXPECT_EQ(r.error, "'abc' is not a valid integer value");
    // Tells a failure at the record type count itself from one further on, as in the second half
    // of this test.
    EXPECT_FALSE(r.recordTypeCountRead);
    EXPECT_EQ(r.layout.title, "T");

    r = readText("[Master]\nRecordTypeCount=3\n"
                 "RecordType001-Description=First\nRecordType001-FieldCount=1\n"
                 "RecordType002-Description=Second\nRecordType002-FieldCount=2x\n");
    EXPECT_EQ(r.error, "'2x' is not a valid integer value");
    EXPECT_TRUE(r.recordTypeCountRead);
    // Record types are added one at a time as they are read, so the failure in the second leaves
    // two and not the three announced. Its description is kept because it is read before the field
    // count.
    ASSERT_EQ(r.layout.recordTypes.size(), 2u);
    EXPECT_EQ(r.layout.recordTypes[1].description, "Second");
    EXPECT_EQ(r.layout.recordTypes[1].fields.size(), 1u); // a new record type's one empty row
}

TEST(LayoutReader, countsAboveTheLimitStopWithAnErrorNamingKeyAndValue)
{
    // The count is checked before any record type is made, so a huge number costs no memory.
    LayoutReadResult r = readText("[Master]\nRecordTypeCount=2000000000\n");
    EXPECT_NE(r.error.find("RecordTypeCount=2000000000"), std::string::npos) << r.error;
    EXPECT_TRUE(r.layout.recordTypes.empty());

    r = readText("[Master]\nRecordTypeCount=1\nRecordType001-FieldCount=100001\n");
    EXPECT_NE(r.error.find("RecordType001-FieldCount=100001"), std::string::npos) << r.error;

    // The limit for one record type is inclusive: 100000 fields are read, one more is refused.
    r = readText("[Master]\nRecordTypeCount=1\nRecordType001-FieldCount=100000\n");
    EXPECT_TRUE(r.error.empty());
    EXPECT_EQ(r.layout.recordTypes[0].fields.size(), 100000u);
}

TEST(LayoutReader, fieldCountsAboveTheLimitInAllStopTheReading)
{
    // A few hundred bytes of counts would otherwise ask for gigabytes of rows.
    std::string text = "[Master]\nRecordTypeCount=400\n";
    // Each count is within the limit for one record type, but together they ask for 400 x 100000 =
    // 40 million rows.
    for (int k = 1; k <= 400; ++k)
        text += recordTypePrefix(k) + "-FieldCount=100000\n";
    const LayoutReadResult r = readText(text);
    EXPECT_EQ(r.error, "The layout has too many fields; a layout may hold at most 1000000 in all");
    // Ten record types fill the total of 1000000 exactly, which is still allowed. The eleventh
    // would pass it, so reading stops there, with that record type already added but its rows not
    // made.
    ASSERT_EQ(r.layout.recordTypes.size(), 11u);
    EXPECT_EQ(r.layout.recordTypes[9].fields.size(), 100000u);
    EXPECT_EQ(r.layout.recordTypes[10].fields.size(), 1u); // as for a count that fails
}

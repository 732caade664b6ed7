// SPDX-License-Identifier: Apache-2.0
// The data text of a file of records: records stand in place of lines.
#include "TestUtil.h"

#include "data/DataText.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using namespace lindrel;
using namespace std::string_literals;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Loads files of fixed, variable and blocked records as a DataText and checks that each record
// takes the place of a line. The same bytes are read mapped and unmapped and in pieces of several
// sizes, and the result has to be the same every time. A separate test covers a load that ends at
// a bad descriptor.
struct RecordTextCase {
    const char* what;
    RecordFormat format;
    std::string bytes;
    std::vector<std::string> records;     // each record's data
    std::vector<std::string> asTheyStand; // with the RDW
};

class RecordText : public testing::TestWithParam<RecordTextCase> {};

TEST_P(RecordText, holdsTheRecordsWhateverThePieces)
{
    const RecordTextCase& c = GetParam();
    TempDir dir;
    writeFile(dir.file("data"), c.bytes);
    RecordFraming framing;
    framing.format = c.format;
    // The F rows depend on this length: 10 bytes are cut into 3, 3, 3 and 1.
    framing.recordLength = 3;
    for (bool map : {true, false}) {
        // Pieces of 1 and 2 bytes are shorter than the 4-byte descriptor, so a descriptor is split
        // between pieces; the largest size takes each file whole.
        for (size_t piece : {size_t(1), size_t(2), size_t(5), size_t(1) << 20}) {
            DataText text;
            DataText::ReadOptions options;
            options.framing = framing;
            options.pieceBytes = piece;
            options.mapFile = map;
            text.read(dir.file("data"), options);
            ASSERT_TRUE(text.complete());
            // The count has to match before the loop uses it to index the records.
            ASSERT_EQ(text.lineCount(), c.records.size()) << c.what << " piece " << piece;
            size_t longest = 0;
            for (size_t i = 0; i < c.records.size(); ++i) {
                EXPECT_EQ(text.line(i), c.records[i]) << c.what << " record " << i;
                EXPECT_EQ(text.recordBytes(i), c.asTheyStand[i]) << c.what << " record " << i;
                longest = std::max(longest, c.records[i].size());
            }
            // The longest line is measured on the data, without the descriptor.
            EXPECT_EQ(text.longestLine(), longest);
            EXPECT_FALSE(text.endsWithBreak());
        }
    }
    const DataText fromBytes = DataText::fromBytes(c.bytes, framing);
    EXPECT_EQ(fromBytes.lineCount(), c.records.size());
}

// Lengths are big-endian and include the 4 bytes of the descriptor: 7 means 3 bytes of data, and 4
// an empty record. In VB a block descriptor comes first, 0x12 = 4 + 7 + 7, and belongs to no
// record. Line breaks in F are ordinary data, and a short last record is kept.
INSTANTIATE_TEST_SUITE_P(
    Formats, RecordText,
    testing::Values(RecordTextCase{"F",
                                   RecordFormat::Fixed,
                                   "ab\ncd\r\nefg",
                                   {"ab\n", "cd\r", "\nef", "g"},
                                   {"ab\n", "cd\r", "\nef", "g"}},
                    RecordTextCase{"F empty", RecordFormat::Fixed, "", {}, {}},
                    RecordTextCase{"V",
                                   RecordFormat::Variable,
                                   "\0\x07\0\0abc\0\x04\0\0\0\x05\0\0d"s,
                                   {"abc", "", "d"},
                                   {"\0\x07\0\0abc"s, "\0\x04\0\0"s, "\0\x05\0\0d"s}},
                    RecordTextCase{"VB",
                                   RecordFormat::Blocked,
                                   "\0\x12\0\0\0\x07\0\0abc\0\x07\0\0def\0\x09\0\0\0\x05\0\0g"s,
                                   {"abc", "def", "g"},
                                   {"\0\x07\0\0abc"s, "\0\x07\0\0def"s, "\0\x05\0\0g"s}}));

TEST(RecordTextLoad, aBadDescriptorStopsTheLoadAfterTheRecordsBeforeIt)
{
    TempDir dir;
    // The first record fills bytes 0 to 6, so the second descriptor starts at byte 7; its third
    // byte is 1 where zero is required.
    writeFile(dir.file("data"), "\0\x07\0\0abc\0\x07\x01\0def"s);
    RecordFraming framing;
    framing.format = RecordFormat::Variable;
    for (bool map : {true, false}) {
        DataText text;
        DataText::ReadOptions options;
        options.framing = framing;
        options.mapFile = map;
        try {
            text.read(dir.file("data"), options);
            // ADD_FAILURE lets the test go on to the checks below and to the other way of reading;
            // FAIL would leave it here.
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_STREQ(e.what(), "Bad record descriptor at byte 7: reserved bytes not zero");
        }
        // The record before the bad descriptor stays readable.
        ASSERT_EQ(text.lineCount(), 1u);
        EXPECT_EQ(text.line(0), "abc");
    }
}

} // namespace

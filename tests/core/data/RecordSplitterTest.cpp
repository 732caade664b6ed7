// SPDX-License-Identifier: Apache-2.0
#include "data/RecordSplitter.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using namespace lindrel;
using namespace std::string_literals;

namespace {

// Checks that a file's bytes are cut into the records its framing describes, and that a bad
// descriptor is refused with its byte position. Table rows give splitRecords a whole file and
// expect either the list of spans or the exact message. The later tests feed RecordSplitter a
// growing prefix of one file, handing back the position each call returned and marking the call
// that sees the last byte as final. The outcome has to be the same whatever the piece size.
RecordFraming framing(RecordFormat format, uint64_t length = 0, bool little = false,
                      bool dataLength = false)
{
    RecordFraming f;
    f.format = format;
    f.recordLength = length;
    f.littleEndian = little;
    f.lengthOmitsDescriptor = dataLength;
    return f;
}

// A span holds the offset of a record's data, past its descriptor, and the data's length: in
// "\0\x07\0\0abc" the 7 counts the four descriptor bytes, so the span is {4, 3}. Where error is
// set, records is not looked at.
struct SplitCase {
    const char* what;
    RecordFraming framing;
    std::string bytes;
    std::vector<RecordSpan> records;
    const char* error = ""; // the Error's message, when the file is refused
};

class Split : public testing::TestWithParam<SplitCase> {};

TEST_P(Split, findsTheRecordsOrTheBadDescriptor)
{
    const SplitCase& c = GetParam();
    if (*c.error) {
        const Expected<std::vector<RecordSpan>> refused = splitRecords(c.bytes, c.framing);
        ASSERT_FALSE(refused) << c.what << ": no error";
        EXPECT_EQ(refused.refusal().message, c.error) << c.what;
        return;
    }
    EXPECT_EQ(*splitRecords(c.bytes, c.framing), c.records) << c.what;
}

const RecordFraming kF3 = framing(RecordFormat::Fixed, 3);
const RecordFraming kV = framing(RecordFormat::Variable);
const RecordFraming kVLittle = framing(RecordFormat::Variable, 0, true);
// The length counts the data alone here, so a length of 3 gives the span that kV reads from a
// length of 7.
const RecordFraming kVData = framing(RecordFormat::Variable, 0, false, true);
const RecordFraming kVB = framing(RecordFormat::Blocked);
const RecordFraming kVBLittle = framing(RecordFormat::Blocked, 0, true);

// The s suffix keeps the zero bytes, at which a plain C string would end. The literal with \x01
// before "abc" is broken in two because a, b and c are hex digits and would join the escape. In
// the "VB" row the first block's 0x12 is 18 bytes, 4 for its own descriptor and 7 for each of two
// records, so the next block starts at 18, its record's descriptor at 22 and the data at 26.
INSTANTIATE_TEST_SUITE_P(
    Formats, Split,
    testing::Values(
        SplitCase{"F", kF3, "abcdefghi", {{0, 3}, {3, 3}, {6, 3}}},
        SplitCase{"F short last record", kF3, "abcdefgh", {{0, 3}, {3, 3}, {6, 2}}},
        SplitCase{"F empty", kF3, "", {}},
        SplitCase{"V", kV, "\0\x07\0\0abc\0\x05\0\0d"s, {{4, 3}, {11, 1}}},
        SplitCase{"V empty record", kV, "\0\x04\0\0\0\x05\0\0d"s, {{4, 0}, {8, 1}}},
        SplitCase{"V little-endian", kVLittle, "\0\0\x07\0abc\0\0\x05\0d"s, {{4, 3}, {11, 1}}},
        SplitCase{"V data length", kVData, "\0\x03\0\0abc\0\x01\0\0d"s, {{4, 3}, {11, 1}}},
        SplitCase{"V length under 4",
                  kV,
                  "\0\x07\0\0abc\0\x03\0\0d"s,
                  {},
                  "Bad record descriptor at byte 7: length under 4"},
        SplitCase{"V reserved",
                  kV,
                  "\0\x07\0\x01"
                  "abc"s,
                  {},
                  "Bad record descriptor at byte 0: reserved bytes not zero"},
        SplitCase{"V little reserved",
                  kVLittle,
                  "\0\x01\x07\0"
                  "abc"s,
                  {},
                  "Bad record descriptor at byte 0: reserved bytes not zero"},
        SplitCase{"V short last record",
                  kV,
                  "\0\x07\0\0abc\0\x06\0\0d"s,
                  {},
                  "Bad record descriptor at byte 7: running past the end of the file"},
        SplitCase{"V cut descriptor",
                  kV,
                  "\0\x07\0\0abc\0\x05"s,
                  {},
                  "Bad record descriptor at byte 7: running past the end of the file"},
        SplitCase{"VB",
                  kVB,
                  "\0\x12\0\0\0\x07\0\0abc\0\x07\0\0def\0\x09\0\0\0\x05\0\0g"s,
                  {{8, 3}, {15, 3}, {26, 1}}},
        SplitCase{"VB four-byte block length", kVB, "\x80\0\0\x0B\0\x07\0\0abc"s, {{8, 3}}},
        SplitCase{"VB little-endian", kVBLittle, "\0\0\x0B\0\0\0\x07\0abc"s, {{8, 3}}},
        SplitCase{"VB record past its block",
                  kVB,
                  "\0\x0A\0\0\0\x07\0\0abc"s,
                  {},
                  "Bad record descriptor at byte 4: running past its block"},
        SplitCase{"VB block length under 4",
                  kVB,
                  "\0\x02\0\0\0\x07\0\0abc"s,
                  {},
                  "Bad record descriptor at byte 0: length under 4"},
        SplitCase{"VB block reserved",
                  kVB,
                  "\0\x0B\x01\0\0\x07\0\0abc"s,
                  {},
                  "Bad record descriptor at byte 0: reserved bytes not zero"},
        SplitCase{"VB short last block",
                  kVB,
                  "\0\x0B\0\0\0\x07\0\0abc\0\x0B\0\0\0\x07\0\0ab"s,
                  {},
                  "Bad record descriptor at byte 11: running past the end of the file"},
        SplitCase{"VB corrupt record",
                  kVB,
                  "\0\x0B\0\0\0\x02\0\0abc"s,
                  {},
                  "Bad record descriptor at byte 4: length under 4"}));

// Bytes that arrive piece by piece give the same records as the whole file.
TEST(RecordSplitter, findsTheSameRecordsInPieces)
{
    const std::string file = "\0\x12\0\0\0\x07\0\0abc\0\x07\0\0def\0\x09\0\0\0\x05\0\0g"s;
    // Sizes run from 1 to 27, so the cuts also fall inside block and record descriptors, and the
    // last size hands over everything in one final call.
    for (size_t piece = 1; piece <= file.size(); ++piece) {
        RecordSplitter splitter(kVB);
        std::vector<RecordSpan> records;
        size_t at = 0;
        for (size_t known = piece;; known = std::min(file.size(), known + piece)) {
            const bool final = known == file.size();
            // The view starts at the file's first byte each time and only its end moves, so the
            // position and the callback's offsets count from the start of the file.
            at = splitter.split(std::string_view(file).substr(0, known), at, final,
                                [&](uint64_t rdw, uint32_t length) {
                                    // The callback gets the offset of the record's descriptor, and
                                    // the data begins four bytes after it.
                                    records.push_back({rdw + 4, length});
                                });
            if (final)
                break;
        }
        EXPECT_EQ(records, *splitRecords(file, kVB)) << "piece " << piece;
    }
}

} // namespace

namespace {

// A block whose length runs past the file's end is refused however the bytes
// arrive, even when its records are whole (found by fuzzing).
TEST(RecordSplitter, refusesABlockPastTheEndInPieces)
{
    // 0x20 claims a block of 32 bytes in a file of 11, while the record inside it, 7 bytes from
    // byte 4, ends exactly at the file's end.
    const std::string file = "\0\x20\0\0\0\x07\0\0abc"s;
    for (size_t piece : {size_t(2), size_t(5), file.size()}) {
        RecordSplitter splitter(kVB);
        size_t at = 0;
        for (size_t known = piece;; known = std::min(file.size(), known + piece)) {
            const bool final = known == file.size();
            at = splitter.split(std::string_view(file).substr(0, known), at, final,
                                [](uint64_t, uint32_t) {});
            // The failure may show before the last piece, and no call follows it.
            if (final || !splitter.failure().empty())
                break;
        }
        EXPECT_EQ(splitter.failure(),
                  "Bad record descriptor at byte 0: running past the end of the file")
            << "piece " << piece;
    }
}

} // namespace

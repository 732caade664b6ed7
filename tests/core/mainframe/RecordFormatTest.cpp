// SPDX-License-Identifier: Apache-2.0
#include "mainframe/RecordFormat.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <string>

using namespace lindrel;

namespace {

// Checks how the record keys of a layout become a RecordFraming. Each row gives the four keys as
// text and either the framing they lead to or the message of the refusal; the defaults describe
// plain lines, so a row names only what differs.
struct FramingCase {
    const char* what;
    // The layout's RecordFormat, RecordLength, RdwByteOrder and RdwLength.
    std::string format, length, byteOrder, rdwLength;
    RecordFormat expected = RecordFormat::Lines;
    uint64_t recordLength = 0;
    bool littleEndian = false;
    bool lengthOmitsDescriptor = false;
    // A row with an empty error must be accepted.
    const char* error = ""; // the Error's message, when the layout is refused
};

class FramingOfLayout : public testing::TestWithParam<FramingCase> {};

// The longest record type of every case is 10 bytes.
TEST_P(FramingOfLayout, readsTheKeys)
{
    const FramingCase& c = GetParam();
    Layout layout;
    layout.recordFormat = c.format;
    layout.recordLength = c.length;
    layout.rdwByteOrder = c.byteOrder;
    layout.rdwLength = c.rdwLength;
    if (*c.error) {
        const Expected<RecordFraming> refused = recordFraming(layout, 10);
        ASSERT_FALSE(refused) << c.what << ": no error";
        EXPECT_EQ(refused.refusal().message, c.error) << c.what;
        // A refused layout has no framing to compare, so the checks below must not run.
        return;
    }
    const RecordFraming framing = *recordFraming(layout, 10);
    EXPECT_EQ(framing.format, c.expected) << c.what;
    EXPECT_EQ(framing.recordLength, c.recordLength) << c.what;
    EXPECT_EQ(framing.littleEndian, c.littleEndian) << c.what;
    EXPECT_EQ(framing.lengthOmitsDescriptor, c.lengthOmitsDescriptor) << c.what;
}

// The longest record type counts only for F without a RecordLength: that row gives 10, while "150"
// wins over it. V and VB leave the length at 0. Keys are read without regard to case, as "f",
// "Little" and "Total" show. Refused rows spell out the defaults only to reach the error member,
// since the values are positional.
INSTANTIATE_TEST_SUITE_P(
    Keys, FramingOfLayout,
    testing::Values(
        FramingCase{"no keys: lines", "", "", "", "", RecordFormat::Lines},
        FramingCase{"F takes the longest record type", "f", "", "", "", RecordFormat::Fixed, 10},
        FramingCase{"F with its RecordLength", "f", "150", "", "", RecordFormat::Fixed, 150},
        FramingCase{"VB little-endian, lengths of the data", "VB", "", "Little", "data",
                    RecordFormat::Blocked, 0, true, true},
        FramingCase{"V big-endian, total lengths", "v", "", "big", "Total", RecordFormat::Variable},
        FramingCase{"an unknown format", "U", "", "", "", RecordFormat::Lines, 0, false, false,
                    "The layout's RecordFormat is \"U\"; it can be F, V or VB"},
        FramingCase{"an unknown byte order", "V", "", "middle", "", RecordFormat::Lines, 0, false,
                    false, "The layout's RdwByteOrder is \"middle\"; it can be big or little"},
        FramingCase{"a RecordLength that is no number", "F", "x", "", "", RecordFormat::Lines, 0,
                    false, false, "'x' is not a valid integer value"}));

} // namespace

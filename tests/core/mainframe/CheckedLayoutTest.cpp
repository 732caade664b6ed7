// SPDX-License-Identifier: Apache-2.0
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using namespace lindrel;
using namespace std::string_literals;

namespace {

// Checks that a layout is validated once by CheckedLayout and that records are then cut and
// decoded by the result. tableLayout gives the mainframe layout most tests start from, and valueOf
// reads one field of a record with its state. The refusal cases change one thing in a copy of that
// layout and compare the whole message. The last test covers layouts of plain text lines, where a
// bad width is kept as an error on its field instead of refusing the layout.
Layout tableLayout()
{
    Layout layout;
    RecordType rt;
    rt.description = "Order";
    // The fields take 2, 1, 2, 2 and 3 bytes, so a full record is 10 bytes and NOTE starts at
    // offset 7. The two ITEM rows are elements of one table, each present only when ITEM-COUNT
    // reaches its number.
    rt.fields = {FieldRow("ID", "", "", "", "", "X(2)"),
                 FieldRow("ITEM-COUNT", "", "", "", "", "9"),
                 FieldRow("ITEM", "", "", "", "", "9(2)", "ITEM-COUNT 1"),
                 FieldRow("ITEM", "", "", "", "", "9(2)", "ITEM-COUNT 2"),
                 FieldRow("NOTE", "C", "3", "", "")};
    layout.recordTypes.push_back(rt);
    return layout;
}

std::string valueOf(const CheckedLayout& decoder, size_t field, std::string_view record,
                    FieldState& state)
{
    std::string out;
    // The 0 is the record type: these layouts have just one.
    state = decoder.value(0, field, record, out);
    return out;
}

TEST(CheckedLayout, anElementBeyondTheCountIsAbsentAndUnchecked)
{
    const CheckedLayout decoder = CheckedLayout::check(tableLayout()).take();
    // The field indexes used below rely on each table element staying a field of its own.
    ASSERT_EQ(decoder.fields(0).size(), 5u);
    EXPECT_EQ(decoder.length(0), 10u);
    // ID and ITEM-COUNT alone, 2 + 1 bytes.
    EXPECT_EQ(decoder.shortestLength(0), 3u);
    FieldState state;
    // Cut as AB, 2, 12, 34 and 5xy; the z lies past the layout's 10 bytes and disturbs nothing.
    EXPECT_EQ(valueOf(decoder, 2, "AB212345xyz", state), "12");
    EXPECT_EQ(valueOf(decoder, 3, "AB212345xyz", state), "34");
    EXPECT_EQ(state, FieldState::Value);
    // One element: the second's bytes ("!!") are not read.
    EXPECT_EQ(valueOf(decoder, 3, "AB112!!", state), "");
    EXPECT_EQ(state, FieldState::Empty);
    // A field past the end of its record is empty, not invalid.
    EXPECT_EQ(valueOf(decoder, 3, "AB212", state), "");
    EXPECT_EQ(state, FieldState::Empty);
    // The count's byte is there but is no digit, so this is Invalid where a missing byte would be
    // Empty.
    EXPECT_EQ(valueOf(decoder, 1, "ABx", state), "");
    EXPECT_EQ(state, FieldState::Invalid);
}

TEST(CheckedLayout, textComesThroughTheCodePage)
{
    Layout layout = tableLayout();
    layout.encoding = "cp1047";
    const CheckedLayout decoder = CheckedLayout::check(layout).take();
    FieldState state;
    // In cp1047 the byte AD is the opening bracket, which cp037 has at BA, so this fails if the
    // wrong EBCDIC page is used. The record ends after ID, which is enough to read ID.
    EXPECT_EQ(valueOf(decoder, 0, "\xC1\xAD"s, state), "A[");
    // The count is zero, yet NOTE is still read from offset 7: absent elements keep their place in
    // the record.
    EXPECT_EQ(valueOf(decoder, 4, "\xC1\xAD\xF0\x40\x40\x40\x40\xC1\xBA\xBB"s, state),
              "A\xC3\x9D\xC2\xA8");
    EXPECT_TRUE(decoder.hasEncoding());
}

// A numeric field without a picture, of two decimals, in an EBCDIC layout:
// the point goes before the last two digits; blanks hold no number.
struct PlainNumberCase {
    // Also becomes the test's name through the function at the end of the table, so it must be
    // unique and made of letters and digits.
    const char* what;
    std::string record;
    const char* value;
    FieldState state;
};

class PlainNumber : public testing::TestWithParam<PlainNumberCase> {};

TEST_P(PlainNumber, readsAsATextLayoutWritesIt)
{
    Layout layout;
    layout.encoding = "cp037";
    RecordType& rt = layout.recordTypes.emplace_back();
    // CODE takes one byte, so AMOUNT is the three bytes from offset 1.
    rt.fields = {FieldRow("CODE", "C", "1", "", ""), FieldRow("AMOUNT", "N", "3", "2", "")};
    const CheckedLayout decoder = CheckedLayout::check(layout).take();
    FieldState state;
    EXPECT_EQ(valueOf(decoder, 1, GetParam().record, state), GetParam().value);
    EXPECT_EQ(state, GetParam().state);
}

// F1 F2 F5 is 125 and reads as 1.25. With blanks in the decimal places, F5 40 40 reads as 5, not
// 0.05. The byte 4B is a point in the data itself, which is kept where it stands.
INSTANTIATE_TEST_SUITE_P(
    CheckedLayout, PlainNumber,
    testing::Values(PlainNumberCase{"digits", "\xC1\xF1\xF2\xF5"s, "1.25", FieldState::Value},
                    PlainNumberCase{"blankDecimals", "\xC1\xF5\x40\x40"s, "5", FieldState::Value},
                    PlainNumberCase{"blank", "\xC1\x40\x40\x40"s, "", FieldState::Empty},
                    PlainNumberCase{"recordEndsBefore", "\xC1"s, "", FieldState::Empty},
                    PlainNumberCase{"withItsPoint", "\xC1\xF1\x4B\xF5"s, "1.5", FieldState::Value}),
    [](const testing::TestParamInfo<PlainNumberCase>& c) { return c.param.what; });

struct RefusedCase {
    // Shown in failure messages only, so it may hold spaces.
    const char* what;
    Layout layout;
    const char* message;
};

// Takes a plain function pointer, so the lambdas passed in must capture nothing. Each case gets a
// fresh layout with a single change, which ties the message to that change.
Layout with(void (*change)(Layout&))
{
    Layout layout = tableLayout();
    change(layout);
    return layout;
}

class LayoutRefused : public testing::TestWithParam<RefusedCase> {};

TEST_P(LayoutRefused, saysWhy)
{
    const Expected<CheckedLayout> checked = CheckedLayout::check(GetParam().layout);
    // A refusal can be read only when the check failed, hence the stop.
    ASSERT_FALSE(checked) << GetParam().what;
    EXPECT_EQ(checked.refusal().message, GetParam().message) << GetParam().what;
}

// Messages count record types from 1, though the code indexes them from 0. In the size case the
// width 2 contradicts the picture 9, which is one byte, and the message names the picture. In the
// F length case the fields add up to 10 bytes against a fixed length of 9.
INSTANTIATE_TEST_SUITE_P(
    Activation, LayoutRefused,
    testing::Values(
        RefusedCase{"picture", with([](Layout& l) { l.recordTypes[0].fields[1].picture = "9(3"; }),
                    "Field ITEM-COUNT of record type 1: cannot read the picture \"9(3\""},
        RefusedCase{"size", with([](Layout& l) { l.recordTypes[0].fields[1].width = "2"; }),
                    "Field ITEM-COUNT of record type 1: cannot read the picture \"9\""},
        RefusedCase{"F length", with([](Layout& l) {
                        l.recordFormat = "F";
                        l.recordLength = "9";
                    }),
                    "Record type 1 is 10 bytes long, longer than the record length 9"},
        RefusedCase{
            "encoding", with([](Layout& l) { l.encoding = "cp9999"; }),
            "The layout's Encoding is \"cp9999\"; it can be a code page such as cp037, cp1047, "
            "cp500, cp1252 or latin1"},
        RefusedCase{
            "depends on", with([](Layout& l) { l.recordTypes[0].fields[2].dependsOn = "COUNT 1"; }),
            "Field ITEM of record type 1: DependsOn \"COUNT 1\" must name a field above it and an "
            "element number, as \"ITEM-COUNT 3\""},
        RefusedCase{"width of mainframe records",
                    with([](Layout& l) { l.recordTypes[0].fields[4].width = "3x"; }),
                    "'3x' is not a valid integer value"}));

// A layout of text lines needs a width only where a record reaches it: the
// field keeps its error, the fields before it cut as ever.
TEST(CheckedLayout, aTextLayoutKeepsABadWidthOnItsField)
{
    const RecordType rt{"T",
                        "",
                        "",
                        {FieldRow("A", "C", "2", "", ""), FieldRow("B", "C", "x", "", ""),
                         FieldRow("C", "N", "3", "y", "")}};
    Layout layout;
    layout.recordTypes = {rt};
    const Expected<CheckedLayout> checked = CheckedLayout::check(layout);
    ASSERT_TRUE(checked);
    // Only B's width stops the cutting; the bad decimals of C are not what is reported.
    EXPECT_EQ(checked->widthError(0), "'x' is not a valid integer value");
    EXPECT_EQ(checked->bytes(0, 0, "abcdef"), "ab");
    // Without B's width there is no end to cut at, so asking for its bytes throws.
    EXPECT_THROW(checked->bytes(0, 1, "abcdef"), Error);
    // shownError returns a pointer, null when there is nothing to show, so the same error can be
    // displayed without catching an exception.
    EXPECT_EQ(*checked->shownError(0, 1, "abcdef"), "'x' is not a valid integer value");
    // A field past it has no place either.
    EXPECT_THROW(checked->bytes(0, 2, "abcdef"), Error);

    // A decimal count is needed only to put the point in.
    const CheckedLayout numbers =
        CheckedLayout::ofRecordTypes({{"N", "", "", {FieldRow("C", "N", "3", "y", "")}}});
    EXPECT_FALSE(numbers.widthError(0));
    // The text 1.5 has its own point, so the unreadable decimals do no harm; 123 needs them to
    // place the point and gets the error.
    EXPECT_EQ(numbers.shownError(0, 0, "1.5"), nullptr);
    EXPECT_EQ(*numbers.shownError(0, 0, "123"), "'y' is not a valid integer value");
}

} // namespace

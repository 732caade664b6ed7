// SPDX-License-Identifier: Apache-2.0
#include "data/RecordClassifier.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using namespace lindrel;

namespace {

// Checks which record type the classifier picks for a line, and when a bad field width raises an
// error. Small builders make record types and fields with just the parts that matter here, and a
// table of cases runs each line through a fresh layout and classifier. Record types are tried in
// order and the first match wins, so the order within a case is part of what it tests. A last test
// uses one classifier for two lines to show that widths are read only as far as a line needs them.
RecordType type(std::string condField, std::string condValue, std::vector<FieldRow> fields)
{
    return {"", std::move(condField), std::move(condValue), std::move(fields)};
}

// A mainframe record type stored with no condition field.
RecordType otherRecords(std::vector<FieldRow> fields)
{
    // The empty condition comes from type(); the flag set below is what marks the type as taking
    // the lines left over.
    RecordType rt = type("", "", std::move(fields));
    rt.takesOtherRecords = true;
    return rt;
}

// The width stays text so that cases can pass blank, empty or negative ones.
FieldRow field(std::string name, std::string width)
{
    return {std::move(name), "C", std::move(width), "", ""};
}

// Widths 2, 3 and 4: the third field covers positions 6 to 9.
const std::vector<FieldRow> kThree = {field("A", "2"), field("B", "3"), field("C", "4")};

} // namespace

struct ClassifyCase {
    const char* name;
    std::vector<RecordType> types;
    std::string line;
    // Index of the record type found. 0 also stands for no match, so it cannot tell the two apart
    // by itself.
    int expected;
};

class ClassifyTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassifyTest, findsTheFirstMatchingRecordType)
{
    const ClassifyCase& c = GetParam();
    const CheckedLayout layout = CheckedLayout::ofRecordTypes(c.types);
    EXPECT_EQ(RecordClassifier(layout).find(c.line), c.expected) << c.name;
}

// Many cases put a type with the condition "-" first. No line of theirs meets it, so an expected 1
// proves a real match and 0 means that nothing matched. With widths 2, 3 and 4, field C of
// "aabbbX1  rest" is "X1  ", which matches " X1 " once both are trimmed, while in "aabX1bbbb" the
// same text lies in field B and does not count. In the last case the width -5 does not move field
// B before the line, so B reads "ab" from position 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClassifyTest,
    ::testing::Values(
        ClassifyCase{"no record types", {}, "anything", 0},
        ClassifyCase{"first of two matches wins",
                     {type("A", "X", kThree), type("A", "Q", kThree), type("A", "Q", kThree)},
                     "Q",
                     1},
        ClassifyCase{"no match is 0", {type("A", "X", kThree), type("A", "Y", kThree)}, "ZZ", 0},
        ClassifyCase{"condition on a later field, trimmed",
                     {type("A", "-", kThree), type(" C ", " X1 ", kThree)},
                     "aabbbX1  rest",
                     1},
        ClassifyCase{"later field elsewhere does not match",
                     {type("A", "-", kThree), type("C", "X1", kThree)},
                     "aabX1bbbb",
                     0},
        ClassifyCase{
            "case-sensitive value", {type("A", "-", kThree), type("A", "ab", kThree)}, "AB", 0},
        ClassifyCase{"empty value matches blank field",
                     {type("A", "-", kThree), type("C", "", kThree)},
                     "aabbb    x",
                     1},
        ClassifyCase{"empty value matches a line ending before the field",
                     {type("A", "-", kThree), type("C", " ", kThree)},
                     "aab",
                     1},
        ClassifyCase{"empty value does not match other text",
                     {type("A", "-", kThree), type("C", "", kThree)},
                     "aabbbz",
                     0},
        ClassifyCase{"line ending inside the field compares its part",
                     {type("A", "-", kThree), type("W", "XY", {field("W", "3")})},
                     "XY",
                     1},
        ClassifyCase{"unknown condition field never matches",
                     {type("A", "-", kThree), type("Nope", "", kThree), type("A", "", kThree)},
                     "",
                     2},
        ClassifyCase{"upper of two rows of the same name",
                     {type("A", "-", kThree), type("K", "1", {field("K", "1"), field("K", "1")})},
                     "1",
                     1},
        ClassifyCase{"field names are trimmed",
                     {type("A", "-", kThree), type("K", "1", {field(" K\t", "1")})},
                     "1",
                     1},
        ClassifyCase{"bad width below the condition field is not read",
                     {type("A", "-", kThree), type("A", "1", {field("A", "1"), field("B", "")})},
                     "1",
                     1},
        ClassifyCase{"a record type without a condition takes the lines left",
                     {type("A", "H", kThree), otherRecords(kThree), type("A", "X", kThree)},
                     "X and any other text",
                     1},
        ClassifyCase{"records that an earlier condition takes stay with it",
                     {type("A", "H", kThree), otherRecords(kThree)},
                     "H",
                     0},
        ClassifyCase{"one without a condition before a bad width keeps it unread",
                     {otherRecords(kThree), type("B", "D", {field("Bad", "")})},
                     "",
                     0},
        ClassifyCase{"negative widths start at position 1",
                     {type("A", "-", kThree), type("B", "ab", {field("A", "-5"), field("B", "2")})},
                     "abc",
                     1}));

// The start of condition field B depends on the widths above it, so testing the second record type
// has to convert the blank width of Bad.
TEST(RecordClassifier, badWidthReadForALineRaisesTheConversionError)
{
    const CheckedLayout layout = CheckedLayout::ofRecordTypes(
        {type("A", "H", kThree),
         type("B", "D", {field("A", "1"), field("Bad", " "), field("B", "1")}),
         type("A", "T", kThree)});
    const RecordClassifier c(layout);
    // The first record type matches, so the second one and its bad width are not looked at.
    EXPECT_EQ(c.find("H"), 0);
    try {
        // The third record type would match "T", but the second is tried before it and raises. The
        // error is not treated as a failed match that lets the search go on.
        c.find("T");
        FAIL();
    } catch (const Error& e) {
        // The message quotes the width as it is stored, with its blank.
        EXPECT_EQ(std::string(e.what()), "' ' is not a valid integer value");
    }
}

// SPDX-License-Identifier: Apache-2.0
#include "checks/DataValidation.h"
#include "data/DataText.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "data/RecordDetail.h"
#include "layout/NumericField.h"
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using namespace lindrel;

// Checks how a numeric value gets its decimal point, how one line is cut into detail rows, and how
// lines are measured against the lengths a layout gives. The numeric cases call numericValue
// directly, while the CutRecord tests see the same placing applied to whole records. The
// validation tests go through one helper that turns bytes into a text, a classifier and a pane
// before validateData runs. Each test builds its own record types, so none depends on another or
// on their order.
struct NumericCase {
    int64_t width;
    // Kept as text so that a case can give blanks, a trailing point or a sign as the decimals.
    const char* dec;
    const char* value;
    const char* shown;
};

class NumericValueTest : public ::testing::TestWithParam<NumericCase> {};

TEST_P(NumericValueTest, placesTheDecimalPointFromTheDeclaredWidth)
{
    const NumericCase& c = GetParam();
    EXPECT_EQ(numericValue(c.value, c.width, c.dec), c.shown);
}

// The point goes after width minus decimals characters: 7 - 2 = 5 turns "0012345" into "00123.45",
// and "12345" into "12345." because nothing is left to follow it. Width 3 with 5 decimals would
// give -2, so the point stands in front of the value. Blank, zero or negative decimals, or a point
// already in the value, leave it unchanged.
INSTANTIATE_TEST_SUITE_P(Cases, NumericValueTest,
                         ::testing::Values(NumericCase{7, "2", "0012345", "00123.45"},
                                           NumericCase{7, "2", "12.3456", "12.3456"},
                                           NumericCase{7, "", "0012345", "0012345"},
                                           NumericCase{7, " ", "0012345", "0012345"},
                                           NumericCase{7, "0", "0012345", "0012345"},
                                           NumericCase{7, "2", "12345", "12345."},
                                           NumericCase{7, "2", "", "."},
                                           NumericCase{3, "3", "123", ".123"},
                                           NumericCase{3, "5", "123", ".123"},
                                           NumericCase{7, "2.", "0012345", "00123.45"},
                                           NumericCase{7, "-1", "0012345", "0012345"}));

TEST(NumericValue, decimalsThatAreNotANumberRaise)
{
    // This value has no point, so the decimals must be read, and "x" does not convert.
    EXPECT_THROW(numericValue("123", 3, "x"), Error);
    EXPECT_EQ(numericValue("1.3", 3, "x"), "1.3"); // a point in the value: decimals unread
}

TEST(CutRecord, laysTheLineOutFieldByField)
{
    const RecordType rt{"Sale",
                        "Kind",
                        "S",
                        {{"Kind", "C", "1", "", ""},
                         {"Note", "C", " ", "", ""},
                         {"Amount", " N ", "7", "2", ""},
                         {"Lower", "n", "3", "1", ""},
                         {"Date", "D", "8", "", ""},
                         {"Past", "N", "4", "2", ""}}};
    std::vector<DetailRow> rows;
    // The line has 17 characters. Kind takes 1, Note none, Amount 7 and Lower 3, which leaves 6
    // for the 8 of Date and nothing for Past.
    ASSERT_TRUE(cutRecord(CheckedLayout::ofRecordTypes({rt}), 0, "S0012345123202612", rows));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].number, "1");
    EXPECT_EQ(rows[0].name, "Kind:");
    EXPECT_EQ(rows[0].value, "S");
    EXPECT_EQ(rows[1].name, "Note:");
    EXPECT_FALSE(rows[1].value.has_value()); // a blank width takes no characters
    // The type " N " still counts as numeric once its blanks are ignored.
    EXPECT_EQ(rows[2].value, "00123.45");
    // A lower-case "n" is not numeric here, so its one decimal is not applied.
    EXPECT_EQ(rows[3].value, "123");
    EXPECT_EQ(rows[4].value, "202612");
    // An empty numeric value with decimals still gets its point.
    EXPECT_EQ(rows[5].value, ".");
}

// The failing row is added with its name before its width is converted, so the caller can see
// where the cut stopped. Field C is not reached.
TEST(CutRecord, errorKeepsTheRowsAboveAndTheFailingRowsName)
{
    const RecordType rt{
        "", "", "", {{"A", "C", "1", "", ""}, {"B", "C", "x", "", ""}, {"C", "C", "1", "", ""}}};
    std::vector<DetailRow> rows;
    const Expected<void> cut = cutRecord(CheckedLayout::ofRecordTypes({rt}), 0, "abc", rows);
    ASSERT_FALSE(cut);
    EXPECT_EQ(cut.refusal().message, "'x' is not a valid integer value");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].value, "a");
    EXPECT_EQ(rows[1].name, "B:");
}

namespace {

// Record type 0 "H": widths 2, 3 and 4 (length 9); record type 1 "D": widths 1 and 1.
std::vector<RecordType> twoTypes()
{
    return {{"Head",
             "K",
             "H",
             {{"K", "C", "2", "", ""}, {"B", "C", "3", "", ""}, {"C", "C", "4", "", ""}}},
            {"Detail", "K", "D", {{"K", "C", "1", "", ""}, {"V", "C", "1", "", ""}}}};
}

// A negative filter checks every line; otherwise the pane holds just the lines of that record type
// index, and record numbers count within the pane.
ValidationResult validate(const std::string& bytes, const std::vector<RecordType>& types,
                          int filter = -1)
{
    const DataText text = DataText::fromBytes(bytes);
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);
    const LineView pane =
        filter < 0 ? LineView::whole(text) : LineView::ofRecordType(text, classifier, filter);
    return validateData(pane, classifier);
}

} // namespace

TEST(ValidateData, reportsTheFirstLineOfTheWrongLength)
{
    // Each length is exact: 9 for the H lines, trailing blanks included, and 2 for the D line.
    EXPECT_EQ(validate("H 3456789\r\nDx\r\nH 3      \r\n", twoTypes()).message(),
              "All records are OK!");
    EXPECT_EQ(validate("H 3456789\r\nDx\r\nH 34567890\r\n", twoTypes()).message(),
              "Incorrect length at record 3");
    // Record 4 is too long as well, but the check reports record 2, the first wrong one. Numbers
    // start at 1, which leaves 0 to mean that all fit.
    EXPECT_EQ(validate("Dx\r\nD\r\nDx\r\nDxy\r\n", twoTypes()).badRecord, 2u);
    // A line that matches nothing is measured against the first record type.
    EXPECT_EQ(validate("zzzzzzzzz\n", twoTypes()).badRecord, 0u);
    // An empty line inside the text is examined; the one after the last break is not.
    EXPECT_EQ(validate("Dx\n\nDx\n", twoTypes()).badRecord, 2u);
    // Without lines no record type is needed, so an empty layout raises nothing here.
    EXPECT_TRUE(validate("", {}).ok());
}

TEST(ValidateData, countsTheLinesOfTheFilteredPane)
{
    EXPECT_EQ(validate("H 3456789\nDx\nH 3456789\nDxx\n", twoTypes(), 1).badRecord, 2u);
}

TEST(ValidateData, neverCutsLongLines)
{
    std::vector<RecordType> types = {{"", "K", "", {{"K", "C", "5000", "", ""}}}};
    EXPECT_TRUE(validate(std::string(5000, 'x'), types).ok());
    EXPECT_EQ(validate(std::string(5001, 'x'), types).badRecord, 1u);
}

TEST(ValidateData, errors)
{
    std::vector<RecordType> types = twoTypes();
    // Unlike in cutRecord, where a blank width takes no characters, measuring a line raises on it.
    types[1].fields.push_back({"Blank", "C", "", "", ""}); // only read for D lines
    EXPECT_TRUE(validate("H 3456789\n", types).ok());
    try {
        validate("H 3456789\nDx\n", types);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "'' is not a valid integer value");
    }
    try {
        // One line is enough to need a record type to measure against.
        validate("a line\n", {});
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), "The layout has no record types.");
    }
}

// Record types of one length make a line's record type irrelevant; one whose
// table (OCCURS DEPENDING ON) lets it end early does not.
TEST(ValidateData, recordTypesOfTheSameLengthsAndOfOtherLengths)
{
    // Both types add up to 3 characters, so 3 is the right length whichever one a line matches.
    const std::vector<RecordType> sameLength = {
        {"Head", "K", "H", {{"K", "C", "1", "", ""}, {"B", "C", "2", "", ""}}},
        {"Detail", "K", "D", {{"K", "C", "1", "", ""}, {"V", "C", "2", "", ""}}}};
    EXPECT_EQ(validate("H12\nD3\nH45\n", sameLength).badRecord, 2u);
    // "x34" matches neither condition, yet passes because it has 3 characters.
    EXPECT_EQ(validate("H12\nx34\nD56\n", sameLength).badRecord, 0u);

    // A line has one length: only V and VB records end inside a table of
    // OCCURS DEPENDING ON.
    std::vector<RecordType> table = sameLength;
    // T depends on the count in N, so a D line with N = 1 needs 1 + 1 + 1 = 3 characters.
    table[1].fields = {
        {"K", "C", "1", "", ""}, {"N", "N", "1", "", ""}, {"T", "C", "1", "", "", "", "N 1"}};
    EXPECT_EQ(validate("D11\nH12\nH1\n", table).badRecord, 3u);
    // "D1" stops before T and is reported as too short, not accepted as a record that ends early.
    EXPECT_EQ(validate("D1\nH12\n", table).badRecord, 1u);
}

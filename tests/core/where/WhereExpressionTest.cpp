// SPDX-License-Identifier: Apache-2.0
// Records chosen by the values of their fields: an expression read, bound to
// a layout of every kind of field, and tested on a few records.
#include "where/WhereExpression.h"
#include "data/RecordClassifier.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/CodePage.h"

#include <gtest/gtest.h>

using namespace lindrel;
using namespace std::string_literals;

namespace {

// In cp037: "Account" records (KIND "A"): a name, a balance of the layout's
// type N with two decimals, a date, a packed amount and a table of two zoned
// quantities; "Note" records (KIND "N"): a text.
Layout accountLayout()
{
    Layout layout;
    layout.encoding = "cp037";
    RecordType account;
    account.description = "Account";
    account.conditionField = "KIND";
    account.conditionValue = "A";
    account.fields = {FieldRow("KIND", "C", "1", "", ""),
                      FieldRow("NAME", "C", "10", "", ""),
                      FieldRow("BALANCE", "N", "7", "2", ""),
                      FieldRow("OPENED", "D", "8", "", ""),
                      FieldRow("AMOUNT", "", "", "", "", "S9(5)V99 COMP-3"),
                      FieldRow("QTY(1)", "", "", "", "", "9(3)"),
                      FieldRow("QTY(2)", "", "", "", "", "9(3)")};
    RecordType note;
    note.description = "Note";
    note.conditionField = "KIND";
    note.conditionValue = "N";
    note.fields = {FieldRow("KIND", "C", "1", "", ""), FieldRow("TEXT", "C", "10", "", "")};
    layout.recordTypes = {account, note};
    return layout;
}

std::string ebcdic(std::string_view text)
{
    std::string out;
    EXPECT_TRUE(CodePage::find("cp037")->encode(text, out));
    return out;
}

// 0: JOHN SMITH, balance 123.45, amount 12345.67, quantities 1 and 20.
// 1: MARIA, a blank balance, an amount whose packed digits are wrong, a blank
//    first quantity.
// 2: O'NEIL, balance -1.50, no date, amount -0.50, quantities 10 and 0.
// 3: a note.
const std::vector<std::string>& records()
{
    static const std::vector<std::string> r = {
        ebcdic("AJOHN SMITH001234520250115") + "\x12\x34\x56\x7C"s + ebcdic("001020"),
        ebcdic("AMARIA            20241231") + "\x1A\x34\x56\x7C"s + ebcdic("   005"),
        ebcdic("AO'NEIL    -000150        ") + "\x00\x00\x05\x0D"s + ebcdic("010000"),
        ebcdic("NNOTE TEXT "),
    };
    return r;
}

class WhereTest : public ::testing::Test {
  protected:
    Layout layout = accountLayout();
    CheckedLayout decoder = CheckedLayout::check(layout).take();
    RecordClassifier classifier{decoder};

    // What the expression gives each record: T, F or U (unknown).
    std::string truths(const std::string& text)
    {
        WhereResult<WhereExpression> parsed = parseWhere(text);
        if (!parsed)
            return "parse: " + parsed.problem.message;
        WhereResult<WhereFilter> bound = bindWhere(*parsed.value, decoder);
        if (!bound)
            return "bind: " + bound.problem.message;
        std::string out;
        WhereScratch scratch;
        for (const std::string& record : records()) {
            const auto k = static_cast<size_t>(classifier.find(record));
            const Truth t = bound.value->test(k, record, scratch);
            out += t == Truth::True ? 'T' : t == Truth::False ? 'F' : 'U';
        }
        return out;
    }
};

struct TruthCase {
    const char* expression;
    const char* truths; // records 0 to 3
};

TEST_F(WhereTest, eachRecordGetsTheTruthOfTheExpression)
{
    const TruthCase cases[] = {
        // Decimal numbers, the layout's decimals put in; empty and missing
        // values are unknown.
        {"BALANCE > 100", "TUFU"},
        {"BALANCE = 123.450", "TUFU"},
        {"BALANCE >= -1.5 AND BALANCE <= -1.50", "FUTU"},
        {"BALANCE <> 123.45", "FUTU"},
        {"BALANCE != +123.45", "FUTU"},
        // Packed and zoned pictures; bad packed digits are invalid.
        {"AMOUNT > 1000", "TUFU"},
        {"AMOUNT < -0.1", "FUTU"},
        {"AMOUNT is invalid", "FTFU"},
        {"AMOUNT IS NOT INVALID", "TFTU"},
        {"BALANCE is empty", "FTFU"},
        {"QTY(2) <> 0", "TTFU"},
        {"QTY(1) in (1, 10)", "TUTU"},
        {"QTY(1) not in (1)", "FUTU"},
        // Text and dates compare trimmed.
        {"OPENED >= '20250101'", "TFUU"},
        {"NAME starts with 'MAR'", "FTFU"},
        {"NAME = 'O''NEIL'", "FFTU"},
        {"NAME Contains 'SMI' OR NAME ends WITH 'IA'", "TTFU"},
        {"\"NAME\" = 'MARIA'", "FTFU"},
        {"\" NAME \" = 'MARIA'", "FTFU"},
        {"NAME in ('MARIA', 'JOHN SMITH')", "TTFU"},
        {"NAME < 'N'", "TTFU"},
        {"TEXT = 'NOTE TEXT'", "UUUT"},
        // Precedence: not, then and, then or; parentheses first.
        {"NAME = 'MARIA' or NAME = 'JOHN SMITH' and BALANCE < 0", "FTFU"},
        {"(NAME = 'MARIA' or NAME = 'JOHN SMITH') and BALANCE < 0", "FUFU"},
        {"not NAME = 'MARIA' and BALANCE > 0", "TFFU"},
        // Unknown as SQL's NULL.
        {"not BALANCE > 100", "FUTU"},
        {"BALANCE > 100 or KIND = 'N'", "TUFT"},
        {"BALANCE > 100 and KIND = 'A'", "TUFF"},
        {"not (TEXT = 'X' or BALANCE < 0)", "UUFU"},
    };
    for (const TruthCase& c : cases)
        EXPECT_EQ(truths(c.expression), c.truths) << c.expression;
}

struct ProblemCase {
    const char* expression;
    const char* message;
    size_t position;
};

TEST_F(WhereTest, aRefusedExpressionSaysWhyAndWhere)
{
    const std::string cannot = "Cannot read the expression at character ";
    const ProblemCase cases[] = {
        {"", "1: the expression is empty", 1},
        {"BALANCE >", "10: expected a number or a text in single quotes", 10},
        {"NAME = 'abc", "8: the text in single quotes has no closing quote", 8},
        {"\"NAME = 1", "1: the name in double quotes has no closing quote", 1},
        {"(BALANCE > 1", "13: expected )", 13},
        {"BALANCE > 1 BALANCE", "13: expected and, or or the end of the expression", 13},
        {"NAME starts 'A'", "13: expected with", 13},
        {"NAME is full", "9: expected empty or invalid", 9},
        {"NAME 'A'", "6: expected an operator after the field name", 6},
        {"NAME ~ 'A'", "6: unexpected character '~'", 6},
        {"NAME = 'é' and ~", "16: unexpected character '~'", 16},
        {"BALANCE > 1.2.3", "11: '1.2.3' is not a number", 11},
        {"BALANCE in (1 2)", "15: expected , or )", 15},
        {"= 5", "1: expected a field name", 1},
        {"BALANCE > 1 and", "16: expected a field name, not the end of the expression", 16},
    };
    for (const ProblemCase& c : cases) {
        const WhereResult<WhereExpression> parsed = parseWhere(c.expression);
        ASSERT_FALSE(parsed) << c.expression;
        EXPECT_EQ(parsed.problem.message, cannot + c.message) << c.expression;
        EXPECT_EQ(parsed.problem.position, c.position) << c.expression;
    }
}

TEST_F(WhereTest, aNameOrValueTheLayoutCannotTakeIsRefusedAtItsPlace)
{
    const ProblemCase cases[] = {
        // Names match as the layout writes them, letter case included.
        {"balance > 1", "No field \"balance\" in the layout", 1},
        {"NAME = 'A' or QTY(3) = 1", "No field \"QTY(3)\" in the layout", 15},
        {"NAME > 5", "Field \"NAME\" holds text: write the value in single quotes", 8},
        {"OPENED in ('x', 20250101)",
         "Field \"OPENED\" holds text: write the value in single quotes", 17},
        {"BALANCE = '5'", "Field \"BALANCE\" holds numbers: write the value without quotes", 11},
        {"AMOUNT contains '1'",
         "Field \"AMOUNT\" holds numbers: contains, starts with and ends with take a text field",
         17},
    };
    for (const ProblemCase& c : cases) {
        const WhereResult<WhereExpression> parsed = parseWhere(c.expression);
        ASSERT_TRUE(parsed) << c.expression << ": " << parsed.problem.message;
        const WhereResult<WhereFilter> bound = bindWhere(*parsed.value, decoder);
        ASSERT_FALSE(bound) << c.expression;
        EXPECT_EQ(bound.problem.message, c.message) << c.expression;
        EXPECT_EQ(bound.problem.position, c.position) << c.expression;
    }
}

TEST(WhereText, numbersOfATextLayoutCompareExactlyWithTheirDecimalsPlaced)
{
    Layout layout;
    RecordType rt;
    rt.description = "Line";
    rt.fields = {FieldRow("AMOUNT", "N", "20", "2", ""), FieldRow("CODE", "C", "3", "", "")};
    layout.recordTypes = {rt};
    const CheckedLayout decoder = CheckedLayout::check(layout).take();
    struct Case {
        const char* record;
        const char* expression;
        Truth truth;
    };
    const Case cases[] = {
        // Beyond a double's precision: only an exact compare tells these apart.
        {"12345678901234567891ABC", "AMOUNT > 123456789012345678.90", Truth::True},
        {"12345678901234567890ABC", "AMOUNT > 123456789012345678.90", Truth::False},
        {"     -00000000000001ABC", "AMOUNT = -0.01", Truth::True},
        {"               12.5 ABC", "AMOUNT = 12.5", Truth::True},
        {"               5    ABC", "AMOUNT = 5", Truth::True},
        {"00000000000000000000ABC", "AMOUNT = -0", Truth::True},
        {"                 1X5ABC", "AMOUNT is invalid", Truth::True},
        {"                    ABC", "AMOUNT is empty", Truth::True},
        {"00000000000000000100", "CODE is empty", Truth::True},
        {"00000000000000000100 B", "CODE = 'B'", Truth::True},
    };
    for (const Case& c : cases) {
        WhereResult<WhereExpression> parsed = parseWhere(c.expression);
        ASSERT_TRUE(parsed) << c.expression;
        WhereResult<WhereFilter> bound = bindWhere(*parsed.value, decoder);
        ASSERT_TRUE(bound) << c.expression;
        WhereScratch scratch;
        EXPECT_EQ(bound.value->test(0, c.record, scratch), c.truth)
            << c.record << " / " << c.expression;
    }
}

// In a text layout a width that is not a whole number is an error only for
// an expression that reads the field or one after it.
TEST(WhereText, aFieldWithoutAPlaceIsRefusedWhereItIsRead)
{
    const CheckedLayout layout = CheckedLayout::ofRecordTypes(
        {{"Line",
          "",
          "",
          {FieldRow("CODE", "C", "1", "", ""), FieldRow("NOTE", "C", "x", "", ""),
           FieldRow("AMOUNT", "N", "3", "", "")}}});
    const struct {
        const char* expression;
        const char* problem;
    } cases[] = {
        {"CODE = 'A'", ""},
        {"NOTE = 'A'", "'x' is not a valid integer value"},
        {"CODE = 'A' and AMOUNT > 1", "'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        const WhereResult<WhereExpression> parsed = parseWhere(c.expression);
        ASSERT_TRUE(parsed) << c.expression;
        const WhereResult<WhereFilter> bound = bindWhere(*parsed.value, layout);
        EXPECT_EQ(bound.problem.message, c.problem) << c.expression;
        EXPECT_EQ(bool(bound), !*c.problem) << c.expression;
    }
}

// An element of a table of OCCURS DEPENDING ON beyond the count is absent:
// empty, so a comparison with it is unknown.
TEST(WhereTable, anElementBeyondTheCountIsEmpty)
{
    Layout layout;
    RecordType rt;
    rt.description = "Order";
    rt.fields = {FieldRow("ID", "", "", "", "", "X(2)"),
                 FieldRow("ITEM-COUNT", "", "", "", "", "9"),
                 FieldRow("ITEM(1)", "", "", "", "", "9(2)", "ITEM-COUNT 1"),
                 FieldRow("ITEM(2)", "", "", "", "", "9(2)", "ITEM-COUNT 2")};
    layout.recordTypes = {rt};
    const CheckedLayout decoder = CheckedLayout::check(layout).take();
    struct Case {
        const char* expression;
        Truth truth;
    };
    const Case cases[] = {
        {"ITEM(1) = 5", Truth::True},
        {"ITEM(2) = 7", Truth::Unknown},
        {"ITEM(2) is empty", Truth::True},
        {"not ITEM(2) is empty and ITEM(1) > 1", Truth::False},
    };
    for (const Case& c : cases) {
        WhereResult<WhereExpression> parsed = parseWhere(c.expression);
        ASSERT_TRUE(parsed) << c.expression;
        WhereResult<WhereFilter> bound = bindWhere(*parsed.value, decoder);
        ASSERT_TRUE(bound) << c.expression;
        WhereScratch scratch;
        EXPECT_EQ(bound.value->test(0, "AB10507", scratch), c.truth) << c.expression;
    }
}

} // namespace

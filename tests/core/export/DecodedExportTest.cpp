// SPDX-License-Identifier: Apache-2.0
#include "data/DataText.h"
#include "data/LineView.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "layout/Layout.h"
#include "mainframe/CheckedLayout.h"

#include <gtest/gtest.h>

using namespace lindrel;

namespace {

// A text layout's fields and one line, with the row that the CSV export
// writes for it and the object that the JSON lines export writes.
struct CutCase {
    const char* name;
    std::vector<FieldRow> fields;
    const char* line;
    const char* csv;  // header and row
    const char* json; // the object, without its line end
};

void PrintTo(const CutCase& c, std::ostream* os)
{
    *os << c.name;
}

FieldRow text(const char* name, const char* width)
{
    return {name, "C", width, "", ""};
}

FieldRow number(const char* name, const char* width, const char* decimals)
{
    return {name, "N", width, decimals, ""};
}

class JsonLinesCut : public ::testing::TestWithParam<CutCase> {};

// The JSON lines export takes the CSV export's fields and cuts each value
// from the same bytes: rows of blank width take nothing, a zero width gives an
// empty value, a negative one moves the next field back.
TEST_P(JsonLinesCut, cutsTheFieldsOfTheCsvExport)
{
    const CutCase& c = GetParam();
    Layout layout;
    layout.recordTypes.push_back({"T", "", "", c.fields});
    const DataText data = DataText::fromBytes(std::string(c.line) + "\n");
    const LineView pane = LineView::whole(data);
    const CheckedLayout checked = CheckedLayout::check(layout).take();
    StringSink csv;
    writeRecords(ExportFormat::Csv, {pane, checked}, csv);
    EXPECT_EQ(csv.text, c.csv);
    // A text layout's JSON lines, as lindrel-cli writes them.
    StringSink json;
    writeRecords(ExportFormat::JsonLines, {pane, checked}, json);
    EXPECT_EQ(json.text, std::string(c.json) + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonLinesCut,
    ::testing::Values(CutCase{"blankWidthTakesNothing",
                              {text("A", "2"), text("B", ""), text("C", " \t"), text("D", "3")},
                              "abcdefg",
                              "A,D\nab,cde\n",
                              R"({"A":"ab","D":"cde"})"},
                      CutCase{"zeroWidthIsEmpty",
                              {text("A", "2"), text("Z", "0"), text("C", "2")},
                              "abcdefg",
                              "A,Z,C\nab,,cd\n",
                              R"({"A":"ab","Z":"","C":"cd"})"},
                      CutCase{"negativeWidthMovesTheNextFieldBack",
                              {text("A", "3"), text("Back", "-2"), text("C", "3")},
                              "abcdefg",
                              "A,Back,C\nabc,,bcd\n",
                              R"({"A":"abc","Back":"","C":"bcd"})"},
                      CutCase{"fieldBeforeTheLineStartsAtItsFirstByte",
                              {text("Back", "-3"), text("A", "2"), text("B", "4")},
                              "abcdefg",
                              "Back,A,B\n,ab,abcd\n",
                              R"({"Back":"","A":"ab","B":"abcd"})"},
                      CutCase{"fieldsPastTheLineEndAreEmpty",
                              {text(" A ", "3"), text("B", "4"), text("C", "2")},
                              " a  b",
                              "A,B,C\na,b,\n",
                              R"({"A":"a","B":"b","C":""})"},
                      CutCase{"numbersOfZeroAndNegativeWidthAreNull",
                              {number("N", "5", "2"), number("Z", "0", "2"), number("M", "-1", "0"),
                               number("K", "3", "0")},
                              "12345678",
                              "N,Z,M,K\n12345,,,567\n",
                              R"({"N":123.45,"Z":null,"M":null,"K":567})"}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace

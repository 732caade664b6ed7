// SPDX-License-Identifier: Apache-2.0
#include "data/DataText.h"
#include "data/LineView.h"
#include "data/RecordColumns.h"
#include "data/RecordSearch.h"
#include "data/RecordSort.h"
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace lindrel;

namespace {

// Lines of one column "V" of `width`, numeric with `decimals` or text.
RecordType oneColumn(const char* type, const char* width, const char* decimals)
{
    // Width and decimals stay text, as a layout holds them, so a test can pass a blank or
    // something that is not a number.
    return RecordType{"T", "V", "", {{"V", type, width, decimals, ""}}};
}

std::string joined(const std::vector<std::string>& lines)
{
    // Each line gets its own line end, the last one too, so an empty string in a case still
    // becomes an empty line of the pane.
    std::string s;
    for (const std::string& l : lines)
        s += l + "\n";
    return s;
}

// The pane lines in the order sorted, from 0.
std::vector<uint32_t> rows(const RowOrder& order, size_t n)
{
    // Position i of the result holds the pane line shown at place i, not the place to which line i
    // moved.
    std::vector<uint32_t> out;
    for (size_t i = 0; i < n; ++i)
        out.push_back(order.row(i));
    return out;
}

} // namespace

TEST(RecordColumns, areTheRowsWithAWidthPlacedOneAfterAnother)
{
    // Starts count from 1: K takes byte 1, Note has a blank width and gives no column, Amount
    // takes bytes 2 to 8 and Date starts at 9. The blanks around " K " and " N " have to be
    // trimmed for the name and the numeric flag to come out right.
    const RecordType rt{"Sale",
                        "K",
                        "S",
                        {{" K ", "C", "1", "", ""},
                         {"Note", "C", " ", "", ""},
                         {"Amount", " N ", "7", "2", ""},
                         {"Date", "D", "8", "", ""}}};
    const CheckedLayout layout = CheckedLayout::ofRecordTypes({rt});
    const std::vector<RecordColumn> c = *recordColumns(layout, 0);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0].name, "K");
    EXPECT_EQ(c[1].name, "Amount");
    EXPECT_EQ(c[1].start, 2);
    EXPECT_TRUE(c[1].numeric);
    EXPECT_EQ(c[1].decimals, 2);
    EXPECT_EQ(c[2].start, 9);
    EXPECT_FALSE(c[2].numeric);

    // One scratch string serves all the calls, so each value is compared before the next call can
    // reuse it.
    std::string scratch;
    // Bytes 2 to 8 are "0012345", and two decimals put a point before the last two digits.
    EXPECT_EQ(cellValue(c[1], "S0012345202612", scratch), "00123.45");
    // Date is 8 wide but the line has only 6 bytes left from byte 9, so the value ends with the
    // line.
    EXPECT_EQ(cellValue(c[2], "S0012345202612", scratch), "202612");
    // A value that has its own point is shown as it stands, without a second one put in.
    EXPECT_EQ(cellValue(c[1], "S12.3456", scratch), "12.3456");
}

TEST(RecordColumns, refuseAWidthOrDecimalsThatAreNotWholeNumbers)
{
    // The layout is a temporary that is gone when the lambda returns, and a column can point to
    // its layout, so the tests read only the success or the message from the result.
    const auto columnsOf = [](const RecordType& rt) {
        return recordColumns(CheckedLayout::ofRecordTypes({rt}), 0);
    };
    EXPECT_EQ(columnsOf(oneColumn("C", "x", "")).refusal().message,
              "'x' is not a valid integer value");
    EXPECT_EQ(columnsOf(oneColumn("N", "3", "y")).refusal().message,
              "'y' is not a valid integer value");
    EXPECT_TRUE(columnsOf(oneColumn("C", "3", "y"))); // text ignores decimals
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The order lists pane lines, from 0, as they should appear after the sort.
struct SortCase {
    const char* name;
    const char* type;
    const char* width;
    const char* decimals;
    std::vector<std::string> lines;
    bool descending;
    std::vector<uint32_t> order;
};

class SortRowsTest : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortRowsTest, ordersLinesByTheColumnAndKeepsTiesInOrder)
{
    const SortCase& c = GetParam();
    const DataText text = DataText::fromBytes(joined(c.lines));
    const LineView pane = LineView::whole(text);
    // The layout is a named local so that it outlives the columns made from it, which may point
    // back to it.
    const CheckedLayout layout =
        CheckedLayout::ofRecordTypes({oneColumn(c.type, c.width, c.decimals)});
    const std::vector<RecordColumn> columns = *recordColumns(layout, 0);
    // An empty RowOrder stands for the pane's own order, so lines with equal values are expected
    // in file order.
    const std::optional<RowOrder> order = sortRows(pane, RowOrder(), &columns[0], c.descending);
    ASSERT_TRUE(order);
    EXPECT_EQ(rows(*order, c.lines.size()), c.order);
}

// Text compares as unsigned bytes: B is 0x42, a 0x61, b 0x62 and \xe9 comes after them, hence {2,
// 1, 4, 0, 3}. In "decimalsPutIn" 00150 counts as 1.50 and 00149 as 1.49, while 1.4 keeps its own
// point and comes first. Cells without a number tie with each other below all numbers, so they
// come last when descending, still in file order. 100000001 and 100000000 are the same 32-bit
// float and must still be told apart.
INSTANTIATE_TEST_SUITE_P(
    Cases, SortRowsTest,
    ::testing::Values(
        SortCase{"textByBytes", "C", "3", "", {"b", "a", "B", "\xe9", "a"}, false, {2, 1, 4, 0, 3}},
        SortCase{
            "textDescendingTiesInOrder", "C", "3", "", {"b", "a", "B", "a"}, true, {0, 1, 3, 2}},
        SortCase{"textShorterFirst",
                 "C",
                 "6",
                 "",
                 {"abcde", "abcd", "abcdef", "abcd"},
                 false,
                 {1, 3, 0, 2}},
        SortCase{"textBeyondTheFirstChunks",
                 "C",
                 "12",
                 "",
                 {"aaaaaaaaaaz", "aaaaaaaaaay", "aaaaaaaaaaz", "aaaab"},
                 false,
                 {1, 0, 2, 3}},
        SortCase{
            "numbersByValue", "N", "5", "", {"10", "9", "-3", "+2", "0.5"}, false, {2, 4, 3, 1, 0}},
        SortCase{"blanksAndTextBelowNumbers",
                 "N",
                 "4",
                 "",
                 {"5", "", "x", "-7", "   "},
                 false,
                 {1, 2, 4, 3, 0}},
        SortCase{"blanksLastDescending", "N", "4", "", {"5", "", "-7", "   "}, true, {0, 2, 1, 3}},
        SortCase{"decimalsPutIn",
                 "N",
                 "5",
                 "2",
                 {"00150", "00149", "1.4", "00150"},
                 false,
                 {2, 1, 0, 3}},
        SortCase{"numbersBeyondFloatPrecision",
                 "N",
                 "12",
                 "",
                 {"100000001", "100000000", "-00", "0", "100000001"},
                 false,
                 {2, 3, 1, 0, 4}},
        SortCase{"zerosAndFractions",
                 "N",
                 "8",
                 "",
                 {"0.10", "0.1", ".09", "-0.1", "-.2"},
                 false,
                 {4, 3, 2, 0, 1}}),
    [](const ::testing::TestParamInfo<SortCase>& test) { return std::string(test.param.name); });

TEST(SortRows, startsFromTheCurrentOrderSoTiesKeepIt)
{
    const DataText text = DataText::fromBytes("a2\nb1\na1\nb2\n");
    const LineView pane = LineView::whole(text);
    const RecordType rt{"T", "K", "", {{"K", "C", "1", "", ""}, {"N", "N", "1", "", ""}}};
    const CheckedLayout layout = CheckedLayout::ofRecordTypes({rt});
    const std::vector<RecordColumn> c = *recordColumns(layout, 0);
    const std::optional<RowOrder> byNumber = sortRows(pane, RowOrder(), &c[1], false);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(rows(*byNumber, 4), (std::vector<uint32_t>{1, 2, 0, 3}));
    // Sorting on top of byNumber makes the number the second key: the a lines come as 2, 0 because
    // a1 was already before a2. Starting from the pane's order would give 0, 2.
    const std::optional<RowOrder> byLetter = sortRows(pane, *byNumber, &c[0], false);
    ASSERT_TRUE(byLetter);
    EXPECT_EQ(rows(*byLetter, 4), (std::vector<uint32_t>{2, 0, 1, 3}));
    // By the line number: the pane's own order, or reversed.
    EXPECT_TRUE(sortRows(pane, *byLetter, nullptr, false)->isIdentity());
    // Without a column the current order has no influence: the result is the pane's lines from
    // last to first, not byLetter turned round.
    EXPECT_EQ(rows(*sortRows(pane, *byLetter, nullptr, true), 4),
              (std::vector<uint32_t>{3, 2, 1, 0}));
}

// Text sharing long prefixes, in a column of few distinct values and in one
// of more than the sort keeps a table of, from a current order that is not
// the pane's: both give the order of a stable sort of the values.
TEST(SortRows, textOfFewOrManyDistinctValuesSortsAsAStableSort)
{
    for (const int distinct : {40, 6000}) {
        // The fixed seed gives the same data on each run. The remainder is taken from the raw
        // output because the standard fixes mt19937's numbers but not those of its distributions.
        std::mt19937 random(7);
        std::vector<std::string> values;
        std::string bytes;
        for (int i = 0; i < 9000; ++i) {
            const auto k = static_cast<int>(random() % static_cast<unsigned>(distinct));
            // The number k decides the whole value, so there are at most `distinct` different
            // values. Those with the same k % 7 share nine leading bytes, such as "PREFIX-3-", and
            // differ only after them.
            std::string v = "PREFIX-" + std::to_string(k % 7) + "-" + std::to_string(k);
            // A byte above 0x7F shows whether bytes are compared as unsigned; std::string compares
            // them that way, so the expected order does too.
            if (k % 5 == 0)
                v += "\xe9";
            values.push_back(v);
            bytes += v + "\n";
        }
        const DataText text = DataText::fromBytes(bytes);
        const LineView pane = LineView::whole(text);
        // The longest value, such as "PREFIX-0-5995" with its extra byte, is 14 bytes, so a width
        // of 24 cuts nothing and the cells equal the values.
        const CheckedLayout layout = CheckedLayout::ofRecordTypes({oneColumn("C", "24", "")});
        const std::vector<RecordColumn> c = *recordColumns(layout, 0);
        const size_t n = values.size();
        const RowOrder current = RowOrder::reversed(n);
        for (const bool descending : {false, true}) {
            // The expected order starts as the same reversed order that sortRows is given, so of
            // two equal values the later pane line comes first.
            std::vector<uint32_t> expected(n);
            for (size_t i = 0; i < n; ++i)
                expected[i] = static_cast<uint32_t>(n - 1 - i);
            // Descending swaps the operands instead of reversing the result, because a reversal
            // would also turn round the lines with equal values.
            std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
                return descending ? values[b] < values[a] : values[a] < values[b];
            });
            const std::optional<RowOrder> order = sortRows(pane, current, &c[0], descending);
            ASSERT_TRUE(order);
            EXPECT_EQ(rows(*order, n), expected)
                << distinct << " values, descending " << descending;
        }
    }
}

// Zoned EBCDIC numbers of nine digits, many of them equal once rounded to a
// float, some repeated and some blank, sorted by their decoded values: the
// order of a stable sort of the numbers, blanks first.
TEST(SortRows, decodedNumbersSortAsAStableSortOfTheirValues)
{
    Layout layout;
    layout.encoding = "cp037";
    RecordType& rt = layout.recordTypes.emplace_back();
    rt.description = "T";
    rt.fields = {FieldRow("V", "N", "9", "0", "", "9(9)")};
    const CheckedLayout decoder = CheckedLayout::check(layout).take();
    std::vector<RecordColumn> c = *recordColumns(decoder, 0);
    ASSERT_EQ(c.size(), 1u);
    // The column decodes through this layout, so decoder has to stay in place and alive as long as
    // the columns are used.
    ASSERT_EQ(c[0].layout, &decoder);
    std::mt19937 random(11);
    std::vector<int64_t> values; // -1: blank
    std::string bytes;
    for (int i = 0; i < 5000; ++i) {
        // About one value in ten is blank. The others lie between 100000000 and 100000299, where
        // neighbouring 32-bit floats are 8 apart, so up to nine different numbers round to the
        // same float. The -1 puts blanks below all of them, first when ascending and last when
        // descending.
        const int64_t v = random() % 10 == 0 ? -1 : 100000000 + int64_t(random() % 300);
        values.push_back(v);
        const std::string digits = v < 0 ? std::string(9, ' ') : std::to_string(v);
        // A digit d becomes 0xF0 + d, so '7' is 0xF7, and a blank becomes 0x40. None of these
        // bytes is '\n', so the line ends added below are the only ones.
        for (const char d : digits)
            bytes += d == ' ' ? '\x40' : static_cast<char>(0xF0 + (d - '0'));
        bytes += '\n';
    }
    const DataText text = DataText::fromBytes(bytes);
    const LineView pane = LineView::whole(text);
    const size_t n = values.size();
    for (const bool descending : {false, true}) {
        std::vector<uint32_t> expected(n);
        for (size_t i = 0; i < n; ++i)
            expected[i] = static_cast<uint32_t>(i);
        std::stable_sort(expected.begin(), expected.end(), [&](uint32_t a, uint32_t b) {
            return descending ? values[b] < values[a] : values[a] < values[b];
        });
        const std::optional<RowOrder> order = sortRows(pane, RowOrder(), &c[0], descending);
        ASSERT_TRUE(order);
        EXPECT_EQ(rows(*order, n), expected) << "descending " << descending;
    }
}

TEST(SortRows, stopsWhenCancelledAndReportsProgress)
{
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += std::to_string(i % 977) + "\n";
    const DataText text = DataText::fromBytes(bytes);
    const LineView pane = LineView::whole(text);
    const CheckedLayout layout = CheckedLayout::ofRecordTypes({oneColumn("N", "3", "")});
    const std::vector<RecordColumn> c = *recordColumns(layout, 0);
    std::vector<uint64_t> percents;
    bool stop = true;
    // The callback reads stop by reference, so the same function first cancels at 50 percent or
    // later and then, once stop is false, lets the second sort finish.
    const Progress progress = [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 100u);
        percents.push_back(done);
        return !stop || done < 50;
    };
    EXPECT_FALSE(sortRows(pane, RowOrder(), &c[0], false, progress));
    // The sort has to report at least once, and back() below needs an element.
    ASSERT_FALSE(percents.empty());
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    // Only a report of 50 or more is answered with false, so a cancelled sort must have got that
    // far.
    EXPECT_GE(percents.back(), 50u);

    stop = false;
    percents.clear();
    const std::optional<RowOrder> order = sortRows(pane, RowOrder(), &c[0], false, progress);
    ASSERT_TRUE(order);
    EXPECT_EQ(percents.back(), 100u);
    EXPECT_EQ(order->row(0), 0u);
    EXPECT_EQ(order->row(1), 977u);
    // The values repeat every 977 lines, so the last full round ends at 204 * 977 - 1 = 199307,
    // and the 692 lines after it reach only 691.
    EXPECT_EQ(order->row(199999), 199307u); // the last line holding 976
}

// Column -1 searches all columns, any other number is an index into the columns; kept lists the
// matching pane lines in rising order.
struct SearchCase {
    const char* name;
    int column;
    const char* text;
    bool matchCase;
    std::vector<size_t> kept;
};

class SearchRowsTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchRowsTest, keepsTheLinesWhoseCellHoldsTheText)
{
    const SearchCase& c = GetParam();
    // The literal is broken after \xe9 because the digits that follow would be read as part of the
    // hex escape.
    const DataText text = DataText::fromBytes("AbC00150\nxyz00075\n\xc9t\xe9"
                                              "12345\nabc\n");
    const LineView pane = LineView::whole(text);
    const RecordType rt{"T", "K", "", {{"Name", "C", "3", "", ""}, {"Amount", "N", "5", "2", ""}}};
    const CheckedLayout layout = CheckedLayout::ofRecordTypes({rt});
    const std::vector<RecordColumn> columns = *recordColumns(layout, 0);
    const std::optional<RowMask> mask = searchRows(pane, columns, c.column, c.text, c.matchCase);
    ASSERT_TRUE(mask);
    std::vector<size_t> kept;
    for (size_t i = 0; i < pane.lineCount(); ++i)
        if (mask->has(i))
            kept.push_back(i);
    EXPECT_EQ(kept, c.kept);
    // The mask's own count has to agree with the lines it answers for one by one.
    EXPECT_EQ(mask->count(), c.kept.size());
}

// The search sees the cell as shown: 00150 with two decimals is "001.50" and holds "1.5", while
// 12345 is "123.45" and does not. Without matchCase the Latin-1 letters \xe9 and \xc9 count as
// equal. An empty text is held by every cell, so all lines stay.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchRowsTest,
    ::testing::Values(SearchCase{"anyColumnIgnoringCase", -1, "abc", false, {0, 3}},
                      SearchCase{"matchCase", -1, "abc", true, {3}},
                      SearchCase{"latin1Letters", 0, "\xe9T\xc9", false, {2}},
                      SearchCase{"decimalPointAsShown", 1, "1.5", false, {0}},
                      SearchCase{"chosenColumnOnly", 0, "1", false, {}},
                      SearchCase{"emptyKeepsAll", -1, "", false, {0, 1, 2, 3}},
                      SearchCase{"longerThanTheCell", 0, "abcd", false, {}}),
    [](const ::testing::TestParamInfo<SearchCase>& test) { return std::string(test.param.name); });

TEST(SearchRows, stopsWhenProgressAnswersFalse)
{
    std::string bytes;
    for (int i = 0; i < 200000; ++i)
        bytes += "abc\n";
    const DataText text = DataText::fromBytes(bytes);
    const LineView pane = LineView::whole(text);
    const CheckedLayout layout = CheckedLayout::ofRecordTypes({oneColumn("C", "3", "")});
    const std::vector<RecordColumn> c = *recordColumns(layout, 0);
    std::vector<uint64_t> reports;
    const Progress stopAtSecond = [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 200000u);
        reports.push_back(done);
        // The report is stored before the answer, so the first gets true and the second false.
        return reports.size() < 2;
    };
    EXPECT_FALSE(searchRows(pane, c, 0, "b", true, stopAtSecond));
    // Progress is reported once before any line and next after 65536 lines, where the false answer
    // ends the search with no mask.
    EXPECT_EQ(reports, (std::vector<uint64_t>{0, 65536}));
    EXPECT_EQ(searchRows(pane, c, 0, "b", true)->count(), 200000u);
}

TEST(LineViewSubset, showsThePickedLinesInTheirOrder)
{
    const DataText text = DataText::fromBytes("a\nb\nc\nd\n");
    // A pane of lines b, c, d; the subset picks its lines 2 and 0.
    const LineView pane = LineView::subset(LineView::whole(text), {1, 2, 3});
    // The picks are indexes into pane, not into the whole text, where 2 and 0 would be c and a.
    const LineView picked = LineView::subset(pane, {2, 0});
    ASSERT_EQ(picked.lineCount(), 2u);
    EXPECT_EQ(picked.line(0), "d");
    EXPECT_EQ(picked.line(1), "b");
}

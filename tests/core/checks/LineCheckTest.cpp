// SPDX-License-Identifier: Apache-2.0
#include "checks/LineCheck.h"
#include "checks/LayoutFit.h"
#include "data/DataText.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "mainframe/CheckedLayout.h"

#include <gtest/gtest.h>

using namespace lindrel;

namespace {

// Header "H" of 5 characters, detail "D" of 4.
const std::vector<RecordType> kTypes = {
    {"Header", "K", "H", {{"K", "C", "1", "", ""}, {"Title", "C", "4", "", ""}}},
    {"Detail", "K", "D", {{"K", "C", "1", "", ""}, {"Id", "N", "3", "", ""}}}};

// Builds a new layout and classifier from kTypes on each call, so no result depends on an earlier
// check.
LineCheckResult check(const DataText& text, const LineCheckOptions& options = {})
{
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(kTypes);
    const RecordClassifier classifier(checkedLayout);
    return checkLines(LineView::whole(text), classifier, options);
}

} // namespace

// What lindrel-cli cannot show: an unmatched line of the first record type's
// length is a problem too, told apart by its flag.
TEST(LineCheck, listsUnmatchedLinesAndWrongLengthsInPaneOrder)
{
    // In turn: HTEST fits Header, XABCD matches no type yet has Header's 5 characters, D1 is a
    // Detail of 2 instead of 4, D001 fits, and X neither matches nor has the length.
    const DataText text = DataText::fromBytes("HTEST\nXABCD\nD1\nD001\nX\n");
    const LineCheckResult r = check(text);
    ASSERT_EQ(r.problems.size(), 3u);
    auto same = [](const LineProblem& p, uint32_t line, uint32_t type, bool matched,
                   int64_t expected, int64_t actual) {
        return p.line == line && p.recordType == type && bool(p.matched) == matched &&
               p.expected == expected && p.actual == actual;
    };
    EXPECT_TRUE(same(r.problems[0], 1, 0, false, 5, 5));
    EXPECT_TRUE(same(r.problems[1], 2, 1, true, 4, 2));
    EXPECT_TRUE(same(r.problems[2], 4, 0, false, 5, 1));
    // The two counts overlap: X is both unmatched and of the wrong length, so 2 + 2 + 2 fitting
    // lines exceed the total of 5. Only the 3 problems and the 2 fitting lines add up to it.
    EXPECT_EQ(r.unmatched, 2u);
    EXPECT_EQ(r.wrongLength, 2u);
    EXPECT_EQ(r.fitting(), 2u);
    EXPECT_EQ(r.total, 5u);
}

TEST(LineCheck, reportsProgressAndStopsWhenCancelled)
{
    std::string bytes;
    // The text must be long enough for a report before the last one; with too few lines neither
    // the count of reports nor the early stop could be tested.
    for (int i = 0; i < 10000; ++i)
        bytes += "D001\n";
    const DataText text = DataText::fromBytes(bytes);
    std::vector<uint64_t> reports;
    LineCheckOptions options;
    options.progress = [&](uint64_t done, uint64_t total) {
        EXPECT_EQ(total, 10000u);
        reports.push_back(done);
        return true;
    };
    EXPECT_EQ(check(text, options).total, 10000u);
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports.back(), 10000u);

    reports.clear();
    options.progress = [&](uint64_t done, uint64_t) {
        reports.push_back(done);
        // Returning false asks for the stop, so this first report must also be the last.
        return false;
    };
    const LineCheckResult r = check(text, options);
    EXPECT_TRUE(r.cancelled);
    ASSERT_EQ(reports.size(), 1u);
    // A cancelled result counts just the lines done when the callback refused, not those of the
    // whole text.
    EXPECT_EQ(r.total, reports[0]);
    EXPECT_LT(r.total, 10000u);
    EXPECT_EQ(rankLayouts(text, {"/nonexistent.ldf"}, options.progress), std::nullopt);
}

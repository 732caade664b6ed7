// SPDX-License-Identifier: Apache-2.0
#include "data/TextFind.h"
#include "data/DataText.h"
#include "data/LineView.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace lindrel;

namespace {

// Checks the search for the next or previous match from a given line and column, including the
// wrap round the ends of the text. Each case's needle and the shared text are turned from UTF-8
// into Latin-1 bytes, searched with findText over the whole text, and the hit's line, column and
// wrapped flag are compared. Columns therefore count Latin-1 bytes, one for each letter. A last
// test shows that a filtered pane is searched and numbered by its own lines.
struct FindCase {
    const char* name;
    std::string needle;
    size_t line, column;
    bool forward, matchCase;
    std::optional<FindHit> expected;
};

// Line 1 holds two matches; "ÉTÉ" and "été" differ only in case.
const char* kText = "alpha beta\nbeta gamma beta\n\ncafé ÉTÉ\nlast line été\n";

class TextFindTest : public testing::TestWithParam<FindCase> {};

TEST_P(TextFindTest, findsTheNextOrPreviousMatch)
{
    const FindCase& c = GetParam();
    // The text in Latin-1, as a data file holds it.
    std::string latin1;
    // In UTF-8 the letters from U+00C0 to U+00FF are 0xC3 and a second byte that is 0x40 below the
    // Latin-1 code: é is C3 A9 and becomes E9. The ++i uses up that second byte. Other letters
    // outside ASCII would not convert, so the text must not hold any.
    for (size_t i = 0; kText[i]; ++i) {
        const auto b = static_cast<unsigned char>(kText[i]);
        if (b == 0xC3) {
            latin1 += char(static_cast<unsigned char>(kText[++i]) + 0x40);
        } else {
            latin1 += char(b);
        }
    }
    std::string needle;
    for (size_t i = 0; i < c.needle.size(); ++i) {
        const auto b = static_cast<unsigned char>(c.needle[i]);
        needle += b == 0xC3 ? char(static_cast<unsigned char>(c.needle[++i]) + 0x40) : char(b);
    }
    const DataText text = DataText::fromBytes(latin1);
    const std::optional<FindHit> hit =
        findText(LineView::whole(text), needle, c.line, c.column, c.forward, c.matchCase);
    // Leaves the test when only one side has a hit, so both can be read below.
    ASSERT_EQ(hit.has_value(), c.expected.has_value());
    if (hit) {
        EXPECT_EQ(hit->line, c.expected->line);
        EXPECT_EQ(hit->column, c.expected->column);
        EXPECT_EQ(hit->wrapped, c.expected->wrapped);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextFindTest,
    testing::Values(
        FindCase{"atTheStart", "beta", 0, 6, true, true, FindHit{0, 6, false}},
        FindCase{"afterTheStartOnTheSameLine", "beta", 1, 1, true, true, FindHit{1, 11, false}},
        FindCase{"onANextLine", "gamma", 0, 0, true, true, FindHit{1, 5, false}},
        FindCase{"forwardWrapsToTheTop", "alpha", 2, 0, true, true, FindHit{0, 0, true}},
        FindCase{"forwardFromTheEndPosition", "beta", 5, 0, true, true, FindHit{0, 6, true}},
        FindCase{"backwardBeforeTheColumn", "beta", 1, 11, false, true, FindHit{1, 0, false}},
        FindCase{"backwardOnAnEarlierLine", "beta", 1, 0, false, true, FindHit{0, 6, false}},
        FindCase{"backwardWrapsToTheBottom", "line", 0, 0, false, true, FindHit{4, 5, true}},
        FindCase{"backwardFromTheEndPosition", "alpha", 5, 0, false, true, FindHit{0, 0, false}},
        FindCase{"caseMattersWhenAsked", "ÉTÉ", 0, 0, true, true, FindHit{3, 5, false}},
        FindCase{"latin1LettersFoldWithoutMatchCase", "ÉTÉ", 3, 6, true, false,
                 FindHit{4, 10, false}},
        FindCase{"asciiFoldsWithoutMatchCase", "GAMMA", 0, 0, true, false, FindHit{1, 5, false}},
        FindCase{"noMatchWithMatchCase", "GAMMA", 0, 0, true, true, std::nullopt},
        FindCase{"neverAcrossALineBreak", "beta\nbeta", 0, 0, true, true, std::nullopt},
        FindCase{"longerThanEveryLine", "a much longer text than any line", 0, 0, true, false,
                 std::nullopt},
        FindCase{"emptyNeedle", "", 0, 0, true, true, std::nullopt}),
    [](const testing::TestParamInfo<FindCase>& test) { return std::string(test.param.name); });

TEST(TextFind, searchesOnlyTheLinesOfAFilteredPane)
{
    const DataText text = DataText::fromBytes("x1\ny1\nx2\n");
    const LineView whole = LineView::whole(text);
    const LineView pane = LineView::subset(whole, {1});
    EXPECT_FALSE(findText(pane, "x", 0, 0, true, true));
    const std::optional<FindHit> hit = findText(pane, "Y1", 0, 1, true, false);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->line, 0u);
    EXPECT_TRUE(hit->wrapped);
}

} // namespace

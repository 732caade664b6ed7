// SPDX-License-Identifier: Apache-2.0
#include "text/Text.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <gtest/gtest.h>

using namespace lindrel;

// Pins down the edges of the text helpers: reading whole numbers, ending a message with a full
// stop, cutting by position and trimming. The number cases share one parameterised test, in which
// a refused text must throw an Error with the exact message. The other helpers are called directly
// and compared with literal results.
struct IntCase {
    const char* text;
    bool valid;
    // Not read when valid is false.
    int32_t value;
};

class ToIntTest : public ::testing::TestWithParam<IntCase> {};

TEST_P(ToIntTest, acceptsOnlyWholeNumbersInThe32BitRange)
{
    const IntCase& c = GetParam();
    if (c.valid) {
        EXPECT_EQ(toInt(c.text), c.value);
    } else {
        try {
            toInt(c.text);
            FAIL() << "accepted '" << c.text << "'";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()),
                      "'" + std::string(c.text) + "' is not a valid integer value");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ToIntTest,
    ::testing::Values(IntCase{"0", true, 0}, IntCase{"12", true, 12}, IntCase{"  7", true, 7},
                      IntCase{"+5", true, 5}, IntCase{"-3", true, -3}, IntCase{"007", true, 7},
                      IntCase{"2147483647", true, 2147483647},
                      IntCase{"-2147483648", true, INT32_MIN}, IntCase{"2147483648", false, 0},
                      IntCase{"99999999999999999999", false, 0}, IntCase{"", false, 0},
                      IntCase{" ", false, 0}, IntCase{"12 ", false, 0}, IntCase{"1.5", false, 0},
                      IntCase{"abc", false, 0}, IntCase{"-", false, 0}, IntCase{"0x10", false, 0},
                      IntCase{"\t3", false, 0}));

TEST(ErrorBoxText, appendsAFullStopOnlyAfterCharactersAboveThePoint)
{
    EXPECT_EQ(msg::errorBoxText("Cannot open file a.txt"), "Cannot open file a.txt.");
    EXPECT_EQ(msg::errorBoxText("Is it 3"), "Is it 3.");
    // '?' is 0x3F, above '.' at 0x2E, so it still gets a full stop; '!' (0x21) and '-' (0x2D) lie
    // below and get none.
    EXPECT_EQ(msg::errorBoxText("Why?"), "Why?.");
    EXPECT_EQ(msg::errorBoxText("Done."), "Done.");
    EXPECT_EQ(msg::errorBoxText("Stop!"), "Stop!");
    EXPECT_EQ(msg::errorBoxText("a -"), "a -");
    EXPECT_EQ(msg::errorBoxText(""), "");
}

TEST(Cut, clipsAtTheLineAndTreatsStartsBelowOneAsOne)
{
    EXPECT_EQ(cut("abcdef", 2, 3), "bcd");
    EXPECT_EQ(cut("abcdef", 5, 10), "ef");
    EXPECT_EQ(cut("abc", 4, 2), "");
    EXPECT_EQ(cut("abc", 1, 0), "");
    EXPECT_EQ(cut("abc", 1, -2), "");
    // The count is not shortened by the positions before the line: start -3 becomes 1 and two
    // characters follow.
    EXPECT_EQ(cut("abcdef", -3, 2), "ab");
    // Adding start and count would overflow a signed 64-bit integer here.
    EXPECT_EQ(cut("abc", INT64_MAX, INT64_MAX), "");
}

TEST(Trim, removesControlCharactersAndBlanksAtBothEndsOnly)
{
    // The literal is split because \x01 would otherwise take the following b as another hex digit.
    EXPECT_EQ(trim("\t a\x01"
                   "b \r\n"),
              "a\x01"
              "b");
    // The explicit length keeps the NULs, at which a plain C string would end.
    EXPECT_EQ(trim(std::string_view("\0x\0", 3)), "x");
    EXPECT_EQ(trim("   "), "");
}

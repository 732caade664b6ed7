// SPDX-License-Identifier: Apache-2.0
#include "text/Utf8.h"

#include <gtest/gtest.h>

using namespace lindrel;
using namespace std::string_literals;

namespace {

// Checks how bytes become UTF-8 under two readings, and how single characters are written. Each
// case gives one input and the result expected from either reading, and the same parameterised
// test runs both on it. The Latin-1 reading converts every byte on its own, while the other keeps
// well-formed sequences and falls back to Latin-1 for the remaining bytes. The validity check is
// tied to both results, so a new case needs no separate flag for it.
struct BytesCase {
    const char* what;
    std::string bytes;
    // Bytes below 0x80 stay as they are and the others become two: 0xE9 gives 0xC0 | 3 = 0xC3,
    // then 0x80 | 0x29 = 0xA9.
    std::string asLatin1; // appendLatin1AsUtf8
    std::string asOwn;    // appendAsUtf8
};

class BytesToUtf8 : public testing::TestWithParam<BytesCase> {};

// Both readings append after what `out` held, and only the data's own
// reading keeps what is UTF-8 already; isUtf8 says when that is all of it.
TEST_P(BytesToUtf8, readsEachByteOrKeepsWellFormedSequences)
{
    const BytesCase& c = GetParam();
    std::string out = "held|";
    appendLatin1AsUtf8(out, c.bytes);
    EXPECT_EQ(out, "held|" + c.asLatin1) << c.what;
    out = "held|";
    appendAsUtf8(out, c.bytes);
    EXPECT_EQ(out, "held|" + c.asOwn) << c.what;
    EXPECT_EQ(isUtf8(c.bytes), c.asOwn == c.bytes) << c.what;
    // Holds for malformed input too, as each byte has become a whole character.
    EXPECT_TRUE(isUtf8(c.asLatin1)) << c.what;
}

// A bad byte costs only itself: in FF C3 A9 the FF becomes C3 BF, and the C3 A9 after it is kept.
// The s suffix keeps the text after an embedded NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, BytesToUtf8,
    testing::Values(
        BytesCase{"nothing", "", "", ""},
        BytesCase{"ASCII over several words, a NUL in it", "0123456789abcdef\0ghij"s,
                  "0123456789abcdef\0ghij"s, "0123456789abcdef\0ghij"s},
        BytesCase{"Latin-1 letters between ASCII", "\xC9t\xE9 caf\xE9",
                  "\xC3\x89t\xC3\xA9 caf\xC3\xA9", "\xC3\x89t\xC3\xA9 caf\xC3\xA9"},
        BytesCase{"the highest and lowest high bytes", "\x80\xFF", "\xC2\x80\xC3\xBF",
                  "\xC2\x80\xC3\xBF"},
        BytesCase{"UTF-8 of 2, 3 and 4 bytes, the first after 7 ASCII bytes",
                  "1234567\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
                  "1234567\xC3\x83\xC2\xA9\xC3\xA2\xC2\x82\xC2\xAC\xC3\xB0\xC2\x9F\xC2\x98\xC2\x80",
                  "1234567\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        BytesCase{"the last character of Unicode", "\xF4\x8F\xBF\xBF",
                  "\xC3\xB4\xC2\x8F\xC2\xBF\xC2\xBF", "\xF4\x8F\xBF\xBF"},
        BytesCase{"a stray continuation byte", "a\x80z", "a\xC2\x80z", "a\xC2\x80z"},
        BytesCase{"a sequence cut by the end", "ab\xE2\x82", "ab\xC3\xA2\xC2\x82",
                  "ab\xC3\xA2\xC2\x82"},
        BytesCase{"a sequence cut by ASCII", "\xE2\x82z", "\xC3\xA2\xC2\x82z", "\xC3\xA2\xC2\x82z"},
        BytesCase{"overlong forms", "\xC0\xAF\xE0\x80\xAF",
                  "\xC3\x80\xC2\xAF\xC3\xA0\xC2\x80\xC2\xAF",
                  "\xC3\x80\xC2\xAF\xC3\xA0\xC2\x80\xC2\xAF"},
        BytesCase{"a surrogate", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80",
                  "\xC3\xAD\xC2\xA0\xC2\x80"},
        BytesCase{"beyond U+10FFFF", "\xF4\x90\x80\x80\xF5",
                  "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80\xC3\xB5",
                  "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80\xC3\xB5"},
        BytesCase{"well-formed after a bad byte", "\xFF\xC3\xA9", "\xC3\xBF\xC3\x83\xC2\xA9",
                  "\xC3\xBF\xC3\xA9"}));

TEST(Utf8, writesEveryLengthOfCharacter)
{
    std::string out;
    // The values sit on both sides of each length change: U+07FF is the last of two bytes, U+0800
    // the first of three, U+FFFF the last of three and U+10000 the first of four.
    for (const char32_t c : {U'A', U'\u00E9', U'\u07FF', U'\u0800', U'\u20AC', U'\uFFFF',
                             U'\U00010000', U'\U0001F600', U'\U0010FFFF'})
        appendUtf8(out, c);
    EXPECT_EQ(out, "A\xC3\xA9\xDF\xBF\xE0\xA0\x80\xE2\x82\xAC\xEF\xBF\xBF\xF0\x90\x80\x80"
                   "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    EXPECT_TRUE(isUtf8(out));
}

} // namespace

// SPDX-License-Identifier: Apache-2.0
#include "mainframe/CodePage.h"
#include "mainframe/CodePageTables.h"

#include <gtest/gtest.h>
#include <iconv.h>

using namespace lindrel;

namespace {

// The character the platform's iconv gives for one byte; nothing when it
// refuses the byte.
std::optional<char32_t> iconvCharacter(const char* codePage, unsigned char byte)
{
    // iconv_open's failure is (iconv_t)-1.
    const auto failed = reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    // The target comes first, the source second. Naming the byte order keeps a byte order mark out
    // of the output, which would break the length check below.
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    // An ASSERT cannot be used in a function that returns a value, so the failure is recorded here
    // and the return follows by hand.
    EXPECT_NE(cd, failed) << codePage;
    if (cd == failed)
        return std::nullopt;
    // iconv wants a pointer to non-const input, so the byte goes through a local array.
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[16] = {};
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Closed before the result is judged, so no return below leaks the descriptor.
    iconv_close(cd);
    // Exactly four bytes means exactly one character; anything else counts as no answer.
    if (rc == static_cast<size_t>(-1) || sizeof out - outLeft != 4)
        return std::nullopt;
    // UTF-32LE has the lowest byte first: C9 00 00 00 becomes U+00C9.
    return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

TEST(CodePageTables, everyByteIsWhatIconvDecodes)
{
    // Pins the number of tables, so adding or dropping one has to be acknowledged here.
    ASSERT_EQ(kCodePageTableCount, 23);
    for (int t = 0; t < kCodePageTableCount; ++t) {
        const CodePageTable& table = kCodePageTables[t];
        // The counter is an int because an unsigned char would wrap to 0 and never reach 256.
        for (int byte = 0; byte < 256; ++byte) {
            const std::optional<char32_t> expected =
                iconvCharacter(table.iconvName, static_cast<unsigned char>(byte));
            // A byte iconv refuses (windows-1252's holes) keeps its own number.
            EXPECT_EQ(table.characters[byte], expected.value_or(static_cast<char32_t>(byte)))
                << table.name << " byte " << byte;
        }
    }
}

// The UTF-8 the platform's iconv gives for a run of bytes of a code page.
std::string iconvUtf8(const char* codePage, std::string bytes)
{
    const auto failed = reinterpret_cast<iconv_t>(-1); // NOLINT(performance-no-int-to-ptr)
    iconv_t cd = iconv_open("UTF-8", codePage);
    EXPECT_NE(cd, failed) << codePage;
    if (cd == failed)
        return {};
    // A UTF-8 character takes at most four bytes, so one character per input byte always fits.
    std::string out(4 * bytes.size(), '\0');
    char* inPtr = bytes.data();
    char* outPtr = out.data();
    size_t inLeft = bytes.size();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // One refused byte stops the whole run, so this helper suits only code pages in which iconv
    // decodes all the bytes passed.
    EXPECT_NE(rc, static_cast<size_t>(-1)) << codePage;
    // outLeft is the unused room; cutting it off leaves just what iconv wrote.
    out.resize(out.size() - outLeft);
    return out;
}

// Every byte in one run, after what the text held, then the same run again
// behind an odd number of ASCII bytes: each as iconv reads it.
TEST(CodePageTables, appendUtf8GivesIconvsUtf8ForEveryByte)
{
    std::string bytes;
    for (int byte = 0; byte < 256; ++byte)
        bytes += static_cast<char>(byte);
    // The windows-1252 page is left out because iconv refuses some of its bytes, which would end
    // the expected text early.
    for (const char* name : {"cp037", "cp500", "cp1047", "cp273", "latin1"}) {
        const CodePage* page = CodePage::find(name);
        ASSERT_TRUE(page) << name;
        // The expected text needs the platform's own name for the page, found through the table
        // with the same name.
        const char* iconvName = nullptr;
        for (int t = 0; t < kCodePageTableCount; ++t) {
            if (page->name() == kCodePageTables[t].name)
                iconvName = kCodePageTables[t].iconvName;
        }
        ASSERT_TRUE(iconvName) << name;
        const std::string expected = iconvUtf8(iconvName, bytes);
        // Text already in the string must survive, since appendUtf8 adds to it.
        std::string out = "held";
        page->appendUtf8(out, bytes);
        // An empty run adds nothing.
        page->appendUtf8(out, "");
        EXPECT_EQ(out, "held" + expected) << name;
        out.clear();
        // C1 C2 C3 are the letters ABC in EBCDIC, so both branches put the same three characters
        // in front.
        page->appendUtf8(out, page->isEbcdic() ? "\xC1\xC2\xC3" : "ABC");
        page->appendUtf8(out, bytes);
        EXPECT_EQ(out, "ABC" + expected) << name;
    }
}

TEST(CodePageTables, appendUtf8GivesIconvsUtf8)
{
    const CodePage* page = CodePage::find("cp037");
    ASSERT_TRUE(page);
    std::string out;
    // Eight bytes become eleven: the accented letter, the cent sign and the not sign take two
    // bytes each in UTF-8, the other five characters one each.
    page->appendUtf8(out, "\xD1\xD6\xE2\x71\x40\x4A\x5A\x5F");
    EXPECT_EQ(out, "JOS\xC3\x89 \xC2\xA2!\xC2\xAC");
}

struct NameCase {
    const char* name;
    const char* found; // nullptr: not a code page
};

class CodePageName : public testing::TestWithParam<NameCase> {};

TEST_P(CodePageName, findsTheCodePageByAnyOfItsNames)
{
    const CodePage* page = CodePage::find(GetParam().name);
    // Names that are no code page end here, before the page is read through.
    if (!GetParam().found) {
        EXPECT_EQ(page, nullptr) << GetParam().name;
        return;
    }
    ASSERT_NE(page, nullptr) << GetParam().name;
    EXPECT_EQ(page->name(), GetParam().found);
}

// Upper and lower case are alike, and the number may follow cp, ibm or ibm with a hyphen. The
// refused names include a number just past cp1149, a prefix without a number, and a family name
// that picks no single page.
INSTANTIATE_TEST_SUITE_P(
    Names, CodePageName,
    testing::Values(NameCase{"cp037", "cp037"}, NameCase{"CP037", "cp037"},
                    NameCase{"IBM037", "cp037"}, NameCase{"ibm-037", "cp037"},
                    NameCase{"IBM-1047", "cp1047"}, NameCase{"ibm1140", "cp1140"},
                    NameCase{"Cp1149", "cp1149"}, NameCase{"IBM500", "cp500"},
                    NameCase{"cp273", "cp273"}, NameCase{"cp871", "cp871"},
                    NameCase{"latin1", "latin1"}, NameCase{"ISO-8859-1", "latin1"},
                    NameCase{"windows-1252", "cp1252"}, NameCase{"cp1252", "cp1252"},
                    NameCase{"", nullptr}, NameCase{"cp1150", nullptr}, NameCase{"utf-8", nullptr},
                    NameCase{"ebcdic", nullptr}, NameCase{"cp", nullptr}));

TEST(CodePageNames, knowsWhichAreEbcdic)
{
    EXPECT_TRUE(CodePage::find("cp1047")->isEbcdic());
    EXPECT_TRUE(CodePage::find("cp1141")->isEbcdic());
    // These two extend ASCII, so their digits and letters lie where ASCII has them.
    EXPECT_FALSE(CodePage::find("latin1")->isEbcdic());
    EXPECT_FALSE(CodePage::find("cp1252")->isEbcdic());
}

} // namespace

#include "TestUtil.h"

#include "data/DataText.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace lindrel;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

std::vector<std::string> linesOf(const DataText& text)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < text.lineCount(); ++i)
        lines.emplace_back(text.line(i));
    return lines;
}

struct LineCase {
    std::string bytes;
    std::vector<std::string> lines;
    bool endsWithBreak;
};

class LineRulesTest : public ::testing::TestWithParam<LineCase> {};

} // namespace

TEST_P(LineRulesTest, splitsAndCountsLines)
{
    const LineCase& c = GetParam();
    const DataText text = DataText::fromBytes(c.bytes);
    EXPECT_EQ(linesOf(text), c.lines);
    EXPECT_EQ(text.endsWithBreak(), c.endsWithBreak);
}

using V = std::vector<std::string>;
INSTANTIATE_TEST_SUITE_P(
    Cases, LineRulesTest,
    ::testing::Values(LineCase{"", V{}, false}, LineCase{"a\r\nb\r\nc\r\n", V{"a", "b", "c"}, true},
                      LineCase{"a\r\nb\r\nc", V{"a", "b", "c"}, false},
                      LineCase{"a\r\nb\r\nc\r\n\r\n", V{"a", "b", "c", ""}, true},
                      LineCase{"a\nb\nc\n", V{"a", "b", "c"}, true},
                      LineCase{"a\rb\rc\r", V{"a", "b", "c"}, true},
                      LineCase{"a\n\rb", V{"a", "", "b"}, false},
                      LineCase{"a\r\r\nb", V{"a", "", "b"}, false}, LineCase{"\n", V{""}, true},
                      LineCase{"\r", V{""}, true}, LineCase{"x\r", V{"x"}, true},
                      LineCase{std::string("a\0b\nc", 5), V{std::string("a\0b", 3), "c"}, false}));

TEST(DataText, keepsLongLinesWhole)
{
    const std::string longLine(5000, 'x');
    const DataText text = DataText::fromBytes(longLine + "\r\nshort\r\n");
    EXPECT_EQ(text.line(0), longLine);
    EXPECT_EQ(text.line(1), "short");
}

TEST(DataText, loadsAFileWhole)
{
    TempDir dir;
    writeFile(dir.file("d.txt"), std::string("H1\r\nD\0x\r\nT", 10));
    const DataText text = DataText::load(dir.file("d.txt"));
    EXPECT_EQ(linesOf(text), (V{"H1", std::string("D\0x", 3), "T"}));
}

TEST(DataText, refusesWhatIsNotARegularFile)
{
    TempDir dir;
    ::mkfifo(dir.file("fifo").c_str(), 0600);
    for (const std::string& path :
         {dir.file("missing.txt"), dir.path(), dir.file("fifo"), std::string("/dev/zero")}) {
        try {
            DataText::load(path);
            FAIL() << path;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file " + path);
        }
    }
}

TEST(DataText, refusesAFileLargerThanTheMemoryAvailable)
{
    TempDir dir;
    writeFile(dir.file("big.txt"), std::string(4096, 'x'));
    try {
        DataText::load(dir.file("big.txt"), /*memoryAvailable=*/1024);
        FAIL();
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("Not enough memory"), std::string::npos);
    }
}

TEST(LineView, wholeTextAndRecordTypeViews)
{
    const DataText text = DataText::fromBytes("A1\r\nB2\r\nA3\r\nC4");
    std::vector<RecordType> types(2);
    for (int i = 0; i < 2; ++i) {
        types[i].conditionField = "K";
        types[i].conditionValue = i == 0 ? "A" : "B";
        types[i].fields = {{"K", "C", "1", "", ""}};
    }
    const RecordClassifier classifier(types);

    const LineView all = LineView::whole(text);
    EXPECT_EQ(all.lineCount(), 4u);
    EXPECT_FALSE(all.endsWithBreak());

    // A line that matches no record type counts as the first record type.
    const LineView first = LineView::ofRecordType(text, classifier, 0);
    ASSERT_EQ(first.lineCount(), 3u);
    EXPECT_EQ(first.line(1), "A3");
    EXPECT_EQ(first.line(2), "C4");
    EXPECT_EQ(first.textLine(2), 3u);
    EXPECT_TRUE(first.endsWithBreak());

    const DataText onlyA = DataText::fromBytes("A\n");
    const LineView none = LineView::ofRecordType(onlyA, classifier, 1);
    EXPECT_EQ(none.lineCount(), 0u);
    EXPECT_FALSE(none.endsWithBreak());
    EXPECT_EQ(LineView().lineCount(), 0u);
}

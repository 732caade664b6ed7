// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "data/DataText.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "text/Error.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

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

// The same lines when the file arrives a few bytes at a time, a CR LF split
// between two pieces included.
TEST_P(LineRulesTest, readsTheSameLinesPieceByPiece)
{
    const LineCase& c = GetParam();
    TempDir dir;
    writeFile(dir.file("d.txt"), c.bytes);
    for (size_t piece : {1, 2, 3}) {
        DataText text;
        DataText::ReadOptions options;
        options.pieceBytes = piece;
        text.read(dir.file("d.txt"), options);
        EXPECT_TRUE(text.complete());
        EXPECT_EQ(linesOf(text), c.lines) << "pieces of " << piece;
        EXPECT_EQ(text.endsWithBreak(), c.endsWithBreak);
        size_t longest = 0;
        for (const std::string& line : c.lines)
            longest = std::max(longest, line.size());
        EXPECT_GE(text.longestLine(), longest);
        EXPECT_LE(text.longestLine(), longest + 1);
    }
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

TEST(DataText, stopsWhereTheProgressSaysSo)
{
    TempDir dir;
    writeFile(dir.file("d.txt"), "one\r\ntwo\r\nthree\r\n");
    DataText text;
    DataText::ReadOptions options;
    options.pieceBytes = 7; // "one\r\ntw"
    std::vector<uint64_t> told;
    options.progress = [&](uint64_t done, uint64_t total) {
        told.push_back(done);
        EXPECT_EQ(total, 17u);
        return false;
    };
    text.read(dir.file("d.txt"), options);
    EXPECT_EQ(told, std::vector<uint64_t>{7});
    EXPECT_FALSE(text.complete());
    EXPECT_EQ(linesOf(text), V{"one"}); // only whole lines
    EXPECT_FALSE(text.endsWithBreak());
}

namespace {

// Line i of the concurrency tests: lengths vary, so that a line cut short or
// taken from the wrong place shows.
std::string numberedLine(size_t i)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "L%zu:%.*s", i, int(i % 7), "xxxxxxx");
    return buf;
}

} // namespace

// The index grows under a reader: every line the reader is shown is whole and
// in its place, across the blocks of the index.
TEST(DataText, readersSeeWholeLinesWhileTheFileIsRead)
{
    constexpr size_t kLines = 150000;
    TempDir dir;
    std::string bytes;
    for (size_t i = 0; i < kLines; ++i)
        bytes += numberedLine(i) + (i % 3 == 0 ? "\r\n" : "\n");
    writeFile(dir.file("d.txt"), bytes);

    DataText text;
    std::atomic<bool> readerSawPart{false};
    std::thread reader([&] {
        size_t checks = 0;
        while (!text.complete() || checks == 0) {
            const size_t n = text.lineCount();
            if (n == 0)
                continue;
            ASSERT_EQ(text.line(n - 1), numberedLine(n - 1));
            ASSERT_EQ(text.line(n / 2), numberedLine(n / 2));
            ASSERT_LE(text.line(n - 1).size(), text.longestLine());
            if (!text.complete())
                readerSawPart = true;
            ++checks;
        }
    });
    DataText::ReadOptions options;
    options.pieceBytes = 4096;
    options.progress = [&](uint64_t, uint64_t) {
        // Gives the reader a turn now and then.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        return true;
    };
    text.read(dir.file("d.txt"), options);
    reader.join();
    EXPECT_TRUE(readerSawPart);
    ASSERT_EQ(text.lineCount(), kLines);
    EXPECT_EQ(text.line(kLines - 1), numberedLine(kLines - 1));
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

namespace {

// Two record types told apart by the first character: A, then B.
std::vector<RecordType> kindsAAndB()
{
    std::vector<RecordType> types(2);
    for (int i = 0; i < 2; ++i) {
        types[i].conditionField = "K";
        types[i].conditionValue = i == 0 ? "A" : "B";
        types[i].fields = {{"K", "C", "1", "", ""}};
    }
    return types;
}

} // namespace

TEST(LineView, wholeTextAndRecordTypeViews)
{
    const DataText text = DataText::fromBytes("A1\r\nB2\r\nA3\r\nC4");
    const std::vector<RecordType> types = kindsAAndB();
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

// A record type's lines are found on one thread and read on another.
TEST(LineView, readersSeeTheLinesFoundSoFar)
{
    constexpr size_t kLines = 300000;
    std::string bytes;
    for (size_t i = 0; i < kLines; ++i)
        bytes += (i % 2 == 0 ? 'A' : 'B') + numberedLine(i) + '\n';
    const DataText text = DataText::fromBytes(bytes);
    const std::vector<RecordType> types = kindsAAndB();
    const RecordClassifier classifier(types);

    LineView odd = LineView::forRecordType(text);
    std::atomic<bool> done{false};
    std::thread reader([&, view = odd] {
        while (!done) {
            const size_t n = view.lineCount();
            if (n == 0)
                continue;
            ASSERT_EQ(view.line(n - 1), 'B' + numberedLine(2 * (n - 1) + 1));
            ASSERT_LE(view.line(n - 1).size(), view.longestLine());
        }
    });
    std::vector<uint64_t> told;
    odd.fillRecordType(classifier, 1, [&](uint64_t linesDone, uint64_t total) {
        told.push_back(linesDone);
        EXPECT_EQ(total, kLines);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        return true;
    });
    done = true;
    reader.join();
    EXPECT_EQ(odd.lineCount(), kLines / 2);
    EXPECT_EQ(told.back(), kLines);
    EXPECT_GT(told.size(), 2u);

    // Stopped after the first stretch: the lines found in it stay.
    LineView stopped = LineView::forRecordType(text);
    stopped.fillRecordType(classifier, 0, [](uint64_t, uint64_t) { return false; });
    EXPECT_EQ(stopped.lineCount(), (size_t(1) << 16) / 2);
}

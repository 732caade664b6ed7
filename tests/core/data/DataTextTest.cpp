// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "data/DataText.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "mainframe/CheckedLayout.h"
#include "os/MappedFile.h"
#include "text/Error.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

using namespace lindrel;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Copies each line into a string, so the result can be compared after the text has changed or
// gone.
std::vector<std::string> linesOf(const DataText& text)
{
    std::vector<std::string> lines;
    for (size_t i = 0; i < text.lineCount(); ++i)
        lines.emplace_back(text.line(i));
    return lines;
}

// The bytes of a file, the lines they must give, and whether the last line is closed by a line
// break.
struct LineCase {
    std::string bytes;
    std::vector<std::string> lines;
    bool endsWithBreak;
};

// Both tests below run on the same cases, so reading in pieces is held to the very results of
// splitting the bytes at once.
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
    // With pieces of 1 byte every CR LF is split between two pieces; 4096 takes each of these
    // cases in one piece. Both ways of holding the file, mapped and read into memory, must agree.
    for (size_t piece : {1, 2, 3, 4096}) {
        for (bool mapFile : {true, false}) {
            DataText text;
            DataText::ReadOptions options;
            options.pieceBytes = piece;
            options.mapFile = mapFile;
            text.read(dir.file("d.txt"), options);
            EXPECT_TRUE(text.complete());
            EXPECT_EQ(linesOf(text), c.lines) << "pieces of " << piece;
            EXPECT_EQ(text.endsWithBreak(), c.endsWithBreak);
            size_t longest = 0;
            for (const std::string& line : c.lines)
                longest = std::max(longest, line.size());
            // The longest line may be told one byte too long but never too short: it serves as an
            // upper bound for the size of a line.
            EXPECT_GE(text.longestLine(), longest);
            EXPECT_LE(text.longestLine(), longest + 1);
        }
    }
}

using V = std::vector<std::string>;
// A break ends a line and does not start one, so "c\r\n" at the end adds no empty line, while a
// second "\r\n" does. CR LF is one break, but LF CR is two, which leaves an empty line between "a"
// and "b". In "a\r\r\nb" the first CR stands alone and the second belongs to the LF. The case with
// a NUL gives its length, since the literal would otherwise stop at the NUL.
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
    // The length of 10 is given because of the NUL inside; it must be counted again when the text
    // changes.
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
    // Returning false stops the reading. The total is the size of the whole file, 5 + 5 + 7 = 17
    // bytes, also when only a part is read.
    options.progress = [&](uint64_t done, uint64_t total) {
        told.push_back(done);
        EXPECT_EQ(total, 17u);
        return false;
    };
    text.read(dir.file("d.txt"), options);
    // One call and no more: after the refusal no further piece is read.
    EXPECT_EQ(told, std::vector<uint64_t>{7});
    EXPECT_FALSE(text.complete());
    EXPECT_EQ(linesOf(text), V{"one"}); // only whole lines
    // The 7 bytes read end in the middle of "two", not at a break.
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
    // Every third line ends in CR LF and the others in LF, so a wrong length of the break would
    // show in the lines too.
    for (size_t i = 0; i < kLines; ++i)
        bytes += numberedLine(i) + (i % 3 == 0 ? "\r\n" : "\n");
    writeFile(dir.file("d.txt"), bytes);

    DataText text;
    std::atomic<bool> readerSawPart{false};
    std::thread reader([&] {
        size_t checks = 0;
        // The second condition makes the reader check at least once, even if the file is read to
        // its end before this thread gets to run.
        while (!text.complete() || checks == 0) {
            // The count is taken once and used for all checks of this round, as it may grow
            // between two calls.
            const size_t n = text.lineCount();
            if (n == 0)
                continue;
            // A failed assertion returns from this lambda alone, which ends the thread; the main
            // thread can still join it.
            ASSERT_EQ(text.line(n - 1), numberedLine(n - 1));
            ASSERT_EQ(text.line(n / 2), numberedLine(n / 2));
            // The longest line must already cover each line that is counted, or a reader that
            // sizes something by it would come up short.
            ASSERT_LE(text.line(n - 1).size(), text.longestLine());
            // Asked again after the checks: still incomplete now means that the lines were read
            // while the file was coming in. Without this the test could pass with the reader
            // always late.
            if (!text.complete())
                readerSawPart = true;
            ++checks;
        }
    });
    DataText::ReadOptions options;
    options.pieceBytes = 4096;
    // The file is about 1.7 MB, over 400 pieces, so these short pauses leave the reader time to
    // see a part of it.
    options.progress = [&](uint64_t, uint64_t) {
        // Gives the reader a turn now and then.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
        return true;
    };
    text.read(dir.file("d.txt"), options);
    // The thread uses text and the flag by reference, so it has to end before the flag is judged
    // and before both go out of scope.
    reader.join();
    EXPECT_TRUE(readerSawPart);
    ASSERT_EQ(text.lineCount(), kLines);
    EXPECT_EQ(text.line(kLines - 1), numberedLine(kLines - 1));
}

TEST(DataText, refusesWhatIsNotARegularFile)
{
    TempDir dir;
    ::mkfifo(dir.file("fifo").c_str(), 0600);
    // Opening a FIFO for reading normally waits for a writer, and /dev/zero has no end. A load
    // that did not turn these away would hang here instead of failing.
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

// A mapped file costs only its index; a file read into memory costs its
// bytes too.
TEST(DataText, refusesAFileWhoseIndexDoesNotFitTheMemoryAvailable)
{
    TempDir dir;
    // Both files are 4096 bytes long, four times the memory allowed below. They differ in the
    // number of lines, one against 2048, and so in the size of the index.
    writeFile(dir.file("one-line.txt"), std::string(4096, 'x'));
    std::string shortLines;
    for (int i = 0; i < 2048; ++i)
        shortLines += "x\n";
    writeFile(dir.file("short-lines.txt"), shortLines);
    struct Case {
        std::string file;
        bool mapFile;
        bool fits;
    };
    // Mapped, the single line fits, as its index is small. Read into memory, its 4096 bytes do not
    // fit into 1024. The short lines do not fit even when mapped, because of their index alone.
    for (const Case& c : {Case{"one-line.txt", true, true}, Case{"one-line.txt", false, false},
                          Case{"short-lines.txt", true, false}}) {
        DataText text;
        DataText::ReadOptions options;
        options.memoryAvailable = 1024;
        options.mapFile = c.mapFile;
        const std::string path = dir.file(c.file);
        try {
            text.read(path, options);
            EXPECT_TRUE(c.fits) << c.file;
            EXPECT_EQ(text.isMapped(), c.mapFile);
            // Only the file with the single line is expected to get this far.
            EXPECT_EQ(text.line(0), std::string(4096, 'x'));
        } catch (const Error& e) {
            EXPECT_FALSE(c.fits) << c.file;
            // All sizes in this test are below one megabyte, hence the 0 MB.
            EXPECT_EQ(std::string(e.what()), "Not enough memory to load " + path + " (0 MB)");
        }
    }
}

namespace {

// Lines enough to fill several pages of the mapping.
std::string pagesOfLines()
{
    // Stops at the first line that reaches 20480 bytes, so the last line lies well behind the
    // first page.
    std::string bytes;
    for (size_t i = 0; bytes.size() < size_t{5} * 4096; ++i)
        bytes += numberedLine(i) + "\r\n";
    return bytes;
}

// Returns void because the ASSERT macros need that. A failure leaves this function only, not the
// test that called it.
void truncateFile(const std::string& path, off_t size)
{
    // Another descriptor than the text's, as another program would.
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
}

std::string changedMessage(const std::string& path)
{
    return "The file " + path + " changed on disk while it was open. Load it again.";
}

} // namespace

TEST(DataText, aFileCutShortWhileMappedGivesAnErrorNotASignal)
{
    TempDir dir;
    const std::string path = dir.file("d.txt");
    writeFile(path, pagesOfLines());
    const DataText text = DataText::load(path);
    ASSERT_TRUE(text.isMapped());
    const size_t last = text.lineCount() - 1;
    EXPECT_FALSE(text.changedOnDisk());
    // The mapping keeps its old length, but no page of it has a file behind it any more: the next
    // touch raises SIGBUS.
    truncateFile(path, 0);
    EXPECT_TRUE(text.changedOnDisk());

    std::string seen;
    try {
        // The string is built from the line before it is assigned, so a fault during the copy
        // leaves seen empty, as checked below.
        guardMappedReads([&] { seen = std::string(text.line(last)); });
        FAIL() << "read past the end of the file";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), changedMessage(path));
    }
    EXPECT_EQ(seen, "");
    // Refused rather than thrown, for a caller that goes on: the guard around
    // it sees no fault.
    bool wentOn = false;
    guardMappedReads([&] {
        const Expected<void> read = tryMappedReads([&] { seen = std::string(text.line(last)); });
        // A failed assertion here leaves just the lambda, so wentOn, checked after the guard,
        // shows that the end was reached.
        ASSERT_FALSE(read);
        EXPECT_EQ(read.refusal().message, changedMessage(path));
        EXPECT_EQ(read.refusal().kind, Error::Kind::Other);
        wentOn = true;
    });
    EXPECT_TRUE(wentOn);
    EXPECT_EQ(seen, "");
    // A call without a fault counts as success, also right after one that was refused.
    EXPECT_TRUE(tryMappedReads([&] { seen = "read"; }));
    EXPECT_EQ(seen, "read");
    // The guard is gone: reads that do not fault go on as before, and a
    // guard on another thread catches its own fault.
    std::string error;
    std::thread other([&] {
        try {
            guardMappedReads([&] { seen = std::string(text.line(0)); });
        } catch (const Error& e) {
            error = e.what();
        }
    });
    other.join();
    EXPECT_EQ(error, changedMessage(path));
}

// A local copy gives its lines from its own bytes, the others from the
// mapping, the same lines either way; gone, it leaves every line to the mapping.
TEST(DataText, aLocalCopyGivesTheSameLinesFromItsOwnBytes)
{
    TempDir dir;
    const std::string path = dir.file("d.txt");
    writeFile(path, pagesOfLines() + "last, without a line end");
    const DataText text = DataText::load(path);
    ASSERT_TRUE(text.isMapped());
    const size_t n = text.lineCount();
    // The reference is taken before any local copy exists, so these are the lines as the mapping
    // gives them.
    std::vector<std::string> lines;
    for (size_t i = 0; i < n; ++i)
        lines.emplace_back(text.line(i));
    const std::string_view mapped = text.bytes();
    // Tells by address where the bytes of a line lie, as the contents are the same in the copy and
    // in the mapping.
    auto inMapping = [&](std::string_view line) {
        return line.data() >= mapped.data() && line.data() < mapped.data() + mapped.size();
    };
    // First and last line, both included: the first line alone, the whole text, a stretch in the
    // middle, and the last line alone, which has no line break.
    const std::pair<size_t, size_t> stretches[] = {{0, 0}, {0, n - 1}, {3, 70}, {n - 1, n - 1}};
    for (const auto& stretch : stretches) {
        // Plain variables and not a structured binding, since a lambda below captures first, which
        // the language does not allow for such bindings before C++20.
        const size_t first = stretch.first, last = stretch.second;
        {
            const DataText::LocalCopy local(text, first, last);
            // Inside another one on the thread, a copy copies nothing.
            const DataText::LocalCopy nested(text, 0, n - 1);
            for (size_t i = 0; i < n; ++i) {
                EXPECT_EQ(text.line(i), lines[i]) << first << ".." << last << ": line " << i;
                // This also tests the nested copy, which asks for the whole text: had it taken
                // effect, the lines outside first..last would no longer lie in the mapping.
                EXPECT_EQ(inMapping(text.line(i)), i < first || i > last) << "line " << i;
            }
            // Another thread reads the mapping.
            std::thread([&] { EXPECT_TRUE(inMapping(text.line(first))); }).join();
        }
        // The block above has ended and the copy with it, so the same line comes from the mapping
        // again.
        EXPECT_TRUE(inMapping(text.line(first)));
    }
}

TEST(DataText, aLocalCopyOfAFileCutShortGivesTheChangedMessage)
{
    TempDir dir;
    const std::string path = dir.file("d.txt");
    writeFile(path, pagesOfLines());
    const DataText text = DataText::load(path);
    // With 100 bytes left the first page can still be read; it is the later pages that fault.
    truncateFile(path, 100);
    try {
        // No guard stands around this: the constructor itself has to turn the fault into an Error.
        const DataText::LocalCopy local(text, 0, text.lineCount() - 1);
        FAIL() << "copied lines the file no longer holds";
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), changedMessage(path));
    }
}

// Outside every guard the fault is not ours to hide: the program ends as it
// would without the handler.
TEST(DataTextDeathTest, aFaultOutsideAGuardEndsTheProgram)
{
    // In this style the child process runs the test binary again from the start, instead of going
    // on from a fork of a process that may have had threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TempDir dir;
    const std::string path = dir.file("d.txt");
    writeFile(path, pagesOfLines());
    // The statement runs in the child process. If the read does not fault, the child leaves with
    // exit code 0, which is not death by SIGBUS, and the test fails.
    EXPECT_EXIT(
        {
            const DataText text = DataText::load(path);
            truncateFile(path, 0);
            volatile char c = text.line(text.lineCount() - 1)[0];
            (void)c;
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGBUS), "");
}

TEST(DataText, aFileCutShortWhileItIsIndexedEndsTheLoad)
{
    TempDir dir;
    const std::string path = dir.file("d.txt");
    writeFile(path, pagesOfLines());
    DataText text;
    DataText::ReadOptions options;
    options.pieceBytes = 4096;
    // Cuts the file after the first piece has been indexed, so the fault comes in the middle of
    // the load. Later calls would only set the same size again.
    options.progress = [&](uint64_t, uint64_t) {
        truncateFile(path, 100);
        return true;
    };
    try {
        text.read(path, options);
        FAIL();
    } catch (const Error& e) {
        EXPECT_EQ(std::string(e.what()), changedMessage(path));
    }
    // A load that failed must not pass for a finished one, or a reader waiting for the end would
    // trust the lines found so far.
    EXPECT_FALSE(text.complete());
}

TEST(DataText, aFileThatGrowsIsReadUpToItsSizeAtOpen)
{
    TempDir dir;
    const std::string path = dir.file("d.txt");
    writeFile(path, "one\r\ntwo");
    DataText text;
    DataText::ReadOptions options;
    // Two pieces make up the 8 bytes, so the file grows between them.
    options.pieceBytes = 4;
    bool appended = false;
    options.progress = [&](uint64_t, uint64_t) {
        if (!appended) {
            // The stream is a temporary: it is closed at the end of the statement, so the bytes
            // are in the file before the next piece is read.
            std::ofstream(path, std::ios::binary | std::ios::app) << "\r\nthree\r\n";
            appended = true;
        }
        return true;
    };
    text.read(path, options);
    EXPECT_EQ(linesOf(text), (V{"one", "two"}));
    // The file now has a break after "two", but it lies behind the 8 bytes that were there at
    // open.
    EXPECT_FALSE(text.endsWithBreak());
    // Growth does not count as a change, unlike the cut to 0 bytes further up: the bytes that were
    // indexed are still there.
    EXPECT_FALSE(text.changedOnDisk());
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
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);

    const LineView all = LineView::whole(text);
    EXPECT_EQ(all.lineCount(), 4u);
    EXPECT_FALSE(all.endsWithBreak());

    // A line that matches no record type counts as the first record type.
    const LineView first = LineView::ofRecordType(text, classifier, 0);
    ASSERT_EQ(first.lineCount(), 3u);
    EXPECT_EQ(first.line(1), "A3");
    EXPECT_EQ(first.line(2), "C4");
    EXPECT_EQ(first.textLine(2), 3u);
    // The view of a record type reports a break at its end, although its last line, C4, ends the
    // text without one. A view without lines reports none, as checked below.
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
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);

    // The view starts out empty; fillRecordType adds the lines later.
    LineView odd = LineView::forRecordType(text);
    std::atomic<bool> done{false};
    // The reader holds a copy of the view made before any line was found. The copy must share the
    // lines with odd, or it would stay at 0 lines throughout.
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
    // Set only after the view is filled; the reader loops until then, so a join before this would
    // never return.
    done = true;
    reader.join();
    EXPECT_EQ(odd.lineCount(), kLines / 2);
    EXPECT_EQ(told.back(), kLines);
    // The call works in stretches of 65536 lines, as the last check shows, and 300000 lines take
    // five of them.
    EXPECT_GT(told.size(), 2u);

    // Stopped after the first stretch: the lines found in it stay.
    LineView stopped = LineView::forRecordType(text);
    stopped.fillRecordType(classifier, 0, [](uint64_t, uint64_t) { return false; });
    // One stretch is 65536 lines, every second of them an A line, so 32768 are found. The number
    // must follow if the length of a stretch changes.
    EXPECT_EQ(stopped.lineCount(), (size_t(1) << 16) / 2);
}

// SPDX-License-Identifier: Apache-2.0
#include "data/ParallelRanges.h"

#include "TestUtil.h"
#include "checks/DataValidation.h"
#include "checks/LayoutFit.h"
#include "checks/LineCheck.h"
#include "data/DataText.h"
#include "data/LineEnds.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "data/RecordColumns.h"
#include "data/RecordSearch.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace lindrel;
using namespace std::string_literals;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// A thread count and a range length forced on every run over ranges.
struct Split {
    size_t threads;
    size_t rangeLength;
};

void PrintTo(const Split& s, std::ostream* os)
{
    *os << s.threads << " threads, ranges of " << s.rangeLength;
}

// Header "H" of 5 characters, detail "D" of 4.
const std::vector<RecordType> kTypes = {
    {"Header", "K", "H", {{"K", "C", "1", "", ""}, {"Title", "C", "4", "", ""}}},
    {"Detail", "K", "D", {{"K", "C", "1", "", ""}, {"Id", "N", "3", "", ""}}}};

// Line ends of every kind where ranges of a few bytes may end: CR LF, a lone
// CR, an LF CR, lines of a wrong length, an unmatched line, a zero byte, values
// that CSV quotes and HTML escapes, and a last line without a line end.
const std::vector<std::string> kTexts = {
    "",
    "\r\n",
    "\r",
    "H<a>\r\nD001\rD02\n\rD003\r\r\nX,\"y\nD004",
    "HTEST\r\nD1\r\nD001\r\nD01234\r\nD\"00\r\nH&&&&\r",
    "D001\n\nD0\0 1\nHTEST\n\n"s,
    "D001\r\nD001\r\nD001\r\nD001\r\nD001\r\nD001\r\nD001\r\nD001\r\nDxyz\r\n",
};

// The text's lines as the index sees them, and what it says about them.
std::string indexOf(const DataText& text)
{
    std::string out = std::to_string(text.lineCount()) + " lines, longest " +
                      std::to_string(text.longestLine()) +
                      (text.endsWithBreak() ? ", break at the end" : "") + "\n";
    // Appended piece by piece: GCC 12 warns falsely of an overlap in a
    // literal + string.
    for (size_t i = 0; i < text.lineCount(); ++i) {
        out += '[';
        out += text.line(i);
        out += ']';
    }
    return out;
}

uint32_t littleEndian(std::string_view bytes, size_t at, size_t size)
{
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes.at(at + i));
    return value;
}

// The XML of the first sheet of a small workbook, inflated: its zip is
// deflated in ranges, so its bytes differ where the sheet's do not.
std::string sheetOf(std::string_view zip)
{
    const size_t end = zip.rfind("PK\x05\x06");
    if (end == std::string_view::npos)
        return "(no zip)";
    size_t at = littleEndian(zip, end + 16, 4);
    for (uint32_t e = littleEndian(zip, end + 10, 2); e > 0; --e) {
        const uint32_t packed = littleEndian(zip, at + 20, 4);
        const uint32_t size = littleEndian(zip, at + 24, 4);
        const uint32_t nameLength = littleEndian(zip, at + 28, 2);
        const uint32_t local = littleEndian(zip, at + 42, 4);
        if (zip.substr(at + 46, nameLength) == "xl/worksheets/sheet1.xml") {
            const size_t start =
                local + 30 + littleEndian(zip, local + 26, 2) + littleEndian(zip, local + 28, 2);
            std::string sheet(size, '\0');
            z_stream z{};
            inflateInit2(&z, -MAX_WBITS);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.data() + start));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(sheet.data());
            z.avail_out = size;
            const int status = inflate(&z, Z_FINISH);
            inflateEnd(&z);
            return status == Z_STREAM_END ? sheet : "(not inflated)";
        }
        at += 46 + nameLength + littleEndian(zip, at + 30, 2) + littleEndian(zip, at + 32, 2);
    }
    return "(no sheet)";
}

// Everything that runs over ranges, from one text.
std::string everything(const DataText& text)
{
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(kTypes);
    const RecordClassifier classifier(checkedLayout);
    const LineView whole = LineView::whole(text);
    const LineView details = LineView::ofRecordType(text, classifier, 1);
    std::string out = indexOf(text) + "\n";
    for (const LineView* pane : {&whole, &details}) {
        out += "pane of " + std::to_string(pane->lineCount()) + ":";
        for (size_t i = 0; i < pane->lineCount(); ++i)
            out += " " + std::to_string(pane->textLine(i));
        out += "\n" + validateData(*pane, classifier).message() + "\n";
        const LineCheckResult check = checkLines(*pane, classifier);
        out += std::to_string(check.total) + " checked, " + std::to_string(check.wrongLength) +
               " wrong, " + std::to_string(check.unmatched) + " unmatched, " +
               std::to_string(check.fitting()) + " fit; problems:";
        for (const LineProblem& p : check.problems)
            out += " " + std::to_string(p.line) + "/" + std::to_string(p.recordType) + "/" +
                   std::to_string(p.matched) + "/" + std::to_string(p.actual);
        out += "\n";
        const std::vector<RecordColumn> columns = *recordColumns(checkedLayout, 1);
        for (const char* needle : {"d", "00", ""}) {
            const std::optional<RowMask> found = searchRows(*pane, columns, -1, needle, false);
            out += "search ";
            out += needle;
            out += ':';
            for (size_t i = 0; i < pane->lineCount(); ++i)
                if (found->has(i))
                    out += " " + std::to_string(i);
            out += " (" + std::to_string(found->count()) + ")\n";
        }
        for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::Html}) {
            StringSink sink;
            writeRecords(format, {*pane, checkedLayout, 1}, sink);
            // And the pane's details, told as the lines are read.
            writeRecords(format, {*pane, checkedLayout, 1, LineChoice{&classifier, 1}}, sink);
            out += sink.text;
        }
        StringSink json;
        writeRecords(ExportFormat::JsonLines, {*pane, checkedLayout, 1}, json);
        out += json.text;
        StringSink workbook;
        writeRecords(ExportFormat::Xlsx, {*pane, checkedLayout, 1}, workbook);
        out += sheetOf(workbook.text) + "\n";
    }
    return out;
}

class ParallelRuns : public testing::TestWithParam<Split> {};

// Every path gives the bytes of a single thread, wherever the ranges end.
TEST_P(ParallelRuns, giveTheBytesOfOneThread)
{
    TempDir dir;
    for (size_t k = 0; k < kTexts.size(); ++k) {
        const std::string path = dir.file("d" + std::to_string(k) + ".txt");
        writeFile(path, kTexts[k]);
        std::string expected;
        {
            const ParallelOverride one(1);
            DataText text;
            text.read(path, {});
            expected = everything(text);
        }
        const ParallelOverride forced(GetParam().threads, GetParam().rangeLength);
        DataText text;
        text.read(path, {});
        EXPECT_EQ(everything(text), expected) << "text " << k;
        EXPECT_EQ(everything(DataText::fromBytes(kTexts[k])), expected) << "text " << k;
    }
}

// A file of layouts is ranked as with one thread, one that fails at any line
// included.
TEST_P(ParallelRuns, rankLayoutsAsOneThreadDoes)
{
    TempDir dir;
    // The detail's Note takes no room; the broken layout's Id has no width.
    std::string orders = lindrel::test::ordersLayout("Orders");
    orders.replace(orders.find("Field003-Size="), 14, "Field003-Size=0");
    writeFile(dir.file("orders.ldf"), orders);
    orders.replace(orders.find("Field002-Size=3"), 15, "Field002-Size=x");
    writeFile(dir.file("broken.ldf"), orders);
    const std::vector<std::string> paths = {dir.file("broken.ldf"), dir.file("orders.ldf")};
    const DataText text = DataText::fromBytes("HTEST\nD00112345\nD001\nX\nD00112345\n");
    auto ranked = [&] {
        std::string out;
        const std::optional<std::vector<LayoutFit>> fits = rankLayouts(text, paths);
        for (const LayoutFit& f : *fits)
            out += std::to_string(f.index) + (f.checked ? "+" : "-") + std::to_string(f.fitting);
        return out;
    };
    std::string expected;
    {
        const ParallelOverride one(1);
        expected = ranked();
    }
    EXPECT_EQ(expected, "1+30-0");
    const ParallelOverride forced(GetParam().threads, GetParam().rangeLength);
    EXPECT_EQ(ranked(), expected);
}

// The first error in file order is the one thrown, though a later range
// meets its own error sooner; joins before it have all been made.
TEST_P(ParallelRuns, throwTheFirstErrorInFileOrder)
{
    const ParallelOverride forced(GetParam().threads, GetParam().rangeLength);
    std::vector<size_t> joined;
    try {
        forEachRange<int>(
            40, 3,
            [](int&, size_t from, size_t to) {
                if (from <= 17 && 17 < to)
                    throw Error("at 17");
                if (from <= 31 && 31 < to)
                    throw Error("at 31");
            },
            [&](int&, size_t from, size_t) {
                joined.push_back(from);
                return true;
            });
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "at 17");
    }
    const size_t length = GetParam().rangeLength;
    std::vector<size_t> expected;
    for (size_t from = 0; from + length <= 17; from += length)
        expected.push_back(from);
    EXPECT_EQ(joined, expected);
}

// A join that answers false stops the run: no later range is joined.
TEST_P(ParallelRuns, stopWhenAJoinSaysSo)
{
    const ParallelOverride forced(GetParam().threads, GetParam().rangeLength);
    std::vector<size_t> joined;
    const bool whole = forEachRange<std::vector<size_t>>(
        50, 4,
        [](std::vector<size_t>& part, size_t from, size_t to) {
            part.clear();
            for (size_t i = from; i < to; ++i)
                part.push_back(i);
        },
        [&](const std::vector<size_t>& part, size_t, size_t to) {
            joined.insert(joined.end(), part.begin(), part.end());
            return to < 20;
        });
    EXPECT_FALSE(whole);
    ASSERT_FALSE(joined.empty());
    EXPECT_GE(joined.size(), 20u);
    EXPECT_LT(joined.size(), 20u + GetParam().rangeLength);
    for (size_t i = 0; i < joined.size(); ++i)
        EXPECT_EQ(joined[i], i);
}

INSTANTIATE_TEST_SUITE_P(, ParallelRuns,
                         testing::Values(Split{1, 1}, Split{2, 1}, Split{2, 2}, Split{3, 1},
                                         Split{3, 3}, Split{3, 5}, Split{8, 1}, Split{8, 2},
                                         Split{8, 7}));

// Every way of finding line ends finds the same ones, wherever a range ends.
TEST(LineEnds, everySearchFindsTheSameStarts)
{
    std::string text;
    for (int i = 0; i < 300; ++i)
        text += std::string(size_t(i % 70), 'x') + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\r" : "\n");
    text += "\n\r\r\n\r";
    std::vector<uint64_t> expected;
    findLineStarts(LineEndSearch::StdFind, text.data(), text.size(), 0, text.size(), expected);
    ASSERT_GT(expected.size(), 300u);
    for (const LineEndSearch search :
         {LineEndSearch::Memchr, LineEndSearch::Avx2, LineEndSearch::Sse2}) {
        if (!lineEndSearchAvailable(search))
            continue;
        for (const size_t range : {size_t(1), size_t(31), size_t(64), size_t(1000)}) {
            std::vector<uint64_t> starts;
            for (size_t from = 0; from < text.size(); from += range)
                findLineStarts(search, text.data(), text.size(), from,
                               std::min(text.size(), from + range), starts);
            EXPECT_EQ(starts, expected) << int(search) << " in ranges of " << range;
        }
    }
}

// LINDREL_THREADS decides, when it is a whole number from 1 to 64.
TEST(ParallelRanges, threadCountFromTheEnvironment)
{
    const char* before = std::getenv("LINDREL_THREADS");
    const std::string saved = before ? before : "";
    ::unsetenv("LINDREL_THREADS");
    const size_t hardware = workerThreads();
    EXPECT_GE(hardware, 1u);
    EXPECT_LE(hardware, 8u);
    for (const auto& [value, threads] :
         std::vector<std::pair<std::string, size_t>>{{"1", 1},
                                                     {"3", 3},
                                                     {"16", 16},
                                                     {"0", hardware},
                                                     {"x", hardware},
                                                     {"2x", hardware},
                                                     {"65", hardware}}) {
        ::setenv("LINDREL_THREADS", value.c_str(), 1);
        EXPECT_EQ(workerThreads(), threads) << value;
    }
    {
        const ParallelOverride forced(5);
        EXPECT_EQ(workerThreads(), 5u);
    }
    if (before)
        ::setenv("LINDREL_THREADS", saved.c_str(), 1);
    else
        ::unsetenv("LINDREL_THREADS");
}

// A helper's work runs beside the caller until the helper goes, then sees
// `stop` and is joined: whether the caller's pass ends normally or by an
// error. Help that throws ends quietly, and a helper never started is fine.
TEST(HelperThread, runsBesideTheCallerAndIsJoinedOnEveryWayOut)
{
    enum class Way { Done, Thrown };
    for (const Way way : {Way::Done, Way::Thrown}) {
        std::atomic<bool> started{false};
        std::atomic<bool> ended{false};
        try {
            HelperThread helper;
            helper.start([&](const std::atomic<bool>& stop) {
                started = true;
                while (!stop.load())
                    std::this_thread::yield();
                ended = true;
            });
            while (!started.load())
                std::this_thread::yield();
            if (way == Way::Thrown)
                throw std::runtime_error("the pass failed");
        } catch (const std::runtime_error&) {
            EXPECT_EQ(way, Way::Thrown);
        }
        EXPECT_TRUE(ended.load()) << int(way);
    }
    {
        HelperThread failing;
        failing.start([](const std::atomic<bool>&) { throw Error("no help"); });
    }
    const HelperThread never;
}

} // namespace

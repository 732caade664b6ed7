// SPDX-License-Identifier: Apache-2.0
// Inner loops of the core on generated data: indexing, classification,
// cutting, validation, the check of every line, ranking layouts, export
// writing and reading a large layout.
#include "checks/DataValidation.h"
#include "checks/LayoutFit.h"
#include "checks/LineCheck.h"
#include "data/DataText.h"
#include "data/LineEnds.h"
#include "data/LineView.h"
#include "data/RecordClassifier.h"
#include "data/RecordColumns.h"
#include "data/RecordDetail.h"
#include "data/RecordSearch.h"
#include "data/RecordSort.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "mainframe/CheckedLayout.h"

#include <cstdlib>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <cstdio>
#include <malloc.h>
#include <memory>
#include <string>

using namespace lindrel;

namespace {

// Header, detail and trailer records of 120 characters, as the benchmark file.
std::vector<RecordType> benchTypes()
{
    // The second and third values are the condition: a record is of this type when its Kind field
    // holds the value, so Kind stands first in each field list and is one character wide.
    auto rt = [](const char* desc, const char* value, std::vector<FieldRow> fields) {
        return RecordType{desc, "Kind", value, std::move(fields)};
    };
    // The sizes must add up to 120 in each type, the length of the lines benchBytes() writes.
    // Detail: 1 + 8 + 30 + 12 + 8 + 20 + 41 = 120; Header: 1 + 20 + 99; Trailer: 1 + 119. Changing
    // a size here means changing the format string there too.
    return {rt("Header", "H",
               {{"Kind", "C", "1", "", ""},
                {"Title", "C", "20", "", ""},
                {"Filler", "C", "99", "", ""}}),
            rt("Detail", "D",
               {{"Kind", "C", "1", "", ""},
                {"Id", "N", "8", "0", ""},
                {"Name", "C", "30", "", ""},
                {"Amount", "N", "12", "2", ""},
                {"Date", "D", "8", "", ""},
                {"City", "C", "20", "", ""},
                {"Filler", "C", "41", "", ""}}),
            rt("Trailer", "T", {{"Kind", "C", "1", "", ""}, {"Filler", "C", "119", "", ""}})};
}

// The text is built once, on the first call, and shared by reference afterwards, so the benchmarks
// work on the same bytes and must not change them.
const std::string& benchBytes()
{
    static const std::string bytes = [] {
        std::string s;
        const size_t lines = 200000;
        // 120 characters plus CR and LF make 122 bytes a line, 24,400,000 in all, so the string
        // grows without moving.
        s.reserve(lines * 122);
        char line[200];
        for (size_t i = 0; i < lines; ++i) {
            // The first line is the header and the last the trailer, which leaves 199,998 detail
            // lines between them.
            const char kind = i == 0 ? 'H' : (i + 1 == lines ? 'T' : 'D');
            std::snprintf(line, sizeof line, "%c%08zu%-30s%012zu%s%-20s%-41s\r\n", kind, i,
                          "Some Name & Co", i * 37 % 1000000, "20261216", "Lisbon", "");
            s += line;
        }
        return s;
    }();
    return bytes;
}

void BM_Index(benchmark::State& state)
{
    for (auto _ : state) {
        DataText text = DataText::fromBytes(benchBytes());
        benchmark::DoNotOptimize(text.lineCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(benchBytes().size()));
}
BENCHMARK(BM_Index);

// The ways of finding line ends, one thread over the whole text, the line
// starts gathered as the index gathers them; lone CRs are arg 1's text.
void BM_LineEnds(benchmark::State& state)
{
    // The first argument is the enum value itself, cast back from the int that the registration
    // below passed.
    const auto search = static_cast<LineEndSearch>(state.range(0));
    // The registration names all four searches whatever the processor, so one that cannot run here
    // has to be turned away before the loop calls it.
    if (!lineEndSearchAvailable(search)) {
        state.SkipWithError("not on this processor");
        return;
    }
    // Each CR LF pair becomes CR and an x, so the text keeps its length and its number of line
    // ends, but each line now ends in a CR alone. Both texts therefore give comparable bytes per
    // second.
    static const std::string crText = [] {
        std::string s = benchBytes();
        for (size_t i = 0; i + 1 < s.size(); ++i) {
            if (s[i] == '\r' && s[i + 1] == '\n')
                s[i + 1] = 'x';
        }
        return s;
    }();
    const std::string& text = state.range(1) ? crText : benchBytes();
    std::vector<uint64_t> starts;
    // Room for one start per 100 bytes, 244,000 in all, is more than the 200,000 lines need. As
    // clear() keeps the capacity, the loop times the search and not the growth of the vector.
    starts.reserve(text.size() / 100);
    for (auto _ : state) {
        starts.clear();
        findLineStarts(search, text.data(), text.size(), 0, text.size(), starts);
        benchmark::DoNotOptimize(starts.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
// The product of four searches and two texts gives eight runs, each labelled with both argument
// names.
BENCHMARK(BM_LineEnds)
    ->ArgsProduct({{int(LineEndSearch::Memchr), int(LineEndSearch::Avx2), int(LineEndSearch::Sse2),
                    int(LineEndSearch::StdFind)},
                   {0, 1}})
    ->ArgNames({"search", "loneCr"});

// The index of a mapped file of the benchmark's lines, on the threads the
// core chooses (LINDREL_THREADS sets them).
void BM_IndexMapped(benchmark::State& state)
{
    // mkstemp replaces the six X characters in place, so this has to be a writable array;
    // afterwards it holds the real path that read() and unlink() use.
    char path[] = "/tmp/lindrel-bench-XXXXXX";
    const int fd = ::mkstemp(path);
    // A short write counts as a failure too: a truncated file would make the byte rate reported at
    // the end wrong.
    if (fd < 0 || ::write(fd, benchBytes().data(), benchBytes().size()) !=
                      static_cast<ssize_t>(benchBytes().size())) {
        state.SkipWithError("cannot write the file");
        return;
    }
    ::close(fd);
    for (auto _ : state) {
        // A new DataText for each pass makes the file be opened and indexed afresh; its
        // destruction is part of the measured time as well.
        DataText text;
        text.read(path, {});
        benchmark::DoNotOptimize(text.lineCount());
    }
    ::unlink(path);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(benchBytes().size()));
}
BENCHMARK(BM_IndexMapped);

void BM_Filter(benchmark::State& state)
{
    const DataText text = DataText::fromBytes(benchBytes());
    const auto types = benchTypes();
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);
    for (auto _ : state) {
        // Record types are numbered from 0, so 1 is Detail, which nearly all the lines are.
        // Classifier and text are made before the loop; only building the filtered view is timed.
        const LineView pane = LineView::ofRecordType(text, classifier, 1);
        benchmark::DoNotOptimize(pane.lineCount());
    }
    // The rate counts the lines examined, not the ones kept, since the filter has to look at each
    // line of the text.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.lineCount()));
}
BENCHMARK(BM_Filter);

void BM_CutRecord(benchmark::State& state)
{
    const CheckedLayout layout = CheckedLayout::ofRecordTypes(benchTypes());
    const DataText text = DataText::fromBytes(benchBytes());
    // The rows live outside the loop and are handed to each cut, so their storage can be used
    // again from one pass to the next.
    std::vector<DetailRow> rows;
    for (auto _ : state) {
        benchmark::DoNotOptimize(cutRecord(layout, 1, text.line(1), rows));
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_CutRecord);

void BM_Validate(benchmark::State& state)
{
    const DataText text = DataText::fromBytes(benchBytes());
    const auto types = benchTypes();
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);
    const LineView pane = LineView::whole(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(validateData(pane, classifier).badRecord);
    // The whole text is the view here, header and trailer included, so the text's line count is
    // the right number of items.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.lineCount()));
}
BENCHMARK(BM_Validate);

// Every line classified and measured, the problems listed (there are none in
// the benchmark file) or only counted; to set against BM_Validate.
void BM_CheckLines(benchmark::State& state)
{
    const DataText text = DataText::fromBytes(benchBytes());
    const auto types = benchTypes();
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);
    const LineView pane = LineView::whole(text);
    LineCheckOptions options;
    options.listProblems = state.range(0) != 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(checkLines(pane, classifier, options).total);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.lineCount()));
}
BENCHMARK(BM_CheckLines)->Arg(0)->Arg(1)->ArgNames({"list"});

// Ten layouts ranked against the benchmark file: six that fit it, four whose
// conditions match nothing.
void BM_RankLayouts(benchmark::State& state)
{
    char folder[] = "/tmp/lindrel-bench-XXXXXX";
    if (!::mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::vector<std::string> paths;
    for (int i = 0; i < 10; ++i) {
        Layout layout;
        layout.title = "Layout " + std::to_string(i);
        layout.recordTypes = benchTypes();
        // Layouts 0 to 5 keep the conditions H, D and T. Layouts 6 to 9 get X in all three record
        // types, a character that starts no line of the data.
        if (i >= 6) {
            for (RecordType& rt : layout.recordTypes)
                rt.conditionValue.assign(1, 'X');
        }
        // The reference is used only until the next emplace_back, which may move the strings. The
        // finished name is the folder, a slash, the number and the extension, as in 3.ldf.
        std::string& path = paths.emplace_back(folder);
        path += '/';
        path += std::to_string(i);
        path += ".ldf";
        writeLayout(paths.back(), layout);
    }
    const DataText text = DataText::fromBytes(benchBytes());
    // The layout files are read by path inside the loop, so their reading is timed along with the
    // ranking; the data is loaded once before it.
    for (auto _ : state)
        benchmark::DoNotOptimize(rankLayouts(text, paths)->front().fitting);
    // Items are lines of the data, counted once per pass and not once per layout, so the rate
    // falls as layouts are added.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(text.lineCount()));
    // The files go first, because rmdir removes only an empty folder.
    for (const std::string& p : paths)
        std::remove(p.c_str());
    ::rmdir(folder);
}
BENCHMARK(BM_RankLayouts)->Unit(benchmark::kMillisecond);

// Discards what it is given, so an export run measures cutting and formatting without the cost of
// a disk. Passing the pointer to DoNotOptimize keeps the compiler from dropping the work that
// produced the bytes.
class NullSink final : public ByteSink {
  public:
    void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
    std::string name() const override { return "nowhere"; }
};

void BM_Export(benchmark::State& state)
{
    const DataText text = DataText::fromBytes(benchBytes());
    const auto types = benchTypes();
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);
    // The filtered view is made before the loop, so its cost stays out of the export time, and the
    // items counted below are the detail lines alone.
    const LineView pane = LineView::ofRecordType(text, classifier, 1);
    const auto format = state.range(0) ? ExportFormat::Html : ExportFormat::Csv;
    NullSink sink;
    for (auto _ : state)
        writeRecords(format, {pane, checkedLayout, 1}, sink);
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pane.lineCount()));
}
BENCHMARK(BM_Export)->Arg(0)->Arg(1)->ArgNames({"html"});

// A layout of 100,000 fields, parsed and read into the model.
void BM_ReadLargeLayout(benchmark::State& state)
{
    std::string text = "[Master]\r\nLayoutTitle=Large\r\nRecordTypeCount=1\r\n"
                       "RecordType001-Description=All\r\nRecordType001-ConditionField=F1\r\n"
                       "RecordType001-FieldCount=100000\r\n";
    for (int j = 1; j <= 100000; ++j) {
        char f[64];
        // The width of 3 is a minimum: field 1 is Field001, and field 100000 is written with all
        // six digits. The longest key start has 25 characters, well within the buffer.
        std::snprintf(f, sizeof f, "RecordType001-Field%03d", j);
        text += std::string(f) + "-Name=F" + std::to_string(j) + "\r\n";
        text +=
            std::string(f) + "-Type=C\r\n" + f + "-Size=10\r\n" + f + "-Dec=\r\n" + f + "-Obs=\r\n";
    }
    for (auto _ : state) {
        // Parsing the text and filling the model are timed together. Each field brings five keys,
        // so a pass reads 500,000 of them besides the few at the top.
        const LayoutReadResult r = readLayout(IniFile::fromText(text));
        benchmark::DoNotOptimize(r.layout.recordTypes.data());
    }
}
BENCHMARK(BM_ReadLargeLayout)->Unit(benchmark::kMillisecond);

// The records table on a big file: LINDREL_BENCH_LAYOUT and LINDREL_BENCH_DATA
// name the layout and the data (the generated 2-million-line file); the
// table shows its most common record type.
struct BigTable {
    DataText text;
    std::vector<RecordType> types;
    CheckedLayout layout;
    LineView pane;
    std::vector<RecordColumn> columns;
};

// Loads on the first call and keeps the result for the rest of the run, so the sort and search
// benchmarks share one table. A null result is kept too: the environment is not looked at again,
// and callers must test for null.
const BigTable* bigTable()
{
    static const std::unique_ptr<BigTable> table = []() -> std::unique_ptr<BigTable> {
        const char* layout = std::getenv("LINDREL_BENCH_LAYOUT");
        const char* data = std::getenv("LINDREL_BENCH_DATA");
        if (!layout || !data)
            return nullptr;
        // The order of the steps below matters: the layout is made from the types, the classifier
        // from the layout, and the view and columns need the record type that the count finds.
        auto t = std::make_unique<BigTable>();
        t->types = readLayout(std::string(layout)).layout.recordTypes;
        t->text = DataText::load(data);
        t->layout = CheckedLayout::ofRecordTypes(t->types);
        const RecordClassifier classifier(t->layout);
        std::vector<size_t> counts(t->types.size());
        for (size_t i = 0; i < t->text.lineCount(); ++i)
            ++counts[size_t(classifier.find(t->text.line(i)))];
        // The position of the largest count is the record type's index: counts of 1, 199998 and 1
        // give 1. On a tie, max_element returns the first, so the lower index wins.
        const int common = int(std::max_element(counts.begin(), counts.end()) - counts.begin());
        t->pane = LineView::ofRecordType(t->text, classifier, common);
        t->columns = *recordColumns(t->layout, size_t(common));
        return t;
    }();
    return table.get();
}

// In glibc, uordblks covers the blocks in use in the arenas and hblkhd those mapped on their own.
// Large buffers are usually of the second kind, so leaving it out would miss much of a big sort.
size_t heapBytes()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Arg: the column; the counter bytes_per_row is the most the sort held
// beyond what was there before it, sampled as it reports progress.
void BM_TableSort(benchmark::State& state)
{
    const BigTable* t = bigTable();
    if (!t) {
        state.SkipWithError("LINDREL_BENCH_LAYOUT and LINDREL_BENCH_DATA name no file");
        return;
    }
    // The registered arguments go up to 5, so the record type shown needs at least six columns.
    const RecordColumn& column = t->columns[size_t(state.range(0))];
    state.SetLabel(column.name + (column.numeric ? " (numeric)" : " (text)"));
    size_t peak = 0;
    for (auto _ : state) {
        // Taken anew in each pass, after the previous order has been freed, so each sort is
        // measured from its own starting level while peak keeps the largest rise of all passes.
        const size_t before = heapBytes();
        const Progress progress = [&](uint64_t, uint64_t) {
            peak = std::max(peak, heapBytes() - before);
            return true;
        };
        // Each pass starts from an empty RowOrder and not from the last result, so no pass gets
        // rows that are already sorted.
        std::optional<RowOrder> order = sortRows(t->pane, RowOrder(), &column, false, progress);
        benchmark::DoNotOptimize(order->row(0));
    }
    state.counters["rows"] = double(t->pane.lineCount());
    // A peak of 48,000,000 bytes over 2,000,000 rows, for example, is reported as 24.
    state.counters["bytes_per_row"] = double(peak) / double(t->pane.lineCount());
}
BENCHMARK(BM_TableSort)->Arg(2)->Arg(3)->Arg(5)->Arg(1)->Unit(benchmark::kMillisecond);

// Arg 1: match case. A text found in no row, so every cell is read.
void BM_TableSearch(benchmark::State& state)
{
    const BigTable* t = bigTable();
    if (!t) {
        state.SkipWithError("LINDREL_BENCH_LAYOUT and LINDREL_BENCH_DATA name no file");
        return;
    }
    for (auto _ : state) {
        std::optional<RowMask> kept = searchRows(t->pane, t->columns, -1, "Qz!", state.range(0));
        benchmark::DoNotOptimize(kept->count());
    }
    state.counters["rows"] = double(t->pane.lineCount());
}
BENCHMARK(BM_TableSearch)->Arg(0)->Arg(1)->ArgNames({"matchCase"})->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines register their functions while static objects are initialised, before this
// main starts; it then runs them, or those chosen with --benchmark_filter.
BENCHMARK_MAIN();

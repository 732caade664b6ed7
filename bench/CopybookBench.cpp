// SPDX-License-Identifier: Apache-2.0
// Importing a copybook of 10,000 fields (tables included) into a layout, and
// writing that layout back as a copybook.
#include "copybook/CopybookImport.h"
#include "copybook/CopybookWriter.h"

#include <benchmark/benchmark.h>
#include <string>

using namespace lindrel;

namespace {

// A record of 1,000 plain fields of every kind of picture, a table of 100
// elements of 50 fields, and a table of 40 elements that each hold a table of
// 10 elements of 10 fields: 10,000 fields in the layout.
const std::string& bigCopybook()
{
    static const std::string text = [] {
        static const char* const kPictures[] = {
            "PIC X(12)",      "PIC 9(8)",       "PIC S9(7)V99 COMP-3",
            "PIC S9(4) COMP", "PIC -ZZ,ZZ9.99", "PIC S9(5) SIGN LEADING SEPARATE"};
        std::string s = "      * GENERATED: 10,000 FIELDS\n       01  BIG-RECORD.\n";
        auto field = [&s](const std::string& level, const std::string& name, int k) {
            s += "           " + level + "  " + name + " " + kPictures[k % 6] + ".\n";
            if (k % 10 == 0)
                s += "               88  " + name + "-SET VALUE 'Y'.\n";
        };
        for (int k = 0; k < 1000; ++k)
            field("05", "PLAIN-FIELD-" + std::to_string(k), k);
        s += "           05  TABLE-A OCCURS 100 TIMES.\n";
        for (int k = 0; k < 50; ++k)
            field("10", "A-FIELD-" + std::to_string(k), k);
        s += "           05  TABLE-B OCCURS 40 TIMES.\n";
        s += "               10  TABLE-C OCCURS 10 TIMES.\n";
        for (int k = 0; k < 10; ++k)
            field("15", "C-FIELD-" + std::to_string(k), k);
        return s;
    }();
    return text;
}

void BM_ImportCopybook(benchmark::State& state)
{
    size_t fields = 0;
    for (auto _ : state) {
        const CopybookImport result = importCopybook(bigCopybook(), "big.cpy");
        fields = result.layout.recordTypes[0].fields.size();
        benchmark::DoNotOptimize(fields);
    }
    state.counters["fields"] = double(fields);
}
BENCHMARK(BM_ImportCopybook)->Unit(benchmark::kMillisecond);

void BM_WriteCopybook(benchmark::State& state)
{
    const Layout layout = importCopybook(bigCopybook(), "big.cpy").layout;
    for (auto _ : state) {
        const std::string text = layoutAsCopybook(layout);
        benchmark::DoNotOptimize(text.data());
    }
}
BENCHMARK(BM_WriteCopybook)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

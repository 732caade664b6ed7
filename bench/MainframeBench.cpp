// SPDX-License-Identifier: Apache-2.0
// Decoding records of a mainframe file: each field of the bank transaction
// record (bench/mainframe/record.ldf) by its picture, and whole records
// written as CSV rows and exported, on records generated in memory.
#include "data/DataText.h"
#include "data/LineView.h"
#include "export/ByteSink.h"
#include "export/DecodedRow.h"
#include "export/TableExport.h"
#include "layout/LayoutFile.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/FieldDecoder.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <string>

using namespace lindrel;

namespace {

// Together with kRecordLength this fixes the size of the data, 15,000,000 bytes, which bank()
// reserves and every benchmark walks by offset.
constexpr size_t kRecords = 100000;
constexpr size_t kRecordLength = 150;

struct Bank {
    Layout layout;
    std::unique_ptr<CheckedLayout> decoder;
    std::string bytes; // kRecords records of kRecordLength bytes
};

// Writes value as packed decimal into r[at] to r[at + size - 1], which must already exist. There
// are 2 * size - 1 digits and one sign nibble, C or D; 1234567 in 4 bytes becomes 12 34 56 7C.
// Higher digits that do not fit are dropped.
void putPacked(std::string& r, size_t at, size_t size, uint64_t value, bool negative)
{
    // Digits from the right, the sign nibble last.
    uint64_t v = value;
    int nibble = 0;
    std::string nibbles(2 * size, '\0');
    nibbles[2 * size - 1] = negative ? 0x0D : 0x0C;
    // The test decrements i before the body runs, so the first digit goes to index 2 * size - 2,
    // just left of the sign. Once v reaches 0, the remaining nibbles become leading zeros.
    for (size_t i = 2 * size - 1; i-- > 0; ++nibble) {
        nibbles[i] = static_cast<char>(v % 10);
        v /= 10;
    }
    for (size_t i = 0; i < size; ++i)
        r[at + i] = static_cast<char>(nibbles[2 * i] << 4 | nibbles[2 * i + 1]);
}

// One EBCDIC digit, F0 to F9, goes into each byte from the right, with leading zeros. A signed
// field carries its sign in the zone of the last byte: -1234567 in 7 bytes ends in D7, the
// positive value in C7. Without isSigned, negative has no effect.
void putZoned(std::string& r, size_t at, size_t size, uint64_t value, bool negative, bool isSigned)
{
    for (size_t i = size; i-- > 0;) {
        r[at + i] = static_cast<char>(0xF0 + value % 10);
        value /= 10;
    }
    if (isSigned)
        r[at + size - 1] = static_cast<char>((r[at + size - 1] & 0x0F) | (negative ? 0xD0 : 0xC0));
}

void putText(std::string& r, size_t at, size_t size, const CodePage& page, const std::string& text)
{
    // Padding and cutting come after the encoding, so size counts bytes of the code page and not
    // of the UTF-8 source. Replacing exactly size bytes keeps the later fields at their offsets.
    std::string encoded;
    page.encode(text, encoded);
    encoded.resize(size, '\x40');
    r.replace(at, size, encoded);
}

const Bank& bank()
{
    // Built on the first call and then shared by all the benchmarks, which only read it. Each of
    // them calls bank() before its timed loop, so neither reading the layout nor making the
    // records is measured.
    static const std::unique_ptr<Bank> b = [] {
        auto out = std::make_unique<Bank>();
        out->layout = readLayout(std::string(LINDREL_BENCH_DIR) + "/mainframe/record.ldf").layout;
        out->decoder = std::make_unique<CheckedLayout>(CheckedLayout::check(out->layout).take());
        const CodePage& page = *out->decoder->settings().codePage;
        const char* names[] = {"JOSÉ SILVA", "ØSTERGÅRD, ANNE", "STRAßE \"GMBH\"", "MARIA SANTOS",
                               "  LEADING BLANKS"};
        const char* words[] = {"SALARY", "RENT [MAY]", "CARD ¢12", "TRANSFER TO SAVINGS", ""};
        // The fixed seed repeats the same random sequence on each run. An added or removed draw
        // changes the values of all the records that follow.
        std::mt19937_64 random(20261217);
        out->bytes.reserve(kRecords * kRecordLength);
        std::string r;
        for (size_t i = 0; i < kRecords; ++i) {
            // Starts each record as EBCDIC blanks. The puts below end at byte 129, so bytes 130 to
            // 149 stay blank.
            r.assign(kRecordLength, '\x40');
            char id[16];
            std::snprintf(id, sizeof id, "%010zu", i);
            putText(r, 0, 10, page, id);
            putText(r, 10, 30, page, names[random() % 5]);
            putZoned(r, 40, 4, random() % 10000, false, false);
            putZoned(r, 44, 8, 20240101 + random() % 1200, false, false);
            putText(r, 52, 2, page, random() % 2 ? "CR" : "DB");
            // The modulus keeps the value within the field: 7 bytes have room for 13 digits and
            // this one has at most 12. The next two fields take at most 14 of 15 digits and 7 of
            // 7.
            putPacked(r, 54, 7, random() % 1000000000000, random() % 2);
            putPacked(r, 61, 8, random() % 100000000000000, random() % 4 == 0);
            putPacked(r, 69, 4, random() % 10000000, false);
            const auto count = static_cast<uint16_t>(random());
            // The binary fields are stored high byte first, whatever the byte order of the
            // machine: a count of 0x0102 gives the bytes 01 02. The four bytes of the reference
            // below follow the same order, by shifts of 24, 16, 8 and 0.
            r[73] = static_cast<char>(count >> 8);
            r[74] = static_cast<char>(count);
            const auto reference = static_cast<uint32_t>(random());
            for (int k = 0; k < 4; ++k)
                r[75 + static_cast<size_t>(k)] = static_cast<char>(reference >> (24 - 8 * k));
            putZoned(r, 79, 7, random() % 10000000, random() % 2, true);
            putText(r, 86, 3, page, "EUR");
            putText(r, 89, 1, page, random() % 3 ? "A" : " ");
            putText(r, 90, 40, page, words[random() % 5]);
            out->bytes += r;
        }
        return out;
    }();
    return *b;
}

// Arg: the field (from 0). Each field of every record, by the decoder.
void BM_DecodeField(benchmark::State& state)
{
    const Bank& b = bank();
    const auto field = static_cast<size_t>(state.range(0));
    const CheckedLayout::Field& f = b.decoder->fields(0)[field];
    state.SetLabel(f.pictureText);
    std::string value;
    for (auto _ : state) {
        for (size_t i = 0; i < kRecords; ++i) {
            // A view into the shared bytes, so no record is copied inside the timed loop.
            const std::string_view record(b.bytes.data() + i * kRecordLength, kRecordLength);
            b.decoder->value(0, field, record, value);
            // Makes the result count as used, so that the compiler cannot drop the decoding as
            // dead work.
            benchmark::DoNotOptimize(value.data());
        }
    }
    // One iteration passes over all the records, so the reported rate is in records per second,
    // not in passes.
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRecords));
}
// Text, zoned, packed, binary and signed zoned fields.
BENCHMARK(BM_DecodeField)->Arg(1)->Arg(3)->Arg(5)->Arg(9)->Arg(10);

// Arg: the field (from 0). Each numeric field of every record, written by
// the row writer's number writer.
void BM_WriteNumber(benchmark::State& state)
{
    const Bank& b = bank();
    const CheckedLayout::Field& f = b.decoder->fields(0)[static_cast<size_t>(state.range(0))];
    state.SetLabel(f.pictureText);
    // One buffer serves all the calls, and each number overwrites the one before.
    char room[kNumberRoom];
    for (auto _ : state) {
        for (size_t i = 0; i < kRecords; ++i) {
            const std::string_view record(b.bytes.data() + i * kRecordLength, kRecordLength);
            DecodeStatus status;
            benchmark::DoNotOptimize(
                writeNumber(*f.picture, record.substr(f.start, f.width), true, room, status));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRecords));
}
// Zoned, packed (7, 8 and 4 bytes), binary (2 and 4 bytes) and signed zoned.
BENCHMARK(BM_WriteNumber)->Arg(3)->Arg(5)->Arg(6)->Arg(7)->Arg(8)->Arg(9)->Arg(10);

// Arg 1: HTML, else CSV. Every record as a row, by the row writer alone.
void BM_DecodedRows(benchmark::State& state)
{
    const Bank& b = bank();
    DecodedRowWriter writer(state.range(0) == 1, *b.decoder, 0);
    ByteRoom rows;
    size_t bytes = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < kRecords; ++i) {
            const std::string_view record(b.bytes.data() + i * kRecordLength, kRecordLength);
            // Emptied for each record, so that the size added below is that of one row and the
            // buffer does not grow to hold the whole output.
            rows.clear();
            writer.write(record, rows);
            bytes += rows.bytes().size();
        }
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRecords));
    // Counts the bytes of the records read, not of the rows written, so the CSV and HTML rates can
    // be compared although their output differs in size.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kRecords * kRecordLength));
}
BENCHMARK(BM_DecodedRows)->Arg(0)->Arg(1)->ArgNames({"html"});

// Counts the bytes it is given and drops them, so that the export is timed without the cost of a
// file or a pipe.
class NullSink final : public ByteSink {
  public:
    void write(std::string_view bytes) override { written += bytes.size(); }
    std::string name() const override { return "nowhere"; }
    size_t written = 0;
};

// Arg: the format (0 CSV, 1 HTML, 2 JSON lines). The whole export of an F
// file of the records held in memory.
void BM_DecodedExport(benchmark::State& state)
{
    const Bank& b = bank();
    // Made outside the timed loop, so framing the records is not part of the measured export. It
    // must outlive the pane, which is a view of it.
    const DataText text = DataText::fromBytes(b.bytes, b.decoder->framing());
    const LineView pane = LineView::whole(text);
    const ExportFormat format = state.range(0) == 0   ? ExportFormat::Csv
                                : state.range(0) == 1 ? ExportFormat::Html
                                                      : ExportFormat::JsonLines;
    for (auto _ : state) {
        // A new sink for each iteration starts the count at 0 again.
        NullSink sink;
        writeRecords(format, {pane, *b.decoder}, sink);
        benchmark::DoNotOptimize(sink.written);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kRecords));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kRecords * kRecordLength));
}
BENCHMARK(BM_DecodedExport)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"format"});

} // namespace

BENCHMARK_MAIN();

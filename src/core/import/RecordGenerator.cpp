// SPDX-License-Identifier: Apache-2.0
#include "import/RecordGenerator.h"

#include "data/ParallelRanges.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace lindrel {

namespace {

// Fills records of a layout with pseudo-random field values and hands them to a RecordWriter. The
// constructor prepares a blank record, an encoder and the table sizes for each record type;
// generate() cuts the run into ranges, restarts the numbers at each, and has generateRange() copy
// a blank, fill() it and write it. Every draw moves state_ on, so an added, dropped or reordered
// draw changes the values drawn after it in the range.
constexpr std::array<std::string_view, 24> kWords = {
    "ALPHA", "BRAVO", "NORTH", "SOUTH", "RIVER", "STONE", "MAPLE", "CEDAR",
    "OAK",   "PINE",  "LAKE",  "HILL",  "BANK",  "LOAN",  "CARD",  "FUND",
    "ACME",  "TRADE", "SMITH", "JONES", "GREEN", "BROWN", "WEST",  "EAST"};

// February keeps 28 days in every year, so a drawn day is valid without a leap-year rule.
constexpr int kDaysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Writes exactly `count` digits from the right, padded with zeros and without a terminator. Higher
// digits that find no room are dropped: 7 in two places gives "07", 1234 in three gives "234".
void putDigits(char* out, uint64_t value, size_t count)
{
    for (size_t i = count; i-- > 0;) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

} // namespace

// Only the asked-for types are checked. An empty list passes, and generate() then writes nothing.
Expected<RecordGenerator> RecordGenerator::of(const CheckedLayout& layout,
                                              std::vector<size_t> recordTypes, uint64_t seed)
{
    for (size_t k : recordTypes) {
        if (const std::optional<std::string>& error = layout.widthError(k))
            return Refusal{*error};
    }
    return RecordGenerator(layout, std::move(recordTypes), seed);
}

RecordGenerator::RecordGenerator(const CheckedLayout& layout, std::vector<size_t> recordTypes,
                                 uint64_t seed)
    : layout_(&layout), recordTypes_(std::move(recordTypes)), seed_(seed), state_(seed),
      encoder_(layout.settings())
{
    // Runs over the layout's types, not just the asked-for ones, so that blanks_, tableSizes_ and
    // encoders_ share the layout's type numbers. A type without an encoder still gets an empty
    // entry, or the later ones would shift.
    for (size_t k = 0; k < layout.recordTypeCount(); ++k) {
        std::string& blank = blanks_.emplace_back();
        std::vector<int64_t>& sizes = tableSizes_.emplace_back(layout.fields(k).size(), 0);
        Expected<RecordEncoder> encoder = RecordEncoder::of(layout, k);
        if (encoder) {
            encoder->start(blank);
            encoders_.emplace_back(std::move(*encoder));
        } else {
            encoders_.emplace_back();
        }
        for (const CheckedLayout::Field& f : layout.fields(k)) {
            if (f.dependsOn >= 0) {
                // The highest element that depends on a count field becomes its table's size:
                // elements 1, 2 and 3 depending on field 4 leave sizes[4] at 3.
                int64_t& size = sizes[static_cast<size_t>(f.dependsOn)];
                size = std::max(size, f.element);
            }
        }
    }
}

uint64_t RecordGenerator::next()
{
    // splitmix64: the same numbers on every machine for the same seed.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return z ^ (z >> 31);
}

char RecordGenerator::digit()
{
    // The largest 64-bit number has twenty decimal digits, so nineteen can be taken from any.
    // Digits left over serve the next field, which makes them part of the generator's state beside
    // state_.
    if (digitsLeft_ == 0) {
        digits_ = next();
        digitsLeft_ = 19;
    }
    --digitsLeft_;
    const auto d = static_cast<char>('0' + digits_ % 10);
    digits_ /= 10;
    return d;
}

// Writes a number's text to `out`, unterminated, and returns its length. `limit` is the table's
// size for a count field and -1 for any other; the caller sees to the room in `out`.
size_t RecordGenerator::numberText(const CheckedLayout::Field& f, char* out, int64_t limit)
{
    const Picture& p = *f.picture;
    size_t at = 0;
    if (limit >= 0) {
        // A table's count: from 0 to the table's size.
        const auto count = below(static_cast<uint64_t>(limit) + 1);
        // Twenty digits hold any 64-bit count. In a picture too narrow for the count the high
        // digits go: 12 in one digit becomes 2, still within the limit.
        const auto digits = static_cast<size_t>(std::max(p.digits, 1));
        putDigits(out, count, std::min<size_t>(digits, 20));
        return std::min<size_t>(digits, 20);
    }
    // One number in eight zero, the others of any length within the
    // picture, negative half the time where the picture has a sign.
    if (below(8) == 0) {
        out[0] = '0';
        return 1;
    }
    if (p.isSigned && below(2) == 0)
        out[at++] = '-';
    char digits[kMaxDecimalDigits];
    const auto used = static_cast<size_t>(1 + below(static_cast<uint64_t>(p.digits)));
    // The first digit is never zero, so the number has exactly `used` significant digits.
    for (size_t i = 0; i < used; ++i)
        digits[i] = i == 0 ? static_cast<char>('1' + below(9)) : digit();
    const auto places = static_cast<size_t>(std::max(p.scale, 0));
    // With two places, the digit 5 becomes "0.05" and 57 becomes "0.57"; 1234 takes the other
    // branch and becomes "12.34".
    if (used <= places) {
        out[at++] = '0';
        out[at++] = '.';
        std::memset(out + at, '0', places - used);
        at += places - used;
        std::memcpy(out + at, digits, used);
        at += used;
    } else {
        std::memcpy(out + at, digits, used - places);
        at += used - places;
        if (places > 0) {
            out[at++] = '.';
            std::memcpy(out + at, digits + used - places, places);
            at += places;
        }
    }
    // A negative scale stands for zeros left of the point: digits 12 at scale -3 become "12000".
    // For other scales the loop does not run.
    for (int i = 0; i < -p.scale; ++i)
        out[at++] = '0';
    return at;
}

void RecordGenerator::fill(size_t k, std::string& record)
{
    const std::vector<CheckedLayout::Field>& fields = layout_->fields(k);
    const RecordCondition& condition = layout_->condition(k);
    const std::vector<int64_t>& sizes = tableSizes_[k];
    char value[256];
    for (size_t j = 0; j < fields.size(); ++j) {
        const CheckedLayout::Field& f = fields[j];
        // Skipped fields keep the bytes of the blank record, among them the one that tells the
        // record type. The last test keeps writes inside the record.
        if (f.filler || static_cast<int>(j) == condition.field || f.start + f.width > record.size())
            continue;
        char* at = record.data() + f.start;
        const bool counts = sizes[j] > 0;
        if (f.picture && f.picture->kind != PictureKind::Alphanumeric) {
            if (f.picture->kind == PictureKind::Float) {
                // From -15625 to 15625 in steps of 1/64, a power of two, so each value is exact in
                // binary.
                const auto number =
                    static_cast<double>(static_cast<int64_t>(below(2000001)) - 1000000) / 64.0;
                const int n = std::snprintf(value, sizeof value, "%.17g", number);
                (void)encoder_.encodeValue(*f.picture,
                                           std::string_view(value, static_cast<size_t>(n)), at);
                continue;
            }
            // Ps of a scale beyond the value's room leave the field zero.
            if (f.picture->digits + std::abs(f.picture->scale) + 4 > static_cast<int>(sizeof value))
                continue;
            const size_t n = numberText(f, value, counts ? sizes[j] : -1);
            (void)encoder_.encodeValue(*f.picture, std::string_view(value, n), at);
            continue;
        }
        // At most 256 characters are made for a field, while the encoder is still told its full
        // width.
        const size_t width = std::min<size_t>(f.width, sizeof value);
        if (f.type == 'N' && !f.picture) {
            const auto count = counts ? below(static_cast<uint64_t>(sizes[j]) + 1) : next();
            // Ordinary numbers stay below 1000000007, so a field of twelve digits starts with at
            // least two zeros. A count is used as drawn, to stay within its table.
            putDigits(value, counts ? count : count % 1000000007u, width);
            (void)encoder_.encodeTextNumber(std::string_view(value, width), false, 0, at, f.width);
            continue;
        }
        if (f.type == 'D' && (width == 8 || width == 10 || width == 6)) {
            const auto year = 1970 + below(60);
            const auto month = 1 + below(12);
            const auto day = 1 + below(static_cast<uint64_t>(kDaysInMonth[month - 1]));
            if (width == 10) {
                putDigits(value, year, 4);
                value[4] = '-';
                putDigits(value + 5, month, 2);
                value[7] = '-';
                putDigits(value + 8, day, 2);
            } else if (width == 8) {
                // Year 2024, month 3 and day 7 add up to 20240307; the six-digit form below gives
                // 240307.
                putDigits(value, year * 10000 + month * 100 + day, 8);
            } else {
                putDigits(value, (year % 100) * 10000 + month * 100 + day, 6);
            }
            (void)encoder_.encodeText(std::string_view(value, width), at, f.width);
            continue;
        }
        // Words while they fit, a letter where none does.
        size_t used = 0;
        // One time in three the text ends after a word, which varies its length. The first word
        // that does not fit also ends it, even where a shorter one would.
        while (true) {
            const std::string_view word = kWords[below(kWords.size())];
            const size_t gap = used == 0 ? 0 : 1;
            if (used + gap + word.size() > width)
                break;
            if (gap)
                value[used++] = ' ';
            std::memcpy(value + used, word.data(), word.size());
            used += word.size();
            if (below(3) == 0)
                break;
        }
        // The shortest word has three letters, so fields of width 1 and 2 end here, as does a
        // field of width 4 when RIVER is drawn first.
        if (used == 0 && width > 0)
            value[used++] = static_cast<char>('A' + below(26));
        (void)encoder_.encodeText(std::string_view(value, used), at, f.width);
    }
}

void RecordGenerator::generateRange(uint64_t from, uint64_t to, RecordWriter& writer)
{
    std::string record;
    for (uint64_t i = from; i < to; ++i) {
        // The type follows from the record's number in the whole run, so the turn carries on
        // across ranges: with three types, record 16384 takes the second.
        const size_t k = recordTypes_[i % recordTypes_.size()];
        record.assign(blanks_[k]);
        fill(k, record);
        // The length is asked for after fill(), as it depends on the counts just drawn.
        writer.write(std::string_view(record).substr(0, encoders_[k]->length(record)));
    }
}

void RecordGenerator::generate(uint64_t count, RecordWriter& writer)
{
    if (recordTypes_.empty())
        return;
    // The range size is part of the result: another size restarts the numbers at other records and
    // gives other bytes for the same seed.
    constexpr uint64_t kRangeRecords = 16384;
    // Each range starts its numbers from the seed and its own number.
    const auto startRange = [this](RecordGenerator& g, uint64_t from) {
        // The factor must differ from the step in next(); with that step, range 1 would repeat
        // range 0 shifted by one number.
        g.state_ = seed_ + (from / kRangeRecords) * 0xD1B54A32D192ED03u;
        // Leftover digits would make a range depend on what this generator made before it.
        g.digitsLeft_ = 0;
    };
    // VB blocks are filled record by record: one pass writes them.
    if (!writer.takesPieces() || workerThreads() < 2) {
        // The single pass uses the same ranges and restarts as the threads do, so both give the
        // same values.
        for (uint64_t from = 0; from < count; from += kRangeRecords) {
            startRange(*this, from);
            generateRange(from, std::min(count, from + kRangeRecords), writer);
        }
        return;
    }
    // A part is used for several ranges. `writer` writes into `out`, so `out` is declared first
    // and destroyed last.
    struct Part {
        std::optional<RecordGenerator> generator;
        StringSink out;
        std::optional<RecordWriter> writer;
    };
    forEachRange<Part>(
        static_cast<size_t>(count), static_cast<size_t>(kRangeRecords),
        [&](Part& part, size_t from, size_t to) {
            if (!part.generator)
                part.generator.emplace(*this);
            if (!part.writer)
                part.writer.emplace(*layout_, part.out, writer.options());
            part.out.text.clear();
            startRange(*part.generator, from);
            part.generator->generateRange(from, to, *part.writer);
            part.writer->finish();
        },
        [&](Part& part, size_t, size_t) {
            // The text was framed by the part's own writer under the same options, so it is passed
            // on as it is. Ranges have to arrive here in order, or the records would be out of
            // turn.
            writer.writeFramed(part.out.text);
            return true;
        });
}

} // namespace lindrel

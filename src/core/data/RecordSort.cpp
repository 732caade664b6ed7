// SPDX-License-Identifier: Apache-2.0
#include "data/RecordSort.h"

#include "data/LineView.h"
#include "data/RecordColumns.h"
#include "text/Text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// Builds an order in the memory of the sort's keys: 8 bytes a line while
// sorting, shrunk in place to the order's 4 bytes a line at the end.
class RowOrderBuilder {
  public:
    explicit RowOrderBuilder(size_t lines) : size_(lines)
    {
        keys_ = static_cast<uint64_t*>(std::malloc(std::max<size_t>(lines, 1) * 8));
        if (!keys_)
            throw std::bad_alloc();
    }
    ~RowOrderBuilder() { std::free(keys_); }
    RowOrderBuilder(const RowOrderBuilder&) = delete;
    RowOrderBuilder& operator=(const RowOrderBuilder&) = delete;

    uint64_t* keys() { return keys_; }

    // Turns each key's low bits under `positionMask`, a position in
    // `current`, into the pane line there. Entry i is written over bytes that
    // keys up to i have used.
    RowOrder finish(const RowOrder& current, uint64_t positionMask)
    {
        auto* bytes = reinterpret_cast<unsigned char*>(keys_);
        for (size_t i = 0; i < size_; ++i) {
            const uint32_t row = current.row(static_cast<uint32_t>(keys_[i] & positionMask));
            std::memcpy(bytes + 4 * i, &row, 4);
        }
        void* shrunk = std::realloc(keys_, std::max<size_t>(size_, 1) * 4);
        RowOrder order;
        order.bytes_.reset(static_cast<unsigned char*>(shrunk ? shrunk : keys_));
        order.size_ = size_;
        keys_ = nullptr;
        return order;
    }

  private:
    uint64_t* keys_ = nullptr;
    size_t size_ = 0;
};

RowOrder RowOrder::reversed(size_t lines)
{
    RowOrderBuilder builder(lines);
    for (size_t i = 0; i < lines; ++i)
        builder.keys()[i] = lines - 1 - i;
    return builder.finish(RowOrder(), ~uint64_t(0));
}

namespace {

constexpr size_t kCheckEvery = 1 << 16;
// A text column of at most this many distinct values is sorted by their
// ranks (the table of them takes some 112 KB).
constexpr size_t kMostDistinct = 4096;
// A run of equal number keys of at most this many lines has its values read
// once into a table (some 5 MB at most); a longer one reads them in each
// comparison.
constexpr size_t kMostCached = 65536;
// How many keys ahead a run's cells are asked into the cache.
constexpr size_t kPrefetchAhead = 16;

// A numeric cell read as a decimal number, without copying it.
struct Decimal {
    bool number = false; // false: blank, or not a number
    bool negative = false;
    std::string_view whole;    // without leading zeros
    std::string_view fraction; // without trailing zeros
};

bool allDigits(std::string_view s)
{
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

Decimal readDecimal(std::string_view text)
{
    Decimal d;
    std::string_view s = trim(text);
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        d.negative = s[0] == '-';
        s.remove_prefix(1);
    }
    const size_t point = s.find('.');
    std::string_view whole = s.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
    if (whole.empty() && fraction.empty())
        return d;
    if (!allDigits(whole) || !allDigits(fraction))
        return d;
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    d.number = true;
    d.whole = whole;
    d.fraction = fraction;
    if (whole.empty() && fraction.empty())
        d.negative = false; // -0 is 0
    return d;
}

int compareMagnitude(const Decimal& a, const Decimal& b)
{
    if (a.whole.size() != b.whole.size())
        return a.whole.size() < b.whole.size() ? -1 : 1;
    if (const int c = a.whole.compare(b.whole))
        return c;
    return a.fraction.compare(b.fraction);
}

int compareDecimal(const Decimal& a, const Decimal& b)
{
    if (a.number != b.number)
        return a.number ? 1 : -1;
    if (!a.number)
        return 0;
    if (a.negative != b.negative)
        return a.negative ? -1 : 1;
    const int c = compareMagnitude(a, b);
    return a.negative ? -c : c;
}

// A 32-bit key that never orders two numbers the wrong way round: the value
// rounded to a float, its bits arranged to sort as unsigned numbers. Blanks
// and values that are not numbers take 0, below every number.
uint32_t numberKey(const Decimal& d)
{
    if (!d.number)
        return 0;
    char buffer[80];
    size_t n = 0;
    if (d.negative)
        buffer[n++] = '-';
    const std::string_view whole = d.whole.empty() ? std::string_view("0") : d.whole;
    if (whole.size() > 60)
        return d.negative ? 1 : 0xffffffffu;
    whole.copy(buffer + n, whole.size());
    n += whole.size();
    // Cutting the fraction short moves the value towards zero, which keeps
    // the key in order.
    const size_t fraction = std::min(d.fraction.size(), sizeof buffer - n - 1);
    if (fraction) {
        buffer[n++] = '.';
        d.fraction.copy(buffer + n, fraction);
        n += fraction;
    }
    double value = 0;
    std::from_chars(buffer, buffer + n, value);
    const auto bits = std::bit_cast<uint32_t>(static_cast<float>(value));
    const uint32_t key = (bits & 0x80000000u) ? ~bits : (bits | 0x80000000u);
    return std::max<uint32_t>(key, 1);
}

// `count` bytes of a value from byte `from`, as a big-endian number.
uint64_t chunkKey(std::string_view value, size_t from, size_t count)
{
    uint64_t key = 0;
    for (size_t i = 0; i < count; ++i) {
        key <<= 8;
        if (from + i < value.size())
            key |= static_cast<unsigned char>(value[from + i]);
    }
    return key;
}

class Sorter {
  public:
    Sorter(const LineView& pane, const RowOrder& current, const RecordColumn& column,
           bool descending, const Progress& progress, uint64_t* keys, size_t n)
        : pane_(pane), current_(current), column_(column), descending_(descending),
          progress_(progress), keys_(keys), n_(n),
          // A key holds the position in its low bits, as few as the lines
          // need, and the value's next bytes above them: as many bytes as
          // fit, then one level for the value's length.
          positionBits_(std::max(1, int(std::bit_width(n ? n - 1 : 0)))),
          keyMask_(~uint64_t(0) >> positionBits_), chunk_(size_t(64 - positionBits_) / 8),
          levels_((static_cast<size_t>(std::max<int64_t>(column.width, 0)) + chunk_ - 1) / chunk_ +
                  1)
    {
    }

    uint64_t positionMask() const { return (uint64_t(1) << positionBits_) - 1; }

    bool run()
    {
        if (!column_.numeric) {
            switch (rankDistinctValues()) {
            case Ranked::Sorted:
                return true;
            case Ranked::Stopped:
                return false;
            case Ranked::TooMany:
                break;
            }
        }
        for (size_t i = 0; i < n_; ++i) {
            if (i % kCheckEvery == 0 && !report(int(50 * i / n_)))
                return false;
            keys_[i] = (key(i, 0) << positionBits_) | i;
        }
        if (!report(50))
            return false;
        std::sort(keys_, keys_ + n_);
        if (!report(60))
            return false;
        return column_.numeric ? settleNumbers() : settleBytes();
    }

  private:
    enum class Ranked { Sorted, Stopped, TooMany };

    // A column of few distinct values (cities, codes, names from a short
    // list) is sorted by their ranks: one pass in file order finds the
    // values, they are sorted among themselves, and each key holds its
    // value's rank above its position, so that one sort of the keys settles
    // the order. No line is read again out of file order. TooMany, with the
    // keys left unset, once the column has more than kMostDistinct values.
    Ranked rankDistinctValues()
    {
        std::vector<std::string_view> distinct;
        // Open addressing: each slot holds 1 + an index into `distinct`, or 0.
        std::vector<uint32_t> slots(2 * kMostDistinct);
        const size_t mask = slots.size() - 1;
        for (size_t i = 0; i < n_; ++i) {
            if (i % kCheckEvery == 0 && !report(int(50 * i / n_)))
                return Ranked::Stopped;
            const std::string_view v = value(i, scratch_);
            size_t slot = std::hash<std::string_view>()(v) & mask;
            while (slots[slot] != 0 && distinct[slots[slot] - 1] != v)
                slot = (slot + 1) & mask;
            if (slots[slot] == 0) {
                if (distinct.size() == kMostDistinct)
                    return Ranked::TooMany;
                distinct.push_back(v);
                slots[slot] = static_cast<uint32_t>(distinct.size());
            }
            keys_[i] = (uint64_t(slots[slot] - 1) << positionBits_) | i;
        }
        if (!report(50))
            return Ranked::Stopped;
        // The values in order (bytes as unsigned characters, a shorter value
        // before the longer ones it begins), and each one's rank.
        std::vector<uint32_t> order(distinct.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = static_cast<uint32_t>(k);
        std::sort(order.begin(), order.end(),
                  [&](uint32_t a, uint32_t b) { return distinct[a] < distinct[b]; });
        std::vector<uint32_t>& rank = slots; // no longer needed as slots
        for (size_t r = 0; r < order.size(); ++r)
            rank[order[r]] = static_cast<uint32_t>(descending_ ? order.size() - 1 - r : r);
        for (size_t i = 0; i < n_; ++i) {
            const uint64_t id = keys_[i] >> positionBits_;
            keys_[i] = (uint64_t(rank[id]) << positionBits_) | (keys_[i] & positionMask());
        }
        if (!report(60))
            return Ranked::Stopped;
        std::sort(keys_, keys_ + n_);
        return Ranked::Sorted;
    }

    // Reports the share done; false when the sort is to stop.
    bool report(int percent) { return progress_(uint64_t(percent), 100); }

    std::string_view value(uint64_t key, std::string& scratch) const
    {
        const auto position = static_cast<uint32_t>(key & positionMask());
        const std::string_view line = pane_.line(current_.row(position));
        return cellValue(column_, line, scratch);
    }

    // Asks for the cell of the key `ahead` places on in a run to be brought
    // into the cache. Past the first level the keys go through the lines in
    // the order of their values, far apart in the file: waiting for each
    // line in turn would take most of the sort's time.
    void prefetch(const uint64_t* ahead, const uint64_t* end) const
    {
        if (ahead >= end)
            return;
        const auto position = static_cast<uint32_t>(*ahead & positionMask());
        const std::string_view line = pane_.line(current_.row(position));
        const auto from = static_cast<size_t>(std::max<int64_t>(column_.start - 1, 0));
        if (from >= line.size())
            return;
        const size_t last =
            std::min(line.size() - 1, from + static_cast<size_t>(column_.width) - 1);
        __builtin_prefetch(line.data() + from);
        __builtin_prefetch(line.data() + last);
    }

    uint64_t key(uint64_t position, size_t level)
    {
        return levelKey(value(position, scratch_), level);
    }

    uint64_t levelKey(std::string_view v, size_t level) const
    {
        uint64_t k;
        if (column_.numeric)
            k = numberKey(readDecimal(v));
        else if (level + 1 < levels_)
            k = chunkKey(v, level * chunk_, chunk_);
        else
            k = static_cast<uint32_t>(v.size());
        return descending_ ? ~k & keyMask_ : k;
    }

    // The end of the run of keys equal to the one at `begin` in their high half.
    size_t runEnd(size_t begin, size_t end) const
    {
        const uint64_t high = keys_[begin] >> positionBits_;
        size_t e = begin + 1;
        while (e < end && (keys_[e] >> positionBits_) == high)
            ++e;
        return e;
    }

    // Equal float keys: the exact numbers decide, then the position. Each
    // value of a run is read (for a decoded column: decoded) once, not again
    // in every comparison.
    bool settleNumbers()
    {
        std::vector<std::string> texts;
        std::vector<std::pair<Decimal, uint64_t>> run;
        for (size_t begin = 0; begin < n_;) {
            const size_t end = runEnd(begin, n_);
            if (end - begin > kMostCached) {
                std::string a, b;
                std::sort(keys_ + begin, keys_ + end, [&](uint64_t x, uint64_t y) {
                    int c = compareDecimal(readDecimal(value(x, a)), readDecimal(value(y, b)));
                    if (descending_)
                        c = -c;
                    return c != 0 ? c < 0 : x < y; // equal keys: by position
                });
            } else if (end - begin > 1) {
                const size_t count = end - begin;
                if (texts.size() < count)
                    texts.resize(count);
                for (size_t i = 0; i < count; ++i)
                    texts[i].assign(value(keys_[begin + i], scratch_));
                run.clear();
                for (size_t i = 0; i < count; ++i)
                    run.emplace_back(readDecimal(texts[i]), keys_[begin + i]);
                std::sort(run.begin(), run.end(), [&](const auto& x, const auto& y) {
                    int c = compareDecimal(x.first, y.first);
                    if (descending_)
                        c = -c;
                    return c != 0 ? c < 0 : x.second < y.second; // equal keys: by position
                });
                for (size_t i = 0; i < count; ++i)
                    keys_[begin + i] = run[i].second;
            }
            if (begin / kCheckEvery != end / kCheckEvery && !report(int(60 + 40 * end / n_)))
                return false;
            begin = end;
        }
        return true;
    }

    // Equal chunks: the next bytes decide, level by level. A run stays in
    // order of position, so a level where all its keys agree needs no sort.
    // Each task settles the runs of equal keys in a stretch at one level;
    // the stack holds at most two tasks a level, whatever the data.
    bool settleBytes()
    {
        struct Task {
            size_t begin, end, level;
        };
        std::vector<Task> tasks{{0, n_, 1}};
        size_t work = 0;
        while (!tasks.empty()) {
            const Task t = tasks.back();
            tasks.pop_back();
            const size_t end = runEnd(t.begin, t.end);
            if (end < t.end)
                tasks.push_back({end, t.end, t.level});
            if (end - t.begin < 2 || t.level >= levels_)
                continue;
            // The keys of the next level; and whether every value of the run
            // equals its first, which settles the run at once (few distinct
            // values, as in a column of cities, would else take every level).
            bool same = true;
            bool identical = true;
            const std::string_view first = value(keys_[t.begin], first_);
            for (size_t i = t.begin; i < end; ++i) {
                prefetch(keys_ + i + kPrefetchAhead, keys_ + end);
                const std::string_view v = value(keys_[i], scratch_);
                identical = identical && v == first;
                keys_[i] = (levelKey(v, t.level) << positionBits_) | (keys_[i] & positionMask());
                same = same && (keys_[i] >> positionBits_) == (keys_[t.begin] >> positionBits_);
            }
            work += end - t.begin;
            if (work >= kCheckEvery) {
                work = 0;
                if (!report(int(60 + 40 * t.begin / n_)))
                    return false;
            }
            if (identical)
                continue;
            if (!same)
                std::sort(keys_ + t.begin, keys_ + end);
            tasks.push_back({t.begin, end, t.level + 1});
        }
        return true;
    }

    const LineView& pane_;
    const RowOrder& current_;
    const RecordColumn& column_;
    bool descending_;
    const Progress& progress_;
    uint64_t* keys_;
    size_t n_;
    int positionBits_;
    uint64_t keyMask_;
    size_t chunk_;
    size_t levels_;
    std::string scratch_;
    std::string first_;
};

} // namespace

std::optional<RowOrder> sortRows(const LineView& pane, const RowOrder& current,
                                 const RecordColumn* column, bool descending,
                                 const Progress& progress)
{
    const size_t n = pane.lineCount();
    if (!column)
        return descending ? RowOrder::reversed(n) : RowOrder();
    RowOrderBuilder builder(n);
    Sorter sorter(pane, current, *column, descending, progress, builder.keys(), n);
    if (!sorter.run())
        return std::nullopt;
    progress(100, 100);
    return builder.finish(current, sorter.positionMask());
}

} // namespace lindrel

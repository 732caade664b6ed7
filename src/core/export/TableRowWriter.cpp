// SPDX-License-Identifier: Apache-2.0
#include "export/TableRowWriter.h"

#include "export/ByteSink.h"
#include "export/TableExport.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace lindrel {
namespace {

// What stands in an HTML cell whose value is empty.
constexpr std::string_view kNbsp = "&nbsp;";

// The most bytes one byte of a value takes in a row: "&quot;" in HTML, a
// doubled quote in CSV.
size_t mostBytesPerByte(bool html)
{
    return html ? 6 : 2;
}

// The bytes that make a value need quotes (CSV) or an escape (HTML).
constexpr char kCsvSpecial[] = ",\"\r\n";
constexpr char kHtmlSpecial[] = "&<>\"";

bool isSpecial(const char* set, char c)
{
    return c == set[0] || c == set[1] || c == set[2] || c == set[3];
}

} // namespace

TableRowWriter::TableRowWriter(bool html, const std::vector<CheckedLayout::Field>& fields)
    : html_(html)
{
    for (const CheckedLayout::Field& f : fields) {
        Cell cell;
        if (f.width > 0) {
            cell.begin = static_cast<size_t>(f.start);
            cell.end = cell.begin + static_cast<size_t>(f.width);
            widths_ += static_cast<size_t>(f.width);
        }
        reach_ = std::max(reach_, cell.end);
        cells_.push_back(cell);
    }
}

bool TableRowWriter::markBytes(const char* line, size_t size)
{
    const size_t words = (size + 63) / 64;
    if (kept_.size() < words) {
        kept_.resize(words);
        special_.resize(words);
    }
    const char* set = html_ ? kHtmlSpecial : kCsvSpecial;
    uint64_t kept = 0;
    uint64_t special = 0;
    uint64_t anySpecial = 0;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen bytes a turn; the last turn reads the line's last sixteen bytes
    // again and keeps the bits of those not yet marked.
    const __m128i flip = _mm_set1_epi8(static_cast<char>(0x80));
    const __m128i space = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
    const __m128i s0 = _mm_set1_epi8(set[0]);
    const __m128i s1 = _mm_set1_epi8(set[1]);
    const __m128i s2 = _mm_set1_epi8(set[2]);
    const __m128i s3 = _mm_set1_epi8(set[3]);
    auto mark = [&](const char* at, unsigned drop) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // Unsigned "above 32" as a signed comparison of the bytes with their top bit turned.
        const auto k =
            static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpgt_epi8(_mm_xor_si128(v, flip), space)));
        const auto s = static_cast<uint32_t>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, s0), _mm_cmpeq_epi8(v, s1)),
                         _mm_or_si128(_mm_cmpeq_epi8(v, s2), _mm_cmpeq_epi8(v, s3)))));
        const unsigned shift = i & 63;
        kept |= uint64_t(k >> drop) << shift;
        special |= uint64_t(s >> drop) << shift;
    };
    for (; i + 16 <= size; i += 16) {
        mark(line + i, 0);
        if ((i & 63) == 48) {
            kept_[i / 64] = kept;
            special_[i / 64] = special;
            anySpecial |= special;
            kept = special = 0;
        }
    }
    if (i < size && size >= 16) {
        mark(line + size - 16, static_cast<unsigned>(16 - (size - i)));
        i = size;
    }
#endif
    for (; i < size; ++i) {
        kept |= uint64_t(static_cast<unsigned char>(line[i]) > 32) << (i & 63);
        special |= uint64_t(isSpecial(set, line[i])) << (i & 63);
    }
    if (size % 64 != 0) {
        kept_[size / 64] = kept;
        special_[size / 64] = special;
        anySpecial |= special;
    }
    return anySpecial != 0;
}

size_t TableRowWriter::firstKept(size_t from, size_t to) const
{
    size_t w = from / 64;
    uint64_t bits = kept_[w] & (~uint64_t(0) << (from % 64));
    while (bits == 0) {
        if (++w * 64 >= to)
            return to;
        bits = kept_[w];
    }
    return std::min(w * 64 + static_cast<size_t>(__builtin_ctzll(bits)), to);
}

size_t TableRowWriter::lastKeptEnd(size_t to) const
{
    size_t w = (to - 1) / 64;
    uint64_t bits = kept_[w] & (~uint64_t(0) >> (63 - (to - 1) % 64));
    // A kept byte before `to` ends the search.
    while (bits == 0)
        bits = kept_[--w];
    return w * 64 + 64 - static_cast<size_t>(__builtin_clzll(bits));
}

bool TableRowWriter::anySpecial(size_t from, size_t to) const
{
    const size_t first = from / 64;
    const size_t last = (to - 1) / 64;
    for (size_t w = first; w <= last; ++w) {
        uint64_t bits = special_[w];
        if (w == first)
            bits &= ~uint64_t(0) << (from % 64);
        if (w == last)
            bits &= ~uint64_t(0) >> (63 - (to - 1) % 64);
        if (bits != 0)
            return true;
    }
    return false;
}

char* TableRowWriter::writeEscaped(std::string_view value, char* p) const
{
    if (!html_)
        *p++ = '"';
    for (const char c : value) {
        const std::string_view entity =
            html_ ? htmlEntity(static_cast<unsigned char>(c)) : std::string_view();
        if (!entity.empty()) {
            std::memcpy(p, entity.data(), entity.size());
            p += entity.size();
            continue;
        }
        if (!html_ && c == '"')
            *p++ = '"';
        *p++ = c;
    }
    if (!html_)
        *p++ = '"';
    return p;
}

void TableRowWriter::append(std::string_view line, ByteRoom& out)
{
    const size_t size = std::min(line.size(), reach_);
    const bool special = markBytes(line.data(), size);
    // A cell takes at most 16 bytes and its value's bytes each written as
    // the most they can take; no value is longer than its field or the line.
    // The row's start and end take at most 8.
    const size_t most = 8 + cells_.size() * 16 +
                        mostBytesPerByte(html_) * std::min(widths_, cells_.size() * line.size());
    char* p = out.room(most);
    if (html_) {
        std::memcpy(p, "<tr>", 4);
        p += 4;
    }
    for (size_t j = 0; j < cells_.size(); ++j) {
        size_t from = cells_[j].begin;
        size_t to = std::min(cells_[j].end, size);
        if (from < to) {
            from = firstKept(from, to);
            if (from < to)
                to = lastKeptEnd(to);
        }
        const size_t n = from < to ? to - from : 0;
        if (html_) {
            std::memcpy(p, "<td>", 4);
            p += 4;
        } else if (j > 0) {
            *p++ = ',';
        }
        if (n == 0) {
            if (html_) {
                std::memcpy(p, kNbsp.data(), kNbsp.size());
                p += kNbsp.size();
            }
        } else if (special && anySpecial(from, to)) {
            p = writeEscaped(line.substr(from, n), p);
        } else if (from + ((n + 15) & ~size_t(15)) <= line.size()) {
            // Sixteen bytes at a time while the line has them: the cell has
            // the room, and what lies past the value is written over by what
            // follows it or left out of the row.
            for (size_t k = 0; k < n; k += 16)
                std::memcpy(p + k, line.data() + from + k, 16);
            p += n;
        } else {
            std::memcpy(p, line.data() + from, n);
            p += n;
        }
    }
    if (html_) {
        std::memcpy(p, "\r\n", 2);
        p += 2;
    } else {
        *p++ = '\n';
    }
    out.keep(p);
}

} // namespace lindrel

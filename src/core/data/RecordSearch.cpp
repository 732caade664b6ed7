// SPDX-License-Identifier: Apache-2.0
#include "data/RecordSearch.h"

#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "data/RecordColumns.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace lindrel {
namespace {

// Lines searched a range, and between two reports of progress.
constexpr size_t kSearchRange = size_t(1) << 16;

// Latin-1 letters folded to lower case.
const std::array<unsigned char, 256>& foldTable()
{
    // Built on the first call; initialization of a local static is thread-safe, and the table is
    // only read afterwards.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) {
            // In both stretches the lower case letter lies 0x20 higher: 0x41 becomes 0x61 and 0xC0
            // becomes 0xE0. 0xD7 is the multiplication sign, not a letter.
            const bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
            t[size_t(c)] = static_cast<unsigned char>(upper ? c + 0x20 : c);
        }
        return t;
    }();
    return table;
}

// Finds a needle already folded in a haystack folded as it is read.
bool containsFolded(std::string_view hay, std::string_view needle,
                    const std::array<unsigned char, 256>& fold)
{
    // Also keeps the unsigned subtraction for `last` from wrapping.
    if (needle.size() > hay.size())
        return false;
    // Needs a needle of at least one byte; searchRows handles empty text before it gets here.
    const auto first = static_cast<unsigned char>(needle[0]);
    const size_t last = hay.size() - needle.size();
    for (size_t i = 0; i <= last; ++i) {
        if (fold[static_cast<unsigned char>(hay[i])] != first)
            continue;
        size_t j = 1;
        while (j < needle.size() && fold[static_cast<unsigned char>(hay[i + j])] ==
                                        static_cast<unsigned char>(needle[j]))
            ++j;
        if (j == needle.size())
            return true;
    }
    return false;
}

} // namespace

std::optional<RowMask> searchRows(const LineView& pane, const std::vector<RecordColumn>& columns,
                                  int column, std::string_view text, bool matchCase,
                                  const Progress& progress)
{
    const size_t n = pane.lineCount();
    RowMask mask(n);
    const auto& fold = foldTable();
    std::string needle(text);
    if (!matchCase) {
        // Folded once here, so that containsFolded has only the cell's bytes to fold.
        for (char& c : needle)
            c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    }
    const size_t from = column < 0 ? 0 : size_t(column);
    // A column past the end gives an empty span, so no cell is looked at.
    const size_t to = column < 0 ? columns.size() : std::min(columns.size(), from + 1);
    // Ranges of lines are searched on several threads; their matches join
    // the mask in file order. Lines are numbered in 32 bits by the views.
    struct Part {
        // Line numbers rather than mask bits, because the mask's words and its count are not
        // guarded for several threads; only the join, on the calling thread, writes to them.
        std::vector<uint32_t> kept;
        std::string scratch;
    };
    // Gives the caller a chance to stop before any line is read. An empty pane reports nothing.
    if (n > 0 && !progress(0, n))
        return std::nullopt;
    const bool whole = forEachRange<Part>(
        n, kSearchRange,
        [&](Part& part, size_t first, size_t last) {
            // The part still holds the matches of the slot's previous range; without this they
            // would be added twice.
            part.kept.clear();
            for (size_t i = first; i < last; ++i) {
                if (needle.empty()) {
                    part.kept.push_back(static_cast<uint32_t>(i));
                    continue;
                }
                const std::string_view line = pane.line(i);
                for (size_t c = from; c < to; ++c) {
                    const std::string_view value = cellValue(columns[c], line, part.scratch);
                    if (matchCase ? value.find(needle) != std::string_view::npos
                                  : containsFolded(value, needle, fold)) {
                        part.kept.push_back(static_cast<uint32_t>(i));
                        // One matching cell is enough. Going on could list the line again, and
                        // RowMask::add counts every call, so the count would be too high.
                        break;
                    }
                }
            }
        },
        [&](const Part& part, size_t, size_t last) {
            for (const uint32_t i : part.kept)
                mask.add(i);
            // The end itself is not reported: 100000 lines in ranges of 65536 report 0 and 65536,
            // and the last range cannot be stopped by `progress`.
            return last == n || progress(last, n);
        });
    // A stopped search drops the matches found so far instead of returning a partial mask.
    if (!whole)
        return std::nullopt;
    return mask;
}

} // namespace lindrel

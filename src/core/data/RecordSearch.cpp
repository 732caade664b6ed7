// SPDX-License-Identifier: Apache-2.0
#include "data/RecordSearch.h"

#include "data/LineView.h"
#include "data/RecordColumns.h"

#include <array>
#include <string>

namespace lindrel {
namespace {

// Latin-1 letters folded to lower case.
const std::array<unsigned char, 256>& foldTable()
{
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int c = 0; c < 256; ++c) {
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
    if (needle.size() > hay.size())
        return false;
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
        for (char& c : needle)
            c = static_cast<char>(fold[static_cast<unsigned char>(c)]);
    }
    const size_t from = column < 0 ? 0 : size_t(column);
    const size_t to = column < 0 ? columns.size() : std::min(columns.size(), from + 1);
    std::string scratch;
    for (size_t i = 0; i < n; ++i) {
        if (i % (1 << 16) == 0 && !progress(i, n))
            return std::nullopt;
        if (needle.empty()) {
            mask.add(i);
            continue;
        }
        const std::string_view line = pane.line(i);
        for (size_t c = from; c < to; ++c) {
            const std::string_view value = cellValue(columns[c], line, scratch);
            if (matchCase ? value.find(needle) != std::string_view::npos
                          : containsFolded(value, needle, fold)) {
                mask.add(i);
                break;
            }
        }
    }
    return mask;
}

} // namespace lindrel

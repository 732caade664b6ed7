// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace lindrel {

class CodePage;
class LineView;

// Where a search found its text: the line of the pane and the column (both
// from 0), and whether it went round the end (or, backwards, the start) of
// the pane to get there.
struct FindHit {
    size_t line = 0;
    size_t column = 0;
    bool wrapped = false;
};

// Looks for `needle` in the lines of `pane`, on the pane's own bytes. Forward:
// the first match that starts at or after (line, column), then from the top.
// Backward: the last match that starts before (line, column), then from the
// bottom. A match never spans a line break. Without `matchCase`, letters
// match either case as Latin-1 has them (A-Z, and À-Þ but ×); with
// `codePage`, the needle is in the code page's bytes and so are the letters
// that match either case. Nothing for an empty needle or no match.
std::optional<FindHit> findText(const LineView& pane, std::string_view needle, size_t line,
                                size_t column, bool forward, bool matchCase,
                                const CodePage* codePage = nullptr);

} // namespace lindrel

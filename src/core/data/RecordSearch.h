// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "os/Progress.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lindrel {

class LineView;
struct RecordColumn;

// Which lines of a pane a search kept: one bit a line (1 bit of memory a
// line), and how many.
class RowMask {
  public:
    explicit RowMask(size_t lines) : bits_((lines + 63) / 64) {}
    bool has(size_t line) const { return (bits_[line / 64] >> (line % 64)) & 1u; }
    void add(size_t line)
    {
        bits_[line / 64] |= uint64_t(1) << (line % 64);
        ++count_;
    }
    size_t count() const { return count_; }

  private:
    std::vector<uint64_t> bits_;
    size_t count_ = 0;
};

// The lines of the pane where the cell of `columns[column]`, or of any of
// `columns` when `column` is -1, holds `text` as the records table shows it
// (with the decimal point of a numeric field). Without `matchCase` letters
// match in either case (Latin-1). Empty text keeps every line. `progress`
// hears the lines searched of all the lines before every 64K lines; nothing
// when it answers false.
std::optional<RowMask> searchRows(const LineView& pane, const std::vector<RecordColumn>& columns,
                                  int column, std::string_view text, bool matchCase,
                                  const Progress& progress = {});

} // namespace lindrel

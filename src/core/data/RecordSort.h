// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "os/Progress.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace lindrel {

class LineView;
struct RecordColumn;

// An order of the lines of a pane: row i of the table shows pane line
// row(i). An empty order is the pane's own order and takes no memory; any
// other takes 4 bytes a line.
class RowOrder {
  public:
    RowOrder() = default;
    // The pane's order reversed, for `lines` lines.
    static RowOrder reversed(size_t lines);

    bool isIdentity() const { return size_ == 0; }
    uint32_t row(size_t i) const
    {
        if (size_ == 0)
            return static_cast<uint32_t>(i);
        uint32_t r;
        std::memcpy(&r, bytes_.get() + 4 * i, 4);
        return r;
    }

  private:
    friend class RowOrderBuilder;
    struct Free {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    std::unique_ptr<unsigned char, Free> bytes_;
    size_t size_ = 0;
};

// Sorts the pane's lines by `column` of the records table, starting from
// `current` so that lines of equal values keep their order in it (the sort is
// stable). A numeric column sorts by number, with a blank value, or one that
// is not a number, below every number; any other column by its bytes (as
// unsigned characters, a shorter value before the longer ones it begins).
// `column` null sorts by the line's number in the pane. Descending reverses
// the values' order; equal values still keep their order. Beyond the answer
// it holds at most 8 bytes a line while it works, and for a text column of
// at most 4096 distinct values a table of them (some 112 KB); for a numeric
// column the values of up to 65536 lines of one rounded number (some 5 MB).
// `progress` hears the percent done (of 100) every 64K lines or so, and 100
// at the end; nothing when it answers false.
std::optional<RowOrder> sortRows(const LineView& pane, const RowOrder& current,
                                 const RecordColumn* column, bool descending,
                                 const Progress& progress = {});

} // namespace lindrel

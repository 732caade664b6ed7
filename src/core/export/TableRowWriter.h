// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

class ByteRoom;

// Writes lines cut into exported fields as rows of the CSV or HTML table that
// writeTable writes: each field starts where the one before it ends, its value
// is trimmed, then quoted (CSV) or escaped (HTML) where it needs it, and an
// empty HTML cell holds "&nbsp;". One pass over the line marks, a bit a byte,
// what trimming keeps and what needs quotes or an escape; each cell's value
// is then found from the marks and copied whole, straight into the output.
// One writer serves one thread.
class TableRowWriter {
  public:
    // `fields` must have whole-number widths (CheckedLayout::requireWidths).
    TableRowWriter(bool html, const std::vector<CheckedLayout::Field>& fields);

    // Appends the row of `line` with its line end ("\n" for CSV, "<tr>"
    // before and "\r\n" after for HTML).
    void append(std::string_view line, ByteRoom& out);

  private:
    // A field's bytes in the line: [begin, end), cut short by the line's end.
    // A field without a positive width takes none.
    struct Cell {
        size_t begin = 0;
        size_t end = 0;
    };

    // Fills kept_ and special_ for the first `size` bytes of `line`; answers
    // whether any byte needs quotes or an escape.
    bool markBytes(const char* line, size_t size);
    // The first kept byte in [from, to), or `to` when there is none.
    size_t firstKept(size_t from, size_t to) const;
    // One past the last kept byte before `to`; there must be one.
    size_t lastKeptEnd(size_t to) const;
    bool anySpecial(size_t from, size_t to) const;
    char* writeEscaped(std::string_view value, char* p) const;

    bool html_;
    std::vector<Cell> cells_;
    size_t reach_ = 0;              // no field reads a byte at or after it
    size_t widths_ = 0;             // the sum of the fields' widths
    std::vector<uint64_t> kept_;    // bytes with a code above 32
    std::vector<uint64_t> special_; // , " CR LF for CSV; & < > " for HTML
};

} // namespace lindrel

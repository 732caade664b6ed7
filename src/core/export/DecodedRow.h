// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

class ByteRoom;
class CheckedLayout;
struct Picture;

// Writes records of one record type as rows of the CSV or HTML export, with
// decoded values, as writeDecodedTable does: text through the code page and
// trimmed, numbers as decimal text, data that does not fit its picture
// empty; CSV quotes and HTML escapes where they are needed. Text and the
// usual zoned, packed and binary numbers go from the record's bytes straight
// into the row through tables made once; other fields are decoded by the
// decoder. One writer serves one thread; it allocates nothing of its own
// once an Other cell's value has grown to the longest.
class DecodedRowWriter {
  public:
    DecodedRowWriter(bool html, const CheckedLayout& decoder, size_t recordType);

    // Appends the row of `record` to `out`: its cells and its line end ("\n"
    // for CSV, "<tr>" before and "\r\n" after for HTML).
    void write(std::string_view record, ByteRoom& out);

  private:
    enum class Kind : uint8_t {
        Text,   // trimmed text through the glyph tables
        Number, // writeNumber
        Other,  // the decoder's value, trimmed, quoted or escaped as needed
    };
    struct Cell {
        Kind kind = Kind::Other;
        bool wholeOnly = false; // a field that does not lie wholly in the record is empty
        size_t field = 0;       // in the decoder's fields
        uint64_t start = 0;
        uint64_t width = 0;
        const Picture* picture = nullptr;
        size_t room = 0; // the most bytes the cell takes, for Text and Number
    };
    // A byte's text in the output: up to 6 bytes, of which `length` count,
    // and what the byte is to trimming and quoting.
    struct Glyph {
        char bytes[6];
        uint8_t length;
        uint8_t flags;
    };
    static constexpr uint8_t kTrimmed = 1; // the character is U+0020 or below
    static constexpr uint8_t kSpecial = 2; // the text needs quotes (CSV) or escapes (HTML)
    static constexpr uint8_t kWide = 4;    // the output is not one byte

    char* writeText(const Cell& cell, std::string_view record, char* p) const;
    char* writeOther(const Cell& cell, std::string_view record, ByteRoom& out, char* p);

    const CheckedLayout& decoder_;
    size_t recordType_;
    bool html_;
    bool ebcdic_ = false;
    std::vector<Cell> cells_;
    Glyph plain_[256];    // the byte's UTF-8 (or the byte itself without a code page)
    Glyph escaped_[256];  // the same, with '"' doubled (CSV) or & < > " as entities (HTML)
    uint64_t spaces_ = 0; // eight bytes of the code page's space
    size_t rowRoom_ = 0;  // the most bytes a row of Text and Number cells takes
    std::string scratch_; // an Other cell's value
    std::string quoted_;  // and its text in quotes or with escapes
};

} // namespace lindrel

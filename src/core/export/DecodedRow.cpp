// SPDX-License-Identifier: Apache-2.0
#include "export/DecodedRow.h"

#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "mainframe/CheckedLayout.h"
#include "mainframe/FieldDecoder.h"
#include "text/Text.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace lindrel {

namespace {

// What stands in an HTML cell whose value is empty.
constexpr std::string_view kNbsp = "&nbsp;";

bool needsQuotes(char32_t c)
{
    return c == ',' || c == '"' || c == '\r' || c == '\n';
}

bool needsEscape(char32_t c)
{
    return c == '&' || c == '<' || c == '>' || c == '"';
}

} // namespace

// Builds all that the rows need once: the two glyph tables, indexed by the record's byte, and a
// Cell for each field that settles how it is written. rowRoom_ adds up the worst case on the way,
// so that write() can ask for room once and the Text and Number cells can then write without
// checking.
DecodedRowWriter::DecodedRowWriter(bool html, const CheckedLayout& decoder, size_t recordType)
    : decoder_(decoder), recordType_(recordType), html_(html)
{
    const CodePage* page = decoder.settings().codePage;
    ebcdic_ = page && page->isEbcdic();
    size_t longestGlyph = 1;
    unsigned char space = 0; // the byte of U+0020 (every code page has one)
    for (int byte = 0; byte < 256; ++byte) {
        // Without a code page a byte is its own character and goes out unchanged, not as UTF-8.
        const char32_t c =
            page ? page->character(static_cast<unsigned char>(byte)) : static_cast<char32_t>(byte);
        std::string text;
        if (page)
            appendUtf8(text, c);
        else
            text.assign(1, static_cast<char>(byte));
        const bool special = html ? needsEscape(c) : needsQuotes(c);
        Glyph& plain = plain_[byte];
        // Glyphs are copied whole, bytes beyond their length included, so those must hold
        // something defined.
        std::memset(&plain, 0, sizeof plain);
        std::memcpy(plain.bytes, text.data(), text.size());
        plain.length = static_cast<uint8_t>(text.size());
        plain.flags = static_cast<uint8_t>((c <= 0x20 ? kTrimmed : 0) | (special ? kSpecial : 0) |
                                           (text.size() != 1 ? kWide : 0));
        Glyph& escaped = escaped_[byte];
        escaped = plain;
        // An entity has to fit in the glyph's 6 bytes, which &quot; fills exactly.
        if (special && html) {
            const std::string_view entity = htmlEntity(c);
            std::memcpy(escaped.bytes, entity.data(), entity.size());
            escaped.length = static_cast<uint8_t>(entity.size());
        } else if (c == '"') {
            std::memcpy(escaped.bytes, "\"\"", 2);
            escaped.length = 2;
        }
        longestGlyph = std::max<size_t>({longestGlyph, plain.length, escaped.length});
        if (c == 0x20)
            space = static_cast<unsigned char>(byte);
    }
    // All eight bytes are alike, so the word compares the same on either byte order; an EBCDIC
    // space gives 0x40 eight times.
    std::memset(&spaces_, space, sizeof spaces_);

    const std::vector<CheckedLayout::Field>& fields = decoder.fields(recordType);
    // writeText stores a whole 8-byte Glyph even for one byte of text, so the last one of a row
    // may reach 7 bytes past the row's end.
    rowRoom_ = 16 + sizeof(Glyph); // the row's start and end, and a glyph's spill
    for (size_t j = 0; j < fields.size(); ++j) {
        const CheckedLayout::Field& f = fields[j];
        Cell cell;
        cell.field = j;
        cell.start = f.start;
        cell.width = f.width;
        cell.picture = f.picture ? &*f.picture : nullptr;
        // A field with dependsOn set is left to the decoder whatever its type, and so is an N
        // field without a picture.
        const bool text =
            f.dependsOn < 0 &&
            (f.picture ? f.picture->kind == PictureKind::Alphanumeric : f.type != 'N');
        if (text) {
            cell.kind = Kind::Text;
            // Without a code page a text picture's field reads as the decoder
            // reads it: empty unless it lies wholly in the record.
            cell.wholeOnly = !page && f.picture;
            // The worst case: an empty cell's &nbsp;, two quotes, and each byte as the longest
            // glyph. A width of 10 with glyphs of up to 6 bytes gives 6 + 2 + 60 = 68.
            cell.room = kNbsp.size() + 2 + f.width * longestGlyph;
        } else if (f.dependsOn < 0 && f.picture && writesNumber(*f.picture)) {
            cell.kind = Kind::Number;
            cell.wholeOnly = true;
            cell.room = kNumberRoom;
        }
        // The 4 is for "<td>", which also covers the comma of CSV. An Other cell adds no room of
        // its own here; writeOther asks for it once the length is known.
        rowRoom_ += 4 + cell.room;
        cells_.push_back(cell);
    }
}

// Writes the cell at `p` and returns its end. The caller must have made cell.room bytes available
// and a glyph's spill after them, as nothing is checked here.
char* DecodedRowWriter::writeText(const Cell& cell, std::string_view record, char* p) const
{
    size_t n = 0;
    const unsigned char* b = nullptr;
    // A field that starts past the record's end is empty, and one that runs over it is cut: start
    // 10 and width 5 in a record of 12 bytes leave 2, unless wholeOnly makes the cell empty.
    if (cell.start < record.size() &&
        !(cell.wholeOnly && cell.start + cell.width > record.size())) {
        b = reinterpret_cast<const unsigned char*>(record.data() + cell.start);
        n = static_cast<size_t>(std::min<uint64_t>(cell.width, record.size() - cell.start));
    }
    // Fields are padded with spaces: eight at a time, then byte by byte.
    uint64_t word;
    // The bytes are copied into `word` because a field may start at any address, where reading a
    // uint64_t directly is not allowed.
    while (n >= 8 && (std::memcpy(&word, b + n - 8, 8), word == spaces_))
        n -= 8;
    // Takes the last few spaces and also the other characters up to U+0020, judged by what the
    // byte means in the code page rather than by its own value.
    while (n > 0 && (plain_[b[n - 1]].flags & kTrimmed))
        --n;
    while (n >= 8 && (std::memcpy(&word, b, 8), word == spaces_)) {
        b += 8;
        n -= 8;
    }
    while (n > 0 && (plain_[*b].flags & kTrimmed)) {
        ++b;
        --n;
    }
    if (n == 0) {
        if (html_) {
            std::memcpy(p, kNbsp.data(), kNbsp.size());
            p += kNbsp.size();
        }
        return p;
    }
    // Eight bytes at a time while each of them is one byte of output (most
    // text of a code page is ASCII), then each glyph copied whole with the
    // output moving on by its length.
    uint8_t flags = 0;
    char* q = p;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t eight = 0;
        uint8_t any = 0;
        for (unsigned k = 0; k < 8; ++k) {
            const Glyph& g = plain_[b[i + k]];
            // Byte k of the text sits in bits 8k and up, which is text order in memory on a
            // little-endian machine; a big-endian one needs the swap below.
            eight |= uint64_t(static_cast<unsigned char>(g.bytes[0])) << (8 * k);
            any |= g.flags;
        }
        // Leaves before anything of this group is stored or its flags are taken: the loop below
        // starts again at the same i and does both.
        if (any & kWide)
            break;
        if constexpr (std::endian::native == std::endian::big)
            eight = __builtin_bswap64(eight);
        std::memcpy(q, &eight, 8);
        q += 8;
        flags |= any;
    }
    for (; i < n; ++i) {
        const Glyph& g = plain_[b[i]];
        // A copy of fixed size is cheaper than one of each glyph's length; the next glyph
        // overwrites the surplus.
        std::memcpy(q, &g, sizeof g);
        q += g.length;
        flags |= g.flags;
    }
    if (!(flags & kSpecial))
        return q;
    // Rare: the text holds a character that needs quotes or an escape.
    q = p;
    // The cell is written a second time from its start, over the first attempt: in CSV, a"b
    // becomes "a""b".
    if (!html_)
        *q++ = '"';
    for (size_t j = 0; j < n; ++j) {
        const Glyph& g = escaped_[b[j]];
        std::memcpy(q, &g, sizeof g);
        q += g.length;
    }
    if (!html_)
        *q++ = '"';
    return q;
}

// For values whose length is not known beforehand. `out` may move its bytes to make room, so the
// caller must go on with the pointer returned and drop any older one.
char* DecodedRowWriter::writeOther(const Cell& cell, std::string_view record, ByteRoom& out,
                                   char* p)
{
    scratch_.clear();
    decoder_.appendValue(recordType_, cell.field, record, scratch_);
    const std::string_view v = trim(scratch_);
    std::string_view written = kNbsp;
    if (!(html_ && v.empty())) {
        quoted_.clear();
        if (html_)
            appendHtml(quoted_, v);
        else
            appendCsv(quoted_, v);
        written = quoted_;
    }
    // Room for the value and, as before it, for the rest of the row.
    out.keep(p);
    // keep() has to come first: room() preserves only the bytes already kept, so the row's earlier
    // cells would be lost if the room grew. Asking for the whole rowRoom_ again covers whatever
    // cells remain.
    p = out.room(written.size() + rowRoom_);
    if (!written.empty())
        std::memcpy(p, written.data(), written.size());
    return p + written.size();
}

void DecodedRowWriter::write(std::string_view record, ByteRoom& out)
{
    char* p = out.room(rowRoom_);
    if (html_) {
        std::memcpy(p, "<tr>", 4);
        p += 4;
    }
    for (size_t j = 0; j < cells_.size(); ++j) {
        const Cell& cell = cells_[j];
        if (html_) {
            std::memcpy(p, "<td>", 4);
            p += 4;
        } else if (j > 0) {
            *p++ = ',';
        }
        switch (cell.kind) {
        case Kind::Text:
            p = writeText(cell, record, p);
            break;
        case Kind::Number: {
            // Remembered to see whether the number wrote anything: a field that runs past the
            // record and data that yields no digits both leave `p` here, which is an empty cell.
            char* const start = p;
            if (cell.start + cell.width <= record.size()) {
                DecodeStatus status;
                p = writeNumber(*cell.picture, record.substr(cell.start, cell.width), ebcdic_, p,
                                status);
            }
            if (html_ && p == start) {
                std::memcpy(p, kNbsp.data(), kNbsp.size());
                p += kNbsp.size();
            }
            break;
        }
        case Kind::Other:
            p = writeOther(cell, record, out, p);
            break;
        }
    }
    if (html_) {
        std::memcpy(p, "\r\n", 2);
        p += 2;
    } else {
        *p++ = '\n';
    }
    // The row counts as part of `out` from here on; until then its bytes lie in room that the next
    // room() call would hand out again.
    out.keep(p);
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "export/DecodedExport.h"

#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "export/ByteSink.h"
#include "export/DecodedRow.h"
#include "export/TableExport.h"
#include "mainframe/CheckedLayout.h"
#include "text/Text.h"
#include "text/Utf8.h"

#include <optional>
#include <vector>

namespace lindrel {

namespace {

// Appends `text` as a JSON number: an optional sign, digits and an optional
// point with digits, written as decimal text ("-1234.50", "0.05"); false,
// appending nothing, when it is not such a number.
bool appendJsonNumber(std::string& out, std::string_view text)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        // JSON has no leading plus, so only a minus is remembered: "+5" goes out as 5.
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Without a point, npos serves as the count below and `whole` takes all the digits.
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    const std::string_view places =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Empty text, a sign alone and a point alone end here.
    if (whole.empty() && places.empty())
        return false;
    // JSON wants digits after a point, so "5." is refused, while ".5" passes and gets its zero
    // further down. Every refusal comes before the first append, which lets the caller write
    // something else in the number's place.
    if (whole.find_first_not_of("0123456789") != std::string_view::npos ||
        places.find_first_not_of("0123456789") != std::string_view::npos ||
        (point != std::string_view::npos && places.empty()))
        return false;
    // JSON forbids leading zeros: "-007.50" keeps "7" and goes out as -7.50, and "000" becomes
    // empty here and is written as 0.
    const size_t first = whole.find_first_not_of('0');
    whole = first == std::string_view::npos ? std::string_view{} : whole.substr(first);
    // A zero loses its minus: "-0.00" goes out as 0.00.
    const bool zero = whole.empty() && places.find_first_not_of('0') == std::string_view::npos;
    if (negative && !zero)
        out += '-';
    if (whole.empty())
        out += '0';
    else
        out += whole;
    if (!places.empty()) {
        out += '.';
        out += places;
    }
    return true;
}

} // namespace

void appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
        // Compared as unsigned: where char is signed, the bytes of a UTF-8 sequence (0x80 and
        // above) would otherwise be negative and look like control characters. They are copied as
        // they stand.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += "\\u00";
                out += kHex[byte >> 4];
                out += kHex[byte & 0x0F];
            }
        } else {
            out += c;
        }
    }
    out += '"';
}

void writeDecodedTable(ExportFormat format, const LineView& pane, const CheckedLayout& decoder,
                       size_t k, ByteSink& sink)
{
    decoder.requireWidths(k);
    const RecordType& recordType = decoder.recordType(k);
    const std::vector<CheckedLayout::Field>& fields = decoder.fields(k);
    BufferedOutput writer(sink);
    std::string& frame = writer.buf();
    const bool html = format == ExportFormat::Html;
    const bool json = format == ExportFormat::JsonLines;
    const std::string_view eol = html ? "\r\n" : "\n";
    // With an encoding the decoder's values are taken as UTF-8 already; without one they go
    // through appendAsUtf8 before they enter a JSON string.
    const bool utf8 = decoder.hasEncoding();

    // JSON keys, written once.
    std::vector<std::string> keys(fields.size());
    if (json) {
        // One key for each field, fillers too, so that keys[j] belongs to fields[j]. The colon is
        // part of the key.
        for (size_t j = 0; j < fields.size(); ++j) {
            std::string name;
            appendAsUtf8(name, fields[j].name);
            appendJsonString(keys[j], name);
            keys[j] += ':';
        }
    } else if (html) {
        if (utf8)
            frame += "<meta charset=\"utf-8\">\r\n";
        frame += "<table border=1>\r\n<tr>";
        for (const CheckedLayout::Field& f : fields) {
            // The heading comes from the layout's own row for the field, where CSV and JSON take
            // the decoder's name. HTML lets the end tags of cells and rows be left out.
            frame += "<td>";
            appendHtml(frame, recordType.fields[f.row].name);
        }
        frame += eol;
    } else {
        for (size_t j = 0; j < fields.size(); ++j) {
            if (j)
                frame += ',';
            appendCsv(frame, fields[j].name);
        }
        frame += eol;
    }

    // Ranges of records are decoded into texts of their own on several
    // threads; the texts go out in file order.
    writer.flush();
    // CSV and HTML rows come from a writer made for the record type, one
    // for each thread.
    struct Part {
        std::string out, value, text; // JSON lines
        ByteRoom rowsOut;             // CSV and HTML
        std::optional<DecodedRowWriter> rows;
    };
    constexpr size_t kRangeRecords = 4096;
    forEachRange<Part>(
        pane.lineCount(), kRangeRecords,
        [&](Part& part, size_t from, size_t to) {
            std::string& out = part.out;
            std::string& value = part.value;
            std::string& text = part.text;
            // Emptied rather than made anew, so that a Part that serves several ranges keeps the
            // memory it has grown to and its row writer.
            out.clear();
            part.rowsOut.clear();
            const auto local = pane.localCopy(from, to);
            for (size_t i = from; i < to; ++i) {
                const std::string_view record = pane.line(i);
                if (json) {
                    out += '{';
                    bool first = true;
                    for (size_t j = 0; j < fields.size(); ++j) {
                        const CheckedLayout::Field& f = fields[j];
                        // Fillers are left out of JSON only; the CSV and HTML rows have a cell for
                        // each field, to match their heading. This is why `first`, not j, decides
                        // on the comma: with a filler as field 0, testing j would put a comma
                        // before the first key.
                        if (f.filler)
                            continue;
                        const FieldState state = decoder.value(k, j, record, value);
                        if (!first)
                            out += ',';
                        first = false;
                        out += keys[j];
                        // Data that does not fit becomes null. So does an empty N field, since
                        // appendJsonNumber refuses empty text, whereas an empty text field becomes
                        // "".
                        if (state == FieldState::Invalid) {
                            out += "null";
                        } else if (f.type == 'N') {
                            // A refusal has appended nothing after the key, so the fallback can
                            // follow directly. "1.5E3" is refused for its E, yet it is a JSON
                            // number as it stands.
                            if (!appendJsonNumber(out, value)) {
                                // COMP-1 and COMP-2 may come in exponent form.
                                if (f.picture && f.picture->kind == PictureKind::Float &&
                                    state == FieldState::Value)
                                    out += value;
                                else
                                    out += "null";
                            }
                        } else if (utf8) {
                            appendJsonString(out, trim(value));
                        } else {
                            text.clear();
                            appendAsUtf8(text, trim(value));
                            appendJsonString(out, text);
                        }
                    }
                    out += '}';
                    out += eol;
                    continue;
                }
                // Made at the first CSV or HTML record that this Part meets, as its tables are too
                // costly to build for each range; JSON lines never need it.
                if (!part.rows)
                    part.rows.emplace(html, decoder, k);
                part.rows->write(record, part.rowsOut);
            }
        },
        [&](const Part& part, size_t, size_t) {
            // The rows go to the sink past `writer`, which is why the heading was flushed before
            // the ranges began: left in the buffer, it would come out after the rows.
            sink.write(json ? std::string_view(part.out) : part.rowsOut.bytes());
            return true;
        });
    if (html)
        frame += "</table>\r\n";
    // BufferedOutput does not flush when it is destroyed, so without this call the table's end tag
    // would be lost.
    writer.flush();
}

} // namespace lindrel

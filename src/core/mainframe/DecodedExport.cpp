// SPDX-License-Identifier: Apache-2.0
#include "mainframe/DecodedExport.h"

#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "mainframe/LayoutDecoder.h"
#include "os/AtomicFile.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <vector>

namespace lindrel {

namespace {

// Expects UTF-8: bytes from 0x80 up pass through untouched, and only quotes, backslashes and
// control characters are escaped.
void appendJsonString(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (char c : text) {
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

// Appends `text` as a JSON number: an optional sign, digits and an optional
// point with digits, written as decimal text ("-1234.50", "0.05"); false,
// appending nothing, when it is not such a number.
bool appendJsonNumber(std::string& out, std::string_view text)
{
    text = trim(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    const size_t point = text.find('.');
    std::string_view whole = text.substr(0, point);
    const std::string_view places =
        point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
    // Blank text, a lone sign and a lone point all end here. Every check comes before the first
    // append, which is what lets the caller write something else after a false.
    if (whole.empty() && places.empty())
        return false;
    // JSON wants digits after a point, so "5." is refused; an exponent or a second sign fails the
    // digit test.
    if (whole.find_first_not_of("0123456789") != std::string_view::npos ||
        places.find_first_not_of("0123456789") != std::string_view::npos ||
        (point != std::string_view::npos && places.empty()))
        return false;
    // JSON allows no leading zeros, so "-007.50" becomes "-7.50", while ".5" gains a zero below
    // and becomes "0.5". Places are kept as they are, trailing zeros included.
    const size_t first = whole.find_first_not_of('0');
    whole = first == std::string_view::npos ? std::string_view{} : whole.substr(first);
    // A zero loses its minus sign: "-0.00" is written as "0.00".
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

// A value for which this is false stays in the output as decoded and never reaches appendCsv, so a
// new quoting rule there needs its character here too. The same holds for needsHtmlEscape and
// appendHtml.
bool needsCsvQuotes(std::string_view text)
{
    for (char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

bool needsHtmlEscape(std::string_view text)
{
    for (char c : text) {
        if (c == '&' || c == '<' || c == '>' || c == '"')
            return true;
    }
    return false;
}

} // namespace

// Writes the heading through the buffered writer, the records straight to the sink, and the
// closing tag through the writer again. `recordType` must be the decoder's record type `k`, since
// the HTML heading looks its rows up by the decoder's row numbers.
void writeDecodedTable(DecodedFormat format, const LineView& pane, const LayoutDecoder& decoder,
                       const RecordType& recordType, size_t k, ByteSink& sink)
{
    const std::vector<LayoutDecoder::Field>& fields = decoder.fields(k);
    BufferedOutput writer(sink);
    std::string& frame = writer.buf();
    const bool html = format == DecodedFormat::Html;
    const bool json = format == DecodedFormat::JsonLines;
    const std::string_view eol = html ? "\r\n" : "\n";
    // With an encoding the decoder's text is already UTF-8; without one it is the data's own
    // bytes, which the JSON branch must convert first.
    const bool utf8 = decoder.hasEncoding();

    // JSON keys, written once.
    std::vector<std::string> keys(fields.size());
    if (json) {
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
        // The decoder leaves out rows without a width, so a field's index can differ from its row;
        // f.row leads back to the right name.
        for (const LayoutDecoder::Field& f : fields) {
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

    // The text fields whose bytes can be trimmed before they are decoded.
    const CodePage* page = decoder.settings().codePage;
    std::vector<bool> rawText(fields.size());
    for (size_t j = 0; j < fields.size(); ++j) {
        const LayoutDecoder::Field& f = fields[j];
        // Trimming the raw bytes gives the same text as trimming after decoding because each byte
        // stands for one character. Numbers need the decoder, and so do elements of a DEPENDING ON
        // table, which may be absent from a record.
        rawText[j] = page && f.dependsOn < 0 &&
                     (f.picture ? f.picture->kind == PictureKind::Alphanumeric : f.type != 'N');
    }

    // Ranges of records are decoded into texts of their own on several
    // threads; the texts go out in file order.
    writer.flush();
    struct Part {
        std::string out, value, text;
    };
    constexpr size_t kRangeRecords = 4096;
    forEachRange<Part>(
        pane.lineCount(), kRangeRecords,
        [&](Part& part, size_t from, size_t to) {
            std::string& out = part.out;
            std::string& value = part.value;
            std::string& text = part.text;
            // A Part can serve more than one range, so the text of an earlier one must go first.
            out.clear();
            for (size_t i = from; i < to; ++i) {
                const std::string_view record = pane.line(i);
                if (json) {
                    out += '{';
                    // Tracks the first field written rather than testing j, since a skipped FILLER
                    // at index 0 would otherwise leave a comma right after the brace.
                    bool first = true;
                    for (size_t j = 0; j < fields.size(); ++j) {
                        const LayoutDecoder::Field& f = fields[j];
                        // FILLER is dropped from JSON only; CSV and HTML keep its column in both
                        // heading and rows, so the two stay aligned.
                        if (f.filler)
                            continue;
                        const FieldState state = decoder.value(k, j, record, value);
                        if (!first)
                            out += ',';
                        first = false;
                        out += keys[j];
                        // A value that does not fit its picture becomes null, and so does a
                        // numeric field without digits, whereas an empty text field becomes "".
                        if (state == FieldState::Invalid) {
                            out += "null";
                        } else if (f.type == 'N') {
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
                if (html)
                    out += "<tr>";
                for (size_t j = 0; j < fields.size(); ++j) {
                    if (html)
                        out += "<td>";
                    else if (j)
                        out += ',';
                    // Decoded straight into the output, then trimmed there; the few
                    // values that need quotes or escapes are written again. Text in
                    // a code page is trimmed before it is decoded.
                    const size_t mark = out.size();
                    if (rawText[j]) {
                        // cut() counts from 1 while Field::start counts from 0, hence the added
                        // one.
                        std::string_view bytes =
                            cut(record, static_cast<int64_t>(fields[j].start) + 1,
                                static_cast<int64_t>(fields[j].width));
                        while (!bytes.empty() &&
                               page->isTrimmed(static_cast<unsigned char>(bytes.front())))
                            bytes.remove_prefix(1);
                        while (!bytes.empty() &&
                               page->isTrimmed(static_cast<unsigned char>(bytes.back())))
                            bytes.remove_suffix(1);
                        page->appendUtf8(out, bytes);
                    } else {
                        // The state is not used here: the text that was appended alone decides
                        // what the cell shows.
                        decoder.appendValue(k, j, record, out);
                    }
                    const std::string_view v = trim(std::string_view(out).substr(mark));
                    // The value can stay where it is only if trimming removed nothing and no
                    // character needs quoting or escaping.
                    if (v.size() == out.size() - mark &&
                        !(html ? needsHtmlEscape(v) : needsCsvQuotes(v))) {
                        // An empty cell gets a non-breaking space, here and in the slower path
                        // below.
                        if (html && v.empty())
                            out += "&nbsp;";
                        continue;
                    }
                    // `v` views the tail of `out`, so it must be copied before `out` is cut back.
                    // With mark 10 and " a,b " appended, `v` is "a,b"; `out` shrinks to 10 and the
                    // quoted value takes its place.
                    value.assign(v);
                    out.resize(mark);
                    if (html && value.empty())
                        out += "&nbsp;";
                    else if (html)
                        appendHtml(out, value);
                    else
                        appendCsv(out, value);
                }
                out += eol;
            }
        },
        [&](const Part& part, size_t, size_t) {
            // One write per range, with the text already complete, so the writer's buffer stays
            // empty until the closing tag.
            sink.write(part.out);
            return true;
        });
    if (html)
        frame += "</table>\r\n";
    writer.flush();
}

namespace {

// ByteSink::write returns nothing, so a failed write is turned into an Error, which ends the
// export. The file is held by reference and must outlive the sink.
class AtomicFileSink final : public ByteSink {
  public:
    explicit AtomicFileSink(AtomicFile& file) : file_(file) {}
    void write(std::string_view bytes) override
    {
        if (!file_.write(bytes))
            throw Error(msg::unableToWrite(file_.path()));
    }

  private:
    AtomicFile& file_;
};

} // namespace

// Opens, writes, then commits: an Error thrown while decoding or writing leaves this function
// before commit() is reached, so only a whole table is ever committed.
void writeDecodedTableToFile(DecodedFormat format, const LineView& pane,
                             const LayoutDecoder& decoder, const RecordType& recordType,
                             size_t recordTypeIndex, const std::string& path)
{
    AtomicFile file(path);
    if (!file.open()) {
        // Failing to open has its own message for HTML and CSV; JSON lines reuse the general write
        // error, which names the path.
        if (format == DecodedFormat::JsonLines)
            throw Error(msg::unableToWrite(path));
        throw Error(std::string(format == DecodedFormat::Html ? msg::kErrorCreatingHtml
                                                              : msg::kErrorCreatingCsv));
    }
    AtomicFileSink sink(file);
    writeDecodedTable(format, pane, decoder, recordType, recordTypeIndex, sink);
    if (!file.commit(/*sync=*/false))
        throw Error(msg::unableToWrite(path));
}

} // namespace lindrel

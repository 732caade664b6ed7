// SPDX-License-Identifier: Apache-2.0
// The HTML and CSV writers: the CSV read back by an RFC 4180 reader gives the
// trimmed values of every line, and the HTML has one row per line of the pane
// with one cell per exported field. A failed export writes nothing.
#include "FuzzCommon.h"

#include "data/DataText.h"
#include "data/LineView.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"
#include "text/Text.h"

#include <algorithm>
#include <vector>

using namespace lindrel;

namespace {

using Record = std::vector<std::string>;

// RFC 4180: fields split by commas, records ended by LF or CR LF, a quoted
// field holding commas, line breaks and doubled quotes.
std::vector<Record> readCsv(std::string_view text)
{
    std::vector<Record> records;
    Record record;
    std::string field;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '"' && field.empty()) {
            ++i;
            for (;; ++i) {
                FUZZ_CHECK(i < text.size()); // a quote left open
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                    } else {
                        ++i;
                        break;
                    }
                } else {
                    field += text[i];
                }
            }
            // After the closing quote comes a separator or the record's end.
            FUZZ_CHECK(i < text.size() && (text[i] == ',' || text[i] == '\n' || text[i] == '\r'));
            continue;
        }
        if (text[i] == ',') {
            record.push_back(std::move(field));
            field.clear();
            ++i;
        } else if (text[i] == '\n' ||
                   (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            record.push_back(std::move(field));
            field.clear();
            records.push_back(std::move(record));
            record.clear();
            i += text[i] == '\r' ? 2 : 1;
        } else {
            FUZZ_CHECK(text[i] != '"' && text[i] != '\r'); // only inside quotes
            field += text[i++];
        }
    }
    FUZZ_CHECK(field.empty() && record.empty()); // every record ends with LF
    return records;
}

// The values of a line as the fields cut it, trimmed.
// A field that an export writes, read from the field rows on their own: a
// row with a width.
struct CutField {
    std::string_view name;
    int64_t width = 0;
};

// The fields of `rt`; `badWidth` tells a width that is not a whole number.
std::vector<CutField> cutFields(const RecordType& rt, bool& badWidth)
{
    std::vector<CutField> fields;
    badWidth = false;
    for (const FieldRow& row : rt.fields) {
        if (isBlank(row.width))
            continue;
        int32_t width = 0;
        badWidth = badWidth || !tryToInt(row.width, width);
        fields.push_back({row.name, width});
    }
    return fields;
}

Record trimmedValues(const std::vector<CutField>& fields, std::string_view line)
{
    Record values;
    int64_t position = 1;
    for (const CutField& f : fields) {
        values.emplace_back(trim(cut(line, position, f.width)));
        position += f.width;
    }
    if (values.empty())
        values.emplace_back(); // an empty record still holds one empty field
    return values;
}

std::string unescapeHtml(std::string_view text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            FUZZ_CHECK(text[i] != '<' && text[i] != '>' && text[i] != '"');
            out += text[i];
            continue;
        }
        bool known = false;
        for (auto [ref, c] :
             {std::pair{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}}) {
            if (text.substr(i).rfind(ref, 0) == 0) {
                out += c;
                i += std::string_view(ref).size() - 1;
                known = true;
                break;
            }
        }
        FUZZ_CHECK(known);
    }
    return out;
}

// The rows of the HTML table, each a list of its cells' markup.
std::vector<Record> readHtml(std::string_view html)
{
    constexpr std::string_view kHead = "<table border=1>\r\n", kTail = "</table>\r\n";
    FUZZ_CHECK(html.substr(0, kHead.size()) == kHead);
    FUZZ_CHECK(html.size() >= kHead.size() + kTail.size());
    FUZZ_CHECK(html.substr(html.size() - kTail.size()) == kTail);
    std::string_view body = html.substr(kHead.size(), html.size() - kHead.size() - kTail.size());
    std::vector<Record> rows;
    while (!body.empty()) {
        FUZZ_CHECK(body.substr(0, 4) == "<tr>");
        body.remove_prefix(4);
        // Cell texts hold no "<", so the row ends at the next tag after CR LF.
        size_t end = body.find("\r\n<tr>");
        end = end == std::string_view::npos ? body.size() - 2 : end;
        FUZZ_CHECK(body.substr(end, 2) == "\r\n");
        std::string_view row = body.substr(0, end);
        body.remove_prefix(end + 2);
        Record cells;
        while (!row.empty()) {
            FUZZ_CHECK(row.substr(0, 4) == "<td>");
            row.remove_prefix(4);
            const size_t next = std::min(row.find("<td>"), row.size());
            cells.emplace_back(row.substr(0, next));
            row.remove_prefix(next);
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

void checkExport(ExportFormat format, const LineView& pane, const RecordType& rt)
{
    bool badWidth = false;
    const std::vector<CutField> fields = cutFields(rt, badWidth);
    StringSink sink;
    try {
        writeRecords(format, {pane, CheckedLayout::ofRecordTypes({rt})}, sink);
    } catch (const Error&) {
        // Only a bad width fails, and then before the first byte.
        FUZZ_CHECK(badWidth && pane.lineCount() > 0);
        FUZZ_CHECK(sink.text.empty());
        return;
    }
    FUZZ_CHECK(!badWidth || pane.lineCount() == 0);

    const size_t n = pane.lineCount();
    if (format == ExportFormat::Csv) {
        const std::vector<Record> records = readCsv(sink.text);
        FUZZ_CHECK(records.size() == n + 1);
        Record header;
        for (const CutField& f : fields)
            header.emplace_back(trim(f.name));
        if (header.empty())
            header.emplace_back();
        FUZZ_CHECK(records[0] == header);
        for (size_t i = 0; i < n; ++i)
            FUZZ_CHECK(records[i + 1] == trimmedValues(fields, pane.line(i)));
    } else {
        const std::vector<Record> rows = readHtml(sink.text);
        FUZZ_CHECK(rows.size() == n + 1);
        FUZZ_CHECK(rows[0].size() == fields.size());
        for (size_t j = 0; j < fields.size(); ++j)
            FUZZ_CHECK(unescapeHtml(rows[0][j]) == fields[j].name);
        for (size_t i = 0; i < n; ++i) {
            Record want = trimmedValues(fields, pane.line(i));
            if (fields.empty())
                want.clear();
            FUZZ_CHECK(rows[i + 1].size() == want.size());
            for (size_t j = 0; j < want.size(); ++j) {
                if (want[j].empty())
                    FUZZ_CHECK(rows[i + 1][j] == "&nbsp;");
                else
                    FUZZ_CHECK(unescapeHtml(rows[i + 1][j]) == want[j]);
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const fuzz::LayoutAndData input = fuzz::splitInput(data, size);
    if (fuzz::fieldRowCount(input.layout) > 2000)
        return 0;
    const DataText text = DataText::fromBytes(input.data);
    const LineView pane = LineView::whole(text);
    const size_t n = std::min(input.layout.recordTypes.size(), size_t(4));
    for (size_t k = 0; k < n; ++k) {
        checkExport(ExportFormat::Csv, pane, input.layout.recordTypes[k]);
        checkExport(ExportFormat::Html, pane, input.layout.recordTypes[k]);
    }
    return 0;
}

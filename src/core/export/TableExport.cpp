// SPDX-License-Identifier: Apache-2.0
#include "export/TableExport.h"

#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "export/ByteSink.h"
#include "export/DecodedExport.h"
#include "export/TableRowWriter.h"
#include "export/WorkbookExport.h"
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Refusal.h"
#include "text/Text.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace lindrel {
namespace {

// Turns the records of one record type into an HTML table, CSV, JSON lines or a workbook, written
// to a sink or to a file. The file entry points wrap writeRecords, which picks one of two paths.
// HTML and CSV of a layout that decodes nothing are cut straight from the lines, which are chosen
// during the writing. Every other case first gathers the chosen lines into a pane and hands it to
// the decoding writers. The text helpers here escape or quote single values and copy a value
// unchanged when it needs neither.
bool needsHtmlEscape(std::string_view text)
{
    for (char c : text) {
        if (c == '&' || c == '<' || c == '>' || c == '"')
            return true;
    }
    return false;
}

} // namespace

// The empty view is the answer for "no entity", which callers test before copying. The views point
// at string literals, so they stay valid after the call.
std::string_view htmlEntity(char32_t c)
{
    switch (c) {
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    case '>':
        return "&gt;";
    case '"':
        return "&quot;";
    default:
        return {};
    }
}

// Copies the stretches between special characters whole, with `from` as the start of what is not
// yet copied. For "a<b" the entity is found at i = 1: "a" goes out, then "&lt;", `from` becomes 2,
// and the last append adds "b".
void appendHtml(std::string& out, std::string_view text)
{
    if (!needsHtmlEscape(text)) {
        out += text;
        return;
    }
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const std::string_view entity = htmlEntity(static_cast<unsigned char>(text[i]));
        if (entity.empty())
            continue;
        out.append(text, from, i - from);
        out += entity;
        from = i + 1;
    }
    // When the text ends in a special character, `from` equals the size and this adds nothing.
    out.append(text, from, text.size() - from);
}

namespace {

bool needsCsvQuotes(std::string_view text)
{
    for (char c : text) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n')
            return true;
    }
    return false;
}

} // namespace

// A value such as 5" pipe, steel comes out as "5"" pipe, steel": the inner quote is doubled and
// the whole is wrapped. A line break inside a value is kept as it is, within the quotes.
void appendCsv(std::string& out, std::string_view text)
{
    if (!needsCsvQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    for (char c : text) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

namespace {

// Stops at the first line taken, and answers false for a pane without lines.
bool takesALine(const LineView& pane, const LineChoice& only)
{
    for (size_t i = 0; i < pane.lineCount(); ++i) {
        if (only.takes(pane.line(i)))
            return true;
    }
    return false;
}

// The CSV or HTML table of a text layout's lines, cut as they stand: the
// lines are chosen as they are written.
void writeTextTable(bool html, const LineView& pane, const CheckedLayout& layout, size_t k,
                    ByteSink& sink, const LineChoice& only)
{
    const std::vector<CheckedLayout::Field>& fields = layout.fields(k);
    // A bad width matters once a line would be cut by it, so a table without taken lines still
    // gets its header. The check stands ahead of the first output, so that a throw leaves the sink
    // untouched. The scan of the lines runs only when a width is bad.
    if (layout.widthError(k) && takesALine(pane, only))
        layout.requireWidths(k);
    const std::string_view eol = html ? "\r\n" : "\n";
    BufferedOutput writer(sink);
    std::string& out = writer.buf();

    if (html) {
        out += "<table border=1>\r\n<tr>";
        for (const CheckedLayout::Field& f : fields) {
            out += "<td>";
            // `fields` holds the exported fields, so f.row leads back to the field's row in the
            // record type, where the name is still untrimmed. The CSV header takes the name from
            // the exported field itself.
            appendHtml(out, layout.recordType(k).fields[f.row].name);
        }
    } else {
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i)
                out += ',';
            appendCsv(out, fields[i].name);
        }
    }
    out += eol;

    // Ranges of lines are cut and written into texts of their own on several
    // threads, by a row writer for each; the texts go out in file order.
    writer.flush();
    struct Part {
        ByteRoom out;
        std::optional<TableRowWriter> rows;
    };
    constexpr size_t kRangeLines = 4096;
    forEachRange<Part>(
        pane.lineCount(), kRangeLines,
        [&](Part& part, size_t from, size_t to) {
            // A part can serve several ranges: its text is emptied for each one, while its row
            // writer is built once and kept.
            part.out.clear();
            if (!part.rows)
                part.rows.emplace(html, fields);
            const auto local = pane.localCopy(from, to);
            for (size_t i = from; i < to; ++i) {
                const std::string_view line = pane.line(i);
                if (only.takes(line))
                    part.rows->append(line, part.out);
            }
        },
        [&](const Part& part, size_t, size_t) {
            // The rows go to the sink directly, past the buffer of `writer`. Header text still in
            // that buffer would land behind them, hence the flush before the ranges start.
            sink.write(part.out.bytes());
            return true;
        });
    // Goes through `writer` again, after the last range has been written, and needs the flush
    // below to reach the sink.
    if (html)
        out += "</table>\r\n";
    writer.flush();
}

// The lines of `records` that its choice takes, as a pane of their own.
LineView chosenLines(const ExportedRecords& records)
{
    // Without a classifier there is nothing to choose by, and the pane is passed on as it is.
    if (!records.only.classifier)
        return records.lines;
    // A pane that shows a whole text is classified from that text. Any other pane is tested line
    // by line, and the indices collected count within that pane, which is also the base given to
    // subset.
    if (records.lines.isWhole() && records.lines.text())
        return LineView::ofRecordType(*records.lines.text(), *records.only.classifier,
                                      records.only.recordType);
    std::vector<uint32_t> taken;
    for (size_t i = 0; i < records.lines.lineCount(); ++i) {
        if (records.only.takes(records.lines.line(i)))
            taken.push_back(static_cast<uint32_t>(i));
    }
    return LineView::subset(records.lines, taken);
}

// What a file that cannot be created is told as.
Refusal cannotCreate(ExportFormat format, const std::string& path)
{
    switch (format) {
    case ExportFormat::Html:
        return {std::string(msg::kErrorCreatingHtml), Error::Kind::CannotCreateFile};
    case ExportFormat::Csv:
        return {std::string(msg::kErrorCreatingCsv), Error::Kind::CannotCreateFile};
    case ExportFormat::JsonLines:
        return {msg::unableToWrite(path), Error::Kind::CannotCreateFile};
    // Leaves the switch for the return below, which has the same message as JSON lines but does
    // not set the kind CannotCreateFile.
    case ExportFormat::Xlsx:
        break;
    }
    // The workbook's failures, this one included, are told in the error box.
    return {msg::unableToWrite(path)};
}

} // namespace

bool writeRecords(ExportFormat format, const ExportedRecords& records, ByteSink& sink,
                  const Progress& progress)
{
    const bool table = format == ExportFormat::Html || format == ExportFormat::Csv;
    // JSON lines and workbooks take the decoding path even for a text layout.
    if (table && !records.layout.readsRecordsOrPictures()) {
        writeTextTable(format == ExportFormat::Html, records.lines, records.layout,
                       records.recordType, sink, records.only);
        return true;
    }
    const LineView pane = chosenLines(records);
    // The one branch that can answer false, when the progress listener stops it.
    if (format == ExportFormat::Xlsx)
        return writeWorkbook(pane, records.layout, records.recordType, sink, progress);
    writeDecodedTable(format, pane, records.layout, records.recordType, sink);
    return true;
}

Expected<bool> tryExportRecordsToFile(ExportFormat format, const ExportedRecords& records,
                                      const std::string& path, const Progress& progress)
{
    // The answer of writeRecords is passed through, so a stopped workbook reaches writeWholeFile
    // as false, apart from the refusal for a file that cannot be created.
    return writeWholeFile(path, cannotCreate(format, path), [&](ByteSink& sink) {
        return writeRecords(format, records, sink, progress);
    });
}

bool exportRecordsToFile(ExportFormat format, const ExportedRecords& records,
                         const std::string& path, const Progress& progress)
{
    return tryExportRecordsToFile(format, records, path, progress).take();
}

} // namespace lindrel

namespace lindrel {

std::string proposedExportName(std::string_view dataFile, std::string_view extension)
{
    const size_t slash = dataFile.rfind('/');
    const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    // The dot counts only within the last path element. In "a/b.txt" it is at 3 and the name
    // starts at 2, so "a/b" is kept, directory included. In "runs.d/lines" the dot at 4 lies
    // before the name's start at 7, so the extension is appended to the full path. `extension` has
    // to bring its own dot, since the old one is cut off.
    const size_t dot = dataFile.rfind('.');
    std::string name(dataFile.substr(
        0, dot != std::string_view::npos && dot >= nameStart ? dot : dataFile.size()));
    name += extension;
    return name;
}

} // namespace lindrel

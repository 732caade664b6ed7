// SPDX-License-Identifier: Apache-2.0
#include "export/WorkbookExport.h"

#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "export/ByteSink.h"
#include "export/XlsxWriter.h"
#include "mainframe/CheckedLayout.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"
#include "text/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

namespace lindrel {
namespace {

// A spreadsheet's number (a double) keeps this many significant digits.
constexpr size_t kNumberDigits = 15;
// A spreadsheet's number format shows at most this many decimals.
constexpr int kFormatDecimals = 30;

// How the cells of a field are written.
struct Column {
    uint32_t index = 0;  // in the sheet, from 0
    bool number = false; // a numeric picture's values are numbers where they can be
    bool isFloat = false;
    std::string format; // of its numbers: "0.00" for V99; empty for a float
    // The workbook's style of `format`, made with the column's first number.
    std::optional<uint32_t> style;
};

Column decodedColumn(const CheckedLayout::Field& f)
{
    Column c;
    c.index = static_cast<uint32_t>(f.row);
    if (!f.picture || !f.picture->isNumeric() || f.picture->scale > kFormatDecimals)
        return c;
    c.number = true;
    c.isFloat = f.picture->kind == PictureKind::Float;
    // A float has no decimals of its own: the spreadsheet's General shows it.
    if (!c.isFloat) {
        c.format.assign(1, '0');
        if (f.picture->scale > 0) {
            c.format += '.';
            c.format.append(size_t(f.picture->scale), '0');
        }
    }
    return c;
}

// The number of a numeric picture's decoded value ("-1234.50", "0.05", a
// float's "1.5e-07"), or nothing when a spreadsheet's number would not keep
// its every digit: more than 15 from its first significant one to its last.
// A float's value is a double already.
std::optional<double> cellNumber(std::string_view text, bool isFloat)
{
    if (!isFloat) {
        const size_t first = text.find_first_of("123456789");
        if (first != std::string_view::npos) {
            const size_t last = text.find_last_of("123456789");
            const bool point = text.substr(first, last - first).find('.') != std::string_view::npos;
            if (last + 1 - first - (point ? 1 : 0) > kNumberDigits)
                return std::nullopt;
        }
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The cells of a range of lines, made ready on a thread of their own: the
// texts in UTF-8 one after another, and for each cell a number or where its
// text lies.
struct PreparedCells {
    struct Cell {
        double number = 0;
        size_t at = 0;
        size_t length = 0;
        bool isNumber = false;
    };
    std::string texts;
    std::vector<Cell> cells;
    std::string decoded; // a field's value, before it is trimmed
};

std::string tempFolder()
{
    const char* dir = std::getenv("TMPDIR");
    return dir && *dir ? dir : "/tmp";
}

} // namespace

bool writeWorkbook(const LineView& pane, const CheckedLayout& layout, size_t recordTypeIndex,
                   ByteSink& sink, const Progress& progress)
{
    const CheckedLayout* decoder = layout.readsRecordsOrPictures() ? &layout : nullptr;
    const std::vector<CheckedLayout::Field>& fields = layout.fields(recordTypeIndex);
    // Line i goes to row i + 2. Refused at once, not after every row that
    // fits has been written.
    const size_t n = pane.lineCount();
    if (n + 1 > size_t(XlsxWriter::kRows))
        throw Error(msg::rowOutsideSheet(XlsxWriter::kRows + 1, XlsxWriter::kRows));
    if (n > 0)
        layout.requireWidths(recordTypeIndex);
    for (const CheckedLayout::Field& f : fields) {
        if (f.row + 1 > XlsxWriter::kColumns)
            throw Error(
                msg::columnOutsideSheet(static_cast<long long>(f.row) + 1, XlsxWriter::kColumns));
    }

    const std::string scratch = tempFolder();
    XlsxWriter book(scratch);
    if (!book.addSheet())
        throw Error(msg::noRoomForWorkbook(scratch));
    const auto putText = [&book](uint32_t row, uint32_t column, std::string_view utf8) {
        if (!book.writeText(0, row, column, utf8))
            throw Error(msg::cellTextTooLong(XlsxWriter::kMaxTextLength));
    };

    // The titles are texts; a field keeps the column of its row number.
    std::string title;
    for (const CheckedLayout::Field& f : fields) {
        title.clear();
        appendLatin1AsUtf8(title, f.name);
        putText(0, uint32_t(f.row), title);
    }
    std::vector<Column> columns;
    if (decoder) {
        for (const CheckedLayout::Field& f : decoder->fields(recordTypeIndex))
            columns.push_back(decodedColumn(f));
    } else {
        for (const CheckedLayout::Field& f : fields)
            columns.emplace_back().index = uint32_t(f.row);
    }
    // A layout's own bytes are read as Latin-1; the text of a code page is
    // UTF-8 already.
    const bool utf8 = decoder && decoder->hasEncoding();
    // The values of ranges of lines are cut and converted on several
    // threads; the sheet takes them one row at a time, in file order.
    constexpr size_t kRangeLines = 1024;
    const bool whole = forEachRange<PreparedCells>(
        n, kRangeLines,
        [&](PreparedCells& part, size_t from, size_t to) {
            part.texts.clear();
            part.cells.clear();
            const auto local = pane.localCopy(from, to);
            const auto addText = [&part, utf8](std::string_view text) {
                const size_t at = part.texts.size();
                if (utf8)
                    part.texts += text;
                else
                    appendLatin1AsUtf8(part.texts, text);
                part.cells.push_back({0, at, part.texts.size() - at, false});
            };
            for (size_t i = from; i < to; ++i) {
                const std::string_view line = pane.line(i);
                if (!decoder) {
                    for (size_t j = 0; j < fields.size(); ++j)
                        addText(trim(layout.bytes(recordTypeIndex, j, line)));
                    continue;
                }
                for (size_t j = 0; j < columns.size(); ++j) {
                    const FieldState state = decoder->value(recordTypeIndex, j, line, part.decoded);
                    if (state == FieldState::Value && columns[j].number) {
                        if (const std::optional<double> number =
                                cellNumber(part.decoded, columns[j].isFloat)) {
                            part.cells.push_back({*number, 0, 0, true});
                            continue;
                        }
                    }
                    // Blank data and data that does not fit its picture are
                    // an empty text: no cell.
                    addText(trim(part.decoded));
                }
            }
        },
        [&](const PreparedCells& part, size_t from, size_t to) {
            auto cell = part.cells.begin();
            for (size_t i = from; i < to; ++i) {
                // Stopped, the workbook is dropped: nothing is written.
                if (i % 10 == 0 && !progress(i, n))
                    return false;
                const auto row = static_cast<uint32_t>(i + 1);
                for (Column& column : columns) {
                    if (cell->isNumber) {
                        if (!column.style)
                            column.style = book.numberStyle(column.format);
                        book.writeNumber(0, row, column.index, cell->number, *column.style);
                    } else {
                        putText(row, column.index,
                                std::string_view(part.texts).substr(cell->at, cell->length));
                    }
                    ++cell;
                }
            }
            return true;
        });
    if (!whole)
        return false;
    // The sheet's rows wait in a temporary file; one that failed is a failure
    // to write the workbook.
    if (!book.save(sink))
        throw Error(msg::unableToWrite(sink.name()));
    return true;
}

} // namespace lindrel

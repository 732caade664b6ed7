// SPDX-License-Identifier: Apache-2.0
#include "export/WorkbookExport.h"

#include "mainframe/LayoutDecoder.h"

#include "automation/Automation.h"
#include "automation/SpreadsheetApplication.h"
#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "layout/ExportFields.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <vector>

namespace lindrel {

using namespace automation;

namespace {

// A spreadsheet's number (a double) keeps this many significant digits.
constexpr size_t kNumberDigits = 15;
// A spreadsheet's number format shows at most this many decimals.
constexpr int kFormatDecimals = 30;

// How the cells of a decoded field are written.
struct DecodedColumn {
    bool number = false; // a numeric picture's values are numbers where they can be
    bool isFloat = false;
    std::string format; // of its numbers: "0.00" for V99; empty for a float
};

DecodedColumn decodedColumn(const LayoutDecoder::Field& f)
{
    DecodedColumn c;
    if (!f.picture || !f.picture->isNumeric() || f.picture->scale > kFormatDecimals)
        return c;
    c.number = true;
    c.isFloat = f.picture->kind == PictureKind::Float;
    // A float has no decimals of its own: the spreadsheet's General shows it.
    if (!c.isFloat) {
        c.format = "0";
        if (f.picture->scale > 0)
            c.format += '.' + std::string(size_t(f.picture->scale), '0');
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

// Puts an apostrophe and `text` into `cell`, as a `Text`: a std::string of
// one byte a character or a std::u8string in UTF-8. The cell's room is kept.
template <typename Text> void setText(Value& cell, std::string_view text)
{
    auto* t = std::get_if<Text>(&cell);
    if (!t)
        t = &cell.emplace<Text>();
    t->assign(1, '\'');
    t->append(reinterpret_cast<const typename Text::value_type*>(text.data()), text.size());
}

// Puts `value` into a cell, a number shown in `format` unless it is empty.
void setCell(Object& cells, int32_t row, int32_t column, const Value& value,
             const std::string& format = {})
{
    const std::shared_ptr<Object> cell = getObject(cells, "Item", {row, column});
    if (!format.empty() && std::holds_alternative<double>(value))
        putProperty(*cell, "NumberFormat", format);
    putProperty(*cell, "Value", value);
}

} // namespace

bool exportWorkbook(const LineView& pane, const RecordType& recordType, const std::string& path,
                    const Progress& progress, const LayoutDecoder* decoder, size_t recordTypeIndex)
{
    const std::vector<ExportField> fields = exportedFields(recordType);
    // Line i goes to row i + 2. Refused at once, not after every row that
    // fits has been written.
    const size_t n = pane.lineCount();
    if (n + 1 > size_t(kSheetRows))
        throw Error(msg::rowOutsideSheet(kSheetRows + 1, kSheetRows));
    if (n > 0)
        checkWidths(fields);

    const std::shared_ptr<Object> application = createObject(kSpreadsheetProgId);
    putProperty(*application, "Visible", false);
    const std::shared_ptr<Object> workbooks = getObject(*application, "Workbooks");
    callMethod(*workbooks, "Add");
    const std::shared_ptr<Object> workbook = getObject(*workbooks, "Item", {int32_t(1)});
    const std::shared_ptr<Object> sheets = getObject(*workbook, "WorkSheets");
    callMethod(*sheets, "Add"); // its result is not needed
    const std::shared_ptr<Object> sheet = getObject(*sheets, "Item", {int32_t(1)});
    const std::shared_ptr<Object> cells = getObject(*sheet, "Cells");

    // The titles are texts, marked by the apostrophe; a field keeps the
    // column of its row number.
    std::string value;
    for (const ExportField& f : fields) {
        value.assign(1, '\'');
        value += trim(f.name);
        setCell(*cells, 1, f.row, value);
    }
    // The columns of a row's values, in the order they are cut.
    std::vector<int32_t> columns;
    std::vector<DecodedColumn> decodedColumns;
    if (decoder) {
        for (const LayoutDecoder::Field& f : decoder->fields(recordTypeIndex)) {
            columns.push_back(static_cast<int32_t>(f.row + 1));
            decodedColumns.push_back(decodedColumn(f));
        }
    } else {
        for (const ExportField& f : fields)
            columns.push_back(f.row);
        decodedColumns.resize(columns.size()); // every one a text
    }
    // A layout's own bytes are read as Latin-1; the text of a code page is
    // UTF-8 already.
    const bool utf8 = decoder && decoder->hasEncoding();
    // The values of ranges of lines are cut and converted on several
    // threads; the library takes them one cell at a time, in file order.
    constexpr size_t kRangeLines = 1024;
    const bool whole = forEachRange<std::vector<Value>>(
        n, kRangeLines,
        [&](std::vector<Value>& cellValues, size_t from, size_t to) {
            cellValues.resize((to - from) * columns.size());
            const auto local = pane.localCopy(from, to);
            std::string decoded;
            auto cell = cellValues.begin();
            for (size_t i = from; i < to; ++i) {
                const std::string_view line = pane.line(i);
                if (decoder) {
                    for (size_t j = 0; j < columns.size(); ++j, ++cell) {
                        const FieldState state = decoder->value(recordTypeIndex, j, line, decoded);
                        if (state == FieldState::Value && decodedColumns[j].number) {
                            if (const std::optional<double> number =
                                    cellNumber(decoded, decodedColumns[j].isFloat)) {
                                *cell = *number;
                                continue;
                            }
                        }
                        // Blank data and data that does not fit its
                        // picture are an empty text: no cell.
                        if (utf8)
                            setText<std::u8string>(*cell, trim(decoded));
                        else
                            setText<std::string>(*cell, trim(decoded));
                    }
                    continue;
                }
                int64_t position = 1;
                for (const ExportField& f : fields) {
                    setText<std::string>(*cell++, trim(cut(line, position, f.width)));
                    position += f.width;
                }
            }
        },
        [&](const std::vector<Value>& cellValues, size_t from, size_t to) {
            auto cell = cellValues.begin();
            for (size_t i = from; i < to; ++i) {
                // Stopped, the objects are let go as when a call fails:
                // nothing is saved.
                if (i % 10 == 0 && !progress(i, n))
                    return false;
                const auto row = static_cast<int32_t>(std::min<size_t>(i + 2, size_t(INT32_MAX)));
                for (size_t j = 0; j < columns.size(); ++j)
                    setCell(*cells, row, columns[j], *cell++, decodedColumns[j].format);
            }
            return true;
        });
    if (!whole)
        return false;

    putProperty(*application, "DisplayAlerts", false);
    const std::shared_ptr<Object> savedBooks = getObject(*application, "Workbooks");
    const std::shared_ptr<Object> saved = getObject(*savedBooks, "Item", {int32_t(1)});
    callMethod(*saved, "SaveAs", {path});
    callMethod(*workbook, "Close");
    callMethod(*application, "Quit");
    return true;
}

} // namespace lindrel

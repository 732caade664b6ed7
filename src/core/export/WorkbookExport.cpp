// SPDX-License-Identifier: Apache-2.0
#include "export/WorkbookExport.h"

#include "mainframe/LayoutDecoder.h"

#include "automation/Automation.h"
#include "automation/SpreadsheetApplication.h"
#include "data/LineView.h"
#include "data/ParallelRanges.h"
#include "export/ExportFields.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>
#include <vector>

namespace lindrel {

using namespace automation;

namespace {

void setCell(Object& cells, int32_t row, int32_t column, const std::string& text)
{
    const std::shared_ptr<Object> cell = getObject(cells, "Item", {row, column});
    putProperty(*cell, "Value", text);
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

    // Every cell is a text, marked by the apostrophe; a field keeps the
    // column of its row number.
    std::string value;
    for (const ExportField& f : fields) {
        value.assign(1, '\'');
        value += trim(f.name);
        setCell(*cells, 1, f.row, value);
    }
    // The columns of a row's values, in the order they are cut.
    std::vector<int32_t> columns;
    if (decoder) {
        for (const LayoutDecoder::Field& f : decoder->fields(recordTypeIndex))
            columns.push_back(static_cast<int32_t>(f.row + 1));
    } else {
        for (const ExportField& f : fields)
            columns.push_back(f.row);
    }
    // The values of ranges of lines are cut and converted on several
    // threads; the library takes them one cell at a time, in file order.
    constexpr size_t kRangeLines = 1024;
    const bool whole = forEachRange<std::vector<std::string>>(
        n, kRangeLines,
        [&](std::vector<std::string>& cellTexts, size_t from, size_t to) {
            cellTexts.resize((to - from) * columns.size());
            const auto local = pane.localCopy(from, to);
            std::string decoded;
            auto cell = cellTexts.begin();
            for (size_t i = from; i < to; ++i) {
                const std::string_view line = pane.line(i);
                if (decoder) {
                    for (size_t j = 0; j < columns.size(); ++j) {
                        decoder->value(recordTypeIndex, j, line, decoded);
                        cell->assign(1, '\'');
                        *cell++ += trim(decoded);
                    }
                    continue;
                }
                int64_t position = 1;
                for (const ExportField& f : fields) {
                    cell->assign(1, '\'');
                    *cell++ += trim(cut(line, position, f.width));
                    position += f.width;
                }
            }
        },
        [&](const std::vector<std::string>& cellTexts, size_t from, size_t to) {
            auto cell = cellTexts.begin();
            for (size_t i = from; i < to; ++i) {
                // Stopped, the objects are let go as when a call fails:
                // nothing is saved.
                if (i % 10 == 0 && !progress(i, n))
                    return false;
                const auto row = static_cast<int32_t>(std::min<size_t>(i + 2, size_t(INT32_MAX)));
                for (const int32_t column : columns)
                    setCell(*cells, row, column, *cell++);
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

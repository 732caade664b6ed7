// SPDX-License-Identifier: Apache-2.0
#include "export/WorkbookExport.h"

#include "automation/Automation.h"
#include "automation/SpreadsheetApplication.h"
#include "data/LineView.h"
#include "export/ExportFields.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>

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
                    const Progress& progress)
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
    for (size_t i = 0; i < n; ++i) {
        // Stopped, the objects are let go as when a call fails: nothing is
        // saved.
        if (i % 10 == 0 && !progress(i, n))
            return false;
        const std::string_view line = pane.line(i);
        const auto row = static_cast<int32_t>(std::min<size_t>(i + 2, size_t(INT32_MAX)));
        int64_t position = 1;
        for (const ExportField& f : fields) {
            value.assign(1, '\'');
            value += trim(cut(line, position, f.width));
            position += f.width;
            setCell(*cells, row, f.row, value);
        }
    }

    putProperty(*application, "DisplayAlerts", false);
    const std::shared_ptr<Object> savedBooks = getObject(*application, "Workbooks");
    const std::shared_ptr<Object> saved = getObject(*savedBooks, "Item", {int32_t(1)});
    callMethod(*saved, "SaveAs", {path});
    callMethod(*workbook, "Close");
    callMethod(*application, "Quit");
    return true;
}

} // namespace lindrel

/*
 * Writes a pane's lines into a new workbook by driving a spreadsheet application through
 * automation objects. The record type is first reduced to the fields that have a size. Their names
 * go into row 1, then each line is cut into one cell per field in the rows below. A running
 * position does the cutting, so the fields must stay in layout order.
 */
#include "export/WorkbookExport.h"

#include "app/Messages.h"
#include "app/Pane.h"
#include "app/Text.h"
#include "platform/Automation.h"
#include "platform/SpreadsheetApplication.h"

#include <optional>

namespace lindrel {

using namespace automation;

namespace {

struct SheetField {
    int32_t column = 0; // the field row's number
    std::string name;   // "'" and the trimmed name
    int64_t width = 0;
    // Thrown only when a line is cut, so a pane without lines still exports its headings.
    std::optional<std::string> error;
};

std::vector<SheetField> sheetFields(const RecordType& rt)
{
    std::vector<SheetField> fields;
    int32_t column = 0;
    for (const FieldRow& row : rt.fields) {
        ++column;
        // A row without a size still counts: sizes 5, blank, 3 fill columns 1 and 3.
        if (isBlank(row.size))
            continue;
        SheetField& f = fields.emplace_back();
        f.column = column;
        f.name.assign(1, '\'');
        f.name += trim(row.name);
        int32_t width = 0;
        if (tryToInt(row.size, width))
            f.width = width;
        else
            f.error = msg::notAnInteger(row.size);
    }
    return fields;
}

void setCell(Object& cells, int32_t row, int32_t column, std::string text)
{
    const std::shared_ptr<Object> cell = getObject(cells, "Item", {row, column});
    putProperty(*cell, "Value", std::move(text));
}

} // namespace

void exportWorkbook(const Pane& pane, const RecordType& recordType, const std::string& path,
                    const std::function<void(size_t)>& progress)
{
    const std::vector<SheetField> fields = sheetFields(recordType);

    const std::shared_ptr<Object> application = createObject(kSpreadsheetProgId);
    putProperty(*application, "Visible", false);
    const std::shared_ptr<Object> workbooks = getObject(*application, "Workbooks");
    callMethod(*workbooks, "Add");
    const std::shared_ptr<Object> workbook = getObject(*workbooks, "Item", {int32_t(1)});
    const std::shared_ptr<Object> sheets = getObject(*workbook, "WorkSheets");
    callMethod(*sheets, "Add"); // its result is not needed
    const std::shared_ptr<Object> sheet = getObject(*sheets, "Item", {int32_t(1)});
    const std::shared_ptr<Object> cells = getObject(*sheet, "Cells");

    for (const SheetField& f : fields)
        setCell(*cells, 1, f.column, f.name);
    const size_t n = pane.lineCount();
    std::string value;
    for (size_t i = 0; i < n; ++i) {
        if (i % 10 == 0 && progress)
            progress(i);
        const std::string_view line = pane.line(i);
        const auto row = static_cast<int32_t>(std::min<size_t>(i + 2, size_t(INT32_MAX)));
        int64_t position = 1;
        for (const SheetField& f : fields) {
            if (f.error)
                throw Error(*f.error);
            // The leading apostrophe makes the spreadsheet keep the cell as text, so 00120 does
            // not become 120.
            value.assign(1, '\'');
            value += trim(cut(line, position, f.width));
            // Widths 5 and 3 are cut at positions 1 and 6.
            position += f.width;
            setCell(*cells, row, f.column, value);
        }
    }

    // Otherwise saving could wait on a question, such as replacing an existing file, in an
    // invisible window.
    putProperty(*application, "DisplayAlerts", false);
    const std::shared_ptr<Object> savedBooks = getObject(*application, "Workbooks");
    const std::shared_ptr<Object> saved = getObject(*savedBooks, "Item", {int32_t(1)});
    callMethod(*saved, "SaveAs", {path});
    callMethod(*workbook, "Close");
    callMethod(*application, "Quit");
}

} // namespace lindrel

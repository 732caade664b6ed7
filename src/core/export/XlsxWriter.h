// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

class ByteSink;

// Writes a workbook (an .xlsx file: Office Open XML parts in a zip) of sheets
// named "Sheet1", "Sheet2" and so on, holding text, number and truth-value
// cells; a number cell may be shown in a number format of its own. Each sheet
// is written from the top: a cell goes to the sheet's last row or a later
// one, and within a row the columns come in any order (a second value for a
// cell replaces the first). A sheet's XML goes to a temporary file of its own
// as its cells come; save() deflates it in ranges on the core's threads and
// packs every part into the zip. The temporary files are unlinked as soon as
// they are made, so nothing is left behind.
class XlsxWriter {
  public:
    static constexpr uint32_t kRows = 1048576;
    static constexpr uint32_t kColumns = 16384;
    // The most characters a text cell holds.
    static constexpr size_t kMaxTextLength = 32767;

    // The temporary files go to `tempFolder`.
    explicit XlsxWriter(std::string tempFolder);
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter&) = delete;
    XlsxWriter& operator=(const XlsxWriter&) = delete;

    // Adds a sheet, the next index (from 0); false, with no sheet added, when
    // its temporary file cannot be made.
    bool addSheet();

    // Row and column from 0, within kRows and kColumns; `row` at or after
    // the last row written to the sheet. A text is valid UTF-8: an empty one
    // writes nothing, and one of more than kMaxTextLength characters is not
    // written and answers false. A number is finite, shown in the number
    // format of `style` (see numberStyle).
    bool writeText(size_t sheet, uint32_t row, uint32_t column, std::string_view utf8);
    void writeNumber(size_t sheet, uint32_t row, uint32_t column, double value, uint32_t style = 0);
    void writeBoolean(size_t sheet, uint32_t row, uint32_t column, bool value);

    // The style of number cells shown in `format`, a number format code in
    // UTF-8 without control characters ("0.00", "#,##0"), made the first
    // time it is asked for; 0, the default style, for "" and "General".
    // Without such a format the workbook has the default style alone.
    uint32_t numberStyle(std::string_view format);

    // Writes the workbook's zip to `out`; false when a sheet's temporary file
    // could not be written or read back. Throws what `out` throws. The
    // writer takes no more cells afterwards.
    bool save(ByteSink& out);

    // Test seam: entries and offsets from `bytes` on are written in the zip64
    // form (normally from 4 GiB). 0 writes every entry so; UINT64_MAX turns
    // the seam off.
    static void zip64FromForTesting(uint64_t bytes);

  private:
    struct Sheet;
    struct Cell {
        uint32_t column;
        size_t at; // where its XML starts in the row's pending text
    };
    // Starts the cell's XML in its sheet's row, after which the caller
    // writes the rest.
    void startCell(size_t sheet, uint32_t row, uint32_t column);
    static void endRow(Sheet& sheet);
    static bool flush(Sheet& sheet);

    std::string tempFolder_;
    std::vector<Sheet> sheets_;
    std::vector<std::string> numberFormats_; // of styles 1, 2 and so on
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "data/DataText.h"
#include "data/LineView.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "os/AtomicFile.h"
#include "text/Error.h"
#include "text/Text.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <random>

using namespace lindrel;
using lindrel::test::readFile;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// CODE (3), NAME (5), REMARK (blank width), QTY (2).
const RecordType kOrder{"Order",
                        "CODE",
                        "",
                        {{"CODE", "C", "3", "", ""},
                         {" NAME ", "C", "5", "", ""},
                         {"REMARK", "C", " ", "", ""},
                         {"QTY", "N", "2", "1", ""}}};

// Exports the bytes into memory with rt as the only record type and answers what was written. No
// LineChoice is given, so each line becomes a row.
std::string table(ExportFormat format, const std::string& bytes, const RecordType& rt = kOrder)
{
    const DataText text = DataText::fromBytes(bytes);
    StringSink sink;
    writeRecords(format, {LineView::whole(text), CheckedLayout::ofRecordTypes({rt})}, sink);
    return sink.text;
}

} // namespace

TEST(HtmlExport, writesTheBareTableByteForByte)
{
    // CODE takes bytes 1 to 3, NAME 4 to 8 and QTY 9 to 10: the blank width of REMARK takes no
    // bytes and gives no column. The title " NAME " keeps its blanks while values are trimmed, a
    // line that ends early gives &nbsp; cells, and "extra" lies past the last field and is
    // dropped.
    EXPECT_EQ(table(ExportFormat::Html, "001Ann  07\r\n002\r\n001Ann  07extra\r\n"),
              "<table border=1>\r\n"
              "<tr><td>CODE<td> NAME <td>QTY\r\n"
              "<tr><td>001<td>Ann<td>07\r\n"
              "<tr><td>002<td>&nbsp;<td>&nbsp;\r\n"
              "<tr><td>001<td>Ann<td>07\r\n"
              "</table>\r\n");
}

TEST(HtmlExport, escapesMarkupAndKeepsOtherBytes)
{
    // The widths 5 and 3 cut the line into a&b<\xe9 and >"x, which leaves the last quote out. The
    // byte E9 goes through unchanged, and the last line counts without a line end.
    const RecordType rt{"", "", "", {{"A&B", "C", "5", "", ""}, {"\"q\"", "C", "3", "", ""}}};
    EXPECT_EQ(table(ExportFormat::Html, "a&b<\xe9>\"x\"", rt),
              "<table border=1>\r\n<tr><td>A&amp;B<td>&quot;q&quot;\r\n"
              "<tr><td>a&amp;b&lt;\xe9<td>&gt;&quot;x\r\n</table>\r\n");
}

TEST(HtmlExport, edgeCases)
{
    // Without lines the table still has its title row and its closing tag.
    EXPECT_EQ(table(ExportFormat::Html, ""),
              "<table border=1>\r\n<tr><td>CODE<td> NAME <td>QTY\r\n</table>\r\n");
    // When no field has a width, the title row and both lines still give a <tr> each, with no cell
    // in it.
    const RecordType blanks{"", "", "", {{"A", "C", "", "", ""}, {"B", "C", " ", "", ""}}};
    EXPECT_EQ(table(ExportFormat::Html, "x\ny\n", blanks),
              "<table border=1>\r\n<tr>\r\n<tr>\r\n<tr>\r\n</table>\r\n");
    // The second field starts at byte 4997 of a 5000-byte line, so a cell far into a long line
    // must still be found; the 4996 blanks before it trim to an empty cell.
    const std::string longLine = std::string(4996, ' ') + "tail";
    const RecordType far{"", "", "", {{"Skip", "C", "4996", "", ""}, {"Tail", "C", "4", "", ""}}};
    EXPECT_EQ(table(ExportFormat::Html, longLine, far),
              "<table border=1>\r\n<tr><td>Skip<td>Tail\r\n<tr><td>&nbsp;<td>tail\r\n</table>\r\n");
}

TEST(TableExport, badWidthFailsBeforeTheFirstByteOnlyWhenThereAreLines)
{
    const RecordType bad{"", "", "", {{"A", "C", "1", "", ""}, {"B", "C", "x", "", ""}}};
    // With no line to cut, the width x goes unreported.
    EXPECT_NO_THROW(table(ExportFormat::Html, "", bad));
    for (ExportFormat format : {ExportFormat::Html, ExportFormat::Csv}) {
        const DataText text = DataText::fromBytes("ab\n");
        // The sink is declared outside the try block so that its contents can be checked after the
        // throw.
        StringSink sink;
        try {
            writeRecords(format, {LineView::whole(text), CheckedLayout::ofRecordTypes({bad})},
                         sink);
            FAIL() << "the export did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), "'x' is not a valid integer value");
        }
        EXPECT_EQ(sink.text, ""); // not even the header
    }
}

TEST(CsvExport, trimsAndQuotesOnlyWhereNeeded)
{
    const RecordType rt{
        "",
        "",
        "",
        {{" A,1 ", "C", "4", "", ""}, {"B", "C", "4", "", ""}, {"C", "C", "1", "", ""}}};
    // Unlike in HTML, the title is trimmed, and its comma then calls for quotes. The first line is
    // cut into " x  " and "a"b ", giving x and a quoted text with its inner quote doubled; the
    // third field starts past the line's end and is empty. Rows end in a bare LF even where the
    // data has CR LF.
    EXPECT_EQ(table(ExportFormat::Csv, " x  a\"b \n1,2 \r\n", rt), "\"A,1\",B,C\n"
                                                                   "x,\"a\"\"b\",\n"
                                                                   "\"1,2\",,\n");
}

TEST(TableExportFile, replacesTheTargetOnlyWhenComplete)
{
    TempDir dir;
    const std::string path = dir.file("out.html");
    writeFile(path, "old");
    const DataText text = DataText::fromBytes("001Ann  07\n");
    exportRecordsToFile(ExportFormat::Html,
                        {LineView::whole(text), CheckedLayout::ofRecordTypes({kOrder})}, path);
    // rfind with position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(readFile(path).rfind("<table border=1>\r\n", 0), 0u);

    // The old content is put back so that the failed export below has something to preserve.
    writeFile(path, "old");
    AtomicFile::failWritesAfterForTesting(5);
    EXPECT_THROW(
        exportRecordsToFile(ExportFormat::Html,
                            {LineView::whole(text), CheckedLayout::ofRecordTypes({kOrder})}, path),
        Error);
    // The limit is set through a static call and is not tied to one file, so it must be lifted
    // here or later writes would fail too.
    AtomicFile::failWritesAfterForTesting(SIZE_MAX);
    EXPECT_EQ(readFile(path), "old");

    // This export fails on the width, not on a write, because the text has a line to cut; the
    // target must survive that as well.
    const RecordType bad{"", "", "", {{"A", "C", "x", "", ""}}};
    EXPECT_THROW(exportRecordsToFile(ExportFormat::Csv,
                                     {LineView::whole(text), CheckedLayout::ofRecordTypes({bad})},
                                     path),
                 Error);
    EXPECT_EQ(readFile(path), "old");
    // One entry means that only out.html is left, with no temporary file beside it after the
    // failures.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                            std::filesystem::directory_iterator()),
              1);
}

// Every format tells a file that cannot be created: a missing folder, a
// folder in the file's place, a device. The tables in a plain box (of kind
// CannotCreateFile), the workbook in the error box.
TEST(TableExportFile, fileThatCannotBeCreated)
{
    TempDir dir;
    // Folders that bear the targets' own names, so that the path exists but cannot become a file.
    std::filesystem::create_directory(dir.file("folder.html"));
    std::filesystem::create_directory(dir.file("folder.xlsx"));
    const DataText text = DataText::fromBytes("x\n");
    const auto kOther = Error::Kind::Other;
    const auto kCannotCreate = Error::Kind::CannotCreateFile;
    struct Case {
        ExportFormat format;
        std::string path;
        std::string message;
        Error::Kind kind;
    };
    // Kept in a variable because the expected message repeats the whole path; the HTML and CSV
    // messages name no path.
    const std::string missing = dir.file("missing/a.jsonl");
    for (const Case& c : {
             Case{ExportFormat::Html, dir.file("missing/a.html"), "Error creating HTML file!",
                  kCannotCreate},
             Case{ExportFormat::Html, dir.file("folder.html"), "Error creating HTML file!",
                  kCannotCreate},
             Case{ExportFormat::Csv, dir.file("missing/a.csv"), "Error creating CSV file!",
                  kCannotCreate},
             Case{ExportFormat::JsonLines, missing, "Unable to write to " + missing, kCannotCreate},
             Case{ExportFormat::Xlsx, dir.file("folder.xlsx"),
                  "Unable to write to " + dir.file("folder.xlsx"), kOther},
             Case{ExportFormat::Xlsx, "/dev/full", "Unable to write to /dev/full", kOther},
         }) {
        try {
            // The widths of kOrder are valid and the text has a line, so the target is all that
            // can make this fail.
            exportRecordsToFile(
                c.format, {LineView::whole(text), CheckedLayout::ofRecordTypes({kOrder})}, c.path);
            FAIL() << c.path;
        } catch (const Error& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
            EXPECT_EQ(e.kind(), c.kind) << c.path;
        }
        // The file that cannot be created is refused, not thrown.
        const Expected<bool> refused = tryExportRecordsToFile(
            c.format, {LineView::whole(text), CheckedLayout::ofRecordTypes({kOrder})}, c.path);
        // ASSERT ends the test here if the export succeeded, since the lines below read a refusal
        // that would not exist.
        ASSERT_FALSE(refused) << c.path;
        EXPECT_EQ(refused.refusal().message, c.message);
        EXPECT_EQ(refused.refusal().kind, c.kind) << c.path;
    }
    // The failed export must not leave a temporary file inside the folder either.
    EXPECT_TRUE(std::filesystem::is_empty(dir.file("folder.xlsx")));
}

namespace {

// The rows as the fields describe them, one value at a time: the rule that the
// export's own cell finding must keep to.
std::string expectedTable(ExportFormat format, const std::vector<std::string>& lines,
                          const RecordType& rt)
{
    // Builds the whole output by plain concatenation, with no search for marks. Names go out as
    // they are, so callers must use names that need no trimming, quotes or escapes; blank widths,
    // which the export leaves out, get no special treatment here.
    const bool html = format == ExportFormat::Html;
    std::string out = html ? "<table border=1>\r\n<tr>" : "";
    for (size_t j = 0; j < rt.fields.size(); ++j) {
        if (html)
            out += "<td>";
        else if (j > 0)
            out += ',';
        out += rt.fields[j].name;
    }
    out += html ? "\r\n" : "\n";
    for (const std::string& line : lines) {
        if (html)
            out += "<tr>";
        // Positions count from 1, as cut expects them.
        int64_t position = 1;
        for (size_t j = 0; j < rt.fields.size(); ++j) {
            const int64_t width = toInt(rt.fields[j].width);
            const std::string_view value = trim(cut(line, position, width));
            // The position moves by the width even when that is zero or negative, so a later field
            // can read bytes again or start before the line.
            position += width;
            if (html) {
                out += "<td>";
                if (value.empty())
                    out += "&nbsp;";
                else
                    appendHtml(out, value);
            } else {
                if (j > 0)
                    out += ',';
                appendCsv(out, value);
            }
        }
        out += html ? "\r\n" : "\n";
    }
    if (html)
        out += "</table>\r\n";
    return out;
}

} // namespace

TEST(TableExport, cellsAreFoundWhereverTheyLieInTheLine)
{
    // Lines of every length to 300 from bytes heavy in blanks and in the
    // characters that need quotes or escapes, cut by fields that cross the
    // marks' words, take nothing, step back or run past the line's end.
    std::mt19937 random(20261217);
    // The literal is split after \x1f because the letters a and b would otherwise be read as more
    // hex digits. The blanks at both ends make spaces frequent, and there is no CR or LF, so each
    // generated line stays one line.
    const std::string alphabet = std::string("  \t\x01 \x1f") + "ab,\"&<>\xe9\x80\xff\xa0" + "  ";
    std::vector<std::string> lines;
    std::string bytes;
    for (size_t length = 0; length <= 300; ++length) {
        std::string line;
        for (size_t i = 0; i < length; ++i)
            line += alphabet[random() % alphabet.size()];
        // Runs of spaces long enough to fill a word of marks.
        if (length > 100)
            line.replace(length / 3, 70, 70, ' ');
        // The same finished line goes to both sides: lines feeds expectedTable, bytes feeds the
        // export.
        lines.push_back(line);
        bytes += line + "\n";
    }
    // Makes a record type from widths alone. The names F0, F1 and so on need no quotes or escapes,
    // which expectedTable relies on.
    auto fields = [](std::initializer_list<const char*> widths) {
        RecordType rt;
        for (const char* w : widths) {
            std::string name = "F";
            name += std::to_string(rt.fields.size());
            rt.fields.push_back({name, "C", w, "", ""});
        }
        return rt;
    };
    const DataText text = DataText::fromBytes(bytes);
    // In the third set the fields start at 1, 6, 6, 3, 13, 213 and -37: the width -3 steps back
    // from 6 to 3, so the next field reads bytes 3 to 12 again, and -250 puts the last field
    // before the line's start.
    for (const RecordType& rt :
         {fields({"1", "8", "30", "12", "8", "20", "41"}), fields({"70", "3", "100", "64", "1"}),
          fields({"5", "0", "-3", "10", "200", "-250", "17"})}) {
        for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Html}) {
            StringSink sink;
            writeRecords(format, {LineView::whole(text), CheckedLayout::ofRecordTypes({rt})}, sink);
            EXPECT_EQ(sink.text, expectedTable(format, lines, rt))
                << rt.fields.size() << " fields, "
                << (format == ExportFormat::Html ? "HTML" : "CSV");
        }
    }
}

TEST(TableExport, aChoiceOfLinesWritesWhatThePaneOfTheRecordTypeWrites)
{
    const std::vector<RecordType> types = {
        {"Header", "CODE", "H", {{"CODE", "C", "1", "", ""}, {"TITLE", "C", "4", "", ""}}},
        {"Order", "CODE", "0", {{"CODE", "C", "1", "", ""}, {"QTY", "C", "x", "", ""}}},
        kOrder};
    // By their CODE, the lines starting with H go to type 0 and those starting with 0 to type 1.
    // The line with Eve has a blank CODE, which equals the empty condition value of kOrder, type
    // 2.
    const CheckedLayout checkedLayout = CheckedLayout::ofRecordTypes(types);
    const RecordClassifier classifier(checkedLayout);
    const DataText text =
        DataText::fromBytes("HTEST\r\n001Ann  07\r\nZ\r\n   Eve  03\r\n002Bob  11\r\nH\r\n");
    const LineView all = LineView::whole(text);
    for (ExportFormat format : {ExportFormat::Csv, ExportFormat::Html}) {
        // Type 1 is left out because its width x makes an export of its lines throw; it is tried
        // on its own below.
        for (int type : {0, 2}) {
            StringSink chosen, ofType;
            const auto k = static_cast<size_t>(type);
            // One export picks the lines while it writes, the other gets a view that already holds
            // only the type's lines; the output must be the same.
            writeRecords(format, {all, checkedLayout, k, LineChoice{&classifier, type}}, chosen);
            writeRecords(format, {LineView::ofRecordType(text, classifier, type), checkedLayout, k},
                         ofType);
            EXPECT_EQ(chosen.text, ofType.text) << type;
            // Guards against two outputs that agree only because both lack the type's rows.
            EXPECT_NE(chosen.text.find(type == 0 ? "TEST" : "Eve"), std::string::npos);
        }
        // A width that is not a whole number fails only when a line is taken.
        StringSink none, header;
        const DataText headerOnly = DataText::fromBytes("HTEST\r\n");
        const DataText empty = DataText::fromBytes("");
        // There is a line, but it belongs to type 0, so nothing is cut with type 1's widths and
        // the output equals that of an empty file.
        writeRecords(format,
                     {LineView::whole(headerOnly), checkedLayout, 1, LineChoice{&classifier, 1}},
                     none);
        writeRecords(format, {LineView::whole(empty), checkedLayout, 1}, header);
        EXPECT_EQ(none.text, header.text);
        StringSink some;
        EXPECT_THROW(
            writeRecords(format, {all, checkedLayout, 1, LineChoice{&classifier, 1}}, some), Error);
        // The first line is not of type 1, yet not even the titles are written before the error.
        EXPECT_EQ(some.text, "");
    }
}

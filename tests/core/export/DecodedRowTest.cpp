// SPDX-License-Identifier: Apache-2.0
// CSV and HTML rows of decoded records: quotes, escapes, blanks, invalid data
// and records cut short, for fields the row writer reads itself and for
// fields it leaves to the decoder.
#include "data/DataText.h"
#include "data/LineView.h"
#include "export/ByteSink.h"
#include "export/TableExport.h"
#include "layout/IniFile.h"
#include "layout/LayoutFile.h"
#include "mainframe/CheckedLayout.h"

#include <gtest/gtest.h>

using namespace lindrel;
using namespace std::string_literals;

namespace {

struct Field {
    const char* name;
    const char* type;
    const char* width;
    const char* decimals;
    const char* picture;
};

// A layout of one record type of F records.
Layout fixedLayout(const char* encoding, int recordLength, const std::vector<Field>& fields)
{
    std::string t = "[Master]\r\nLayoutTitle=T\r\nLayoutDescription=\r\nDefaultDataFile=\r\n";
    if (*encoding)
        t += "Encoding="s + encoding + "\r\n";
    t += "RecordFormat=F\r\nRecordLength=" + std::to_string(recordLength) +
         "\r\nRecordTypeCount=1\r\nRecordType001-Description=R\r\n"
         "RecordType001-ConditionField=\r\nRecordType001-ConditionValue=\r\n"
         "RecordType001-FieldCount=" +
         std::to_string(fields.size()) + "\r\n";
    for (size_t j = 0; j < fields.size(); ++j) {
        const std::string f = "RecordType001-Field00" + std::to_string(j + 1);
        const Field& r = fields[j];
        t += f + "-Name=" + r.name + "\r\n" + f + "-Type=" + r.type + "\r\n" + f +
             "-Size=" + r.width + "\r\n" + f + "-Dec=" + r.decimals + "\r\n" + f + "-Obs=\r\n";
        if (*r.picture)
            t += f + "-Picture=" + r.picture + "\r\n";
    }
    return readLayout(IniFile::fromText(t)).layout;
}

std::string exported(ExportFormat format, const Layout& layout, const std::string& bytes)
{
    const CheckedLayout decoder = CheckedLayout::check(layout).take();
    const DataText text = DataText::fromBytes(bytes, decoder.framing());
    StringSink sink;
    writeRecords(format, {LineView::whole(text), decoder}, sink);
    return sink.text;
}

// cp037: text with a comma, a quote and HTML's special characters; a zoned
// number with a letter; a packed number; an edited picture and an N field
// without a picture (both left to the decoder); a short last record.
const std::vector<Field> kHostFields = {{"NAME", "", "", "", "X(8)"},
                                        {"QTY", "", "", "", "9(3)"},
                                        {"AMT", "", "", "", "S9(3)V99 COMP-3"},
                                        {"PRICE", "", "", "", "ZZ9.99"},
                                        {"NOTE", "C", "4", "", ""},
                                        {"VAL", "N", "3", "1", ""}};
const std::string kHostRecords =
    "\xC1\x6B\xC2\x40\x40\x40\x40\x40"
    "\xF0\xF4\xF2\x12\x34\x5D\x40\xF1\xF2\x4B\xF5\xF0\xE7\x7F\xE8\x40\xF1\xF2\xF3"
    "\x40\x40\x40\x40\x40\x40\x40\x40\xF1\xC1\xF3\x00\x00\x1C\x40\x40\x40\x40\x40\x40"
    "\x4C\x50\x6E\x40\x40\xF5\x40"
    "\x71\xC2\xC3"s;

// No code page: a text picture's field partly past the end of its record is
// empty, a field without a picture is cut; ASCII overpunch.
const std::vector<Field> kTextFields = {
    {"NOTE", "C", "4", "", ""}, {"CODE", "", "", "", "X(4)"}, {"N", "", "", "", "S9(2)"}};
const std::string kTextRecords = "a,\"b<x> 1}  z \x01y    abcdef"s;

TEST(DecodedRow, csvQuotesAndHtmlEscapesDecodedText)
{
    struct Case {
        ExportFormat format;
        bool host;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {ExportFormat::Csv, true,
         "NAME,QTY,AMT,PRICE,NOTE,VAL\n\"A,B\",42,-123.45,12.50,\"X\"\"Y\",12.3\n"
         ",,0.01,,<&>,5\n\xC3\x89"
         "BC,,,,,\n"},
        {ExportFormat::Html, true,
         "<meta charset=\"utf-8\">\r\n<table border=1>\r\n"
         "<tr><td>NAME<td>QTY<td>AMT<td>PRICE<td>NOTE<td>VAL\r\n"
         "<tr><td>A,B<td>42<td>-123.45<td>12.50<td>X&quot;Y<td>12.3\r\n"
         "<tr><td>&nbsp;<td>&nbsp;<td>0.01<td>&nbsp;<td>&lt;&amp;&gt;<td>5\r\n"
         "<tr><td>\xC3\x89"
         "BC<td>&nbsp;<td>&nbsp;<td>&nbsp;<td>&nbsp;<td>&nbsp;\r\n"
         "</table>\r\n"},
        {ExportFormat::Csv, false, "NOTE,CODE,N\n\"a,\"\"b\",<x>,-10\nz,y,\nabcd,,\n"},
        {ExportFormat::Html, false,
         "<table border=1>\r\n<tr><td>NOTE<td>CODE<td>N\r\n"
         "<tr><td>a,&quot;b<td>&lt;x&gt;<td>-10\r\n<tr><td>z<td>y<td>&nbsp;\r\n"
         "<tr><td>abcd<td>&nbsp;<td>&nbsp;\r\n</table>\r\n"},
    };
    for (const Case& c : cases) {
        const Layout layout =
            c.host ? fixedLayout("cp037", 27, kHostFields) : fixedLayout("", 10, kTextFields);
        EXPECT_EQ(exported(c.format, layout, c.host ? kHostRecords : kTextRecords), c.expected)
            << (c.host ? "cp037 " : "text ") << (c.format == ExportFormat::Csv ? "CSV" : "HTML");
    }
}

// Text longer than eight bytes: an accented letter (two bytes of UTF-8) at
// the start or the end, and a quote or a comma past the first eight bytes.
TEST(DecodedRow, longTextWithWideLettersIsQuotedWhole)
{
    const Layout layout = fixedLayout("cp037", 12, {{"F", "", "", "", "X(12)"}});
    const std::string records = "\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\x7F\xC9\xD1\x71"
                                "\x71\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8\xC9\x40\x40"
                                "\xC1\xC1\xC1\xC1\xC1\xC1\xC1\xC1\x6B\x40\x40\x40"s;
    EXPECT_EQ(exported(ExportFormat::Csv, layout, records),
              "F\n\"ABCDEFGH\"\"IJ\xC3\x89\"\n\xC3\x89"
              "ABCDEFGHI\n\"AAAAAAAA,\"\n");
}

} // namespace

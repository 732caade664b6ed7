// SPDX-License-Identifier: Apache-2.0
// The copybooks that lindrel-cli writes, checked by a COBOL compiler: GnuCOBOL
// compiles programs that COPY them and read data files, and what the programs
// DISPLAY is compared with what Lindrel reads. Skipped where cobc is missing.
#include "cli/CliRun.h"

#include <gtest/gtest.h>
#include <regex>
#include <sstream>

using lindrel::test::cli;
using lindrel::test::CliRun;
using lindrel::test::quote;
using lindrel::test::readFile;
using lindrel::test::run;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// Just the exit status counts, since the shell's output goes to /dev/null. The tests ask this
// first and skip themselves on false.
bool haveCobc()
{
    return std::system("command -v cobc >/dev/null 2>&1") == 0;
}

// Text that ends in a newline gives no empty last element, and empty text gives an empty vector,
// while a blank line in the middle stays as an empty string. The tests rely on this when they
// count and index values.
std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// A fixed-form program that reads FILE (ORGANIZATION `organization`) with its
// record laid out by COPYBOOK, and DISPLAYs `fields` of each record, one a
// line. With `moves`, it writes the file instead: each group of MOVE
// statements makes one `record`, whose fields it also DISPLAYs.
std::string program(const std::string& copybook, const std::string& organization,
                    const std::vector<std::string>& fields,
                    const std::vector<std::vector<std::string>>& moves = {},
                    const std::string& record = {})
{
    // An empty `moves` makes a reading program; `record` is used just when writing.
    const bool writing = !moves.empty();
    // Seven blanks put the headers and the COPY in column 8 and eleven put statements in column
    // 12, where fixed form wants them. The COPY follows the FD, so the copybook must supply the 01
    // record itself. "data.bin" has no folder, so the program must run where that file is.
    std::string p = "       IDENTIFICATION DIVISION.\n"
                    "       PROGRAM-ID. CHECK.\n"
                    "       ENVIRONMENT DIVISION.\n"
                    "       INPUT-OUTPUT SECTION.\n"
                    "       FILE-CONTROL.\n"
                    "           SELECT DATA-FILE ASSIGN TO \"data.bin\"\n"
                    "               ORGANIZATION IS " +
                    organization +
                    ".\n"
                    "       DATA DIVISION.\n"
                    "       FILE SECTION.\n"
                    "       FD  DATA-FILE.\n"
                    "       COPY \"" +
                    copybook +
                    "\".\n"
                    "       WORKING-STORAGE SECTION.\n"
                    "       01  WS-EOF PIC X VALUE 'N'.\n"
                    "       PROCEDURE DIVISION.\n";
    // One DISPLAY for each field puts one value on a line, so value i of the output belongs to
    // fields[i % fields.size()].
    std::string display;
    for (const std::string& f : fields)
        display += "           DISPLAY " + f + "\n";
    if (writing) {
        p += "           OPEN OUTPUT DATA-FILE\n";
        for (const std::vector<std::string>& statements : moves) {
            for (const std::string& m : statements)
                p += "           " + m + "\n";
            p += "           WRITE " + record + "\n" + display;
        }
    } else {
        // The DISPLAYs sit under NOT AT END, so the READ that meets the end of the file shows
        // nothing: 3 records of 5 fields give 15 lines. They carry no period, since one would end
        // the READ and the PERFORM around it too early.
        p += "           OPEN INPUT DATA-FILE\n"
             "           PERFORM UNTIL WS-EOF = 'Y'\n"
             "             READ DATA-FILE\n"
             "               AT END MOVE 'Y' TO WS-EOF\n"
             "               NOT AT END\n" +
             display +
             "             END-READ\n"
             "           END-PERFORM\n";
    }
    p += "           CLOSE DATA-FILE\n"
         "           STOP RUN.\n";
    return p;
}

// Compiles and runs a program in `dir`; its standard output.
std::string compileAndRun(const TempDir& dir, const std::string& name, const std::string& source,
                          const std::string& flags = {})
{
    writeFile(dir.file(name + ".cob"), source);
    // -x builds a program that can be run, -I . finds the copybook in `dir`, and
    // -fbinary-size=2-4-8 gives COMP fields 2, 4 or 8 bytes: S9(4) takes 2, S9(9) 4 and S9(12) 8.
    // Another binary size would shift the fields behind a COMP one.
    const CliRun built = run(dir, "cd " + quote(dir.path()) + " && cobc -x -fbinary-size=2-4-8 " +
                                      flags + " -I . -o " + name + " " + name + ".cob");
    // EXPECT and not ASSERT, which needs a function returning void. The source is printed so that
    // cobc's messages can be read against it.
    EXPECT_EQ(built.status, 0) << built.err << source;
    const CliRun ran = run(dir, "cd " + quote(dir.path()) + " && ./" + name);
    EXPECT_EQ(ran.status, 0) << ran.err;
    return ran.out;
}

// The values of `lindrel-cli show`: the third column of its field rows, but
// for FILLER.
std::vector<std::string> shownValues(const std::string& out)
{
    std::vector<std::string> values;
    for (const std::string& line : linesOf(out)) {
        // `second` is npos where a line has fewer than two tabs, and the condition below then
        // drops the line before it takes a substr. The name in the second column ends in a colon,
        // which is why the comparison is with "FILLER:".
        const size_t tab = line.find('\t');
        const size_t second = tab == std::string::npos ? tab : line.find('\t', tab + 1);
        // A COBOL program cannot DISPLAY a FILLER.
        if (second != std::string::npos && line.substr(tab + 1, second - tab - 1) != "FILLER:")
            values.push_back(line.substr(second + 1));
    }
    return values;
}

// The level-05 names of a copybook that lindrel-cli wrote.
std::vector<std::string> fieldNames(const std::string& copybook)
{
    std::vector<std::string> names;
    // Eleven blanks, 05, two blanks, a name and a blank. Entries at level 10 fall out, and so does
    // a group whose name is followed at once by its period; "05  QTY OCCURS 2 TIMES" counts as one
    // name.
    const std::regex entry("^           05  ([A-Z0-9-]+) ");
    for (const std::string& line : linesOf(copybook)) {
        std::smatch m;
        if (std::regex_search(line, m, entry))
            names.push_back(m[1]);
    }
    return names;
}

// A number as COBOL DISPLAYs it ("-0012345.67", "+007") written as Lindrel
// writes numbers: no plus sign, no leading zeros but one before the point.
std::string plainNumber(std::string text)
{
    // The sign comes off first, so that the zeros behind it can be found, and goes back last.
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.erase(0, 1);
    }
    // A text of zeros alone is erased whole: "000" becomes empty and then "0". "-000.0005" loses
    // the three zeros before the point, gets one back and ends as "-0.0005".
    const size_t digits = text.find_first_not_of('0');
    text.erase(0, digits == std::string::npos ? text.size() : digits);
    if (text.empty() || text[0] == '.')
        text.insert(0, "0");
    // The minus returns where a digit from 1 to 9 is left, so "-000.00" ends as "0.00". Decimals
    // stay as they are, trailing zeros too.
    if (negative && text.find_first_of("123456789") != std::string::npos)
        text.insert(0, "-");
    return text;
}

} // namespace

// A layout of text lines, written as a copybook: a COBOL program that reads
// the lines through it DISPLAYs what lindrel-cli show shows.
TEST(CobolCompile, aTextLayoutWrittenAsACopybookReadsTheLinesAsLindrelDoes)
{
    if (!haveCobc())
        GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
    TempDir dir;
    const std::string layout = dir.file("orders.ldf");
    // Fields of 1, 3, 10, 5 and 8 characters make lines of 27. The last two digits of Amount are
    // decimals, with no point in the text.
    writeFile(layout,
              "[Master]\r\nLayoutTitle=Orders\r\nRecordTypeCount=1\r\n"
              "RecordType001-Description=Order line\r\nRecordType001-FieldCount=5\r\n"
              "RecordType001-Field001-Name=Kind\r\nRecordType001-Field001-Type=C\r\n"
              "RecordType001-Field001-Size=1\r\n"
              "RecordType001-Field002-Name=Id\r\nRecordType001-Field002-Type=N\r\n"
              "RecordType001-Field002-Size=3\r\n"
              "RecordType001-Field003-Name=Customer name\r\nRecordType001-Field003-Type=C\r\n"
              "RecordType001-Field003-Size=10\r\n"
              "RecordType001-Field004-Name=Amount\r\nRecordType001-Field004-Type=N\r\n"
              "RecordType001-Field004-Size=5\r\nRecordType001-Field004-Dec=2\r\n"
              "RecordType001-Field005-Name=Date\r\nRecordType001-Field005-Type=D\r\n"
              "RecordType001-Field005-Size=8\r\n");
    // The first line splits into "D", "001", "ACME LTD  ", "00123" and "20241231". The blanks that
    // fill the name to 10 characters matter: one too few would shift the amount and the date.
    const std::string data = "D001ACME LTD  0012320241231\n"
                             "D002Bolt & Co 9999920250101\n"
                             "D003x         0000019991231\n";
    writeFile(dir.file("data.bin"), data);
    const CliRun written = cli(dir, "layout " + quote(layout) + " --cobol");
    ASSERT_EQ(written.status, 0) << written.err;
    writeFile(dir.file("orders.cpy"), written.out);
    // ID and DATE are reserved words in COBOL and come out with -FIELD added; the blank in
    // "Customer name" becomes a hyphen. The program below DISPLAYs these names, so a wrong list
    // stops the test here.
    const std::vector<std::string> names = fieldNames(written.out);
    ASSERT_EQ(names, (std::vector<std::string>{"KIND", "ID-FIELD", "CUSTOMER-NAME", "AMOUNT",
                                               "DATE-FIELD"}));

    // LINE SEQUENTIAL takes the newline as the end of a record, as the text lines need.
    const std::vector<std::string> displayed =
        linesOf(compileAndRun(dir, "reader", program("orders.cpy", "LINE SEQUENTIAL", names)));
    std::vector<std::string> shown;
    // --line counts from 1. The values are gathered record by record, the order in which the
    // program DISPLAYs them.
    for (int n = 1; n <= 3; ++n) {
        const CliRun r = cli(dir, "show " + quote(layout) + " " + quote(dir.file("data.bin")) +
                                      " --line " + std::to_string(n));
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& v : shownValues(r.out))
            shown.push_back(v);
    }
    EXPECT_EQ(displayed, shown);
    // Index 3 is Amount of the first line: 00123 with 2 decimals is 001.23, leading zeros kept.
    // The fixed value would also catch both sides placing the point wrongly in the same way.
    EXPECT_EQ(displayed[3], "001.23");
}

// Records written by a COBOL program through a copybook are read back by a
// second program through the copybook that lindrel-cli makes of the first:
// copybook -> layout -> copybook keeps every byte in its place.
TEST(CobolCompile, recordsWrittenThroughACopybookReadBackThroughTheOneLindrelWrites)
{
    if (!haveCobc())
        GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
    TempDir dir;
    // The fields take 5 and 12 bytes of characters, 5 packed (9 digits and a sign), 2 and 8
    // binary, 7 zoned, 4 with a sign byte, three items of 2 + 2, and 4 of FILLER: 59 bytes. A
    // wrong size would shift the fields behind it and the records that follow.
    writeFile(dir.file("orig.cpy"),
              "       01  SAMPLE-REC.\n"
              "           05  S-ID          PIC 9(5).\n"
              "           05  S-NAME        PIC X(12).\n"
              "           05  S-AMOUNT      PIC S9(7)V99 COMP-3.\n"
              "           05  S-COUNT       PIC S9(4) COMP.\n"
              "           05  S-BIG         PIC S9(12) COMP.\n"
              "           05  S-RATE        PIC S9(3)V9(4).\n"
              "           05  S-DELTA       PIC S9(3) SIGN LEADING SEPARATE.\n"
              "           05  S-ITEMS OCCURS 3.\n"
              "               10  S-CODE    PIC X(2).\n"
              "               10  S-QTY     PIC 9(3) COMP-3.\n"
              "           05  FILLER        PIC X(4).\n");
    // Both programs use these names, so the copybook written back must hold tables again:
    // S-CODE(1) compiles against an OCCURS and not against separate fields.
    const std::vector<std::string> fields{
        "S-ID",      "S-NAME",   "S-AMOUNT",  "S-COUNT",  "S-BIG",     "S-RATE",  "S-DELTA",
        "S-CODE(1)", "S-QTY(1)", "S-CODE(2)", "S-QTY(2)", "S-CODE(3)", "S-QTY(3)"};
    // MOVE SPACES comes first, so that FILLER holds known bytes. The first record has small and
    // negative values, such as -0.0005 in S-RATE; the second fills fields to their last digit,
    // such as 9999999.99 in S9(7)V99.
    const std::vector<std::vector<std::string>> moves{
        {"MOVE SPACES TO SAMPLE-REC", "MOVE 42 TO S-ID", "MOVE 'JOSE Z' TO S-NAME",
         "MOVE -12345.67 TO S-AMOUNT", "MOVE -2 TO S-COUNT", "MOVE 123456789012 TO S-BIG",
         "MOVE -0.0005 TO S-RATE", "MOVE -7 TO S-DELTA", "MOVE 'AB' TO S-CODE(1)",
         "MOVE 1 TO S-QTY(1)", "MOVE 'CD' TO S-CODE(2)", "MOVE 22 TO S-QTY(2)",
         "MOVE 'EF' TO S-CODE(3)", "MOVE 333 TO S-QTY(3)"},
        {"MOVE SPACES TO SAMPLE-REC", "MOVE 99999 TO S-ID", "MOVE 'LAST ONE' TO S-NAME",
         "MOVE 9999999.99 TO S-AMOUNT", "MOVE 9999 TO S-COUNT", "MOVE -999999999999 TO S-BIG",
         "MOVE 999.9999 TO S-RATE", "MOVE 999 TO S-DELTA", "MOVE 'X' TO S-CODE(1)",
         "MOVE 0 TO S-QTY(1)", "MOVE SPACES TO S-CODE(2)", "MOVE 999 TO S-QTY(2)",
         "MOVE '9' TO S-CODE(3)", "MOVE 5 TO S-QTY(3)"}};
    // The writer must run before the steps below: it leaves data.bin in `dir` for the reader and
    // for show, and its output is what they are compared with.
    const std::vector<std::string> expected = linesOf(compileAndRun(
        dir, "writer", program("orig.cpy", "SEQUENTIAL", fields, moves, "SAMPLE-REC")));
    // 7 single fields and 2 in each of 3 items make the 13. The loop further down finds a value's
    // field by its index, which needs this count to hold.
    ASSERT_EQ(expected.size(), 26u) << "the writer DISPLAYs 13 fields of 2 records";

    const std::string layout = dir.file("sample.ldf");
    // latin1, because the writer is compiled without an EBCDIC option and its text and digits are
    // ASCII. This copybook gives no cause for a note, so standard error must stay empty.
    const CliRun imported = cli(dir, "copybook " + quote(dir.file("orig.cpy")) +
                                         " --encoding latin1 -o " + quote(layout));
    ASSERT_EQ(imported.status, 0) << imported.err;
    EXPECT_EQ(imported.err, "");
    const CliRun back = cli(dir, "layout " + quote(layout) + " --cobol");
    ASSERT_EQ(back.status, 0) << back.err;
    writeFile(dir.file("back.cpy"), back.out);
    // Reads the first program's data.bin with the places of the fields taken from back.cpy.
    const std::string read =
        compileAndRun(dir, "reader", program("back.cpy", "SEQUENTIAL", fields));
    EXPECT_EQ(linesOf(read), expected) << back.out;

    // lindrel-cli show decodes the same values from both records. COBOL
    // DISPLAYs a number with all its digits and a sign ("-0012345.67",
    // "+123456789012"), Lindrel as the shortest decimal text ("-12345.67").
    std::vector<std::string> shown;
    for (int n = 1; n <= 2; ++n) {
        const CliRun r = cli(dir, "show " + quote(layout) + " " + quote(dir.file("data.bin")) +
                                      " --line " + std::to_string(n));
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& v : shownValues(r.out))
            shown.push_back(v);
    }
    std::vector<std::string> displayed;
    for (size_t i = 0; i < expected.size(); ++i) {
        const std::string& field = fields[i % fields.size()];
        // Text is compared with the blanks that fill it: 'X' in S-CODE(1) is "X ". Numbers go
        // through plainNumber, so -7 in S-DELTA, DISPLAYed as "-007", becomes "-7".
        const bool text = field == "S-NAME" || field.rfind("S-CODE", 0) == 0;
        displayed.push_back(text ? expected[i] : plainNumber(expected[i]));
    }
    EXPECT_EQ(shown, displayed);

    // And the copybook that Lindrel wrote reads back to the same layout.
    const std::string again = dir.file("again.ldf");
    ASSERT_EQ(cli(dir, "copybook " + quote(dir.file("back.cpy")) + " --encoding latin1 -o " +
                           quote(again))
                  .status,
              0);
    // Keeps the lines of the fields, such as RecordType001-Field001-Name, and of their count.
    // Other lines may differ: without --title the title comes from the copybook's file name, here
    // orig and back.
    auto keys = [](const std::string& path) {
        std::string kept;
        for (const std::string& line : linesOf(readFile(path))) {
            if (line.find("-Field") != std::string::npos)
                kept += line + "\n";
        }
        return kept;
    };
    EXPECT_EQ(keys(again), keys(layout));
}

// Records that lindrel-cli import and generate write are read by a COBOL
// program compiled for host data: every field it DISPLAYs is the value that
// went in, as lindrel-cli export gives it back.
TEST(CobolCompile, recordsThatImportAndGenerateWriteReadAsTheirValues)
{
    if (!haveCobc())
        GTEST_SKIP() << "cobc (GnuCOBOL) is not installed";
    TempDir dir;
    const std::string layout = dir.file("host.ldf");
    // Name, picture and size: the copybook is written from the sizes.
    const char* rows[][3] = {{"NAME", "X(10)", "10"},
                             {"QTY", "9(3)", "3"},
                             {"AMOUNT", "S9(5)V99", "7"},
                             {"PRICE", "S9(5)V99 COMP-3", "4"},
                             {"COUNT", "S9(4) COMP", "2"},
                             {"TOTAL", "S9(9) COMP", "4"},
                             {"RATE", "S9(3)V99 SIGN LEADING SEPARATE", "6"},
                             {"LEAD", "S9(3) SIGN LEADING", "3"},
                             {"EDITED", "-ZZ9.99", "7"}};
    // Sizes are bytes and must agree with the pictures: S9(5)V99 takes 7 as digits but 4 as
    // COMP-3, two digits to a byte with the sign as the eighth half. SIGN LEADING SEPARATE adds a
    // byte to its 5 digits. FieldCount must equal the number of rows.
    std::string text = "[Master]\r\nRecordFormat=F\r\nRecordTypeCount=1\r\n"
                       "RecordType001-Description=Sale\r\nRecordType001-FieldCount=9\r\n";
    // The fixed "00" gives three-digit numbers for up to nine rows; a tenth would become
    // Field0010. Row 0, NAME, is the text field.
    for (size_t j = 0; j < std::size(rows); ++j) {
        const std::string f = "RecordType001-Field00" + std::to_string(j + 1);
        text += f + "-Name=" + rows[j][0] + "\r\n" + f + "-Picture=" + rows[j][1] + "\r\n" + f +
                "-Size=" + rows[j][2] + "\r\n" + f + "-Type=" + (j == 0 ? "C" : "N") + "\r\n";
    }
    writeFile(layout, text);
    const CliRun copybook = cli(dir, "layout " + quote(layout) + " --cobol");
    ASSERT_EQ(copybook.status, 0) << copybook.err;
    writeFile(dir.file("sale.cpy"), copybook.out);
    const std::vector<std::string> names = fieldNames(copybook.out);
    // This count is used below to cut off the header and to tell NAME from the numbers, so it must
    // be right before going on.
    ASSERT_EQ(names.size(), std::size(rows));
    writeFile(dir.file("in.csv"), "NAME,QTY,AMOUNT,PRICE,COUNT,TOTAL,RATE,LEAD,EDITED\n"
                                  "ACME,42,-123.45,99999.99,-2,123456789,-1.5,-7,-1.5\n"
                                  "Bolt & Co,0,0.01,-0.5,9999,-999999999,0,123,12.3\n");

    // Both ways write the same data.bin, so the second replaces the first: 2 records from the CSV,
    // then 20 generated from a fixed seed.
    const std::vector<std::string> ways = {"import " + quote(layout) + " " +
                                               quote(dir.file("in.csv")) + " --type 1",
                                           "generate " + quote(layout) + " --records 20 --seed 3"};
    for (const std::string& way : ways) {
        SCOPED_TRACE(way);
        ASSERT_EQ(cli(dir, way + " -o " + quote(dir.file("data.bin"))).status, 0);
        // -fsign=EBCDIC makes the program read the signs of AMOUNT and LEAD, which have no byte of
        // their own, from an overpunched digit: -123.45 is 001234N, where N is 5 with a minus.
        const std::vector<std::string> displayed = linesOf(compileAndRun(
            dir, "reader", program("sale.cpy", "SEQUENTIAL", names), "-fsign=EBCDIC"));
        const CliRun exported =
            cli(dir, "export " + quote(layout) + " " + quote(dir.file("data.bin")) +
                         " --type 1 --format csv");
        ASSERT_EQ(exported.status, 0) << exported.err;
        std::vector<std::string> values;
        // Splits at each comma and knows no quotes, so the values must hold neither. An empty cell
        // at the end of a line would be lost and put later values out of step.
        for (const std::string& line : linesOf(exported.out)) {
            std::istringstream cells(line);
            for (std::string cell; std::getline(cells, cell, ',');)
                values.push_back(cell);
        }
        values.erase(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(names.size()));
        std::vector<std::string> read;
        for (size_t i = 0; i < displayed.size(); ++i) {
            std::string value = displayed[i];
            if (i % names.size() == 0) {
                // DISPLAY fills NAME to 10 characters, and the export has no such blanks. For a
                // blank name find_last_not_of gives npos, npos + 1 is 0, and the whole text is
                // erased.
                value.erase(value.find_last_not_of(' ') + 1);
            } else {
                // EDITED can have blanks inside the number: -1.5 through -ZZ9.99 is "-  1.50",
                // which becomes "-1.50" here.
                std::erase(value, ' ');
                value = plainNumber(value);
            }
            read.push_back(value);
        }
        EXPECT_EQ(read, values);
    }
}

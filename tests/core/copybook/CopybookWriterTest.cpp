// SPDX-License-Identifier: Apache-2.0
#include "copybook/CopybookWriter.h"

#include <gtest/gtest.h>

using namespace lindrel;

// Letters become upper case, and each run of other characters becomes one hyphen, with none left
// at either end. The four UTF-8 bytes of "öß" are such a run, hence GR-E. The word is cut to 30
// characters, and a hyphen left at the end by the cut goes too: 26 letters, "123" and a hyphen
// make 30, so 29 remain. A leading digit gets F- before it, a reserved word gets -FIELD after it.
// A name with nothing usable gives an empty word, so the caller has to find another name.
TEST(CobolWord, makesAValidUniqueLookingWord)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Cust Name", "CUST-NAME"},
        {"amount_2", "AMOUNT-2"},
        {"--a--b--", "A-B"},
        {"AMOUNT(1,2)", "AMOUNT-1-2"},
        {"a23456789012345678901234567890-xyz", "A23456789012345678901234567890"},
        {"abcdefghijklmnopqrstuvwxyz123-45", "ABCDEFGHIJKLMNOPQRSTUVWXYZ123"},
        {"2024", "F-2024"},
        {"Date", "DATE-FIELD"},
        {"status", "STATUS-FIELD"},
        {"display 1", "DISPLAY-1-FIELD"},
        {"Computational-3", "COMPUTATIONAL-3-FIELD"},
        {"Name", "NAME"},
        {"Größe", "GR-E"},
        {"()", ""},
    };
    for (const auto& [name, word] : cases)
        EXPECT_EQ(cobolWord(name), word) << name;
}

TEST(CopybookWriter, writesEachTypeOfFieldInColumnsEightToSeventyTwo)
{
    Layout layout;
    layout.title = "Orders";
    RecordType header;
    header.description = "Header";
    header.conditionField = "Kind";
    header.conditionValue = "H";
    // The values are name, type, width, decimals, description and, where given, the picture.
    header.fields = {{"Kind", "C", "1", "", "Record kind"}, {"Title", "C", "4", "", ""}};
    RecordType detail;
    detail.description = "Header"; // the same description twice
    // The order matters for one expected name: the field without a name is the seventh, so it
    // becomes FIELD-7. "Kind" and "kind" give the same word and the later one gets a number, while
    // the two fillers may share theirs.
    detail.fields = {
        {"Kind", "C", "1", "", ""},
        {"Amount", "N", "7", "2", ""},
        {"Count", "N", "2", "", ""},
        {"Date", "D", "8", "", ""},
        {"Note", "C", "", "", ""},
        {"kind", "C", "1", "", ""},
        {"", "C", "2", "", ""},
        {"filler", "C", "3", "", ""},
        {"filler", "C", "3", "", ""},
        {"Fraction", "N", "2", "3", ""},
        {"Huge", "N", "40", "0", ""},
        {"Packed", "N", "5", "2", "", "S9(7)V99 COMP-3"},
        {"A very long field name that goes on and on", "N", "3", "",
         "and a description that is far longer than one comment line of a copybook can hold, "
         "so it wraps",
         "PIC S9(3) SIGN IS LEADING SEPARATE CHARACTER"},
        {"Broken", "C", "3", "", "", "X(3"},
        {"Long", "C", "61", "", "", "X(2)" + std::string(59, 'X')}};
    // Its only field has no width, so the whole record type would take no bytes; a comment is
    // written in its place.
    RecordType empty;
    empty.description = "Spare";
    empty.fields = {{"Blank", "C", "", "", ""}};
    layout.recordTypes = {header, detail, empty};
    const std::string copybook = layoutAsCopybook(layout);
    // A width counts all digits: 7 with 2 decimals gives 9(5)V9(2). With 3 decimals in a width of
    // 2, no more than the width is written, V9(2). A picture that can be read is taken as it
    // stands, otherwise type and width decide. No line goes past column 72: 15 blanks, X(2) and 53
    // X fill it exactly, and the other 6 X follow on a continuation line with a hyphen in column
    // 7.
    EXPECT_EQ(copybook, "      * Orders\n"
                        "\n"
                        "      * Header\n"
                        "      * Condition: Kind = 'H'\n"
                        "       01  HEADER.\n"
                        "      * Record kind\n"
                        "           05  KIND PIC X(1).\n"
                        "           05  TITLE PIC X(4).\n"
                        "\n"
                        "      * Header\n"
                        "       01  HEADER-2.\n"
                        "           05  KIND PIC X(1).\n"
                        "           05  AMOUNT PIC 9(5)V9(2).\n"
                        "           05  COUNT-FIELD PIC 9(2).\n"
                        "           05  DATE-FIELD PIC X(8).\n"
                        "      * NOTE has no width: it takes no bytes of the record\n"
                        "           05  KIND-2 PIC X(1).\n"
                        "           05  FIELD-7 PIC X(2).\n"
                        "           05  FILLER PIC X(3).\n"
                        "           05  FILLER PIC X(3).\n"
                        "           05  FRACTION PIC V9(2).\n"
                        "      * Numeric, but longer than COBOL's 38 digits\n"
                        "           05  HUGE PIC X(40).\n"
                        "           05  PACKED PIC S9(7)V99 COMP-3.\n"
                        "      * and a description that is far longer than one comment line of a\n"
                        "      * copybook can hold, so it wraps\n"
                        "           05  A-VERY-LONG-FIELD-NAME-THAT-GO PIC S9(3) SIGN IS LEADING\n"
                        "               SEPARATE CHARACTER.\n"
                        "      * The picture \"X(3\" cannot be read: written by the type\n"
                        "           05  BROKEN PIC X(3).\n"
                        "           05  LONG PIC\n"
                        "               X(2)" +
                            std::string(53, 'X') + // to column 72
                            "\n"
                            "      -    XXXXXX.\n"
                            "\n"
                            "      * Spare\n"
                            "      * SPARE has no field with a width: it is left out\n");
    // With an index just that record type is written. Names are made unique among what is written,
    // so the second type is HEADER here and not HEADER-2. AMOUNT right after KIND, and no TITLE,
    // show that it is the second type and not the first.
    const std::string onlySecond = layoutAsCopybook(layout, 1);
    EXPECT_NE(onlySecond.find("01  HEADER.\n           05  KIND PIC X(1).\n           05  AMOUNT"),
              std::string::npos)
        << onlySecond;
    EXPECT_EQ(onlySecond.find("TITLE"), std::string::npos);
}

// SPDX-License-Identifier: Apache-2.0
#include "TestUtil.h"

#include "copybook/CopybookImport.h"
#include "copybook/CopybookWriter.h"
#include "layout/LayoutFile.h"
#include "text/Error.h"

#include <gtest/gtest.h>

using namespace lindrel;

namespace {

// A layout as one line a field: name, type, width, decimals, [picture],
// @DependsOn and // description, under "# <record type description>".
std::string fieldsOf(const Layout& layout)
{
    std::string out;
    for (const RecordType& rt : layout.recordTypes) {
        out += "# " + rt.description + "\n";
        for (const FieldRow& f : rt.fields) {
            // Empty decimals leave two blanks in a row, as in "CUST-NAME C 20  [X(20)]", so a
            // field without decimals and one with decimals 0 give different text. The expected
            // strings below rely on that.
            out +=
                f.name + " " + f.type + " " + f.width + " " + f.decimals + " [" + f.picture + "]";
            if (!f.dependsOn.empty())
                out += " @" + f.dependsOn;
            if (!f.description.empty())
                out += " // " + f.description;
            out += "\n";
        }
    }
    return out;
}

// The directory comes from LINDREL_COPYBOOK_FIXTURES, a string literal that must be defined when
// this is compiled.
std::string fixture(const std::string& name)
{
    return test::readFile(std::string(LINDREL_COPYBOOK_FIXTURES) + "/" + name);
}

// The source name "book.cpy" is fixed, so every expected note and error below starts with
// "book.cpy:" and a line number. Where the text has no level 01 entry, it also gives the record
// its name, "book".
CopybookImport importText(const std::string& text, const CopybookImportOptions& options = {})
{
    return importCopybook(text, "book.cpy", options);
}

// Entries in free form, one a line.
std::string entries(std::initializer_list<const char*> lines)
{
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

// Gives the message of the import error as text that can be compared whole. A text that imports
// gives "(no error)", so a fault that is no longer found shows as a mismatch and does not pass
// unseen. Exceptions of another type are not caught here and fail the test through GoogleTest.
std::string errorOf(const std::string& text)
{
    try {
        importText(text);
    } catch (const Error& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(CopybookImport, fixedFormSkipsSequenceAreaCommentsAndDebugLinesAndJoinsContinuations)
{
    const CopybookImport result = importCopybook(fixture("fixed-form.cpy"), "fixed-form.cpy", {});
    // CUST-BALANCE shows how a packed width comes about: S9(7)V99 has 9 digits, the sign takes one
    // more half byte, and 10 half bytes are 5 bytes with 2 decimals. PACKED-DECIMAL gives the same
    // width as COMP-3, but its spelling stays in the picture. Condition names (level 88) make no
    // field: they go into the description of the item above them.
    EXPECT_EQ(fieldsOf(result.layout),
              "# CUSTOMER-RECORD\n"
              "CUST-ID N 6 0 [9(6)]\n"
              "CUST-NAME C 20  [X(20)]\n"
              "CUST-STATUS C 1  [X] // 88 CUST-ACTIVE VALUE 'A'; 88 CUST-CLOSED VALUE 'C' 'X'\n"
              "CUST-BALANCE N 5 2 [S9(7)V99 COMP-3]\n"
              "CUST-LIMIT N 5 2 [S9(7)V99 PACKED-DECIMAL]\n"
              "CUST-NOTE C 60  [X(60)]\n"
              "CUST-SINCE N 8 0 [9(8)]\n");
    // No option is given, so the title is the source name without its extension, and the encoding
    // and record format are the defaults.
    EXPECT_EQ(result.layout.title, "fixed-form");
    EXPECT_EQ(result.layout.encoding, "cp037");
    EXPECT_EQ(result.layout.recordFormat, "F");
    // Notes of one kind are gathered: the text names the line of the first entry and counts the
    // others, so two VALUE clauses make one note.
    EXPECT_EQ(result.notes,
              std::vector<std::string>{
                  "fixed-form.cpy:8: VALUE is left out (here and at 1 more entries)"});
}

TEST(CopybookImport, freeFormWithTablesGroupUsageAndSignAndNationalText)
{
    const CopybookImport result = importCopybook(fixture("free-form.cpy"), "free-form.cpy", {});
    // Tables are written out element by element, in the order of the bytes. In a table of two
    // dimensions the last index runs fastest: CELL(1,3) comes before CELL(2,1). The widths follow
    // the usage: S9(9)V99 COMP-3 has 11 digits and a sign, 12 half bytes or 6 bytes, while
    // S9(5)V99 needs 8 half bytes or 4 bytes. A separate sign adds a byte, so S9(4) takes 5.
    // COMP-1 and COMP-2 have a fixed width and no decimals.
    EXPECT_EQ(fieldsOf(result.layout), "# ORDER-LINE\n"
                                       "ORDER-NO N 10 0 [9(10)]\n"
                                       "SKU(1) C 8  [X(8)]\n"
                                       "QTY(1) N 2 0 [9(3) COMP]\n"
                                       "FILLER C 2  [X(2)]\n"
                                       "SKU(2) C 8  [X(8)]\n"
                                       "QTY(2) N 2 0 [9(3) COMP]\n"
                                       "FILLER C 2  [X(2)]\n"
                                       "NET N 6 2 [S9(9)V99 COMP-3]\n"
                                       "TAX N 4 2 [S9(5)V99 COMP-3]\n"
                                       "DELTA N 5 0 [S9(4) SIGN LEADING SEPARATE]\n"
                                       "UNSIGNED-COUNT N 4 0 [9(4)]\n"
                                       "RATE N 4  [COMP-1]\n"
                                       "FACTOR N 8  [COMP-2]\n"
                                       "KANJI C 10  []\n"
                                       "CELL(1,1) C 1  [X]\n"
                                       "CELL(1,2) C 1  [X]\n"
                                       "CELL(1,3) C 1  [X]\n"
                                       "CELL(2,1) C 1  [X]\n"
                                       "CELL(2,2) C 1  [X]\n"
                                       "CELL(2,3) C 1  [X]\n");
    // Each N takes two bytes, so N(5) is 10 bytes wide. The field keeps no picture, which is why
    // KANJI is listed with empty brackets above; the round trip test allows for that.
    EXPECT_EQ(result.notes, std::vector<std::string>{
                                "free-form.cpy:16: KANJI PIC N(5) becomes a C field of 10 bytes"});
}

TEST(CopybookImport, eachAlternativeOfTheOutermostRedefinitionIsARecordTypePaddedToTheLargest)
{
    CopybookImportOptions options;
    // The option and one of the group names are in lower case on purpose: names are matched
    // without regard to case, and the layout keeps the spelling of the copybook.
    options.conditionField = "rec-kind";
    options.conditions = {{"HEADER-DATA", "H"}, {"detail-data", "D"}};
    const CopybookImport result = importCopybook(fixture("variants.cpy"), "variants.cpy", options);
    // The fillers keep CHECKSUM at the same offset in each record type. HEADER-DATA is the largest
    // alternative with 20 + 8 = 28 bytes. DETAIL-DATA has 10 + 6 + 8 = 24 and gets a filler of 4;
    // TRAILER-DATA has 4 and gets a filler of 24. The inner redefinition of VALUE-DATE makes no
    // further record types: it is only told in the description of the field it redefines.
    EXPECT_EQ(fieldsOf(result.layout),
              "# HEADER-DATA\n"
              "REC-KIND C 1  [X]\n"
              "BANK-NAME C 20  [X(20)]\n"
              "RUN-DATE N 8 0 [9(8)]\n"
              "CHECKSUM C 4  [X(4)]\n"
              "# DETAIL-DATA\n"
              "REC-KIND C 1  [X]\n"
              "ACCOUNT C 10  [X(10)]\n"
              "AMOUNT N 6 2 [S9(9)V99 COMP-3]\n"
              "VALUE-DATE N 8 0 [9(8)] // REDEFINES: VALUE-YMD (VALUE-YEAR PIC 9(4), VALUE-MONTH "
              "PIC 99, VALUE-DAY PIC 99)\n"
              "FILLER C 4  [X(4)]\n"
              "CHECKSUM C 4  [X(4)]\n"
              "# TRAILER-DATA\n"
              "REC-KIND C 1  [X]\n"
              "RECORD-COUNT N 4 0 [9(7) COMP]\n"
              "FILLER C 24  [X(24)]\n"
              "CHECKSUM C 4  [X(4)]\n");
    const std::vector<RecordType>& types = result.layout.recordTypes;
    for (const RecordType& rt : types) {
        // The field name is set for each record type, also for the one that was given no value,
        // and in the upper case of the copybook instead of the "rec-kind" of the option.
        EXPECT_EQ(rt.conditionField, "REC-KIND");
        EXPECT_EQ(rt.conditionRow, 0);
    }
    EXPECT_EQ(types[0].conditionValue, "H");
    EXPECT_EQ(types[1].conditionValue, "D");
    // No condition was given for TRAILER-DATA, so its value stays empty and the note below names
    // that record type alone.
    EXPECT_EQ(types[2].conditionValue, "");
    EXPECT_EQ(result.notes,
              std::vector<std::string>{
                  "The condition field or value of record types TRAILER-DATA is empty: set them in "
                  "the layout, or with --condition-field and --condition GROUP=VALUE"});
}

// One copybook with the exact result expected of it. The name becomes part of the test's name, so
// GoogleTest wants it unique and made of letters, digits and underscores. The fields are in the
// form fieldsOf writes, and the notes are compared in their order.
struct ImportCase {
    const char* name;
    std::string copybook;
    std::string fields;
    std::vector<std::string> notes;
};

class CopybookImportCases : public ::testing::TestWithParam<ImportCase> {};

// Runs with the default options, so a copybook of several record types must expect the note about
// empty conditions as well.
TEST_P(CopybookImportCases, givesTheseFields)
{
    const ImportCase& c = GetParam();
    const CopybookImport result = importText(c.copybook);
    EXPECT_EQ(fieldsOf(result.layout), c.fields);
    EXPECT_EQ(result.notes, c.notes);
}

// Some widths worked out: binary items of 4, 9 and 18 digits take 2, 4 and 8 bytes. A P takes no
// byte, yet counts as a decimal place after the V: SVPP9(2) is 2 bytes with 4 decimals. An edited
// picture counts each character, so ZZ,ZZ9.99- is 10 bytes. Where B PIC 9(4) redefines A PIC X(2),
// a filler of 2 bytes makes up the difference, so C keeps its offset. Without a field after the
// variants no filler is added. The note on RENAMES comes before those on clauses, though its line
// is later.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CopybookImportCases,
    ::testing::Values(
        ImportCase{"withoutAnO1LevelIsOneRecordNamedByTheTitle",
                   entries({"05 A PIC X(3).", "05 B PIC 9(2)V9."}),
                   "# book\nA C 3  [X(3)]\nB N 3 1 [9(2)V9]\n",
                   {}},
        ImportCase{
            "severalO1LevelsAreARecordTypeEach",
            entries({"01 ONE.", "  05 A PIC X.", "01 TWO PIC X(4).", "77 THREE PIC 9."}),
            "# ONE\nA C 1  [X]\n# TWO\nTWO C 4  [X(4)]\n# THREE\nTHREE N 1 0 [9]\n",
            {"The condition field or value of record types ONE, TWO, THREE is empty: set them "
             "in the layout, or with --condition-field and --condition GROUP=VALUE"}},
        ImportCase{"usagesInEverySpelling",
                   entries({"01 R.", "05 A PIC S9(4) COMP.", "05 B PIC 9(9) BINARY.",
                            "05 C PIC S9(18) COMPUTATIONAL-5.", "05 D PIC 9(3) USAGE COMP-0.",
                            "05 E PIC S9(3) COMP-4.", "05 F PIC 9(5) DISPLAY.",
                            "05 G COMPUTATIONAL-1.", "05 H PIC S9(3) TRAILING."}),
                   "# R\nA N 2 0 [S9(4) COMP]\nB N 4 0 [9(9) BINARY]\nC N 8 0 [S9(18) COMP-5]\n"
                   "D N 2 0 [9(3) COMP-0]\nE N 2 0 [S9(3) COMP-4]\nF N 5 0 [9(5)]\n"
                   "G N 4  [COMP-1]\nH N 3 0 [S9(3) SIGN TRAILING]\n",
                   {}},
        ImportCase{
            "scalingAndEditedPictures",
            entries({"01 R.", "05 A PIC 9(3)PP.", "05 B PIC SVPP9(2).", "05 C PIC ZZ,ZZ9.99-.",
                     "05 D PIC XXBXX."}),
            "# R\nA N 3 0 [9(3)PP]\nB N 2 4 [SVPP9(2)]\nC N 10 2 [ZZ,ZZ9.99-]\nD C 5  [XXBXX]\n",
            {}},
        ImportCase{
            "occursDependingOnGivesEachElementItsNumber",
            entries({"01 R.", "05 N PIC 9.", "05 T OCCURS 1 TO 2 DEPENDING ON N.", "10 A PIC X.",
                     "10 FILLER PIC X."}),
            "# R\nN N 1 0 [9]\nA(1) C 1  [X] @N 1\nFILLER C 1  [X] @N 1\nA(2) C 1  [X] @N 2\n"
            "FILLER C 1  [X] @N 2\n",
            {}},
        ImportCase{
            "aDependingOnTableInsideAnotherIsKeptAtItsMaximum",
            entries({"01 R.", "05 N PIC 9.", "05 M PIC 9.", "05 T OCCURS 0 TO 2 DEPENDING ON N.",
                     "10 U PIC X OCCURS 1 TO 2 DEPENDING ON M."}),
            "# R\nN N 1 0 [9]\nM N 1 0 [9]\nU(1,1) C 1  [X] @N 1\nU(1,2) C 1  [X] @N 1\n"
            "U(2,1) C 1  [X] @N 2\nU(2,2) C 1  [X] @N 2\n",
            {"book.cpy:5: the table U (OCCURS DEPENDING ON M) lies inside another table: it is "
             "kept at its 2 elements"}},
        ImportCase{
            "aLargerRedefinitionWidensTheSlotOfTheFirst",
            entries({"01 R.", "05 A PIC X(2).", "05 B REDEFINES A PIC 9(4).", "05 C PIC X."}),
            "# R\nA C 2  [X(2)] // REDEFINES: B PIC 9(4)\nFILLER C 2  [X(2)]\nC C 1  [X]\n",
            {}},
        ImportCase{"variantsWithNothingAfterEndWithTheirOwnFields",
                   entries({"01 R.", "05 K PIC X.", "05 G1.", "10 A PIC X(5).",
                            "05 G2 REDEFINES G1.", "10 B PIC X(2)."}),
                   "# G1\nK C 1  [X]\nA C 5  [X(5)]\n# G2\nK C 1  [X]\nB C 2  [X(2)]\n",
                   {"The condition field or value of record types G1, G2 is empty: set them in the "
                    "layout, or with --condition-field and --condition GROUP=VALUE"}},
        ImportCase{"clausesLeftOutWithANote",
                   entries({"01 R.", "05 A PIC X(3) JUSTIFIED RIGHT VALUE 'AB'.",
                            "05 B PIC 9(3) BLANK WHEN ZERO.", "05 C PIC S9(4) COMP SYNC.",
                            "05 D PIC X(2) JUST.", "66 E RENAMES A THRU B."}),
                   "# R\nA C 3  [X(3)]\nB N 3 0 [9(3)]\nC N 2 0 [S9(4) COMP]\nD C 2  [X(2)]\n",
                   {"book.cpy:6: level 66 E (RENAMES) is left out", "book.cpy:2: VALUE is left out",
                    "book.cpy:2: JUSTIFIED is left out (here and at 1 more entries)",
                    "book.cpy:3: BLANK WHEN ZERO is left out", "book.cpy:4: SYNC is left out"}},
        ImportCase{"namesThatStartLikeAUsage",
                   entries({"01 COMP-9.", "05 COMPUTATIONAL-X PIC X."}),
                   "# COMP-9\nCOMPUTATIONAL-X C 1  [X]\n",
                   {}},
        ImportCase{"aByteOrderMarkIsSkipped",
                   "\xEF\xBB\xBF       01  R PIC X(2).\r\n",
                   "# R\nR C 2  [X(2)]\n",
                   {}},
        ImportCase{"conditionNamesOfAGroupAreLeftOutWithANote",
                   entries({"01 R.", "05 G.", "88 G-EMPTY VALUE SPACES.", "10 A PIC X."}),
                   "# R\nA C 1  [X]\n",
                   {"book.cpy:2: the condition names of the group G are left out: 88 G-EMPTY VALUE "
                    "SPACES"}},
        ImportCase{
            "lowerCaseUnnamedItemsAndInlineComments",
            entries({"01 r. *> the record", "   05 pic x(2).", "   05 amount pic s9(3)v9 comp-3."}),
            "# r\nFILLER C 2  [X(2)]\namount N 3 1 [S9(3)V9 COMP-3]\n",
            {}}),
    [](const ::testing::TestParamInfo<ImportCase>& test) { return std::string(test.param.name); });

// One faulty copybook and the whole message expected, its line number included. The name is bound
// by the same rules as that of ImportCase.
struct ErrorCase {
    const char* name;
    std::string copybook;
    std::string error;
};

class CopybookErrors : public ::testing::TestWithParam<ErrorCase> {};

// Compares the full text, so a change in the wording or in the line that is blamed fails here.
TEST_P(CopybookErrors, nameTheLine)
{
    EXPECT_EQ(errorOf(GetParam().copybook), GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, CopybookErrors,
    ::testing::Values(
        ErrorCase{"copyStatement", entries({"01 R.", "  COPY CUSTREC."}),
                  "book.cpy:2: COPY statements are not read: put the text of the member CUSTREC in "
                  "its place"},
        ErrorCase{"elementaryWithoutPicture", entries({"01 R.", "05 A PIC X.", "05 B."}),
                  "book.cpy:3: B has no picture and no items under it"},
        ErrorCase{"groupWithPicture", entries({"01 R.", "05 A PIC X.", "10 B PIC X."}),
                  "book.cpy:3: A has a picture, so it cannot hold B"},
        ErrorCase{
            "levelOutOfRange", entries({"01 R.", "50 A PIC X."}),
            "book.cpy:2: level 50 is not a level of a data description (01 to 49, 66, 77 or 88)"},
        ErrorCase{"unreadablePicture", entries({"01 R.", "05 A PIC 9(39)."}),
                  "book.cpy:2: cannot read the picture \"9(39)\" of A"},
        ErrorCase{"missingPeriod", entries({"01 R.", "05 A PIC X", "05 B PIC X."}),
                  "book.cpy:3: the entry of A has no period before level 05"},
        ErrorCase{"unknownClause", entries({"01 R.", "05 A PIC X WIDTH 3."}),
                  "book.cpy:2: 'WIDTH' is not a clause of a data description"},
        ErrorCase{"unclosedLiteral", entries({"01 R.", "05 A PIC X VALUE 'AB", "05 B PIC X."}),
                  "book.cpy:2: a literal is not closed (a continuation line has '-' in column 7)"},
        ErrorCase{"redefinesNotTheItemBefore",
                  entries({"01 R.", "05 A PIC X.", "05 B PIC X.", "05 C REDEFINES A PIC X."}),
                  "book.cpy:4: C REDEFINES A, which is not the item just before it at its level"},
        ErrorCase{"countFieldMissing",
                  entries({"01 R.", "05 T PIC X OCCURS 1 TO 3 DEPENDING ON N."}),
                  "book.cpy:2: OCCURS of T DEPENDING ON N: no item of the copybook has that name"},
        ErrorCase{"occursEndsBelowItsStart", entries({"01 R.", "05 T PIC X OCCURS 3 TO 2."}),
                  "book.cpy:2: OCCURS 3 TO 2 ends below where it starts"},
        ErrorCase{"tooManyFields",
                  entries({"01 R.", "05 T OCCURS 5000.", "10 U PIC X OCCURS 5000."}),
                  "book.cpy:2: the copybook makes more than 1000000 fields"},
        ErrorCase{"notAnEntry", entries({"IDENTIFICATION DIVISION."}),
                  "book.cpy:1: a level number is expected, not 'IDENTIFICATION'"},
        ErrorCase{"occursOfNoElement", entries({"01 R.", "05 T PIC X OCCURS 0 TIMES."}),
                  "book.cpy:2: OCCURS of T allows no element"},
        ErrorCase{"noEntries", "      * ONLY A COMMENT\n",
                  "book.cpy:1: the copybook holds no data description entry"},
        ErrorCase{"badIndicator", "       01 R.\n000200X    05 A PIC X.\n",
                  "book.cpy:2: column 7 holds 'X', which is no indicator (*, /, -, D or a blank)"}),
    [](const ::testing::TestParamInfo<ErrorCase>& test) { return std::string(test.param.name); });

// A misspelt option must not be passed over in silence, since the layout would then lack its
// conditions without a word on why.
TEST(CopybookImport, optionsThatNameNothingAreErrors)
{
    const std::string text = fixture("variants.cpy");
    CopybookImportOptions field;
    field.conditionField = "NO-SUCH";
    EXPECT_THROW(importCopybook(text, "v.cpy", field), Error);
    CopybookImportOptions group;
    // BANK-NAME does exist in the copybook, but as a field inside HEADER-DATA. A condition can
    // only go to a group that becomes a record type, so a name that is merely found is not enough.
    group.conditions = {{"BANK-NAME", "X"}};
    try {
        importCopybook(text, "v.cpy", group);
        // FAIL returns from the test; it does not throw by default, so the handler below does not
        // take it for the expected error.
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(
            e.what(),
            "--condition BANK-NAME=X names no group that makes a record type of the copybook");
    }
}

TEST(CopybookImport, optionsSetTitleEncodingAndRecordFormat)
{
    // Each value differs from what the import picks by itself: the title would be "book", from the
    // source name, and the tests above show "cp037" and "F" as the defaults.
    CopybookImportOptions options;
    options.title = "Bank";
    options.encoding = "cp1047";
    options.recordFormat = "VB";
    const Layout layout = importText(entries({"01 R PIC X."}), options).layout;
    EXPECT_EQ(layout.title, "Bank");
    EXPECT_EQ(layout.encoding, "cp1047");
    EXPECT_EQ(layout.recordFormat, "VB");
}

// copybook -> layout -> copybook -> layout keeps every field, width and picture.
TEST(CopybookRoundTrip, givesTheSameFieldsWidthsAndPictures)
{
    // Together the fixtures hold packed and binary numbers, tables of one and two dimensions, a
    // separate sign and several record types. They are read without options, as conditions are not
    // compared here.
    for (const char* name : {"fixed-form.cpy", "free-form.cpy", "variants.cpy"}) {
        SCOPED_TRACE(name);
        const Layout first = importCopybook(fixture(name), name, {}).layout;
        // Only this text passes from the first import to the second, so whatever the writer drops
        // shows as a difference below.
        const std::string copybook = layoutAsCopybook(first);
        const Layout second = importCopybook(copybook, "again.cpy", {}).layout;
        // The sizes are asserted, not just expected, because the loops index both sides by the
        // counts of the first layout.
        ASSERT_EQ(second.recordTypes.size(), first.recordTypes.size());
        for (size_t k = 0; k < first.recordTypes.size(); ++k) {
            const std::vector<FieldRow>& a = first.recordTypes[k].fields;
            const std::vector<FieldRow>& b = second.recordTypes[k].fields;
            ASSERT_EQ(a.size(), b.size()) << copybook;
            for (size_t j = 0; j < a.size(); ++j) {
                // Names are compared with their indexes: SKU(2) must come back as SKU(2), so
                // writing the element as a plain word, which would be SKU-2, is not enough.
                EXPECT_EQ(b[j].name, a[j].name);
                EXPECT_EQ(b[j].type, a[j].type);
                EXPECT_EQ(b[j].width, a[j].width);
                EXPECT_EQ(b[j].decimals, a[j].decimals);
                // PIC N comes back as the text field it was made.
                EXPECT_EQ(b[j].picture,
                          a[j].picture.empty() ? "X(" + a[j].width + ")" : a[j].picture);
                // None of the three fixtures has a DEPENDING ON table, so this compares empty
                // values; the next test covers tables that have one.
                EXPECT_EQ(b[j].dependsOn, a[j].dependsOn);
            }
        }
    }
}

TEST(CopybookRoundTrip, keepsADependingOnTableThatEndsTheRecord)
{
    // The table is the last item of the record and holds an inner table of fixed size, so A has
    // one index and B two, and both carry the number of the outer element they depend on.
    const Layout first =
        importText(entries({"01 R.", "05 N PIC 9.", "05 T OCCURS 1 TO 3 DEPENDING ON N.",
                            "10 A PIC X.", "10 B PIC 9 OCCURS 2."}))
            .layout;
    const std::string copybook = layoutAsCopybook(first);
    // The layout holds fields, not groups, so the name T is gone: the writer names the group after
    // its first field, A-ENTRY. The lower bound of 1 comes back as 0; the upper bound stays 3.
    EXPECT_NE(copybook.find("05  A-ENTRY OCCURS 0 TO 3 DEPENDING ON N."), std::string::npos)
        << copybook;
    // The heading "# R" is cut off and only the fields are compared. The offset is taken from the
    // first layout and used for both texts, so the second heading has to be of the same length.
    EXPECT_EQ(fieldsOf(importText(copybook).layout).substr(fieldsOf(first).find('\n')),
              fieldsOf(first).substr(fieldsOf(first).find('\n')));
}

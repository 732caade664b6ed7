// SPDX-License-Identifier: Apache-2.0
#include "compare/RecordCompare.h"
#include "compare/CompareReport.h"
#include "compare/KeyIndex.h"
#include "data/DataText.h"
#include "mainframe/CheckedLayout.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include <string>
#include <vector>

namespace lindrel {
namespace {

// Header (K 1, Title 4) by H; Detail (K 1, Id 3, Amount 5 with 2 decimals,
// Stamp 4) by D: lines of text.
Layout ordersLayout()
{
    Layout layout;
    RecordType header;
    header.description = "Header";
    header.conditionField = "K";
    header.conditionValue = "H";
    header.fields = {{"K", "C", "1", "", ""}, {"Title", "C", "4", "", ""}};
    RecordType detail;
    detail.description = "Detail";
    detail.conditionField = "K";
    detail.conditionValue = "D";
    // The widths put Id at offset 1, Amount at 4 and Stamp at 9, 13 characters in all. D00100125T1
    // therefore reads as Id 001, Amount 00125 (1.25) and Stamp T1. The test lines may end inside
    // Stamp, as this one does after 11 characters.
    detail.fields = {{"K", "C", "1", "", ""},
                     {"Id", "N", "3", "0", ""},
                     {"Amount", "N", "5", "2", ""},
                     {"Stamp", "C", "4", "", ""}};
    layout.recordTypes = {header, detail};
    return layout;
}

// The Detail records in EBCDIC, F records of 7 bytes: K PIC X, Id PIC 9(3),
// Amount PIC S9(3)V99 COMP-3; no Stamp.
Layout ebcdicLayout()
{
    Layout layout;
    layout.encoding = "cp037";
    layout.recordFormat = "F";
    layout.recordLength = "7";
    RecordType detail;
    detail.description = "Detail";
    detail.conditionField = "K";
    detail.conditionValue = "D";
    // The lengths are bytes and must add up to the record length: 1 + 3 + 3 = 7. Amount has five
    // digits and a sign, six half bytes, hence 3 bytes. Its decimals are left blank because the
    // V99 of the picture gives them.
    detail.fields = {{"K", "C", "1", "", "", "X"},
                     {"Id", "N", "3", "", "", "9(3)"},
                     {"Amount", "N", "3", "", "", "S9(3)V99 COMP-3"}};
    layout.recordTypes = {detail};
    return layout;
}

// k counts from 0, while the messages and the cases below count record types from 1.
CompareOptions ofRecordType(size_t k)
{
    CompareOptions options;
    options.recordType = k;
    return options;
}

struct Outcome {
    std::string report; // the text output: differences, then the summary
    CompareCounts counts;
};

// Runs a whole compare in memory and collects its text in output order: fields found on one side
// only, then each difference as run reports it, then the summary. The options must be ones that
// prepare accepts, since its result is taken without a look at a refusal. Refusals have their own
// tests below.
Outcome compareBytes(const CheckedLayout& oldLayout, const CheckedLayout& newLayout,
                     const std::string& oldBytes, const std::string& newBytes,
                     CompareOptions options)
{
    const RecordCompare compare =
        RecordCompare::prepare(oldLayout, newLayout, std::move(options)).take();
    // Each side is cut into records by its own layout's framing, which lets fixed records of 7
    // bytes be compared with lines of text.
    const DataText oldText = DataText::fromBytes(oldBytes, oldLayout.framing());
    const DataText newText = DataText::fromBytes(newBytes, newLayout.framing());
    Outcome outcome;
    appendOnlyOneSide(CompareFormat::Text, compare.onlyInOld(), compare.onlyInNew(),
                      outcome.report);
    outcome.counts = compare.run(oldText, newText, [&outcome](const RecordDifference& d) {
        appendDifference(CompareFormat::Text, d, outcome.report);
    });
    appendSummary(CompareFormat::Text, outcome.counts, outcome.report);
    return outcome;
}

// One compare of two texts under the orders layout, with the full report it must give. An empty
// key pairs the records by position.
struct PairCase {
    const char* name;
    std::string oldText;
    std::string newText;
    int recordType; // from 1; 0 for every record
    std::vector<std::string> key;
    std::vector<std::string> ignored;
    std::string report;
};

class ComparePairs : public testing::TestWithParam<PairCase> {};

TEST_P(ComparePairs, reportsTheDifferencesAndTheCounts)
{
    const PairCase& c = GetParam();
    const CheckedLayout layout = CheckedLayout::check(ordersLayout()).take();
    CompareOptions options;
    // A case's 0 leaves recordType unset, which compares records of every type; 2 becomes index 1,
    // Detail.
    if (c.recordType > 0)
        options.recordType = static_cast<size_t>(c.recordType - 1);
    options.keyFields = c.key;
    options.ignoredFields = c.ignored;
    const Outcome outcome = compareBytes(layout, layout, c.oldText, c.newText, options);
    EXPECT_EQ(outcome.report, c.report);
    // differ() must be true exactly when a count other than same is not zero. The text searched
    // for starts after the same count, so it is found whatever the number of equal records.
    EXPECT_EQ(outcome.counts.differ(),
              c.report.find(", 0 changed, 0 inserted, 0 deleted") == std::string::npos);
}

// Ends in CR LF while most lines after it end in LF alone. The first case mixes both and leaves
// the last line open, to show that line ends are no part of a record's value.
const std::string kHeader = "HLIST\r\n";

// By key, the report follows the new file and then lists what is left of the old one. In
// byKeyInAnyOrder, new record 2 (Id 004) has no partner and is inserted, new 3 (003) meets old 4
// and differs in Amount, new 4 (001) equals old 2, and old 3 (002) remains as deleted. Without a
// key, records pair by position among those of the chosen type: otherRecordTypesLeftOut pairs old
// record 2 with new record 3, as the headers do not count for pairing.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ComparePairs,
    testing::Values(
        PairCase{"same",
                 kHeader + "D00100125T1\r\nD00200300T1\r\n",
                 kHeader + "D00100125T1\nD00200300T1",
                 0,
                 {},
                 {},
                 "3 same, 0 changed, 0 inserted, 0 deleted\n"},
        PairCase{"changed",
                 kHeader + "D00100125T1\nD00200300T1\n",
                 kHeader + "D00112500T1\nD00200300T2\n",
                 2,
                 {},
                 {},
                 "changed 2 2 Detail\n  Amount: 00125 -> 12500\n"
                 "changed 3 3 Detail\n  Stamp: T1 -> T2\n"
                 "0 same, 2 changed, 0 inserted, 0 deleted\n"},
        // A value that holds a comma is quoted as the CSV export quotes it.
        PairCase{"changedQuotedAsCsv",
                 "D00100125T,1\n",
                 "D00100125T 1\n",
                 2,
                 {},
                 {},
                 "changed 1 1 Detail\n  Stamp: \"T,1\" -> T 1\n"
                 "0 same, 1 changed, 0 inserted, 0 deleted\n"},
        // Blanks around a value and the spelling of a number are no change.
        PairCase{"sameValuesSpeltOtherwise",
                 "D00100125T1  \n",
                 "D001  125T1\n",
                 2,
                 {},
                 {},
                 "1 same, 0 changed, 0 inserted, 0 deleted\n"},
        PairCase{"insertedAtTheEnd",
                 kHeader + "D00100125T1\n",
                 kHeader + "D00100125T1\nD00200300T1\n",
                 2,
                 {},
                 {},
                 "inserted 3 Detail\n1 same, 0 changed, 1 inserted, 0 deleted\n"},
        PairCase{"deletedAtTheEnd",
                 "D00100125T1\nD00200300T1\n",
                 "D00100125T1\n",
                 0,
                 {},
                 {},
                 "deleted 2 Detail\n1 same, 0 changed, 0 inserted, 1 deleted\n"},
        // Record numbers count every record, the Header's too.
        PairCase{"byKeyInAnyOrder",
                 kHeader + "D00100125T1\nD00200300T1\nD00300001T1\n",
                 kHeader + "D00400001T1\nD00300002T1\nD00100125T1\n",
                 2,
                 {"Id"},
                 {},
                 "inserted 2 Detail\nchanged 4 3 Detail\n  Amount: 00001 -> 00002\n"
                 "deleted 3 Detail\n1 same, 1 changed, 1 inserted, 1 deleted\n"},
        // A key found more than once pairs in file order; the extra is inserted.
        PairCase{"duplicateKeysPairInFileOrder",
                 "D00100001A\nD00100002B\n",
                 "D00100001A\nD00100002C\nD00100003C\n",
                 2,
                 {"Id"},
                 {},
                 "changed 2 2 Detail\n  Stamp: B -> C\ninserted 3 Detail\n"
                 "1 same, 1 changed, 1 inserted, 0 deleted\n"},
        PairCase{"keyOfTwoFields",
                 "D00100001A\nD00100001B\n",
                 "D00100001B\nD00100001A\n",
                 2,
                 {"Id", "Stamp"},
                 {},
                 "2 same, 0 changed, 0 inserted, 0 deleted\n"},
        // Without a record type, a pair of two record types is a deleted
        // record and an inserted one.
        PairCase{"differentRecordTypes",
                 "HLIST\nD00100125T1\n",
                 "D00100125T1\nD00100125T1\n",
                 0,
                 {},
                 {},
                 "deleted 1 Header\ninserted 1 Detail\n1 same, 0 changed, 1 inserted, 1 deleted\n"},
        PairCase{"otherRecordTypesLeftOut",
                 "HLIST\nD00100125T1\n",
                 "HBOOK\nHMORE\nD00100125T1\n",
                 2,
                 {},
                 {},
                 "1 same, 0 changed, 0 inserted, 0 deleted\n"},
        PairCase{"ignoredFieldsAreNotLookedAt",
                 "D00100125T1\n",
                 "D00100125T9\n",
                 2,
                 {},
                 {"Stamp"},
                 "1 same, 0 changed, 0 inserted, 0 deleted\n"},
        PairCase{"emptyFiles", "", "", 0, {}, {}, "0 same, 0 changed, 0 inserted, 0 deleted\n"},
        PairCase{"emptyNewFileByKey",
                 "D00100125T1\n",
                 "",
                 2,
                 {"Id"},
                 {},
                 "deleted 1 Detail\n0 same, 0 changed, 0 inserted, 1 deleted\n"}),
    [](const testing::TestParamInfo<PairCase>& testInfo) {
        // gtest makes this part of the test's name, so a case name must be unique within the suite
        // and hold no blanks or punctuation.
        return std::string(testInfo.param.name);
    });

TEST(RecordCompare, comparesEbcdicRecordsWithTheirTextByFieldName)
{
    const CheckedLayout ebcdic = CheckedLayout::check(ebcdicLayout()).take();
    const CheckedLayout text = CheckedLayout::check(ordersLayout()).take();
    // D 001 +012.50, D 002 +103.00 in cp037.
    const std::string old = "\xC4\xF0\xF0\xF1\x01\x25\x0C"
                            "\xC4\xF0\xF0\xF2\x10\x30\x0C";
    // Old amounts are packed digits with a final sign half byte: 01 25 0C is +012.50 and equals
    // the text 01250 with its two implied decimals. 103.00 against 10310 is a change, and each
    // side is shown in its own spelling. Index 0 is Detail in the old layout, though Detail comes
    // second in the new one. Stamp is named once up front and makes no pair differ. A zero byte in
    // the literal would cut old short, so an amount such as 100.00, packed as 10 00 0C, cannot be
    // written this way.
    const Outcome outcome =
        compareBytes(ebcdic, text, old, "D00101250T1\nD00210310T1\n", ofRecordType(0));
    EXPECT_EQ(outcome.report, "only in new: Stamp\n"
                              "changed 2 2 Detail\n  Amount: 103.00 -> 10310\n"
                              "1 same, 1 changed, 0 inserted, 0 deleted\n");
}

TEST(RecordCompare, leavesOutWhatTheFilterLeavesOut)
{
    const CheckedLayout layout = CheckedLayout::check(ordersLayout()).take();
    CompareOptions options;
    options.recordType = 1;
    // Only the old side's record 2 is left out: the rest pair in turn.
    options.filter = [](CompareSide side, size_t, std::string_view record) {
        // True keeps the record. Offset 1 with length 3 is the Id of a Detail line.
        return side == CompareSide::New || record.substr(1, 3) != "002";
    };
    // With old record 2 gone, old 3 pairs with new 2 and both are 00300001A. Had it stayed, the
    // second pair would differ and old 3 would be reported as deleted.
    const Outcome outcome = compareBytes(layout, layout, "D00100125A\nD00200300A\nD00300001A\n",
                                         "D00100125A\nD00300001A\n", options);
    EXPECT_EQ(outcome.report, "2 same, 0 changed, 0 inserted, 0 deleted\n");
}

TEST(RecordCompare, writesJsonLines)
{
    // The quote inside the type name is there to show that strings are escaped in the output.
    RecordDifference changed{DifferenceKind::Changed, 4, 5, "De\"tail", {{"Amount", "1", "2"}}};
    // An inserted record has no old number; the 0 in its place is not written, and neither is the
    // empty list of fields.
    RecordDifference inserted{DifferenceKind::Inserted, 0, 6, "Detail", {}};
    std::string out;
    appendOnlyOneSide(CompareFormat::JsonLines, {"Stamp"}, {}, out);
    appendDifference(CompareFormat::JsonLines, changed, out);
    appendDifference(CompareFormat::JsonLines, inserted, out);
    // The counts are same, changed, inserted and deleted, in that order. They are given by hand
    // and do not come from the calls above.
    appendSummary(CompareFormat::JsonLines, {1, 1, 1, 0}, out);
    EXPECT_EQ(out, "{\"onlyInOld\":[\"Stamp\"],\"onlyInNew\":[]}\n"
                   "{\"kind\":\"changed\",\"old\":4,\"new\":5,\"type\":\"De\\\"tail\","
                   "\"fields\":[{\"name\":\"Amount\",\"old\":\"1\",\"new\":\"2\"}]}\n"
                   "{\"kind\":\"inserted\",\"new\":6,\"type\":\"Detail\"}\n"
                   "{\"same\":1,\"changed\":1,\"inserted\":1,\"deleted\":0}\n");
}

// Options that prepare must turn down, with the exact message; recordType counts from 1 and 0
// leaves it unset, as in PairCase.
struct RefusalCase {
    const char* name;
    int recordType;
    std::vector<std::string> key;
    std::vector<std::string> ignored;
    std::string message;
};

class CompareRefusals : public testing::TestWithParam<RefusalCase> {};

// No DataText is made here: the layouts and the options alone must be enough for the refusal.
TEST_P(CompareRefusals, refuseBeforeReadingAnything)
{
    const RefusalCase& c = GetParam();
    const CheckedLayout layout = CheckedLayout::check(ordersLayout()).take();
    CompareOptions options;
    if (c.recordType > 0)
        options.recordType = static_cast<size_t>(c.recordType - 1);
    options.keyFields = c.key;
    options.ignoredFields = c.ignored;
    const Expected<RecordCompare> compare = RecordCompare::prepare(layout, layout, options);
    // Must be an ASSERT, since refusal() is asked for next and there is none when the compare was
    // accepted.
    ASSERT_FALSE(compare);
    EXPECT_EQ(compare.refusal().message, c.message);
}

// In unknownKey, Id exists and Code does not, so the message must name the field that is lacking
// and not just the first key. In unknownIgnored, Amount is a field of Detail but not of Header, so
// names are looked up in the chosen record type, not in the whole layout.
INSTANTIATE_TEST_SUITE_P(
    Refusals, CompareRefusals,
    testing::Values(RefusalCase{"keyWithoutRecordType",
                                0,
                                {"Id"},
                                {},
                                "A compare by key needs a record type (--type K)"},
                    RefusalCase{"unknownKey",
                                2,
                                {"Id", "Code"},
                                {},
                                "Record type 2 of the old layout has no field Code"},
                    RefusalCase{"unknownIgnored",
                                1,
                                {},
                                {"Amount"},
                                "Record type 1 of the old layout has no field Amount"}),
    [](const testing::TestParamInfo<RefusalCase>& testInfo) {
        return std::string(testInfo.param.name);
    });

TEST(RecordCompare, refusesARecordTypeTheNewLayoutLacks)
{
    const CheckedLayout text = CheckedLayout::check(ordersLayout()).take();
    const CheckedLayout ebcdic = CheckedLayout::check(ebcdicLayout()).take();
    // Index 0 is Header in the old layout, and the new layout has only Detail. The message gives
    // the record type's name and its number counted from 1.
    const Expected<RecordCompare> compare = RecordCompare::prepare(text, ebcdic, ofRecordType(0));
    ASSERT_FALSE(compare);
    EXPECT_EQ(compare.refusal().message,
              "The new layout has no record type Header to compare with record type 1");
}

// Gives at most five characters for the numbers used below (k2499), short enough to stay within a
// slot.
std::string keyName(uint64_t i)
{
    std::string name = "k";
    name += std::to_string(i);
    return name;
}

TEST(KeyIndex, handsOutEachKeysRecordsInTheOrderAdded)
{
    // Room for exactly the 5000 records of the loop and the three added after it, so that the next
    // add must throw.
    KeyIndex index(5003);
    // The caller passes the hash along with the key, so add and take must both get it from hashOf
    // or a key would not be found again.
    const auto add = [&index](const std::string& key, uint64_t record) {
        index.add(key, KeyIndex::hashOf(key), record);
    };
    const auto take = [&index](const std::string& key) {
        return index.take(key, KeyIndex::hashOf(key));
    };
    // Enough keys that runs of slots form and are probed past; keys longer
    // than a slot holds are kept beside the table.
    for (uint64_t i = 0; i < 5000; ++i)
        add(keyName(i % 2500), i);
    // An empty key is a key like the others and must be told apart from an empty slot.
    add("", 9000);
    // These two keys differ only in their last character, so a compare of just the first twelve
    // bytes would mix them up.
    add("a key longer than twelve bytes", 9001);
    add("a key longer than twelve bytez", 9002);
    EXPECT_THROW(add("one too many", 9003), std::length_error);
    // Key k7 was added as record 7 and again as 2507 (2507 % 2500 = 7). Each take hands out the
    // earliest record still there, and the third finds none.
    EXPECT_EQ(take("k7"), 7u);
    EXPECT_EQ(take("k7"), 2507u);
    EXPECT_EQ(take("k7"), std::nullopt);
    EXPECT_EQ(take("missing"), std::nullopt);
    EXPECT_EQ(take(""), 9000u);
    // Takes the second long key and leaves the first, 9001, to turn up among the records left.
    EXPECT_EQ(take("a key longer than twelve bytez"), 9002u);
    // Takes the first record of every other short key; k7 is skipped because both of its records
    // are gone.
    for (uint64_t i = 0; i < 2500; ++i) {
        if (i != 7) {
            ASSERT_EQ(take(keyName(i)), i) << i;
        }
    }
    // What remains is the second record of each short key but k7, 2500 to 4999 without 2507, and
    // then 9001: 2499 + 1 = 2500 records in the order added.
    const std::vector<uint64_t> left = index.left();
    ASSERT_EQ(left.size(), 2500u);
    EXPECT_EQ(left.front(), 2500u);
    // The gap shows here: indexes 0 to 6 hold 2500 to 2506, and index 7 holds 2508 because 2507
    // was taken.
    EXPECT_EQ(left[7], 2508u);
    EXPECT_EQ(left[2498], 4999u);
    EXPECT_EQ(left.back(), 9001u);
}

} // namespace
} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "mainframe/FieldEncoder.h"

#include "mainframe/RecordEncoder.h"

#include <gtest/gtest.h>

using namespace lindrel;
using namespace std::string_literals;

namespace {

// Checks field encoding against exact bytes: a value goes through parsePicture and a FieldEncoder
// into a buffer, and those bytes are decoded again with the same settings, so both directions have
// to agree. A second table lists values that must be refused, with the full message, and a third
// covers numbers written as text of a given width. The last test fills a whole record through a
// RecordEncoder, which is started before its fields are set.
DecodeSettings settingsOf(const char* encoding, bool ieee)
{
    DecodeSettings settings;
    // An empty name means no code page; a null pointer stands for that in the settings.
    settings.codePage = *encoding ? CodePage::find(encoding) : nullptr;
    settings.ieeeFloat = ieee;
    return settings;
}

// Comparing hex keeps a failure readable, since many of the expected bytes are not printable.
std::string hex(std::string_view bytes)
{
    std::string out;
    appendHex(out, bytes);
    return out;
}

// The decoded text may differ from the value: -1.5 in S9(3)V99 comes back as -1.50, and +42 as 42.
struct EncodeCase {
    const char* picture;
    const char* encoding; // "" for none
    const char* value;
    // A std::string and the s suffix keep zero bytes; a plain C string would end at the first one.
    std::string bytes;
    const char* decoded; // what the decoder reads back
    bool ieee = false;
};

class Encode : public testing::TestWithParam<EncodeCase> {};

TEST_P(Encode, writesTheBytesThatDecodeToTheValue)
{
    const EncodeCase& c = GetParam();
    const std::optional<Picture> picture = parsePicture(c.picture);
    ASSERT_TRUE(picture) << c.picture;
    const DecodeSettings settings = settingsOf(c.encoding, c.ieee);
    const FieldEncoder encoder(settings);
    // encodeValue gets only a pointer, so the buffer must already have the picture's size. The '?'
    // filling makes a byte the encoder left out show up in the comparison.
    std::string out(static_cast<size_t>(picture->size), '?');
    const Expected<void> written = encoder.encodeValue(*picture, c.value, out.data());
    ASSERT_TRUE(written) << c.picture << " " << c.value << ": " << written.refusal().message;
    EXPECT_EQ(hex(out), hex(c.bytes)) << c.picture << " " << c.value;
    std::string back;
    EXPECT_EQ(decodeValue(*picture, out, settings, back), DecodeStatus::Value);
    EXPECT_EQ(back, c.decoded) << c.picture << " " << c.value;
}

// The sign shares a byte with a digit unless it is SEPARATE: -12340 ends in D0, zone D over digit
// 0, and without a code page in '}'. Digits are aligned on the decimal point, so -1.5 in S9(3)V99
// becomes 00150. Minus zero is written as plus zero. P positions take no byte: 4500 in 9(3)PP is
// stored as 045.
INSTANTIATE_TEST_SUITE_P(
    Zoned, Encode,
    testing::Values(
        EncodeCase{"S9(5)", "cp037", "-12340", "\xF1\xF2\xF3\xF4\xD0"s, "-12340"},
        EncodeCase{"S9(3)V99", "cp037", "123.45", "\xF1\xF2\xF3\xF4\xC5"s, "123.45"},
        EncodeCase{"S9(3)V99", "cp037", "-1.5", "\xF0\xF0\xF1\xF5\xD0"s, "-1.50"},
        EncodeCase{"S9(3)", "cp037", "-0", "\xF0\xF0\xC0"s, "0"},
        EncodeCase{"9(4)", "cp037", "+42", "\xF0\xF0\xF4\xF2"s, "42"},
        EncodeCase{"S9(3) SIGN LEADING", "cp037", "-123", "\xD1\xF2\xF3"s, "-123"},
        EncodeCase{"S9(3) SIGN LEADING SEPARATE", "cp037", "-123", "\x60\xF1\xF2\xF3"s, "-123"},
        EncodeCase{"S9(3) SIGN TRAILING SEPARATE", "cp037", "7", "\xF0\xF0\xF7\x4E"s, "7"},
        EncodeCase{"S9(3) SIGN TRAILING SEPARATE", "", "-7", "007-", "-7"},
        EncodeCase{"S9(5)", "", "12340", "1234{", "12340"},
        EncodeCase{"S9(5)", "", "-12340", "1234}", "-12340"},
        EncodeCase{"S9(5)", "latin1", "12341", "1234A", "12341"},
        EncodeCase{"S9(5)", "", "-12349", "1234R", "-12349"},
        EncodeCase{"S9(2) LEADING", "", "-15", "J5", "-15"},
        EncodeCase{"9(3)PP", "cp037", "4500", "\xF0\xF4\xF5"s, "4500"},
        EncodeCase{"VPP99", "", "0.0012", "12", "0.0012"},
        EncodeCase{" 9(2)V9 ", "", " 3.0 ", "030", "3.0"}));

// Two digits share a byte and the last half byte is the sign: C plus, D minus, F for a picture
// without sign. An even digit count leaves a zero half byte in front, so 123 in S9(4) is 00 12 3C.
INSTANTIATE_TEST_SUITE_P(
    Packed, Encode,
    testing::Values(EncodeCase{"S9(5) COMP-3", "cp037", "-12345", "\x12\x34\x5D"s, "-12345"},
                    EncodeCase{"S9(4) COMP-3", "cp037", "123", "\x00\x12\x3C"s, "123"},
                    EncodeCase{"9(3)V99 COMP-3", "", "1.5", "\x00\x15\x0F"s, "1.50"},
                    EncodeCase{"S9(3) COMP-3", "", "-0", "\x00\x0C"s, "0"},
                    EncodeCase{"S9(18) COMP-3", "", "-123456789012345678",
                               "\x01\x23\x45\x67\x89\x01\x23\x45\x67\x8D"s,
                               "-123456789012345678"}));

// Numbers are big-endian two's complement without the decimal point: -1.01 with two decimals is
// -101, FF FF FF 9B. COMP-5 uses the full range of its bytes, so 9(4) takes 65535 although that
// has five digits.
INSTANTIATE_TEST_SUITE_P(
    Binary, Encode,
    testing::Values(EncodeCase{"S9(4) COMP", "", "-2", "\xFF\xFE"s, "-2"},
                    EncodeCase{"9(4) COMP", "", "9999", "\x27\x0F"s, "9999"},
                    EncodeCase{"S9(7)V99 COMP", "", "-1.01", "\xFF\xFF\xFF\x9B"s, "-1.01"},
                    EncodeCase{"S9(18) BINARY", "", "-999999999999999999",
                               "\xF2\x1F\x49\x4C\x58\x9C\x00\x01"s, "-999999999999999999"},
                    EncodeCase{"S9(4) COMP-5", "", "-32768", "\x80\x00"s, "-32768"},
                    EncodeCase{"9(4) COMP-5", "", "65535", "\xFF\xFF"s, "65535"},
                    EncodeCase{"9(18) COMP-5", "", "18446744073709551615",
                               "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, "18446744073709551615"}));

// Without ieee the format is hexadecimal, with a base-16 exponent biased by 64: -118.625 is C2 76
// A0 00, a sign bit, exponent 2 and the fraction 76.A shifted two digits. The last digit is
// rounded, which makes 0.1 end in 9A.
INSTANTIATE_TEST_SUITE_P(
    Float, Encode,
    testing::Values(EncodeCase{"COMP-1", "", "1", "\x41\x10\x00\x00"s, "1"},
                    EncodeCase{"COMP-1", "", "-118.625", "\xC2\x76\xA0\x00"s, "-118.625"},
                    EncodeCase{"COMP-2", "", "0.1", "\x40\x19\x99\x99\x99\x99\x99\x9A"s, "0.1"},
                    EncodeCase{"COMP-1", "", "0", "\0\0\0\0"s, "0"},
                    // The shortest text of a float is read as that float.
                    EncodeCase{"COMP-1", "", "5.53643e-40", "\x20\x30\x3A\xA8"s, "5.53643e-40"},
                    EncodeCase{"COMP-1", "", "1.5", "\x3F\xC0\x00\x00"s, "1.5", true},
                    EncodeCase{"COMP-2", "", "-2.5e-3", "\xBF\x64\x7A\xE1\x47\xAE\x14\x7B"s,
                               "-0.0025", true}));

// A single sign stays in its column ("- 12") while a repeated one moves up to the first digit ("
// -5"), and so does '$'. A comma before the first digit is suppressed. CR appears for a negative
// value, and DB turns to blanks for a positive one. V stores no point: 1.25 in ZZ9V99 is "  125".
INSTANTIATE_TEST_SUITE_P(
    Edited, Encode,
    testing::Values(EncodeCase{"ZZ9.99", "", "5.1", "  5.10", "5.10"},
                    EncodeCase{"ZZ9.99", "cp037", "123.45", "\xF1\xF2\xF3\x4B\xF4\xF5"s, "123.45"},
                    EncodeCase{"-ZZ9", "", "-12", "- 12", "-12"},
                    EncodeCase{"+ZZ9", "", "12", "+ 12", "12"},
                    EncodeCase{"---9", "", "-5", "  -5", "-5"},
                    EncodeCase{"+++9.99", "", "12.5", " +12.50", "12.50"},
                    EncodeCase{"$$,$$9.99", "", "1234.5", "$1,234.50", "1234.50"},
                    EncodeCase{"$$,$$9.99", "", "12", "   $12.00", "12.00"},
                    EncodeCase{"**,**9", "", "42", "****42", "42"},
                    EncodeCase{"ZZ9CR", "", "-7", "  7CR", "-7"},
                    EncodeCase{"ZZ9DB", "", "7", "  7  ", "7"},
                    EncodeCase{"99/99/99", "", "311226", "31/12/26", "311226"},
                    EncodeCase{"ZZ9V99", "", "1.25", "  125", "1.25"}));

// Text is filled up with the blank of its encoding, 40 in EBCDIC, and decoding keeps those blanks.
// The size counts bytes: without a code page é takes two of the four in X(4), in latin1 one of
// three.
INSTANTIATE_TEST_SUITE_P(
    Text, Encode,
    testing::Values(EncodeCase{"X(5)", "cp037", "Ab1", "\xC1\x82\xF1\x40\x40"s, "Ab1  "},
                    EncodeCase{"X(4)", "cp1140", "5€", "\xF5\x9F\x40\x40"s, "5€  "},
                    EncodeCase{"X(4)", "", "é", "\xC3\xA9  "s, "é  "},
                    EncodeCase{"X(3)", "latin1", "é", "\xE9  "s, "é  "}));

struct RefusalCase {
    const char* picture;
    const char* encoding;
    const char* value;
    const char* message;
};

class Refuse : public testing::TestWithParam<RefusalCase> {};

// The message is compared in full, so rewording a refusal means changing these rows too.
TEST_P(Refuse, saysWhyTheValueDoesNotFit)
{
    const RefusalCase& c = GetParam();
    const std::optional<Picture> picture = parsePicture(c.picture);
    ASSERT_TRUE(picture) << c.picture;
    const FieldEncoder encoder(settingsOf(c.encoding, false));
    std::string out(static_cast<size_t>(picture->size), '?');
    const Expected<void> written = encoder.encodeValue(*picture, c.value, out.data());
    // Stops here on success, because refusal() is read next.
    ASSERT_FALSE(written) << c.picture << " " << c.value;
    EXPECT_EQ(written.refusal().message, c.message);
}

// COMP is limited by its digits, so 10000 is refused in S9(4) although two bytes could hold it;
// COMP-5 is limited by its bytes, so 32768 is the first value too large. 450 does not fit 9(3)PP
// because its last two digits are not both zero, and there is no place to store the 5.
INSTANTIATE_TEST_SUITE_P(
    Values, Refuse,
    testing::Values(
        RefusalCase{"X(3)", "cp037", "ABCD", "'ABCD' is longer than 3 bytes"},
        RefusalCase{"X(3)", "", "ABCD", "'ABCD' is longer than 3 bytes"},
        RefusalCase{"X(3)", "cp037", "a€", "'€' has no byte in the code page cp037"},
        RefusalCase{"S9(3)", "cp037", "1000", "'1000' has more digits than the picture holds"},
        RefusalCase{"S9(3)V9 COMP-3", "", "1.25",
                    "'1.25' has more decimals than the picture holds"},
        RefusalCase{"9(3)PP", "", "450", "'450' has more digits than the picture holds"},
        RefusalCase{"9(3)", "", "-1", "'-1' is negative and the picture has no sign"},
        RefusalCase{"9(3) COMP-3", "", "-1", "'-1' is negative and the picture has no sign"},
        RefusalCase{"9(4) COMP", "", "-1", "'-1' is negative and the picture has no sign"},
        RefusalCase{"ZZ9", "", "-1", "'-1' is negative and the picture has no sign"},
        RefusalCase{"S9(4) COMP", "", "10000", "'10000' has more digits than the picture holds"},
        RefusalCase{"S9(4) COMP-5", "", "32768", "'32768' has more digits than the picture holds"},
        RefusalCase{"S9(3)", "", "1e3", "'1e3' is not a number"},
        RefusalCase{"S9(3)", "", "", "'' is not a number"},
        RefusalCase{"S9(3)", "", "1.2.3", "'1.2.3' is not a number"},
        RefusalCase{"COMP-1", "", "x", "'x' is not a number"},
        RefusalCase{"COMP-1", "", "1e300", "'1e300' is beyond the range of the float format"}));

// A refused row carries its message in bytes, so one member serves both outcomes.
struct TextNumberCase {
    const char* value;
    bool json;
    int decimals;
    size_t width;
    const char* bytes; // or the refusal
    bool refused = false;
};

class TextNumber : public testing::TestWithParam<TextNumberCase> {};

TEST_P(TextNumber, takesTheFormTheExportsGive)
{
    const TextNumberCase& c = GetParam();
    const FieldEncoder encoder(DecodeSettings{});
    std::string out(c.width, '?');
    const Expected<void> written =
        encoder.encodeTextNumber(c.value, c.json, c.decimals, out.data(), c.width);
    // Settles the outcome first, so that the next line reads refusal() only when there is one.
    ASSERT_EQ(!written, c.refused) << c.value;
    EXPECT_EQ(c.refused ? written.refusal().message : out, c.bytes);
}

// Without json the text is kept: plain digits get leading zeros, while a point, a sign or an empty
// value leads to blanks on the right, and decimals changes nothing. With json the number is
// scaled: 12.5 with two decimals becomes 001250. A minus takes one place of the width, so -99999
// does not fit in 5.
INSTANTIATE_TEST_SUITE_P(
    Forms, TextNumber,
    testing::Values(
        TextNumberCase{"123", false, 2, 6, "000123"},
        TextNumberCase{"12.50", false, 2, 6, "12.50 "}, TextNumberCase{"-4", false, 0, 3, "-4 "},
        TextNumberCase{"", false, 0, 3, "   "},
        TextNumberCase{"1234", false, 0, 3, "'1234' is longer than 3 bytes", true},
        TextNumberCase{"12.5", true, 2, 6, "001250"}, TextNumberCase{"-12.5", true, 2, 6, "-01250"},
        TextNumberCase{"7", true, 0, 4, "0007"},
        TextNumberCase{"12.345", true, 2, 6, "'12.345' has more decimals than the picture holds",
                       true},
        TextNumberCase{"-1", true, 0, 1, "'-1' has more digits than the picture holds", true},
        TextNumberCase{"-99999", true, 0, 5, "'-99999' has more digits than the picture holds",
                       true}));

// A layout of EBCDIC V records with a table of OCCURS DEPENDING ON.
Layout tableLayout()
{
    Layout layout;
    layout.encoding = "cp037";
    layout.recordFormat = "V";
    RecordType& rt = layout.recordTypes.emplace_back();
    rt.conditionField = "KIND";
    rt.conditionValue = "O";
    // The fields take 1, 2, 1, 3 and 3 bytes, 10 in all. The last argument ties each table entry
    // to the COUNT from which it is present.
    rt.fields = {FieldRow("KIND", "", "", "", "", "X"), FieldRow("FILLER", "", "", "", "", "XX"),
                 FieldRow("COUNT", "", "", "", "", "9"),
                 FieldRow("AMOUNT(1)", "", "", "", "", "S9(5) COMP-3", "COUNT 1"),
                 FieldRow("AMOUNT(2)", "", "", "", "", "S9(5) COMP-3", "COUNT 2")};
    return layout;
}

TEST(RecordEncoderTest, writesBlanksTheConditionAndATableCutByItsCount)
{
    Expected<CheckedLayout> checked = CheckedLayout::check(tableLayout());
    ASSERT_TRUE(checked) << checked.refusal().message;
    Expected<RecordEncoder> encoder = RecordEncoder::of(*checked, 0);
    ASSERT_TRUE(encoder);
    std::string record;
    encoder->start(record);
    // A started record has all 10 bytes: the condition value O (D6), blanks for FILLER, a zero
    // COUNT and packed zeros in both entries.
    EXPECT_EQ(hex(record), hex("\xD6\x40\x40\xF0\x00\x00\x0C\x00\x00\x0C"s));
    // With COUNT at zero neither entry belongs to the record, which leaves 1 + 2 + 1 bytes.
    EXPECT_EQ(encoder->length(record), 4u);

    // Blanks around a name are ignored, but the index of a table entry is part of it. An unknown
    // name gives -1, which must not reach the cast to size_t below.
    ASSERT_GE(encoder->fieldNamed(" AMOUNT(1) "), 0);
    EXPECT_EQ(encoder->fieldNamed("AMOUNT"), -1);
    const auto set = [&](const char* name, const char* value) {
        return encoder->set(record, static_cast<size_t>(encoder->fieldNamed(name)), value, true);
    };
    ASSERT_TRUE(set("COUNT", "1"));
    ASSERT_TRUE(set("AMOUNT(1)", "-42"));
    ASSERT_TRUE(set("FILLER", "zz"));
    // COUNT 1 adds one entry of three bytes, 4 + 3 = 7. Setting FILLER succeeds but leaves its
    // blanks as they were.
    EXPECT_EQ(hex(record.substr(0, encoder->length(record))), hex("\xD6\x40\x40\xF1\x00\x04\x2D"s));
    // The value is checked even though this entry lies beyond the current COUNT.
    const Expected<void> refused = set("AMOUNT(2)", "123456");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.refusal().message, "'123456' has more digits than the picture holds");
}

} // namespace

// SPDX-License-Identifier: Apache-2.0
#include "mainframe/FieldDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

using namespace lindrel;
using namespace std::string_literals;

namespace {

// Checks that the bytes of a field decode to the right text or to the right reason for having
// none. Most cases are rows of picture, code page, bytes and expected result, which decode passes
// through parsePicture and decodeValue. Two tests then sweep sign nibbles and zones directly. The
// last one feeds pseudo-random fields to writeNumber, writeBufferedNumber and appendDecodedValue
// and demands equal results; it shows only that they agree, so correct values rest on the tables.
constexpr DecodeStatus kValue = DecodeStatus::Value;
constexpr DecodeStatus kBlank = DecodeStatus::Blank;
constexpr DecodeStatus kInvalid = DecodeStatus::Invalid;

struct DecodeCase {
    const char* picture;
    const char* encoding; // "" for none
    // A std::string with its own length, because many fields hold NUL bytes. Rows that contain
    // them need the s suffix: without it the literal would end at the first NUL.
    std::string bytes;
    DecodeStatus status;
    const char* value;
    // Set only by rows whose floats are IEEE; the others leave it out and get the host's
    // hexadecimal format.
    bool ieee = false;
};

std::string decode(const DecodeCase& c, DecodeStatus& status)
{
    std::optional<Picture> picture = parsePicture(c.picture);
    // Does not end the function, so the decoding below has to check the picture again before using
    // it.
    EXPECT_TRUE(picture) << c.picture;
    DecodeSettings settings;
    // A null code page means the data is not from a host: digits are then ASCII and text bytes
    // stay as they are.
    settings.codePage = *c.encoding ? CodePage::find(c.encoding) : nullptr;
    settings.ieeeFloat = c.ieee;
    // The old text must be gone afterwards. A decodeValue that appended, or left the string alone
    // for blank or invalid data, would show it.
    std::string out = "stale";
    // A picture that cannot be parsed reports Invalid, so the status is set on this path as well.
    status = picture ? decodeValue(*picture, c.bytes, settings, out) : kInvalid;
    return out;
}

class Decode : public testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, givesTheValueOrSaysWhyNot)
{
    const DecodeCase& c = GetParam();
    DecodeStatus status;
    const std::string value = decode(c, status);
    std::string hex;
    // Many of the bytes cannot be printed, so failures show them in hexadecimal.
    appendHex(hex, c.bytes);
    EXPECT_EQ(status, c.status) << c.picture << " " << hex;
    EXPECT_EQ(value, c.value) << c.picture << " " << hex;
}

// The last byte carries sign and digit together: D0 is zone D, minus, over the digit 0, so F1 F2
// F3 F4 D0 is -12340. Zero loses its minus sign. An unsigned field takes zone C as well as F but
// refuses D. Blanks may surround the digits but not stand between them. Off the host, a brace, a
// letter or a character from p to y does the same work: 1234J is -12341 and so is 1234q.
INSTANTIATE_TEST_SUITE_P(
    Zoned, Decode,
    testing::Values(
        // The sign in the last byte's zone, and the example of the host.
        DecodeCase{"S9(5)", "cp037", "\xF1\xF2\xF3\xF4\xD0"s, kValue, "-12340"},
        DecodeCase{"S9(3)", "cp037", "\xF1\xF2\xC3"s, kValue, "123"},
        DecodeCase{"S9(3)", "cp1047", "\xF0\xF0\xF0"s, kValue, "0"},
        DecodeCase{"S9(3)", "cp037", "\xF1\xF2\xF3"s, kValue, "123"},
        DecodeCase{"S9(3)V99", "cp037", "\xF1\xF2\xF3\xF4\xD5"s, kValue, "-123.45"},
        DecodeCase{"S9(3)V99", "cp037", "\xF0\xF0\xF0\xF0\xD0"s, kValue, "0.00"},
        DecodeCase{"9(3)", "cp037", "\xF1\xF2\xC3"s, kValue, "123"},
        DecodeCase{"S9(3) SIGN LEADING", "cp037", "\xD1\xF2\xF3"s, kValue, "-123"},
        DecodeCase{"S9(3) SIGN LEADING SEPARATE", "cp037", "\x60\xF1\xF2\xF3"s, kValue, "-123"},
        DecodeCase{"S9(3) SIGN LEADING SEPARATE", "cp037", "\x4E\xF1\xF2\xF3"s, kValue, "123"},
        DecodeCase{"S9(3) SIGN TRAILING SEPARATE", "cp037", "\xF1\xF2\xF3\x60"s, kValue, "-123"},
        DecodeCase{"S9(3) SIGN TRAILING SEPARATE", "", "123+"s, kValue, "123"},
        // Spaces and NULs around the digits; nothing but them is blank.
        DecodeCase{"9(4)", "cp037", "\x40\xF1\xF2\x00"s, kValue, "12"},
        DecodeCase{"9(4)", "cp037", "\x40\x40\x40\x40"s, kBlank, ""},
        DecodeCase{"S9(4)", "", "\0\0\0\0"s, kBlank, ""},
        DecodeCase{"S9(4)", "", "  7 "s, kValue, "7"},
        // Off the host: both overpunch conventions.
        DecodeCase{"S9(5)", "", "1234}", kValue, "-12340"},
        DecodeCase{"S9(5)", "", "1234{", kValue, "12340"},
        DecodeCase{"S9(5)", "latin1", "1234A", kValue, "12341"},
        DecodeCase{"S9(5)", "", "1234I", kValue, "12349"},
        DecodeCase{"S9(5)", "", "1234J", kValue, "-12341"},
        DecodeCase{"S9(5)", "", "1234R", kValue, "-12349"},
        DecodeCase{"S9(5)", "", "1234p", kValue, "-12340"},
        DecodeCase{"S9(5)", "cp1252", "1234y", kValue, "-12349"},
        DecodeCase{"S9(5)", "", "00000", kValue, "0"},
        // Data that does not fit the picture.
        DecodeCase{"S9(3)", "cp037", "\xF1\xC1\xF3"s, kInvalid, ""},
        DecodeCase{"S9(3)", "cp037", "\xF1\xF2\xFA"s, kInvalid, ""},
        DecodeCase{"S9(3)", "cp037", "\xF1\x40\xF3"s, kInvalid, ""},
        DecodeCase{"S9(3)", "cp037", "\xF1\xF2\x33"s, kInvalid, ""},
        DecodeCase{"9(3)", "cp037", "\xF1\xF2\xD3"s, kInvalid, ""},
        DecodeCase{"9(5)", "", "1234J", kInvalid, ""},
        DecodeCase{"9(5)", "", "12a45", kInvalid, ""},
        DecodeCase{"S9(3)", "", "12\xD3"s, kInvalid, ""},
        DecodeCase{"S9(3) SIGN LEADING SEPARATE", "cp037", "\x5B\xF1\xF2\xF3"s, kInvalid, ""}));

// Each P at the right adds a zero, so 123 under 9(3)PP is 12300, while zero stays a single 0. Each
// P at the left adds a decimal place, so 12 under PP99 is 0.0012. For SVPPP9 the letter R is -9
// and gives -0.0009, but S lies past the last overpunch letter and is refused. In binary, FF FE is
// -2, and three Ps make it -2000.
INSTANTIATE_TEST_SUITE_P(
    Scales, Decode,
    testing::Values(DecodeCase{"9(3)PP", "", "123", kValue, "12300"},
                    DecodeCase{"9(3)PP", "", "000", kValue, "0"},
                    DecodeCase{"PP99", "", "12", kValue, "0.0012"},
                    DecodeCase{"SVPPP9", "", "5", kValue, "0.0005"},
                    DecodeCase{"SVPPP9", "", "S", kInvalid, ""},
                    DecodeCase{"SVPPP9", "", "R", kValue, "-0.0009"},
                    DecodeCase{"V99", "", "05", kValue, "0.05"},
                    DecodeCase{"9V9(4)", "", "00000", kValue, "0.0000"},
                    DecodeCase{"S9(3)V9(4)", "cp037", "\xF0\xF0\xF0\xF0\xF0\xF0\xD5"s, kValue,
                               "-0.0005"},
                    DecodeCase{"S9(3)PP COMP-3", "", "\x12\x3D"s, kValue, "-12300"},
                    DecodeCase{"SPP9(3) COMP-3", "", "\x12\x3C"s, kValue, "0.00123"},
                    DecodeCase{"S9(2)PPP COMP", "", "\xFF\xFE"s, kValue, "-2000"},
                    DecodeCase{"S9(5)V99 COMP", "", "\x00\x00\x30\x39"s, kValue, "123.45"}));

// Two digits to a byte, with the sign in the last half byte: 00 12 34 5C is 12345 and a plus,
// shown as 123.45. An even number of digits leaves the first half byte as padding, so 1234 is 01
// 23 4F. A digit place above 9 is refused. So are the host's spaces, 40 40, which a zoned field
// would report as blank.
INSTANTIATE_TEST_SUITE_P(
    Packed, Decode,
    testing::Values(
        DecodeCase{"S9(5)V99 COMP-3", "", "\x00\x12\x34\x5C"s, kValue, "123.45"},
        DecodeCase{"S9(5)V99 COMP-3", "", "\x00\x00\x00\x0D"s, kValue, "0.00"},
        DecodeCase{"S9(11)V99 COMP-3", "", "\x99\x99\x99\x99\x99\x99\x9D"s, kValue,
                   "-99999999999.99"},
        DecodeCase{"9(4) COMP-3", "", "\x01\x23\x4F"s, kValue, "1234"},
        DecodeCase{"S9(3) COMP-3", "", "\x1A\x3C"s, kInvalid, ""},
        DecodeCase{"S9(3) COMP-3", "", "\xA2\x3C"s, kInvalid, ""},
        DecodeCase{"S9(3) COMP-3", "", "\x40\x40"s, kInvalid, ""},
        DecodeCase{"S9(37) COMP-3", "",
                   "\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x99\x9C"s,
                   kValue, "9999999999999999999999999999999999999"}));

// Bytes are read highest first, for COMP-5 too. The picture's digits choose the width but do not
// limit the value: S9(4) reads 7F FF as 32767, and its unsigned twin reads FF FF as 65535. The
// eight-byte rows take the ends of the signed and unsigned ranges, where a negation or conversion
// would overflow first.
INSTANTIATE_TEST_SUITE_P(
    Binary, Decode,
    testing::Values(DecodeCase{"S9(4) COMP", "", "\xFF\xFE"s, kValue, "-2"},
                    DecodeCase{"S9(4) COMP", "", "\x7F\xFF"s, kValue, "32767"},
                    DecodeCase{"S9(4) BINARY", "", "\x80\x00"s, kValue, "-32768"},
                    DecodeCase{"9(4) COMP", "", "\xFF\xFF"s, kValue, "65535"},
                    DecodeCase{"S9(9) COMP-5", "", "\xFF\xFF\xFF\xFF"s, kValue, "-1"},
                    DecodeCase{"S9(9) COMP-4", "", "\x00\x00\x00\x00"s, kValue, "0"},
                    DecodeCase{"S9(18) COMP", "", "\x80\0\0\0\0\0\0\0"s, kValue,
                               "-9223372036854775808"},
                    DecodeCase{"9(18) COMP", "", "\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"s, kValue,
                               "18446744073709551615"}));

// Around the sixteen digits that two words hold: zoned fields of 16 and 17
// bytes, packed ones of 8 and 9 bytes, binary values on either side of 10^16,
// and numbers longer than the writer's room.
INSTANTIATE_TEST_SUITE_P(
    SixteenDigits, Decode,
    testing::Values(
        DecodeCase{"9(16)", "", "9999999999999999", kValue, "9999999999999999"},
        DecodeCase{"9(17)", "", "12345678901234567", kValue, "12345678901234567"},
        DecodeCase{"S9(15)V99", "", "0000000000000012J", kValue, "-1.21"},
        DecodeCase{"S9(14)V99", "cp037",
                   "\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xF0\xF1\xF2\xF3\xF4\xF5\xD6"s, kValue,
                   "-12345678901234.56"},
        DecodeCase{"S9(15)V99", "cp037",
                   "\xF1\xF2\xF3\xF4\xF5\xF6\xF7\xF8\xF9\xF0\xF1\xF2\xF3\xF4\xF5\xF6\xC7"s, kValue,
                   "123456789012345.67"},
        DecodeCase{"S9(15) COMP-3", "", "\x99\x99\x99\x99\x99\x99\x99\x9C"s, kValue,
                   "999999999999999"},
        DecodeCase{"S9(13)V99 COMP-3", "", "\x00\x00\x00\x00\x00\x00\x00\x0D"s, kValue, "0.00"},
        DecodeCase{"S9(17) COMP-3", "", "\x12\x34\x56\x78\x90\x12\x34\x56\x7D"s, kValue,
                   "-12345678901234567"},
        DecodeCase{"S9(15)V99 COMP-3", "", "\x00\x00\x00\x00\x00\x00\x00\x01\x0C"s, kValue, "0.10"},
        DecodeCase{"S9(17) COMP-3", "", "\x12\x34\x56\x78\x90\x12\x34\x56\x7A"s, kValue,
                   "12345678901234567"},
        DecodeCase{"S9(17) COMP-3", "", "\x12\x34\x56\x78\x90\x12\x34\x5A\x7C"s, kInvalid, ""},
        DecodeCase{"9(18) COMP-5", "", "\x00\x23\x86\xF2\x6F\xC0\xFF\xFF"s, kValue,
                   "9999999999999999"},
        DecodeCase{"9(18) COMP-5", "", "\x00\x23\x86\xF2\x6F\xC1\x00\x00"s, kValue,
                   "10000000000000000"},
        DecodeCase{"S9(16)V99 COMP", "", "\x00\x23\x86\xF2\x6F\xC1\x00\x00"s, kValue,
                   "100000000000000.00"},
        DecodeCase{"S9(16)V99 COMP", "", "\xFF\xDC\x79\x0D\x90\x3F\x00\x00"s, kValue,
                   "-100000000000000.00"},
        DecodeCase{"S9(16)V99 COMP", "", "\xFF\xDC\x79\x0D\x90\x3F\x00\x01"s, kValue,
                   "-99999999999999.99"},
        DecodeCase{"9(3)P(50)", "", "120", kValue,
                   "12000000000000000000000000000000000000000000000000000"},
        DecodeCase{"SVP(48)9(2)", "", "0J", kValue,
                   "-0.00000000000000000000000000000000000000000000000001"},
        DecodeCase{"9(38)P(10)", "", "12345678901234567890123456789012345678", kValue,
                   "123456789012345678901234567890123456780000000000"}));

// In the host's format the first byte is the sign and a power of 16 offset by 64, and the rest is
// a fraction. 42 64 is 16 squared times 100/256, which is 100. A negative zero shows as 0. The
// same tenth shows as 0.100000024 in four bytes and 0.1 in eight, because the text follows the
// precision of the field. An IEEE value that is not a number is invalid.
INSTANTIATE_TEST_SUITE_P(
    Floats, Decode,
    testing::Values(DecodeCase{"COMP-1", "", "\x41\x10\x00\x00"s, kValue, "1"},
                    DecodeCase{"COMP-1", "", "\xC1\x10\x00\x00"s, kValue, "-1"},
                    DecodeCase{"COMP-1", "", "\x42\x64\x00\x00"s, kValue, "100"},
                    DecodeCase{"COMP-1", "", "\x40\x80\x00\x00"s, kValue, "0.5"},
                    DecodeCase{"COMP-1", "", "\x80\x00\x00\x00"s, kValue, "0"},
                    DecodeCase{"COMP-1", "", "\x40\x19\x99\x9A"s, kValue, "0.100000024"},
                    DecodeCase{"COMP-2", "", "\x41\xA0\x00\x00\x00\x00\x00\x00"s, kValue, "10"},
                    DecodeCase{"COMP-2", "", "\x40\x19\x99\x99\x99\x99\x99\x9A"s, kValue, "0.1"},
                    DecodeCase{"COMP-1", "", "\x3F\x80\x00\x00"s, kValue, "1", true},
                    DecodeCase{"COMP-2", "", "\x3F\xF8\0\0\0\0\0\0"s, kValue, "1.5", true},
                    DecodeCase{"COMP-1", "", "\x7F\xC0\x00\x00"s, kInvalid, "", true}));

// Currency signs, commas and blanks around the number are dropped, and CR, DB or a minus makes it
// negative. Missing decimals are filled up, so 1234.5 becomes 1234.50, but extra ones are kept, as
// in 123.456. Half of a CR, a second point or a letter among the digits makes the field invalid.
INSTANTIATE_TEST_SUITE_P(
    Edited, Decode,
    testing::Values(DecodeCase{"+9(8).99", "", "+00001234.50", kValue, "1234.50"},
                    DecodeCase{"+9(8).99", "", "-00001234.50", kValue, "-1234.50"},
                    DecodeCase{"ZZ,ZZ9.99CR", "", " 1,234.50CR", kValue, "-1234.50"},
                    DecodeCase{"ZZ,ZZ9.99DB", "", " 1,234.50DB", kValue, "-1234.50"},
                    DecodeCase{"ZZ,ZZ9.99CR", "", " 1,234.50  ", kValue, "1234.50"},
                    DecodeCase{"ZZZ9.99", "", "1234.5 ", kValue, "1234.50"},
                    DecodeCase{"ZZZ9.99", "", "123.456", kValue, "123.456"},
                    DecodeCase{"$$$,$$9.99", "cp037", "\x40\x40\x5B\xF1\xF2\x4B\xF0\xF5"s, kValue,
                               "12.05"},
                    DecodeCase{"ZZZ9.99", "", "       ", kBlank, ""},
                    DecodeCase{"ZZZ9.99", "", "12A4.50", kInvalid, ""},
                    DecodeCase{"ZZZ9.99", "", "12.4.50", kInvalid, ""},
                    DecodeCase{"ZZ9.99CR", "", "  1.00C ", kInvalid, ""},
                    // A 0 of the picture is a zero it inserts, not a digit.
                    DecodeCase{"99$00", "", "95$00", kValue, "95"},
                    DecodeCase{"9,990CR", "", "1,230CR", kValue, "-123"}));

// With V the text holds no point: the digits from the V's place on are the
// decimals. A point that the text holds all the same wins.
INSTANTIATE_TEST_SUITE_P(
    ImpliedPoint, Decode,
    testing::Values(DecodeCase{"ZZ9V99", "", " 1234", kValue, "12.34"},
                    DecodeCase{"ZZ9V99", "", "    5", kValue, "0.05"},
                    DecodeCase{"+9(6)V99", "", "-30503932", kValue, "-305039.32"},
                    DecodeCase{"+9(6)V99", "", "+00000100", kValue, "1.00"},
                    DecodeCase{"Z(6)VZZ-", "", "  123405-", kValue, "-1234.05"},
                    DecodeCase{"Z(6)VZZ-", "", "  123405 ", kValue, "1234.05"},
                    DecodeCase{"9(6)V99-", "", "00123456-", kValue, "-1234.56"},
                    DecodeCase{"9(6)V99-", "", "00123456 ", kValue, "1234.56"},
                    DecodeCase{"$ZZ,ZZ9V99", "", "$ 1,23456", kValue, "1234.56"},
                    DecodeCase{"$ZZ,ZZ9V99", "cp037", "\x5B\x40\xF1\x6B\xF2\xF3\xF4\xF5\xF6"s,
                               kValue, "1234.56"},
                    DecodeCase{"ZZ9V99CR", "", " 1234CR", kValue, "-12.34"},
                    DecodeCase{"ZZZ9V99", "", " 12.34", kValue, "12.34"},
                    DecodeCase{"ZZ9V99", "", "     ", kBlank, ""}));

// Trailing blanks are part of the text and stay. With a code page the result is UTF-8, so three
// bytes of cp273 become six; without one the bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Text, Decode,
    testing::Values(DecodeCase{"X(5)", "cp037", "\xC1\xC2\xC3\x40\x40"s, kValue, "ABC  "},
                    DecodeCase{"X(3)", "cp273", "\x4A\xE0\x5A"s, kValue,
                               "\xC3\x84\xC3\x96\xC3\x9C"},
                    DecodeCase{"X(3)", "", "\xC1\xC2\xC3"s, kValue, "\xC1\xC2\xC3"},
                    DecodeCase{"X(2)", "latin1", "\xE9 "s, kValue, "\xC3\xA9 "}));

// The text already in the string stays in front, and the NUL at the end is written as 00 instead
// of ending the run.
TEST(Hex, writesUpperCaseHexInQuotes)
{
    std::string out = "invalid ";
    appendHex(out, "\x12\xab\x00"s);
    EXPECT_EQ(out, "invalid X'12AB00'");
}

// Every sign nibble of a packed field and every zone of a zoned field's
// last byte, signed and unsigned.
TEST(Decode, everySignNibbleAndZone)
{
    const Picture packed = *parsePicture("S9(3) COMP-3");
    const Picture zoned = *parsePicture("S9(2)");
    const Picture unsignedZoned = *parsePicture("9(2)");
    DecodeSettings ebcdic{CodePage::find("cp037"), false};
    std::string out;
    for (int nibble = 0; nibble < 16; ++nibble) {
        // The digits 1, 2 and 3 with the nibble under test as sign: nibble D gives 12 3D, which is
        // -123.
        const char packedBytes[] = {'\x12', static_cast<char>(0x30 | nibble)};
        const DecodeStatus status = decodeValue(packed, std::string_view(packedBytes, 2), {}, out);
        // B and D are minus; A, C, E and F are plus. A digit there is no sign, so nothing may be
        // written, and the empty text then also tells the status check to expect Invalid.
        const char* expected = nibble == 0xB || nibble == 0xD ? "-123" : nibble >= 0xA ? "123" : "";
        EXPECT_EQ(out, expected) << "packed sign " << nibble;
        EXPECT_EQ(status, *expected ? kValue : kInvalid) << "packed sign " << nibble;

        // F1 and then the zone under test over the digit 2, so zone D gives F1 D2, which is -12.
        // No zone here makes a blank byte, because the low half is 2.
        const char zonedBytes[] = {'\xF1', static_cast<char>(nibble << 4 | 2)};
        decodeValue(zoned, std::string_view(zonedBytes, 2), ebcdic, out);
        EXPECT_EQ(out, nibble == 0xB || nibble == 0xD ? "-12"
                       : nibble >= 0xA                ? "12"
                                                      : "")
            << "zone " << nibble;
        decodeValue(unsignedZoned, std::string_view(zonedBytes, 2), ebcdic, out);
        // Without an S only C and F pass. Zones A and E are refused here although a signed field
        // reads them as plus.
        EXPECT_EQ(out, nibble == 0xC || nibble == 0xF ? "12" : "") << "unsigned zone " << nibble;
    }
    for (int digit = 0; digit < 10; ++digit) {
        const std::string positive = std::string("1") + "{ABCDEFGHI"[digit];
        const std::string negative = std::string("1") + "}JKLMNOPQR"[digit];
        // The third way to write a negative digit: 0x70 plus the digit, the characters p to y.
        const std::string low = std::string("1") + static_cast<char>(0x70 + digit);
        // The tens digit is 1, so no value is zero and the minus sign shows even for the digit 0:
        // a 1 and a closing brace is -10.
        const std::string value = std::to_string(10 + digit);
        const std::string minusValue = std::to_string(-10 - digit);
        decodeValue(zoned, positive, {}, out);
        EXPECT_EQ(out, value) << positive;
        decodeValue(zoned, negative, {}, out);
        EXPECT_EQ(out, minusValue) << negative;
        decodeValue(zoned, low, {}, out);
        EXPECT_EQ(out, minusValue) << low;
    }
}

// What writeNumber writes into room that held other bytes.
std::string writtenNumber(const Picture& picture, std::string_view bytes, bool ebcdic,
                          DecodeStatus& status)
{
    char room[kNumberRoom];
    // Filled with a byte that no number contains, so a place the writer claims but never wrote
    // shows up as # in the comparison.
    std::memset(room, '#', sizeof room);
    const char* end = writeNumber(picture, bytes, ebcdic, room, status);
    // The writer returns the end of its text, and the length comes from that; no terminating NUL
    // is looked for.
    return {room, static_cast<size_t>(end - room)};
}

// What writeBufferedNumber writes into room that held other bytes.
std::string bufferedNumber(const Picture& picture, std::string_view bytes, bool ebcdic,
                           DecodeStatus& status)
{
    char room[kNumberRoom];
    std::memset(room, '#', sizeof room);
    // Takes the same arguments as writeNumber, which lets the two be compared field by field.
    const char* end = writeBufferedNumber(picture, bytes, ebcdic, room, status);
    return {room, static_cast<size_t>(end - room)};
}

// writeNumber's path of two words gives what the digits' buffer gives, and
// decodeValue what writeNumber gives, for fields of every length and kind it
// reads, of digits that fit in the words and of longer ones, valid or not,
// with and without a host code page.
TEST(WriteNumber, writesWhatTheDigitsBufferGives)
{
    // Includes one-digit fields, lengths on both sides of sixteen digits, each place a sign can
    // have, and scales that add zeros at either end. The longest packed one has 38 digits in 20
    // bytes.
    const char* pictures[] = {"9",
                              "S9",
                              "9(4)",
                              "9(8)",
                              "S9(3)V9(4)",
                              "S9(15)V9",
                              "S9(16)",
                              "9(17)",
                              "S9(18)V99",
                              "S9(5) SIGN LEADING",
                              "S9(5)V99 SIGN TRAILING SEPARATE",
                              "S9(7) SIGN LEADING SEPARATE",
                              "S9(14)V99 SIGN LEADING SEPARATE",
                              "9(3)PPP",
                              "PP9(2)",
                              "SV9(12)",
                              "S9 COMP-3",
                              "S9(3)V99 COMP-3",
                              "S9(11)V99 COMP-3",
                              "S9(13)V99 COMP-3",
                              "S9(15) COMP-3",
                              "S9(17) COMP-3",
                              "9(4)PP COMP-3",
                              "SV9(9) COMP-3",
                              "9(31)V9(7) COMP-3",
                              "S9(4) COMP",
                              "9(4) COMP",
                              "S9(9) COMP",
                              "9(9) COMP-5",
                              "S9(18) COMP",
                              "9(18) COMP-5",
                              "S9(7)V99 COMP",
                              "S9(16)V99 COMP"};
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a failing
    // field comes up again on the next run.
    std::mt19937 random(17);
    // Gives 0 up to n - 1; n must not be 0.
    const auto below = [&](unsigned n) { return static_cast<unsigned>(random() % n); };
    for (const char* text : pictures) {
        const Picture picture = *parsePicture(text);
        // The writers are meant for pictures that writesNumber accepts, so a text or edited
        // picture added to the list stops here.
        ASSERT_TRUE(writesNumber(picture)) << text;
        for (const bool ebcdic : {true, false}) {
            // Must agree with the flag: appendDecodedValue learns about the host from the code
            // page, the two writers from the boolean.
            const DecodeSettings settings{ebcdic ? CodePage::find("cp037") : nullptr, false};
            // Plus, minus and space, in EBCDIC or in ASCII.
            const std::string signs = ebcdic ? "\x4E\x60\x40"s : "+- "s;
            // The s suffix keeps the NUL at the end of the EBCDIC list, which makes it a sixth
            // entry; the draw below picks among six in both lists.
            const std::string zones = ebcdic ? "\xF0\xC0\xD0\xA0\x40\x00"s : "0{}Ap "s;
            for (int n = 0; n < 3000; ++n) {
                std::string bytes(static_cast<size_t>(picture.size), '\0');
                // One more than the size, so that a field made wholly of zeros can also come up.
                // Runs of leading zeros test where the number's text begins.
                const unsigned zeros = below(static_cast<unsigned>(picture.size) + 1);
                for (size_t i = 0; i < bytes.size(); ++i) {
                    const unsigned digit = i < zeros ? 0 : below(10);
                    switch (picture.kind) {
                    case PictureKind::Zoned:
                        bytes[i] = static_cast<char>((ebcdic ? 0xF0 : '0') + digit);
                        break;
                    case PictureKind::Packed:
                        // Two digits to a byte. The last half byte is a digit too at this point
                        // and becomes a sign only in the default case of the switch below.
                        bytes[i] = static_cast<char>(digit << 4 | (i < zeros ? 0 : below(10)));
                        break;
                    default:
                        // A binary field may hold any bits, so the bytes after the leading zeros
                        // are free.
                        bytes[i] = static_cast<char>(i < zeros ? 0 : below(256));
                        break;
                    }
                }
                // A sign, a blank or a wrong byte somewhere, mostly at the ends.
                const size_t at = below(2) ? bytes.size() - 1 : below(4) ? 0 : below(picture.size);
                // Three draws in six damage or sign one byte; the other three leave zoned and
                // binary fields as they are.
                switch (below(6)) {
                case 0:
                    bytes[at] = signs[below(3)];
                    break;
                case 1:
                    // A zone with a digit added: D0 plus 4 is a negative 4 on the host. Some sums,
                    // such as 40 plus 4, are neither digit nor sign and test the refusal.
                    bytes[at] = static_cast<char>(zones[below(6)] + below(10));
                    break;
                case 2:
                    bytes[at] = static_cast<char>(below(256));
                    break;
                default:
                    // Keeps the last digit and puts a valid sign, A to F, below it: 47 may become
                    // 4C. Without this nearly all packed fields would be invalid.
                    if (picture.kind == PictureKind::Packed)
                        bytes.back() = static_cast<char>((bytes.back() & 0xF0) | (10 + below(6)));
                    break;
                }
                // Starts empty for each field, because appendDecodedValue adds to what is there.
                std::string expected;
                const DecodeStatus expectedStatus =
                    appendDecodedValue(picture, bytes, settings, expected);
                DecodeStatus status;
                const std::string written = writtenNumber(picture, bytes, ebcdic, status);
                DecodeStatus bufferedStatus;
                const std::string buffered = bufferedNumber(picture, bytes, ebcdic, bufferedStatus);
                std::string hex;
                appendHex(hex, bytes);
                // Stops at the first difference, since one fault would otherwise repeat for
                // thousands of fields. The first two checks compare the two writers, the next two
                // compare writeNumber with appendDecodedValue, so the failing line tells which
                // pair disagrees.
                ASSERT_EQ(status, bufferedStatus) << text << " " << hex;
                ASSERT_EQ(written, buffered) << text << " " << hex;
                ASSERT_EQ(status, expectedStatus) << text << " " << hex;
                ASSERT_EQ(written, expected) << text << " " << hex;
            }
        }
        // The largest values of eight binary bytes, around sixteen digits.
        if (picture.kind == PictureKind::Binary && picture.size == 8) {
            // One below, at and above 10 to the 16th, then all bits set, which is -1 when signed
            // and the largest value when not, and the top bit alone, the lowest signed value.
            // Random bytes would hardly ever hit these.
            for (const uint64_t value :
                 {uint64_t{9999999999999999}, uint64_t{10000000000000000},
                  uint64_t{10000000000000001}, ~uint64_t{0}, uint64_t{1} << 63}) {
                std::string bytes(8, '\0');
                // The highest byte goes first: k = 0 shifts by 56 bits and k = 7 by none.
                for (size_t k = 0; k < 8; ++k)
                    bytes[k] = static_cast<char>(value >> (56 - 8 * k));
                DecodeStatus status;
                // Only the texts are compared; the status is taken because both functions must
                // have somewhere to put it.
                EXPECT_EQ(writtenNumber(picture, bytes, false, status),
                          bufferedNumber(picture, bytes, false, status))
                    << value;
            }
        }
    }
}

} // namespace

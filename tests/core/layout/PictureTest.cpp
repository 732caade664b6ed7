// SPDX-License-Identifier: Apache-2.0
#include "layout/Picture.h"

#include <gtest/gtest.h>

using namespace lindrel;

namespace {

// Checks what parsePicture makes of COBOL picture clauses. One table pairs a clause with the kind,
// digits, scale, sign and byte size it must parse to, and with the field type and decimals text
// derived from the result. A second table holds clauses that must give an empty optional. Each
// table feeds one parameterized test, so a new clause needs only a new row.
struct PictureCase {
    const char* text;
    PictureKind kind;
    int digits;
    // Places the point moves left. A P counts too: PP99 has two digits but scale 4, and 9(3)PP has
    // scale -2 because its last digit stands for hundreds.
    int scale;
    bool isSigned;
    bool signLeading;
    // A separate sign takes a byte of its own, so S9(5) with it is 6 bytes long and S99 LEADING
    // stays at 2.
    bool signSeparate;
    // Bytes in the record, not digits. A packed field holds two digits a byte plus half a byte for
    // the sign: 9 digits take 5 bytes, and 4 digits round up to 3.
    int size;
    const char* type;
    // Empty for text and floats. A negative scale gives "0", since such a number has no decimals.
    const char* decimals;
};

class PictureRead : public testing::TestWithParam<PictureCase> {};

TEST_P(PictureRead, givesKindDigitsScaleSignAndSize)
{
    const PictureCase& c = GetParam();
    std::optional<Picture> picture = parsePicture(c.text);
    // Must stop the test here, because the checks below read through the optional.
    ASSERT_TRUE(picture) << c.text;
    EXPECT_EQ(picture->kind, c.kind) << c.text;
    EXPECT_EQ(picture->digits, c.digits) << c.text;
    EXPECT_EQ(picture->scale, c.scale) << c.text;
    EXPECT_EQ(picture->isSigned, c.isSigned) << c.text;
    EXPECT_EQ(picture->signLeading, c.signLeading) << c.text;
    EXPECT_EQ(picture->signSeparate, c.signSeparate) << c.text;
    EXPECT_EQ(picture->size, c.size) << c.text;
    // Compares the characters; EXPECT_EQ on two C strings would compare their addresses.
    EXPECT_STREQ(picture->fieldType(), c.type) << c.text;
    EXPECT_EQ(picture->fieldDecimals(), c.decimals) << c.text;
}

using K = PictureKind;
// Binary sizes go in steps: 4 digits fit in 2 bytes, 5 and 9 digits in 4, 18 digits in 8. An
// edited picture's size counts its commas, points and CR or DB as well. The first of a run of
// floating symbols holds no digit, so ---9 has 3 digits in 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureRead,
    testing::Values(
        PictureCase{"X(10)", K::Alphanumeric, 0, 0, false, false, false, 10, "C", ""},
        PictureCase{"PIC X", K::Alphanumeric, 0, 0, false, false, false, 1, "C", ""},
        PictureCase{"pic is a(3)x9b0/.", K::Alphanumeric, 0, 0, false, false, false, 8, "C", ""},
        PictureCase{"9(8)", K::Zoned, 8, 0, false, false, false, 8, "N", "0"},
        PictureCase{"S9(7)V99", K::Zoned, 9, 2, true, false, false, 9, "N", "2"},
        PictureCase{"S9(5) SIGN LEADING SEPARATE", K::Zoned, 5, 0, true, true, true, 6, "N", "0"},
        PictureCase{"S9(3)V9 SIGN IS TRAILING SEPARATE CHARACTER", K::Zoned, 4, 1, true, false,
                    true, 5, "N", "1"},
        PictureCase{"S99 LEADING", K::Zoned, 2, 0, true, true, false, 2, "N", "0"},
        PictureCase{"9(3)PP", K::Zoned, 3, -2, false, false, false, 3, "N", "0"},
        PictureCase{"9(3)PPV", K::Zoned, 3, -2, false, false, false, 3, "N", "0"},
        PictureCase{"PP99", K::Zoned, 2, 4, false, false, false, 2, "N", "4"},
        PictureCase{"SVPPP9", K::Zoned, 1, 4, true, false, false, 1, "N", "4"},
        PictureCase{"V9(38)", K::Zoned, 38, 38, false, false, false, 38, "N", "38"},
        PictureCase{"S9(7)V99 COMP-3", K::Packed, 9, 2, true, false, false, 5, "N", "2"},
        PictureCase{"S9(11)V99 comp-3", K::Packed, 13, 2, true, false, false, 7, "N", "2"},
        PictureCase{"9(4) USAGE IS PACKED-DECIMAL", K::Packed, 4, 0, false, false, false, 3, "N",
                    "0"},
        PictureCase{"S9(4) COMP", K::Binary, 4, 0, true, false, false, 2, "N", "0"},
        PictureCase{"9 COMP-5", K::Binary, 1, 0, false, false, false, 2, "N", "0"},
        PictureCase{"9(9) BINARY", K::Binary, 9, 0, false, false, false, 4, "N", "0"},
        PictureCase{"S9(5) COMPUTATIONAL-4", K::Binary, 5, 0, true, false, false, 4, "N", "0"},
        PictureCase{"S9(16)V99 COMP-4", K::Binary, 18, 2, true, false, false, 8, "N", "2"},
        PictureCase{"COMP-1", K::Float, 0, 0, true, false, false, 4, "N", ""},
        PictureCase{"USAGE COMP-2", K::Float, 0, 0, true, false, false, 8, "N", ""},
        PictureCase{"+9(8).99", K::NumericEdited, 10, 2, true, false, false, 12, "N", "2"},
        PictureCase{"ZZ,ZZ9.99CR", K::NumericEdited, 7, 2, true, false, false, 11, "N", "2"},
        PictureCase{"$$$,$$9.99", K::NumericEdited, 7, 2, false, false, false, 10, "N", "2"},
        PictureCase{"---9", K::NumericEdited, 3, 0, true, false, false, 4, "N", "0"},
        PictureCase{"**9.99DB", K::NumericEdited, 5, 2, true, false, false, 8, "N", "2"},
        PictureCase{"99/99/99", K::NumericEdited, 6, 0, false, false, false, 8, "N", "0"}));

class PictureRefused : public testing::TestWithParam<const char*> {};

TEST_P(PictureRefused, givesNothing)
{
    EXPECT_FALSE(parsePicture(GetParam())) << GetParam();
}

// Several rows sit just past a limit or rule that the table above accepts: 39 digits against 38,
// 19 binary digits against 18, a P after the V against one before it. Others give a sign clause to
// a picture without S, mix two usages, or leave text over at the end.
INSTANTIATE_TEST_SUITE_P(Pictures, PictureRefused,
                         testing::Values("", "PIC", "X(", "X()", "X(0)", "X(3", "Q(3)", "9S9",
                                         "S9V9V9", "P9P", "9P9", "PP", "SV", "99VPP", "PPV99",
                                         "9(39)", "9(39) COMP-3", "9(19) COMP", "X(3) COMP-3",
                                         "9(3) COMP-1", "X SIGN LEADING", "9(3) LEADING SEPARATE",
                                         "S9(3) COMP-3 LEADING", "S9(3) COMP COMP-3", "S9(3) SIGN",
                                         "S9(3) COMP-6", "ZZ9 COMP", "SZZ9", "X(3) junk"));

} // namespace

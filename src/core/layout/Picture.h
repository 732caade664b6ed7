// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <optional>
#include <string>
#include <string_view>

namespace lindrel {

// How a field's bytes hold its value, as its COBOL usage says.
enum class PictureKind {
    Alphanumeric,  // X, A, and edited pictures that are not numeric: text
    Zoned,         // 9, S9, V, P with usage DISPLAY: one digit a byte
    Packed,        // COMP-3, PACKED-DECIMAL: two digits a byte, sign nibble last
    Binary,        // COMP, COMP-0, COMP-4, COMP-5, BINARY: big-endian integer
    Float,         // COMP-1 (4 bytes) or COMP-2 (8 bytes)
    NumericEdited, // digits with Z * + - CR DB . , $ B 0 /: a number as printed text
};

// A COBOL picture with its usage and sign clauses, as `parsePicture` reads it.
struct Picture {
    PictureKind kind = PictureKind::Alphanumeric;
    // Digit positions: the 9s of a numeric picture (P not counted), the digit
    // places of an edited one; 0 for text and floats.
    int digits = 0;
    // Decimal places of the value: the digits after V, plus the Ps that stand
    // between V and the digits. Negative when Ps after the digits scale the
    // value up (9(3)PP: scale -2, the value is the digits times 100).
    int scale = 0;
    bool isSigned = false;     // the picture starts with S (or an edited sign)
    bool signLeading = false;  // SIGN LEADING: the sign is in or before the first byte
    bool signSeparate = false; // SIGN ... SEPARATE: a '+' or '-' byte of its own
    int size = 0;              // bytes the field takes in the record
    // A numeric edited picture with V: the byte of the text where the digits
    // after the implied point begin (ZZ9V99: 3); -1 without V.
    int impliedPoint = -1;
    // COMP-5: a binary field whose limit is its bytes, not its digits.
    bool nativeBinary = false;
    // A numeric edited picture's symbols, one a character position, with
    // "CR" as 'c' and "DB" as 'd' ("ZZ9.99", "+++9V99c"); empty for others.
    std::string editing;

    bool isNumeric() const { return kind != PictureKind::Alphanumeric; }
    // The field's type in a layout: "N" for numeric pictures (edited ones
    // included), "C" for the rest.
    const char* fieldType() const { return isNumeric() ? "N" : "C"; }
    // The field's decimals in a layout: the scale, 0 when P scales the value
    // up, empty for text and for COMP-1 and COMP-2.
    std::string fieldDecimals() const;

    bool operator==(const Picture&) const = default;
};

// Zoned and packed pictures hold up to this many digits.
inline constexpr int kMaxDecimalDigits = 38;
// Binary pictures hold up to this many digits.
inline constexpr int kMaxBinaryDigits = 18;

// Reads a picture as a copybook writes it: an optional leading "PIC" or
// "PICTURE" (and "IS"), the picture string ("X(10)", "S9(7)V99", "+9(8).99",
// "9(3)PP"), then its clauses in any order: a usage ("COMP-3", "USAGE IS
// BINARY", "PACKED-DECIMAL", "COMPUTATIONAL-4", "DISPLAY") and a sign clause
// ("SIGN IS LEADING SEPARATE CHARACTER", "TRAILING", "LEADING SEPARATE").
// "COMP-1" and "COMP-2" stand alone, without a picture string. Letter case
// is free and a final full stop is allowed. Returns nothing when the text is
// not such a picture, or when it asks for more digits than the usage holds
// (38 zoned or packed, 18 binary).
std::optional<Picture> parsePicture(std::string_view text);

// Gives a field row the Size, Type and Dec of its picture: the picture's
// width in bytes, its fieldType() and its fieldDecimals().
void applyPicture(FieldRow& row, const Picture& picture);

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "mainframe/FieldEncoder.h"

#include "mainframe/CodePage.h"
#include "mainframe/FieldDecoder.h"
#include "text/Text.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>

namespace lindrel {

namespace {

// The encoders' reasons, each naming the value it refused.
enum class Fault {
    None,
    NotANumber,
    TooManyDigits,
    TooManyDecimals,
    NegativeUnsigned,
    FloatRange,
};

// "'<value>'<rest>", appended piece by piece: GCC 12 takes the operator+
// of a literal and a string for an overlapping copy (-Wrestrict).
Refusal quoted(std::string_view value, std::string_view rest, std::string_view more = {})
{
    // Reserving the full length, two quotes included, means the message is allocated once and each
    // append copies into place.
    std::string message;
    message.reserve(value.size() + rest.size() + more.size() + 2);
    message.append(1, '\'').append(value).append(1, '\'').append(rest).append(more);
    return Refusal{std::move(message)};
}

// Turns a fault into the message the caller returns. Callers test for a fault first, so None
// reaches the last line only if a new caller forgets that test, and then the message is just the
// quoted value.
Refusal refusalOf(Fault fault, std::string_view value)
{
    switch (fault) {
    case Fault::NotANumber:
        return quoted(value, " is not a number");
    case Fault::TooManyDigits:
        return quoted(value, " has more digits than the picture holds");
    case Fault::TooManyDecimals:
        return quoted(value, " has more decimals than the picture holds");
    case Fault::NegativeUnsigned:
        return quoted(value, " is negative and the picture has no sign");
    case Fault::FloatRange:
        return quoted(value, " is beyond the range of the float format");
    case Fault::None:
        break;
    }
    return quoted(value, "");
}

// The width text is a temporary, which stays alive until quoted has copied it into the message.
// Storing the view for later use would leave it dangling.
Refusal tooLong(std::string_view value, size_t width)
{
    return quoted(value, " is longer than ", std::to_string(width) + " bytes");
}

// Narrows the view at both ends without copying, so the result lives only as long as the caller's
// text. It drops spaces alone: a tab stays and later makes a number fail as not a number. Text of
// nothing but spaces becomes empty.
std::string_view trimSpaces(std::string_view text)
{
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ')
        text.remove_suffix(1);
    return text;
}

// The most digits a value takes here: a picture's 38, or a 64-bit integer's 20.
constexpr int kMaxScaledDigits = 40;

// A number's unscaled value: exactly `count` digits, leading zeros included.
struct Scaled {
    // Only the first `count` digits are set by scale; the rest of the array is uninitialised and
    // must not be read.
    bool negative = false;
    int count = 0;
    char digits[kMaxScaledDigits];
    // With a count of 0 this is true, as there is no digit to contradict it.
    bool isZero() const
    {
        return std::all_of(digits, digits + count, [](char c) { return c == '0'; });
    }
};

// Reads the decimal text `value` as `count` digits (at most 40) of a number
// with `scale` decimal places (negative: that many zeros dropped at the
// right), refusing rather than rounding.
Fault scale(std::string_view value, int count, int scale, Scaled& out)
{
    // Messages quote the text the caller passed, not this trimmed view, because the encoders keep
    // their own `value` and hand that to refusalOf.
    value = trimSpaces(value);
    out.negative = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        out.negative = value.front() == '-';
        value.remove_prefix(1);
    }
    // One pass finds the point and checks that the rest are digits.
    size_t point = std::string_view::npos;
    // A second point is not caught by the first test, so it falls to the digit test and is
    // refused, as are an inner space, a grouping comma and an exponent.
    for (size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c == '.' && point == std::string_view::npos)
            point = i;
        else if (c < '0' || c > '9')
            return Fault::NotANumber;
    }
    std::string_view whole = value.substr(0, point);
    std::string_view fraction =
        point == std::string_view::npos ? std::string_view{} : value.substr(point + 1);
    // Refuses empty text, a lone sign and a lone point. \"5.\" and \".5\" both pass, since one
    // side is enough.
    if (whole.empty() && fraction.empty())
        return Fault::NotANumber;
    // Leading zeros of the whole part and trailing zeros of the fraction carry no value, so they
    // must not count against the picture: \"007.50\" becomes 7 and 5, and fits one digit with one
    // decimal.
    while (!whole.empty() && whole.front() == '0')
        whole.remove_prefix(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.remove_suffix(1);
    if (scale < 0) {
        // 9(3)PP: the value's last -scale digits are the Ps, and must be zeros.
        if (!fraction.empty())
            return Fault::TooManyDecimals;
        const auto dropped = static_cast<size_t>(-scale);
        // For a scale of -2, \"12300\" ends in two zeros and is stored as 123, while \"12340\"
        // ends in one and is refused. A zero value has no digits left by now, so it passes
        // whatever the scale.
        const size_t zeros = whole.size() - std::min(whole.size(), whole.find_last_not_of('0') + 1);
        if (!whole.empty() && zeros < dropped)
            return Fault::TooManyDigits;
        whole.remove_suffix(std::min(whole.size(), dropped));
        // The dropped zeros are gone from the whole part, so from here on the number is an
        // integer. The casts to size_t below also need a scale that is not negative.
        scale = 0;
    }
    if (fraction.size() > static_cast<size_t>(scale))
        return Fault::TooManyDecimals;
    // The unscaled value's significant digits: the whole part, the fraction
    // (without its leading zeros when there is no whole part), then zeros to
    // the scale.
    size_t skipped = 0;
    if (whole.empty()) {
        while (skipped < fraction.size() && fraction[skipped] == '0')
            ++skipped;
    }
    // Zeros that bring a short fraction up to the scale. With scale 2, \"12.5\" has one decimal
    // and a padding of 1, so its unscaled value is 1250.
    const size_t padding = static_cast<size_t>(scale) - fraction.size();
    // Counts digits from the first significant one. \"12.5\" at scale 2 needs 2 + 1 + 1 = 4;
    // \"0.05\" at scale 2 skips one zero and needs 1; zero needs none. Skipping matters for
    // pictures whose scale is larger than their digits: \"0.0012\" at scale 4 fits two digits.
    const size_t needed = !whole.empty()              ? whole.size() + fraction.size() + padding
                          : skipped < fraction.size() ? fraction.size() - skipped + padding
                                                      : 0;
    if (needed > static_cast<size_t>(count))
        return Fault::TooManyDigits;
    out.count = count;
    // Filling with '0' first supplies both the leading zeros and the padding, so only the
    // significant digits have to be copied. For 5 digits at scale 2, \"12.5\" starts at index 1
    // and gives 01250.
    std::memset(out.digits, '0', static_cast<size_t>(count));
    if (needed > 0) {
        char* at = out.digits + (count - static_cast<int>(needed));
        // An empty view may hold no pointer.
        if (!whole.empty())
            std::memcpy(at, whole.data(), whole.size());
        at += whole.size();
        if (skipped < fraction.size())
            std::memcpy(at, fraction.data() + skipped, fraction.size() - skipped);
    }
    // Clears the sign of \"-0\" or \"-0.00\". The encoders test `negative` after this, so a
    // negative zero is accepted by an unsigned picture and takes the positive sign in a signed
    // one.
    if (out.isZero())
        out.negative = false;
    return Fault::None;
}

// Fills from the last byte back, taking the low eight bits each time. Bits above `size` bytes are
// dropped, so a caller must have checked the range; a negative two's complement value relies on
// this to lose its upper FF bytes.
void putBigEndian(uint64_t value, char* out, size_t size)
{
    for (size_t i = size; i-- > 0;) {
        out[i] = static_cast<char>(value & 0xFF);
        value >>= 8;
    }
}

// Unsigned arithmetic wraps beyond 64 bits without an error. encodeBinary therefore checks
// 20-digit numbers on their text before it relies on this result.
uint64_t toInteger(const Scaled& number)
{
    uint64_t value = 0;
    for (int i = 0; i < number.count; ++i)
        value = value * 10 + static_cast<uint64_t>(number.digits[i] - '0');
    return value;
}

// Decodes one UTF-8 sequence at text[i]; its length in `length`.
char32_t codePoint(std::string_view text, size_t i, size_t& length)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // A sequence cut off by the end of the text gives U+FFFD with a length of one byte, so the
    // loop in encodeText still moves forward and nothing beyond the text is read.
    if (i + length > text.size()) {
        length = 1;
        return 0xFFFD;
    }
    // The lead byte keeps only its payload bits, and each following byte adds six. For the bytes
    // C3 A9: 03 shifted left by six, with 29 added, is U+00E9.
    char32_t c = length == 1   ? lead
                 : length == 2 ? lead & 0x1F
                 : length == 3 ? lead & 0x0F
                               : lead & 0x07;
    for (size_t k = 1; k < length; ++k)
        c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    return c;
}

} // namespace

// Builds the table that the text paths look characters up in, so that a code page is searched
// backwards once here and not for each character. The code page is held by pointer and must
// outlive the encoder. Without one, `ebcdic_` is false and the zones and overpunches take their
// ASCII forms.
FieldEncoder::FieldEncoder(const DecodeSettings& settings)
    : codePage_(settings.codePage), ieeeFloat_(settings.ieeeFloat),
      ebcdic_(settings.codePage && settings.codePage->isEbcdic())
{
    // -1 marks a character without a byte. The entries are int16_t because all of 0 to 255 are
    // valid bytes.
    byteOf_.fill(-1);
    if (codePage_) {
        // The lowest byte wins where two bytes show the same character.
        for (int byte = 255; byte >= 0; --byte) {
            // Characters from U+0100 up do not fit the table; encodeText searches the code page
            // for those when it meets one.
            const char32_t c = codePage_->character(static_cast<unsigned char>(byte));
            if (c < 256)
                byteOf_[c] = static_cast<int16_t>(byte);
        }
    } else {
        for (int c = 0; c < 128; ++c)
            byteOf_[static_cast<size_t>(c)] = static_cast<int16_t>(c);
    }
    // Read only after the table is filled, since both come from it.
    space_ = static_cast<char>(byteOf_[' ']);
    zero_ = static_cast<char>(byteOf_['0']);
}

// Maps one character to one byte through the table. It stops at the first character that has none,
// with the bytes before it already written. It checks no width: the caller must have room for the
// whole text.
bool FieldEncoder::encodeAscii(std::string_view text, char* out) const
{
    for (size_t i = 0; i < text.size(); ++i) {
        const int16_t byte = byteOf_[static_cast<unsigned char>(text[i])];
        if (byte < 0)
            return false;
        out[i] = static_cast<char>(byte);
    }
    return true;
}

Expected<void> FieldEncoder::encodeText(std::string_view value, char* out, size_t width) const
{
    size_t written = 0;
    if (!codePage_) {
        // Without a code page the width is compared with the UTF-8 bytes, so a two-byte character
        // takes two places in the field.
        if (value.size() > width)
            return tooLong(value, width);
        std::memcpy(out, value.data(), value.size());
        written = value.size();
    } else {
        // Text of ASCII characters that fits, the most common, goes through
        // the table alone.
        size_t i = 0;
        // Testing the length once lets this loop write with no check per character. A longer text
        // skips it but is not refused yet, because characters of several UTF-8 bytes shrink to
        // one: \"café\" is five bytes here and fits a width of 4.
        if (value.size() <= width) {
            for (; i < value.size(); ++i) {
                const auto lead = static_cast<unsigned char>(value[i]);
                if (lead >= 0x80 || byteOf_[lead] < 0)
                    break;
                out[i] = static_cast<char>(byteOf_[lead]);
            }
            // Each character so far was one byte in and one byte out, so the input and output
            // positions agree and the slower loop can go on from the one that stopped this loop.
            written = i;
        }
        while (i < value.size()) {
            size_t length = 1;
            const auto lead = static_cast<unsigned char>(value[i]);
            const char32_t c = lead < 0x80 ? lead : codePoint(value, i, length);
            int byte = c < 256 ? byteOf_[c] : -1;
            // The table ends at U+00FF, so a higher character such as the euro sign is looked for
            // byte by byte. Going upwards keeps the constructor's rule that the lowest byte wins.
            for (int b = 0; b < 256 && byte < 0 && c >= 256; ++b) {
                if (codePage_->character(static_cast<unsigned char>(b)) == c)
                    byte = b;
            }
            if (byte < 0)
                return quoted(value.substr(i, length), " has no byte in the code page ",
                              codePage_->name());
            // Checked before each write, so exactly `width` characters fit and the next one
            // refuses. By then `out` holds the characters before it, so its bytes are not to be
            // used after a refusal.
            if (written == width)
                return tooLong(value, width);
            out[written++] = static_cast<char>(byte);
            i += length;
        }
    }
    std::memset(out + written, space_, width - written);
    return {};
}

// Picks the encoder by the picture's kind. `out` must have room for picture.size bytes, as no
// encoder is told the size of the buffer.
Expected<void> FieldEncoder::encodeValue(const Picture& picture, std::string_view value,
                                         char* out) const
{
    switch (picture.kind) {
    case PictureKind::Alphanumeric:
        return encodeText(value, out, static_cast<size_t>(picture.size));
    case PictureKind::Zoned:
        return encodeZoned(picture, value, out);
    case PictureKind::Packed:
        return encodePacked(picture, value, out);
    case PictureKind::Binary:
        return encodeBinary(picture, value, out);
    case PictureKind::Float:
        return encodeFloat(picture, value, out);
    case PictureKind::NumericEdited:
        return encodeEdited(picture, value, out);
    }
    return {};
}

// Cannot report a failure, so it uses only values that fit by digits and sign: zero needs no
// significant digit and is never negative. Going through encodeValue gives each numeric kind its
// own zero, such as the sign nibble of a packed field, which plain zero bytes would lack.
void FieldEncoder::encodeBlank(const Picture& picture, char* out) const
{
    const auto size = static_cast<size_t>(picture.size);
    switch (picture.kind) {
    case PictureKind::Alphanumeric:
        std::memset(out, space_, size);
        return;
    case PictureKind::Float:
        std::memset(out, 0, size);
        return;
    default:
        (void)encodeValue(picture, "0", out);
        return;
    }
}

// Writes picture.digits bytes, plus one when the sign is separate. The digits go down first with a
// plain zone, then an embedded sign replaces the zone of the first or last digit.
Expected<void> FieldEncoder::encodeZoned(const Picture& picture, std::string_view value,
                                         char* out) const
{
    Scaled number;
    if (Fault fault = scale(value, picture.digits, picture.scale, number); fault != Fault::None)
        return refusalOf(fault, value);
    if (number.negative && !picture.isSigned)
        return refusalOf(Fault::NegativeUnsigned, value);
    char* digits = out;
    if (picture.signSeparate) {
        char* sign = picture.signLeading ? out : out + picture.digits;
        // A leading sign moves the digits one byte right; a trailing one follows the last digit.
        // \"-125\" is \"-125\" or \"125-\" in the code page's characters.
        digits = picture.signLeading ? out + 1 : out;
        *sign = static_cast<char>(byteOf_[number.negative ? '-' : '+']);
    }
    const unsigned char zero = ebcdic_ ? 0xF0 : '0';
    for (int i = 0; i < number.count; ++i)
        digits[i] = static_cast<char>(zero + (number.digits[i] - '0'));
    if (picture.isSigned && !picture.signSeparate) {
        // The digit is taken back out of the byte just written, which is why this must follow the
        // loop. For \"-125\" with a trailing sign, EBCDIC gives F1 F2 D5.
        char& carrier = picture.signLeading ? digits[0] : digits[number.count - 1];
        const int digit = static_cast<unsigned char>(carrier) - zero;
        // In ASCII the letters start at digit 1, so zero needs its own brace. A last digit of 5
        // becomes 'E' when positive ('A' + 5 - 1) and 'N' when negative ('J' + 5 - 1).
        if (ebcdic_)
            carrier = static_cast<char>((number.negative ? 0xD0 : 0xC0) | digit);
        else if (digit == 0)
            carrier = number.negative ? '}' : '{';
        else
            carrier = static_cast<char>((number.negative ? 'J' : 'A') + digit - 1);
    }
    return {};
}

Expected<void> FieldEncoder::encodePacked(const Picture& picture, std::string_view value,
                                          char* out) const
{
    Scaled number;
    // Two nibbles per byte, less the last one, which holds the sign.
    const int nibbles = 2 * picture.size - 1;
    Fault fault = scale(value, picture.digits, picture.scale, number);
    if (fault == Fault::None && number.negative && !picture.isSigned)
        fault = Fault::NegativeUnsigned;
    if (fault != Fault::None)
        return refusalOf(fault, value);
    // An unsigned picture takes F whatever the value; a signed one takes C for zero too, as scale
    // has cleared its sign.
    const int sign = !picture.isSigned ? 0xF : number.negative ? 0xD : 0xC;
    // The digits right-aligned in the nibbles before the sign.
    auto nibble = [&](int i) {
        // An even number of digits leaves one nibble over at the front, which reads as 0. Four
        // digits in three bytes have five nibbles, so 1234 is written 01 23 4C.
        const int at = i - (nibbles - number.count);
        return at < 0 ? 0 : number.digits[at] - '0';
    };
    for (int b = 0; b < picture.size; ++b) {
        const int high = nibble(2 * b);
        const int low = 2 * b + 1 < nibbles ? nibble(2 * b + 1) : sign;
        out[b] = static_cast<char>((high << 4) | low);
    }
    return {};
}

Expected<void> FieldEncoder::encodeBinary(const Picture& picture, std::string_view value,
                                          char* out) const
{
    Scaled number;
    // COMP-5 holds whatever its bytes hold; the rest as many digits as the
    // picture has.
    const int count = picture.nativeBinary ? 20 : picture.digits;
    Fault fault = scale(value, count, picture.scale, number);
    if (fault == Fault::None && number.negative && !picture.isSigned)
        fault = Fault::NegativeUnsigned;
    if (fault != Fault::None)
        return refusalOf(fault, value);
    // The byte count sets the limit for native binary and how many low bytes are written for both
    // forms.
    const unsigned bits = static_cast<unsigned>(picture.size) * 8;
    const uint64_t magnitude = toInteger(number);
    if (picture.nativeBinary) {
        // Leading zeros are passed over so that only a number with 20 significant digits is
        // compared. Two digit strings of equal length sort as their numbers do. Without this test
        // 18446744073709551616 would wrap to 0 and pass the limit.
        const int firstDigit = static_cast<int>(
            std::find_if(number.digits, number.digits + count, [](char c) { return c != '0'; }) -
            number.digits);
        // 20 digits may exceed 64 bits: compare them as text with the limit.
        const bool over64 = count - firstDigit == 20 &&
                            std::string_view(number.digits, 20) > "18446744073709551615";
        // A shift by 64 is undefined in C++, so eight unsigned bytes take their limit from ~0
        // instead.
        const uint64_t limit = picture.isSigned
                                   ? (uint64_t{1} << (bits - 1)) - 1
                                   : (bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1);
        // Two's complement reaches one further below zero: two signed bytes take 32767 at most but
        // accept -32768.
        if (over64 || magnitude > limit + (number.negative ? 1 : 0))
            return refusalOf(Fault::TooManyDigits, value);
    }
    // Negates in unsigned arithmetic, which is defined for every magnitude, the lowest 64-bit
    // value included. -5 in two bytes is written FF FB.
    const uint64_t raw = number.negative ? ~magnitude + 1 : magnitude;
    putBigEndian(raw, out, static_cast<size_t>(picture.size));
    return {};
}

Expected<void> FieldEncoder::encodeFloat(const Picture& picture, std::string_view value,
                                         char* out) const
{
    const std::string_view text = trimSpaces(value);
    const char* first = text.data();
    // std::from_chars accepts a leading minus but no plus, so the plus is stepped over.
    if (!text.empty() && text.front() == '+')
        ++first;
    double number = 0;
    const auto [end, ec] = std::from_chars(first, text.data() + text.size(), number);
    // The number must take up the whole text, so \"12abc\" is refused. An out-of-range number is
    // still consumed to its end and goes on to the next test, which gives it the more exact
    // reason.
    if (text.empty() || end != text.data() + text.size() || ec == std::errc::invalid_argument)
        return refusalOf(Fault::NotANumber, value);
    // from_chars also reads \"inf\" and \"nan\", which have no place in the field and are refused
    // here. A number too small for a double is out of range as well and does not become zero.
    if (ec == std::errc::result_out_of_range || !std::isfinite(number))
        return refusalOf(Fault::FloatRange, value);
    const bool single = picture.size == 4;
    // A COMP-1 value is read back as the shortest text of its float where it
    // is one: that text is read as a float, not as the nearest double.
    float shortFloat = 0;
    bool isFloatText = false;
    if (single) {
        const auto [floatEnd, floatError] =
            std::from_chars(first, text.data() + text.size(), shortFloat);
        char shortest[48];
        // The text counts as a float's own only if writing that float gives the same characters.
        // \"0.1\" does; \"1.50\" does not, because the shortest form is \"1.5\", and it goes on as
        // a double.
        const auto written = std::to_chars(shortest, shortest + sizeof shortest, shortFloat);
        isFloatText = floatError == std::errc{} && floatEnd == text.data() + text.size() &&
                      std::string_view(shortest, static_cast<size_t>(written.ptr - shortest)) ==
                          std::string_view(first, static_cast<size_t>(floatEnd - first));
        // The hexadecimal branch below works from `number`, so it has to take the float's exact
        // value too.
        if (isFloatText)
            number = shortFloat;
    }
    if (ieeeFloat_) {
        if (single) {
            const auto f = isFloatText ? shortFloat : static_cast<float>(number);
            // A value such as 1e39 is finite as a double but not as a float, so the range is
            // tested again after narrowing.
            if (!std::isfinite(f))
                return refusalOf(Fault::FloatRange, value);
            putBigEndian(std::bit_cast<uint32_t>(f), out, 4);
        } else {
            putBigEndian(std::bit_cast<uint64_t>(number), out, 8);
        }
        return {};
    }
    // IBM hexadecimal: sign, a 7-bit exponent of 16 biased by 64, and a
    // fraction in [1/16, 1) of 24 or 56 bits, rounded to the nearest.
    const int fractionBits = single ? 24 : 56;
    // Zero keeps this value and is written as all zero bytes, the same as encodeBlank writes for a
    // float.
    uint64_t raw = 0;
    if (number != 0) {
        const bool negative = number < 0;
        int binaryExponent = 0;
        // std::frexp gives a mantissa in [1/2, 1) and a power of two. 100 is 0.78125 times 2 to
        // the 7th.
        const double mantissa = std::frexp(std::fabs(number), &binaryExponent);
        // Rounds the binary exponent divided by 4 upwards, for either sign, so that at most three
        // bits are shifted out and the fraction stays at 1/16 or more. For 100 the 7 gives 2, and
        // the fraction is 100/256 = 0.390625.
        int exponent = binaryExponent >= 0 ? (binaryExponent + 3) / 4 : -((-binaryExponent) / 4);
        const double fraction = std::ldexp(mantissa, binaryExponent - 4 * exponent);
        auto bits = static_cast<uint64_t>(std::llround(std::ldexp(fraction, fractionBits)));
        // Rounding can carry the fraction up to exactly 1, one bit too wide. 0.99999999 in 24 bits
        // rounds to 1000000 hex; moving it one hexadecimal digit right and raising the exponent
        // gives 41 10 00 00, which is 1.
        if (bits >> fractionBits) {
            bits >>= 4;
            ++exponent;
        }
        // Tested after the carry, which may have raised the exponent. This range is narrower than
        // a double's: 1e80 is a valid double and is refused here, in the long form too.
        if (exponent + 64 > 127 || exponent + 64 < 0)
            return refusalOf(Fault::FloatRange, value);
        // The sign goes to the top bit, the biased exponent to the seven bits below it. For 100 in
        // four bytes that is 42 64 00 00.
        raw = (uint64_t{negative} << (fractionBits + 7)) |
              (static_cast<uint64_t>(exponent + 64) << fractionBits) | bits;
    }
    putBigEndian(raw, out, single ? 4 : 8);
    return {};
}

Expected<void> FieldEncoder::encodeEdited(const Picture& picture, std::string_view value,
                                          char* out) const
{
    if (Expected<void> drawn = drawEdited(picture, value, out); !drawn)
        return drawn;
    // Some pictures cannot draw every value so that it reads back (zeros it
    // inserts among floating symbols, say): what is written must read as the
    // value, or nothing is.
    std::string written;
    const std::string_view bytes(out, static_cast<size_t>(picture.size));
    DecodeSettings settings;
    // The drawing must be read with the encoder's own code page and float format, or the
    // comparison would fail for the wrong reason.
    settings.codePage = codePage_;
    settings.ieeeFloat = ieeeFloat_;
    const DecodeStatus status = decodeValue(picture, bytes, settings, written);
    std::string wanted;
    std::string got;
    const bool number = appendCanonicalNumber(trimSpaces(value), wanted);
    // A picture that suppresses all its digits draws zero as spaces, which decode as blank. That
    // counts as reading back, but only for zero.
    const bool blankZero = status == DecodeStatus::Blank && wanted == "0";
    // Both sides are brought to one canonical form first, so \"+7\", \"7.00\" and \"007\" are not
    // refused merely for how they were typed.
    if (!blankZero && (status != DecodeStatus::Value || !number ||
                       !appendCanonicalNumber(written, got) || got != wanted))
        return quoted(value, " cannot be drawn by the picture so that it reads back");
    return {};
}

// Walks the editing symbols once from left to right and builds the field in ASCII, then converts
// it in one go. Each digit place takes the next digit of the scaled number, even when it shows a
// blank, so the digits stay in step with the picture.
Expected<void> FieldEncoder::drawEdited(const Picture& picture, std::string_view value,
                                        char* out) const
{
    Scaled number;
    Fault fault = scale(value, picture.digits, picture.scale, number);
    if (fault == Fault::None && number.negative && !picture.isSigned)
        fault = Fault::NegativeUnsigned;
    if (fault != Fault::None)
        return refusalOf(fault, value);
    const std::string& symbols = picture.editing;
    // A + - or $ that stands more than once floats: its first place holds
    // the symbol, the others digits, and the symbol moves right to the
    // first significant digit.
    const auto plus = std::count(symbols.begin(), symbols.end(), '+');
    const auto minus = std::count(symbols.begin(), symbols.end(), '-');
    const auto dollar = std::count(symbols.begin(), symbols.end(), '$');
    const char fill = symbols.find('*') != std::string::npos ? '*' : ' ';
    auto symbolOf = [&](char c) {
        if (c == '+')
            return number.negative ? '-' : '+';
        if (c == '-')
            return number.negative ? '-' : ' ';
        return c;
    };
    char text[2 * kMaxScaledDigits + 256];
    // Checked before anything is drawn, as the writes to `text` below have no check of their own.
    if (static_cast<size_t>(picture.size) > sizeof text)
        return refusalOf(Fault::TooManyDigits, value);
    int at = 0;
    int digit = 0;
    bool significant = false;
    char floating = 0;
    int floatingAt = -1; // the suppressed place the floating symbol goes to
    int seen[3] = {0, 0, 0};
    auto startSignificance = [&] {
        // The symbol is placed once, when suppression ends. If it never ends, as for a zero in a
        // picture of floating symbols alone, no symbol is shown.
        if (!significant && floating && floatingAt >= 0)
            text[floatingAt] = symbolOf(floating);
        significant = true;
    };
    for (char c : symbols) {
        switch (c) {
        // An implied point takes no byte in the field; scale has already lined the digits up with
        // it.
        case 'V':
            continue;
        case '9':
            // A 9 always shows its digit, so it ends suppression even for a zero: Z9 draws 0 as \"
            // 0\".
            startSignificance();
            text[at++] = number.digits[digit++];
            break;
        case 'Z':
        case '*':
            // Only zeros before the first significant digit are suppressed; 105 in ZZZ keeps its
            // middle zero.
            if (!significant && number.digits[digit] == '0') {
                text[at++] = c == '*' ? '*' : ' ';
                ++digit;
            } else {
                startSignificance();
                text[at++] = number.digits[digit++];
            }
            break;
        case '+':
        case '-':
        case '$': {
            const int kind = c == '+' ? 0 : c == '-' ? 1 : 2;
            const auto total = c == '+' ? plus : c == '-' ? minus : dollar;
            // A symbol that stands once is fixed in its place and takes no digit.
            if (total == 1) {
                // A fixed '-' shows a space for a positive number, while '+' shows one sign or the
                // other.
                text[at++] = symbolOf(c);
            } else if (seen[kind]++ == 0) {
                // The first place of a floating run takes no digit, so $$$9.99 holds five digits,
                // not six. 5.25 is then 00525: the second and third $ are suppressed, the symbol
                // lands in the third place, and the result is \"  $5.25\".
                floating = c;
                floatingAt = at;
                text[at++] = ' ';
            } else if (!significant && number.digits[digit] == '0') {
                floatingAt = at;
                text[at++] = ' ';
                ++digit;
            } else {
                startSignificance();
                text[at++] = number.digits[digit++];
            }
            break;
        }
        case '.':
            // Zeros after the point are part of the value, so suppression stops here: 0.05 in
            // ZZ.ZZ draws \"  .05\".
            startSignificance();
            text[at++] = '.';
            break;
        case 'c':
        case 'd':
            // These symbols take two bytes each, left blank when the number is not negative, so
            // the field's length does not depend on the sign.
            text[at++] = number.negative ? (c == 'c' ? 'C' : 'D') : ' ';
            text[at++] = number.negative ? (c == 'c' ? 'R' : 'B') : ' ';
            break;
        default: // the insertions , B 0 /
            // An insertion before the first significant digit gives way to the fill: 5 in **,**9
            // draws \"*****5\". A floating symbol may land in its place, so 123 in $,$$9 draws \"
            // $123\".
            if (!significant) {
                if (floating)
                    floatingAt = at;
                text[at++] = fill;
            } else {
                text[at++] = c == 'B' ? ' ' : c;
            }
            break;
        }
    }
    // The digits and symbols are ASCII up to here. A code page may lack one of them, so the result
    // has to be tested.
    if (!encodeAscii(std::string_view(text, static_cast<size_t>(at)), out))
        return quoted(value, " has no byte in the code page ",
                      codePage_ ? codePage_->name() : std::string_view("ASCII"));
    return {};
}

Expected<void> FieldEncoder::encodeTextNumber(std::string_view value, bool jsonNumber,
                                              int32_t decimals, char* out, size_t width) const
{
    // Text made only of digits is treated as a number and gets zeros in front: \"42\" in five
    // bytes is 00042. A sign or a point makes it plain text.
    if (!jsonNumber) {
        const bool digits = !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
            return c >= '0' && c <= '9';
        });
        if (!digits)
            return encodeText(value, out, width);
        if (value.size() > width)
            return tooLong(value, width);
        const size_t pad = width - value.size();
        std::memset(out, zero_, pad);
        encodeAscii(value, out + pad);
        return {};
    }
    Scaled number;
    const std::string_view trimmed = trimSpaces(value);
    // The sign is looked at before scale runs, because scale must be told how many digits fit and
    // a minus takes one byte of the width.
    const bool negative = !trimmed.empty() && trimmed.front() == '-';
    const size_t room = negative ? std::max<size_t>(width, 1) - 1 : width;
    // A wider field still gets at most 38 digits from the value; the bytes in front of them are
    // zeros.
    const int count = static_cast<int>(std::min<size_t>(room, 38));
    if (Fault fault = scale(value, count, decimals, number); fault != Fault::None)
        return refusalOf(fault, value);
    // Uses the sign left by scale, not the one in the text: \"-0\" loses its sign, and the byte
    // kept for it becomes one more zero. \"-12.5\" in six bytes with two decimals has five digits
    // and no pad, and is written -01250.
    const size_t pad = width - static_cast<size_t>(number.count) - (number.negative ? 1 : 0);
    std::memset(out, zero_, width);
    if (number.negative)
        out[0] = static_cast<char>(byteOf_['-']);
    encodeAscii(std::string_view(number.digits, static_cast<size_t>(number.count)),
                out + (number.negative ? 1 : 0) + pad);
    return {};
}

} // namespace lindrel

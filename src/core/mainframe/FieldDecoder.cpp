// SPDX-License-Identifier: Apache-2.0
#include "mainframe/FieldDecoder.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lindrel {

namespace {

// Room for the digits of any picture: 38 digits, or a 64-bit integer; an
// edited field may be longer, and is refused beyond this.
constexpr size_t kMaxDigits = 80;

struct DigitBuffer {
    static constexpr size_t kRoom = kMaxDigits;
    char digits[kMaxDigits];
    size_t count = 0;
    void put(size_t i, unsigned digit) { digits[i] = static_cast<char>('0' + digit); }
    bool add(int digit)
    {
        if (count == kMaxDigits)
            return false;
        digits[count++] = static_cast<char>('0' + digit);
        return true;
    }
    std::string_view view() const { return {digits, count}; }
};

// The digit and sign that the byte carrying a zoned field's sign holds:
// -1 when it does not fit.
struct SignedDigit {
    int digit = -1;
    bool negative = false;
};

SignedDigit ebcdicSignByte(unsigned char byte, bool isSigned)
{
    const int zone = byte >> 4;
    const int digit = byte & 0x0F;
    if (digit > 9)
        return {};
    switch (zone) {
    case 0xF:
    case 0xC:
        return {digit, false};
    case 0xA:
    case 0xE:
        return isSigned ? SignedDigit{digit, false} : SignedDigit{};
    case 0xB:
    case 0xD:
        return isSigned ? SignedDigit{digit, true} : SignedDigit{};
    default:
        return {};
    }
}

// Off the host a signed zoned field's last digit is written as '{' 'A'-'I'
// (positive) and '}' 'J'-'R' (negative), or negative as 0x70 plus the digit.
SignedDigit asciiSignByte(unsigned char byte, bool isSigned)
{
    if (byte >= '0' && byte <= '9')
        return {byte - '0', false};
    if (byte == '{')
        return {0, false};
    if (byte >= 'A' && byte <= 'I')
        return {byte - 'A' + 1, false};
    if (!isSigned)
        return {};
    if (byte == '}')
        return {0, true};
    if (byte >= 'J' && byte <= 'R')
        return {byte - 'J' + 1, true};
    if (byte >= 0x70 && byte <= 0x79)
        return {byte - 0x70, true};
    return {};
}

// A number's unscaled value as its sign and digits (leading zeros allowed).
struct Unscaled {
    DigitBuffer digits;
    bool negative = false;
};

// Reads a zoned field's digits into `digits` (a DigitBuffer or DigitWords),
// which gets each one in order.
template <class Digits>
DecodeStatus zonedDigits(const Picture& picture, std::string_view bytes, bool ebcdic,
                         Digits& digits, bool& negative)
{
    const char space = ebcdic ? '\x40' : ' ';
    size_t first = 0;
    size_t last = bytes.size();
    while (first < last && (bytes[first] == space || bytes[first] == '\0'))
        ++first;
    while (last > first && (bytes[last - 1] == space || bytes[last - 1] == '\0'))
        --last;
    if (first == last)
        return DecodeStatus::Blank;
    std::string_view body = bytes.substr(first, last - first);
    const unsigned char zero = ebcdic ? 0xF0 : '0';
    size_t signAt = std::string_view::npos;
    if (picture.signSeparate) {
        const auto sign =
            static_cast<unsigned char>(picture.signLeading ? body.front() : body.back());
        if (sign == (ebcdic ? 0x60 : '-'))
            negative = true;
        else if (sign != (ebcdic ? 0x4E : '+'))
            return DecodeStatus::Invalid;
        body = picture.signLeading ? body.substr(1) : body.substr(0, body.size() - 1);
    } else {
        signAt = picture.signLeading ? 0 : body.size() - 1;
    }
    if (body.empty() || body.size() > Digits::kRoom)
        return DecodeStatus::Invalid;
    for (size_t i = 0; i < body.size(); ++i) {
        const auto byte = static_cast<unsigned char>(body[i]);
        const auto digit = static_cast<unsigned char>(byte - zero);
        if (digit <= 9 && i != signAt) {
            digits.put(i, digit);
            continue;
        }
        if (i != signAt)
            return DecodeStatus::Invalid;
        const SignedDigit d =
            ebcdic ? ebcdicSignByte(byte, picture.isSigned) : asciiSignByte(byte, picture.isSigned);
        if (d.digit < 0)
            return DecodeStatus::Invalid;
        digits.put(i, static_cast<unsigned>(d.digit));
        negative = d.negative;
    }
    digits.count = body.size();
    return DecodeStatus::Value;
}

DecodeStatus packedDigits(std::string_view bytes, Unscaled& number)
{
    if (bytes.empty())
        return DecodeStatus::Blank;
    if (2 * bytes.size() - 1 > kMaxDigits)
        return DecodeStatus::Invalid;
    char* digits = number.digits.digits;
    const size_t last = bytes.size() - 1;
    for (size_t i = 0; i < last; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte > 0x99 || (byte & 0x0F) > 9)
            return DecodeStatus::Invalid;
        digits[2 * i] = static_cast<char>('0' + (byte >> 4));
        digits[2 * i + 1] = static_cast<char>('0' + (byte & 0x0F));
    }
    const auto byte = static_cast<unsigned char>(bytes[last]);
    const int sign = byte & 0x0F;
    if (byte > 0x9F || sign < 0xA)
        return DecodeStatus::Invalid;
    digits[2 * last] = static_cast<char>('0' + (byte >> 4));
    number.digits.count = 2 * last + 1;
    number.negative = sign == 0xB || sign == 0xD;
    return DecodeStatus::Value;
}

uint64_t bigEndian(std::string_view bytes)
{
    uint64_t value = 0;
    for (char c : bytes)
        value = (value << 8) | static_cast<unsigned char>(c);
    return value;
}

// A binary field's sign and magnitude.
DecodeStatus binaryMagnitude(const Picture& picture, std::string_view bytes, uint64_t& magnitude,
                             bool& negative)
{
    if (bytes.empty() || bytes.size() > 8)
        return DecodeStatus::Invalid;
    uint64_t raw = bigEndian(bytes);
    const unsigned bits = static_cast<unsigned>(bytes.size() * 8);
    if (picture.isSigned && (raw >> (bits - 1)) != 0) {
        negative = true;
        // The magnitude of a two's complement number of `bits` bits.
        const uint64_t mask = bits == 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
        raw = (~raw + 1) & mask;
        if (raw == 0) // only for 64 bits: the most negative number
            raw = uint64_t{1} << 63;
    }
    magnitude = raw;
    return DecodeStatus::Value;
}

void putDecimal(DigitBuffer& digits, uint64_t value)
{
    const auto [end, ec] = std::to_chars(digits.digits, digits.digits + kMaxDigits, value);
    (void)ec;
    digits.count = static_cast<size_t>(end - digits.digits);
}

DecodeStatus binaryDigits(const Picture& picture, std::string_view bytes, Unscaled& number)
{
    uint64_t magnitude = 0;
    const DecodeStatus status = binaryMagnitude(picture, bytes, magnitude, number.negative);
    if (status == DecodeStatus::Value)
        putDecimal(number.digits, magnitude);
    return status;
}

DecodeStatus decodeFloat(std::string_view bytes, bool ieee, std::string& out)
{
    if (bytes.size() != 4 && bytes.size() != 8)
        return DecodeStatus::Invalid;
    const uint64_t raw = bigEndian(bytes);
    double value;
    if (ieee) {
        if (bytes.size() == 4)
            value = std::bit_cast<float>(static_cast<uint32_t>(raw));
        else
            value = std::bit_cast<double>(raw);
        if (!std::isfinite(value))
            return DecodeStatus::Invalid;
    } else {
        // Sign bit, a 7-bit exponent of 16 biased by 64, then the fraction.
        const int fractionBits = bytes.size() == 4 ? 24 : 56;
        const bool negative = (raw >> (fractionBits + 7)) & 1;
        const int exponent = static_cast<int>((raw >> fractionBits) & 0x7F);
        const uint64_t fraction = raw & ((uint64_t{1} << fractionBits) - 1);
        value = std::ldexp(static_cast<double>(fraction), 4 * (exponent - 64) - fractionBits);
        if (negative)
            value = -value;
    }
    if (value == 0)
        value = 0; // no "-0"
    char text[40];
    std::to_chars_result written;
    const auto single = static_cast<float>(value);
    if (bytes.size() == 4 && static_cast<double>(single) == value)
        written = std::to_chars(text, text + sizeof text, single);
    else
        written = std::to_chars(text, text + sizeof text, value);
    out.append(text, written.ptr);
    return DecodeStatus::Value;
}

} // namespace

void appendHex(std::string& out, std::string_view bytes)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "X'";
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        out += kHex[byte >> 4];
        out += kHex[byte & 0x0F];
    }
    out += '\'';
}

namespace {

// The digits from the first that is not '0'.
std::string_view significantDigits(std::string_view digits)
{
    // Eight digits at a time: the first byte that is not '0' ends the zeros.
    size_t first = 0;
    for (; first + 8 <= digits.size(); first += 8) {
        uint64_t word;
        std::memcpy(&word, digits.data() + first, 8);
        word ^= 0x3030303030303030u;
        if (word != 0) {
            if constexpr (std::endian::native == std::endian::little)
                first += static_cast<size_t>(std::countr_zero(word)) / 8;
            else
                first += static_cast<size_t>(std::countl_zero(word)) / 8;
            return {digits.data() + first, digits.size() - first};
        }
    }
    while (first < digits.size() && digits[first] == '0')
        ++first;
    return {digits.data() + first, digits.size() - first};
}

// Significant digits in a string, written exactly.
struct ExactDigits {
    std::string_view digits;
    size_t size() const { return digits.size(); }
    // Writes the digits from `from` on.
    void write(char* to, size_t from = 0) const
    {
        if (from < digits.size()) // an empty view may hold no pointer
            std::memcpy(to, digits.data() + from, digits.size() - from);
    }
    static void zeros(char* to, size_t length) { std::memset(to, '0', length); }
};

// Significant digits in a string, written by whole pieces of 16 bytes, which
// the compiler turns into a move or two rather than a call: for a source and
// a target with room for the bytes past the end that the last piece touches.
struct PieceDigits {
    std::string_view digits;
    size_t size() const { return digits.size(); }
    void write(char* to, size_t from = 0) const
    {
        for (size_t k = from; k < digits.size(); k += 16)
            std::memcpy(to + (k - from), digits.data() + k, 16);
    }
    static void zeros(char* to, size_t length)
    {
        for (size_t k = 0; k < length; k += 16)
            std::memset(to + k, '0', 16);
    }
};

// Drops the first `count` (at most 15) of the sixteen bytes that two words
// hold in memory order.
void dropBytes(uint64_t& first, uint64_t& second, size_t count)
{
    if (count >= 8) {
        first = second >> (8 * (count - 8));
        second = 0;
    } else if (count > 0) {
        first = (first >> (8 * count)) | (second << (64 - 8 * count));
        second >>= 8 * count;
    }
}

// At most sixteen significant digits held in two words, written as 16 bytes
// whatever their number: for a target with room for them. Little endian only.
struct WordDigits {
    uint64_t first;
    uint64_t second;
    size_t count;
    size_t size() const { return count; }
    void write(char* to, size_t from = 0) const
    {
        uint64_t a = first;
        uint64_t b = second;
        dropBytes(a, b, from);
        std::memcpy(to, &a, 8);
        std::memcpy(to + 8, &b, 8);
    }
    static void zeros(char* to, size_t length) { PieceDigits::zeros(to, length); }
};

// The one writer of decoded numbers: `negative` and the significant digits
// of the unscaled value, the point put `scale` places from the right (a
// negative scale writes zeros), as decodeValue describes: an optional '-',
// no leading zeros, all the places, never "-0". `Digits` say how the digits
// are held and copied; PieceDigits and WordDigits write up to 16 bytes past
// the end, so their target needs that room. A digit may be written where a
// later one or the point goes, before that is written over.
template <class Digits>
char* writeSignificant(char* p, bool negative, const Digits& significant, int scale)
{
    if (significant.size() == 0) {
        *p++ = '0';
        if (scale > 0) {
            *p++ = '.';
            Digits::zeros(p, static_cast<size_t>(scale));
            p += scale;
        }
        return p;
    }
    if (negative)
        *p++ = '-';
    if (scale <= 0) {
        significant.write(p);
        p += significant.size();
        Digits::zeros(p, static_cast<size_t>(-scale));
        return p + -scale;
    }
    const auto places = static_cast<size_t>(scale);
    if (significant.size() <= places) {
        *p++ = '0';
        *p++ = '.';
        Digits::zeros(p, places - significant.size());
        p += places - significant.size();
        significant.write(p);
        return p + significant.size();
    }
    const size_t whole = significant.size() - places;
    significant.write(p);
    p += whole;
    *p++ = '.';
    significant.write(p, whole);
    return p + places;
}

// Sixteen digits as text in two words: stored one after the other, the
// words give the digits in order (on a little-endian machine). put() shifts
// each digit in from the right, so the digits left of those put are '0's.
struct DigitWords {
    static constexpr size_t kRoom = 16;
    static constexpr uint64_t kZeros = 0x3030303030303030u;
    uint64_t first = kZeros;
    uint64_t second = kZeros;
    size_t count = 0; // of the digits put, for zonedDigits
    void put(size_t, unsigned digit)
    {
        first = (first >> 8) | (second << 56);
        second = (second >> 8) | (uint64_t{'0' + digit} << 56);
    }
    WordDigits significant() const
    {
        const uint64_t a = first ^ kZeros;
        const uint64_t b = second ^ kZeros;
        size_t zeros = 16;
        if (a != 0)
            zeros = static_cast<size_t>(std::countr_zero(a)) / 8;
        else if (b != 0)
            zeros = 8 + static_cast<size_t>(std::countr_zero(b)) / 8;
        WordDigits digits{first, second, 16 - zeros};
        if (zeros < 16)
            dropBytes(digits.first, digits.second, zeros);
        return digits;
    }
};

// The eight digits of a value under 10^8 as text, the first in the lowest
// byte: split into halves of four digits, of two, of one, each in a lane of
// the word, by multiplications that stay within their lanes.
uint64_t eightDigits(uint64_t value)
{
    const uint64_t high = value / 10000;
    uint64_t lanes = high | ((value - high * 10000) << 32);
    const uint64_t hundreds = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
    lanes = hundreds | ((lanes - hundreds * 100) << 16);
    const uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;
    lanes = tens | ((lanes - tens * 10) << 8);
    return lanes | DigitWords::kZeros;
}

// Eight digits of packed decimal, the first in the top nibble, as text.
uint64_t spreadNibbles(uint32_t bcd)
{
    // The bytes in reverse, so that the first digits come first in memory,
    // then one byte in every two.
    uint64_t z = (bcd >> 24) | ((bcd >> 8) & 0xFF00u) | ((bcd << 8) & 0xFF0000u) | (bcd << 24);
    z = (z | (z << 16)) & 0x0000FFFF0000FFFFu;
    z = (z | (z << 8)) & 0x00FF00FF00FF00FFu;
    return ((z >> 4) & 0x000F000F000F000Fu) | ((z & 0x000F000F000F000Fu) << 8) | DigitWords::kZeros;
}

// A packed field of at most eight bytes: the digits are its nibbles.
DecodeStatus packedWords(std::string_view bytes, DigitWords& digits, bool& negative)
{
    if (bytes.empty())
        return DecodeStatus::Blank;
    const uint64_t raw = bigEndian(bytes);
    const auto sign = static_cast<unsigned>(raw & 0x0F);
    const uint64_t bcd = raw >> 4;
    // Adding 6 to a nibble above 9 carries into the next one.
    constexpr uint64_t kSixes = 0x0666666666666666u;
    if (sign < 0xA || (((bcd + kSixes) ^ bcd ^ kSixes) & 0x1111111111111110u) != 0)
        return DecodeStatus::Invalid;
    digits.first = spreadNibbles(static_cast<uint32_t>(bcd >> 32));
    digits.second = spreadNibbles(static_cast<uint32_t>(bcd));
    negative = sign == 0xB || sign == 0xD;
    return DecodeStatus::Value;
}

// The most significant digits and places writeNumber writes; with the
// pieces of 16 bytes its writes stay within kNumberRoom.
constexpr int kMaxWrittenScale = 46;
static_assert(1 + 2 * kMaxWrittenScale + 16 <= static_cast<int>(kNumberRoom));

// Whether a number of `kind` read from `byteCount` bytes, at `scale`, fits
// in kNumberRoom.
bool fitsNumberRoom(PictureKind kind, size_t byteCount, int scale)
{
    // The most digits the bytes can hold.
    size_t digits = 0;
    switch (kind) {
    case PictureKind::Zoned:
        digits = byteCount;
        break;
    case PictureKind::Packed:
        digits = byteCount == 0 ? 0 : 2 * byteCount - 1;
        break;
    case PictureKind::Binary:
        digits = 20;
        break;
    default:
        return false;
    }
    return digits <= static_cast<size_t>(kMaxWrittenScale) && scale <= kMaxWrittenScale &&
           scale >= -kMaxWrittenScale;
}

// Appends a number by writeSignificant: `digits` ('0' to '9', leading zeros
// allowed) of any length and any scale, in room made in `out`.
void appendDigits(std::string& out, bool negative, std::string_view digits, int scale)
{
    const std::string_view significant = significantDigits(digits);
    const size_t places = static_cast<size_t>(scale < 0 ? -static_cast<int64_t>(scale) : scale);
    const size_t old = out.size();
    out.resize(old + 3 + significant.size() + places);
    const char* end = writeSignificant(out.data() + old, negative, ExactDigits{significant}, scale);
    out.resize(static_cast<size_t>(end - out.data()));
}

// Reads a zoned, packed or binary field's digits into the buffer.
DecodeStatus bufferDigits(const Picture& picture, std::string_view bytes, bool ebcdic,
                          Unscaled& number)
{
    switch (picture.kind) {
    case PictureKind::Zoned:
        return zonedDigits(picture, bytes, ebcdic, number.digits, number.negative);
    case PictureKind::Packed:
        return packedDigits(bytes, number);
    default:
        return binaryDigits(picture, bytes, number);
    }
}

DecodeStatus decodeEdited(const Picture& picture, std::string_view bytes, const CodePage* codePage,
                          std::string& out)
{
    DigitBuffer digits;
    bool negative = false;
    bool point = false;
    bool anything = false;
    int places = 0;
    auto character = [codePage](char c) -> char32_t {
        const auto byte = static_cast<unsigned char>(c);
        return codePage ? codePage->character(byte) : byte;
    };
    // With V and no point in the text, the picture's decimal places start at
    // the V's byte, a blank among them a zero. A point in the text wins.
    const bool implied =
        picture.impliedPoint >= 0 &&
        std::none_of(bytes.begin(), bytes.end(), [&](char c) { return character(c) == '.'; });
    char32_t previous = 0;
    // The picture's symbol at each byte, CR and DB two bytes each: a 0 of
    // the picture is a zero it inserts, not a digit of the value.
    const std::string_view editing = picture.editing;
    size_t symbol = 0;
    bool secondByte = false;
    for (size_t at = 0; at < bytes.size(); ++at) {
        const char32_t ch = character(bytes[at]);
        const char drawn = symbol < editing.size() ? editing[symbol] : '\0';
        if ((drawn == 'c' || drawn == 'd') && !secondByte) {
            secondByte = true;
        } else {
            secondByte = false;
            ++symbol;
        }
        const bool decimalPlace =
            implied && places < picture.scale && at >= static_cast<size_t>(picture.impliedPoint);
        const bool insertedZero = ch == '0' && drawn == '0';
        if (ch >= '0' && ch <= '9' && !insertedZero) {
            if (!digits.add(static_cast<int>(ch - '0')))
                return DecodeStatus::Invalid;
            if (point || decimalPlace)
                ++places;
        } else if (decimalPlace && (ch == ' ' || ch == 0)) {
            if (!digits.add(0))
                return DecodeStatus::Invalid;
            ++places;
        } else if (ch == '.') {
            if (point)
                return DecodeStatus::Invalid;
            point = true;
        } else if (ch == '-' || (ch == 'R' && previous == 'C') || (ch == 'B' && previous == 'D')) {
            negative = true;
        } else if (ch == 'C' || ch == 'D' || insertedZero) {
            // The first letter of CR or DB, which the next must complete; or
            // a zero that the picture inserts.
        } else if (ch != ' ' && ch != 0 && ch != '+' && ch != ',' && ch != '$' && ch != '*' &&
                   ch != '/') {
            return DecodeStatus::Invalid;
        }
        if ((previous == 'C' && ch != 'R') || (previous == 'D' && ch != 'B'))
            return DecodeStatus::Invalid;
        if (ch != ' ' && ch != 0)
            anything = true;
        previous = ch;
    }
    if (previous == 'C' || previous == 'D')
        return DecodeStatus::Invalid;
    if (!anything)
        return DecodeStatus::Blank;
    int scale = places;
    while (scale < picture.scale) {
        if (!digits.add(0))
            return DecodeStatus::Invalid;
        ++scale;
    }
    if (digits.count == 0)
        digits.add(0);
    appendDigits(out, negative, digits.view(), scale);
    return DecodeStatus::Value;
}

// Appends the number of a zoned, packed or binary field: by writeNumber
// where it has room, else from the digits' buffer.
DecodeStatus appendNumber(const Picture& picture, std::string_view bytes, bool ebcdic,
                          std::string& out)
{
    DecodeStatus status = DecodeStatus::Invalid;
    if (fitsNumberRoom(picture.kind, bytes.size(), picture.scale)) {
        char room[kNumberRoom];
        const char* end = writeNumber(picture, bytes, ebcdic, room, status);
        out.append(room, static_cast<size_t>(end - room));
        return status;
    }
    Unscaled number;
    status = bufferDigits(picture, bytes, ebcdic, number);
    if (status == DecodeStatus::Value)
        appendDigits(out, number.negative, number.digits.view(), picture.scale);
    return status;
}

} // namespace

bool writesNumber(const Picture& picture)
{
    return fitsNumberRoom(picture.kind, static_cast<size_t>(picture.size), picture.scale);
}

char* writeBufferedNumber(const Picture& picture, std::string_view bytes, bool ebcdic, char* out,
                          DecodeStatus& status)
{
    Unscaled number;
    status = bufferDigits(picture, bytes, ebcdic, number);
    if (status != DecodeStatus::Value)
        return out;
    // The digits' buffer has room past them for the last piece.
    return writeSignificant(out, number.negative,
                            PieceDigits{significantDigits(number.digits.view())}, picture.scale);
}

char* writeNumber(const Picture& picture, std::string_view bytes, bool ebcdic, char* out,
                  DecodeStatus& status)
{
    if constexpr (std::endian::native == std::endian::little) {
        // Up to sixteen digits, the digits never leave the registers.
        DigitWords words;
        bool negative = false;
        bool inWords = false;
        switch (picture.kind) {
        case PictureKind::Zoned:
            inWords = bytes.size() <= DigitWords::kRoom;
            if (inWords)
                status = zonedDigits(picture, bytes, ebcdic, words, negative);
            break;
        case PictureKind::Packed:
            inWords = bytes.size() <= 8;
            if (inWords)
                status = packedWords(bytes, words, negative);
            break;
        default: {
            uint64_t magnitude = 0;
            status = binaryMagnitude(picture, bytes, magnitude, negative);
            inWords = magnitude < 10000000000000000u;
            words.first = eightDigits(magnitude / 100000000);
            words.second = eightDigits(magnitude % 100000000);
            break;
        }
        }
        if (inWords) {
            if (status != DecodeStatus::Value)
                return out;
            return writeSignificant(out, negative, words.significant(), picture.scale);
        }
    }
    return writeBufferedNumber(picture, bytes, ebcdic, out, status);
}

DecodeStatus decodeValue(const Picture& picture, std::string_view bytes,
                         const DecodeSettings& settings, std::string& out)
{
    out.clear();
    return appendDecodedValue(picture, bytes, settings, out);
}

DecodeStatus appendDecodedValue(const Picture& picture, std::string_view bytes,
                                const DecodeSettings& settings, std::string& out)
{
    const size_t mark = out.size();
    DecodeStatus status = DecodeStatus::Value;
    switch (picture.kind) {
    case PictureKind::Alphanumeric:
        if (settings.codePage)
            settings.codePage->appendUtf8(out, bytes);
        else
            out.append(bytes);
        return DecodeStatus::Value;
    case PictureKind::Zoned:
    case PictureKind::Packed:
    case PictureKind::Binary:
        status =
            appendNumber(picture, bytes, settings.codePage && settings.codePage->isEbcdic(), out);
        break;
    case PictureKind::Float:
        status = decodeFloat(bytes, settings.ieeeFloat, out);
        break;
    case PictureKind::NumericEdited:
        status = decodeEdited(picture, bytes, settings.codePage, out);
        break;
    }
    if (status != DecodeStatus::Value)
        out.resize(mark);
    return status;
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "layout/Picture.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace lindrel {

namespace {

// The picture string's symbols, one a character position; CR and DB are
// kept as one symbol each ('c', 'd') that takes two bytes.
constexpr char kCredit = 'c';
// Lower case keeps both markers apart from real symbols: words() has made the text upper case
// before expand() sees it.
constexpr char kDebit = 'd';

std::string upper(std::string_view text)
{
    std::string out(text);
    // The cast matters: toupper is undefined for a negative char other than EOF.
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// Splits at runs of white space and makes the words upper case, so later comparisons need one
// spelling only. Blank text gives no words.
std::vector<std::string> words(std::string_view text)
{
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        size_t start = i;
        while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            out.push_back(upper(text.substr(start, i - start)));
    }
    return out;
}

// Expands "S9(3)V99" to "S999V99"; nothing when a symbol is unknown or a
// repeat count is malformed.
std::optional<std::string> expand(std::string_view text)
{
    static constexpr std::string_view kSymbols = "AX9SVPZ*+-.,$B0/";
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        char symbol = text[i];
        size_t length = 1;
        // The pairs are tested before single symbols, so a C, R or D standing alone is refused,
        // while a B that doesn't end "DB" counts as an insertion symbol.
        if (text.substr(i, 2) == "CR") {
            symbol = kCredit;
            length = 2;
        } else if (text.substr(i, 2) == "DB") {
            symbol = kDebit;
            length = 2;
        } else if (kSymbols.find(symbol) == std::string_view::npos) {
            return std::nullopt;
        }
        i += length;
        long count = 1;
        if (i < text.size() && text[i] == '(') {
            size_t close = text.find(')', i);
            // Allows one to five characters between the parentheses: for "(65535)" the distance is
            // 6. This also keeps the count below from overflowing.
            if (close == std::string_view::npos || close == i + 1 || close - i > 6)
                return std::nullopt;
            count = 0;
            for (size_t k = i + 1; k < close; ++k) {
                if (!std::isdigit(static_cast<unsigned char>(text[k])))
                    return std::nullopt;
                count = count * 10 + (text[k] - '0');
            }
            if (count == 0 || count > 65535)
                return std::nullopt;
            i = close + 1;
        }
        out.append(static_cast<size_t>(count), symbol);
    }
    if (out.empty())
        return std::nullopt;
    return out;
}

// The storage forms that usage words name. Several words share Binary; Float4 and Float8 both
// become PictureKind::Float and differ in size; Display becomes zoned, text or edited depending on
// the symbols.
enum class Usage { Display, Binary, Packed, Float4, Float8 };

// Expects an upper-case word. An empty result also tells parsePicture that a word may be the
// picture string.
std::optional<Usage> usageOf(const std::string& word)
{
    if (word == "DISPLAY")
        return Usage::Display;
    if (word == "COMP" || word == "COMPUTATIONAL" || word == "BINARY" || word == "COMP-0" ||
        word == "COMPUTATIONAL-0" || word == "COMP-4" || word == "COMPUTATIONAL-4" ||
        word == "COMP-5" || word == "COMPUTATIONAL-5")
        return Usage::Binary;
    if (word == "COMP-3" || word == "COMPUTATIONAL-3" || word == "PACKED-DECIMAL")
        return Usage::Packed;
    if (word == "COMP-1" || word == "COMPUTATIONAL-1")
        return Usage::Float4;
    if (word == "COMP-2" || word == "COMPUTATIONAL-2")
        return Usage::Float8;
    return std::nullopt;
}

bool isNative(const std::string& word)
{
    return word == "COMP-5" || word == "COMPUTATIONAL-5";
}

// A plain numeric picture: S first if at all, one V at most, Ps together at
// one end of the digits.
bool readNumeric(const std::string& symbols, Picture& picture)
{
    size_t start = 0;
    if (!symbols.empty() && symbols[0] == 'S') {
        // Set before the rest is checked, so a false return can leave marks in `picture`;
        // parsePicture starts from a fresh one before it tries the other kinds.
        picture.isSigned = true;
        start = 1;
    }
    std::string_view body = std::string_view(symbols).substr(start);
    if (body.find_first_not_of("9VP") != std::string_view::npos)
        return false;
    if (std::count(body.begin(), body.end(), 'V') > 1)
        return false;
    size_t point = body.find('V');
    // The index of the first symbol after the decimal point.
    size_t after = point == std::string_view::npos ? body.size() : point + 1;
    // Ps must stand in one run at the left or the right of the digits, and a
    // V, if any, on their outer side.
    size_t firstP = body.find('P');
    if (firstP != std::string_view::npos) {
        size_t lastP = body.rfind('P');
        if (body.substr(firstP, lastP - firstP + 1).find_first_not_of('P') !=
            std::string_view::npos)
            return false;
        size_t firstNine = body.find('9');
        size_t lastNine = body.rfind('9');
        if (firstNine == std::string_view::npos)
            return false;
        // The run must lie wholly outside the 9s: "PP99" is left, "99PP" is right, "9P9" is
        // neither and is refused.
        bool left = lastP < firstNine;
        bool right = firstP > lastNine;
        if (!left && !right)
            return false;
        // "VPP9" passes, "PPV9" does not; on the right "99PPV" passes and "99VPP" does not.
        if (point != std::string_view::npos && left && point > firstP)
            return false;
        if (point != std::string_view::npos && right && point < lastP)
            return false;
        // Without a V, Ps on the left put the point in front of themselves: "PP99" has two digits
        // and scale 4.
        if (point == std::string_view::npos && left)
            after = 0;
    }
    int scale = 0;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '9') {
            ++picture.digits;
            if (i >= after)
                ++scale;
        } else if (c == 'P') {
            // A P moves the scale without being a digit: "VPP9" has one digit and scale 3, so a
            // stored 5 means 0.005.
            scale += i >= after ? 1 : -1;
        }
    }
    picture.scale = scale;
    return picture.digits > 0;
}

// A numeric edited picture: digit places, an optional point, and insertion
// and sign symbols; no A, X or S.
bool readEdited(const std::string& symbols, Picture& picture)
{
    if (symbols.find_first_of("AXSP") != std::string::npos)
        return false;
    // A written point and a V share one count, since both mark where the decimals begin.
    if (std::count(symbols.begin(), symbols.end(), '.') +
            std::count(symbols.begin(), symbols.end(), 'V') >
        1)
        return false;
    int size = 0;
    int digits = 0;
    int scale = 0;
    bool afterPoint = false;
    // A run of two or more + - or $ is a floating string: its first symbol
    // is the sign or currency, each further one a digit place.
    int plus = 0, minus = 0, dollar = 0;
    for (char c : symbols) {
        if (c == '.' || c == 'V')
            afterPoint = true;
        // Taken before any byte is added, as V has no byte of its own: "$ZZ9V99" gives 4.
        if (c == 'V')
            picture.impliedPoint = size;
        bool digit = c == '9' || c == 'Z' || c == '*';
        // The old count is tested, so the first + is the sign and later ones are digits. "+++9V99"
        // has 5 digits, scale 2 and 6 bytes.
        if (c == '+')
            digit = plus++ > 0;
        else if (c == '-')
            digit = minus++ > 0;
        else if (c == '$')
            digit = dollar++ > 0;
        if (digit) {
            ++digits;
            if (afterPoint)
                ++scale;
        }
        if (c == kCredit || c == kDebit)
            size += 2;
        else if (c != 'V')
            ++size;
    }
    if (digits == 0)
        return false;
    picture.digits = digits;
    picture.scale = scale;
    picture.size = size;
    picture.isSigned = plus > 0 || minus > 0 ||
                       symbols.find_first_of(std::string{kCredit, kDebit}) != std::string::npos;
    return digits <= kMaxDecimalDigits;
}

} // namespace

std::string Picture::fieldDecimals() const
{
    if (kind == PictureKind::Alphanumeric || kind == PictureKind::Float)
        return {};
    return std::to_string(std::max(0, scale));
}

void applyPicture(FieldRow& row, const Picture& picture)
{
    row.width = std::to_string(picture.size);
    // One character assigned as such: GCC 12 at -O3 takes a string
    // literal's assignment here for an overlapping copy (-Wrestrict).
    row.type.assign(1, picture.fieldType()[0]);
    row.decimals = picture.fieldDecimals();
}

// Works on upper-case words: first the optional PIC and IS, then at most one picture string, then
// a loop over the clauses that takes each kind once. The symbols are judged last, as plain
// numeric, then as text, then as numeric edited, so "999" is a number although text pictures may
// hold 9s too.
std::optional<Picture> parsePicture(std::string_view text)
{
    std::vector<std::string> tokens = words(text);
    // Takes off one final stop, whether joined to the last word or standing apart. A point inside
    // a picture such as "9.99" stays.
    if (!tokens.empty() && tokens.back().size() > 1 && tokens.back().back() == '.')
        tokens.back().pop_back();
    else if (!tokens.empty() && tokens.back() == ".")
        tokens.pop_back();
    size_t i = 0;
    if (i < tokens.size() && (tokens[i] == "PIC" || tokens[i] == "PICTURE")) {
        ++i;
        if (i < tokens.size() && tokens[i] == "IS")
            ++i;
    }
    std::optional<std::string> symbols;
    // A word that opens no clause must be the picture string. "COMP-1" alone skips this step and
    // leaves `symbols` empty.
    if (i < tokens.size() && !usageOf(tokens[i]) && tokens[i] != "USAGE" && tokens[i] != "SIGN" &&
        tokens[i] != "LEADING" && tokens[i] != "TRAILING") {
        symbols = expand(tokens[i]);
        if (!symbols)
            return std::nullopt;
        ++i;
    }
    // Stays empty until a usage is read, so that a second usage clause is refused even when it
    // repeats the first or follows DISPLAY.
    std::optional<Usage> usage;
    bool signClause = false;
    Picture picture;
    while (i < tokens.size()) {
        const std::string& word = tokens[i];
        if (word == "USAGE") {
            ++i;
            if (i < tokens.size() && tokens[i] == "IS")
                ++i;
            if (i >= tokens.size() || usage || !(usage = usageOf(tokens[i])))
                return std::nullopt;
            picture.nativeBinary = isNative(tokens[i]);
            ++i;
        } else if (auto found = usageOf(word)) {
            if (usage)
                return std::nullopt;
            usage = found;
            picture.nativeBinary = isNative(word);
            ++i;
        } else if (word == "SIGN" || word == "LEADING" || word == "TRAILING") {
            if (signClause)
                return std::nullopt;
            signClause = true;
            if (word == "SIGN") {
                ++i;
                if (i < tokens.size() && tokens[i] == "IS")
                    ++i;
                if (i >= tokens.size() || (tokens[i] != "LEADING" && tokens[i] != "TRAILING"))
                    return std::nullopt;
            }
            // Reads tokens[i] and not `word`: after "SIGN" the index has moved on, while `word`
            // still refers to "SIGN".
            picture.signLeading = tokens[i] == "LEADING";
            ++i;
            if (i < tokens.size() && tokens[i] == "SEPARATE") {
                picture.signSeparate = true;
                ++i;
                if (i < tokens.size() && tokens[i] == "CHARACTER")
                    ++i;
            }
        } else {
            return std::nullopt;
        }
    }
    Usage use = usage.value_or(Usage::Display);
    if (use == Usage::Float4 || use == Usage::Float8) {
        if (symbols || signClause)
            return std::nullopt;
        picture.kind = PictureKind::Float;
        picture.isSigned = true;
        picture.size = use == Usage::Float4 ? 4 : 8;
        return picture;
    }
    if (!symbols)
        return std::nullopt;
    if (readNumeric(*symbols, picture)) {
        // A sign clause needs an S and display usage, so "S9(5) COMP-3 LEADING" is refused.
        if (signClause && (!picture.isSigned || use != Usage::Display))
            return std::nullopt;
        switch (use) {
        case Usage::Display:
            picture.kind = PictureKind::Zoned;
            if (picture.digits > kMaxDecimalDigits)
                return std::nullopt;
            // S9(5) takes 5 bytes, or 6 with a separate sign.
            picture.size = picture.digits + (picture.signSeparate ? 1 : 0);
            break;
        case Usage::Packed:
            picture.kind = PictureKind::Packed;
            if (picture.digits > kMaxDecimalDigits)
                return std::nullopt;
            // The sign takes half a byte and the total is rounded up: 6 and 7 digits both take 4
            // bytes.
            picture.size = picture.digits / 2 + 1;
            break;
        default:
            picture.kind = PictureKind::Binary;
            if (picture.digits > kMaxBinaryDigits)
                return std::nullopt;
            // Up to 4 digits take 2 bytes, 5 to 9 take 4, and 10 to 18 take 8.
            picture.size = picture.digits <= 4 ? 2 : picture.digits <= 9 ? 4 : 8;
            break;
        }
        return picture;
    }
    if (signClause || use != Usage::Display)
        return std::nullopt;
    // Drops the sign and digits that a failed readNumeric may have left.
    picture = Picture{};
    if (symbols->find_first_of("AX") != std::string::npos) {
        // Text, perhaps edited with B, 0 and /.
        if (symbols->find_first_not_of("AX9B0/") != std::string::npos)
            return std::nullopt;
        picture.kind = PictureKind::Alphanumeric;
        picture.size = static_cast<int>(symbols->size());
        return picture;
    }
    // What is left has no A or X, so "99/99/99" counts as an edited number of 6 digits and 8
    // bytes.
    if (!readEdited(*symbols, picture))
        return std::nullopt;
    picture.kind = PictureKind::NumericEdited;
    picture.editing = *symbols;
    return picture;
}

} // namespace lindrel

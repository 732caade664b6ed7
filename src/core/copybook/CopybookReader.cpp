// SPDX-License-Identifier: Apache-2.0
#include "copybook/CopybookReader.h"

#include "text/Error.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>

namespace lindrel {
namespace {

// Folds ASCII letters only and ignores the locale; bytes of other characters pass through
// unchanged, so names that hold them match only byte for byte.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upperCase(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        c = upper(c);
    return out;
}

bool sameWord(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i]))
            return false;
    }
    return true;
}

// An empty word does not count as digits, so callers can hand an accepted word to std::stoi or
// std::stoll knowing that it holds at least one digit.
bool allDigits(std::string_view s)
{
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A line with its tabs expanded to stops every 8 columns.
std::string expandTabs(std::string_view line)
{
    std::string out;
    out.reserve(line.size());
    for (char c : line) {
        // The stop is worked out from what has been written so far, not from the position in the
        // input: with 3 characters out a tab adds 5 blanks, with 8 out it adds 8. The fixed-form
        // code counts columns by index, so tabs have to be gone before it looks at a line.
        if (c == '\t')
            out.append(8 - out.size() % 8, ' ');
        else
            out += c;
    }
    return out;
}

class ReadError {
  public:
    ReadError(std::string_view fileName) : fileName_(fileName) {}
    [[noreturn]] void fail(int line, const std::string& reason) const
    {
        throw Error(fileName_ + ":" + std::to_string(line) + ": " + reason);
    }
    std::string at(int line) const { return fileName_ + ":" + std::to_string(line) + ": "; }

  private:
    std::string fileName_;
};

// The copybook's text with comments, sequence areas and line breaks taken out
// and continuations joined: one stream of words, each position mapped back to
// its line.
class SourceText {
  public:
    SourceText(std::string_view text, const ReadError& errors) : errors_(errors)
    {
        std::vector<std::string_view> lines;
        // The `<=` lets an empty text yield one empty line, and a text that ends in a line break
        // yield a last empty one. Both are skipped later as blank, and the loop ends because `at`
        // becomes text.size() + 1.
        for (size_t at = 0; at <= text.size();) {
            size_t end = text.find('\n', at);
            if (end == std::string_view::npos)
                end = text.size();
            std::string_view line = text.substr(at, end - at);
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            lines.push_back(line);
            at = end + 1;
        }
        bool fixed = true;
        bool decided = false;
        for (size_t i = 0; i < lines.size(); ++i) {
            const std::string line = expandTabs(lines[i]);
            const int n = static_cast<int>(i) + 1;
            // The form is settled once, by the first line that formOf can judge, and then holds
            // for the whole text. Lines before that are blank or comments and can be dropped, but
            // they still count in `n`.
            if (!decided) {
                const std::optional<bool> form = formOf(line);
                if (!form)
                    continue;
                fixed = *form;
                decided = true;
            }
            if (fixed)
                addFixedLine(line, n);
            else
                addFreeLine(line, n);
        }
        // addLine catches an open literal when another line of code follows; this catches one that
        // is still open at the end of the text. The error names the line where the literal opened.
        if (inLiteral_)
            errors_.fail(literalLine_, "a literal is not closed");
    }

    const std::string& text() const { return text_; }
    // The line of the character at `pos`.
    int lineAt(size_t pos) const
    {
        auto it = std::upper_bound(starts_.begin(), starts_.end(), std::make_pair(pos, INT32_MAX));
        return it == starts_.begin() ? 1 : std::prev(it)->second;
    }

  private:
    // Fixed form when the first line of code starts past the sequence area,
    // or when what stands in columns 1-6 is a sequence number; free form when
    // it starts in columns 1-7. Nothing for a blank line or a comment.
    static std::optional<bool> formOf(std::string_view line)
    {
        // `first` is an index counted from 0, so 6 means column 7 and `first >= 7` means column 8
        // or later.
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos)
            return std::nullopt;
        if (line[first] == '*' || line.substr(first, 2) == ">>")
            return std::nullopt;
        if (first >= 7)
            return true;
        if (first == 6)
            return line[6] == '/' || line[6] == '-' || line[6] == 'D' || line[6] == 'd'
                       ? std::optional(true)
                       : std::optional(false);
        // Something in columns 1-6: a sequence number is one word that fills
        // them up to column 6, followed by the indicator and code.
        if (line.size() < 8 || line[5] == ' ')
            return false;
        // The word has to reach column 6 without a blank in it. "000100 01 CUST." passes with the
        // sequence "000100", while "01 CUSTOMER." gives "01 CUS", whose blank shows that code
        // starts in column 1.
        const std::string_view sequence = line.substr(first, 6 - first);
        if (sequence.find(' ') != std::string_view::npos)
            return false;
        // A longer word that runs on through column 7 puts one of its own letters here. That is
        // mostly no indicator, and the line is then taken as free form.
        const char indicator = line[6];
        if (indicator != ' ' && indicator != '*' && indicator != '/' && indicator != '-' &&
            indicator != 'D' && indicator != 'd')
            return false;
        return true;
    }

    void addFixedLine(std::string_view line, int n)
    {
        if (line.size() <= 6)
            return;
        const char indicator = line[6];
        if (indicator == '*' || indicator == '/' || indicator == 'D' || indicator == 'd')
            return;
        // Keeps columns 8 to 72, which are 65 characters. Whatever stands from column 73 on is
        // dropped and must not reach the tokens.
        std::string_view area = line.size() > 7 ? line.substr(7, 65) : std::string_view();
        const size_t first = area.find_first_not_of(' ');
        // A line with nothing in its code area is skipped before its indicator is checked. A '-'
        // line goes on to continueLine even when blank, and the test of `area[first]` below is not
        // reached for it because its indicator is not a blank.
        if (first == std::string_view::npos && indicator != '-')
            return;
        if (indicator == ' ' && area[first] == '*')
            return; // a comment that starts past column 7, as copybooks in the wild have
        if (indicator == '-') {
            continueLine(area, n);
            return;
        }
        if (indicator != ' ')
            errors_.fail(n, std::string("column 7 holds '") + indicator +
                                "', which is no indicator (*, /, -, D or a blank)");
        addLine(area, n);
    }

    // Free form has no continuation lines and no right margin: the whole line is code, and a
    // literal has to close on the line where it opens.
    void addFreeLine(std::string_view line, int n)
    {
        const size_t first = line.find_first_not_of(' ');
        if (first == std::string_view::npos || line[first] == '*' || line.substr(first, 2) == ">>")
            return;
        addLine(line, n);
    }

    void addLine(std::string_view code, int n)
    {
        // A literal left open by the line before may go on only through continueLine. Taking
        // ordinary code here would swallow it into the literal up to the next quote.
        if (inLiteral_)
            errors_.fail(literalLine_,
                         "a literal is not closed (a continuation line has '-' in column 7)");
        // The blank parts the last word of the line before from the first word of this one. It
        // also lets a period at the end of a line be seen as a separator by endsWord. The line's
        // start is recorded after it.
        text_ += ' ';
        lastAreaStart_ = text_.size();
        starts_.emplace_back(text_.size(), n);
        append(code, n);
    }

    // A '-' in column 7: the word or literal of the line before goes on.
    void continueLine(std::string_view area, int n)
    {
        // Only a line of code that was added fills starts_, so a '-' line after nothing but
        // comments and blank lines ends up here.
        if (starts_.empty())
            errors_.fail(n, "a continuation line continues nothing");
        const size_t first = area.find_first_not_of(' ');
        if (first == std::string_view::npos)
            return;
        if (inLiteral_) {
            // The literal runs to column 72 of the line before and goes on
            // after the quote that opens the continuation.
            const size_t areaEnd = lastAreaStart_ + 65;
            if (text_.size() < areaEnd)
                text_.append(areaEnd - text_.size(), ' ');
            // The quote must be of the kind that opened the literal. It is checked here and then
            // left out of what is appended, since append would take it as the closing quote.
            if (area[first] != quote_)
                errors_.fail(n, "a continued literal goes on after a quote");
            starts_.emplace_back(text_.size(), n);
            // Sets the place where column 8 of this line would fall had its blanks and quote been
            // copied too, so that a further continuation pads to the right column. With `first` 4
            // and 66 characters so far it is 61, and the character after the quote, index 5 of the
            // area, lands at 66.
            lastAreaStart_ = text_.size() - first - 1;
            append(area.substr(first + 1), n);
            return;
        }
        // Outside a literal the two parts join without a blank: "CUSTOMER-" followed by a
        // continuation "NAME" becomes the one word "CUSTOMER-NAME".
        while (!text_.empty() && text_.back() == ' ')
            text_.pop_back();
        // The size is compared first because the subtraction is unsigned and would wrap round for
        // a short text.
        lastAreaStart_ = text_.size() >= first ? text_.size() - first : 0;
        starts_.emplace_back(text_.size(), n);
        append(area.substr(first), n);
    }

    // Adds code, ending it at a "*>" comment outside literals.
    void append(std::string_view code, int n)
    {
        for (size_t i = 0; i < code.size(); ++i) {
            const char c = code[i];
            if (inLiteral_) {
                // A doubled quote closes the literal and opens it again at the next character.
                // Both quotes are kept in the text, and tokenize later reads the pair as part of
                // one literal.
                if (c == quote_)
                    inLiteral_ = false;
            } else if (c == '"' || c == '\'') {
                inLiteral_ = true;
                quote_ = c;
                literalLine_ = n;
            } else if (c == '*' && i + 1 < code.size() && code[i + 1] == '>') {
                break;
            } else if (static_cast<unsigned char>(c) < ' ') {
                // The cast matters where char is signed: bytes from 0x80 up would otherwise be
                // negative and be turned into blanks. One blank replaces one character, so column
                // positions hold.
                text_ += ' '; // control characters part words as blanks do
                continue;
            }
            text_ += c;
        }
    }

    const ReadError& errors_;
    std::string text_;
    // lineAt finds its entry by binary search, so the entries need to be in ascending order of
    // position.
    std::vector<std::pair<size_t, int>> starts_; // where each line's code starts
    // The position in text_ at which column 8 of the latest line falls, or would fall if the line
    // had been copied whole; continueLine measures column 72 from it.
    size_t lastAreaStart_ = 0;
    bool inLiteral_ = false;
    char quote_ = '"';
    int literalLine_ = 0;
};

enum class TokenKind { Word, Literal, Period };

// `text` is a view into the string held by SourceText, so the source must outlive its tokens.
// Numbers and picture strings are Words too, and the text of a Literal includes its quotes.
struct Token {
    TokenKind kind;
    std::string_view text;
    int line;
};

// Tells separators from characters of a picture. The point in "9(5).99" and the comma in "9,999"
// are followed by a digit and stay in the word; the period in "X(5). " is followed by a blank and
// ends it.
bool endsWord(const std::string& s, size_t i)
{
    const char c = s[i];
    if (c == ' ')
        return true;
    if (c == '.' || c == ',' || c == ';')
        return i + 1 >= s.size() || s[i + 1] == ' ';
    return false;
}

std::vector<Token> tokenize(const SourceText& source)
{
    const std::string& s = source.text();
    std::vector<Token> tokens;
    size_t i = 0;
    // Each round moves `i` on: separators are passed over, a period makes a token of its own, and
    // a character that reaches the inner loop does not end a word, so a token holds at least one
    // character.
    while (i < s.size()) {
        const char c = s[i];
        if (c == ' ' || ((c == ',' || c == ';') && endsWord(s, i))) {
            ++i;
            continue;
        }
        const size_t start = i;
        if (c == '.' && endsWord(s, i)) {
            tokens.push_back(
                {TokenKind::Period, std::string_view(s).substr(i, 1), source.lineAt(i)});
            ++i;
            continue;
        }
        TokenKind kind = TokenKind::Word;
        // Only the first character decides the kind. A literal with a prefix, such as X'F0',
        // therefore stays a Word, though its quoted part is still read to the closing quote,
        // blanks included.
        if (c == '"' || c == '\'') {
            kind = TokenKind::Literal;
        }
        while (i < s.size()) {
            const char d = s[i];
            if (d == '"' || d == '\'') {
                // A literal, alone or after its prefix (X'F0', N"..."): to the
                // closing quote; a doubled quote stands for one.
                ++i;
                for (;;) {
                    while (i < s.size() && s[i] != d)
                        ++i;
                    // In 'IT''S' the scan stops at the quote after T, sees a second one, jumps
                    // over both and goes on to the quote after S. The bound on i + 1 also covers a
                    // scan that ran to the end of the text.
                    if (i + 1 < s.size() && s[i + 1] == d) {
                        i += 2;
                        continue;
                    }
                    break;
                }
                if (i < s.size())
                    ++i;
                continue;
            }
            if (endsWord(s, i))
                break;
            ++i;
        }
        tokens.push_back(
            {kind, std::string_view(s).substr(start, i - start), source.lineAt(start)});
    }
    return tokens;
}

// Declared ahead because isClauseWord, which stands outside the unnamed namespace, calls both
// before they are defined.
std::string usageOf(std::string_view w);
bool isKnownUsage(const std::string& u);

} // namespace

// The clause words that end a list of names or values inside an entry.
bool isClauseWord(std::string_view w)
{
    // The parser also uses this list to tell whether an entry has a name, so a word added here can
    // no longer name an item: "05 PIC X(3)." is read as an unnamed item because PIC is in the
    // list.
    static constexpr std::array<std::string_view, 30> kWords = {
        "REDEFINES",  "PIC",           "PICTURE",        "USAGE",     "DISPLAY", "BINARY",
        "COMP",       "COMPUTATIONAL", "PACKED-DECIMAL", "SIGN",      "LEADING", "TRAILING",
        "OCCURS",     "VALUE",         "VALUES",         "JUSTIFIED", "JUST",    "BLANK",
        "SYNC",       "SYNCHRONIZED",  "EXTERNAL",       "GLOBAL",    "INDEXED", "ASCENDING",
        "DESCENDING", "DEPENDING",     "NATIONAL",       "INDEX",     "POINTER", "RENAMES"};
    for (std::string_view k : kWords) {
        if (sameWord(w, k))
            return true;
    }
    // Catches the numbered usages, which the list does not spell out: COMPUTATIONAL-3 becomes
    // COMP-3 and is found among the known ones.
    return isKnownUsage(usageOf(w));
}

namespace {

// The usage a word names, as a copybook writes it; empty when it names none.
std::string usageOf(std::string_view w)
{
    std::string u = upperCase(w);
    if (u == "COMPUTATIONAL")
        return "COMP";
    // The prefix with its hyphen is 14 characters long, so what is left is the number alone:
    // COMPUTATIONAL-5 gives "COMP-5". A word that is no usage comes back in capitals, so the
    // caller has to check the result with isKnownUsage.
    if (u.rfind("COMPUTATIONAL-", 0) == 0)
        return "COMP-" + u.substr(14);
    return u;
}

bool isKnownUsage(const std::string& u)
{
    static constexpr std::array<std::string_view, 12> kUsages = {
        "DISPLAY", "COMP",   "COMP-0", "COMP-1",         "COMP-2",   "COMP-3",
        "COMP-4",  "COMP-5", "BINARY", "PACKED-DECIMAL", "NATIONAL", "DISPLAY-1"};
    return std::find(kUsages.begin(), kUsages.end(), u) != kUsages.end();
}

// One kind of clause that is left out, noted once with the number of entries.
struct LeftOut {
    int firstLine = 0;
    int count = 0;
};

// Reads the tokens once from front to back. entry() takes one entry at a time, clauses() fills in
// its item, and place() hangs it in the tree; finish() then checks what can only be known once the
// whole tree stands. Items refer to each other by index into book_.items, because pointers would
// not survive the vector's growth.
class Parser {
  public:
    Parser(const std::vector<Token>& tokens, const ReadError& errors)
        : tokens_(tokens), errors_(errors)
    {
    }

    // Good for one call, since the result is moved out of the parser. entry() either moves pos_ on
    // or throws, so the loop ends.
    Copybook parse()
    {
        while (pos_ < tokens_.size())
            entry();
        if (book_.records.empty())
            errors_.fail(lastLine(), "the copybook holds no data description entry");
        finish();
        return std::move(book_);
    }

  private:
    bool atEnd() const { return pos_ >= tokens_.size(); }
    const Token& peek() const { return tokens_[pos_]; }
    // Only a Word can match, so a literal is not mistaken for a keyword.
    bool peekIs(std::string_view w) const
    {
        return !atEnd() && peek().kind == TokenKind::Word && sameWord(peek().text, w);
    }
    bool peekPeriod() const { return !atEnd() && peek().kind == TokenKind::Period; }
    int lastLine() const { return tokens_.empty() ? 1 : tokens_.back().line; }
    // When the tokens have run out, the last one lends its line, so that an error about something
    // missing still points to a place in the copybook.
    int lineHere() const { return atEnd() ? lastLine() : peek().line; }
    bool skip(std::string_view w)
    {
        if (peekIs(w)) {
            ++pos_;
            return true;
        }
        return false;
    }

    // A word that the clause needs; an error naming `what` when it is missing.
    const Token& need(const std::string& what)
    {
        // A period or a literal in this place counts as missing too. pos_ moves only on success,
        // and the reference returned stays valid because the tokens do not change while parsing.
        if (atEnd() || peek().kind != TokenKind::Word)
            errors_.fail(lineHere(), what + " is missing");
        return tokens_[pos_++];
    }

    int64_t number(const std::string& what)
    {
        const Token& t = need(what);
        if (!allDigits(t.text))
            errors_.fail(t.line,
                         what + " must be a whole number, not '" + std::string(t.text) + "'");
        // Nine digits at most keep the value below 1,000,000,000, so std::stoll cannot overflow.
        // The length counts, not the value: ten digits are refused even with leading zeros.
        if (t.text.size() > 9)
            errors_.fail(t.line, what + " " + std::string(t.text) + " is too large");
        return std::stoll(std::string(t.text));
    }

    void leftOut(const char* what, int line)
    {
        // The map makes a zeroed entry on first use, so the line is stored with the first clause
        // of a kind and later ones only raise the count. finish() looks the kinds up by these same
        // strings.
        LeftOut& l = leftOut_[what];
        if (l.count++ == 0)
            l.firstLine = line;
    }

    void entry()
    {
        const Token& first = tokens_[pos_];
        // A period on its own is an empty entry. This also takes up the one that may follow EJECT
        // or SKIP1, where only the word is passed over.
        if (first.kind == TokenKind::Period) {
            ++pos_;
            return;
        }
        if (first.kind == TokenKind::Word) {
            const std::string w = upperCase(first.text);
            if (w == "COPY")
                errors_.fail(first.line,
                             "COPY statements are not read: put the text of the member " +
                                 std::string(pos_ + 1 < tokens_.size() ? tokens_[pos_ + 1].text
                                                                       : std::string_view()) +
                                 " in its place");
            if (w == "EJECT" || w == "SKIP1" || w == "SKIP2" || w == "SKIP3") {
                ++pos_;
                return;
            }
        }
        // At most two digits, so "001" is refused here and std::stoi stays in range; "00" gets
        // through and is refused by the check of the level below.
        if (first.kind != TokenKind::Word || !allDigits(first.text) || first.text.size() > 2)
            errors_.fail(first.line,
                         "a level number is expected, not '" + std::string(first.text) + "'");
        const int level = std::stoi(std::string(first.text));
        if (!((level >= 1 && level <= 49) || level == 66 || level == 77 || level == 88))
            errors_.fail(first.line,
                         "level " + std::string(first.text) +
                             " is not a level of a data description (01 to 49, 66, 77 or 88)");
        ++pos_;
        if (level == 88) {
            condition(first.line);
            return;
        }
        if (level == 66) {
            const std::string name = atEnd() ? std::string() : std::string(peek().text);
            skipToPeriod();
            book_.notes.push_back(errors_.at(first.line) + "level 66 " + name +
                                  " (RENAMES) is left out");
            return;
        }
        // Levels 66 and 88 returned above and do not count. Exactly kMaxCopybookEntries entries
        // are accepted; the next one fails.
        if (++entries_ > kMaxCopybookEntries)
            errors_.fail(first.line, "the copybook holds more than " +
                                         std::to_string(kMaxCopybookEntries) + " entries");
        CopybookItem item;
        item.level = level;
        item.line = first.line;
        // What follows the level is a name unless it is a clause word or a number of one or two
        // digits. Such a number is left for clauses(), which reports a missing period. "100-TOTAL"
        // is not all digits and is a name.
        if (!atEnd() && peek().kind == TokenKind::Word && !isClauseWord(peek().text) &&
            !(allDigits(peek().text) && peek().text.size() <= 2)) {
            item.name = std::string(peek().text);
            item.filler = sameWord(item.name, "FILLER");
            ++pos_;
        } else {
            item.filler = true;
        }
        // Gives an unnamed item and one written "filler" in any case the same name, so messages
        // can name either.
        if (item.filler)
            item.name = "FILLER";
        clauses(item);
        place(std::move(item));
    }

    void skipToPeriod()
    {
        while (!atEnd() && !peekPeriod())
            ++pos_;
        if (!atEnd())
            ++pos_;
    }

    void clauses(CopybookItem& item)
    {
        // The clauses may come in any order. Each branch takes up all the words of its clause, so
        // the next round starts at a clause word; a word left over is reported as no clause. The
        // last entry of the text may lack its period.
        while (!atEnd() && !peekPeriod()) {
            const Token& t = tokens_[pos_];
            if (t.kind != TokenKind::Word)
                errors_.fail(t.line, "'" + std::string(t.text) +
                                         "' is out of place in the entry of " + item.name);
            const std::string w = upperCase(t.text);
            ++pos_;
            if (w == "REDEFINES") {
                item.redefines = std::string(need("the name after REDEFINES").text);
            } else if (w == "PIC" || w == "PICTURE") {
                skip("IS");
                const Token& p = need("the picture string after " + w);
                // In "PIC VALUE 'A'" the next word is there but belongs to another clause; without
                // this check VALUE would be stored as the picture.
                if (isClauseWord(p.text))
                    errors_.fail(p.line, "the picture string after " + w + " is missing");
                if (!item.picture.empty())
                    errors_.fail(p.line, item.name + " has two pictures");
                item.picture = upperCase(p.text);
            } else if (w == "USAGE") {
                skip("IS");
                usage(item, need("the usage after USAGE"));
            } else if (isKnownUsage(usageOf(w)) || w == "INDEX" || w == "POINTER") {
                usage(item, t);
            } else if (w == "SIGN" || w == "LEADING" || w == "TRAILING") {
                // LEADING and TRAILING may stand without SIGN. Both ways give the same text: "SIGN
                // IS LEADING SEPARATE CHARACTER" and "LEADING SEPARATE" are stored as "LEADING
                // SEPARATE".
                if (w == "SIGN") {
                    skip("IS");
                    const Token& s = need("LEADING or TRAILING after SIGN");
                    item.sign = upperCase(s.text);
                } else {
                    item.sign = w;
                }
                if (item.sign != "LEADING" && item.sign != "TRAILING")
                    errors_.fail(t.line, "SIGN takes LEADING or TRAILING, not " + item.sign);
                if (skip("SEPARATE")) {
                    skip("CHARACTER");
                    item.sign += " SEPARATE";
                }
            } else if (w == "OCCURS") {
                occurs(item, t.line);
            } else if (w == "VALUE" || w == "VALUES") {
                skip("IS");
                skip("ARE");
                skipValues();
                leftOut("VALUE", t.line);
            } else if (w == "JUSTIFIED" || w == "JUST") {
                skip("RIGHT");
                leftOut("JUSTIFIED", t.line);
            } else if (w == "BLANK") {
                skip("WHEN");
                if (!(skip("ZERO") || skip("ZEROS") || skip("ZEROES")))
                    errors_.fail(t.line, "BLANK WHEN ZERO is missing its ZERO");
                leftOut("BLANK WHEN ZERO", t.line);
            } else if (w == "SYNC" || w == "SYNCHRONIZED") {
                if (!skip("LEFT"))
                    skip("RIGHT");
                leftOut("SYNC", t.line);
            } else if (w == "EXTERNAL" || w == "GLOBAL") {
                leftOut(w == "GLOBAL" ? "GLOBAL" : "EXTERNAL", t.line);
            } else if (w == "IS") {
                continue;
            } else if (allDigits(w) && w.size() <= 2) {
                errors_.fail(t.line,
                             "the entry of " + item.name + " has no period before level " + w);
            } else {
                errors_.fail(t.line,
                             "'" + std::string(t.text) + "' is not a clause of a data description");
            }
        }
        if (!atEnd())
            ++pos_; // the period
    }

    void usage(CopybookItem& item, const Token& t)
    {
        const std::string u = usageOf(t.text);
        if (!isKnownUsage(u))
            errors_.fail(t.line,
                         "usage " + std::string(t.text) + " of " + item.name + " cannot be read");
        item.usage = u;
    }

    void occurs(CopybookItem& item, int line)
    {
        if (item.occurs)
            errors_.fail(line, item.name + " has two OCCURS clauses");
        item.occurs = true;
        const int64_t first = number("the number of times after OCCURS");
        // Without TO both bounds are the same: OCCURS 5 gives 5 and 5, OCCURS 0 TO 10 gives 0 and
        // 10.
        item.occursMin = item.occursMax = first;
        if (skip("TO")) {
            item.occursMax =
                number("the largest number of times after OCCURS " + std::to_string(first) + " TO");
            if (item.occursMax < first)
                errors_.fail(line, "OCCURS " + std::to_string(first) + " TO " +
                                       std::to_string(item.occursMax) +
                                       " ends below where it starts");
        }
        // Checked after TO has been read, because a lower bound of 0 is allowed as long as the
        // upper one is not 0.
        if (item.occursMax == 0)
            errors_.fail(line, "OCCURS of " + item.name + " allows no element");
        skip("TIMES");
        if (skip("DEPENDING")) {
            skip("ON");
            item.dependsOn = std::string(need("the count field after DEPENDING ON").text);
            // A qualified name (COUNT OF GROUP): the layout finds fields by
            // their own names.
            if (skip("OF") || skip("IN"))
                need("the group after OF");
        }
        // Key and index phrases may repeat and come in either order. They are read past without a
        // note.
        for (;;) {
            if (skip("ASCENDING") || skip("DESCENDING")) {
                skip("KEY");
                skip("IS");
                skipNames();
            } else if (skip("INDEXED")) {
                skip("BY");
                skipNames();
            } else {
                break;
            }
        }
    }

    void skipNames()
    {
        // Stops at the next clause word, so in "INDEXED BY IX PIC X(5)" only IX is passed over and
        // the picture is still read.
        while (!atEnd() && peek().kind == TokenKind::Word && !isClauseWord(peek().text))
            ++pos_;
    }

    void skipValues()
    {
        // Unlike skipNames this passes over literals as well as words, such as those in "'A' THRU
        // 'F'".
        while (!atEnd() && !peekPeriod() &&
               !(peek().kind == TokenKind::Word && isClauseWord(peek().text)))
            ++pos_;
    }

    // A level-88 entry: its name and values go into the description of the
    // item above it.
    void condition(int line)
    {
        const std::string name(need("the condition name after level 88").text);
        // The text is put together anew: VALUES, IS and ARE all become a plain VALUE, and the
        // values follow with one blank between them. Literals keep their quotes, and separating
        // commas are already gone, so "VALUES ARE 1, 2" gives "VALUE 1 2".
        std::string text = "88 " + name + " VALUE";
        if (!(skip("VALUE") || skip("VALUES")))
            errors_.fail(lineHere(), "the condition " + name + " has no VALUE");
        skip("IS");
        skip("ARE");
        while (!atEnd() && !peekPeriod()) {
            text += ' ';
            text += peek().text;
            ++pos_;
        }
        if (!atEnd())
            ++pos_;
        if (book_.items.empty() || lastItem_ < 0)
            errors_.fail(line, "the condition " + name + " has no item above it");
        CopybookItem& owner = book_.items[static_cast<size_t>(lastItem_)];
        // The first 1000 conditions of an item are kept; further ones are read and dropped without
        // a note.
        if (owner.conditions.size() < 1000)
            owner.conditions.push_back(std::move(text));
    }

    // Puts the entry under the group it belongs to, by its level number.
    void place(CopybookItem item)
    {
        // stack_ holds the chain of items that may still take children, outermost first. For
        // levels 01, 05, 10, 05 the second 05 takes the 10 and the first 05 off the stack and
        // finds the 01 as its parent.
        int parent = -1;
        if (item.level == 1 || item.level == 77) {
            stack_.clear();
        } else {
            while (!stack_.empty() &&
                   book_.items[static_cast<size_t>(stack_.back())].level >= item.level)
                stack_.pop_back();
            if (stack_.empty()) {
                // Also reached after a level 77, which leaves the stack empty. The nameless record
                // is made on first need and used again for later entries without a 01 above them.
                if (root_ < 0) {
                    // Entries before any 01 level: one record without a name.
                    root_ = static_cast<int>(book_.items.size());
                    CopybookItem root;
                    root.line = item.line;
                    book_.items.push_back(std::move(root));
                    book_.records.push_back(root_);
                    stack_.push_back(root_);
                } else {
                    stack_.push_back(root_);
                }
                parent = root_;
            } else {
                parent = stack_.back();
            }
        }
        // Taken only now, because the nameless record may just have been added and would have
        // shifted the index.
        const int index = static_cast<int>(book_.items.size());
        item.parent = parent;
        item.redefinitionHead = index;
        // A reference into book_, so nothing may be added to book_.items as long as it is used.
        const std::vector<int>& siblings =
            parent < 0 ? book_.records : book_.items[static_cast<size_t>(parent)].children;
        // Below record level the item may name either the item just before it or the first of the
        // run of redefinitions. After A and B REDEFINES A, C may redefine A or B, and its head is
        // A both ways. An ordinary item in between breaks the run. For a record the name is kept
        // but not checked.
        if (!item.redefines.empty() && parent >= 0) {
            const int previous = siblings.empty() ? -1 : siblings.back();
            const CopybookItem* prev =
                previous < 0 ? nullptr : &book_.items[static_cast<size_t>(previous)];
            const CopybookItem* head =
                prev ? &book_.items[static_cast<size_t>(prev->redefinitionHead)] : nullptr;
            if (!prev ||
                (!sameWord(prev->name, item.redefines) && !sameWord(head->name, item.redefines)))
                errors_.fail(item.line, item.name + " REDEFINES " + item.redefines +
                                            ", which is not the item just before it at its level");
            item.redefinitionHead = prev->redefinitionHead;
        }
        if (parent >= 0) {
            // Whether an item is a group shows only when a first child arrives, so its picture is
            // checked here and not in clauses(). The reference has to be done with before the
            // push_back below, which may move the items.
            CopybookItem& p = book_.items[static_cast<size_t>(parent)];
            if (!p.picture.empty())
                errors_.fail(item.line, p.name + " has a picture, so it cannot hold " + item.name);
            if (p.usage == "COMP-1" || p.usage == "COMP-2")
                errors_.fail(item.line,
                             p.name + " is " + p.usage + ", so it cannot hold " + item.name);
            p.children.push_back(index);
        } else {
            book_.records.push_back(index);
        }
        book_.items.push_back(std::move(item));
        // A level 88 that follows belongs to this item, whether it is a group, an elementary item
        // or a level 77.
        lastItem_ = index;
        if (book_.items.back().level != 77)
            stack_.push_back(index);
        else
            stack_.clear();
    }

    // Every elementary item needs a size: a picture, or COMP-1 or COMP-2.
    void finish()
    {
        // Runs after the last entry, since an item without a picture is in order as long as items
        // came under it. Items of level 0 and groups are passed over.
        for (const CopybookItem& item : book_.items) {
            if (item.level == 0 || !item.children.empty())
                continue;
            const bool floating = item.usage == "COMP-1" || item.usage == "COMP-2";
            if (floating && !item.picture.empty())
                errors_.fail(item.line,
                             item.name + " is " + item.usage + ", which takes no picture");
            if (item.usage == "INDEX" || item.usage == "POINTER")
                errors_.fail(item.line,
                             "usage " + item.usage + " of " + item.name + " cannot be read");
            if (!floating && item.picture.empty() && !inheritsFloat(item))
                errors_.fail(item.line, item.name + " has no picture and no items under it");
        }
        // Fixes the order of the notes, which the map would give alphabetically. A kind counted by
        // leftOut() gets a note only if it is listed here with the same spelling. These notes
        // follow those on level 66, which were added during the reading.
        static constexpr std::array<const char*, 6> kOrder = {
            "VALUE", "JUSTIFIED", "BLANK WHEN ZERO", "SYNC", "EXTERNAL", "GLOBAL"};
        for (const char* what : kOrder) {
            const auto it = leftOut_.find(what);
            if (it == leftOut_.end())
                continue;
            std::string note = errors_.at(it->second.firstLine) + what + " is left out";
            if (it->second.count > 1)
                note += " (here and at " + std::to_string(it->second.count - 1) + " more entries)";
            book_.notes.push_back(std::move(note));
        }
    }

    bool inheritsFloat(const CopybookItem& item) const
    {
        for (int p = item.parent; p >= 0; p = book_.items[static_cast<size_t>(p)].parent) {
            const std::string& u = book_.items[static_cast<size_t>(p)].usage;
            if (!u.empty())
                return u == "COMP-1" || u == "COMP-2";
        }
        return false;
    }

    const std::vector<Token>& tokens_;
    const ReadError& errors_;
    size_t pos_ = 0;
    Copybook book_;
    std::vector<int> stack_;
    int root_ = -1;
    int lastItem_ = -1;
    int entries_ = 0;
    std::map<std::string, LeftOut> leftOut_;
};

} // namespace

// Each step refers to the one before: the tokens are views into `source`, and `source` and the
// parser hold a reference to `errors`. All three therefore live here until parse() has returned.
Copybook readCopybook(std::string_view text, std::string_view fileName)
{
    const ReadError errors(fileName);
    // Left in place, the three bytes would count as columns 1 to 3 of the first line and upset
    // both the choice of form and the column positions.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3); // a byte order mark of UTF-8
    const SourceText source(text, errors);
    const std::vector<Token> tokens = tokenize(source);
    return Parser(tokens, errors).parse();
}

} // namespace lindrel

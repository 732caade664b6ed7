// SPDX-License-Identifier: Apache-2.0
#include "copybook/CopybookWriter.h"

#include "copybook/CopybookReader.h"
#include "layout/Picture.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace lindrel {
namespace {

// Turns a layout's record types into COBOL copybook text, one 01 entry per record type with its
// fields from level 05 down. Each record goes through its own RecordWriter, which splits the
// subscripts off the field names, folds runs of matching fields back into OCCURS tables and writes
// what remains as single items. All output is appended to one string through appendComment and
// appendEntry, which keep lines within column 72. Names pass through cobolWord to become legal
// words and then through a NameSet that keeps them apart. Record names share one NameSet across
// the whole copybook, while field names start afresh in each record.
constexpr std::string_view kReservedWords[] = {
#include "copybook/CobolReservedWords.inc"
};

constexpr size_t kMaxWord = 30;
// Code goes in columns 8 to 72, a field's entry from column 12 on.
constexpr size_t kLastColumn = 72;
constexpr std::string_view kAreaA = "       ";
constexpr std::string_view kFieldIndent = "           ";
constexpr std::string_view kComment = "      * ";

// The comparison is case-sensitive, so the word must already be in upper case, as cobolWord makes
// it. The binary search needs the included list to stay sorted in plain byte order; an entry out
// of place can be missed.
bool isReserved(std::string_view word)
{
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), word) ||
           isClauseWord(word);
}

// Changes only a to z, whatever the locale. Bytes above 127 pass through unchanged, where
// std::toupper would need a cast to unsigned char first.
char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isFiller(std::string_view name)
{
    name = trim(name);
    // The length test comes first because std::equal takes its count from the name alone and would
    // read past the end of the literal for a longer one.
    return name.size() == 6 && std::equal(name.begin(), name.end(), "FILLER",
                                          [](char a, char b) { return upper(a) == b; });
}

// A COBOL word may neither start nor end with a hyphen. A word of hyphens only is emptied by the
// loop, after which the search finds nothing and the erase removes nothing.
void trimDashes(std::string& word)
{
    while (!word.empty() && word.back() == '-')
        word.pop_back();
    const size_t first = word.find_first_not_of('-');
    word.erase(0, first == std::string::npos ? word.size() : first);
}

// `base` with "-suffix", cut so that the whole stays a COBOL word.
std::string withSuffix(std::string base, const std::string& suffix)
{
    // Only the base is shortened, so the suffix survives whole: a base of 30 characters with
    // "-ENTRY" keeps its first 24. The suffix itself must not be longer than kMaxWord, or the
    // subtraction wraps round.
    if (base.size() + suffix.size() > kMaxWord)
        base.resize(kMaxWord - suffix.size());
    // The cut can leave a hyphen at the end of the base, which would double up with the one that
    // starts the suffix.
    trimDashes(base);
    // With no base left, the suffix stands without its hyphen, "-ENTRY" becoming "ENTRY". The
    // empty suffix is handled apart because substr(1) throws on an empty string.
    if (base.empty())
        return suffix.empty() ? std::string() : suffix.substr(1);
    return base + suffix;
}

// Comment lines holding `text`, cut to fit the columns.
void appendComment(std::string& out, std::string_view text)
{
    std::string line;
    // A line break inside the text would start a new line without the '*' in column 7, and the
    // rest of the text would then read as code.
    for (char c : text)
        line += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
    const size_t width = kLastColumn - kComment.size();
    std::string_view rest = trim(line);
    // The body runs at least once, so an empty text still gives one bare comment line.
    do {
        std::string_view piece = rest.substr(0, width);
        if (piece.size() < rest.size()) {
            const size_t blank = piece.rfind(' ');
            // With 64 characters to a line, a break falls on the last blank only when that lies
            // beyond offset 32. Otherwise the text is cut hard at 64, which avoids very short
            // lines and keeps each piece non-empty, so that the loop moves on.
            if (blank != std::string_view::npos && blank > width / 2)
                piece = piece.substr(0, blank);
        }
        out += kComment;
        out += piece;
        out += '\n';
        rest = trim(rest.substr(piece.size()));
    } while (!rest.empty());
}

// An entry's words laid into lines that end by column 72.
void appendEntry(std::string& out, std::string_view indent, const std::vector<std::string>& words)
{
    std::string line(indent);
    for (size_t i = 0; i < words.size(); ++i) {
        std::string word = words[i];
        // The full stop is joined to the last word before any measuring, so it counts towards
        // column 72 and cannot end up alone on a line.
        if (i + 1 == words.size())
            word += '.';
        if (i > 0) {
            const std::string_view gap = i == 1 ? "  " : " ";
            if (line.size() + gap.size() + word.size() <= kLastColumn) {
                line += gap;
                line += word;
                continue;
            }
            // The word does not fit: the line is closed and the entry goes on 4 columns further
            // in. No continuation mark is needed here because the break falls between two words.
            out += line;
            out += '\n';
            line = std::string(indent) + "    ";
        }
        // A word longer than what is left of the line goes on in
        // continuation lines, '-' in column 7.
        line += word;
        while (line.size() > kLastColumn) {
            out.append(line, 0, kLastColumn);
            out += '\n';
            // The prefix is 11 characters long, so the rest of the word resumes in column 12. Each
            // pass takes 72 characters off and puts 11 back, so the line shrinks until it fits.
            line = "      -    " + line.substr(kLastColumn);
        }
    }
    out += line;
    out += '\n';
}

// The words of a layout picture without its PIC, as a copybook clause.
std::vector<std::string> pictureWords(std::string_view picture)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : picture) {
        if (static_cast<unsigned char>(c) <= ' ') {
            if (!word.empty())
                words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty())
        words.push_back(std::move(word));
    // appendEntry adds the full stop that ends the entry, so one written in the layout's picture
    // would come out twice. If the stop was a word by itself, the emptied word is dropped next.
    if (!words.empty() && words.back().back() == '.')
        words.back().pop_back();
    if (!words.empty() && words.back().empty())
        words.pop_back();
    auto upperWord = [](std::string w) {
        std::transform(w.begin(), w.end(), w.begin(), upper);
        return w;
    };
    // Any PIC, PICTURE or PICTURE IS is taken off and a plain PIC put back below, so "picture is
    // 9(5)." and "9(5)" both give PIC 9(5).
    if (!words.empty() && (upperWord(words[0]) == "PIC" || upperWord(words[0]) == "PICTURE")) {
        words.erase(words.begin());
        if (!words.empty() && upperWord(words[0]) == "IS")
            words.erase(words.begin());
    }
    // A picture string first needs its PIC; a float usage stands alone.
    static constexpr std::array<std::string_view, 8> kClauses = {
        "COMP-1", "COMP-2", "COMPUTATIONAL-1", "COMPUTATIONAL-2",
        "USAGE",  "SIGN",   "LEADING",         "TRAILING"};
    if (!words.empty() &&
        std::find(kClauses.begin(), kClauses.end(), upperWord(words[0])) == kClauses.end())
        words.insert(words.begin(), "PIC");
    return words;
}

// Names unique within one record.
class NameSet {
  public:
    // Returns the word itself the first time, then numbers it from 2: a second QTY becomes QTY-2,
    // or QTY-3 when QTY-2 is already in use. Candidates are entered in the set too, so a later
    // field really named QTY-2 also gets a new name.
    std::string take(std::string word)
    {
        if (used_.insert(word).second)
            return word;
        for (int n = 2;; ++n) {
            std::string suffix(1, '-');
            suffix += std::to_string(n);
            // The suffix is applied to the original word on each try, not to the previous
            // candidate, so the numbers do not pile up. A word of 30 characters keeps 28 before
            // "-2" and 27 before "-10".
            std::string candidate = withSuffix(word, suffix);
            if (used_.insert(candidate).second)
                return candidate;
        }
    }

  private:
    std::set<std::string> used_;
};

// A field name split into its name and its COBOL subscripts: "QTY(2,3)" is
// QTY with 2 and 3; a name without them has none.
struct SplitName {
    std::string base;
    std::vector<int64_t> subscripts;
};

// Anything that is not a clean list of numbers in closing parentheses leaves the whole trimmed
// name in `base` with no subscripts. "A(1)" is the shortest form accepted; "QTY()", "QTY(1,)" and
// "QTY(1, 2)" with its blank are all kept as plain names.
SplitName splitName(std::string_view name)
{
    SplitName split{std::string(trim(name)), {}};
    const std::string& n = split.base;
    const size_t open = n.rfind('(');
    if (n.size() < 4 || n.back() != ')' || open == std::string::npos || open == 0)
        return split;
    std::vector<int64_t> subscripts;
    int64_t value = 0;
    bool digits = false;
    for (size_t i = open + 1; i + 1 < n.size(); ++i) {
        const char c = n[i];
        // The bound stops at 999999999: a value of 100000000 or more takes no further digit, and
        // the name then counts as having no subscripts.
        if (c >= '0' && c <= '9' && value < 100000000) {
            value = value * 10 + (c - '0');
            digits = true;
        } else if (c == ',' && digits) {
            subscripts.push_back(value);
            value = 0;
            digits = false;
        } else {
            return split;
        }
    }
    if (!digits)
        return split;
    subscripts.push_back(value);
    split.subscripts = std::move(subscripts);
    // `n` refers to this same string, so the base may be shortened only once the parsing is over.
    split.base.resize(open);
    return split;
}

// Writes one record type. Runs of fields that an OCCURS laid out (AMOUNT(1),
// AMOUNT(2)...; groups of fields that repeat with their subscript) become
// OCCURS again, so that the copybook reads back to the same fields.
class RecordWriter {
  public:
    // Keeps references to the output string and to the record type's fields, so both must outlive
    // the writer.
    RecordWriter(std::string& out, const RecordType& rt) : out_(out), fields_(rt.fields)
    {
        split_.reserve(fields_.size());
        for (const FieldRow& f : fields_)
            split_.push_back(splitName(f.name));
    }

    void write(int k, NameSet& recordNames, const RecordType& rt)
    {
        std::string recordName = cobolWord(rt.description);
        // `k` counts from 1 over all record types of the layout, so the third one without a usable
        // description is RECORD-3 even when it is written alone.
        if (recordName.empty())
            recordName = "RECORD-" + std::to_string(k);
        recordName = recordNames.take(recordName);
        // The record's name is also reserved among its fields, so a field called the same gets
        // "-2".
        names_.take(recordName);
        out_ += '\n';
        if (!trim(rt.description).empty())
            appendComment(out_, rt.description);
        if (!trim(rt.conditionField).empty() && !trim(rt.conditionValue).empty())
            appendComment(out_,
                          "Condition: " + rt.conditionField + " = '" + rt.conditionValue + "'");
        if (endsRecord(0)) {
            // COBOL has no record of no bytes.
            appendComment(out_, recordName + " has no field with a width: it is left out");
            return;
        }
        appendEntry(out_, kAreaA, {"01", recordName});
        writeRange(0, fields_.size(), 0, 5);
    }

  private:
    struct Table {
        // Elements lie one after the other in the field list, so field f of element e is at j + (e
        // - 1) * length + f.
        size_t length = 0; // fields of one element
        int64_t elements = 0;
        bool variable = false; // its elements carry DependsOn <count> <element>
    };

    static std::string level(int n) { return n < 10 ? "0" + std::to_string(n) : std::to_string(n); }

    // Level 05 starts in column 12, each level under it 4 columns further.
    static std::string indent(int lvl)
    {
        // Level 05 has 11 blanks before it and level 10 has 15. From level 35 on the indent stays
        // at 35, which leaves room for the entry before column 72.
        return std::string(kFieldIndent.size() + static_cast<size_t>(std::min(lvl / 5 - 1, 6) * 4),
                           ' ');
    }

    static bool isSubscripted(const SplitName& s, size_t depth)
    {
        return s.subscripts.size() > depth;
    }

    // The count field of a DependsOn key, and its element number.
    static std::pair<std::string_view, std::string_view> dependsParts(std::string_view dependsOn)
    {
        dependsOn = trim(dependsOn);
        // The split is at the last blank, so a count field whose name holds blanks stays whole:
        // "LINE COUNT 3" gives "LINE COUNT" and "3". Without a blank the element number is empty.
        const size_t blank = dependsOn.rfind(' ');
        if (blank == std::string_view::npos)
            return {dependsOn, {}};
        return {trim(dependsOn.substr(0, blank)), dependsOn.substr(blank + 1)};
    }

    // Whether field `x` is field `y` of the first element, in element `e`.
    bool sameInElement(size_t x, size_t y, size_t depth, int64_t e, bool variable) const
    {
        const FieldRow& a = fields_[x];
        const FieldRow& b = fields_[y];
        const SplitName& sa = split_[x];
        const SplitName& sb = split_[y];
        // Type, width, decimals and picture must agree because only the first element's entry is
        // written for the whole table. Descriptions are not compared, so those of later elements
        // do not appear.
        if (sa.base != sb.base || sa.subscripts.size() != sb.subscripts.size() ||
            a.type != b.type || a.width != b.width || a.decimals != b.decimals ||
            a.picture != b.picture)
            return false;
        for (size_t i = 0; i < sa.subscripts.size(); ++i) {
            // Only the subscript at `depth` may differ, and it must be `e`. For element 2 at depth
            // 0, Q(2,3) matches Q(1,3) but not Q(2,4). Fields without subscripts, such as fillers,
            // match on the other properties alone.
            if (sa.subscripts[i] != (i == depth ? e : sb.subscripts[i]))
                return false;
        }
        if (isSubscripted(sb, depth) != (sb.subscripts.size() > depth))
            return false;
        if (!variable)
            return a.dependsOn == b.dependsOn;
        const auto [count, element] = dependsParts(a.dependsOn);
        return count == dependsParts(b.dependsOn).first && element == std::to_string(e);
    }

    // The table whose first element starts at field j, within [j, end).
    std::optional<Table> tableAt(size_t j, size_t end, size_t depth) const
    {
        const SplitName& first = split_[j];
        if (!isSubscripted(first, depth) || first.subscripts[depth] != 1)
            return std::nullopt;
        // The distance to the first field with the same base and subscript 2 at this depth is the
        // length of an element. For Q(1,1), Q(1,2), Q(2,1), Q(2,2) at depth 0 that field is
        // Q(2,1), so the length is 2; the deeper subscript is left to the nested call.
        size_t next = end;
        for (size_t k = j + 1; k < end; ++k) {
            const SplitName& s = split_[k];
            if (s.base == first.base && s.subscripts.size() == first.subscripts.size() &&
                s.subscripts[depth] == 2 &&
                std::equal(s.subscripts.begin(), s.subscripts.begin() + static_cast<long>(depth),
                           first.subscripts.begin())) {
                next = k;
                break;
            }
        }
        Table t;
        if (next == end) {
            // One element: only a single field can be told apart.
            if (first.subscripts.size() != depth + 1)
                return std::nullopt;
            t.length = 1;
        } else {
            t.length = next - j;
        }
        // Every subscripted field of the first element is of element 1 here.
        for (size_t k = j; k < j + t.length; ++k) {
            const SplitName& s = split_[k];
            if (!s.subscripts.empty() &&
                (s.subscripts.size() <= depth || s.subscripts[depth] != 1 ||
                 !std::equal(s.subscripts.begin(), s.subscripts.begin() + static_cast<long>(depth),
                             first.subscripts.begin())))
                return std::nullopt;
        }
        const auto [count, element] = dependsParts(fields_[j].dependsOn);
        // The first element must name 1, and the second, when there is one, must name 2. A
        // DependsOn that fails this is treated as a plain property that has to be the same in each
        // element.
        t.variable = !count.empty() && element == "1" &&
                     (next == end || dependsParts(fields_[next].dependsOn).second == "2");
        t.elements = 1;
        // Only whole elements that follow without a gap are counted. If AMOUNT(4) has another
        // width than the first three, the table ends at 3 elements and the fourth is written later
        // as the field AMOUNT-4.
        for (size_t at = j + t.length; at + t.length <= end; at += t.length) {
            bool same = true;
            for (size_t f = 0; f < t.length && same; ++f)
                same = sameInElement(at + f, j + f, depth, t.elements + 1, t.variable);
            if (!same)
                break;
            ++t.elements;
        }
        // A group that does not repeat even once is no table. writeRange then writes its first
        // field as a single item and tries again from the next one.
        if (t.elements < 2 && t.length > 1)
            return std::nullopt;
        return t;
    }

    // Writes the fields in [begin, end) at level `lvl`, where `depth` is the number of tables
    // already open around them. Each pass takes either one field or one whole table, so `j` moves
    // forward until the range is used up.
    void writeRange(size_t begin, size_t end, size_t depth, int lvl)
    {
        for (size_t j = begin; j < end;) {
            const std::optional<Table> table = tableAt(j, end, depth);
            if (!table) {
                writeField(j, depth, lvl, {});
                ++j;
                continue;
            }
            const size_t tableEnd = j + table->length * static_cast<size_t>(table->elements);
            std::vector<std::string> occurs{"OCCURS"};
            const std::string n = std::to_string(table->elements);
            const std::string count(dependsParts(fields_[j].dependsOn).first);
            const auto counter = written_.find(count);
            // A table of varying length would shift whatever comes after it, so DEPENDING ON is
            // used only for an outermost table with no field of positive width behind it. Its
            // count field must also have been written already. In the other cases the table is
            // written at its full size.
            if (table->variable && depth == 0 && endsRecord(tableEnd) &&
                counter != written_.end()) {
                occurs.insert(occurs.end(), {"0", "TO", n, "DEPENDING", "ON", counter->second});
            } else {
                occurs.insert(occurs.end(), {n, "TIMES"});
                if (table->variable)
                    appendComment(out_, "Elements past the value of " + count + " are absent");
            }
            // A single field with no further subscript carries the OCCURS itself. Q(1,1) and
            // Q(2,1) also make elements of one field, but need a group to hold the second
            // subscript.
            if (table->length == 1 && split_[j].subscripts.size() == depth + 1) {
                writeField(j, depth + 1, lvl, occurs);
            } else {
                std::vector<std::string> words{level(lvl), names_.take(groupName(j))};
                words.insert(words.end(), occurs.begin(), occurs.end());
                appendEntry(out_, indent(lvl), words);
                // Only the first element is descended into, since tableAt found the others equal
                // to it. Depth grows by one so that the next subscript is the one examined.
                writeRange(j, j + table->length, depth + 1, lvl + 5);
            }
            j = tableEnd;
        }
    }

    // The suffix leaves the plain name for the field inside: a group that starts with ITEM(1)
    // becomes ITEM-ENTRY and its field stays ITEM.
    std::string groupName(size_t j) const
    {
        std::string base = cobolWord(split_[j].base);
        if (base.empty() || base == "FILLER")
            base = "TABLE";
        return withSuffix(base, "-ENTRY");
    }

    // True when no field from `from` on has a positive width. A width that cannot be read as a
    // number counts as none, as it does in writeField.
    bool endsRecord(size_t from) const
    {
        for (size_t k = from; k < fields_.size(); ++k) {
            int32_t width = 0;
            if (tryToInt(fields_[k].width, width) && width > 0)
                return false;
        }
        return true;
    }

    // One elementary item; `depth` subscripts of its name are those of the
    // tables around it, and any further ones become part of its name.
    void writeField(size_t j, size_t depth, int lvl, const std::vector<std::string>& occurs)
    {
        const FieldRow& f = fields_[j];
        const SplitName& s = split_[j];
        std::string name;
        // FILLER does not go through the NameSet, because COBOL lets it occur many times in a
        // record.
        if (isFiller(f.name)) {
            name = "FILLER";
        } else {
            std::string word = s.base;
            // Subscripts that no table accounts for keep the names apart: PRICE(2,3) is PRICE-2-3
            // outside any table and PRICE-3 within one.
            for (size_t i = depth; i < s.subscripts.size(); ++i)
                word += "-" + std::to_string(s.subscripts[i]);
            if (s.subscripts.size() < depth)
                word = f.name;
            name = cobolWord(word);
            if (name.empty())
                name = "FIELD-" + std::to_string(j + 1);
            name = names_.take(name);
            written_.emplace(std::string(trim(f.name)), name);
        }
        int32_t width = 0;
        if (!tryToInt(f.width, width) || width <= 0) {
            appendComment(out_, name + " has no width: it takes no bytes of the record");
            return;
        }
        if (!trim(f.description).empty())
            appendComment(out_, f.description);
        std::vector<std::string> words{level(lvl), name};
        words.insert(words.end(), occurs.begin(), occurs.end());
        // pictureClause may append comments of its own, so it has to run before appendEntry for
        // them to stand above the entry.
        const std::vector<std::string> clause = pictureClause(f, width);
        words.insert(words.end(), clause.begin(), clause.end());
        appendEntry(out_, indent(lvl), words);
    }

    // A picture that parses is taken over as it is. Otherwise the clause is built from type, width
    // and decimals, with a comment for a picture that was given but could not be read.
    std::vector<std::string> pictureClause(const FieldRow& f, int32_t width)
    {
        if (!trim(f.picture).empty() && parsePicture(f.picture))
            return pictureWords(f.picture);
        if (!trim(f.picture).empty())
            appendComment(out_,
                          "The picture \"" + f.picture + "\" cannot be read: written by the type");
        int32_t decimals = 0;
        if (!tryToInt(f.decimals, decimals) || decimals < 0)
            decimals = 0;
        // Keeps the digits before the point from going negative: width 2 with 5 decimals becomes
        // V9(2).
        decimals = std::min(decimals, width);
        if (trim(f.type) == "N" && width <= kMaxDecimalDigits) {
            std::string picture;
            // The V takes no byte, so both parts together must add up to the width: 9 with 2
            // decimals gives 9(7)V9(2). A part of no digits is left out.
            if (width > decimals)
                picture = "9(" + std::to_string(width - decimals) + ")";
            if (decimals > 0)
                picture += "V9(" + std::to_string(decimals) + ")";
            return {"PIC", picture};
        }
        if (trim(f.type) == "N")
            appendComment(out_, "Numeric, but longer than COBOL's 38 digits");
        return {"PIC", "X(" + std::to_string(width) + ")"};
    }

    std::string& out_;
    const std::vector<FieldRow>& fields_;
    // Runs parallel to fields_: the same index means the same field.
    std::vector<SplitName> split_;
    NameSet names_;
    // The key is the trimmed layout name, subscripts included, which is how writeRange looks up a
    // count field. When a name occurs twice the first entry stays, and fillers are not entered.
    std::map<std::string, std::string> written_; // a field's name in the layout, its name here
};

} // namespace

// Each run of other characters becomes one hyphen, and those at the ends are dropped: "Net amount
// (EUR)" gives NET-AMOUNT-EUR. The result is empty when the name has no ASCII letter or digit, and
// callers then supply a name of their own.
std::string cobolWord(std::string_view name)
{
    std::string word;
    for (char c : name) {
        const char u = upper(c);
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (keep)
            word += u;
        else if (!word.empty() && word.back() != '-')
            word += '-';
    }
    trimDashes(word);
    if (word.size() > kMaxWord)
        word.resize(kMaxWord);
    // Trimmed again because the cut at 30 characters may fall right after a hyphen.
    trimDashes(word);
    if (word.empty())
        return word;
    // A COBOL data name needs at least one letter, so "2024" becomes F-2024. The empty suffix is
    // passed only for the cut to 30 characters, which the prefix may have made necessary.
    if (std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        word = withSuffix("F-" + word, "");
    if (isReserved(word))
        word = withSuffix(word, "-FIELD");
    return word;
}

// A negative `recordType` writes all record types; otherwise it is an index from 0. An index past
// the end leaves just the heading comments.
std::string layoutAsCopybook(const Layout& layout, int recordType)
{
    std::string out;
    appendComment(out, layout.title.empty() ? std::string("Layout") : layout.title);
    if (!trim(layout.description).empty())
        appendComment(out, layout.description);
    if (!layout.encoding.empty() || !layout.recordFormat.empty())
        appendComment(
            out, "Encoding " + (layout.encoding.empty() ? std::string("-") : layout.encoding) +
                     ", record format " +
                     (layout.recordFormat.empty() ? std::string("lines") : layout.recordFormat));
    NameSet recordNames;
    for (size_t k = 0; k < layout.recordTypes.size(); ++k) {
        if (recordType < 0 || static_cast<size_t>(recordType) == k)
            RecordWriter(out, layout.recordTypes[k])
                .write(static_cast<int>(k) + 1, recordNames, layout.recordTypes[k]);
    }
    return out;
}

} // namespace lindrel

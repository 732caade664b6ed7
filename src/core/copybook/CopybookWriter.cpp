#include "copybook/CopybookWriter.h"

#include "mainframe/Picture.h"
#include "text/Text.h"

#include <algorithm>
#include <array>
#include <set>
#include <vector>

namespace lindrel {
namespace {

constexpr std::string_view kReservedWords[] = {
#include "copybook/CobolReservedWords.inc"
};

constexpr size_t kMaxWord = 30;
// Code goes in columns 8 to 72, a field's entry from column 12 on.
constexpr size_t kLastColumn = 72;
constexpr std::string_view kAreaA = "       ";
constexpr std::string_view kFieldIndent = "           ";
constexpr std::string_view kContinuedIndent = "               ";
constexpr std::string_view kComment = "      * ";

bool isReserved(std::string_view word)
{
    return std::binary_search(std::begin(kReservedWords), std::end(kReservedWords), word);
}

char upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isFiller(std::string_view name)
{
    name = trim(name);
    return name.size() == 6 && std::equal(name.begin(), name.end(), "FILLER",
                                          [](char a, char b) { return upper(a) == b; });
}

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
    if (base.size() + suffix.size() > kMaxWord)
        base.resize(kMaxWord - suffix.size());
    trimDashes(base);
    if (base.empty())
        return suffix.empty() ? std::string() : suffix.substr(1);
    return base + suffix;
}

// Comment lines holding `text`, cut to fit the columns.
void appendComment(std::string& out, std::string_view text)
{
    std::string line;
    for (char c : text)
        line += (c == '\r' || c == '\n' || c == '\0') ? ' ' : c;
    const size_t width = kLastColumn - kComment.size();
    std::string_view rest = trim(line);
    do {
        std::string_view piece = rest.substr(0, width);
        if (piece.size() < rest.size()) {
            const size_t blank = piece.rfind(' ');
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
    bool first = true;
    for (size_t i = 0; i < words.size(); ++i) {
        const size_t extra = words[i].size() + (i + 1 == words.size() ? 1 : 0);
        if (!first && line.size() + 1 + extra > kLastColumn) {
            out += line;
            out += '\n';
            line = kContinuedIndent;
        } else if (!first) {
            line += words[i - 1] == "01" || words[i - 1] == "05" ? "  " : " ";
        }
        line += words[i];
        first = false;
    }
    out += line;
    out += ".\n";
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
    if (!words.empty() && words.back().size() > 1 && words.back().back() == '.')
        words.back().pop_back();
    auto upperWord = [](std::string w) {
        std::transform(w.begin(), w.end(), w.begin(), upper);
        return w;
    };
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
    std::string take(std::string word)
    {
        if (used_.insert(word).second)
            return word;
        for (int n = 2;; ++n) {
            std::string suffix(1, '-');
            suffix += std::to_string(n);
            std::string candidate = withSuffix(word, suffix);
            if (used_.insert(candidate).second)
                return candidate;
        }
    }

  private:
    std::set<std::string> used_;
};

void appendRecordType(std::string& out, const RecordType& rt, int k, NameSet& recordNames)
{
    NameSet names;
    std::string recordName = cobolWord(rt.description);
    if (recordName.empty())
        recordName = "RECORD-" + std::to_string(k);
    recordName = recordNames.take(recordName);
    names.take(recordName);
    out += '\n';
    if (!trim(rt.description).empty())
        appendComment(out, rt.description);
    if (!trim(rt.conditionField).empty())
        appendComment(out, "Condition: " + rt.conditionField + " = '" + rt.conditionValue + "'");
    appendEntry(out, kAreaA, {"01", recordName});
    int j = 0;
    for (const FieldRow& f : rt.fields) {
        ++j;
        std::string name;
        if (isFiller(f.name)) {
            name = "FILLER";
        } else {
            name = cobolWord(f.name);
            if (name.empty())
                name = "FIELD-" + std::to_string(j);
            name = names.take(name);
        }
        int32_t width = 0;
        if (!tryToInt(f.width, width) || width <= 0) {
            appendComment(out, name + " has no width: it takes no bytes of the record");
            continue;
        }
        if (!trim(f.description).empty())
            appendComment(out, f.description);
        std::vector<std::string> words{"05", name};
        std::vector<std::string> clause;
        if (!trim(f.picture).empty() && parsePicture(f.picture)) {
            clause = pictureWords(f.picture);
        } else {
            if (!trim(f.picture).empty())
                appendComment(out, "The picture \"" + f.picture +
                                       "\" cannot be read: written by the type");
            const std::string w = std::to_string(width);
            int32_t decimals = 0;
            if (!tryToInt(f.decimals, decimals) || decimals < 0)
                decimals = 0;
            decimals = std::min(decimals, width);
            if (trim(f.type) == "N" && width <= kMaxDecimalDigits) {
                std::string picture;
                if (width > decimals)
                    picture = "9(" + std::to_string(width - decimals) + ")";
                if (decimals > 0)
                    picture += "V9(" + std::to_string(decimals) + ")";
                clause = {"PIC", picture};
            } else {
                if (trim(f.type) == "N")
                    appendComment(out, "Numeric, but longer than COBOL's 38 digits");
                clause = {"PIC", "X(" + w + ")"};
            }
        }
        words.insert(words.end(), clause.begin(), clause.end());
        appendEntry(out, kFieldIndent, words);
    }
}

} // namespace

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
    trimDashes(word);
    if (word.empty())
        return word;
    if (std::none_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        word = withSuffix("F-" + word, "");
    if (isReserved(word))
        word = withSuffix(word, "-FIELD");
    return word;
}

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
            appendRecordType(out, layout.recordTypes[k], static_cast<int>(k) + 1, recordNames);
    }
    return out;
}

} // namespace lindrel

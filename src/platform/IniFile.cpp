/*
 * Parses INI text into maps from lower-case section and key names to values, answers lookups from
 * them, and can rewrite one section on disk. Parsing keeps values raw; blanks and quotes come off
 * when a value is read. The maps hold views into the object's own two strings, so neither may
 * change after parsing. Rewriting works on the file alone and does not update objects already
 * loaded.
 */
#include "platform/IniFile.h"

#include "app/Error.h"
#include "app/Messages.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"

#include <algorithm>

namespace lindrel {
namespace {

bool isBlankChar(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view s)
{
    while (!s.empty() && isBlankChar(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlankChar(s.back()))
        s.remove_suffix(1);
    return s;
}

// Only A to Z change and one byte stays one byte, so a lowered copy keeps the offsets of its
// source.
char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string toLower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lowerAscii);
    return out;
}

// The name of a section header line ("[name]"), or false for another line.
bool sectionName(std::string_view line, std::string_view& name)
{
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[')
        return false;
    // Without a closing bracket the name runs to the end of the line; text after the bracket is
    // ignored.
    const size_t close = line.find(']');
    name = trimBlanks(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                     : close - 1));
    return true;
}

// Calls f(line, offsetOfLine, offsetAfterLineEnd) for every line of text.
template <typename F> void forEachLine(std::string_view text, F&& f)
{
    // "a\r\nb" gives ("a", 0, 3) and ("b", 3, 4): the line end is cut from the line but counted in
    // the last offset. A final newline adds no empty line.
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        const size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        if (end > pos && text[end - 1] == '\r')
            --end;
        f(text.substr(pos, end - pos), pos, next);
        pos = next;
    }
}

} // namespace

IniFile::IniFile(const std::string& path)
{
    if (!readWholeFile(path, text_))
        text_.clear();
    parse();
}

IniFile IniFile::fromText(std::string text)
{
    IniFile ini;
    ini.text_ = std::move(text);
    ini.parse();
    return ini;
}

void IniFile::parse()
{
    lower_ = toLower(text_);
    const std::string_view text(text_);
    const std::string_view lower(lower_);
    std::unordered_map<std::string_view, std::string_view>* current = nullptr;
    forEachLine(text, [&](std::string_view line, size_t at, size_t) {
        std::string_view name;
        if (sectionName(line, name)) {
            // A repeated header finds the map of the first one, so the keys of both sections are
            // merged.
            current = &sections_[lower.substr(size_t(name.data() - text.data()), name.size())];
            return;
        }
        const size_t eq = line.find('=');
        if (!current || eq == std::string_view::npos)
            return;
        const std::string_view key = trimBlanks(line.substr(0, eq));
        // For "  Name=x" at offset 10 the key starts 2 bytes in, so its lowered name is the 4
        // bytes of lower_ from 12.
        const std::string_view keyLower = lower.substr(at + size_t(key.data() - line.data()), key.size());
        current->emplace(keyLower, line.substr(eq + 1));
    });
}

bool IniFile::hasSection(std::string_view section) const
{
    return sections_.count(toLower(trimBlanks(section))) != 0;
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    const auto s = sections_.find(toLower(trimBlanks(section)));
    if (s == sections_.end())
        return std::string(defaultValue);
    const auto k = s->second.find(toLower(trimBlanks(key)));
    if (k == s->second.end())
        return std::string(defaultValue);
    std::string_view value = trimBlanks(k->second);
    // At least two characters, so a lone quote is not taken for a pair. Trimming came first, so
    // blanks inside the quotes survive.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, kMaxValue));
}

void IniFile::replaceSection(const std::string& path, std::string_view section, const Keys& keys)
{
    std::string old;
    // Stops before anything is written; going on would replace the file with the new section
    // alone.
    if (!readWholeFileIfExists(path, old))
        throw Error(msg::unableToWrite(path));

    const std::string wanted = toLower(trimBlanks(section));
    std::string out;
    out.reserve(old.size() + keys.size() * 40 + 64);
    bool skipping = false;
    forEachLine(old, [&](std::string_view line, size_t at, size_t next) {
        std::string_view name;
        // Each header decides anew, so lines before the first header are kept.
        if (sectionName(line, name))
            skipping = toLower(name) == wanted;
        if (!skipping)
            out.append(old, at, next - at);
    });
    // A last line without a newline would otherwise run into the new header.
    if (!out.empty() && out.back() != '\n')
        out += "\r\n";
    out += '[';
    out += section;
    out += "]\r\n";
    for (const auto& [key, value] : keys) {
        out += key;
        out += '=';
        out += value;
        out += "\r\n";
    }

    AtomicFile file(path);
    if (!file.open() || !file.write(out) || !file.commit(/*sync=*/true))
        throw Error(msg::unableToWrite(path));
}

} // namespace lindrel

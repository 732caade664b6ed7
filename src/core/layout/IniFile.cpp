// SPDX-License-Identifier: Apache-2.0
#include "layout/IniFile.h"

#include "os/AtomicFile.h"
#include "os/FileRead.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <algorithm>

namespace lindrel {
namespace {

// Parses a profile into views over one text buffer and answers look-ups through a hash table, so a
// value is copied only by readString. parse stores section names and keys in file order; find
// resolves the section, tries the entry after its last hit and otherwise probes the table. The
// views point into text_, so it must be complete before parse runs. replaceSection works on the
// file alone, and a profile parsed earlier does not see the change.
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

char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// FNV-1a over the lower-case bytes, seeded with the section, then mixed so
// that the low bits that pick a slot depend on every byte.
uint64_t keyHash(int section, std::string_view key)
{
    uint64_t h = 14695981039346656037ull ^ uint64_t(section);
    for (char c : key)
        h = (h ^ uint8_t(lowerAscii(c))) * 1099511628211ull;
    // FNV's multiplication carries changes only upwards, so the high bits are folded down before
    // and after the second multiplication.
    h ^= h >> 29;
    h *= 0xbf58476d1ce4e5b9ull;
    return h ^ (h >> 32);
}

// The name of a section header line ("[name]"), or false for another line.
bool sectionName(std::string_view line, std::string_view& name)
{
    line = trimBlanks(line);
    if (line.empty() || line.front() != '[')
        return false;
    // Without a closing bracket the rest of the line is the name, so "[Main" reads as "Main"; text
    // after a closing bracket is ignored.
    const size_t close = line.find(']');
    name = trimBlanks(
        line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
    return true;
}

// Calls f(line, offsetOfLine, offsetAfterLineEnd) for every line of text.
template <typename F> void forEachLine(std::string_view text, F&& f)
{
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        const size_t next = nl == std::string_view::npos ? text.size() : nl + 1;
        size_t end = nl == std::string_view::npos ? text.size() : nl;
        // Only the line passed to f loses its CR. The offsets still span the whole line end, which
        // lets replaceSection copy it unchanged.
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
    const std::string_view text(text_);
    // One key a line at most.
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n')) + 1;
    size_t capacity = 16;
    // A power of two lets `mask` stand in for a modulo, and room for one and a half times the
    // lines leaves empty slots, which is what ends a probe. 100 lines need 150 slots and get 256.
    while (capacity < lines + lines / 2)
        capacity *= 2;
    slots_.assign(capacity, 0);
    entries_.reserve(lines);
    const size_t mask = capacity - 1;

    int current = -1;
    forEachLine(text, [&](std::string_view line, size_t, size_t) {
        std::string_view name;
        if (sectionName(line, name)) {
            // A repeated section header goes back to the first one's index, so the keys of both
            // form one section.
            current = sectionIndex(name);
            if (current < 0) {
                current = static_cast<int>(sections_.size());
                sections_.push_back(name);
            }
            return;
        }
        const size_t eq = line.find('=');
        // Lines before the first header or without "=" are dropped. Comment marks have no special
        // meaning: ";a=1" is stored under the key ";a".
        if (current < 0 || eq == std::string_view::npos)
            return;
        const std::string_view key = trimBlanks(line.substr(0, eq));
        const uint64_t hash = keyHash(current, key);
        // A slot holds the hash's high 32 bits as a tag and, in its low half, the entry's number
        // from 1, so a used slot is never 0. The hash's low bits choose where probing starts.
        const uint64_t tag = hash & 0xffffffff00000000ull;
        size_t i = hash & mask;
        for (; slots_[i] != 0; i = (i + 1) & mask) {
            const Entry& e = entries_[(slots_[i] & 0xffffffffull) - 1];
            if ((slots_[i] & 0xffffffff00000000ull) == tag && e.section == current &&
                equalsIgnoringCase(e.key, key))
                return; // the first of two equal keys wins
        }
        // The value is kept untrimmed; find trims it on request. Pushing first makes
        // entries_.size() the new entry's number.
        entries_.push_back({key, line.substr(eq + 1), current});
        slots_[i] = tag | uint64_t(entries_.size());
    });
}

const IniFile::Entry* IniFile::findEntry(int section, std::string_view key, uint64_t hash) const
{
    const size_t mask = slots_.size() - 1;
    const uint64_t tag = hash & 0xffffffff00000000ull;
    for (size_t i = hash & mask; slots_[i] != 0; i = (i + 1) & mask) {
        // A differing tag rules the entry out without touching entries_; an equal one still needs
        // the full comparison, as hashes can collide.
        if ((slots_[i] & 0xffffffff00000000ull) != tag)
            continue;
        const Entry& e = entries_[(slots_[i] & 0xffffffffull) - 1];
        if (e.section == section && equalsIgnoringCase(e.key, key))
            return &e;
    }
    return nullptr;
}

int IniFile::sectionIndex(std::string_view name) const
{
    name = trimBlanks(name);
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (equalsIgnoringCase(sections_[i], name))
            return static_cast<int>(i);
    }
    return -1;
}

bool IniFile::hasSection(std::string_view section) const
{
    return sectionIndex(section) >= 0;
}

std::optional<std::string_view> IniFile::find(std::string_view section, std::string_view key) const
{
    const int s = sectionIndex(section);
    if (s < 0)
        return std::nullopt;
    // parse hashed trimmed keys, so the key asked for must be trimmed before it is compared or
    // hashed.
    key = trimBlanks(key);
    // Readers mostly ask for the keys in the order they stand in the file:
    // try the entry after the last one found before hashing.
    const Entry* e = nullptr;
    // A match here is as good as a hashed one, because parse keeps a key only once in a section.
    if (next_ < entries_.size() && entries_[next_].section == s &&
        equalsIgnoringCase(entries_[next_].key, key))
        e = &entries_[next_];
    else
        e = findEntry(s, key, keyHash(s, key));
    if (!e)
        return std::nullopt;
    // A miss leaves next_ alone, so one absent key does not break a run of ordered reads. This
    // changes state in a const method: threads sharing a profile must take turns.
    next_ = size_t(e - entries_.data()) + 1;
    std::string_view value = trimBlanks(e->value);
    // The size test keeps a lone quote from matching itself. Blanks inside the quotes survive,
    // since trimming came first.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value.substr(0, kMaxValue);
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const
{
    return std::string(find(section, key).value_or(defaultValue));
}

void IniFile::replaceSection(const std::string& path, std::string_view section, const Keys& keys)
{
    std::string old;
    // Going on after a failed read would write a file holding the new section alone.
    if (!readWholeFileIfExists(path, old))
        throw Error(msg::unableToWrite(path));

    std::string out;
    out.reserve(old.size() + keys.size() * 40 + 64);
    bool skipping = false;
    forEachLine(old, [&](std::string_view line, size_t at, size_t next) {
        std::string_view name;
        // The state changes only at headers, so a dropped section takes its own header with it and
        // ends at the next one. Lines before the first header are kept.
        if (sectionName(line, name))
            skipping = equalsIgnoringCase(name, trimBlanks(section));
        if (!skipping)
            out.append(old, at, next - at);
    });
    // A last line without a line end would otherwise run into the new header, as in "a=1[Main]".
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
    // Each step runs only if the one before succeeded, so a part-written file is not committed.
    if (!file.open() || !file.write(out) || !file.commit(/*sync=*/true))
        throw Error(msg::unableToWrite(path));
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "layout/LayoutFile.h"

#include "layout/IniFile.h"
#include "layout/Picture.h"
#include "text/Messages.h"
#include "text/Refusal.h"
#include "text/Text.h"

#include <array>
#include <cstdio>
#include <utility>

namespace lindrel {
namespace {

// Turns the Master section of an INI file into a Layout and back again. Reading takes the header
// values first, then the number of record types, and for a record type its field count before its
// rows, so that a count is checked before memory is set aside for the rows it announces. The
// condition of a record type comes after its rows, because it is looked up among them. Reader and
// writer build the numbered keys separately and must agree on their form: numbers start at 1 and
// have at least three digits. Writing gathers the whole section as an ordered list and hands it
// over in one call.
std::string numbered(const char* prefix, int n)
{
    // The prefixes used here are short ("RecordType", "-Field"), so 32 bytes hold prefix and
    // number. Three digits are a least width: 7 gives "007", 1234 gives "1234".
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%03d", prefix, n);
    return buf;
}

std::string readValue(const IniFile& ini, std::string_view key)
{
    // A missing key and an empty value both come back as an empty string, so callers can't tell
    // them apart.
    return std::string(ini.find(kMasterSection, key).value_or(""));
}

// Converts a count read from the file: not a whole number or above the limit
// stops the reading; 0 or below means none.
Expected<int32_t> readCount(const IniFile& ini, std::string_view key)
{
    // A missing key reads as "0", so a file without the count has no rows and gives no error.
    const std::string_view value = ini.find(kMasterSection, key).value_or("0");
    int32_t n = 0;
    if (!tryToInt(value, n))
        return Refusal{msg::notAnInteger(value)};
    // The limit itself passes: 100000 is read, 100001 is refused. Negative counts become 0 below,
    // so callers can cast the result to size_t.
    if (n > kMaxLayoutCount)
        return Refusal{msg::countTooLarge(key, value, kMaxLayoutCount)};
    return n < 0 ? 0 : n;
}

// A value never holds a raw line break or zero byte: it would end the key's
// line and add keys of its own.
std::string oneLine(std::string_view value)
{
    std::string out(value);
    for (char& c : out) {
        if (c == '\r' || c == '\n' || c == '\0')
            c = ' ';
    }
    return out;
}

std::string trimmedLine(std::string_view value)
{
    return oneLine(trim(value));
}

// The header keys that say how the records lie in the file, in the order the
// writer writes them; a layout of text lines has none of them.
template <typename L> auto recordKeys(L& layout)
{
    using Value = decltype(&layout.encoding);
    // The pointer type follows the constness of the layout: readLayout gets pointers it can write
    // through, writeLayout gets const ones. One table therefore serves both, and a key added here
    // is both read and written. The pointers reach into `layout`, which must outlive the array.
    return std::array<std::pair<const char*, Value>, 6>{{
        {"Encoding", &layout.encoding},
        {"RecordFormat", &layout.recordFormat},
        {"RecordLength", &layout.recordLength},
        {"RdwByteOrder", &layout.rdwByteOrder},
        {"RdwLength", &layout.rdwLength},
        {"FloatFormat", &layout.floatFormat},
    }};
}

} // namespace

std::string recordTypePrefix(int k)
{
    return numbered("RecordType", k);
}

LayoutReadResult readLayout(const std::string& path)
{
    return readLayout(IniFile(path));
}

LayoutReadResult readLayout(const IniFile& ini)
{
    LayoutReadResult result;
    Layout& layout = result.layout;
    auto read = [&](std::string_view key) { return readValue(ini, key); };
    layout.title = std::string(trim(read("LayoutTitle")));
    layout.description = std::string(trim(read("LayoutDescription")));
    layout.defaultDataFile = std::string(trim(read("DefaultDataFile")));
    for (auto [key, value] : recordKeys(layout))
        *value = std::string(trim(read(key)));
    // One buffer serves all numbered keys, so the view that recordKey or fieldKey returns holds
    // only until the next call of either. With counts of at most 100000 the longest field key,
    // "RecordType100000-Field100000-DependsOn", takes 38 characters.
    char key[64];
    auto recordKey = [&key](int k, const char* suffix) {
        std::snprintf(key, sizeof key, "RecordType%03d%s", k, suffix);
        return std::string_view(key);
    };
    auto fieldKey = [&key](int k, int j, const char* suffix) {
        std::snprintf(key, sizeof key, "RecordType%03d-Field%03d%s", k, j, suffix);
        return std::string_view(key);
    };
    // Has to follow the loop over the header keys, since the answer is drawn from the layout as
    // filled so far.
    const bool mainframe = describesMainframeRecords(layout);
    // A count that cannot be read stops the reading: what was read so far is
    // kept with the message.
    const Expected<int32_t> n = readCount(ini, "RecordTypeCount");
    if (!n) {
        result.error = n.refusal().message;
        return result;
    }
    result.recordTypeCountRead = true;
    layout.recordTypes.reserve(static_cast<size_t>(*n));
    int64_t fields = 0;
    for (int k = 1; k <= *n; ++k) {
        RecordType& rt = layout.recordTypes.emplace_back();
        rt.description = read(recordKey(k, "-Description"));
        rt.fields.resize(1); // a new record type's one empty row, until the count is read
        const Expected<int32_t> m = readCount(ini, recordKey(k, "-FieldCount"));
        if (!m) {
            result.error = m.refusal().message;
            return result;
        }
        // Added up over all record types and tested before the rows are made. Ten types of 100000
        // fields reach 1000000 and pass; one more field in an eleventh stops the reading.
        fields += *m;
        if (fields > kMaxLayoutFields) {
            result.error = msg::tooManyFields(kMaxLayoutFields);
            return result;
        }
        rt.fields.resize(static_cast<size_t>(*m));
        for (int j = 1; j <= *m; ++j) {
            FieldRow& row = rt.fields[static_cast<size_t>(j - 1)];
            // These five cells keep their surrounding blanks. Picture and DependsOn are trimmed,
            // so that a blank one is the same as none.
            row.name = read(fieldKey(k, j, "-Name"));
            row.type = read(fieldKey(k, j, "-Type"));
            row.width = read(fieldKey(k, j, "-Size"));
            row.decimals = read(fieldKey(k, j, "-Dec"));
            row.description = read(fieldKey(k, j, "-Obs"));
            row.picture = std::string(trim(read(fieldKey(k, j, "-Picture"))));
            row.dependsOn = std::string(trim(read(fieldKey(k, j, "-DependsOn"))));
        }
        const std::string conditionField = read(recordKey(k, "-ConditionField"));
        // In a layout of mainframe records a blank condition field marks the type that takes other
        // records; it gets row -1 and no condition name. In other layouts a blank name still goes
        // through restoreConditionRow.
        rt.takesOtherRecords = mainframe && trim(conditionField).empty();
        rt.conditionRow =
            rt.takesOtherRecords ? -1 : restoreConditionRow(rt.fields, conditionField);
        // The name is taken from the matched row, not from the key, so it is spelled exactly as
        // the row spells it.
        if (rt.conditionRow >= 0)
            rt.conditionField = rt.fields[static_cast<size_t>(rt.conditionRow)].name;
        rt.conditionValue = read(recordKey(k, "-ConditionValue"));
    }
    return result;
}

void writeLayout(const std::string& path, const Layout& layout)
{
    IniFile::Keys keys;
    // Ten header keys at most (three texts, six record keys, the count), four for a record type
    // and up to seven for a field: one type of two fields gives 10 + 4 + 14 = 28.
    size_t total = 10;
    for (const RecordType& rt : layout.recordTypes)
        total += 4 + rt.fields.size() * 7;
    keys.reserve(total);

    keys.emplace_back("LayoutTitle", trimmedLine(layout.title));
    keys.emplace_back("LayoutDescription", trimmedLine(layout.description));
    keys.emplace_back("DefaultDataFile", trimmedLine(layout.defaultDataFile));
    for (auto [key, value] : recordKeys(layout)) {
        if (!value->empty())
            keys.emplace_back(key, trimmedLine(*value));
    }
    keys.emplace_back("RecordTypeCount", std::to_string(layout.recordTypes.size()));
    int k = 0;
    for (const RecordType& rt : layout.recordTypes) {
        const std::string p = recordTypePrefix(++k);
        keys.emplace_back(p + "-Description", trimmedLine(rt.description));
        keys.emplace_back(p + "-ConditionField", trimmedLine(rt.conditionField));
        keys.emplace_back(p + "-ConditionValue", trimmedLine(rt.conditionValue));
        keys.emplace_back(p + "-FieldCount", std::to_string(rt.fields.size()));
        int j = 0;
        FieldRow pictured;
        for (const FieldRow& written : rt.fields) {
            // A field with a picture is as wide as its picture, and of its type.
            const std::optional<Picture> picture =
                written.picture.empty() ? std::nullopt : parsePicture(written.picture);
            if (picture) {
                pictured = written;
                applyPicture(pictured, *picture);
            }
            // The layout is const, so the picture's cells go into a copy. A picture that can't be
            // parsed leaves the row's own cells in force, and its text is still written.
            const FieldRow& row = picture ? pictured : written;
            const std::string f = p + numbered("-Field", ++j);
            keys.emplace_back(f + "-Name", oneLine(row.name));
            keys.emplace_back(f + "-Type", oneLine(row.type));
            keys.emplace_back(f + "-Size", oneLine(row.width));
            keys.emplace_back(f + "-Dec", oneLine(row.decimals));
            keys.emplace_back(f + "-Obs", oneLine(row.description));
            if (!row.picture.empty())
                keys.emplace_back(f + "-Picture", trimmedLine(row.picture));
            if (!row.dependsOn.empty())
                keys.emplace_back(f + "-DependsOn", trimmedLine(row.dependsOn));
        }
    }
    IniFile::replaceSection(path, kMasterSection, keys);
}

} // namespace lindrel

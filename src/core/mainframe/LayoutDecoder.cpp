// SPDX-License-Identifier: Apache-2.0
#include "mainframe/LayoutDecoder.h"

#include "layout/NumericField.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lindrel {

namespace {

// Also trims, so the settings and names compared with it may have blanks around them.
std::string lower(std::string_view text)
{
    std::string out(trim(text));
    // std::tolower is undefined for a negative char, hence the step through unsigned char.
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Accepts text that is a whole number from end to end, apart from blanks around it. For \"12a\" it
// returns false although `out` is already 12, so callers must test the result before they use the
// number.
bool parseWhole(std::string_view text, int64_t& out)
{
    text = trim(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

} // namespace

// Turns the layout's text columns into typed fields once, so that appendValue need not parse them
// for each record. Any value it cannot read throws, so no decoder exists for a layout that is only
// partly understood. The record types come before the framing, which needs the longest of them.
LayoutDecoder::LayoutDecoder(const Layout& layout)
{
    if (!trim(layout.encoding).empty()) {
        settings_.codePage = CodePage::find(trim(layout.encoding));
        if (!settings_.codePage)
            throw Error(msg::unknownLayoutValue(
                "Encoding", layout.encoding,
                "a code page such as cp037, cp1047, cp500, cp1252 or latin1"));
        decodes_ = true;
    }
    const std::string floatFormat = lower(layout.floatFormat);
    if (floatFormat == "ieee")
        settings_.ieeeFloat = true;
    else if (!floatFormat.empty() && floatFormat != "ibm")
        throw Error(msg::unknownLayoutValue("FloatFormat", layout.floatFormat, "ibm or ieee"));

    // The longest record type is passed to recordFraming once all types are measured.
    uint64_t longest = 0;
    for (size_t k = 0; k < layout.recordTypes.size(); ++k) {
        const RecordType& rt = layout.recordTypes[k];
        // This reference stays in use through the whole pass; no other record type may be added
        // until the pass ends.
        Type& type = recordTypes_.emplace_back();
        // A negative width moves the next field back, and a field that would
        // start before the record starts at its first byte, as the exports
        // and the detail view cut a line.
        int64_t position = 0;
        for (size_t row = 0; row < rt.fields.size(); ++row) {
            const FieldRow& r = rt.fields[row];
            Field f;
            f.name = std::string(trim(r.name));
            // Rows without a width are skipped below, so a field's index can differ from its row,
            // and the row is kept here.
            f.row = row;
            const std::string_view typeText = trim(r.type);
            // Any type other than N or D is treated as text. A picture, when there is one, decides
            // the type instead.
            f.type = typeText == "N" ? 'N' : typeText == "D" ? 'D' : 'C';
            int32_t width = 0;
            if (!trim(r.picture).empty()) {
                f.pictureText = r.picture;
                f.picture = parsePicture(r.picture);
                const bool blankWidth = isBlank(r.width);
                // With a picture the width may be left out, but if given it must equal the
                // picture's size in bytes, or the fields after it would shift.
                if (!f.picture ||
                    (!blankWidth && (!tryToInt(r.width, width) || width != f.picture->size)))
                    throw Error(msg::cannotReadPicture(f.name, k + 1, r.picture));
                f.width = static_cast<uint64_t>(f.picture->size);
                f.type = f.picture->isNumeric() ? 'N' : 'C';
                decodes_ = true;
                width = f.picture->size;
            } else {
                // A row with neither picture nor width takes no bytes and adds no field.
                if (isBlank(r.width))
                    continue;
                if (!tryToInt(r.width, width))
                    throw Error(msg::notAnInteger(r.width));
                // A negative width gives a field of no bytes, but `position` still moves back by
                // it. Widths 10, -4 and 5 start at 0, 10 and 6, and the record is 11 long.
                f.width = static_cast<uint64_t>(std::max(width, 0));
                if (f.type == 'N')
                    f.decimals = decimalCount(r.decimals);
            }
            f.start = static_cast<uint64_t>(std::max<int64_t>(position, 0));
            position += width;
            f.filler = lower(f.name) == "filler";
            if (!trim(r.dependsOn).empty()) {
                const std::string_view depends = trim(r.dependsOn);
                // Splits at the last blank, so the count's name may contain blanks itself: \"ITEM
                // COUNT 3\" is the third element counted by ITEM COUNT.
                const size_t space = depends.find_last_of(" \t");
                const std::string_view countName = space == std::string_view::npos
                                                       ? std::string_view{}
                                                       : trim(depends.substr(0, space));
                int64_t element = 0;
                int found = -1;
                // Only fields already added are searched, so a field can depend on an earlier one
                // but not on itself or a later one. That also means appendValue, which reads the
                // count through the same fields, cannot go round in a circle. If a name is
                // repeated, the nearest earlier field wins.
                for (size_t j = 0; j < type.fields.size(); ++j) {
                    if (type.fields[j].name == countName)
                        found = static_cast<int>(j);
                }
                // Elements are numbered from 1, since appendValue keeps an element when the count
                // is at least its number.
                if (found < 0 || !parseWhole(depends.substr(space + 1), element) || element < 1)
                    throw Error(msg::badDependsOn(f.name, k + 1, r.dependsOn));
                f.dependsOn = found;
                f.element = element;
            }
            type.fields.push_back(std::move(f));
        }
        type.length = static_cast<uint64_t>(std::max<int64_t>(position, 0));
        // A record may end where its first depending field starts. With depending fields at 10 and
        // 20 in a length of 30, the shortest record is 10.
        type.shortest = type.length;
        for (const Field& f : type.fields) {
            if (f.dependsOn >= 0)
                type.shortest = std::min(type.shortest, f.start);
        }
        longest = std::max(longest, type.length);
    }
    framing_ = recordFraming(layout, longest);
    // In fixed format each record has the same length, so a type longer than that could never be
    // read in full.
    if (framing_.format == RecordFormat::Fixed) {
        for (size_t k = 0; k < recordTypes_.size(); ++k) {
            if (recordTypes_[k].length > framing_.recordLength)
                throw Error(
                    msg::recordTypeTooLong(k + 1, recordTypes_[k].length, framing_.recordLength));
        }
    }
}

// Appends to `out` and does not clear it. For a field with a count it reads the count first, then
// decodes by picture or as plain text. The indexes are not checked: they must come from this
// decoder's own record types.
FieldState LayoutDecoder::appendValue(size_t recordType, size_t field, std::string_view record,
                                      std::string& out) const
{
    const Field& f = recordTypes_[recordType].fields[field];
    if (f.dependsOn >= 0) {
        thread_local std::string countText;
        const FieldState count =
            value(recordType, static_cast<size_t>(f.dependsOn), record, countText);
        int64_t n = 0;
        // With a count of 2, element 3 is empty whatever its bytes hold. A count that is blank or
        // cannot be read makes the element empty too, not invalid.
        if (count != FieldState::Value || !parseWhole(countText, n) || n < f.element)
            return FieldState::Empty;
    }
    if (f.picture) {
        // A picture needs all its bytes, since a packed or binary number cut short would give a
        // different value. Plain fields below take whatever part the record still has.
        if (f.start + f.width > record.size())
            return FieldState::Empty;
        switch (appendDecodedValue(*f.picture, record.substr(f.start, f.width), settings_, out)) {
        case DecodeStatus::Value:
            return FieldState::Value;
        case DecodeStatus::Blank:
            return FieldState::Empty;
        case DecodeStatus::Invalid:
            return FieldState::Invalid;
        }
    }
    // `cut` counts from 1, while `start` counts from 0.
    const std::string_view bytes =
        cut(record, static_cast<int64_t>(f.start) + 1, static_cast<int64_t>(f.width));
    // Text and dates are values even when blank; only numbers can be empty from here on.
    if (f.type != 'N') {
        if (settings_.codePage)
            settings_.codePage->appendUtf8(out, bytes);
        else
            out.append(bytes);
        return FieldState::Value;
    }
    std::string text;
    // The number is converted before it is examined, because the tests below look for blanks and a
    // '.' as characters, and in an EBCDIC page those are other bytes.
    if (settings_.codePage)
        settings_.codePage->appendUtf8(text, bytes);
    else
        text.assign(bytes);
    // Blanks, or a record that ends before the field, hold no number: the
    // field is empty, as a picture's blank field is.
    if (trim(text).empty())
        return FieldState::Empty;
    const auto width = static_cast<int64_t>(f.width);
    // Decimals that are all blank leave the whole part alone ("5  " of two
    // decimals reads 5), not a number ending at its point.
    if (f.decimals > 0 && text.find('.') == std::string::npos &&
        trim(cut(text, width - f.decimals + 1, f.decimals)).empty()) {
        out += trim(cut(text, 1, width - f.decimals));
        return FieldState::Value;
    }
    appendNumericValue(out, text, width, f.decimals);
    return FieldState::Value;
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "mainframe/CheckedLayout.h"

#include "layout/NumericField.h"
#include "text/Error.h"
#include "text/Messages.h"
#include "text/Text.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace lindrel {

namespace {

// Turns the text cells of a layout into fields with byte positions, then reads field values out of
// records by those positions. check() settles the code page and float format, then the fields, the
// record framing, and last the lengths and conditions; framing needs the longest record type, and
// the last step needs the framing. Where mainframe records or pictures are read, a bad width or
// decimal count refuses the layout. In plain text layouts the message is kept with the field and
// thrown when a value needs it.
std::string lower(std::string_view text)
{
    // Trimmed as well, so a cell of " IEEE " matches "ieee".
    std::string out(trim(text));
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The whole trimmed text must be a number: "12x" fails because the conversion stops before the
// end. `out` may have changed even then, so it counts only after a true result.
bool parseWhole(std::string_view text, int64_t& out)
{
    text = trim(text);
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

// Drops points as decimalCount() does, but leaves the conversion to the caller, which can then
// keep or refuse a bad count without an exception.
std::string withoutPoints(std::string_view decimals)
{
    std::string digits;
    for (char c : decimals) {
        if (c != '.')
            digits += c;
    }
    return digits;
}

// The record length by the length checks' rule: the sum of the widths of
// every field row, a blank width being an error.
RecordLength lengthOfRows(const RecordType& rt)
{
    RecordLength result;
    bool table = false;
    for (const FieldRow& row : rt.fields) {
        // The first row with a DependsOn fixes the shortest length, since a record may end where
        // the table begins. Widths 10 and 5 before a table row of 20 give shortest 15 and length
        // 35.
        if (!table && !isBlank(row.dependsOn)) {
            table = true;
            result.shortest = result.length;
        }
        int32_t width = 0;
        if (!tryToInt(row.width, width)) {
            result.error = msg::notAnInteger(row.width);
            break;
        }
        result.length += width;
    }
    if (!table)
        result.shortest = result.length;
    return result;
}

// Finds the condition field's place by adding up the widths of the rows before it: after rows of 4
// and 6 it starts at 11, counted from 1. The first row of that name wins, and without a match the
// condition keeps its default kind.
RecordCondition conditionOf(const RecordType& rt)
{
    RecordCondition condition;
    const std::string_view name = trim(rt.conditionField);
    if (rt.takesOtherRecords && name.empty()) {
        condition.kind = RecordCondition::Kind::Always;
        return condition;
    }
    int64_t sum = 0;
    for (const FieldRow& row : rt.fields) {
        int32_t width = 0;
        // Tested before the name, so an unreadable width in the matching row or in one before it
        // makes the condition fail with this message. Rows after the match are not looked at.
        if (!tryToInt(row.width, width)) {
            condition.kind = RecordCondition::Kind::Fail;
            condition.value = msg::notAnInteger(row.width);
            break;
        }
        if (trim(row.name) == name) {
            condition.kind = RecordCondition::Kind::Compare;
            condition.start = sum + 1;
            condition.width = width;
            condition.value = std::string(trim(rt.conditionValue));
            break;
        }
        sum += width;
    }
    return condition;
}

} // namespace

// One filled cell is enough, in the header or in any row. It switches the whole layout to strict
// checking and record framing. A record length or descriptor setting alone does not count.
bool readsRecordsOrPictures(const Layout& layout)
{
    if (!isBlank(layout.encoding) || !isBlank(layout.recordFormat) || !isBlank(layout.floatFormat))
        return true;
    for (const RecordType& rt : layout.recordTypes) {
        for (const FieldRow& f : rt.fields) {
            if (!isBlank(f.picture) || !isBlank(f.dependsOn))
                return true;
        }
    }
    return false;
}

Expected<CheckedLayout> CheckedLayout::check(const Layout& layout)
{
    CheckedLayout checked;
    if (std::optional<Refusal> refusal = checked.read(layout))
        return std::move(*refusal);
    return checked;
}

CheckedLayout CheckedLayout::ofRecordTypes(std::vector<RecordType> recordTypes)
{
    Layout layout;
    layout.recordTypes = std::move(recordTypes);
    for (RecordType& rt : layout.recordTypes) {
        for (FieldRow& row : rt.fields) {
            // In a text layout these are the row cells that can make readFields refuse; a bad
            // width is merely remembered. They are cleared because the result of check() is taken
            // below without a test.
            row.picture.clear();
            row.dependsOn.clear();
        }
    }
    return std::move(check(layout)).take();
}

// Raises the width error that check() remembered for this record type, before any record is read.
void CheckedLayout::requireWidths(size_t recordType) const
{
    if (const std::optional<std::string>& error = widthError(recordType))
        throw Error(*error);
}

std::optional<Refusal> CheckedLayout::read(const Layout& layout)
{
    // Comes first, because readFields decides by it whether a bad number refuses the layout or
    // stays with its field.
    readsRecords_ = lindrel::readsRecordsOrPictures(layout);
    if (!trim(layout.encoding).empty()) {
        settings_.codePage = CodePage::find(trim(layout.encoding));
        if (!settings_.codePage)
            return Refusal{msg::unknownLayoutValue(
                "Encoding", layout.encoding,
                "a code page such as cp037, cp1047, cp500, cp1252 or latin1")};
        decodes_ = true;
    }
    const std::string floatFormat = lower(layout.floatFormat);
    if (floatFormat == "ieee")
        settings_.ieeeFloat = true;
    else if (!floatFormat.empty() && floatFormat != "ibm")
        return Refusal{msg::unknownLayoutValue("FloatFormat", layout.floatFormat, "ibm or ieee")};

    uint64_t longest = 0;
    for (size_t k = 0; k < layout.recordTypes.size(); ++k) {
        if (std::optional<Refusal> refusal = readFields(k, layout.recordTypes[k]))
            return refusal;
        // readFields appends one entry a call, so index k is the type just read.
        longest = std::max(longest, recordTypes_[k].length);
    }
    if (readsRecords_) {
        Expected<RecordFraming> framing = recordFraming(layout, longest);
        if (!framing)
            return framing.refusal();
        framing_ = *framing;
    }
    if (framing_.format == RecordFormat::Fixed) {
        for (size_t k = 0; k < recordTypes_.size(); ++k) {
            // Only a longer type is refused. A shorter one passes and is padded for the length
            // check later.
            if (recordTypes_[k].length > framing_.recordLength)
                return Refusal{
                    msg::recordTypeTooLong(k + 1, recordTypes_[k].length, framing_.recordLength)};
        }
    }
    readLengthsAndConditions(layout);
    return std::nullopt;
}

// Places the fields by a running sum of widths: 5, -2 and 4 give the starts 0, 5 and 3 and the
// length 7. The index k counts from 0, messages from 1.
std::optional<Refusal> CheckedLayout::readFields(size_t k, const RecordType& rt)
{
    Type& type = recordTypes_.emplace_back();
    // A negative width moves the next field back, and a field that would
    // start before the record starts at its first byte, as the exports
    // and the detail view cut a line.
    int64_t position = 0;
    for (size_t row = 0; row < rt.fields.size(); ++row) {
        const FieldRow& r = rt.fields[row];
        Field f;
        f.name = std::string(trim(r.name));
        f.row = row;
        const std::string_view typeText = trim(r.type);
        // The match is exact, so "n" or an unknown type reads as text.
        f.type = typeText == "N" ? 'N' : typeText == "D" ? 'D' : 'C';
        int32_t width = 0;
        if (!trim(r.picture).empty()) {
            f.pictureText = r.picture;
            f.picture = parsePicture(r.picture);
            // Beside a picture the Size cell must be blank or agree: S9(7) COMP-3 takes 4 bytes,
            // so "4" passes and "7" is refused. The picture also overrides the Type cell.
            const bool blankWidth = isBlank(r.width);
            if (!f.picture ||
                (!blankWidth && (!tryToInt(r.width, width) || width != f.picture->size)))
                return Refusal{msg::cannotReadPicture(f.name, k + 1, r.picture)};
            f.width = static_cast<uint64_t>(f.picture->size);
            f.type = f.picture->isNumeric() ? 'N' : 'C';
            decodes_ = true;
            width = f.picture->size;
        } else {
            // A row without width or picture makes no field. From here on field and row indexes
            // can differ, which is why the field keeps its row.
            if (isBlank(r.width))
                continue;
            if (!tryToInt(r.width, width)) {
                // Mainframe records are framed by every width; a text line
                // needs a width only where a record reaches it.
                if (readsRecords_)
                    return Refusal{msg::notAnInteger(r.width)};
                f.error = msg::notAnInteger(r.width);
                if (!type.widthError)
                    type.widthError = f.error;
            }
            // A negative width gives the field no bytes; the signed width still moves `position`
            // back.
            f.width = static_cast<uint64_t>(std::max(width, 0));
            if (f.type == 'N' && !isBlank(r.decimals)) {
                const std::string digits = withoutPoints(r.decimals);
                if (!tryToInt(digits, f.decimals)) {
                    if (readsRecords_)
                        return Refusal{msg::notAnInteger(digits)};
                    f.decimalsError = msg::notAnInteger(digits);
                }
            }
        }
        f.start = static_cast<uint64_t>(std::max<int64_t>(position, 0));
        position += width;
        // Past a width that cannot be read no field has a place.
        if (!f.error && type.widthError)
            f.error = type.widthError;
        f.filler = lower(f.name) == "filler";
        if (!trim(r.dependsOn).empty()) {
            const std::string_view depends = trim(r.dependsOn);
            // The last blank separates name and element number, so the name may hold blanks: "LINE
            // COUNT 3" is element 3, counted by "LINE COUNT".
            const size_t space = depends.find_last_of(" \t");
            const std::string_view countName = space == std::string_view::npos
                                                   ? std::string_view{}
                                                   : trim(depends.substr(0, space));
            int64_t element = 0;
            int found = -1;
            // Searches the fields before this one only, so a count can't depend on its own table.
            // Among equal names the last, nearest one is kept.
            for (size_t j = 0; j < type.fields.size(); ++j) {
                if (type.fields[j].name == countName)
                    found = static_cast<int>(j);
            }
            if (found < 0 || !parseWhole(depends.substr(space + 1), element) || element < 1)
                return Refusal{msg::badDependsOn(f.name, k + 1, r.dependsOn)};
            f.dependsOn = found;
            f.element = element;
        }
        type.fields.push_back(std::move(f));
    }
    type.length = static_cast<uint64_t>(std::max<int64_t>(position, 0));
    type.shortest = type.length;
    // A record may stop at the first byte of a table element, so the smallest such start is the
    // shortest length.
    for (const Field& f : type.fields) {
        if (f.dependsOn >= 0)
            type.shortest = std::min(type.shortest, f.start);
    }
    return std::nullopt;
}

void CheckedLayout::readLengthsAndConditions(const Layout& layout)
{
    for (size_t k = 0; k < recordTypes_.size(); ++k) {
        Type& type = recordTypes_[k];
        // Readers see a picture's field with the Size, Type and Dec of its
        // picture, whatever the layout's own cells say.
        type.text = layout.recordTypes[k];
        for (const Field& f : type.fields) {
            if (f.picture)
                applyPicture(type.text.fields[f.row], *f.picture);
        }
        // Must follow applyPicture: the condition's start is summed from the width cells, which
        // may be blank beside a picture until then.
        type.condition = conditionOf(type.text);
        if (type.condition.kind == RecordCondition::Kind::Compare) {
            const std::string_view name = trim(type.text.conditionField);
            // The condition needs an index into the fields, not the rows. The first match is
            // taken, as conditionOf does.
            for (size_t j = 0; j < type.fields.size(); ++j) {
                if (type.fields[j].name == name) {
                    type.condition.field = static_cast<int>(j);
                    break;
                }
            }
        }
        // The length checks: an F record type shorter than the record
        // length leaves the rest of the record undescribed, and only the
        // records of V and VB end inside a table.
        RecordType measured = type.text;
        if (!framing_.hasDescriptors()) {
            for (FieldRow& row : measured.fields)
                row.dependsOn.clear();
        }
        // `measured` is a copy, so the added row counts for the length check alone. With a record
        // length of 80 and a type of 72 it is 8 wide.
        if (framing_.format == RecordFormat::Fixed && type.length < framing_.recordLength)
            measured.fields.emplace_back(
                "", "C", std::to_string(framing_.recordLength - type.length), "", "");
        type.checkedLength = lengthOfRows(measured);
    }
}

std::string_view CheckedLayout::bytes(size_t recordType, size_t field,
                                      std::string_view record) const
{
    const Field& f = recordTypes_[recordType].fields[field];
    if (f.error)
        throw Error(*f.error);
    // The start counts from 0, cut() from 1.
    return cut(record, static_cast<int64_t>(f.start) + 1, static_cast<int64_t>(f.width));
}

// The view returned points into `record` or into `scratch`, so both must stay unchanged while it
// is used.
std::string_view CheckedLayout::shown(size_t recordType, size_t field, std::string_view record,
                                      std::string& scratch, FieldState& state) const
{
    if (readsRecords_) {
        state = value(recordType, field, record, scratch);
        // An invalid value is shown as nothing; `state` tells it from an empty field.
        if (state == FieldState::Invalid)
            scratch.clear();
        return scratch;
    }
    state = FieldState::Value;
    if (const std::string* error = shownError(recordType, field, record))
        throw Error(*error);
    const Field& f = recordTypes_[recordType].fields[field];
    const std::string_view value = bytes(recordType, field, record);
    // Text, and numbers that need no point put in, are returned straight from the record without a
    // copy.
    if (f.type != 'N' || f.decimals <= 0 || value.find('.') != std::string_view::npos)
        return value;
    scratch.clear();
    appendNumericValue(scratch, value, static_cast<int64_t>(f.width), f.decimals);
    return scratch;
}

// Gives the message without throwing. The pointer leads into this object's field and is null when
// the field can be shown.
const std::string* CheckedLayout::shownError(size_t recordType, size_t field,
                                             std::string_view record) const
{
    const Field& f = recordTypes_[recordType].fields[field];
    if (f.error)
        return &*f.error;
    // The decimal count is needed only to put the point into a value
    // without one.
    if (readsRecords_ || f.type != 'N' || !f.decimalsError)
        return nullptr;
    const std::string_view value =
        cut(record, static_cast<int64_t>(f.start) + 1, static_cast<int64_t>(f.width));
    return value.find('.') == std::string_view::npos ? &*f.decimalsError : nullptr;
}

// Adds to `out` without clearing it. The count of a table element is tested first, then a picture
// is decoded, and what is left is read as text or as a number by its width.
FieldState CheckedLayout::appendValue(size_t recordType, size_t field, std::string_view record,
                                      std::string& out) const
{
    const Field& f = recordTypes_[recordType].fields[field];
    if (f.dependsOn >= 0) {
        thread_local std::string countText;
        const FieldState count =
            value(recordType, static_cast<size_t>(f.dependsOn), record, countText);
        int64_t n = 0;
        // An element exists when the count reaches its number: with a count of 2, element 3 is
        // empty. A count that is blank, invalid or not whole leaves the element empty too.
        if (count != FieldState::Value || !parseWhole(countText, n) || n < f.element)
            return FieldState::Empty;
    }
    if (f.picture) {
        // A picture is decoded from all its bytes or not at all. The test also guards substr,
        // which throws for a start past the record's end.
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
    const std::string_view bytes = this->bytes(recordType, field, record);
    if (f.type != 'N') {
        if (settings_.codePage)
            settings_.codePage->appendUtf8(out, bytes);
        else
            out.append(bytes);
        return FieldState::Value;
    }
    // Reused, so that a pass over many records allocates nothing here.
    thread_local std::string text;
    text.clear();
    // Converted before blanks and the point are looked for, since in an EBCDIC code page both have
    // other byte values.
    if (settings_.codePage)
        settings_.codePage->appendUtf8(text, bytes);
    else
        text.assign(bytes);
    // Blanks, or a record that ends before the field, hold no number: the
    // field is empty, as a picture's blank field is.
    if (trim(text).empty())
        return FieldState::Empty;
    // Comes after the test for blanks, so a bad decimal count doesn't throw for an empty field or
    // for a value with its own point.
    if (f.decimalsError && text.find('.') == std::string::npos)
        throw Error(*f.decimalsError);
    const auto width = static_cast<int64_t>(f.width);
    // Decimals that are all blank leave the whole part alone ("5  " of two
    // decimals reads 5), not a number ending at its point.
    if (f.decimals > 0 && text.find('.') == std::string::npos &&
        trim(cut(text, width - f.decimals + 1, f.decimals)).empty()) {
        out += trim(cut(text, 1, width - f.decimals));
        return FieldState::Value;
    }
    // The text goes in untrimmed because the point is counted from the field's first character.
    // With width 5 and 2 decimals " 1234" gives " 12.34"; trimmed first, it would give "123.4".
    appendNumericValue(out, text, width, f.decimals);
    return FieldState::Value;
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"
#include "mainframe/FieldDecoder.h"
#include "mainframe/RecordFormat.h"
#include "text/Refusal.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// What a field of a record holds, once decoded.
enum class FieldState {
    Value,   // the value is in the answer
    Empty,   // blank, past the end of the record, or absent (OCCURS DEPENDING ON)
    Invalid, // the bytes do not fit the field's picture
};

// The length of a record type as the length checks count it, or the
// conversion error that counting it raises: a width that is not a whole
// number, a blank one included. A record type with a table of OCCURS
// DEPENDING ON holds records of any length from the start of the table's
// first field to the whole length: a record may end before the table is
// complete.
struct RecordLength {
    int64_t length = 0;
    int64_t shortest = 0; // the length up to the table; the length without one
    std::optional<std::string> error;
    bool fits(int64_t actual) const { return actual >= shortest && actual <= length; }
};

// Where a record type's condition field lies, as classification reads it:
// the topmost field row whose trimmed name equals the trimmed condition field
// name, one past the sum of the widths of the rows above it.
struct RecordCondition {
    enum class Kind {
        Compare, // the stretch start .. start+width-1, trimmed, equals `value`
        Never,   // no field row has the condition's name
        Always,  // a mainframe record type without a condition field
        Fail,    // a width on the way is not a whole number: `value` is the error
    } kind = Kind::Never;
    int64_t start = 1; // 1-based
    int64_t width = 0;
    std::string value; // the condition value, trimmed; or the error
    int field = -1;    // the condition field's index among the fields; -1 for none
};

// True when the layout says how its bytes lie or are decoded: an Encoding, a
// RecordFormat, a FloatFormat or a field with a picture or DependsOn.
bool readsRecordsOrPictures(const Layout& layout);

// A layout read once into the form that every reader of records takes:
// integer widths and positions, each field's picture and decoder, the record
// format and the code page. The text Layout stays what the layout editor and
// the file hold; everything that reads data reads this.
//
// A width that is not a whole number is an error only where it is needed:
// in a layout of text lines the field keeps its error (Field::error), and it
// is raised when a record reaches the field. A layout of mainframe records
// needs every width to frame its records, and refuses at once.
class CheckedLayout {
  public:
    // A layout of no record types: every record is record type 0 with no fields.
    CheckedLayout() = default;

    // Checks and prepares `layout`. Refuses:
    // - "Field <name> of record type <k>: cannot read the picture "<picture>""
    //   for a picture that cannot be read, or whose size in bytes differs
    //   from the field's Size;
    // - for an Encoding that names no code page, a RecordFormat, RdwByteOrder
    //   or RdwLength it does not know, a FloatFormat other than ibm or ieee;
    // - for a record type longer than an F layout's RecordLength;
    // - for a bad DependsOn;
    // - in a layout that reads records or pictures, "'<w>' is not a valid
    //   integer value" for a width that is not a whole number.
    static Expected<CheckedLayout> check(const Layout& layout);

    // The checked form of record types of text lines, which never refuses.
    static CheckedLayout ofRecordTypes(std::vector<RecordType> recordTypes);

    struct Field {
        std::string name;     // trimmed
        size_t row = 0;       // the field row, from 0
        uint64_t start = 0;   // from 0 in the record
        uint64_t width = 0;   // bytes
        char type = 'C';      // 'C', 'N' or 'D'
        int32_t decimals = 0; // of an N field without a picture
        std::optional<Picture> picture;
        std::string pictureText; // as the layout holds it
        int dependsOn = -1;      // the field (index here) that counts the table's elements
        int64_t element = 0;     // this field's element number in that table
        bool filler = false;     // named FILLER
        // "'<w>' is not a valid integer value" for a width that is not a
        // whole number: the field cannot be cut, nor can those after it,
        // which hold the same error.
        std::optional<std::string> error;
        // The same for the decimal count of an N field, needed only to put
        // the point into a value that has none.
        std::optional<std::string> decimalsError;
    };

    // The fields of record type k that take bytes (rows with a width), in row
    // order, cut as the exports cut a line: each starts where the one before
    // ends, a negative width takes nothing and moves the next field back, and
    // a field that would start before the record starts at its first byte.
    const std::vector<Field>& fields(size_t recordType) const
    {
        return recordTypes_[recordType].fields;
    }
    size_t recordTypeCount() const { return recordTypes_.size(); }
    // The record types as the layout holds them, their fields' Size, Type and
    // Dec those of their pictures.
    const RecordType& recordType(size_t k) const { return recordTypes_[k].text; }
    // The error of the first field of record type k whose width is not a
    // whole number; none when every width can be cut.
    const std::optional<std::string>& widthError(size_t recordType) const
    {
        return recordTypes_[recordType].widthError;
    }
    // Throws Error with widthError(k), when there is one: for a pass that
    // writes every field of a record and must fail before it writes anything.
    void requireWidths(size_t recordType) const;

    // Record type k's length: the sum of its fields' widths (0 when negative
    // widths make it less).
    uint64_t length(size_t recordType) const { return recordTypes_[recordType].length; }
    // Bytes up to the start of the first field of a table of OCCURS DEPENDING
    // ON: a record may end anywhere past it.
    uint64_t shortestLength(size_t recordType) const { return recordTypes_[recordType].shortest; }
    // The lengths a record of type k may have, as the length checks count
    // them: a picture's field as wide as its picture; for F records every
    // record type as long as the record length (a shorter record type leaves
    // the rest undescribed); a table of OCCURS DEPENDING ON cut short only in
    // V and VB records, since an F record and a line have one length.
    const RecordLength& recordLength(size_t recordType) const
    {
        return recordTypes_[recordType].checkedLength;
    }
    const RecordCondition& condition(size_t recordType) const
    {
        return recordTypes_[recordType].condition;
    }

    const RecordFraming& framing() const { return framing_; }
    const DecodeSettings& settings() const { return settings_; }
    // True when values are decoded: an encoding is set or a field has a picture.
    bool decodes() const { return decodes_; }
    // True when the text is in a code page other than the data's own bytes.
    bool hasEncoding() const { return settings_.codePage != nullptr; }
    // True when the layout says how its bytes lie or are decoded: an
    // Encoding, a RecordFormat, a FloatFormat or a field with a picture or
    // DependsOn.
    bool readsRecordsOrPictures() const { return readsRecords_; }

    // The bytes of field `field` of record type `recordType` in `record`:
    // those that exist of its stretch. Throws Error with the field's error.
    std::string_view bytes(size_t recordType, size_t field, std::string_view record) const;

    // The value of field `field` of record type `recordType` in `record`, into
    // `out` (replaced). Text is decoded through the code page and untrimmed;
    // a number is decimal text; an N field without a picture is its bytes
    // with the decimal point put in, as a text layout shows it.
    FieldState value(size_t recordType, size_t field, std::string_view record,
                     std::string& out) const
    {
        out.clear();
        return appendValue(recordType, field, record, out);
    }
    // As value(), but appends the value to `out`, which keeps what it held.
    FieldState appendValue(size_t recordType, size_t field, std::string_view record,
                           std::string& out) const;

    // The field as the field grid and the records table show it: in a
    // layout that reads records or pictures, its value (nothing when it does not fit its
    // picture); else its bytes untrimmed, a numeric field's with the decimal
    // point put in before its last Dec bytes when they hold none. The answer
    // views `record` or `scratch`, which it reuses; `state` says what the
    // field holds. Throws Error with the field's width error, or with its
    // decimal count's when the point is put in.
    std::string_view shown(size_t recordType, size_t field, std::string_view record,
                           std::string& scratch, FieldState& state) const;
    // The error that shown() raises for this field of `record`; null when
    // there is none.
    const std::string* shownError(size_t recordType, size_t field, std::string_view record) const;

  private:
    struct Type {
        RecordType text;
        std::vector<Field> fields;
        uint64_t length = 0;
        uint64_t shortest = 0;
        RecordLength checkedLength;
        RecordCondition condition;
        std::optional<std::string> widthError;
    };
    std::optional<Refusal> read(const Layout& layout);
    std::optional<Refusal> readFields(size_t k, const RecordType& rt);
    void readLengthsAndConditions(const Layout& layout);

    std::vector<Type> recordTypes_;
    RecordFraming framing_;
    DecodeSettings settings_;
    bool decodes_ = false;
    bool readsRecords_ = false;
};

} // namespace lindrel

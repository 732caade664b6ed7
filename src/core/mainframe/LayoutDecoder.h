// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"
#include "mainframe/FieldDecoder.h"
#include "mainframe/RecordFormat.h"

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

// A layout made ready to read records by its pictures and its encoding: the
// checks of activation done once, then each field's value decoded from a
// record with no allocation beyond the caller's one string.
class LayoutDecoder {
  public:
    // Checks and prepares `layout`. Throws Error:
    // - "Field <name> of record type <k>: cannot read the picture "<picture>""
    //   for a picture that cannot be read, or whose size in bytes differs
    //   from the field's Size;
    // - for an Encoding that names no code page, a RecordFormat, RdwByteOrder
    //   or RdwLength it does not know, a FloatFormat other than ibm or ieee;
    // - for a record type longer than an F layout's RecordLength;
    // - "'<w>' is not a valid integer value" for a width that is not a whole number.
    explicit LayoutDecoder(const Layout& layout);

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
    // Record type k's length: the sum of its fields' widths (0 when negative
    // widths make it less), as the length checks count it.
    uint64_t length(size_t recordType) const { return recordTypes_[recordType].length; }
    // Bytes up to the start of the first field of a table of OCCURS DEPENDING
    // ON: a record may end anywhere past it.
    uint64_t shortestLength(size_t recordType) const { return recordTypes_[recordType].shortest; }

    const RecordFraming& framing() const { return framing_; }
    const DecodeSettings& settings() const { return settings_; }
    // True when values are decoded: an encoding is set or a field has a picture.
    bool decodes() const { return decodes_; }
    // True when the text is in a code page other than the data's own bytes.
    bool hasEncoding() const { return settings_.codePage != nullptr; }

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

  private:
    struct Type {
        std::vector<Field> fields;
        uint64_t length = 0;
        uint64_t shortest = 0;
    };
    std::vector<Type> recordTypes_;
    RecordFraming framing_;
    DecodeSettings settings_;
    bool decodes_ = false;
};

} // namespace lindrel

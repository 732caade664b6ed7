// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"
#include "mainframe/FieldEncoder.h"
#include "text/Refusal.h"

#include <string>
#include <string_view>

namespace lindrel {

// Writes records of one record type of a checked layout from values given
// field by field, each through its field's encoder: the way back from
// CheckedLayout::value. Once its record has grown, it allocates nothing
// unless it refuses.
class RecordEncoder final {
  public:
    // An encoder of record type `recordType` of `layout`, which must outlive
    // it. Refuses the record type's width error (CheckedLayout::widthError).
    static Expected<RecordEncoder> of(const CheckedLayout& layout, size_t recordType);

    // The field a column named `name` (trimmed, as the exports name their
    // columns: an OCCURS element by its NAME(i) name) fills; -1 for none.
    int fieldNamed(std::string_view name) const;

    // Makes `record` a record with every field blank (spaces of the code
    // page for text, zero for numbers, FILLER included) and the condition
    // field holding the record type's condition value.
    void start(std::string& record) const { record.assign(blank_); }

    // Writes field `field`'s value into `record`, made by start(). An empty
    // value leaves the field as start() made it, but a numeric field of a
    // text layout is then spaces. `jsonNumber`: the value came as a JSON
    // number, which a numeric field of a text layout takes with its
    // decimals implied. FILLER takes no value. Refuses as FieldEncoder does.
    Expected<void> set(std::string& record, size_t field, std::string_view value,
                       bool jsonNumber) const;

    // The bytes of `record` that are written: the whole record type, or the
    // record up to the end of the last element that the count of its table
    // of OCCURS DEPENDING ON holds.
    size_t length(std::string_view record) const;

    const CheckedLayout& layout() const { return *layout_; }
    size_t recordType() const { return recordType_; }

  private:
    RecordEncoder(const CheckedLayout& layout, size_t recordType);
    Expected<void> write(const CheckedLayout::Field& f, std::string_view value, bool jsonNumber,
                         char* out) const;

    const CheckedLayout* layout_;
    size_t recordType_;
    FieldEncoder encoder_;
    std::string blank_;
    bool hasTable_ = false;
    mutable std::string count_; // a table's count, read back; kept for its room
};

} // namespace lindrel

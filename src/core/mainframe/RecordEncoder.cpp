// SPDX-License-Identifier: Apache-2.0
#include "mainframe/RecordEncoder.h"

#include "text/Text.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace lindrel {

// Builds records from a template: the constructor lays out one blank record, start() copies it,
// set() overwrites single fields in place, and length() tells how many leading bytes count. The
// order matters, since set() needs the bytes that start() lays down, and length() reads table
// counts back from the record as filled so far.
Expected<RecordEncoder> RecordEncoder::of(const CheckedLayout& layout, size_t recordType)
{
    if (const std::optional<std::string>& error = layout.widthError(recordType))
        return Refusal{*error};
    return RecordEncoder(layout, recordType);
}

RecordEncoder::RecordEncoder(const CheckedLayout& layout, size_t recordType)
    : layout_(&layout), recordType_(recordType), encoder_(layout.settings())
{
    const std::vector<CheckedLayout::Field>& fields = layout.fields(recordType);
    blank_.assign(layout.length(recordType), encoder_.space());
    for (const CheckedLayout::Field& f : fields) {
        // A field that reaches past the record's length gets no blank here, and set() passes over
        // it by the same test.
        if (f.start + f.width > blank_.size())
            continue;
        char* at = blank_.data() + f.start;
        // The picture decides before the type, as in write(), so 'N' matters only for a field
        // without one.
        if (f.picture)
            encoder_.encodeBlank(*f.picture, at);
        else if (f.type == 'N')
            std::memset(at, encoder_.zero(), f.width);
        if (f.dependsOn >= 0)
            hasTable_ = true;
    }
    const RecordCondition& condition = layout.condition(recordType);
    if (condition.kind == RecordCondition::Kind::Compare && condition.field >= 0) {
        const CheckedLayout::Field& f = fields[static_cast<size_t>(condition.field)];
        char* at = blank_.data() + f.start;
        // A condition that its field cannot hold as a number is written as
        // the text classification compares.
        if (!f.picture || !encoder_.encodeValue(*f.picture, condition.value, at))
            (void)encoder_.encodeText(condition.value, at, f.width);
    }
}

int RecordEncoder::fieldNamed(std::string_view name) const
{
    name = trim(name);
    const std::vector<CheckedLayout::Field>& fields = layout_->fields(recordType_);
    // The first of several fields with the same name wins, and letter case counts.
    for (size_t j = 0; j < fields.size(); ++j) {
        if (fields[j].name == name)
            return static_cast<int>(j);
    }
    return -1;
}

Expected<void> RecordEncoder::write(const CheckedLayout::Field& f, std::string_view value,
                                    bool jsonNumber, char* out) const
{
    if (f.picture)
        return encoder_.encodeValue(*f.picture, value, out);
    if (f.type == 'N')
        return encoder_.encodeTextNumber(value, jsonNumber, f.decimals, out, f.width);
    return encoder_.encodeText(value, out, f.width);
}

Expected<void> RecordEncoder::set(std::string& record, size_t field, std::string_view value,
                                  bool jsonNumber) const
{
    const CheckedLayout::Field& f = layout_->fields(recordType_)[field];
    if (f.filler || f.start + f.width > record.size())
        return {};
    char* at = record.data() + f.start;
    // Nothing is restored here, so a value set earlier stays. A condition field given an empty
    // value keeps its condition value, unless it is an 'N' field without a picture, which turns to
    // spaces.
    if (value.empty()) {
        if (!f.picture && f.type == 'N')
            std::memset(at, encoder_.space(), f.width);
        return {};
    }
    return write(f, value, jsonNumber, at);
}

size_t RecordEncoder::length(std::string_view record) const
{
    if (!hasTable_)
        return record.size();
    size_t end = 0;
    const std::vector<CheckedLayout::Field>& fields = layout_->fields(recordType_);
    // With elements of 10 bytes from offset 4 and a count of 2, elements 1 and 2 move the end to
    // 14 and 24, and the later ones are skipped. A field behind the table that depends on no count
    // still moves the end to its own.
    for (const CheckedLayout::Field& f : fields) {
        if (f.dependsOn >= 0) {
            int64_t count = 0;
            const bool counted = layout_->value(recordType_, static_cast<size_t>(f.dependsOn),
                                                record, count_) == FieldState::Value;
            const auto [ptr, ec] =
                std::from_chars(count_.data(), count_.data() + count_.size(), count);
            // A count that cannot be read drops the elements that depend on it.
            if (!counted || ec != std::errc{} || count < f.element)
                continue;
        }
        end = std::max<size_t>(end, f.start + f.width);
    }
    return std::min(end, record.size());
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// Tells which record type a line is: the first record type whose condition
// (CheckedLayout::condition) matches it: the condition field cut out of the
// line and trimmed equals the trimmed condition value; in a layout that
// decodes, the field's decoded value (text decoded and trimmed, a number as
// decimal text) does. A record type that takes other records matches every
// line. A line that matches nothing, and any line when there are no record
// types, is record type 0.
class RecordClassifier {
  public:
    // `layout` must outlive the classifier.
    explicit RecordClassifier(const CheckedLayout& layout);

    // The record type index of `line`. Throws Error("'<w>' is not a valid
    // integer value") when a record type tried before a match has a width
    // that is not a whole number in a row above or at its condition field.
    int find(std::string_view line) const
    {
        // With one record type every line is of it: no need to read one.
        if (onlyOne_)
            return 0;
        const int t = match(line);
        return t < 0 ? 0 : t;
    }
    // True when find() reads the line's bytes: false for a layout of one
    // record type.
    bool readsLines() const { return !onlyOne_; }
    // True when find() may throw: a record type's plan fails.
    bool canFail() const;

    // The index of the record type whose condition `line` matches first, or
    // -1 when it matches none. Throws as find() does.
    int match(std::string_view line) const
    {
        const int t = tryMatch(line);
        if (t == kFailed)
            raiseFailure();
        return t;
    }
    // As match(), but answers kFailed where match() throws: the first
    // record type whose plan fails was reached (failure() says why).
    static constexpr int kFailed = -2;
    int tryMatch(std::string_view line) const;
    // The error of the first record type whose plan fails; empty for none.
    const std::string& failure() const { return failure_; }

    size_t size() const { return plans_.size(); }
    const CheckedLayout& layout() const { return *layout_; }

    // What classification does for one record type, worked out once from the
    // layout: compare the cut stretch with a value, never match (no field row
    // of the condition's name), always match (a mainframe record type with no
    // condition field takes the records left), or fail with the conversion
    // error of a width read on the way.
    // What classification does for one record type, worked out once from the
    // layout (see RecordCondition); with the encoded value to compare when
    // that is quicker.
    struct Plan {
        using Kind = RecordCondition::Kind;
        Kind kind = Kind::Never;
        int64_t start = 1; // 1-based position of the condition field
        int64_t width = 0;
        std::string value;     // the condition value, trimmed; or the error
        int decodedField = -1; // the layout's field to compare, when it decodes
        // A text field in a code page: its bytes, trimmed of the bytes that
        // decode to spaces and controls, are compared with the value's bytes.
        bool compareEncoded = false;
        std::string encoded;
    };
    // One plan for each record type, in the layout's order.
    const std::vector<Plan>& plans() const { return plans_; }

  private:
    std::vector<Plan> plans_;
    const CheckedLayout* layout_ = nullptr;
    bool onlyOne_ = false; // one record type, whose plan does not fail
    std::string failure_;
    [[noreturn]] void raiseFailure() const;
};

// The lines that a pass over a pane takes: every line, or, with a
// classifier, those it finds of one record type, told as each line is read
// rather than from a pane of that record type made beforehand.
struct LineChoice {
    const RecordClassifier* classifier = nullptr;
    int recordType = 0;
    bool takes(std::string_view line) const
    {
        return !classifier || classifier->find(line) == recordType;
    }
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"
#include "os/Progress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lindrel {

class LineView;
class RecordClassifier;

// The record length of a record type, the sum of the widths of all its field
// rows, or the conversion error that computing it raises: a width that is not
// a whole number, a blank one included. A record type with a table of OCCURS
// DEPENDING ON (field rows with a DependsOn) holds records of any length from
// the start of the table's first field to the whole length: a record may end
// before the table is complete.
struct RecordLength {
    int64_t length = 0;
    int64_t shortest = 0; // the length up to the table; the length without one
    std::optional<std::string> error;

    bool fits(int64_t actual) const { return actual >= shortest && actual <= length; }
};
RecordLength recordLength(const RecordType& rt);

struct ValidationResult {
    // 0 when every line has its record type's length; else the position of
    // the first line that has not, counted from 1.
    size_t badRecord = 0;

    bool ok() const { return badRecord == 0; }
    // "All records are OK!" or "Incorrect length at record <n>".
    std::string message() const;
};

// Checks that every line of the pane is exactly as long as the sum of all the
// widths of its record type (or, with a table of OCCURS DEPENDING ON, of a
// length that RecordLength::fits). Throws Error when a width that it reads is not a
// whole number (a blank one included), and "The layout has no record types."
// for a pane with lines under a layout without record types. `progress` hears
// the lines checked of all the lines now and then; when it answers false the
// check stops and answers what it found so far.
ValidationResult validateData(const LineView& pane, const RecordClassifier& classifier,
                              const std::vector<RecordType>& recordTypes,
                              const Progress& progress = {});

} // namespace lindrel

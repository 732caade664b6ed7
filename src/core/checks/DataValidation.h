// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/CheckedLayout.h"
#include "os/Progress.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lindrel {

class LineView;
class RecordClassifier;

struct ValidationResult {
    // 0 when every line has its record type's length; else the position of
    // the first line that has not, counted from 1.
    size_t badRecord = 0;

    bool ok() const { return badRecord == 0; }
    // "All records are OK!" or "Incorrect length at record <n>".
    std::string message() const;
};

// Checks that every line of the pane has the length of its record type in the
// classifier's layout (CheckedLayout::recordLength: the sum of all the widths
// or, with a table of OCCURS DEPENDING ON, a length that RecordLength::fits). Throws Error when a
// width that it reads is not a whole number (a blank one included), and "The layout has no record
// types." for a pane with lines under a layout without record types. `progress` hears the lines
// checked of all the lines now and then; when it answers false the check stops and answers what it
// found so far.
ValidationResult validateData(const LineView& pane, const RecordClassifier& classifier,
                              const Progress& progress = {});

} // namespace lindrel

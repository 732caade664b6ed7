// SPDX-License-Identifier: Apache-2.0
#pragma once

// The fields of a file's records whose data does not fit their pictures, as
// Check All Lines and validate --all list them.

#include "os/Progress.h"

#include <cstddef>
#include <functional>
#include <string_view>

namespace lindrel {

class CheckedLayout;
class LineView;
class RecordClassifier;

// A field of a record whose data does not fit its picture.
struct InvalidField {
    size_t line = 0;        // the record's position in the pane, from 0
    size_t recordType = 0;  // its record type index
    size_t field = 0;       // the field's index in decoder.fields(recordType)
    std::string_view bytes; // the field's bytes in the record (cut at its end)
};

// Calls `found` for every field with a picture whose data is invalid, of the
// pane's records of a record type of `decoder` (as `classifier` finds it), in
// pane order and within a record in field order. `progress` hears the lines
// done of the pane's lines every 65536 lines; when it answers false the search
// stops there and the answer is false (true when every line was searched).
bool findInvalidData(const LineView& pane, const RecordClassifier& classifier,
                     const CheckedLayout& decoder,
                     const std::function<void(const InvalidField&)>& found,
                     const Progress& progress = {});

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// A field that an export writes: every field row with a width.
struct ExportField {
    int32_t row = 0;       // the field row's number, from 1
    std::string_view name; // as the layout holds it, untrimmed
    int64_t width = 0;
    // The conversion error of a width that is not a whole number.
    std::optional<std::string> error;
};

// The exported fields of a record type, in row order; a row with a blank
// width is left out (it takes no characters of a line).
std::vector<ExportField> exportedFields(const RecordType& recordType);

// Throws Error("'<w>' is not a valid integer value") for the first exported
// field whose width is not a whole number. An export calls it before it writes
// anything, so that a failed export leaves nothing behind; a pane without
// lines cuts no width, and its export is only the header.
void checkWidths(const std::vector<ExportField>& fields);

} // namespace lindrel

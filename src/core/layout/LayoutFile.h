// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"

#include <cstdint>
#include <string>

namespace lindrel {

class IniFile;

// The largest RecordTypeCount or -FieldCount a layout file may hold.
inline constexpr int32_t kMaxLayoutCount = 100000;
// The most field rows of all record types together: a few lines of counts
// must not make the reader fill the memory with empty rows.
inline constexpr int64_t kMaxLayoutFields = 1000000;

inline constexpr const char* kMasterSection = "Master";

struct LayoutReadResult {
    // What was read; on an error, the header and the record types read so far
    // (a record type whose field count failed has its description and one
    // empty field row, as a new record type has).
    Layout layout;
    // Empty when the whole file was read; else the message of the error that
    // stopped the reading.
    std::string error;
    // False when reading stopped at RecordTypeCount itself.
    bool recordTypeCountRead = false;
};

// Reads a layout file. A missing file, section or key is no error: it gives an
// empty layout or empty values. A count above kMaxLayoutCount, or field counts
// above kMaxLayoutFields in all, stop the reading with an error.
LayoutReadResult readLayout(const std::string& path);
LayoutReadResult readLayout(const IniFile& ini);

// Writes the layout as the Master section of `path`, keeping the file's other
// sections; throws Error("Unable to write to <path>") and leaves the file as it
// was on any failure.
void writeLayout(const std::string& path, const Layout& layout);

// "RecordType" followed by k with at least three digits.
std::string recordTypePrefix(int k);

} // namespace lindrel

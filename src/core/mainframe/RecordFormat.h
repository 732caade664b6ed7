// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "layout/Layout.h"
#include "text/Refusal.h"

#include <cstdint>

namespace lindrel {

// How the records of a data file lie, as the layout's RecordFormat says.
enum class RecordFormat {
    Lines,    // one record a line, as in a text file
    Fixed,    // F: records of one length back to back, no line ends
    Variable, // V: each record led by a 4-byte record descriptor word (RDW)
    Blocked,  // VB: blocks led by a block descriptor word (BDW), holding V records
};

// Where a file's records begin and end, as a layout says: the format, an F
// record's length, and how the descriptors of V and VB records are written.
struct RecordFraming {
    RecordFormat format = RecordFormat::Lines;
    uint64_t recordLength = 0; // of an F record
    // Each descriptor is a little-endian 32-bit word (files made off the
    // host): the length in its 3rd and 4th bytes, low byte first.
    bool littleEndian = false;
    // The RDW's length leaves out the RDW's own 4 bytes.
    bool lengthOmitsDescriptor = false;

    bool isRecords() const { return format != RecordFormat::Lines; }
    bool hasDescriptors() const
    {
        return format == RecordFormat::Variable || format == RecordFormat::Blocked;
    }
};

// The framing a layout's RecordFormat, RecordLength, RdwByteOrder and RdwLength
// say; an F layout without a RecordLength takes `longestRecordType`. Letter
// case is free. Refuses with a clear message a value it does not know.
Expected<RecordFraming> recordFraming(const Layout& layout, uint64_t longestRecordType);

} // namespace lindrel

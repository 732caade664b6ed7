// SPDX-License-Identifier: Apache-2.0
#include "data/RecordSplitter.h"

#include "text/Messages.h"

#include <algorithm>

namespace lindrel {

// Turns a bad descriptor into a stored failure message and gathers the records of a whole file
// held in memory. dataLength checks a record's descriptor and reports a fault through bad, which
// keeps the message and hands back the offset where the scan stops. splitRecords then tells
// success from failure by whether failure() is empty, and drops the records already gathered on a
// failure.
size_t RecordSplitter::bad(uint64_t offset, std::string_view reason)
{
    failure_ = msg::badRecordDescriptor(offset, reason);
    return static_cast<size_t>(offset);
}

std::optional<uint32_t> RecordSplitter::dataLength(const char* rdw, size_t offset)
{
    const Descriptor d = readDescriptor(rdw, framing_.littleEndian);
    if (!d.reservedZero) {
        bad(offset, "reserved bytes not zero");
        return std::nullopt;
    }
    if (framing_.lengthOmitsDescriptor)
        return d.length;
    if (d.length < 4) {
        bad(offset, "length under 4");
        return std::nullopt;
    }
    // The length counts the descriptor too: 10 means 6 bytes of data, and 4 a record without data.
    return d.length - 4;
}

Expected<std::vector<RecordSpan>> splitRecords(std::string_view bytes, const RecordFraming& framing)
{
    std::vector<RecordSpan> records;
    if (framing.format == RecordFormat::Fixed) {
        for (uint64_t at = 0; at < bytes.size(); at += framing.recordLength)
            records.push_back({at, std::min<uint64_t>(framing.recordLength, bytes.size() - at)});
    } else if (framing.hasDescriptors()) {
        RecordSplitter splitter(framing);
        splitter.split(bytes, 0, true, [&](uint64_t rdw, uint32_t length) {
            records.push_back({rdw + 4, length});
        });
        if (!splitter.failure().empty())
            return Refusal{splitter.failure()};
    }
    return records;
}

} // namespace lindrel

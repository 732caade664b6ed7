// SPDX-License-Identifier: Apache-2.0
#include "data/RecordSplitter.h"

#include "text/Error.h"
#include "text/Messages.h"

#include <algorithm>

namespace lindrel {

void RecordSplitter::bad(uint64_t offset, std::string_view reason)
{
    throw Error(msg::badRecordDescriptor(offset, reason));
}

uint32_t RecordSplitter::dataLength(const char* rdw, size_t offset) const
{
    const Descriptor d = readDescriptor(rdw, framing_.littleEndian);
    if (!d.reservedZero)
        bad(offset, "reserved bytes not zero");
    if (framing_.lengthOmitsDescriptor)
        return d.length;
    if (d.length < 4)
        bad(offset, "length under 4");
    return d.length - 4;
}

std::vector<RecordSpan> splitRecords(std::string_view bytes, const RecordFraming& framing)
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
    }
    return records;
}

} // namespace lindrel

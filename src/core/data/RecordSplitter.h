// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "mainframe/RecordFormat.h"
#include "text/Refusal.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// The record length a descriptor word holds, and its reserved half.
struct Descriptor {
    uint32_t length = 0;
    bool reservedZero = true;
};
// Reads an RDW (or a BDW without its top bit) at `p` (4 bytes).
inline Descriptor readDescriptor(const char* p, bool littleEndian)
{
    const auto b = [p](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(p[i])); };
    const uint32_t word = littleEndian ? (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0))
                                       : (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
    return {word >> 16, (word & 0xFFFF) == 0};
}

// Finds the records of V and VB files in the bytes as they arrive. A record is
// reported by the offset of its RDW; its data are the RDW's length of bytes
// after the RDW's 4. A bad descriptor stops it for good, with the failure
// "Bad record descriptor at byte <offset>: <reason>", the offset from 0
// being the descriptor's, the reason one of "length under 4", "reserved
// bytes not zero", "running past its block", "running past the end of the
// file".
class RecordSplitter {
  public:
    explicit RecordSplitter(const RecordFraming& framing) : framing_(framing) {}

    // Scans `bytes` (the file's first bytes.size() bytes) from `from`, which
    // is where the last call stopped, and calls onRecord(rdwOffset,
    // dataLength) for each whole record found. `final`: `bytes` is the whole
    // file, so whatever does not fit is an error. Returns where it stopped:
    // the start of the first descriptor or record not yet whole, or the bad
    // descriptor (failure() then tells it; the records before it are whole).
    template <class OnRecord>
    size_t split(std::string_view bytes, size_t from, bool final, OnRecord&& onRecord);

    // Why the last split stopped at a bad descriptor; empty when none did.
    const std::string& failure() const { return failure_; }

  private:
    // Records the failure of the descriptor at `offset`; answers `offset`.
    size_t bad(uint64_t offset, std::string_view reason);
    // The data length of the RDW at `rdw`, or nothing when it is bad.
    std::optional<uint32_t> dataLength(const char* rdw, size_t offset);

    RecordFraming framing_;
    // The end of the VB block being read; 0 before the first.
    uint64_t blockEnd_ = 0;
    uint64_t blockStart_ = 0;
    bool inBlock_ = false;
    std::string failure_;
};

template <class OnRecord>
size_t RecordSplitter::split(std::string_view bytes, size_t at, bool final, OnRecord&& onRecord)
{
    const size_t size = bytes.size();
    const bool blocked = framing_.format == RecordFormat::Blocked;
    while (at < size) {
        if (blocked && (!inBlock_ || at == blockEnd_)) {
            inBlock_ = false;
            if (size - at < 4) {
                if (final)
                    return bad(at, "running past the end of the file");
                return at;
            }
            const char* p = bytes.data() + at;
            const bool longLength =
                static_cast<unsigned char>(p[framing_.littleEndian ? 3 : 0]) & 0x80;
            uint64_t length;
            if (longLength) {
                const auto b = [p](int i) {
                    return static_cast<uint32_t>(static_cast<unsigned char>(p[i]));
                };
                const uint32_t word = framing_.littleEndian
                                          ? (b(3) << 24 | b(2) << 16 | b(1) << 8 | b(0))
                                          : (b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3));
                length = word & 0x7FFFFFFF;
            } else {
                const Descriptor d = readDescriptor(p, framing_.littleEndian);
                if (!d.reservedZero)
                    return bad(at, "reserved bytes not zero");
                length = d.length;
            }
            if (length < 4)
                return bad(at, "length under 4");
            if (length > size - at && final)
                return bad(at, "running past the end of the file");
            blockStart_ = at;
            blockEnd_ = at + length;
            inBlock_ = true;
            at += 4;
            continue;
        }
        if (size - at < 4) {
            if (final)
                return bad(at, "running past the end of the file");
            return at;
        }
        const std::optional<uint32_t> data = dataLength(bytes.data() + at, at);
        if (!data)
            return at;
        const uint32_t length = *data;
        const uint64_t end = at + 4 + uint64_t{length};
        if (blocked && end > blockEnd_)
            return bad(at, "running past its block");
        if (end > size) {
            if (final)
                return bad(at, "running past the end of the file");
            return at;
        }
        onRecord(at, length);
        at = static_cast<size_t>(end);
    }
    // A block that the file ends inside, found before the file's end was known.
    if (final && blocked && inBlock_ && blockEnd_ > size)
        return bad(blockStart_, "running past the end of the file");
    return at;
}

// One record's data: where it starts in the file and how long it is.
struct RecordSpan {
    uint64_t offset = 0;
    uint64_t length = 0;
    bool operator==(const RecordSpan&) const = default;
};

// Every record of a whole file in order: F records of the record length (the
// last one perhaps shorter), V and VB records by their descriptors, and for
// Lines nothing. Refuses a bad descriptor as RecordSplitter tells it.
Expected<std::vector<RecordSpan>> splitRecords(std::string_view bytes,
                                               const RecordFraming& framing);

} // namespace lindrel

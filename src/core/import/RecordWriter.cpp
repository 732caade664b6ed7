// SPDX-License-Identifier: Apache-2.0
#include "import/RecordWriter.h"

#include "mainframe/FieldEncoder.h"
#include "text/Error.h"

namespace lindrel {

namespace {

// The longest length a descriptor word holds.
constexpr size_t kMaxDescriptorLength = 0xFFFF;

} // namespace

// Frames each record into one output buffer, which maybeFlush passes to the sink as it fills.
// Blocked records first gather in block_, behind four bytes kept for the descriptor that endBlock
// fills in once the block's length is known. So finish has to be the last call, or the block still
// being filled is lost.
RecordWriter::RecordWriter(const CheckedLayout& layout, ByteSink& sink, RecordWriterOptions options)
    : framing_(layout.framing()), options_(options),
      space_(FieldEncoder(layout.settings()).space()), out_(sink)
{
}

void RecordWriter::putDescriptor(std::string& out, size_t length) const
{
    // `length` counts the descriptor's own four bytes, so callers pass at least 4 and the
    // subtraction cannot wrap. An 80-byte record comes as 84 and is written 00 54 00 00, or 00 50
    // 00 00 when the descriptor is omitted from the length.
    const size_t written = framing_.lengthOmitsDescriptor ? length - 4 : length;
    const auto high = static_cast<char>((written >> 8) & 0xFF);
    const auto low = static_cast<char>(written & 0xFF);
    // All four bytes are reversed, not just the two of the length: 84 becomes 00 00 54 00.
    if (framing_.littleEndian) {
        out.append(2, '\0');
        out += low;
        out += high;
    } else {
        out += high;
        out += low;
        out.append(2, '\0');
    }
}

void RecordWriter::write(std::string_view record)
{
    std::string& out = out_.buf();
    switch (framing_.format) {
    case RecordFormat::Lines:
        out += record;
        out += options_.crlf ? "\r\n" : "\n";
        break;
    case RecordFormat::Fixed:
        out += record;
        if (record.size() < framing_.recordLength)
            out.append(framing_.recordLength - record.size(), space_);
        break;
    case RecordFormat::Variable:
    case RecordFormat::Blocked: {
        // The 8 is an RDW plus the BDW of a block holding this record alone. The test comes before
        // any append, so a refused record leaves no bytes behind.
        if (record.size() + 8 > kMaxDescriptorLength)
            throw Error("A record of " + std::to_string(record.size()) +
                        " bytes is too long for a record descriptor");
        if (framing_.format == RecordFormat::Variable) {
            putDescriptor(out, record.size() + 4);
            out += record;
            break;
        }
        // The block's BDW is written when the block is complete.
        if (!block_.empty() && block_.size() + 4 + record.size() > options_.blockSize)
            endBlock();
        // Reached for the first record and after endBlock. With the room included, block_.size()
        // is already the length that the BDW states.
        if (block_.empty())
            block_.assign(4, '\0');
        putDescriptor(block_, record.size() + 4);
        block_ += record;
        break;
    }
    }
    out_.maybeFlush();
}

void RecordWriter::writeFramed(std::string_view records)
{
    out_.buf() += records;
    out_.maybeFlush();
}

void RecordWriter::endBlock()
{
    std::string bdw;
    putDescriptor(bdw, block_.size());
    block_.replace(0, 4, bdw);
    out_.buf() += block_;
    block_.clear();
}

void RecordWriter::finish()
{
    if (!block_.empty())
        endBlock();
    out_.flush();
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "export/ByteSink.h"
#include "mainframe/CheckedLayout.h"

#include <string>
#include <string_view>

namespace lindrel {

// How records are framed beyond what the layout says.
struct RecordWriterOptions {
    bool crlf = false;        // records as lines end with CR LF, not LF
    size_t blockSize = 27998; // the most bytes of a VB block, its BDW included
};

// Writes records to a sink framed as the layout's RecordFormat says: lines
// with their line ends; F records padded to the RecordLength with the code
// page's spaces; V records each after its RDW; VB records in blocks, each led
// by its BDW and filled while the next record fits. Descriptors follow the
// layout's RdwByteOrder and RdwLength. Bytes go to the sink in large pieces.
class RecordWriter final {
  public:
    // `sink` must outlive the writer.
    RecordWriter(const CheckedLayout& layout, ByteSink& sink, RecordWriterOptions options = {});

    // Writes one record of `record.size()` bytes. A record longer than a
    // VB block can hold has a block of its own; one longer than 65527 bytes
    // cannot have its descriptors and throws Error("A record of <n> bytes is too long
    // for a record descriptor").
    void write(std::string_view record);

    // Passes on bytes that another writer of the same layout and options
    // framed: records of lines, F or V (never VB, whose blocks would hold
    // the records of both).
    void writeFramed(std::string_view records);
    // True when records framed by other writers may be joined by
    // writeFramed: for every format but VB.
    bool takesPieces() const { return framing_.format != RecordFormat::Blocked; }
    const RecordWriterOptions& options() const { return options_; }

    // Writes the last block and everything buffered; throws Error when the
    // sink cannot take it.
    void finish();

  private:
    void putDescriptor(std::string& out, size_t length) const;
    void endBlock();

    RecordFraming framing_;
    RecordWriterOptions options_;
    char space_;
    BufferedOutput out_;
    std::string block_; // the VB block being filled, its BDW's room included
};

} // namespace lindrel

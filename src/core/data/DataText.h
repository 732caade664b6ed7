// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "data/BlockArray.h"
#include "data/RecordSplitter.h"
#include "os/MappedFile.h"
#include "os/Progress.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lindrel {

// The whole text of a data file, with an index of its lines. A regular file is
// mapped, not copied: its bytes stay in the system's cache and only the index
// (4 bytes a line) is the program's own memory. A file the system will not map
// is read into memory instead. Line rules: CR LF, CR alone and LF alone each end one line (LF CR
// is two line ends); the line count does not count an empty last line; a zero
// byte is a character like any other; lines are never cut.
//
// One thread may read a file into the text (read()) while other threads use
// lineCount(), line(), longestLine(), endsWithBreak() and complete(): they see
// the lines indexed so far, each of them whole.
//
// A mapped file that another program cuts short makes a read of its lost part
// fault: reads of line() bytes belong inside guardMappedReads()
// (os/MappedFile.h), which turns the fault into Error("The file <path> changed
// on disk while it was open. Load it again."). Bytes appended to the file
// after it was opened are not part of the text.
class DataText {
  public:
    DataText();
    ~DataText();
    DataText(DataText&& other) noexcept;
    DataText& operator=(DataText&& other) noexcept;
    DataText(const DataText&) = delete;
    DataText& operator=(const DataText&) = delete;

    // Loads a regular file whole. Throws Error("Cannot open file <path>") for a
    // file that cannot be opened or read, a folder, a FIFO or a device, and
    // Error("Not enough memory to load <path> (<n> MB)") when the line index
    // (or, for a file read into memory, the text and its index) does not fit
    // into `memoryAvailable` bytes (0: the memory the system reports as
    // available). Throws the changed-file error when the file is cut short
    // while it is indexed.
    static DataText load(const std::string& path, uint64_t memoryAvailable = 0);
    static DataText fromBytes(std::string_view bytes, const RecordFraming& framing = {});

    struct ReadOptions {
        uint64_t memoryAvailable = 0; // as for load()
        size_t pieceBytes = size_t(1) << 20;
        // False reads the file into memory rather than mapping it.
        bool mapFile = true;
        // How the records lie: lines (the default), or F, V or VB records,
        // which then stand in place of the lines. A bad record descriptor
        // throws Error("Bad record descriptor at byte <offset>: <reason>")
        // and the records before it stay readable.
        RecordFraming framing;
        // Asked after each piece, once its lines are visible to the readers,
        // with the bytes read and the file's size.
        Progress progress;
    };
    // Reads `path` into this empty text as load() does, indexing `pieceBytes`
    // at a time (the bytes of a mapped file are read by the system as the
    // index reaches them). When `progress` answers false the read stops there:
    // the text keeps the lines indexed so far and complete() stays false.
    // Throws as load().
    void read(const std::string& path, const ReadOptions& options);

    // True once the whole file has been read and indexed.
    bool complete() const { return complete_.load(std::memory_order_acquire); }
    // The bytes read so far.
    std::string_view bytes() const { return {data_, size_.load(std::memory_order_acquire)}; }
    size_t lineCount() const { return lineCount_.load(std::memory_order_acquire); }
    // Line i (from 0, below lineCount()), without its line end; of a file of
    // records, record i's data (without its RDW).
    std::string_view line(size_t i) const;
    // How the records lie.
    const RecordFraming& framing() const { return framing_; }
    // Record i's bytes as they stand in the file: of V and VB records with
    // their RDW, else as line(i).
    std::string_view recordBytes(size_t i) const;
    // No line is longer; a line that ends in CR LF may count its CR.
    size_t longestLine() const { return longest_.load(std::memory_order_acquire); }
    // True when the complete text ends with a line break, so that an empty
    // position follows the last line.
    bool endsWithBreak() const;
    // The path the text was read from; empty for fromBytes().
    const std::string& path() const { return path_; }
    // True when the text maps its file and the file is now shorter than the
    // text, so that reading the text's last lines would fault.
    bool changedOnDisk() const { return file_.shrunk(); }
    // True when the text's bytes are the file's own mapped pages.
    bool isMapped() const { return file_.isMapped(); }

    // While it lives, line() and recordBytes() on this thread give lines
    // first..last (both included) from a copy of their bytes made with reads
    // of the file, not through the mapping: a pass over a large file then
    // costs the system no page of the mapping, which is dearer than the copy.
    // Other lines read as usual. It copies nothing for a text in memory, for a
    // stretch of more than a few megabytes, or inside another on this thread.
    // Throws Error("The file <path> changed on disk...") when the file no
    // longer holds the lines. The views it gave are gone with it.
    class LocalCopy {
      public:
        LocalCopy() = default;
        LocalCopy(const DataText& text, size_t first, size_t last);
        ~LocalCopy();
        LocalCopy(const LocalCopy&) = delete;
        LocalCopy& operator=(const LocalCopy&) = delete;

      private:
        bool active_ = false;
    };

  private:
    void allocate(size_t size);
    void release();
    void indexMapped(const ReadOptions& options, uint64_t memoryAvailable);
    void indexLinesInRanges(size_t piece, const Progress& progress, uint64_t memoryAvailable);
    void readIntoMemory(int fd, const ReadOptions& options, uint64_t memoryAvailable);
    // Throws std::length_error once the index outgrows the memory available.
    void checkIndexFits(uint64_t memoryAvailable) const;
    // The index is built piece by piece as the bytes arrive: startIndex, then
    // indexBytes over each new stretch (answering how far it got) and publish,
    // then finishIndex once the text is complete.
    void startIndex(size_t size);
    size_t indexBytes(size_t from, size_t to, bool final);
    void publish();
    void finishIndex();
    void pushLineStart(size_t offset, bool afterCrLf);
    size_t indexRecords(size_t from, size_t to, bool final);
    void pushRecordStart(size_t offset, size_t length);
    // The lines or records indexed so far that are whole.
    size_t indexedRecords() const;
    uint64_t lineStart(size_t i) const;
    // Where the bytes start..end are read: this thread's LocalCopy when it
    // holds them, else the text itself.
    const char* bytesAt(uint64_t start, uint64_t end) const;

    // The bytes: the mapped file's, or own_ (a copy in anonymous memory).
    const char* data_ = nullptr;
    std::atomic<size_t> size_{0};
    MappedFile file_;
    char* own_ = nullptr;
    size_t owned_ = 0;
    std::string path_;
    std::atomic<size_t> lineCount_{0};
    std::atomic<size_t> longest_{0};
    std::atomic<bool> complete_{false};
    std::atomic<bool> endsWithBreak_{false};
    // Start of every line and of the position after the last line break, in
    // 32 bits: the low 31 bits of the offset, shifted up by one, and below
    // them whether the line before ended in CR LF. wraps_ lists the lines
    // from which each further 2 GiB applies. Every offset is 64 bits wide.
    BlockArray<uint32_t> starts_;
    BlockArray<uint32_t> wraps_;
    uint64_t wrapAt_ = 0;
    // The writer's own: the last line start and the longest line so far.
    size_t lastStart_ = 0;
    size_t longestSoFar_ = 0;
    // Files of records: each V or VB record's start (its RDW's) is in
    // starts_, with no entry after the last. F records are only counted:
    // record i starts at i times the record length.
    size_t fixedRecords_ = 0;
    RecordFraming framing_;
    RecordSplitter splitter_{RecordFraming{}};
};

} // namespace lindrel

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lindrel {

// The whole text of a data file in one buffer of its own, with an index of
// its lines. Line rules: CR LF, CR alone and LF alone each end one line (LF CR
// is two line ends); the line count does not count an empty last line; a zero
// byte is a character like any other; lines are never cut.
class DataText {
  public:
    DataText();
    ~DataText();
    DataText(DataText&& other) noexcept;
    DataText& operator=(DataText&& other) noexcept;
    DataText(const DataText&) = delete;
    DataText& operator=(const DataText&) = delete;

    // Loads a regular file whole. Throws Error("Cannot open file <path>") for a
    // file that cannot be opened or read, a folder, a FIFO or a device, and a
    // clear error when the file does not fit into `memoryAvailable` bytes
    // (0: the memory the system reports as available).
    static DataText load(const std::string& path, uint64_t memoryAvailable = 0);
    static DataText fromBytes(std::string_view bytes);

    std::string_view bytes() const { return {data_, size_}; }
    size_t lineCount() const { return lineCount_; }
    // Line i (from 0, below lineCount()), without its line end.
    std::string_view line(size_t i) const;
    // True when the text ends with a line break, so that an empty position
    // follows the last line.
    bool endsWithBreak() const;

  private:
    void allocate(size_t size);
    void release();
    // The index is built piece by piece as the bytes arrive: startIndex, then
    // indexBytes over each new stretch (answering how far it got), then
    // finishIndex once the text is complete.
    void startIndex();
    size_t indexBytes(size_t from, size_t to, bool final);
    void finishIndex();
    void pushLineStart(size_t offset);
    uint64_t lineStart(size_t i) const;

    char* data_ = nullptr;
    size_t size_ = 0;
    size_t mapped_ = 0;
    size_t lineCount_ = 0;
    // Start of every line and of the position after the last line break, in
    // 32 bits; wraps_ lists the lines from which each further 4 GiB applies.
    std::vector<uint32_t> starts_;
    std::vector<uint32_t> wraps_;
    uint64_t wrapAt_ = 0;
};

} // namespace lindrel

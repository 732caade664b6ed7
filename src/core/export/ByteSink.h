// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "os/Memory.h"
#include "text/Error.h"
#include "text/Refusal.h"

#include <functional>
#include <string>
#include <string_view>

namespace lindrel {

// Where a writer's bytes go. write() throws Error when the bytes cannot be
// written.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
    // Where the bytes go, as a message names it: a file's path, "standard
    // output".
    virtual std::string name() const = 0;
};

// An open file descriptor (standard output, say); `name` is for messages.
class FdSink final : public ByteSink {
  public:
    FdSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    void write(std::string_view bytes) override;
    std::string name() const override { return name_; }

  private:
    int fd_;
    std::string name_;
};

// Collects the bytes; for tests and small outputs.
class StringSink final : public ByteSink {
  public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string name() const override { return "memory"; }
    std::string text;
};

// Writes the file `path` through the sink that `write` is given, replacing
// the file only when it is complete and `write` answered true (so does the
// answer): on any failure, and when `write` answers false, the old file stays
// as it was and neither a partial nor a temporary file remains. Refuses with
// `cannotCreate` when the file cannot be created; throws "Unable to write to
// <path>" for a failed write, and passes on what `write` throws.
Expected<bool> writeWholeFile(const std::string& path, const Refusal& cannotCreate,
                              const std::function<bool(ByteSink&)>& write);

// Gathers bytes in a buffer of its own and hands them to a sink in large
// pieces: one write a megabyte rather than one a line.
class BufferedOutput {
  public:
    // The buffer starts small and grows to its flush size only for an output
    // that large: a short output costs no megabyte.
    explicit BufferedOutput(ByteSink& sink) : sink_(sink) { buf_.reserve(kInitial); }
    std::string& buf() { return buf_; }
    // Passes the buffer on once it is full; call it after each line.
    void maybeFlush()
    {
        if (buf_.size() >= kFlushAt)
            flush();
    }
    void flush()
    {
        sink_.write(buf_);
        buf_.clear();
    }

  private:
    static constexpr size_t kFlushAt = size_t(1) << 20;
    static constexpr size_t kInitial = size_t(64) << 10;
    ByteSink& sink_;
    std::string buf_;
};

// Bytes written through a pointer into room made ahead of them: what a
// std::string would fill with zeros first is left as it is, and the room is
// of huge pages (HugePageRoom).
class ByteRoom {
  public:
    // Where `more` bytes after those held may be written.
    char* room(size_t more)
    {
        if (room_.size() - size_ < more)
            room_.atLeast(size_ + more, size_);
        return room_.bytes() + size_;
    }
    // Keeps the bytes written from room() up to `end`.
    void keep(const char* end) { size_ = static_cast<size_t>(end - room_.bytes()); }
    void clear() { size_ = 0; }
    std::string_view bytes() const { return {room_.bytes(), size_}; }

  private:
    HugePageRoom room_;
    size_t size_ = 0;
};

} // namespace lindrel

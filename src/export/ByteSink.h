#pragma once

#include <string>
#include <string_view>

namespace lindrel {

// Where a writer's bytes go. write() throws Error when the bytes cannot be
// written.
class ByteSink {
  public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

// An open file descriptor (standard output, say); `name` is for messages.
class FdSink final : public ByteSink {
  public:
    FdSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
    void write(std::string_view bytes) override;

  private:
    int fd_;
    std::string name_;
};

// Collects the bytes; for tests and small outputs.
class StringSink final : public ByteSink {
  public:
    void write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

} // namespace lindrel

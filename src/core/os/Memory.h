// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>

namespace lindrel {

// The memory the system can give the program now without swapping
// (MemAvailable of /proc/meminfo), in bytes; 0 when it cannot be told.
uint64_t systemMemoryAvailable();

// Room for bytes that grows, and that the system is asked to make of huge
// pages once it is large: the first touch of new memory then costs one fault
// for each 2 MiB rather than one for each 4 KiB page, and on some systems
// those faults cost far more than the bytes. A small room is ordinary memory,
// for which a huge page would cost more than the bytes it holds.
class HugePageRoom {
  public:
    HugePageRoom() = default;
    ~HugePageRoom();
    HugePageRoom(const HugePageRoom&) = delete;
    HugePageRoom& operator=(const HugePageRoom&) = delete;

    // At least `size` bytes, of which the first `kept` are those the room held.
    char* atLeast(size_t size, size_t kept = 0);
    char* bytes() const { return bytes_; }
    size_t size() const { return size_; }

  private:
    char* bytes_ = nullptr;
    size_t size_ = 0;
};

} // namespace lindrel

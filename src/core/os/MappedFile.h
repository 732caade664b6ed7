// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "text/Refusal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <utility>

namespace lindrel {

// A read-only view of the first `size` bytes of a regular file, through a
// memory mapping: the file's pages are read from the system's cache as they
// are touched and never copied into the program's own memory.
//
// Another program may cut the file short while it is mapped; touching a page
// past the new end then raises SIGBUS. Every read of the bytes should run
// inside guardMappedReads(), which turns that fault into an Error.
class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps `size` bytes of the open regular file `fd`, read from `path`; keeps
    // its own descriptor of the file. Answers an empty view (isMapped() false)
    // when the system refuses (a file system without mappings, too many
    // mappings): the caller then reads the file instead. `size` 0 maps nothing.
    static MappedFile map(int fd, uint64_t size, const std::string& path);

    bool isMapped() const { return data_ != nullptr; }
    const char* data() const { return data_; }
    uint64_t size() const { return size_; }
    // Has the bytes from..to read and mapped ahead of their first use, so
    // that their reader meets neither the disk nor page faults; answers false
    // when the system cannot (an older one, or the file was cut short).
    bool populate(uint64_t from, uint64_t to) const;
    // Copies the mapped bytes from..from+length into `into` with reads of the
    // file rather than through the mapping: a pass over the whole file in
    // pieces, each copied into the same buffer, then costs the system no
    // page of the mapping. Answers false when the file no longer holds them
    // (it was cut short) or cannot be read.
    bool copyBytes(uint64_t from, size_t length, char* into) const;
    // True when the file is now shorter than the mapped bytes, so that a read
    // of the lost part would fault.
    bool shrunk() const;

  private:
    void release();

    const char* data_ = nullptr;
    uint64_t size_ = 0;
    int fd_ = -1;
    int slot_ = -1; // the mapping's place among the guarded ones
};

// Runs `work(context)`. When a read of a mapped file's bytes inside it faults
// because the file was cut short, `work` ends at that read, without unwinding
// (its locals are left as they stand, so keep locks and open files outside),
// and this throws Error("The file <path> changed on disk while it was open.
// Load it again."). Guards nest on a thread; a fault outside every guard, or
// at an address that is no mapped file's, goes to the handler that was there
// before.
void guardMappedReads(void (*work)(void*), void* context);

// The same, with the file cut short as the refusal of the same message rather
// than thrown: for a caller that drops what it was doing and goes on.
Expected<void> tryMappedReads(void (*work)(void*), void* context);

template <typename F> void guardMappedReads(F&& work)
{
    using Work = std::remove_reference_t<F>;
    guardMappedReads([](void* f) { (*static_cast<Work*>(f))(); },
                     const_cast<void*>(static_cast<const void*>(&work)));
}

template <typename F> Expected<void> tryMappedReads(F&& work)
{
    using Work = std::remove_reference_t<F>;
    return tryMappedReads([](void* f) { (*static_cast<Work*>(f))(); },
                          const_cast<void*>(static_cast<const void*>(&work)));
}

} // namespace lindrel

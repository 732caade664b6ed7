// SPDX-License-Identifier: Apache-2.0
#include "os/Memory.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace lindrel {

// Finds the available memory by scanning /proc/meminfo, where kb stays 0 if no line matches, and
// grows a room of bytes by swapping its block for a larger one. A request within the current size
// returns the same pointer. A larger one replaces the block, so pointers taken earlier go stale.
uint64_t systemMemoryAvailable()
{
    FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
            break;
    }
    std::fclose(f);
    return uint64_t(kb) * 1024;
}

HugePageRoom::~HugePageRoom()
{
    std::free(bytes_);
}

char* HugePageRoom::atLeast(size_t size, size_t kept)
{
    constexpr size_t kHuge = size_t(2) << 20;
    // From this size on, the room is whole huge pages.
    constexpr size_t kLarge = kHuge / 8;
    constexpr size_t kSmallest = size_t(4) << 10;
    if (size <= size_)
        return bytes_;
    // Doubling keeps a room that grows in small steps from copying at each step.
    size_t rounded = std::max({size, size_ * 2, kSmallest});
    if (kept == 0) {
        // Nothing to carry over: the old room goes first.
        std::free(std::exchange(bytes_, nullptr));
        size_ = 0;
    }
    char* bytes = nullptr;
    if (rounded < kLarge) {
        bytes = static_cast<char*>(std::malloc(rounded));
    } else {
        // Rounds up to whole 2 MiB pages: 3 MiB becomes 4 MiB.
        rounded = (rounded + kHuge - 1) / kHuge * kHuge;
        bytes = static_cast<char*>(std::aligned_alloc(kHuge, rounded));
#ifdef MADV_HUGEPAGE
        if (bytes)
            ::madvise(bytes, rounded, MADV_HUGEPAGE);
#endif
    }
    // With kept above 0, the old room is still whole when this throws.
    if (!bytes)
        throw std::bad_alloc();
    if (kept > 0)
        std::memcpy(bytes, bytes_, kept);
    std::free(bytes_);
    bytes_ = bytes;
    size_ = rounded;
    return bytes_;
}

} // namespace lindrel

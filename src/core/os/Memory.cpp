// SPDX-License-Identifier: Apache-2.0
#include "os/Memory.h"

#include <cstdio>

namespace lindrel {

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

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>

namespace lindrel {

// The memory the system can give the program now without swapping
// (MemAvailable of /proc/meminfo), in bytes; 0 when it cannot be told.
uint64_t systemMemoryAvailable();

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace lindrel {

// Reads a whole regular file into `out`; false when it cannot be opened or
// read in full (a folder, a device or a FIFO included).
bool readWholeFile(const std::string& path, std::string& out);

// As readWholeFile, but a file that does not exist reads as empty text and
// true; false only when something stands at `path` that cannot be read.
bool readWholeFileIfExists(const std::string& path, std::string& out);

// Reads `length` bytes at offset `at` of the open file `fd` into `into`,
// going on after a short read or an interruption; false on an error or when
// the file ends first.
bool readFully(int fd, char* into, size_t length, uint64_t at);

// Writes all of `bytes` to `fd`, going on after a short write or an
// interruption; false on an error.
bool writeFully(int fd, std::string_view bytes);

} // namespace lindrel

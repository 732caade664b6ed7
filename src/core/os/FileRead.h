// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace lindrel {

// Reads a whole regular file into `out`; false when it cannot be opened or
// read in full (a folder, a device or a FIFO included).
bool readWholeFile(const std::string& path, std::string& out);

// As readWholeFile, but a file that does not exist reads as empty text and
// true; false only when something stands at `path` that cannot be read.
bool readWholeFileIfExists(const std::string& path, std::string& out);

} // namespace lindrel

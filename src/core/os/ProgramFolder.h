// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace lindrel {

// The folder of the running program's executable, with a trailing "/" (read
// from /proc/self/exe); "./" when the system does not tell.
std::string programFolder();

} // namespace lindrel

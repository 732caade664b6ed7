// SPDX-License-Identifier: Apache-2.0
#pragma once

namespace lindrel {

// Exit statuses of lindrel-cli.
inline constexpr int kExitOk = 0;
inline constexpr int kExitInvalid = 1; // a line of the wrong length, or unmatched (stats)
inline constexpr int kExitError = 2;
inline constexpr int kExitUsage = 64;

// Runs one lindrel-cli command; output goes to standard output, messages to
// standard error.
int runCli(int argc, char** argv);

} // namespace lindrel

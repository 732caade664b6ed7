// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>

namespace lindrel {

// A command line that the copybook command cannot take; lindrel-cli prints it
// with the usage and exits 64.
struct CopybookUsageError {
    std::string message;
};

// lindrel-cli copybook (argv[1] is "copybook"): reads the copybook and writes
// its layout to OUT, or to standard output. What could not be carried over
// goes to standard error, one note a line. Returns 0; throws Error for a
// copybook that cannot be read ("<file>:<line>: <reason>") or a layout that
// cannot be written, and CopybookUsageError for a bad command line.
int runCopybookCommand(int argc, char** argv);

} // namespace lindrel

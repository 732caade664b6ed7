// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "CliArgs.h"

#include <string>

namespace lindrel {

// The value of a copybook option, checked as the command line is read:
// throws UsageError("--record-format takes F, V or VB") or
// UsageError("--condition takes GROUP=VALUE, not '<value>'"); other options
// pass.
void checkCopybookOption(const std::string& name, const std::string& value);

// lindrel-cli copybook COPYBOOK: reads the copybook and writes its layout to
// the -o file, or to standard output. What could not be carried over goes to
// standard error, one note a line. Returns 0; throws UsageError for an
// --encoding that names no code page, and Error for a copybook that cannot be
// read ("<file>:<line>: <reason>") or a layout that cannot be written.
int cmdCopybook(const Args& args);

} // namespace lindrel

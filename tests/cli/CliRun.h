// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "TestUtil.h"

#include <cstdlib>
#include <string>
#include <sys/wait.h>

namespace lindrel::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

// `s` quoted for the shell.
inline std::string quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs a shell command line, its output and errors caught in files of `dir`.
inline CliRun run(const TempDir& dir, const std::string& command)
{
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    const std::string cmd = command + " >" + quote(out) + " 2>" + quote(err);
    const int status = std::system(cmd.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile(out), readFile(err)};
}

// Runs lindrel-cli with `args` (already quoted where needed). The user's
// layouts are looked for in `dir`/data/lindrel/layouts, never in the home
// folder of whoever runs the tests. `shellPrefix` goes before the command
// (limits and variables of the shell that runs it).
inline CliRun cli(const TempDir& dir, const std::string& args, const std::string& shellPrefix = {})
{
    return run(dir, shellPrefix + "XDG_DATA_HOME=" + quote(dir.file("data")) + " " + LINDREL_CLI +
                        " " + args);
}

} // namespace lindrel::test

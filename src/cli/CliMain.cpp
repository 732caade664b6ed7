// SPDX-License-Identifier: Apache-2.0
#include "Cli.h"

#include "os/MappedFile.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // A data file cut short underneath a command ends it with a message
    // rather than SIGBUS; what it wrote so far stays written.
    int status = lindrel::kExitError;
    try {
        lindrel::guardMappedReads([&] { status = lindrel::runCli(argc, argv); });
    } catch (const lindrel::Error& e) {
        std::fprintf(stderr, "%s\n", lindrel::msg::errorBoxText(e.what()).c_str());
        return lindrel::kExitError;
    }
    return status;
}

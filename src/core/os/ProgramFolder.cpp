// SPDX-License-Identifier: Apache-2.0
#include "os/ProgramFolder.h"

#include <unistd.h>

namespace lindrel {

// Cuts the executable's path after its last slash, so "/opt/tool/app" gives "/opt/tool/";
// readlink's count sets the length.
std::string programFolder()
{
    std::string buf(4096, '\0');
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n <= 0)
        return "./";
    buf.resize(static_cast<size_t>(n));
    return buf.substr(0, buf.rfind('/') + 1);
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "export/ByteSink.h"

#include "text/Error.h"
#include "text/Messages.h"

#include <cerrno>
#include <unistd.h>

namespace lindrel {

void FdSink::write(std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw Error(msg::unableToWrite(name_));
        bytes.remove_prefix(static_cast<size_t>(n));
    }
}

} // namespace lindrel

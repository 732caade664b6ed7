// SPDX-License-Identifier: Apache-2.0
#include "os/FileRead.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lindrel {

// Wraps the POSIX read and write calls so that callers get all the bytes or a plain false, with
// interrupted calls repeated. The whole-file readers open and close their own descriptor and leave
// the output empty on failure, while readFully and writeFully work on the caller's and leave it
// open.
bool readWholeFile(const std::string& path, std::string& out)
{
    out.clear();
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang before the file type check
    // could turn it away.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        out.resize(static_cast<size_t>(st.st_size));
        size_t done = 0;
        while (ok && done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                ok = false;
            } else if (n == 0) {
                // Cutting the size to what was read also ends the loop, and the shorter text
                // counts as success.
                out.resize(done); // the file shrank while it was read
            } else {
                done += static_cast<size_t>(n);
            }
        }
    }
    ::close(fd);
    if (!ok)
        out.clear();
    return ok;
}

bool readWholeFileIfExists(const std::string& path, std::string& out)
{
    struct stat st {};
    // lstat sees a dangling link as existing, so it fails in readWholeFile instead of reading as
    // empty.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
        out.clear();
        return true;
    }
    return readWholeFile(path, out);
}

bool readFully(int fd, char* into, size_t length, uint64_t at)
{
    while (length > 0) {
        // pread leaves the descriptor's own position unmoved.
        const ssize_t n = ::pread(fd, into, length, static_cast<off_t>(at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        into += n;
        at += static_cast<uint64_t>(n);
        length -= static_cast<size_t>(n);
    }
    return true;
}

bool writeFully(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#include "os/AtomicFile.h"

#include "os/FileRead.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace lindrel {
namespace {
// Stages a file's new content in a temporary file through open(), write() and commit(), with
// discard() as the clean-up that the destructor also runs. An open descriptor marks a write in
// progress, and a failure in one of the steps sets a flag that makes later ones answer false. The
// limit here is shared by all instances in the process.
size_t writeLimit = SIZE_MAX;
}

void AtomicFile::failWritesAfterForTesting(size_t bytes)
{
    writeLimit = bytes;
}

AtomicFile::AtomicFile(std::string path) : path_(std::move(path)) {}

AtomicFile::~AtomicFile()
{
    discard();
}

bool AtomicFile::open()
{
    if (fd_ >= 0 || failed_)
        return !failed_;
    // A folder or another non-file standing at the target cannot be replaced.
    struct stat target {};
    if (::stat(path_.c_str(), &target) == 0 && !S_ISREG(target.st_mode)) {
        failed_ = true;
        return false;
    }
    const size_t slash = path_.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path_.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // The temporary file shares the target's folder because rename cannot cross file systems:
    // "/data/a.txt" gives "/data/.a.txt.XXXXXX".
    std::string pattern = folder + "." + name + ".XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable buffer ending in a
    // null.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    fd_ = ::mkostemp(buf.data(), O_CLOEXEC);
    if (fd_ < 0) {
        failed_ = true;
        return false;
    }
    tempPath_ = buf.data();
    // The new file keeps the old one's permissions; a new one gets the usual.
    struct stat st {};
    mode_t mode;
    if (::stat(path_.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        // The mask can only be read by setting it, hence the second call that puts it back. A mask
        // of 022 gives 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    return true;
}

bool AtomicFile::write(std::string_view bytes)
{
    if (fd_ < 0 || failed_)
        return false;
    // The min keeps the subtraction from wrapping when the limit is set below what is already
    // written.
    if (bytes.size() > writeLimit - std::min(written_, writeLimit)) {
        failed_ = true;
        return false;
    }
    written_ += bytes.size();
    if (!writeFully(fd_, bytes))
        failed_ = true;
    return !failed_;
}

bool AtomicFile::commit(bool sync)
{
    if (fd_ < 0 || failed_) {
        discard();
        return false;
    }
    bool ok = !sync || ::fsync(fd_) == 0;
    // close stands first so that it runs even after a failed fsync.
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    ok = ok && ::rename(tempPath_.c_str(), path_.c_str()) == 0;
    if (!ok) {
        failed_ = true;
        ::unlink(tempPath_.c_str());
    }
    // With the name forgotten, a later discard() cannot remove a file that has since taken it.
    tempPath_.clear();
    return ok;
}

void AtomicFile::discard()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!tempPath_.empty()) {
        ::unlink(tempPath_.c_str());
        tempPath_.clear();
    }
}

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <string>
#include <string_view>

namespace lindrel {

// Writes a file by replacing it whole: the bytes go to a temporary file beside
// the target, which is renamed over the target only by a successful commit().
// Until then, and after any failure, the target stays exactly as it was and no
// temporary file remains. Every call answers false once a step has failed.
class AtomicFile {
  public:
    explicit AtomicFile(std::string path);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file; false when the folder does not take it.
    bool open();
    bool write(std::string_view bytes);
    // Flushes (to the disk as well with `sync`) and renames over the target.
    bool commit(bool sync);
    // Drops the temporary file; the target is untouched.
    void discard();

    const std::string& path() const { return path_; }

    // Test seam: every file written afterwards fails, as on a full disk, once
    // it holds `bytes` bytes. SIZE_MAX turns it off.
    static void failWritesAfterForTesting(size_t bytes);

  private:
    std::string path_;
    std::string tempPath_;
    int fd_ = -1;
    bool failed_ = false;
    size_t written_ = 0;
};

} // namespace lindrel

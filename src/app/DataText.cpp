/*
 * Holds a whole text in memory with an index of its line starts. Both load and fromBytes allocate
 * a private mapping, fill it, set the size and then build the index, which needs the final size.
 * Line starts are kept as 32-bit offsets, and a short second list tells where they pass a multiple
 * of 4 GiB, so lineStart has to combine the two. The object owns its mapping: it can be moved, and
 * views returned by line are valid only while the mapping lives.
 */
#include "app/DataText.h"

#include "app/Error.h"
#include "app/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace lindrel {
namespace {

// MemAvailable of /proc/meminfo, in bytes; 0 when it cannot be read.
uint64_t systemMemoryAvailable()
{
    FILE* f = std::fopen("/proc/meminfo", "re");
    if (!f)
        return 0;
    char line[256];
    unsigned long long kb = 0;
    while (std::fgets(line, sizeof line, f)) {
        // When no line matches, kb stays 0 and the caller sees the amount as unknown.
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
            break;
    }
    std::fclose(f);
    return uint64_t(kb) * 1024;
}

// Closes the descriptor on every way out of load, including the throws.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

DataText::DataText() = default;

DataText::~DataText()
{
    release();
}

DataText::DataText(DataText&& other) noexcept
{
    *this = std::move(other);
}

DataText& DataText::operator=(DataText&& other) noexcept
{
    // Without this test a self-move would release the text before taking it over.
    if (this != &other) {
        release();
        // Leaves other without a mapping, so its destructor does not unmap what this object now
        // owns.
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        lineCount_ = std::exchange(other.lineCount_, 0);
        starts_ = std::move(other.starts_);
        wraps_ = std::move(other.wraps_);
        other.starts_.clear();
        other.wraps_.clear();
    }
    return *this;
}

void DataText::allocate(size_t size)
{
    release();
    // mmap refuses a length of 0, so an empty text has no mapping and data_ stays null.
    if (size == 0)
        return;
    // An anonymous mapping rather than the file's own: a file that another
    // program truncates cannot pull the text away. Huge pages make the many
    // page faults of a large read far cheaper.
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
    data_ = static_cast<char*>(p);
    // The length munmap needs later. It is kept apart from size_, which ends up smaller when a
    // file shrinks during the read.
    mapped_ = size;
}

void DataText::release()
{
    if (data_ && mapped_)
        ::munmap(data_, mapped_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
    lineCount_ = 0;
    starts_.clear();
    starts_.shrink_to_fit();
    wraps_.clear();
}

DataText DataText::load(const std::string& path, uint64_t memoryAvailable)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(msg::cannotOpenFile(path));
    const auto size = static_cast<uint64_t>(st.st_size);
    // A caller's 0 means asking the system. If that gives 0 too, the check below is skipped;
    // otherwise the file needs its size plus a sixteenth, so 1600 MB of text asks for 1700 MB.
    if (memoryAvailable == 0)
        memoryAvailable = systemMemoryAvailable();
    // The text itself and some room for its line index.
    if (memoryAvailable != 0 && size + size / 16 > memoryAvailable)
        throw Error(msg::notEnoughMemory(path, size));

    DataText text;
    try {
        text.allocate(static_cast<size_t>(size));
        size_t done = 0;
        while (done < size) {
            const ssize_t n = ::read(fd.get(), text.data_ + done, size - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw Error(msg::cannotOpenFile(path));
            if (n == 0)
                break; // the file shrank while it was read
            done += static_cast<size_t>(n);
        }
        text.size_ = done;
        text.buildIndex();
    } catch (const std::bad_alloc&) {
        throw Error(msg::notEnoughMemory(path, size));
    } catch (const std::length_error&) {
        throw Error(msg::notEnoughMemory(path, size));
    }
    return text;
}

DataText DataText::fromBytes(std::string_view bytes)
{
    DataText text;
    text.allocate(bytes.size());
    if (!bytes.empty())
        std::memcpy(text.data_, bytes.data(), bytes.size());
    text.size_ = bytes.size();
    text.buildIndex();
    return text;
}

void DataText::buildIndex()
{
    starts_.clear();
    wraps_.clear();
    starts_.reserve(size_ / 64 + 16);
    const char* const begin = data_;
    const char* const end = data_ + size_;
    // The next multiple of 4 GiB that a line start has yet to reach. On passing it, push records
    // the index of the line about to be added; a line that spans several multiples records the
    // same index several times.
    uint64_t wrapAt = uint64_t(1) << 32;
    auto push = [&](const char* at) {
        const auto offset = static_cast<uint64_t>(at - begin);
        while (offset >= wrapAt) {
            wraps_.push_back(static_cast<uint32_t>(starts_.size()));
            wrapAt += uint64_t(1) << 32;
        }
        if (starts_.size() == UINT32_MAX)
            throw std::length_error("too many lines");
        starts_.push_back(static_cast<uint32_t>(offset));
    };
    auto next = [end](const char* from, char c) {
        const void* hit = from < end ? std::memchr(from, c, size_t(end - from)) : nullptr;
        return hit ? static_cast<const char*>(hit) : end;
    };

    push(begin);
    const char* cr = next(begin, '\r');
    const char* pos = begin;
    for (;;) {
        const char* lf = next(pos, '\n');
        // Handles the CRs before the next LF. A lone CR ends a line of its own, while one right
        // before the LF is left to the push below. In "a\r\nb\rc\n" the starts become 0, 3, 5 and
        // 7.
        while (cr < lf) {
            if (cr + 1 == lf && lf != end) { // CR LF: one line end, at the LF
                cr = next(lf + 1, '\r');
                break;
            }
            push(cr + 1);
            cr = next(cr + 1, '\r');
        }
        if (lf == end)
            break;
        push(lf + 1);
        pos = lf + 1;
    }
    // A start equal to the size follows a final line break, or belongs to an empty text, and is
    // not counted as a line: the four starts 0, 3, 5 and 7 of a 7-byte text make 3 lines.
    lineCount_ = starts_.size() - (lineStart(starts_.size() - 1) == size_ ? 1 : 0);
}

uint64_t DataText::lineStart(size_t i) const
{
    uint64_t high = 0;
    if (!wraps_.empty())
        high = uint64_t(std::upper_bound(wraps_.begin(), wraps_.end(), uint32_t(i)) -
                        wraps_.begin());
    return (high << 32) | starts_[i];
}

std::string_view DataText::line(size_t i) const
{
    const uint64_t start = lineStart(i);
    uint64_t end = size_;
    if (i + 1 < starts_.size()) {
        // Steps back over the last byte of the line break; the test below also drops the CR of a
        // CR LF. The last start has no successor, so its line runs to the end of the text.
        end = lineStart(i + 1) - 1;
        if (data_[end] == '\n' && end > start && data_[end - 1] == '\r')
            --end;
    }
    return {data_ + start, static_cast<size_t>(end - start)};
}

bool DataText::endsWithBreak() const
{
    return size_ > 0 && (data_[size_ - 1] == '\n' || data_[size_ - 1] == '\r');
}

} // namespace lindrel

#include "data/DataText.h"

#include "text/Error.h"
#include "text/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
        if (std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1)
            break;
    }
    std::fclose(f);
    return uint64_t(kb) * 1024;
}

constexpr uint64_t kPrefaultFrom = uint64_t(32) << 20;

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
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
        lineCount_ = std::exchange(other.lineCount_, 0);
        starts_ = std::move(other.starts_);
        wraps_ = std::move(other.wraps_);
        wrapAt_ = other.wrapAt_;
        other.starts_.clear();
        other.wraps_.clear();
    }
    return *this;
}

void DataText::allocate(size_t size)
{
    release();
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
    if (memoryAvailable == 0)
        memoryAvailable = systemMemoryAvailable();
    // The text itself and some room for its line index.
    if (memoryAvailable != 0 && size + size / 16 > memoryAvailable)
        throw Error(msg::notEnoughMemory(path, size));

    DataText text;
    try {
        text.allocate(static_cast<size_t>(size));
        // The system clears every new page before the read can fill it; for
        // a large file a second thread has the pages made ahead of the read.
        // It touches no byte: the read may already have filled a page.
        std::thread prefault;
#ifdef MADV_POPULATE_WRITE
        if (size >= kPrefaultFrom) {
            prefault = std::thread([base = text.data_, size] {
                constexpr uint64_t kStep = uint64_t(8) << 20;
                for (uint64_t at = 0; at < size; at += kStep) {
                    if (::madvise(base + at, std::min(kStep, size - at), MADV_POPULATE_WRITE) != 0)
                        break; // an older system: the read makes the pages itself
                }
            });
        }
#endif
        struct Join {
            std::thread& t;
            ~Join()
            {
                if (t.joinable())
                    t.join();
            }
        } join{prefault};
        text.starts_.reserve(static_cast<size_t>(size / 64 + 16));
        text.startIndex();
        // Each piece is indexed while it is still in the cache.
        constexpr size_t kPiece = size_t(1) << 20;
        size_t done = 0, indexed = 0;
        while (done < size) {
            const ssize_t n =
                ::read(fd.get(), text.data_ + done, std::min<uint64_t>(kPiece, size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw Error(msg::cannotOpenFile(path));
            if (n == 0)
                break; // the file shrank while it was read
            done += static_cast<size_t>(n);
            text.size_ = done;
            indexed = text.indexBytes(indexed, done, done == size);
        }
        text.size_ = done;
        text.indexBytes(indexed, done, true);
        text.finishIndex();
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
    text.starts_.reserve(bytes.size() / 64 + 16);
    text.startIndex();
    text.indexBytes(0, text.size_, true);
    text.finishIndex();
    return text;
}

void DataText::startIndex()
{
    starts_.clear();
    wraps_.clear();
    wrapAt_ = uint64_t(1) << 32;
    starts_.push_back(0);
}

inline void DataText::pushLineStart(size_t offset)
{
    if (offset >= wrapAt_) [[unlikely]] {
        while (offset >= wrapAt_) {
            wraps_.push_back(static_cast<uint32_t>(starts_.size()));
            wrapAt_ += uint64_t(1) << 32;
        }
    }
    if (starts_.size() == UINT32_MAX) [[unlikely]]
        throw std::length_error("too many lines");
    starts_.push_back(static_cast<uint32_t>(offset));
}

size_t DataText::indexBytes(size_t from, size_t to, bool final)
{
    const char* const begin = data_;
    // A CR at the end of what has been read so far waits for the next byte.
    if (!final && to > from && begin[to - 1] == '\r')
        --to;
    // A line ends at every LF, and at every CR that no LF follows.
    auto lineEnd = [&](size_t i) {
        if (begin[i] == '\n' || i + 1 == size_ || begin[i + 1] != '\n')
            pushLineStart(i + 1);
    };
    size_t i = from;
#if defined(__SSE2__)
    // Sixteen bytes at a time: most of a text holds neither CR nor LF.
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    for (; i + 16 <= to; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + i));
        auto mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr))));
        while (mask != 0) {
            lineEnd(i + static_cast<size_t>(__builtin_ctz(mask)));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < to; ++i) {
        if (begin[i] == '\n' || begin[i] == '\r')
            lineEnd(i);
    }
    return to;
}

void DataText::finishIndex()
{
    lineCount_ = starts_.size() - (lineStart(starts_.size() - 1) == size_ ? 1 : 0);
}

uint64_t DataText::lineStart(size_t i) const
{
    uint64_t high = 0;
    if (!wraps_.empty())
        high =
            uint64_t(std::upper_bound(wraps_.begin(), wraps_.end(), uint32_t(i)) - wraps_.begin());
    return (high << 32) | starts_[i];
}

std::string_view DataText::line(size_t i) const
{
    const uint64_t start = lineStart(i);
    uint64_t end = size_;
    if (i + 1 < starts_.size()) {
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

// SPDX-License-Identifier: Apache-2.0
#include "data/DataText.h"

#include "os/Memory.h"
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
        constexpr auto kRelaxed = std::memory_order_relaxed;
        data_ = std::exchange(other.data_, nullptr);
        size_.store(other.size_.exchange(0, kRelaxed), kRelaxed);
        mapped_ = std::exchange(other.mapped_, 0);
        lineCount_.store(other.lineCount_.exchange(0, kRelaxed), kRelaxed);
        longest_.store(other.longest_.exchange(0, kRelaxed), kRelaxed);
        complete_.store(other.complete_.exchange(false, kRelaxed), kRelaxed);
        starts_ = std::move(other.starts_);
        wraps_ = std::move(other.wraps_);
        wrapAt_ = other.wrapAt_;
        lastStart_ = other.lastStart_;
        longestSoFar_ = other.longestSoFar_;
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
    longest_ = 0;
    complete_ = false;
    starts_ = BlockArray<uint32_t>();
    wraps_ = BlockArray<uint32_t>();
}

DataText DataText::load(const std::string& path, uint64_t memoryAvailable)
{
    DataText text;
    ReadOptions options;
    options.memoryAvailable = memoryAvailable;
    text.read(path, options);
    return text;
}

void DataText::read(const std::string& path, const ReadOptions& options)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        throw Error(msg::cannotOpenFile(path));
    const auto size = static_cast<uint64_t>(st.st_size);
    const uint64_t memoryAvailable =
        options.memoryAvailable != 0 ? options.memoryAvailable : systemMemoryAvailable();
    // The text itself and some room for its line index.
    if (memoryAvailable != 0 && size + size / 16 > memoryAvailable)
        throw Error(msg::notEnoughMemory(path, size));

    try {
        allocate(static_cast<size_t>(size));
        // The system clears every new page before the read can fill it; for
        // a large file a second thread has the pages made ahead of the read.
        // It touches no byte: the read may already have filled a page.
        std::thread prefault;
        std::atomic<bool> stopPrefault{false};
#ifdef MADV_POPULATE_WRITE
        if (size >= kPrefaultFrom) {
            prefault = std::thread([base = data_, size, &stopPrefault] {
                constexpr uint64_t kStep = uint64_t(8) << 20;
                for (uint64_t at = 0; at < size && !stopPrefault.load(std::memory_order_relaxed);
                     at += kStep) {
                    if (::madvise(base + at, std::min(kStep, size - at), MADV_POPULATE_WRITE) != 0)
                        break; // an older system: the read makes the pages itself
                }
            });
        }
#endif
        // A read that stops early (an error, the user) stops the pages too.
        struct Join {
            std::thread& t;
            std::atomic<bool>& stop;
            ~Join()
            {
                stop = true;
                if (t.joinable())
                    t.join();
            }
        } join{prefault, stopPrefault};
        startIndex(static_cast<size_t>(size));
        // Each piece is indexed while it is still in the cache.
        const size_t piece = std::max<size_t>(options.pieceBytes, 1);
        size_t done = 0, indexed = 0;
        while (done < size) {
            const ssize_t n =
                ::read(fd.get(), data_ + done, std::min<uint64_t>(piece, size - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                throw Error(msg::cannotOpenFile(path));
            if (n == 0)
                break; // the file shrank while it was read
            done += static_cast<size_t>(n);
            indexed = indexBytes(indexed, done, done == size);
            if (done == size)
                break;
            size_.store(done, std::memory_order_release);
            publish();
            if (options.progress && !options.progress(done, size))
                return;
        }
        size_.store(done, std::memory_order_release);
        indexBytes(indexed, done, true);
        finishIndex();
        if (options.progress)
            options.progress(done, size);
    } catch (const std::bad_alloc&) {
        throw Error(msg::notEnoughMemory(path, size));
    } catch (const std::length_error&) {
        throw Error(msg::notEnoughMemory(path, size));
    }
}

DataText DataText::fromBytes(std::string_view bytes)
{
    DataText text;
    text.allocate(bytes.size());
    if (!bytes.empty())
        std::memcpy(text.data_, bytes.data(), bytes.size());
    text.size_ = bytes.size();
    text.startIndex(bytes.size());
    text.indexBytes(0, bytes.size(), true);
    text.finishIndex();
    return text;
}

void DataText::startIndex(size_t size)
{
    // At most one line start a byte, and the start of the text.
    starts_ = BlockArray<uint32_t>(size + 2);
    wraps_ = BlockArray<uint32_t>(size_t(uint64_t(size) >> 32) + 1);
    wrapAt_ = uint64_t(1) << 32;
    lastStart_ = 0;
    longestSoFar_ = 0;
    starts_.push(0);
}

inline void DataText::pushLineStart(size_t offset)
{
    if (offset >= wrapAt_) [[unlikely]] {
        while (offset >= wrapAt_) {
            wraps_.push(static_cast<uint32_t>(starts_.size()));
            wrapAt_ += uint64_t(1) << 32;
        }
    }
    // The line that ends here, counting its CR before an LF.
    const size_t length = offset - lastStart_ - 1;
    if (length > longestSoFar_)
        longestSoFar_ = length;
    lastStart_ = offset;
    starts_.push(static_cast<uint32_t>(offset));
}

size_t DataText::indexBytes(size_t from, size_t to, bool final)
{
    const char* const begin = data_;
    // A CR at the end of what has been read so far waits for the next byte.
    if (!final && to > from && begin[to - 1] == '\r')
        --to;
    // A line ends at every LF, and at every CR that no LF follows.
    auto lineEnd = [&](size_t i) {
        if (begin[i] == '\n' || i + 1 == to || begin[i + 1] != '\n')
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
    // Lines are numbered in 32 bits by the views of the text.
    if (starts_.size() > UINT32_MAX) [[unlikely]]
        throw std::length_error("too many lines");
    return to;
}

void DataText::publish()
{
    starts_.publish();
    wraps_.publish();
    longest_.store(longestSoFar_, std::memory_order_relaxed);
    // Every line but the last has its line end: those lines are whole.
    lineCount_.store(starts_.size() - 1, std::memory_order_release);
}

void DataText::finishIndex()
{
    const size_t size = size_.load(std::memory_order_relaxed);
    longestSoFar_ = std::max(longestSoFar_, size - lastStart_);
    starts_.publish();
    wraps_.publish();
    longest_.store(longestSoFar_, std::memory_order_relaxed);
    lineCount_.store(starts_.size() - (lastStart_ == size ? 1 : 0), std::memory_order_release);
    complete_.store(true, std::memory_order_release);
}

uint64_t DataText::lineStart(size_t i) const
{
    uint64_t high = 0;
    const size_t wraps = wraps_.published();
    while (high < wraps && wraps_[size_t(high)] <= i)
        ++high;
    return (high << 32) | starts_[i];
}

std::string_view DataText::line(size_t i) const
{
    const uint64_t start = lineStart(i);
    uint64_t end;
    if (i + 1 < starts_.published()) {
        end = lineStart(i + 1) - 1;
        if (data_[end] == '\n' && end > start && data_[end - 1] == '\r')
            --end;
    } else {
        end = size_.load(std::memory_order_acquire);
    }
    return {data_ + start, static_cast<size_t>(end - start)};
}

bool DataText::endsWithBreak() const
{
    if (!complete())
        return false;
    const size_t size = size_.load(std::memory_order_relaxed);
    return size > 0 && (data_[size - 1] == '\n' || data_[size - 1] == '\r');
}

} // namespace lindrel

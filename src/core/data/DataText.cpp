// SPDX-License-Identifier: Apache-2.0
#include "data/DataText.h"

#include "data/LineEnds.h"
#include "data/ParallelRanges.h"
#include "os/MappedFile.h"
#include "os/Memory.h"
#include "text/Error.h"
#include "text/Messages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace lindrel {
namespace {

// A line start keeps the low 31 bits of its offset; the bit below them says
// whether the line before it ended in CR LF.
constexpr unsigned kOffsetBits = 31;
// An index entry from a line start of findLineStarts(): the offset's low bits
// and the CR LF bit below them.
constexpr uint64_t kEntryMask = (uint64_t(1) << (kOffsetBits + 1)) - 1;

constexpr uint64_t kPrefaultFrom = uint64_t(32) << 20;
// A mapped file from this size on is read ahead of its index, in steps.
constexpr uint64_t kReadAheadFrom = uint64_t(8) << 20;
constexpr uint64_t kReadAheadStep = uint64_t(4) << 20;
// The longest stretch a LocalCopy copies.
constexpr uint64_t kMostCopied = uint64_t(32) << 20;

// The stretch of a text that this thread reads from a copy (LocalCopy).
struct LocalStretch {
    const DataText* text = nullptr;
    uint64_t from = 0;
    uint64_t to = 0;
    const char* bytes = nullptr;
};
thread_local LocalStretch localStretch;

// A thread's room for its copies, in huge pages: the system makes each at
// its first touch in one go, rather than a page fault for every 4 KiB.
thread_local HugePageRoom copyRoom;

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
        own_ = std::exchange(other.own_, nullptr);
        owned_ = std::exchange(other.owned_, 0);
        file_ = std::move(other.file_);
        path_ = std::move(other.path_);
        size_.store(other.size_.exchange(0, kRelaxed), kRelaxed);
        lineCount_.store(other.lineCount_.exchange(0, kRelaxed), kRelaxed);
        longest_.store(other.longest_.exchange(0, kRelaxed), kRelaxed);
        complete_.store(other.complete_.exchange(false, kRelaxed), kRelaxed);
        endsWithBreak_.store(other.endsWithBreak_.exchange(false, kRelaxed), kRelaxed);
        starts_ = std::move(other.starts_);
        wraps_ = std::move(other.wraps_);
        wrapAt_ = other.wrapAt_;
        fixedRecords_ = other.fixedRecords_;
        lastStart_ = other.lastStart_;
        longestSoFar_ = other.longestSoFar_;
        framing_ = other.framing_;
        splitter_ = other.splitter_;
    }
    return *this;
}

void DataText::allocate(size_t size)
{
    release();
    if (size == 0)
        return;
    // Huge pages make the many page faults of a large read far cheaper.
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    ::madvise(p, size, MADV_HUGEPAGE);
#endif
    own_ = static_cast<char*>(p);
    owned_ = size;
    data_ = own_;
}

void DataText::release()
{
    if (own_)
        ::munmap(own_, owned_);
    own_ = nullptr;
    owned_ = 0;
    file_ = MappedFile();
    data_ = nullptr;
    size_ = 0;
    lineCount_ = 0;
    longest_ = 0;
    complete_ = false;
    endsWithBreak_ = false;
    starts_ = BlockArray<uint32_t>();
    wraps_ = BlockArray<uint32_t>();
    fixedRecords_ = 0;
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
    // Bytes appended later are not part of the text.
    const auto size = static_cast<uint64_t>(st.st_size);
    const uint64_t memoryAvailable =
        options.memoryAvailable != 0 ? options.memoryAvailable : systemMemoryAvailable();
    release();
    path_ = path;
    framing_ = options.framing;
    splitter_ = RecordSplitter(framing_);
    try {
        if (options.mapFile)
            file_ = MappedFile::map(fd.get(), size, path);
        if (file_.isMapped()) {
            data_ = file_.data();
            indexMapped(options, memoryAvailable);
        } else {
            readIntoMemory(fd.get(), options, memoryAvailable);
        }
    } catch (const std::bad_alloc&) {
        throw Error(msg::notEnoughMemory(path, size));
    } catch (const std::length_error&) {
        throw Error(msg::notEnoughMemory(path, size));
    }
}

void DataText::checkIndexFits(uint64_t memoryAvailable) const
{
    const uint64_t indexBytes = uint64_t(starts_.size()) * sizeof(uint32_t);
    if (memoryAvailable != 0 && indexBytes > memoryAvailable)
        throw std::length_error("index too large");
}

void DataText::indexMapped(const ReadOptions& options, uint64_t memoryAvailable)
{
    const uint64_t size = file_.size();
    startIndex(static_cast<size_t>(size));
    // For a file of records, which is indexed in one pass, a second thread
    // has the file read and mapped ahead of the index, so that the index
    // meets neither the disk nor a page fault. It stops with the index,
    // however that ends. (Lines are indexed by pieces that map their own.)
    HelperThread ahead;
    if (size >= kReadAheadFrom && framing_.isRecords()) {
        ahead.start([this, size](const std::atomic<bool>& stop) {
            for (uint64_t at = 0; at < size && !stop.load(std::memory_order_relaxed);
                 at += kReadAheadStep) {
                if (!file_.populate(at, at + kReadAheadStep))
                    break;
            }
        });
    }
    const size_t piece = std::max<size_t>(options.pieceBytes, 1);
    if (!framing_.isRecords()) {
        indexLinesInRanges(piece, options.progress, memoryAvailable);
        return;
    }
    // A file cut short while it is indexed ends the load with an error.
    guardMappedReads([&] {
        uint64_t done = 0;
        size_t indexed = 0;
        while (done < size) {
            done = std::min<uint64_t>(size, done + piece);
            indexed = indexBytes(indexed, static_cast<size_t>(done), done == size);
            checkIndexFits(memoryAvailable);
            if (done == size)
                break;
            size_.store(static_cast<size_t>(done), std::memory_order_release);
            publish();
            if (options.progress && !options.progress(done, size))
                return;
        }
        size_.store(static_cast<size_t>(size), std::memory_order_release);
        finishIndex();
        if (options.progress)
            options.progress(size, size);
    });
}

void DataText::indexLinesInRanges(size_t piece, const Progress& progress, uint64_t memoryAvailable)
{
    // The whole file is mapped: its pieces are searched for line ends on
    // several threads, each piece's index entries made there too, and the
    // entries join the index in file order, piece by piece, as one pass would
    // have added them. A file cut short while it is indexed ends the load
    // with an error.
    //
    // Each piece is read into its thread's room rather than through the
    // mapping: the index then costs no page of the mapping, and a view of the
    // first lines touches only theirs.
    struct Piece {
        std::vector<uint64_t> starts;
        std::vector<uint32_t> entries;
        size_t longest = 0; // of the lines that start in the piece after a start in it
    };
    const auto size = static_cast<size_t>(file_.size());
    const bool whole = forEachRange<Piece>(
        size, piece,
        [this, size, piece](Piece& part, size_t from, size_t to) {
            // A line end is told by its neighbours: the byte before the piece
            // and the one after it are read too.
            const size_t first = from > 0 ? from - 1 : 0;
            const size_t last = std::min(size, to + 1);
            // The bytes are needed only while the piece is searched: each
            // thread reads all its pieces into the same room.
            char* const bytes = copyRoom.atLeast(piece + 2);
            if (!file_.copyBytes(first, last - first, bytes))
                throw Error(msg::fileChanged(path_));
            part.starts.clear();
            findLineStarts(bytes, last - first, from - first, to - first, part.starts);
            part.entries.resize(part.starts.size());
            part.longest = 0;
            const uint64_t shift = uint64_t(first) << 1;
            uint64_t before = part.starts.empty() ? 0 : (part.starts[0] + shift) >> 1;
            for (size_t k = 0; k < part.starts.size(); ++k) {
                part.starts[k] += shift;
                const uint64_t start = part.starts[k] >> 1;
                part.longest = std::max<size_t>(part.longest, size_t(start - before));
                before = start;
                part.entries[k] = static_cast<uint32_t>(part.starts[k] & kEntryMask);
            }
            // Lengths were taken from start to start: less the line end.
            if (part.longest > 0)
                --part.longest;
        },
        [&](const Piece& part, size_t, size_t to) {
            if (!part.starts.empty() && (part.starts.back() >> 1) >= wrapAt_) [[unlikely]] {
                for (const uint64_t start : part.starts)
                    pushLineStart(static_cast<size_t>(start >> 1), (start & 1) != 0);
            } else if (!part.starts.empty()) {
                const auto first = static_cast<size_t>(part.starts.front() >> 1);
                longestSoFar_ = std::max({longestSoFar_, first - lastStart_ - 1, part.longest});
                lastStart_ = static_cast<size_t>(part.starts.back() >> 1);
                starts_.append(part.entries.data(), part.entries.size());
            }
            // Lines are numbered in 32 bits by the views of the text.
            if (starts_.size() > UINT32_MAX) [[unlikely]]
                throw std::length_error("too many lines");
            checkIndexFits(memoryAvailable);
            // Pieces ahead may have been read before the file was cut: the
            // lines past its new end are lost all the same.
            if (file_.shrunk()) [[unlikely]]
                throw Error(msg::fileChanged(path_));
            if (to == size)
                return true;
            size_.store(to, std::memory_order_release);
            publish();
            return !progress || progress(to, size);
        });
    if (!whole)
        return;
    size_.store(size, std::memory_order_release);
    finishIndex();
    if (progress)
        progress(size, size);
}

void DataText::readIntoMemory(int fd, const ReadOptions& options, uint64_t memoryAvailable)
{
    const std::string& path = path_;
    struct stat st {};
    ::fstat(fd, &st);
    const auto size = static_cast<uint64_t>(st.st_size);
    // The text itself and some room for its line index.
    if (memoryAvailable != 0 && size + size / 16 > memoryAvailable)
        throw Error(msg::notEnoughMemory(path, size));

    allocate(static_cast<size_t>(size));
    // The system clears every new page before the read can fill it; for a
    // large file a second thread has the pages made ahead of the read. It
    // touches no byte: the read may already have filled a page.
    // A read that stops early (an error, the user) stops the pages too.
    HelperThread prefault;
#ifdef MADV_POPULATE_WRITE
    if (size >= kPrefaultFrom) {
        prefault.start([base = own_, size](const std::atomic<bool>& stop) {
            constexpr uint64_t kStep = uint64_t(8) << 20;
            for (uint64_t at = 0; at < size && !stop.load(std::memory_order_relaxed); at += kStep) {
                if (::madvise(base + at, std::min(kStep, size - at), MADV_POPULATE_WRITE) != 0)
                    break; // an older system: the read makes the pages itself
            }
        });
    }
#endif
    startIndex(static_cast<size_t>(size));
    // Each piece is indexed while it is still in the cache.
    const size_t piece = std::max<size_t>(options.pieceBytes, 1);
    size_t done = 0, indexed = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, own_ + done, std::min<uint64_t>(piece, size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Error(msg::cannotOpenFile(path));
        if (n == 0)
            break; // the file shrank while it was read
        done += static_cast<size_t>(n);
        indexed = indexBytes(indexed, done, done == size);
        checkIndexFits(memoryAvailable);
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
}

DataText DataText::fromBytes(std::string_view bytes, const RecordFraming& framing)
{
    DataText text;
    text.framing_ = framing;
    text.splitter_ = RecordSplitter(framing);
    text.allocate(bytes.size());
    if (!bytes.empty())
        std::memcpy(text.own_, bytes.data(), bytes.size());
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
    wraps_ = BlockArray<uint32_t>(size_t(uint64_t(size) >> kOffsetBits) + 1);
    wrapAt_ = uint64_t(1) << kOffsetBits;
    lastStart_ = 0;
    longestSoFar_ = 0;
    fixedRecords_ = 0;
    if (!framing_.isRecords())
        starts_.push(0);
}

inline void DataText::pushRecordStart(size_t offset, size_t length)
{
    if (offset >= wrapAt_) [[unlikely]] {
        while (offset >= wrapAt_) {
            wraps_.push(static_cast<uint32_t>(starts_.size()));
            wrapAt_ += uint64_t(1) << kOffsetBits;
        }
    }
    if (length > longestSoFar_)
        longestSoFar_ = length;
    const auto low = static_cast<uint32_t>(offset & ((uint64_t(1) << kOffsetBits) - 1));
    starts_.push(low << 1);
}

size_t DataText::indexRecords(size_t from, size_t to, bool final)
{
    size_t at = from;
    if (framing_.format == RecordFormat::Fixed) {
        // An F record's place follows from its number: the index holds only
        // the count of records.
        const auto length = static_cast<size_t>(framing_.recordLength);
        const size_t whole = (to - at) / length;
        fixedRecords_ += whole;
        at += whole * length;
        if (whole > 0)
            longestSoFar_ = std::max(longestSoFar_, length);
        // Only the last record may be short.
        if (final && at < to) {
            ++fixedRecords_;
            longestSoFar_ = std::max(longestSoFar_, to - at);
            at = to;
        }
        if (fixedRecords_ > UINT32_MAX) [[unlikely]]
            throw std::length_error("too many records");
        return at;
    }
    at = splitter_.split(std::string_view(data_, to), from, final,
                         [this](uint64_t rdw, uint32_t length) {
                             pushRecordStart(static_cast<size_t>(rdw), length);
                         });
    if (!splitter_.failure().empty()) {
        // The records before a bad descriptor are whole: readers see them.
        size_.store(to, std::memory_order_release);
        publish();
        throw Error(splitter_.failure());
    }
    if (starts_.size() > UINT32_MAX) [[unlikely]]
        throw std::length_error("too many records");
    return at;
}

inline void DataText::pushLineStart(size_t offset, bool afterCrLf)
{
    if (offset >= wrapAt_) [[unlikely]] {
        while (offset >= wrapAt_) {
            wraps_.push(static_cast<uint32_t>(starts_.size()));
            wrapAt_ += uint64_t(1) << kOffsetBits;
        }
    }
    // The line that ends here, counting its CR before an LF.
    const size_t length = offset - lastStart_ - 1;
    if (length > longestSoFar_)
        longestSoFar_ = length;
    lastStart_ = offset;
    const auto low = static_cast<uint32_t>(offset & ((uint64_t(1) << kOffsetBits) - 1));
    starts_.push(low << 1 | uint32_t(afterCrLf));
}

size_t DataText::indexBytes(size_t from, size_t to, bool final)
{
    if (framing_.isRecords())
        return indexRecords(from, to, final);
    // A CR at the end of what has been read so far waits for the next byte.
    if (!final && to > from && data_[to - 1] == '\r')
        --to;
    std::vector<uint64_t> starts;
    findLineStarts(data_, to, from, to, starts);
    for (const uint64_t start : starts)
        pushLineStart(static_cast<size_t>(start >> 1), (start & 1) != 0);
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
    lineCount_.store(indexedRecords(), std::memory_order_release);
}

void DataText::finishIndex()
{
    const size_t size = size_.load(std::memory_order_relaxed);
    if (!framing_.isRecords())
        longestSoFar_ = std::max(longestSoFar_, size - lastStart_);
    starts_.publish();
    wraps_.publish();
    longest_.store(longestSoFar_, std::memory_order_relaxed);
    // An empty last line is not counted; every record is.
    const bool emptyLast = !framing_.isRecords() && lastStart_ == size;
    endsWithBreak_.store(emptyLast && size > 0, std::memory_order_relaxed);
    lineCount_.store(framing_.isRecords() ? indexedRecords() : starts_.size() - (emptyLast ? 1 : 0),
                     std::memory_order_release);
    complete_.store(true, std::memory_order_release);
}

uint64_t DataText::lineStart(size_t i) const
{
    // The number of stretches of 2 GiB below line i's start: the lines from
    // which each applies, searched by halves.
    size_t low = 0, high = wraps_.published();
    while (low < high) {
        const size_t mid = (low + high) / 2;
        if (wraps_[mid] <= i)
            low = mid + 1;
        else
            high = mid;
    }
    return (uint64_t(low) << kOffsetBits) | (starts_[i] >> 1);
}

size_t DataText::indexedRecords() const
{
    if (framing_.format == RecordFormat::Fixed)
        return fixedRecords_;
    // Every line but the last has its line end: those lines are whole. Every
    // record indexed is whole.
    return starts_.size() - (framing_.isRecords() ? 0 : 1);
}

DataText::LocalCopy::LocalCopy(const DataText& text, size_t first, size_t last)
{
    if (!text.file_.isMapped() || localStretch.text != nullptr || first > last)
        return;
    const std::string_view a = text.recordBytes(first), b = text.recordBytes(last);
    const auto from = static_cast<uint64_t>(a.data() - text.data_);
    const auto to = static_cast<uint64_t>(b.data() + b.size() - text.data_);
    if (to <= from || to - from > kMostCopied)
        return;
    char* const bytes = copyRoom.atLeast(static_cast<size_t>(to - from));
    if (!text.file_.copyBytes(from, static_cast<size_t>(to - from), bytes))
        throw Error(msg::fileChanged(text.path_));
    localStretch = {&text, from, to, bytes};
    active_ = true;
}

DataText::LocalCopy::~LocalCopy()
{
    if (active_)
        localStretch = {};
}

const char* DataText::bytesAt(uint64_t start, uint64_t end) const
{
    const LocalStretch& local = localStretch;
    if (local.text == this && start >= local.from && end <= local.to)
        return local.bytes + (start - local.from);
    return data_ + start;
}

std::string_view DataText::line(size_t i) const
{
    if (framing_.isRecords()) [[unlikely]] {
        const std::string_view bytes = recordBytes(i);
        return framing_.hasDescriptors() ? bytes.substr(4) : bytes;
    }
    // The index alone tells where the line ends: its bytes are not read, so
    // that lengths and counts never touch the file's pages.
    const uint64_t start = lineStart(i);
    uint64_t end;
    if (i + 1 < starts_.published())
        end = lineStart(i + 1) - 1 - (starts_[i + 1] & 1);
    else
        end = size_.load(std::memory_order_acquire);
    return {bytesAt(start, end), static_cast<size_t>(end - start)};
}

std::string_view DataText::recordBytes(size_t i) const
{
    if (framing_.format == RecordFormat::Fixed) {
        const uint64_t start = i * framing_.recordLength;
        const uint64_t end = std::min<uint64_t>(start + framing_.recordLength,
                                                size_.load(std::memory_order_acquire));
        return {bytesAt(start, end), static_cast<size_t>(end - start)};
    }
    const uint64_t start = lineStart(i);
    if (!framing_.isRecords())
        return line(i);
    if (framing_.hasDescriptors()) {
        const Descriptor d = readDescriptor(bytesAt(start, start + 4), framing_.littleEndian);
        const size_t length = framing_.lengthOmitsDescriptor ? d.length : d.length - 4u;
        return {bytesAt(start, start + 4 + length), 4 + length};
    }
    const uint64_t end =
        std::min<uint64_t>(start + framing_.recordLength, size_.load(std::memory_order_acquire));
    return {bytesAt(start, end), static_cast<size_t>(end - start)};
}

bool DataText::endsWithBreak() const
{
    return complete() && endsWithBreak_.load(std::memory_order_relaxed);
}

} // namespace lindrel

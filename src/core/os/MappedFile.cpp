// SPDX-License-Identifier: Apache-2.0
#include "os/MappedFile.h"

#include "os/FileRead.h"

#include "text/Error.h"
#include "text/Messages.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <csetjmp>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lindrel {
namespace {

// The mapped files that a guard answers for. The fault handler reads only the
// atomic bounds; the paths are for the message, read after the jump.
constexpr size_t kSlots = 256;
struct Slot {
    std::atomic<bool> used{false};
    std::atomic<uintptr_t> begin{0};
    std::atomic<uintptr_t> end{0};
};
std::array<Slot, kSlots> mappings;
std::mutex pathsMutex;
std::array<std::string, kSlots> paths;

struct Guard {
    sigjmp_buf jump;
    Guard* outer = nullptr;
    int slot = -1;
};
// Initial-exec: the handler must reach it without the dynamic loader's help.
thread_local Guard* currentGuard __attribute__((tls_model("initial-exec"))) = nullptr;

struct sigaction previousHandler;

int slotOf(uintptr_t address)
{
    for (size_t i = 0; i < kSlots; ++i) {
        const Slot& s = mappings[i];
        if (address >= s.begin.load(std::memory_order_acquire) &&
            address < s.end.load(std::memory_order_acquire))
            return int(i);
    }
    return -1;
}

void onBusError(int signal, siginfo_t* info, void* context)
{
    if (Guard* guard = currentGuard) {
        const int slot = slotOf(reinterpret_cast<uintptr_t>(info->si_addr));
        if (slot >= 0) {
            guard->slot = slot;
            siglongjmp(guard->jump, 1);
        }
    }
    // Not ours: what was there before decides.
    if ((previousHandler.sa_flags & SA_SIGINFO) != 0 && previousHandler.sa_sigaction) {
        previousHandler.sa_sigaction(signal, info, context);
    } else if (previousHandler.sa_handler != SIG_DFL && previousHandler.sa_handler != SIG_IGN) {
        previousHandler.sa_handler(signal);
    } else {
        // The faulting read runs again on return and ends the program as if
        // no handler had been installed.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        ::sigaction(SIGBUS, &fallback, nullptr);
    }
}

void installHandler()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_sigaction = onBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGBUS, &action, &previousHandler);
    });
}

int claimSlot(const char* begin, uint64_t size, const std::string& path)
{
    for (size_t i = 0; i < kSlots; ++i) {
        bool expected = false;
        if (mappings[i].used.compare_exchange_strong(expected, true)) {
            {
                const std::lock_guard<std::mutex> lock(pathsMutex);
                paths[i] = path;
            }
            mappings[i].begin.store(reinterpret_cast<uintptr_t>(begin), std::memory_order_release);
            mappings[i].end.store(reinterpret_cast<uintptr_t>(begin) + size,
                                  std::memory_order_release);
            return int(i);
        }
    }
    return -1;
}

void freeSlot(int i)
{
    mappings[size_t(i)].begin.store(0, std::memory_order_release);
    mappings[size_t(i)].end.store(0, std::memory_order_release);
    mappings[size_t(i)].used.store(false, std::memory_order_release);
}

} // namespace

MappedFile::~MappedFile()
{
    release();
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        fd_ = std::exchange(other.fd_, -1);
        slot_ = std::exchange(other.slot_, -1);
    }
    return *this;
}

void MappedFile::release()
{
    if (slot_ >= 0)
        freeSlot(slot_);
    if (data_)
        ::munmap(const_cast<char*>(data_), size_t(size_));
    if (fd_ >= 0)
        ::close(fd_);
    data_ = nullptr;
    size_ = 0;
    fd_ = -1;
    slot_ = -1;
}

MappedFile MappedFile::map(int fd, uint64_t size, const std::string& path)
{
    MappedFile file;
    if (size == 0 || size > SIZE_MAX)
        return file;
    installHandler();
    void* p = ::mmap(nullptr, size_t(size), PROT_READ, MAP_SHARED, fd, 0);
    if (p == MAP_FAILED)
        return file;
    file.data_ = static_cast<const char*>(p);
    file.size_ = size;
    file.slot_ = claimSlot(file.data_, size, path);
    file.fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    // A mapping that no guard could answer for is not used: a file cut short
    // would end the program.
    if (file.slot_ < 0 || file.fd_ < 0) {
        file.release();
        return file;
    }
    // The file is read from start to end once, then visited anywhere.
    ::madvise(p, size_t(size), MADV_SEQUENTIAL);
    return file;
}

bool MappedFile::populate(uint64_t from, uint64_t to) const
{
    if (!data_ || from >= to || from >= size_)
        return true;
    const auto page = uint64_t(::sysconf(_SC_PAGESIZE));
    from -= from % page;
    char* const begin = const_cast<char*>(data_) + from;
    const auto length = size_t(std::min(to, size_) - from);
#ifdef MADV_POPULATE_READ
    if (::madvise(begin, length, MADV_POPULATE_READ) == 0)
        return true;
#endif
    ::madvise(begin, length, MADV_WILLNEED);
    return false;
}

bool MappedFile::copyBytes(uint64_t from, size_t length, char* into) const
{
    if (from > size_ || length > size_ - from)
        return false;
    return readFully(fd_, into, length, from);
}

bool MappedFile::shrunk() const
{
    struct stat st {};
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && uint64_t(st.st_size) < size_;
}

void guardMappedReads(void (*work)(void*), void* context)
{
    tryMappedReads(work, context).take();
}

Expected<void> tryMappedReads(void (*work)(void*), void* context)
{
    installHandler();
    Guard guard;
    guard.outer = currentGuard;
    // Puts the outer guard back on every way out, the fault's included.
    struct Restore {
        Guard& guard;
        ~Restore() { currentGuard = guard.outer; }
    } restore{guard};
    // The signal mask is not saved (that would cost a system call at every
    // guard); the jump leaves SIGBUS blocked, so it is unblocked here.
    if (sigsetjmp(guard.jump, 0) != 0) {
        sigset_t bus;
        sigemptyset(&bus);
        sigaddset(&bus, SIGBUS);
        ::pthread_sigmask(SIG_UNBLOCK, &bus, nullptr);
        std::string path;
        {
            const std::lock_guard<std::mutex> lock(pathsMutex);
            path = paths[size_t(guard.slot)];
        }
        currentGuard = guard.outer;
        return Refusal{msg::fileChanged(path)};
    }
    currentGuard = &guard;
    work(context);
    return {};
}

} // namespace lindrel

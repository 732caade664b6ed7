// SPDX-License-Identifier: Apache-2.0
#include "data/ParallelRanges.h"

#include "os/MappedFile.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

namespace lindrel {
namespace {

// Splits a count of items into ranges, works on them across threads and hands each result to the
// calling thread in order. planRanges fixes the numbers that runRanges follows; there the threads
// draw range numbers from one counter, and results and errors wait in slots until the calling
// thread reaches them. Two process-wide atomics, set through ParallelOverride, replace the usual
// thread count and range length. HelperThread stands apart from the ranges and runs a single task
// beside its owner.
constexpr size_t kMostThreads = 8;
constexpr size_t kMostAsked = 64;
// Ranges a thread may have done ahead of the join.
constexpr size_t kSlotsPerThread = 3;

std::atomic<size_t> forcedThreads{0};
std::atomic<size_t> forcedRangeLength{0};

// The work of one range, its errors caught (a fault on a mapped file among
// them) so that they can wait for their turn.
void guarded(const std::function<void(size_t, size_t, size_t)>& work, size_t slot, size_t from,
             size_t to, std::exception_ptr& error)
{
    try {
        guardMappedReads([&] { work(slot, from, to); });
    } catch (...) {
        error = std::current_exception();
    }
}

} // namespace

size_t workerThreads()
{
    // An override wins over the environment and is not held to either limit.
    if (const size_t forced = forcedThreads.load(std::memory_order_relaxed))
        return forced;
    if (const char* asked = std::getenv("LINDREL_THREADS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(asked, &end, 10);
        // Text after the digits rejects the whole value: "4x" leaves `end` at the "x", so the
        // hardware decides. A number too large for strtoul comes back as its maximum and fails the
        // upper bound.
        if (end != asked && *end == '\0' && n >= 1 && n <= kMostAsked)
            return n;
    }
    const size_t hardware = std::thread::hardware_concurrency();
    // hardware_concurrency may answer 0 when the count is unknown; the clamp makes that 1.
    return std::clamp<size_t>(hardware, 1, kMostThreads);
}

ParallelOverride::ParallelOverride(size_t threads, size_t rangeLength)
{
    forcedThreads.store(threads, std::memory_order_relaxed);
    forcedRangeLength.store(rangeLength, std::memory_order_relaxed);
}

ParallelOverride::~ParallelOverride()
{
    // Goes back to 0, not to the values found at construction, so an inner override would also end
    // an outer one.
    forcedThreads.store(0, std::memory_order_relaxed);
    forcedRangeLength.store(0, std::memory_order_relaxed);
}

RangePlan planRanges(size_t count, size_t rangeLength)
{
    RangePlan plan;
    plan.count = count;
    const size_t forced = forcedRangeLength.load(std::memory_order_relaxed);
    // The lower bound of 1 keeps the divisions below from dividing by zero.
    plan.rangeLength = std::max<size_t>(forced != 0 ? forced : rangeLength, 1);
    // Rounds up without adding to `count` first, which could overflow: 10 items in ranges of 4
    // give 2 + 1 = 3 ranges.
    plan.ranges = count / plan.rangeLength + (count % plan.rangeLength != 0);
    // No more threads than ranges. An empty run still gets an upper bound of 1, since std::clamp
    // needs its bounds in order.
    plan.threads = std::clamp<size_t>(workerThreads(), 1, std::max<size_t>(plan.ranges, 1));
    plan.slots = plan.threads == 1 ? 1 : plan.threads * kSlotsPerThread;
    return plan;
}

bool runRanges(const RangePlan& plan, const std::function<void(size_t, size_t, size_t)>& work,
               const std::function<bool(size_t, size_t, size_t)>& join)
{
    // The last range is cut at the count: with 10 items in ranges of 4, range 2 is [8, 10).
    auto bounds = [&plan](size_t r) {
        const size_t from = r * plan.rangeLength;
        return std::pair{from, std::min(plan.count, from + plan.rangeLength)};
    };
    auto joined = [&](size_t slot, size_t from, size_t to) {
        bool goOn = true;
        guardMappedReads([&] { goOn = join(slot, from, to); });
        return goOn;
    };
    if (plan.threads <= 1) {
        for (size_t r = 0; r < plan.ranges; ++r) {
            const auto range = bounds(r);
            const size_t from = range.first, to = range.second;
            // Errors need no storing here: every earlier range is already joined, so a throw
            // leaves in the right order.
            guardMappedReads([&] { work(0, from, to); });
            if (!joined(0, from, to))
                return false;
        }
        return true;
    }

    // What the threads share, under `mutex`.
    std::mutex mutex;
    std::condition_variable changed;
    size_t next = 0;     // the first range nobody has taken
    size_t joinedTo = 0; // the ranges joined so far
    bool stop = false;
    std::vector<char> done(plan.slots, 0);
    std::vector<std::exception_ptr> errors(plan.slots);
    // A range may be taken once its slot is free: its slot's last range has
    // been joined.
    auto mayTake = [&] { return next < plan.ranges && next < joinedTo + plan.slots; };
    // Called with the lock held and returns with it held. The range is claimed before unlocking,
    // so no two threads get the same one, and the work itself runs unlocked.
    auto workOn = [&](std::unique_lock<std::mutex>& lock) {
        const size_t r = next++;
        const size_t slot = r % plan.slots;
        lock.unlock();
        const auto range = bounds(r);
        std::exception_ptr error;
        guarded(work, slot, range.first, range.second, error);
        lock.lock();
        errors[slot] = std::move(error);
        done[slot] = 1;
        changed.notify_all();
    };

    std::vector<std::thread> threads;
    // However the run ends, the threads stop first.
    struct StopAll {
        // Declared after the state it refers to, so it is destroyed first and no thread outlives
        // the mutex or the slots. It also joins the threads already started if creating a later
        // one throws.
        std::mutex& mutex;
        std::condition_variable& changed;
        bool& stop;
        std::vector<std::thread>& threads;
        ~StopAll()
        {
            {
                const std::lock_guard<std::mutex> lock(mutex);
                // Set under the mutex so that a thread between testing its condition and going to
                // sleep cannot miss it.
                stop = true;
            }
            changed.notify_all();
            for (std::thread& t : threads)
                t.join();
        }
    } stopAll{mutex, changed, stop, threads};
    threads.reserve(plan.threads - 1);
    for (size_t t = 1; t < plan.threads; ++t) {
        threads.emplace_back([&] {
            std::unique_lock<std::mutex> lock(mutex);
            for (;;) {
                changed.wait(lock, [&] { return stop || next >= plan.ranges || mayTake(); });
                if (stop || next >= plan.ranges)
                    return;
                workOn(lock);
            }
        });
    }

    for (size_t r = 0; r < plan.ranges; ++r) {
        const size_t slot = r % plan.slots;
        std::exception_ptr error;
        {
            std::unique_lock<std::mutex> lock(mutex);
            // The calling thread works too while its next range is not done.
            while (!done[slot]) {
                // Waiting cannot deadlock: if range r were still untaken, mayTake would be true,
                // because r equals joinedTo. When it is false, another thread has r and will
                // notify.
                if (mayTake())
                    workOn(lock);
                else
                    changed.wait(lock);
            }
            // Cleared before the join frees the slot, so a later range's result is not mistaken
            // for this one.
            done[slot] = 0;
            error = std::move(errors[slot]);
        }
        // Thrown outside the lock, because StopAll locks the same mutex while unwinding.
        if (error)
            std::rethrow_exception(error);
        const auto range = bounds(r);
        if (!joined(slot, range.first, range.second))
            return false;
        {
            const std::lock_guard<std::mutex> lock(mutex);
            // Moves only after the join has finished with the slot; moving it earlier would let
            // range r + plan.slots overwrite the result being read.
            joinedTo = r + 1;
        }
        changed.notify_all();
    }
    return true;
}

void HelperThread::start(std::function<void(const std::atomic<bool>& stop)> work)
{
    // Assigning to a std::thread that is still joinable ends the program, hence one start a
    // helper. An exception leaving the thread's function would do the same, so all are caught
    // inside.
    thread_ = std::thread([this, work = std::move(work)] {
        try {
            guardMappedReads([&] { work(stop_); });
        } catch (...) { // NOLINT(bugprone-empty-catch): help that fails is left undone
        }
    });
}

HelperThread::~HelperThread()
{
    stop_.store(true, std::memory_order_relaxed);
    // A helper that was never started has nothing to join.
    if (thread_.joinable())
        thread_.join();
}

} // namespace lindrel

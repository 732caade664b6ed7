// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace lindrel {

// The number of threads that the core's work over a file uses: the value of
// the environment variable LINDREL_THREADS when it is a whole number from 1
// to 64, else the threads the hardware runs at once, at most 8. This is the
// one place that decides it.
size_t workerThreads();

// Forces the thread count and the length of every range (in the work's own
// units: bytes, lines) while it lives, so that tests can put range ends
// wherever they like. 0 keeps the usual choice. Not nested; one at a time.
class ParallelOverride {
  public:
    explicit ParallelOverride(size_t threads, size_t rangeLength = 0);
    ~ParallelOverride();
    ParallelOverride(const ParallelOverride&) = delete;
    ParallelOverride& operator=(const ParallelOverride&) = delete;
};

// How a run splits [0, count): ranges of `rangeLength` items (the last one
// shorter), worked on by `threads` threads, each range's result held in one of
// `slots` places until it is joined.
struct RangePlan {
    size_t count = 0;
    size_t rangeLength = 1;
    size_t ranges = 0;
    size_t threads = 1;
    size_t slots = 1;
};
// The plan for `count` items in ranges of `rangeLength` (at least 1), under the
// thread count and any override.
RangePlan planRanges(size_t count, size_t rangeLength);

// Runs work(slot, from, to) for every range of the plan on up to
// plan.threads threads (the calling one among them), and join(slot, from, to)
// on the calling thread for each range in file order once its work is done.
// Range r works in slot r % plan.slots: its result lives there until it is
// joined, and the work of a later range may find the slot as that join left
// it. Only a few ranges a thread are worked on ahead of the join.
//
// A join that answers false stops the run (later ranges are dropped) and
// run() answers false; else it answers true. An exception that the work of a
// range throws is thrown again by run() when that range's turn to be joined
// comes, after every earlier range has been joined: the first error in file
// order wins, as it would in one pass. A join that throws stops the run too.
// Every read of a mapped file is guarded (os/MappedFile.h) on every thread.
// With one thread, or one range, nothing is started: work and join simply
// take turns.
bool runRanges(const RangePlan& plan, const std::function<void(size_t, size_t, size_t)>& work,
               const std::function<bool(size_t, size_t, size_t)>& join);

// runRanges with a result of type Part a slot: work(part, from, to) fills it,
// join(part, from, to) takes it in file order. Parts are reused: the work
// clears what it needs cleared.
template <typename Part, typename Work, typename Join>
bool forEachRange(size_t count, size_t rangeLength, Work&& work, Join&& join)
{
    const RangePlan plan = planRanges(count, rangeLength);
    std::vector<Part> parts(plan.slots);
    return runRanges(
        plan, [&](size_t slot, size_t from, size_t to) { work(parts[slot], from, to); },
        [&](size_t slot, size_t from, size_t to) -> bool { return join(parts[slot], from, to); });
}

// One piece of help beside a pass over a file that runs on the calling
// thread: reading the file ahead of it, making the pages that it will fill.
// The help runs on a thread of its own from start() until the helper goes;
// then, however the pass ended (done, stopped by its listener, an error),
// `stop` turns true and the thread is joined. The work looks at `stop` between
// its steps. Help is never needed for the result: an error of the work (a
// mapped file cut short among them) ends it quietly, and the pass does without.
class HelperThread final {
  public:
    HelperThread() = default;
    ~HelperThread();
    HelperThread(const HelperThread&) = delete;
    HelperThread& operator=(const HelperThread&) = delete;

    // Starts work(stop) on the helper's thread; once a helper.
    void start(std::function<void(const std::atomic<bool>& stop)> work);

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
#pragma once

#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>

namespace lindrel {

// How a long operation of the core (reading a file, classifying, checking,
// sorting, searching, ranking layouts, writing a workbook) tells whoever waits
// for it how far it has come, and learns that it should stop: the core's side
// of a QPromise's progress value and isCanceled(), without Qt.
//
// The operation calls it now and then with `done` of `total`, in its own units
// (bytes, lines, percent); each operation's comment says which and how often.
// The listener answers true to let it go on, false to stop it: the operation
// then ends soon, and its comment says what it hands back. An empty Progress
// hears nothing and never stops anything. The listener runs on the operation's
// thread; one that cancels from another thread reads a flag there.
class Progress {
  public:
    Progress() = default;
    // Any callable as bool(uint64_t done, uint64_t total), a lambda included.
    // (No C++20 constraint here: Qt's moc reads this header and cannot parse
    // one.)
    template <typename Listener, typename = std::enable_if_t<
                                     !std::is_same_v<std::decay_t<Listener>, Progress> &&
                                     std::is_invocable_r_v<bool, Listener&, uint64_t, uint64_t>>>
    Progress(Listener listener) : listener_(std::move(listener))
    {
    }

    // Reports `done` of `total`; true when the operation is to go on.
    bool operator()(uint64_t done, uint64_t total) const
    {
        return !listener_ || listener_(done, total);
    }
    // True when someone listens: an operation may skip the work of a report
    // that nobody would hear.
    explicit operator bool() const { return static_cast<bool>(listener_); }

  private:
    std::function<bool(uint64_t, uint64_t)> listener_;
};

} // namespace lindrel

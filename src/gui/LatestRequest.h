// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "os/Progress.h"

#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace lindrel {

// Background work of which only the latest request counts, such as the
// records table's sort and search while the user clicks and types: a new
// request stops the one still running, whose result is dropped. It runs on Qt
// Concurrent's thread pool as the window's Job does, but quietly: no busy
// pointer, no caption, and the window's other work goes on meanwhile.
//
// The work gets the core's Progress to report its share done and to learn
// that it should stop; it answers its result, or nothing when it stopped.
// A result arrives in `deliver`, on the UI thread.
template <typename Result> class LatestRequest {
  public:
    using Work = std::function<std::optional<Result>(const Progress&)>;

    LatestRequest(QObject* owner, std::function<void(Result)> deliver)
        : watcher_(new QFutureWatcher<std::shared_ptr<Result>>(owner)), deliver_(std::move(deliver))
    {
        QObject::connect(watcher_, &QFutureWatcherBase::finished, owner, [this] { finish(); });
    }
    LatestRequest(const LatestRequest&) = delete;
    LatestRequest& operator=(const LatestRequest&) = delete;
    ~LatestRequest() { stop(); }

    // Stops the running request, then starts `work`.
    void start(Work work)
    {
        stop();
        cancel_ = std::make_shared<std::atomic<bool>>(false);
        progress_ = std::make_shared<std::atomic<int>>(0);
        pending_ = true;
        watcher_->setFuture(QtConcurrent::run([work = std::move(work), cancel = cancel_,
                                               progress = progress_]() -> std::shared_ptr<Result> {
            const Progress report = [&cancel, &progress](uint64_t done, uint64_t total) {
                if (total > 0)
                    *progress = int(done * 100 / total);
                return !cancel->load(std::memory_order_relaxed);
            };
            std::optional<Result> result = work(report);
            return result ? std::make_shared<Result>(std::move(*result)) : nullptr;
        }));
    }

    // Stops the running request and waits for its work to end; its result is
    // dropped.
    void stop()
    {
        if (cancel_)
            *cancel_ = true;
        watcher_->waitForFinished();
        pending_ = false;
    }

    // True from start() until the result is delivered or the request stopped.
    bool pending() const { return pending_; }
    // The share of the running work done, 0 to 100, as it reports it.
    int progress() const { return progress_ ? progress_->load() : 0; }

  private:
    void finish()
    {
        // A stopped request's end arrives too, after a newer one may have
        // started: only the running request's own end counts.
        if (!pending_ || !watcher_->future().isFinished())
            return;
        pending_ = false;
        std::shared_ptr<Result> result = watcher_->result();
        if (result)
            deliver_(std::move(*result));
    }

    QFutureWatcher<std::shared_ptr<Result>>* watcher_;
    std::function<void(Result)> deliver_;
    std::shared_ptr<std::atomic<bool>> cancel_;
    std::shared_ptr<std::atomic<int>> progress_;
    bool pending_ = false;
};

} // namespace lindrel

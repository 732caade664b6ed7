// SPDX-License-Identifier: Apache-2.0
#include "BackgroundRunner.h"

#include "Dialogs.h"
#include "ErrorGuard.h"
#include "os/MappedFile.h"

#include <QApplication>
#include <QShortcut>
#include <QThreadPool>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace lindrel {
namespace {

// Progress travels as a value of 1 (started) to kScale + 1 (done): the first
// report is never 0, which Qt would drop, so the first lines show at once.
constexpr int kScale = 1'000'000;

int percentOf(int value)
{
    // Undoes the offset of 1: a value of 500,001 gives 50, and both 0 (nothing reported yet) and 1
    // give 0.
    return std::clamp((value - 1) / (kScale / 100), 0, 100);
}

} // namespace

void BackgroundRunner::Control::progress(uint64_t done, uint64_t total)
{
    // Capped at the total, so the value stays within the promise's range: 1 of 4 gives 250,000,
    // sent as 250,001.
    const uint64_t part = total == 0 ? kScale : std::min<uint64_t>(done, total) * kScale / total;
    promise_.setProgressValue(1 + int(part));
}

Progress BackgroundRunner::Control::asProgress()
{
    // The function points at this Control, which lives only while the work runs, so the work must
    // not keep it for later.
    return [this](uint64_t done, uint64_t total) {
        progress(done, total);
        return !cancelled();
    };
}

BackgroundRunner::BackgroundRunner(QWidget* window) : window_(window) {}

BackgroundRunner::~BackgroundRunner()
{
    halt(false);
}

int BackgroundRunner::progress() const
{
    return running_ ? percentOf(future_.progressValue()) : 0;
}

bool BackgroundRunner::start(const Busy& busy, Work work, std::function<void()> progressed,
                             std::function<void(Outcome)> finished)
{
    if (running_)
        return false;
    launch(&busy, std::move(work), std::move(progressed), std::move(finished));
    return true;
}

void BackgroundRunner::cancel()
{
    // Only raises the flag that the work polls; running_ stays true until end() is called.
    if (running_)
        future_.cancel();
}

void BackgroundRunner::stop()
{
    halt(true);
}

QFuture<void> BackgroundRunner::runOnPool(Work work, std::shared_ptr<std::exception_ptr> error)
{
    // Exceptions are kept in the shared pointer and not in the future, whose waitForFinished()
    // would throw them again inside halt().
    return QtConcurrent::run(
        QThreadPool::globalInstance(),
        [](QPromise<void>& promise, const Work& task,
           const std::shared_ptr<std::exception_ptr>& caught) {
            promise.setProgressRange(0, kScale + 1);
            Control control(promise);
            try {
                // A data file cut short underneath ends the work with an error.
                guardMappedReads([&] { task(control); });
            } catch (...) {
                *caught = std::current_exception();
            }
        },
        std::move(work), std::move(error));
}

void BackgroundRunner::launch(const Busy* busy, Work work, std::function<void()> progressed,
                              std::function<void(Outcome)> finished)
{
    running_ = true;
    // Copied, so the caller's Busy need not outlive the call. An empty busy_ marks a quiet run,
    // for which the status, caption, pointer and signals are left alone.
    busy_ = busy ? std::optional<Busy>(*busy) : std::nullopt;
    progressed_ = std::move(progressed);
    finished_ = std::move(finished);
    shownPercent_ = -1;
    error_ = std::make_shared<std::exception_ptr>();
    if (busy_) {
        showBusy();
        emit runningChanged(true);
        // Shows 0% before the pool has begun the work; shownPercent_ of -1 lets this first text
        // through.
        showProgress(1);
    }

    future_ = runOnPool(std::move(work), error_);
    watcher_ = new QFutureWatcher<void>(this);
    connect(watcher_, &QFutureWatcher<void>::progressValueChanged, this,
            &BackgroundRunner::showProgress);
    connect(watcher_, &QFutureWatcher<void>::finished, this, &BackgroundRunner::end);
    // Comes after the connections, or the end of a very short run could be missed.
    watcher_->setFuture(future_);
}

void BackgroundRunner::showBusy()
{
    // Override cursors stack up, so each call here needs the one restoreOverrideCursor() in
    // putBackBusy().
    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (window_ && !busy_->caption.isEmpty()) {
        oldCaption_ = window_->windowTitle();
        window_->setWindowTitle(busy_->caption);
    }
    if (window_ && busy_->cancellable) {
        cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
        cancelShortcut_->setContext(Qt::WindowShortcut);
        connect(cancelShortcut_, &QShortcut::activated, this, &BackgroundRunner::cancel);
    }
}

void BackgroundRunner::putBackBusy(bool caption)
{
    if (caption && window_ && !busy_->caption.isEmpty())
        window_->setWindowTitle(oldCaption_);
    QApplication::restoreOverrideCursor();
    // The shortcut is the window's child. If the window has already deleted it, the QPointer is
    // null and this does nothing.
    delete cancelShortcut_;
    cancelShortcut_ = nullptr;
}

void BackgroundRunner::showProgress(int value)
{
    const int percent = percentOf(value);
    // Many reports fall within one percent; the status text is sent only when the whole number
    // changes.
    if (busy_ && percent != shownPercent_) {
        shownPercent_ = percent;
        emit statusChanged(busy_->statusPrefix + QLatin1Char(' ') + QString::number(percent) +
                           QLatin1Char('%'));
    }
    // A value of 1 means nothing is done yet, so the owner is not called for it.
    if (value > 1 && progressed_)
        guarded(window_, [&] { progressed_(); });
}

void BackgroundRunner::end()
{
    // Cancelling wins over an error: work that throws after being cancelled ends as Cancelled and
    // shows no error box.
    const Outcome outcome = future_.isCanceled() ? Outcome::Cancelled
                            : *error_            ? Outcome::Failed
                                                 : Outcome::Done;
    // Read before the owner is called, because a run started from there replaces error_.
    std::optional<QString> message;
    if (outcome == Outcome::Failed) {
        try {
            std::rethrow_exception(*error_);
        } catch (const std::exception& e) {
            message = errorMessage(e);
        } catch (...) {
            message = QString();
        }
    }

    watcher_->disconnect(this);
    // This runs from the watcher's own finished signal, so the watcher cannot be deleted on the
    // spot.
    watcher_->deleteLater();
    watcher_ = nullptr;
    // Must be false before finished() is called, or a start() from there would be refused.
    running_ = false;
    if (busy_) {
        putBackBusy(true);
        emit statusChanged(QString());
        emit runningChanged(false);
    }

    // The owner may start the next work from here.
    const std::function<void(Outcome)> finished = std::move(finished_);
    // Cleared before the call; clearing afterwards would wipe the functions of a run that
    // finished() has just launched.
    finished_ = nullptr;
    progressed_ = nullptr;
    guarded(window_, [&] { finished(outcome); });
    if (message)
        showError(window_, *message);
}

void BackgroundRunner::halt(bool announce)
{
    if (!running_)
        return;
    // Deleted with its watcher, the run's late signals never arrive.
    delete watcher_;
    watcher_ = nullptr;
    future_.cancel();
    // Blocks the calling thread until the work has ended, so work that seldom checks for
    // cancellation holds up the UI. After it, the work no longer uses anything its owner lent it.
    future_.waitForFinished();
    running_ = false;
    finished_ = nullptr;
    progressed_ = nullptr;
    if (!busy_)
        return;
    // A window going away takes no new caption.
    putBackBusy(announce);
    if (announce) {
        emit statusChanged(QString());
        emit runningChanged(false);
    }
}

} // namespace lindrel

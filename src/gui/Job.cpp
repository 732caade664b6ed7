// SPDX-License-Identifier: Apache-2.0
#include "Job.h"

#include "Dialogs.h"
#include "ErrorGuard.h"
#include "os/MappedFile.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace lindrel {
namespace {

// Progress travels as a value of 1 (started) to kScale + 1 (done): the first
// report is never 0, which Qt would drop, so the first lines show at once.
constexpr int kScale = 1'000'000;

} // namespace

void Job::Control::progress(uint64_t done, uint64_t total)
{
    // A total of 0 counts as done, and `done` beyond `total` is held at the total. For 50 of 200,
    // `part` is 250000 and 250001 is sent, which showProgress() turns into 25%.
    const uint64_t part = total == 0 ? kScale : std::min<uint64_t>(done, total) * kScale / total;
    promise_.setProgressValue(1 + int(part));
}

// The returned function refers to this Control, so it must not be kept after the work returns.
Progress Job::Control::asProgress()
{
    return [this](uint64_t done, uint64_t total) {
        progress(done, total);
        return !cancelled();
    };
}

Job::Job(QWidget* window) : window_(window)
{
    connect(&watcher_, &QFutureWatcher<void>::progressValueChanged, this, &Job::showProgress);
    connect(&watcher_, &QFutureWatcher<void>::finished, this, &Job::end);
}

Job::~Job()
{
    if (!running_)
        return;
    // Disconnected first, so that end() cannot run on a job being destroyed. Cancelling only sets
    // a flag, so the wait lasts until the work notices it or completes.
    watcher_.disconnect(this);
    future_.cancel();
    future_.waitForFinished();
    delete cancelShortcut_;
    QApplication::restoreOverrideCursor();
}

bool Job::start(const Busy& busy, Work work, std::function<void()> progressed,
                std::function<void(Outcome)> finished)
{
    if (running_)
        return false;
    running_ = true;
    busy_ = busy;
    progressed_ = std::move(progressed);
    finished_ = std::move(finished);
    // No percentage equals -1, so the showProgress(1) below always announces 0%.
    shownPercent_ = -1;
    error_ = std::make_shared<std::exception_ptr>();

    QApplication::setOverrideCursor(Qt::BusyCursor);
    if (window_ && !busy_.caption.isEmpty()) {
        oldCaption_ = window_->windowTitle();
        window_->setWindowTitle(busy_.caption);
    }
    if (window_ && busy_.cancellable) {
        cancelShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), window_);
        cancelShortcut_->setContext(Qt::WindowShortcut);
        connect(cancelShortcut_, &QShortcut::activated, this, &Job::cancel);
    }
    emit runningChanged(true);
    showProgress(1);

    future_ = QtConcurrent::run(
        QThreadPool::globalInstance(),
        [](QPromise<void>& promise, const Work& task,
           const std::shared_ptr<std::exception_ptr>& error) {
            promise.setProgressRange(0, kScale + 1);
            Control control(promise);
            // The exception is kept in `error` and not in the future, whose waitForFinished()
            // would throw it again in the destructor.
            try {
                // A data file cut short underneath ends the work with an error.
                guardMappedReads([&] { task(control); });
            } catch (...) {
                *error = std::current_exception();
            }
        },
        std::move(work), error_);
    watcher_.setFuture(future_);
    return true;
}

void Job::cancel()
{
    if (running_)
        future_.cancel();
}

void Job::showProgress(int value)
{
    const int percent = std::clamp((value - 1) / (kScale / 100), 0, 100);
    if (percent != shownPercent_) {
        shownPercent_ = percent;
        emit statusChanged(busy_.statusPrefix + QLatin1Char(' ') + QString::number(percent) +
                           QLatin1Char('%'));
    }
    // The value 1 comes from start() itself, before the work is launched, so there is nothing to
    // tell the owner yet.
    if (value > 1 && progressed_)
        guarded(window_, [&] { progressed_(); });
}

void Job::end()
{
    // Cancelling wins over an error: what the work throws after the user cancelled is not shown.
    const Outcome outcome = future_.isCanceled() ? Outcome::Cancelled
                            : *error_            ? Outcome::Failed
                                                 : Outcome::Done;
    // The message is taken out now, because `finished` may start another job, which replaces
    // `error_`.
    std::optional<QString> message;
    if (outcome == Outcome::Failed) {
        try {
            std::rethrow_exception(*error_);
        } catch (const std::exception& e) {
            message = errorMessage(e);
        } catch (...) {
            // What is not a std::exception has no text, yet the error box still shows, since
            // `message` is set.
            message = QString();
        }
    }

    if (window_ && !busy_.caption.isEmpty())
        window_->setWindowTitle(oldCaption_);
    QApplication::restoreOverrideCursor();
    delete cancelShortcut_;
    cancelShortcut_ = nullptr;
    // Cleared before the signals and the callback, since start() refuses while it is set.
    running_ = false;
    emit statusChanged(QString());
    emit runningChanged(false);

    // The owner may start the next job from here.
    const std::function<void(Outcome)> finished = std::move(finished_);
    // Dropped before the callback runs; afterwards this could wipe out the function of a job
    // started there.
    progressed_ = nullptr;
    guarded(window_, [&] { finished(outcome); });
    if (message)
        showError(window_, *message);
}

} // namespace lindrel

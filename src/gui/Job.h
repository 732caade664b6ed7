// SPDX-License-Identifier: Apache-2.0
#pragma once

#include "os/Progress.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QShortcut>
#include <QString>
#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lindrel {

// Long work off the UI thread, on Qt Concurrent's thread pool. Loading a data
// file, the record filter, Validate Data, Check All Lines, Suggest Layout and
// the exports run through it, so that every long task shows progress, cancels
// and ends alike.
//
// One job runs at a time. While it runs the window shows the job's caption and
// the busy pointer, the status bar shows its progress, and Esc cancels it
// (when it can be cancelled); the window stays alive (nothing here spins the
// event loop). Every way out puts
// caption, pointer and status bar back before the job's end is handed to its
// owner, on the UI thread.
class Job : public QObject {
    Q_OBJECT
  public:
    enum class Outcome { Done, Cancelled, Failed };

    // What the work sees on its thread.
    class Control {
      public:
        explicit Control(QPromise<void>& promise) : promise_(promise) {}
        // True once the user has cancelled: the work should stop soon.
        bool cancelled() const { return promise_.isCanceled(); }
        // The work is `done` of `total` along.
        void progress(uint64_t done, uint64_t total);
        // For the core's passes: reports their progress, answers whether to
        // go on.
        Progress asProgress();

      private:
        QPromise<void>& promise_;
    };

    struct Busy {
        QString caption;         // the window's caption meanwhile; empty: unchanged
        QString statusPrefix;    // the status bar reads "<prefix> <n>%"
        bool cancellable = true; // whether Esc cancels it
    };
    using Work = std::function<void(Control&)>;

    explicit Job(QWidget* window);
    // Cancels a running job and waits for its work to stop; its end is not
    // handed on.
    ~Job() override;

    bool running() const { return running_; }
    // Starts `work` on the pool; refused (false) while a job runs.
    // `progressed` runs on the UI thread when the work has reported progress
    // (some reports are merged). `finished` runs on the UI thread once, after
    // the busy state is put back; when the work threw, and the user did not
    // cancel, the error box then shows the error.
    bool start(const Busy& busy, Work work, std::function<void()> progressed,
               std::function<void(Outcome)> finished);
    // Asks the running work to stop; its end arrives as Outcome::Cancelled.
    void cancel();

  signals:
    // A job started or ended: the window disables meanwhile the controls that
    // would start other work.
    void runningChanged(bool running);
    // The status bar's text: the progress, or empty when the job ends.
    void statusChanged(const QString& text);

  private:
    void showProgress(int value);
    void end();

    QPointer<QWidget> window_;
    bool running_ = false;
    Busy busy_;
    QString oldCaption_;
    int shownPercent_ = -1;
    QPointer<QShortcut> cancelShortcut_;
    QFuture<void> future_;
    QFutureWatcher<void> watcher_;
    std::shared_ptr<std::exception_ptr> error_;
    std::function<void()> progressed_;
    std::function<void(Outcome)> finished_;
};

// Drops `object` on the pool: giving back the memory of a large text takes
// long enough to be felt on the UI thread. Whoever else holds it keeps it.
template <typename T> void releaseInBackground(std::shared_ptr<T> object)
{
    if (object)
        QThreadPool::globalInstance()->start(
            [object = std::move(object)]() mutable { object.reset(); });
}

} // namespace lindrel

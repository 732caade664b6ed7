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

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QWidget;

namespace lindrel {

// Runs a window's work off the UI thread, on Qt Concurrent's thread pool, one
// piece of work at a time, in one of two ways:
//
// - a busy job (start): loading a data file, the record filter, Validate
//   Data, Check All Lines, Suggest Layout and the exports. While it runs the
//   window shows the job's caption and the busy pointer, the status bar shows
//   its progress, Esc cancels it (when it can be cancelled), and the window
//   disables the controls that would start other work (runningChanged). Every
//   way out puts caption, pointer and status bar back before the job's end is
//   handed to its owner.
// - a quiet request (request): work of which only the latest request counts,
//   such as the records table's sort and search while the user clicks and
//   types. A new request stops the one still running, whose result is
//   dropped; there is no busy pointer, no caption, and the window's other
//   work goes on meanwhile.
//
// Either way the work reports its progress and learns that it should stop
// through a Control (the core's Progress through asProgress), and its end, its
// result or its error come back on the UI thread; an error shows in the error
// box unless the user cancelled. Nothing here spins the event loop. Memory
// too large to give back on the UI thread goes through releaseInBackground.
class BackgroundRunner : public QObject {
    Q_OBJECT
  public:
    enum class Outcome { Done, Cancelled, Failed };

    // What the work sees on its thread.
    class Control {
      public:
        explicit Control(QPromise<void>& promise) : promise_(promise) {}
        // True once the work has been cancelled or stopped: it should end soon.
        bool cancelled() const { return promise_.isCanceled(); }
        // The work is `done` of `total` along (a total of 0: all done).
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
    // Quiet work answers its result, or nothing when it stopped early.
    template <typename Result>
    using Request = std::function<std::optional<Result>(const Progress&)>;

    // `window`: whose caption, Esc and error box the work uses.
    explicit BackgroundRunner(QWidget* window);
    // Stops the running work and waits for it to end; its end is not handed
    // on and no signal is emitted.
    ~BackgroundRunner() override;
    BackgroundRunner(const BackgroundRunner&) = delete;
    BackgroundRunner& operator=(const BackgroundRunner&) = delete;

    // True from the start of a job or request until its end has been handed
    // on, or until it was stopped.
    bool running() const { return running_; }
    // The share of the running work done, 0 to 100, as it last reported it; 0
    // when nothing runs.
    int progress() const;

    // Starts `work` as a busy job; refused (false) while other work runs.
    // `progressed` runs on the UI thread when the work has reported progress
    // (some reports are merged). `finished` runs on the UI thread once, after
    // the busy state is put back; when the work threw, and the user did not
    // cancel, the error box then shows the error.
    bool start(const Busy& busy, Work work, std::function<void()> progressed,
               std::function<void(Outcome)> finished);

    // Stops the work still running (see stop()), then starts `work` quietly.
    // Its result, unless it stopped early, reaches `deliver` on the UI thread;
    // when it threw, the error box shows the error.
    template <typename Result>
    void request(Request<Result> work, std::function<void(Result)> deliver)
    {
        stop();
        auto result = std::make_shared<std::optional<Result>>();
        launch(
            nullptr,
            [work = std::move(work), result](Control& control) {
                *result = work(control.asProgress());
            },
            {},
            [result, deliver = std::move(deliver)](Outcome outcome) {
                if (outcome == Outcome::Done && *result)
                    deliver(std::move(**result));
            });
    }

    // Asks the running work to stop; a busy job's end then arrives as
    // Outcome::Cancelled.
    void cancel();
    // Stops the running work and waits for it to end; its end is not handed
    // on. A busy job's state is put back, and runningChanged(false) emitted.
    void stop();

    // Drops `object` on the pool: giving back the memory of a large text
    // takes long enough to be felt on the UI thread. Whoever else holds it
    // keeps it. Independent of any runner's running work.
    template <typename T> static void releaseInBackground(std::shared_ptr<T> object)
    {
        if (object)
            runOnPool([object = std::move(object)](Control&) mutable { object.reset(); },
                      std::make_shared<std::exception_ptr>());
    }

  signals:
    // A busy job started or ended: the window disables meanwhile the controls
    // that would start other work.
    void runningChanged(bool running);
    // The status bar's text during a busy job: its progress, or empty when it
    // ends.
    void statusChanged(const QString& text);

  private:
    // Starts `work` on the pool, busy when `busy` is given.
    void launch(const Busy* busy, Work work, std::function<void()> progressed,
                std::function<void(Outcome)> finished);
    // The one way work reaches the pool: its errors, a fault on a mapped file
    // among them, are kept in `error`.
    static QFuture<void> runOnPool(Work work, std::shared_ptr<std::exception_ptr> error);
    void showBusy();
    void putBackBusy(bool caption);
    void showProgress(int value);
    void end();
    // Ends the running work without handing its end on.
    void halt(bool announce);

    QPointer<QWidget> window_;
    bool running_ = false;
    std::optional<Busy> busy_;
    QString oldCaption_;
    int shownPercent_ = -1;
    QPointer<QShortcut> cancelShortcut_;
    QFuture<void> future_;
    // One a run: a stopped run's late signals go with it.
    QFutureWatcher<void>* watcher_ = nullptr;
    std::shared_ptr<std::exception_ptr> error_;
    std::function<void()> progressed_;
    std::function<void(Outcome)> finished_;
};

} // namespace lindrel

#include "CheckTask.h"

#include "Handlers.h"

#include <QPromise>
#include <QShortcut>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

namespace lindrel {
namespace {

// Progress goes to the status bar in tenths of a percent.
constexpr int kProgressSteps = 1000;

} // namespace

CheckTask::CheckTask(QWidget* window, const QString& statusPrefix, QObject* parent)
    : QObject(parent), statusPrefix_(statusPrefix),
      cancelShortcut_(new QShortcut(QKeySequence(Qt::Key_Escape), window))
{
    cancelShortcut_->setContext(Qt::WindowShortcut);
    cancelShortcut_->setEnabled(false);
    connect(cancelShortcut_, &QShortcut::activated, this, &CheckTask::cancel);
    // Two checks at once make Esc ambiguous; each press then cancels one.
    connect(cancelShortcut_, &QShortcut::activatedAmbiguously, this, &CheckTask::cancel);
    connect(&watcher_, &QFutureWatcher<void>::progressValueChanged, this, [this](int value) {
        if (running_)
            emit statusChanged(QStringLiteral("%1 %2%").arg(statusPrefix_).arg(value / 10));
    });
    connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] {
        // A late report of a check that was abandoned while a newer one runs.
        if (future_.isFinished())
            end();
    });
}

CheckTask::~CheckTask()
{
    abandon();
    delete cancelShortcut_;
}

void CheckTask::start(Work work, Finished finished)
{
    abandon();
    cancel_ = false;
    error_.reset();
    finished_ = std::move(finished);
    running_ = true;
    if (cancelShortcut_)
        cancelShortcut_->setEnabled(true);
    emit statusChanged(statusPrefix_ + QStringLiteral(" 0%"));
    future_ = QtConcurrent::run([this, work = std::move(work)](QPromise<void>& promise) {
        promise.setProgressRange(0, kProgressSteps);
        const Progress progress = [&promise](size_t done, size_t total) {
            promise.setProgressValue(int(done * kProgressSteps / total));
        };
        // Read on the UI thread only after the work has ended.
        error_ = errorOf([&] { work(cancel_, progress); });
    });
    watcher_.setFuture(future_);
}

void CheckTask::cancel()
{
    cancel_ = true;
}

void CheckTask::abandon()
{
    if (!running_)
        return;
    cancel_ = true;
    finished_ = nullptr;
    future_.waitForFinished();
    end();
}

void CheckTask::wait()
{
    if (!running_)
        return;
    future_.waitForFinished();
    end();
}

void CheckTask::end()
{
    // The watcher's report of a check that was already ended here.
    if (!running_)
        return;
    running_ = false;
    if (cancelShortcut_)
        cancelShortcut_->setEnabled(false);
    emit statusChanged(QString());
    if (Finished finished = std::exchange(finished_, nullptr))
        finished(error_, cancel_.load());
}

} // namespace lindrel

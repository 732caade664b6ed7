#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QShortcut>
#include <QString>

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>

class QWidget;

namespace lindrel {

// A check of the loaded lines that runs off the UI thread, on Qt Concurrent's
// pool: Check All Lines and Suggest Layout. While it runs the status bar shows
// its progress and Esc in the window cancels it; the window stays usable.
//
// This is the small stand-in of the program's shared job helper for long
// work; both checks move onto that helper once it is there.
class CheckTask : public QObject {
    Q_OBJECT
  public:
    // What the work hears and says on its thread: the cancel flag, which it
    // reads every few thousand lines, and its progress.
    using Progress = std::function<void(size_t done, size_t total)>;
    using Work = std::function<void(const std::atomic<bool>& cancel, const Progress& progress)>;
    // Runs on the UI thread once the work has ended: the message of the error
    // that ended it, if any, and whether the user cancelled it.
    using Finished = std::function<void(const std::optional<QString>& error, bool cancelled)>;

    // `window`: where Esc cancels. `statusPrefix`: the status bar reads
    // "<prefix> <n>%" meanwhile.
    CheckTask(QWidget* window, const QString& statusPrefix, QObject* parent);
    // Cancels a running check and waits for it to stop.
    ~CheckTask() override;

    bool running() const { return running_; }
    // Starts `work`; a check still running is cancelled first and its end
    // is not handed on.
    void start(Work work, Finished finished);
    // Asks the running work to stop; its end arrives with `cancelled` set.
    void cancel();
    // Cancels the running work, waits for it, and drops its end.
    void abandon();
    // Waits for the running work to end and hands its end on (for tools
    // that time the check).
    void wait();

  signals:
    // The status bar's text: the progress, or empty once the check ends.
    void statusChanged(const QString& text);

  private:
    void end();

    QString statusPrefix_;
    QPointer<QShortcut> cancelShortcut_;
    std::atomic<bool> cancel_{false};
    bool running_ = false;
    std::optional<QString> error_;
    Finished finished_;
    QFuture<void> future_;
    QFutureWatcher<void> watcher_;
};

} // namespace lindrel

// SPDX-License-Identifier: Apache-2.0
// The window's runner on its own: a busy job's state while it runs and after
// Esc, and quiet requests of which only the latest counts.
#include "ScriptedDialogs.h"

#include "BackgroundRunner.h"
#include "text/Error.h"

#include <QApplication>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

using namespace lindrel;

namespace {

// Work that holds its thread until it is cancelled or `release` is set.
void holdUntil(const BackgroundRunner::Control& control, const std::atomic<bool>& release)
{
    while (!control.cancelled() && !release.load())
        std::this_thread::yield();
}

} // namespace

class BackgroundRunnerTest : public QObject {
    Q_OBJECT

  private:
    std::unique_ptr<test::ScriptedDialogs> dialogs;
    std::unique_ptr<QWidget> window;

  private slots:
    void init()
    {
        dialogs = std::make_unique<test::ScriptedDialogs>();
        window = std::make_unique<QWidget>();
        window->setWindowTitle(QStringLiteral("Lindrel"));
        window->show();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
        window.reset();
        dialogs.reset();
    }

    // While a busy job runs the window shows its caption, the busy pointer
    // and its progress, and refuses a second job; Esc cancels it, and all of
    // that is put back before its end is handed on.
    void aBusyJobShowsItsStateAndEscCancelsIt()
    {
        BackgroundRunner runner(window.get());
        QSignalSpy running(&runner, &BackgroundRunner::runningChanged);
        QSignalSpy status(&runner, &BackgroundRunner::statusChanged);
        std::atomic<bool> halfway{false};
        std::optional<BackgroundRunner::Outcome> outcome;
        QString titleAtEnd;
        const bool started = runner.start(
            {QStringLiteral("Lindrel - Counting..."), QStringLiteral("Counting")},
            [&halfway](BackgroundRunner::Control& control) {
                control.progress(50, 100);
                halfway = true;
                const std::atomic<bool> never{false};
                holdUntil(control, never);
            },
            {},
            [&](BackgroundRunner::Outcome end) {
                outcome = end;
                titleAtEnd = window->windowTitle();
            });
        QVERIFY(started);
        QVERIFY(runner.running());
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel - Counting..."));
        QVERIFY(QApplication::overrideCursor() &&
                QApplication::overrideCursor()->shape() == Qt::BusyCursor);
        QVERIFY(!runner.start({}, [](BackgroundRunner::Control&) {}, {}, {}));
        QTRY_VERIFY(halfway.load());
        QTRY_VERIFY(!status.isEmpty() &&
                    status.last().at(0).toString() == QStringLiteral("Counting 50%"));
        QCOMPARE(status.first().at(0).toString(), QStringLiteral("Counting 0%"));

        QTest::keyClick(window.get(), Qt::Key_Escape);
        QTRY_VERIFY(outcome.has_value());
        QCOMPARE(*outcome, BackgroundRunner::Outcome::Cancelled);
        QCOMPARE(titleAtEnd, QStringLiteral("Lindrel"));
        QVERIFY(!runner.running());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(status.last().at(0).toString(), QString());
        QCOMPARE(running.size(), 2);
        QCOMPARE(running.at(0).at(0).toBool(), true);
        QCOMPARE(running.at(1).at(0).toBool(), false);
        QVERIFY(dialogs->shown.isEmpty());
    }

    // A new request stops the one still running; the stopped one's result is
    // dropped even when its work answers one, and only the latest arrives.
    // Quiet requests leave the window as it was.
    void aNewRequestDropsTheResultOfTheOneRunning()
    {
        BackgroundRunner runner(window.get());
        QSignalSpy running(&runner, &BackgroundRunner::runningChanged);
        std::vector<int> delivered;
        std::atomic<bool> firstRunning{false};
        std::atomic<bool> firstStopped{false};
        runner.request<int>(
            [&](const Progress& progress) -> std::optional<int> {
                firstRunning = true;
                while (progress(1, 2))
                    std::this_thread::yield();
                firstStopped = true;
                return 1;
            },
            [&](int result) { delivered.push_back(result); });
        QTRY_VERIFY(firstRunning.load());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(window->windowTitle(), QStringLiteral("Lindrel"));
        QTRY_COMPARE(runner.progress(), 50);

        std::atomic<bool> release{false};
        runner.request<int>(
            [&](const Progress& progress) -> std::optional<int> {
                while (!release.load() && progress(0, 1))
                    std::this_thread::yield();
                return 2;
            },
            [&](int result) { delivered.push_back(result); });
        QVERIFY(firstStopped.load());
        QVERIFY(runner.running());
        release = true;
        QTRY_VERIFY(!runner.running());
        QCOMPARE(delivered, std::vector<int>{2});
        QCOMPARE(running.size(), 0);
        QVERIFY(dialogs->shown.isEmpty());
    }

    // A request whose work throws delivers nothing and shows its error; one
    // stopped by hand delivers nothing and shows nothing.
    void aFailedRequestShowsItsErrorAndAStoppedOneNothing()
    {
        BackgroundRunner runner(window.get());
        bool delivered = false;
        runner.request<int>(
            [](const Progress&) -> std::optional<int> { throw Error("The file changed."); },
            [&](int) { delivered = true; });
        QTRY_VERIFY(!runner.running());
        QCOMPARE(dialogs->shown, QStringList{QStringLiteral("error: The file changed.")});

        dialogs->shown.clear();
        std::atomic<bool> started{false};
        runner.request<int>(
            [&](const Progress& progress) -> std::optional<int> {
                started = true;
                while (progress(0, 1))
                    std::this_thread::yield();
                return 3;
            },
            [&](int) { delivered = true; });
        QTRY_VERIFY(started.load());
        runner.stop();
        QVERIFY(!runner.running());
        QCoreApplication::processEvents();
        QVERIFY(!delivered);
        QVERIFY(dialogs->shown.isEmpty());
    }
};

QTEST_MAIN(BackgroundRunnerTest)
#include "BackgroundRunnerTest.moc"

// SPDX-License-Identifier: Apache-2.0
// The viewer on a large file, through the real window, off screen: from
// accepting the data file to the first painted lines and to the end of the
// load, switching the record filter, Esc during a load, jumping to the end and
// moving the caret, painting one screen with field colours and ruler (and
// with View > Hex), paging
// through the file, a find that matches only at the end (against grep -c of
// the same text), the workbook export of the second record type (compare
// with `lindrel-cli export LAYOUT DATA --type 2 --format xlsx -o OUT` on the
// same file), Tools > Check All Lines on every line (from the menu to the
// painted problems; compare with `lindrel-cli stats LAYOUT DATA`), and the
// peak memory. While a load or a filter runs, the pane is
// asked to repaint every few milliseconds; the longest gap between two paints
// shows how long the window was stuck.
//
// Usage: lindrel_gui_bench LAYOUT.ldf DATA.txt
#include "ControlNames.h"
#include "DesktopOpen.h"
#include "Dialogs.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "ProblemsPanel.h"
#include "RecordsTable.h"
#include "TextPane.h"
#include "layout/LayoutFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <functional>
#include <sys/resource.h>

namespace {

class BenchDialogs final : public lindrel::Dialogs {
  public:
    QString file;
    void information(QWidget*, const QString& t) override
    {
        std::printf("message: %s\n", qPrintable(t));
    }
    bool question(QWidget*, const QString&) override { return false; }
    void errorBox(QWidget*, const QString& t) override
    {
        std::printf("error: %s\n", qPrintable(t));
    }
    std::optional<int> choice(QWidget*, const QString&, const QStringList&) override { return 0; }
    std::optional<QString> fileDialog(QWidget*, const lindrel::FileDialogOptions&) override
    {
        return file;
    }
    std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                   const QString&) override
    {
        return std::nullopt;
    }
};

double ms(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// The processor time of the whole process so far, in ms: on a shared
// machine it tells the work from the waiting.
double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Waits for the records table's work in the background, as a user would.
void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QTest::qWait(10);
}

// The records table of the record filter's lines (the most common record
// type): opening it, one screen, sorts through the window and a search.
void recordsTable(lindrel::MainWindow& window)
{
    QElapsedTimer t;
    t.start();
    lindrel::named<QAction>(&window, "MenuRecordsTable")->trigger();
    auto* table = window.findChild<lindrel::RecordsTable*>("RecordsTable");
    auto* view = lindrel::named<QTableView>(table, "RecordsView");
    if (!QTest::qWaitForWindowExposed(table))
        std::printf("the records table was not shown\n");
    view->viewport()->repaint();
    std::printf("records table, open:          %8.1f ms (%d rows)\n", ms(t),
                view->model()->rowCount());
    view->scrollTo(view->model()->index(view->model()->rowCount() / 2, 0));
    double best = 1e9;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        view->viewport()->repaint();
        best = std::min(best, ms(t));
    }
    std::printf("records table, one screen:    %8.1f ms (best of 5)\n", best);

    auto* status = lindrel::named<QLabel>(table, "StatusText");
    for (int column : {3, 4}) {
        t.restart();
        const double cpu = cpuMs();
        emit view->horizontalHeader()->sectionClicked(column);
        waitFor([&] { return status->text().isEmpty(); });
        view->viewport()->repaint();
        std::printf("records table, sort by %-7s %7.1f ms (processor %.1f ms)\n",
                    qPrintable(view->model()->headerData(column, Qt::Horizontal).toString() +
                               QLatin1Char(':')),
                    ms(t), cpuMs() - cpu);
    }
    auto* count = lindrel::named<QLabel>(table, "RowCount");
    t.restart();
    const double cpu = cpuMs();
    lindrel::named<QLineEdit>(table, "SearchText")->setText(QStringLiteral("SETUBAL"));
    waitFor([&] { return !count->text().startsWith(QLatin1Char('s')); });
    view->viewport()->repaint();
    std::printf("records table, search:        %8.1f ms (processor %.1f ms, %s)\n", ms(t),
                cpuMs() - cpu, qPrintable(count->text()));
    table->close();
}

// The processor time of the calling thread, in ms: it tells a window busy
// with its own work from one that waits for a processor on a shared machine.
double threadMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Watches the paints of the text pane.
class PaintWatch final : public QObject {
  public:
    explicit PaintWatch(lindrel::TextPane* pane) : pane_(pane)
    {
        pane->viewport()->installEventFilter(this);
        clock_.start();
    }
    // Starts a new measure: from now on, the first paint that shows lines and
    // the longest gap between paints.
    void restart()
    {
        start_ = last_ = now();
        lastCpu_ = threadMs();
        firstLines_ = -1;
        longestGap_ = longestBusy_ = gapBusy_ = 0;
    }
    double firstLines() const { return firstLines_; }
    double longestGap() const { return longestGap_; }
    // When the longest gap ended, from the start of the measure, and how
    // much of it the UI thread spent working.
    double gapEnd() const { return gapEnd_; }
    double gapBusy() const { return gapBusy_; }
    // The most processor time the UI thread spent between two paints.
    double longestBusy() const { return longestBusy_; }
    double now() const { return double(clock_.nsecsElapsed()) / 1e6; }
    double sinceStart() const { return now() - start_; }

  protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) {
            const double t = now();
            const double cpu = threadMs();
            if (t - last_ > longestGap_) {
                longestGap_ = t - last_;
                gapEnd_ = t - start_;
                gapBusy_ = cpu - lastCpu_;
            }
            longestBusy_ = std::max(longestBusy_, cpu - lastCpu_);
            last_ = t;
            lastCpu_ = cpu;
            if (firstLines_ < 0 && pane_->lineCount() > 0)
                firstLines_ = t - start_;
        }
        return false;
    }

  private:
    lindrel::TextPane* pane_;
    QElapsedTimer clock_;
    double start_ = 0, last_ = 0, firstLines_ = -1, longestGap_ = 0, gapEnd_ = 0;
    double lastCpu_ = 0, gapBusy_ = 0, longestBusy_ = 0;
};

// Runs the event loop until the window's job has ended, the pane repainted
// every few milliseconds meanwhile.
void waitForIdle(lindrel::MainWindow& window, lindrel::TextPane* pane)
{
    QTimer repaint;
    QObject::connect(&repaint, &QTimer::timeout, pane, [pane] { pane->viewport()->update(); });
    repaint.start(5);
    while (window.jobRunning())
        QTest::qWait(1);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: lindrel_gui_bench LAYOUT.ldf DATA.txt\n");
        return 64;
    }
    QTemporaryDir folder;
    QFile::copy(QString::fromLocal8Bit(argv[1]), folder.filePath(QStringLiteral("bench.ldf")));
    BenchDialogs dialogs;
    dialogs.file = QFileInfo(QString::fromLocal8Bit(argv[2])).absoluteFilePath();
    lindrel::Dialogs::setInstance(&dialogs);
    // The exported workbook is not opened.
    lindrel::setDesktopOpenHandler([](const QUrl&) {});

    const double fileMb = double(QFileInfo(dialogs.file).size()) / (1024.0 * 1024.0);
    lindrel::MainWindow window(folder.path());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    // The layout list is filled when the window is first activated.
    auto* layouts = lindrel::named<QComboBox>(&window, "ComboBox1");
    window.activateWindow();
    for (int i = 0; i < 500 && layouts->count() == 0; ++i)
        QTest::qWait(10);
    lindrel::named<QComboBox>(&window, "ComboBox1")->setCurrentIndex(0);
    emit lindrel::named<QComboBox>(&window, "ComboBox1")->activated(0);
    lindrel::TextPane* pane = lindrel::named<lindrel::TextPane>(&window, "mFile");

    PaintWatch watch(pane);
    auto* loadButton = lindrel::named<QPushButton>(&window, "BitBtnLoadTXT");
    watch.restart();
    QTest::mouseClick(loadButton, Qt::LeftButton);
    waitForIdle(window, pane);
    const double loaded = watch.sinceStart();
    std::printf("open to first painted lines:  %8.1f ms\n", watch.firstLines());
    std::printf("open to the whole file:       %8.1f ms (%zu lines)\n", loaded, pane->lineCount());
    std::printf("longest gap between paints:   %8.1f ms (load; ending at %.1f ms, UI thread "
                "busy %.1f ms of it; longest UI work between paints %.1f ms)\n",
                watch.longestGap(), watch.gapEnd(), watch.gapBusy(), watch.longestBusy());

    QElapsedTimer t;
    // The second record type where the layout has one (the benchmark file's
    // Detail), else the first: a file of one record type (a mainframe
    // file's layout) has no second.
    const int detail =
        std::min(2, lindrel::named<QComboBox>(&window, "ComboTypeFilter")->count() - 1);
    for (int item : {detail, 0, 1}) {
        watch.restart();
        lindrel::named<QComboBox>(&window, "ComboTypeFilter")->setCurrentIndex(item);
        emit lindrel::named<QComboBox>(&window, "ComboTypeFilter")->activated(item);
        waitForIdle(window, pane);
        const double done = watch.sinceStart();
        t.restart();
        pane->viewport()->repaint();
        std::printf("record filter %d:              %8.1f ms (%zu lines), first lines %.1f ms, "
                    "longest gap %.1f ms (UI busy %.1f ms of it; longest UI work %.1f ms)\n",
                    item, done + ms(t), pane->lineCount(), watch.firstLines(), watch.longestGap(),
                    watch.gapBusy(), watch.longestBusy());
    }

    // Esc early in a load and half-way through it.
    lindrel::named<QComboBox>(&window, "ComboTypeFilter")->setCurrentIndex(0);
    for (double at : {0.0, 0.5}) {
        watch.restart();
        QTest::mouseClick(loadButton, Qt::LeftButton);
        while (window.jobRunning() && (pane->lineCount() == 0 || watch.sinceStart() < at * loaded))
            QTest::qWait(1);
        const double pressed = watch.now();
        const double pressedCpu = threadMs();
        QTest::keyClick(&window, Qt::Key_Escape);
        waitForIdle(window, pane);
        std::printf("Esc at %3.0f%% of the load:      %8.1f ms to idle, UI busy %.1f ms of it "
                    "(controls %s, %zu lines)\n",
                    at * 100, watch.now() - pressed, threadMs() - pressedCpu,
                    loadButton->isEnabled() ? "on" : "off", pane->lineCount());
    }
    QTest::mouseClick(loadButton, Qt::LeftButton);
    waitForIdle(window, pane);

    // The most common record type of the benchmark file: Detail.
    lindrel::named<QComboBox>(&window, "ComboTypeFilter")->setCurrentIndex(detail);
    emit lindrel::named<QComboBox>(&window, "ComboTypeFilter")->activated(detail);
    waitForIdle(window, lindrel::named<lindrel::TextPane>(&window, "mFile"));
    recordsTable(window);
    lindrel::named<QComboBox>(&window, "ComboTypeFilter")->setCurrentIndex(0);
    emit lindrel::named<QComboBox>(&window, "ComboTypeFilter")->activated(0);
    pane->setFocus();

    t.restart();
    QTest::keyClick(pane, Qt::Key_End, Qt::ControlModifier);
    pane->viewport()->repaint();
    std::printf("jump to the end:              %8.1f ms\n", ms(t));
    t.restart();
    QTest::keyClick(pane, Qt::Key_Up);
    pane->viewport()->repaint();
    std::printf("caret one line up:            %8.1f ms\n", ms(t));
    t.restart();
    QTest::keyClick(pane, Qt::Key_PageUp);
    pane->viewport()->repaint();
    std::printf("caret one page up:            %8.1f ms\n", ms(t));

    // One screen with field colours and ruler, the best of 20 paints.
    {
        double best = 1e9;
        for (int i = 0; i < 20; ++i) {
            t.restart();
            pane->viewport()->repaint();
            pane->ruler()->repaint();
            best = std::min(best, ms(t));
        }
        std::printf("one screen, colours + ruler:  %8.3f ms (best of 20)\n", best);
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
        const int pages = 2000;
        t.restart();
        for (int i = 0; i < pages; ++i) {
            QTest::keyClick(pane, Qt::Key_PageDown);
            pane->viewport()->repaint();
        }
        std::printf("page down, painted:           %8.3f ms a page (%d pages)\n", ms(t) / pages,
                    pages);
    }

    // One screen with field colours and View > Hex under the caret record
    // (of a file read through a code page: decoded characters and muted
    // dots), the best of 20 paints.
    {
        auto* hex = lindrel::named<QAction>(&window, "MenuHex");
        hex->setChecked(true);
        QWidget* hexRows = lindrel::named<QWidget>(&window, "HexView");
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
        double best = 1e9;
        for (int i = 0; i < 20; ++i) {
            t.restart();
            pane->viewport()->repaint();
            hexRows->repaint();
            best = std::min(best, ms(t));
        }
        std::printf("one screen, colours + hex:    %8.3f ms (best of 20)\n", best);
        hex->setChecked(false);
    }

    // Find the last line's text from the top (it matches only at the end),
    // as F3 in the find bar, against grep -c of the same text.
    {
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
        const std::string_view last = pane->lineText(pane->lineCount() - 1);
        const QString needle = QString::fromLatin1(last.data(), qsizetype(last.size()));
        lindrel::named<QAction>(&window, "MenuFind")->trigger();
        lindrel::named<QLineEdit>(&window, "findText")->setText(needle);
        double best = 1e9;
        for (int i = 0; i < 3; ++i) {
            pane->setCaret({0, 0});
            t.restart();
            lindrel::named<QAction>(&window, "MenuFindNext")->trigger();
            best = std::min(best, ms(t));
        }
        double grep = 1e9;
        for (int i = 0; i < 3; ++i) {
            QProcess process;
            t.restart();
            process.start(QStringLiteral("grep"), {QStringLiteral("-c"), QStringLiteral("-F"),
                                                   QStringLiteral("--"), needle, dialogs.file});
            process.waitForFinished(-1);
            grep = std::min(grep, ms(t));
        }
        std::printf("find near the end:            %8.1f ms (line %zu), grep -c %.1f ms, "
                    "ratio %.2f (best of 3)\n",
                    best, pane->caret().line + 1, grep, best / grep);
    }

    // Check All Lines on the whole file, from the menu until the problems
    // are painted; a few runs, as the machine is noisy.
    auto* problems = lindrel::named<lindrel::ProblemsPanel>(&window, "ProblemsPanel");
    for (int run = 1; run <= 3; ++run) {
        QSignalSpy ended(problems, &lindrel::ProblemsPanel::checkEnded);
        t.restart();
        lindrel::named<QAction>(&window, "MenuCheckAllLines")->trigger();
        if (ended.isEmpty() && !ended.wait(600000))
            return 1;
        lindrel::named<QListView>(&window, "ListProblems")->viewport()->repaint();
        std::printf("check all lines, run %d:       %8.1f ms (%d problems)\n", run, ms(t),
                    problems->problems().rowCount());
    }

    // The workbook export of record type 2, as Tools > Export Data > Excel.
    {
        lindrel::named<QComboBox>(&window, "ComboTypeFilter")->setCurrentIndex(detail);
        emit lindrel::named<QComboBox>(&window, "ComboTypeFilter")->activated(detail);
        waitForIdle(window, pane);
        const QString data = dialogs.file;
        dialogs.file = folder.filePath(QStringLiteral("export.xlsx"));
        t.restart();
        lindrel::named<QAction>(&window, "MenuExportXls")->trigger();
        std::printf("workbook export:              %8.1f ms (%zu lines)\n", ms(t),
                    pane->lineCount());
        dialogs.file = data;
    }

    // The layout editor on 10 record types of 1,000 fields each.
    {
        lindrel::Layout big;
        big.title = "Big";
        for (int k = 0; k < 10; ++k) {
            lindrel::RecordType& rt = big.recordTypes.emplace_back();
            rt.description = std::to_string(k + 1);
            rt.conditionField = "F1";
            for (int j = 0; j < 1000; ++j) {
                std::string name(1, 'F');
                name += std::to_string(j + 1);
                rt.fields.push_back({name, "C", "10", "", "field"});
            }
        }
        const QString path = folder.filePath(QStringLiteral("big.ldf"));
        lindrel::writeLayout(path.toStdString(), big);
        lindrel::LayoutEditor editor;
        editor.startNewLayout();
        editor.show();
        dialogs.file = path;
        t.restart();
        lindrel::named<QAction>(&editor, "MenuOpenLayout")->trigger();
        std::printf("editor, open 10 x 1,000 fields: %6.1f ms\n", ms(t));
        t.restart();
        lindrel::named<QAction>(&editor, "MenuSaveLayout")->trigger();
        std::printf("editor, save 10 x 1,000 fields: %6.1f ms\n", ms(t));
    }

    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double peakMb = double(usage.ru_maxrss) / 1024.0;
    std::printf("peak memory: %.1f MB for a file of %.1f MB (%.2fx)\n", peakMb, fileMb,
                peakMb / fileMb);
    lindrel::Dialogs::setInstance(nullptr);
    return 0;
}

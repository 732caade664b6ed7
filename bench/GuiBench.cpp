// The viewer on a large file, through the real window, off screen: from
// accepting the data file to the first painted lines, switching the record
// filter, jumping to the end and moving the caret, and the peak memory.
//
// Usage: lindrel_gui_bench LAYOUT.ldf DATA.txt
#include "Dialogs.h"
#include "LayoutEditor.h"
#include "MainWindow.h"
#include "TextPane.h"
#include "Widgets.h"
#include "layout/LayoutFile.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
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
    std::optional<QString> fileDialog(QWidget*, const lindrel::FileDialogOptions&) override
    {
        return file;
    }
};

double ms(QElapsedTimer& t)
{
    return double(t.nsecsElapsed()) / 1e6;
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

    QElapsedTimer t;
    t.start();
    QTest::mouseClick(lindrel::named<QPushButton>(&window, "BitBtnLoadTXT"), Qt::LeftButton);
    pane->viewport()->repaint();
    std::printf("open to first painted lines: %8.1f ms (%zu lines)\n", ms(t), pane->lineCount());

    for (int item : {2, 0, 1}) {
        t.restart();
        lindrel::named<QComboBox>(&window, "ComboTypeFilter")->setCurrentIndex(item);
        emit lindrel::named<QComboBox>(&window, "ComboTypeFilter")->activated(item);
        pane->viewport()->repaint();
        std::printf("record filter %d:              %8.1f ms (%zu lines)\n", item, ms(t),
                    pane->lineCount());
    }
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

// SPDX-License-Identifier: Apache-2.0
// Starts the main window on the bundled bank statement sample, as a newcomer
// would at the first start (choose the layout, answer Yes to its data file, move to a
// transaction), and saves a picture of the window. With --mainframe, the
// bundled EBCDIC accounts sample instead, with View > Hex on.
#include "ControlNames.h"
#include "Dialogs.h"
#include "MainWindow.h"
#include "TextPane.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <cstdio>
#include <string_view>

namespace {

class YesDialogs final : public lindrel::Dialogs {
  public:
    void information(QWidget*, const QString&) override {}
    bool question(QWidget*, const QString&) override { return true; }
    void errorBox(QWidget*, const QString& text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    std::optional<int> choice(QWidget*, const QString&, const QStringList&) override { return 0; }
    std::optional<QString> fileDialog(QWidget*, const lindrel::FileDialogOptions&) override
    {
        return std::nullopt;
    }
    std::optional<QString> askText(QWidget*, const QString&, const QString&,
                                   const QString&) override
    {
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool mainframe = argc == 3 && std::string_view(argv[1]) == "--mainframe";
    if (argc != 2 && !mainframe) {
        std::fprintf(stderr, "usage: lindrel-screenshot [--mainframe] OUT.png\n");
        return 64;
    }
    const char* out = argv[argc - 1];
    // The first start of a newcomer: nothing remembered from other runs, and
    // nothing left behind.
    qputenv("LINDREL_NO_SETTINGS", "1");
    QApplication app(argc, argv);
    YesDialogs dialogs;
    lindrel::Dialogs::setInstance(&dialogs);
    lindrel::MainWindow window;
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    auto* layouts = lindrel::named<QComboBox>(&window, "ComboBox1");
    auto* pane = lindrel::named<lindrel::TextPane>(&window, "mFile");
    for (int i = 0; i < 50 && layouts->count() == 0; ++i)
        QTest::qWait(100);
    const QString sample =
        mainframe ? QStringLiteral("Customer accounts (EBCDIC)") : QStringLiteral("Bank statement");
    const int bank = layouts->findText(sample);
    if (bank < 0) {
        std::fprintf(stderr, "the sample %s is not listed\n", qPrintable(sample));
        return 1;
    }
    layouts->setCurrentIndex(bank);
    emit layouts->activated(bank);
    // The data file loads in the background.
    for (int i = 0; i < 100 && (window.jobRunning() || pane->lineCount() == 0); ++i)
        QTest::qWait(50);
    if (mainframe)
        lindrel::named<QAction>(&window, "MenuHex")->trigger();
    pane->setFocus();
    QTest::keyClick(pane, Qt::Key_Down);
    QTest::keyClick(pane, Qt::Key_Down);
    QTest::keyClick(pane, Qt::Key_End, Qt::ShiftModifier);
    QTest::qWait(200);
    return window.grab().save(QString::fromLocal8Bit(out)) ? 0 : 1;
}

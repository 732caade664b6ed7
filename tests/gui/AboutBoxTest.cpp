// SPDX-License-Identifier: Apache-2.0
// The About box as Help > About... shows it, modal, on screen: where its text
// is drawn, and what its link opens.
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "AboutDialog.h"
#include "ControlNames.h"
#include "MainWindow.h"
#include "Manual.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

using namespace lindrel;
using lindrel::test::TempDir;

class AboutBoxTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    std::unique_ptr<AboutDialog> about;

    // Chooses Help > About... and runs `inside` once the box is on screen, in
    // the box's own event loop; then closes the box.
    void whileAboutBoxShows(const std::function<void(AboutDialog&)>& inside)
    {
        bool ran = false;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (ran || QApplication::activeModalWidget() != about.get() || !about->isVisible())
                return;
            ran = true;
            poll.stop();
            inside(*about);
            about->accept();
        });
        poll.start(5);
        named<QAction>(window.get(), "MenuAbout")->trigger();
        QVERIFY(ran);
    }

  private slots:
    void init()
    {
        dir = std::make_unique<TempDir>();
        test::writeFile(dir->file("orders.ldf"), test::ordersLayout("Orders"));
        createWindow();
        about = std::make_unique<AboutDialog>(window.get());
        window->setAboutDialog(about.get());
        showWindow();
    }

    void cleanup()
    {
        about.reset();
        destroyWindow();
    }

    void textIsDrawnCentredOnEveryLine()
    {
        QList<std::pair<int, int>> margins; // left and right, per line of text
        int lineBands = 0;
        whileAboutBoxShows([&](AboutDialog& box) {
            auto* memo = named<QPlainTextEdit>(&box, "Memo1");
            QVERIFY(memo->toPlainText().contains(QStringLiteral("Version")));
            const QImage image = memo->viewport()->grab().toImage();
            const QColor background = image.pixelColor(0, 0);
            // The rows that hold ink, in bands, one band a line of text.
            int left = image.width(), right = -1;
            bool inBand = false;
            for (int y = 0; y <= image.height(); ++y) {
                int rowLeft = image.width(), rowRight = -1;
                for (int x = 0; y < image.height() && x < image.width(); ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (std::abs(c.red() - background.red()) +
                            std::abs(c.green() - background.green()) +
                            std::abs(c.blue() - background.blue()) >
                        120) {
                        rowLeft = std::min(rowLeft, x);
                        rowRight = x;
                    }
                }
                if (rowRight >= 0) {
                    inBand = true;
                    left = std::min(left, rowLeft);
                    right = std::max(right, rowRight);
                } else if (inBand) {
                    inBand = false;
                    ++lineBands;
                    margins.append({left, image.width() - 1 - right});
                    left = image.width();
                    right = -1;
                }
            }
        });
        // "Lindrel, made by ..." and "Version ...": each as far from the left
        // as from the right.
        QCOMPARE(lineBands, 2);
        for (const auto& [left, right] : margins)
            QVERIFY2(std::abs(left - right) <= 2,
                     qPrintable(QStringLiteral("left %1, right %2").arg(left).arg(right)));
        QVERIFY(margins[0].first != margins[1].first);
    }

    void linkOpensTheAddressItShowsAndHelpTheManual()
    {
        QString shown;
        whileAboutBoxShows([&](AboutDialog& box) {
            auto* link = named<QLabel>(&box, "Label1");
            shown = link->text();
            QTest::mouseClick(link, Qt::LeftButton);
        });
        QCOMPARE(dialogs->opened.size(), size_t(1));
        const QUrl site = dialogs->opened[0];
        QCOMPARE(site, QUrl(QString::fromLatin1(kWebAddress)));
        QCOMPARE(site.scheme(), QStringLiteral("https"));
        QCOMPARE(site.host(), shown);

        // Help > Online Manual opens the manual beside the program.
        named<QAction>(window.get(), "MenuHelp2")->trigger();
        QCOMPARE(dialogs->opened.size(), size_t(2));
        QVERIFY(dialogs->opened[1].isLocalFile());
        QCOMPARE(dialogs->opened[1], manualUrl(QCoreApplication::applicationDirPath()));
    }
};

QTEST_MAIN(AboutBoxTest)
#include "AboutBoxTest.moc"

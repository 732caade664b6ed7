// SPDX-License-Identifier: Apache-2.0
// The text pane's field tints with the Fusion style on a light and a dark
// palette: neighbouring fields stand apart, the text reads on every tint, and
// the columns past a record's end and the end mark of a short line stay warm.
#include "GuiTestUtil.h"
#include "TestUtil.h"
#include "WindowFixture.h"

#include "ControlNames.h"
#include "FieldTints.h"
#include "MainWindow.h"
#include "TextPane.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace lindrel;
using lindrel::test::q;
using lindrel::test::TempDir;
using lindrel::test::writeFile;

namespace {

// The dark palette of a desktop in a dark theme.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53), base(35, 35, 35), text(230, 230, 230);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
    return p;
}

// The hue angle of a colour in the a*b* plane, in degrees from 0 to 360.
double hueAngle(const LabColour& c)
{
    const double angle = std::atan2(c.b, c.a) * 180 / M_PI;
    return angle < 0 ? angle + 360 : angle;
}

double hueDistance(const LabColour& x, const LabColour& y)
{
    const double d = std::abs(hueAngle(x) - hueAngle(y));
    return std::min(d, 360 - d);
}

double chroma(const LabColour& c)
{
    return std::hypot(c.a, c.b);
}

} // namespace

class FieldTintsTest : public QObject, private test::WindowFixture {
    Q_OBJECT

  private:
    std::string layout, data;

    // The window's controls, found by their object names.
    QComboBox* layoutList() const { return named<QComboBox>(window.get(), "ComboBox1"); }
    QPushButton* selectTxtFileButton() const
    {
        return named<QPushButton>(window.get(), "BitBtnLoadTXT");
    }
    TextPane* textPane() const { return named<TextPane>(window.get(), "mFile"); }

  private slots:
    void initTestCase() { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    void init()
    {
        dir = std::make_unique<TempDir>();
        layout = dir->file("orders.ldf");
        data = dir->file("orders.txt");
        writeFile(layout, test::ordersLayout("Orders"));
        // A header one column too long, a detail that fits, a short detail.
        writeFile(data, "HTESTX\r\nD00100150\r\nD001\r\n");
    }

    void cleanup()
    {
        destroyWindow();
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

    void fieldsStandApartAndTheTextReads_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << QApplication::style()->standardPalette();
        QTest::newRow("dark") << darkPalette();
    }
    void fieldsStandApartAndTheTextReads()
    {
        QFETCH(QPalette, palette);
        QApplication::setPalette(palette);
        createWindow();
        showWindow();
        dialogs->answers = {false};
        test::choose(layoutList(), indexOf(layout));
        settle();
        dialogs->files = {q(data)};
        QTest::mouseClick(selectTxtFileButton(), Qt::LeftButton);
        settle();
        QCOMPARE(textPane()->lineCount(), size_t(3));

        // The colours as painted: the top row of a cell, where no character
        // draws.
        TextPane* pane = textPane();
        const QImage image = pane->viewport()->grab().toImage();
        auto painted = [&](size_t line, size_t column, bool leftEdge = false) {
            const QRectF cell = pane->cellRect({line, column});
            const int x = leftEdge ? int(std::floor(cell.left())) : int(cell.center().x());
            return image.pixelColor(x, int(cell.top()) + 1);
        };
        // Header: K (column 1), Title (2-5), past its end (6).
        const QColor even = painted(0, 0), odd = painted(0, 2), pastEnd = painted(0, 5);
        const QColor shortEnd = painted(2, 4, true);
        QCOMPARE(even, pane->shadeColour(TextPane::Shade::EvenField));
        QCOMPARE(odd, pane->shadeColour(TextPane::Shade::OddField));
        QCOMPARE(painted(1, 2), odd);  // the detail's Id
        QCOMPARE(painted(1, 6), even); // the detail's Amount
        QCOMPARE(pastEnd, pane->shadeColour(TextPane::Shade::PastEnd));
        QCOMPARE(shortEnd, pane->shadeColour(TextPane::Shade::ShortEnd));
        const QColor chosen = pane->shadeColour(TextPane::Shade::ChosenField);

        // The pane draws its text in the palette's text colour.
        const QColor text = pane->palette().color(QPalette::Text);
        QCOMPARE(text, palette.color(QPalette::Text));

        const LabColour evenLab = toLab(even), oddLab = toLab(odd);
        const LabColour pastEndLab = toLab(pastEnd), shortEndLab = toLab(shortEnd);
        const double apart = std::abs(evenLab.l - oddLab.l);
        qInfo("%s: base %s L*=%.1f; even %s L*=%.1f contrast %.2f; odd %s L*=%.1f contrast %.2f; "
              "L* apart %.1f; past end %s contrast %.2f; chosen %s contrast %.2f",
              QTest::currentDataTag(), qPrintable(pane->palette().color(QPalette::Base).name()),
              toLab(pane->palette().color(QPalette::Base)).l, qPrintable(even.name()), evenLab.l,
              contrastRatio(text, even), qPrintable(odd.name()), oddLab.l, contrastRatio(text, odd),
              apart, qPrintable(pastEnd.name()), contrastRatio(text, pastEnd),
              qPrintable(chosen.name()), contrastRatio(text, chosen));

        // Neighbouring fields differ clearly: in lightness by 12 units of L*,
        // or in hue.
        QVERIFY2(apart >= 12 || (hueDistance(evenLab, oddLab) >= 30 && chroma(evenLab) >= 10 &&
                                 chroma(oddLab) >= 10),
                 qPrintable(QStringLiteral("L* %1 and %2").arg(evenLab.l).arg(oddLab.l)));
        // Text reads on every tint that holds text (WCAG AA).
        for (const QColor& tint : {even, odd, pastEnd, chosen})
            QVERIFY2(contrastRatio(text, tint) >= 4.5,
                     qPrintable(QStringLiteral("%1 on %2: %3")
                                    .arg(text.name(), tint.name())
                                    .arg(contrastRatio(text, tint))));
        // Past the end and the end mark stay warm (between red and yellow),
        // apart from the fields' hue; the chosen field stands out from both
        // field tints.
        for (const LabColour& warm : {pastEndLab, shortEndLab}) {
            QVERIFY(chroma(warm) >= 20);
            QVERIFY2(hueAngle(warm) >= 20 && hueAngle(warm) <= 90,
                     qPrintable(QString::number(hueAngle(warm))));
        }
        QVERIFY(hueDistance(pastEndLab, oddLab) >= 90);
        for (const LabColour& field : {evenLab, oddLab}) {
            const LabColour c = toLab(chosen);
            QVERIFY(std::hypot(c.l - field.l, c.a - field.a, c.b - field.b) >= 10);
        }
    }

    // The colour arithmetic against known values.
    void contrastAndLightnessMatchTheirDefinitions_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<double>("lightnessOfA");
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0 << 0.0;
        QTest::newRow("white on white") << QColor(Qt::white) << QColor(Qt::white) << 1.0 << 100.0;
        QTest::newRow("mid grey on white")
            << QColor(119, 119, 119) << QColor(Qt::white) << 4.48 << 50.0;
        QTest::newRow("pure red on black") << QColor(Qt::red) << QColor(Qt::black) << 5.25 << 53.2;
    }
    void contrastAndLightnessMatchTheirDefinitions()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, contrast);
        QFETCH(double, lightnessOfA);
        QVERIFY(std::abs(contrastRatio(a, b) - contrast) < 0.01);
        QVERIFY(std::abs(contrastRatio(b, a) - contrast) < 0.01);
        QVERIFY2(std::abs(toLab(a).l - lightnessOfA) < 0.1,
                 qPrintable(QString::number(toLab(a).l)));
        QCOMPARE(fromLab(toLab(a)), a);
    }
};

QTEST_MAIN(FieldTintsTest)
#include "FieldTintsTest.moc"

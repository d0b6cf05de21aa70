/*
 * Checks the conversion of twips to pixels and the centring of windows, first as plain arithmetic
 * on given rectangles and then on a real dialog. The dialog test compares centres instead of fixed
 * positions, so it works on a screen of any size.
 */
#include "common/centring.h"
#include "core/placement.h"
#include "testmain.h"

#include <QDialog>
#include <QScreen>
#include <QTest>

using namespace zelvin;

class tst_placement : public QObject {
    Q_OBJECT
private slots:
    void twipsToPixels_data();
    void twipsToPixels();
    void centring_data();
    void centring();
    void centresARealDialog();
};

void tst_placement::twipsToPixels_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("pixels");
    QTest::newRow("15 per pixel at 96 dpi") << 15 << 96.0 << 1;
    QTest::newRow("main window width") << 8910 << 96.0 << 594;
    QTest::newRow("button height") << 375 << 96.0 << 25;
    // An inch has 1440 twips, so 375 * 120 / 1440 = 31.25, which becomes 31.
    QTest::newRow("scaled to 120 dpi") << 375 << 120.0 << 31;
    QTest::newRow("scaled to 192 dpi") << 8910 << 192.0 << 1188;
    QTest::newRow("rounded") << 90 << 96.0 << 6;
}

void tst_placement::twipsToPixels()
{
    QFETCH(int, twips);
    QFETCH(double, dpi);
    QFETCH(int, pixels);
    QCOMPARE(zelvin::twipsToPixels(twips, dpi), pixels);
}

void tst_placement::centring_data()
{
    QTest::addColumn<QRect>("screen");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("smaller window") << QRect(0, 0, 1024, 768) << QSize(594, 378) << QPoint(215, 195);
    // The corner is not held inside the screen: (640 - 800) / 2 = -80 lets the window stick out
    // equally on both sides.
    QTest::newRow("larger than the screen") << QRect(0, 0, 640, 480) << QSize(800, 600) << QPoint(-80, -60);
    // The screen's own origin is added: 1920 + (1280 - 200) / 2 = 2460.
    QTest::newRow("second screen") << QRect(1920, 0, 1280, 1024) << QSize(200, 100) << QPoint(2460, 462);
}

void tst_placement::centring()
{
    QFETCH(QRect, screen);
    QFETCH(QSize, window);
    QFETCH(QPoint, topLeft);
    QCOMPARE(centredTopLeft(screen, window), topLeft);
}

void tst_placement::centresARealDialog()
{
    QDialog dialog;
    dialog.resize(300, 200);
    centreOnScreen(&dialog);
    const QRect screen = dialog.screen()->geometry();
    QCOMPARE(dialog.frameGeometry().center().x() - screen.center().x(), 0);
    // The window frame may add an odd number of pixels to the height, so the centres can differ by
    // one.
    QVERIFY(qAbs(dialog.frameGeometry().center().y() - screen.center().y()) <= 1);
}

ZELVIN_WIDGET_TEST_MAIN(tst_placement)
#include "tst_placement.moc"

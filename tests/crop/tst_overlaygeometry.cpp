// The crop overlay's arithmetic: typed boxes kept within the crop's limits with and without a
// locked ratio, and the control bar's place kept within the window.
#include "crop/OverlayGeometry.h"

#include <QtTest/QtTest>

using OverlayGeometry::Box;

Q_DECLARE_METATYPE(Box)

class TestOverlayGeometry : public QObject
{
    Q_OBJECT

private slots:
    void typedCrop_data();
    void typedCrop();
    void barPosition_data();
    void barPosition();
};

void TestOverlayGeometry::typedCrop_data()
{
    QTest::addColumn<QRect>("typed");
    QTest::addColumn<int>("box");
    QTest::addColumn<double>("ratio");
    QTest::addColumn<QRect>("limit");
    QTest::addColumn<QRect>("expected");

    const QRect picture(0, 0, 640, 480);
    const int width = int(Box::Width);
    const int height = int(Box::Height);
    const int left = int(Box::Left);
    const int top = int(Box::Top);
    QTest::newRow("a crop inside the picture stays as typed")
        << QRect(20, 10, 250, 150) << width << 0.0 << picture << QRect(20, 10, 250, 150);
    QTest::newRow("a width beyond the picture comes to the picture's width and moves in")
        << QRect(20, 10, 200100, 150) << width << 0.0 << picture << QRect(0, 10, 640, 150);
    QTest::newRow("a height beyond the picture comes to its height")
        << QRect(20, 10, 200, 5000) << height << 0.0 << picture << QRect(20, 0, 200, 480);
    QTest::newRow("a width below one is one")
        << QRect(20, 10, -5, 150) << width << 0.0 << picture << QRect(20, 10, 1, 150);
    QTest::newRow("a left edge past the right moves the crop back in")
        << QRect(1000000, 10, 200, 150) << left << 0.0 << picture << QRect(440, 10, 200, 150);
    QTest::newRow("a top edge above the picture comes down to it")
        << QRect(20, -1000000, 200, 150) << top << 0.0 << picture << QRect(20, 0, 200, 150);
    QTest::newRow("a locked ratio takes the height from a typed width")
        << QRect(20, 10, 300, 150) << width << 2.0 << picture << QRect(20, 10, 300, 150);
    QTest::newRow("a locked ratio takes the width from a typed height")
        << QRect(20, 10, 200, 100) << height << 2.0 << picture << QRect(20, 10, 200, 100);
    QTest::newRow("a locked ratio whose height would leave the picture shrinks both")
        << QRect(0, 0, 640, 150) << width << 1.0 << picture << QRect(0, 0, 480, 480);
    QTest::newRow("a locked ratio whose width would leave the picture shrinks both")
        << QRect(0, 0, 100, 480) << height << 2.0 << picture << QRect(0, 0, 640, 320);
    QTest::newRow("a limit beside the origin, as a turned picture's bounds")
        << QRect(-200, -100, 900, 700) << width << 0.0 << QRect(-87, -60, 815, 600)
        << QRect(-87, -60, 815, 600);
    QTest::newRow("an empty limit bounds nothing")
        << QRect(5, 5, 200100, 150) << width << 0.0 << QRect() << QRect(5, 5, 200100, 150);
}

void TestOverlayGeometry::typedCrop()
{
    QFETCH(QRect, typed);
    QFETCH(int, box);
    QFETCH(double, ratio);
    QFETCH(QRect, limit);
    QFETCH(QRect, expected);
    QCOMPARE(OverlayGeometry::typedCrop(typed, Box(box), ratio, limit), expected);
}

void TestOverlayGeometry::barPosition_data()
{
    QTest::addColumn<QRectF>("crop");
    QTest::addColumn<QSizeF>("bar");
    QTest::addColumn<QRectF>("window");
    QTest::addColumn<QPointF>("expected");

    const QRectF window(0, 0, 1024, 768);
    const QSizeF bar(714, 35);
    // Gap 14, margin 4.
    QTest::newRow("centred under a crop in the middle")
        << QRectF(312, 234, 400, 300) << bar << window << QPointF(155, 548);
    QTest::newRow("a crop at the top-left keeps the bar's left end in the window")
        << QRectF(212, 184, 96, 64) << bar << window << QPointF(4, 262);
    QTest::newRow("a crop at the right keeps the bar's right end in")
        << QRectF(900, 100, 100, 100) << bar << window << QPointF(306, 214);
    QTest::newRow("a crop down to the bottom keeps the bar above the window's foot")
        << QRectF(312, 500, 400, 268) << bar << window << QPointF(155, 729);
    QTest::newRow("a crop above the window keeps the bar below its top")
        << QRectF(312, -400, 400, 100) << bar << window << QPointF(155, 4);
    QTest::newRow("a bar wider than the window keeps its left end in")
        << QRectF(100, 100, 200, 100) << QSizeF(700, 35) << QRectF(0, 0, 600, 400) << QPointF(4, 214);
    QTest::newRow("no window bounds nothing")
        << QRectF(212, 184, 96, 64) << bar << QRectF() << QPointF(-97, 262);
}

void TestOverlayGeometry::barPosition()
{
    QFETCH(QRectF, crop);
    QFETCH(QSizeF, bar);
    QFETCH(QRectF, window);
    QFETCH(QPointF, expected);
    QCOMPARE(OverlayGeometry::barPosition(crop, bar, window, 14, 4), expected);
}

QTEST_MAIN(TestOverlayGeometry)
#include "tst_overlaygeometry.moc"

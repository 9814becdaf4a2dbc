// The crop item's edge, corner and draw drags: flips, the ratio and uniform constraints, the
// symmetric drag, snapping to the bounds, their centre lines and the turned outline, and the
// minimum size.
#include "tests/support/CropStage.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

using namespace CropStage;

namespace {

double crossOf(QPointF p, QPointF a, QPointF b)
{
    return (p.y() - a.y()) * (b.x() - a.x()) - (p.x() - a.x()) * (b.y() - a.y());
}

} // namespace

class TestCropEdges : public QObject
{
    Q_OBJECT

private slots:
    void dragSteps_data();
    void dragSteps();
    void drawing_data();
    void drawing();
    void aFreeCornerLandsOnTheTurnedEdge();
    void aCornerThatStartedOnTheEdgeMovesFreely();
    void anUnchangedResultEmitsNothing();
};

void TestCropEdges::dragSteps_data()
{
    QTest::addColumn<QRect>("start");
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QPoint>("offset"); // mouse movement in picture pixels
    QTest::addColumn<bool>("uniform");
    QTest::addColumn<bool>("keepRatio");
    QTest::addColumn<bool>("symmetric");
    QTest::addColumn<double>("ratio"); // 0: the start rectangle's
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("expected");
    const QRect wide(100, 100, 100, 50);
    const QRect tall(100, 50, 50, 100);
    const int right = Qt::AlignLeft;
    const int bottomRight = Qt::AlignTop | Qt::AlignLeft;

    QTest::newRow("dragging the right edge left past the left edge flips at the old left boundary")
        << wide << right << QPoint(-150, 0) << false << false << false << 0.0 << 1.0
        << QRect(50, 100, 50, 50);
    QTest::newRow("the right edge 3 pixels inside the border snaps to it")
        << wide << right << QPoint(197, 0) << false << false << false << 0.0 << 1.0
        << QRect(100, 100, 300, 50);
    QTest::newRow("the right edge 6 pixels inside the border stays under the mouse")
        << wide << right << QPoint(194, 0) << false << false << false << 0.0 << 1.0
        << QRect(100, 100, 294, 50);
    QTest::newRow("with Alt the snapped rectangle stays centred on its start centre")
        << wide << right << QPoint(197, 0) << false << false << true << 0.0 << 1.0
        << QRect(-100, 100, 500, 50);
    QTest::newRow("with Alt both edges move about the centre")
        << wide << right << QPoint(20, 0) << false << false << true << 0.0 << 1.0 << QRect(80, 100, 140, 50);
    QTest::newRow("Shift keeps the start ratio: a landscape corner drag takes the height from the width")
        << wide << bottomRight << QPoint(50, 10) << false << true << false << 0.0 << 1.0
        << QRect(100, 100, 150, 75);
    QTest::newRow("a portrait ratio takes the width from the height")
        << tall << bottomRight << QPoint(10, 50) << false << true << false << 0.0 << 1.0
        << QRect(100, 50, 75, 150);
    QTest::newRow("a locked ratio freed by Shift drags freely")
        << wide << bottomRight << QPoint(50, 10) << false << false << false << 2.0 << 1.0
        << QRect(100, 100, 150, 60);
    QTest::newRow("with Ctrl a portrait start lets the width drive and keeps the difference")
        << tall << bottomRight << QPoint(10, 50) << true << false << false << 0.0 << 1.0
        << QRect(100, 50, 60, 110);
    QTest::newRow("with Ctrl a landscape start lets the height drive")
        << wide << bottomRight << QPoint(50, 10) << true << false << false << 0.0 << 1.0
        << QRect(100, 100, 110, 60);
    QTest::newRow("a kept ratio on the bottom edge takes the width from the height about the centre")
        << wide << int(Qt::AlignTop) << QPoint(0, 10) << false << true << false << 0.0 << 1.0
        << QRect(90, 100, 120, 60);
    QTest::newRow("zoomed in to 10 the tolerance is 0: 2 pixels inside stays")
        << wide << right << QPoint(198, 0) << false << false << false << 0.0 << 10.0
        << QRect(100, 100, 298, 50);
    QTest::newRow("zoomed out to 0.25 the tolerance is 20 pixels")
        << wide << right << QPoint(184, 0) << false << false << false << 0.0 << 0.25
        << QRect(100, 100, 300, 50);
    QTest::newRow("an edge that starts on the border does not stick to it")
        << QRect(0, 100, 100, 50) << int(Qt::AlignRight) << QPoint(3, 0) << false << false << false << 0.0
        << 1.0 << QRect(3, 100, 97, 50);
    QTest::newRow("the right edge dragged onto the left edge keeps one pixel")
        << wide << right << QPoint(-100, 0) << false << false << false << 0.0 << 1.0
        << QRect(100, 100, 1, 50);
    QTest::newRow("the bottom edge snaps to the horizontal centre line")
        << wide << int(Qt::AlignTop) << QPoint(0, -2) << false << false << false << 0.0 << 1.0
        << QRect(100, 100, 100, 50);
    QTest::newRow("the bottom edge near the centre line snaps onto it")
        << QRect(100, 60, 100, 50) << int(Qt::AlignTop) << QPoint(0, 37) << false << false << false << 0.0
        << 1.0 << QRect(100, 60, 100, 90);
}

void TestCropEdges::dragSteps()
{
    QFETCH(QRect, start);
    QFETCH(int, anchor);
    QFETCH(QPoint, offset);
    QFETCH(bool, uniform);
    QFETCH(bool, keepRatio);
    QFETCH(bool, symmetric);
    QFETCH(double, ratio);
    QFETCH(double, scale);
    QFETCH(QRect, expected);
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(start);
    s.item.setScale(scale);
    const QPoint press = s.item.pos.toPoint();
    s.item.beginDragCrop(press, ratio);
    // Two steps: every step starts again from the start rectangle.
    s.item.moveCropEdge(press + (scale * QPointF(offset) / 2).toPoint(), Qt::Alignment(anchor), uniform,
                        keepRatio, symmetric);
    s.item.moveCropEdge(press + (scale * QPointF(offset)).toPoint(), Qt::Alignment(anchor), uniform,
                        keepRatio, symmetric);
    QCOMPARE(s.item.crop, expected);
}

void TestCropEdges::drawing_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPoint>("to");
    QTest::addColumn<QRect>("expected");
    // The press is at the picture's (50, 50), scene (100, 90).
    QTest::newRow("a free drag spans press and pointer")
        << int(Qt::NoModifier) << QPoint(200, 160) << QRect(50, 50, 100, 70);
    QTest::newRow("with Shift a square")
        << int(Qt::ShiftModifier) << QPoint(200, 160) << QRect(50, 50, 100, 100);
    QTest::newRow("with Ctrl a square")
        << int(Qt::ControlModifier) << QPoint(200, 160) << QRect(50, 50, 100, 100);
    QTest::newRow("with Alt the press is the centre")
        << int(Qt::AltModifier) << QPoint(140, 110) << QRect(10, 30, 80, 40);
    QTest::newRow("up and to the left flips both axes")
        << int(Qt::NoModifier) << QPoint(70, 60) << QRect(20, 20, 30, 30);
}

void TestCropEdges::drawing()
{
    QFETCH(int, modifiers);
    QFETCH(QPoint, to);
    QFETCH(QRect, expected);
    Stage s;
    s.item.enterDrawCropMode();
    press(s.item, QPoint(100, 90));
    QVERIFY(move(s.item, to, Qt::KeyboardModifiers(modifiers)));
    QCOMPARE(s.item.interaction, 1);
    QCOMPARE(s.item.crop, expected);
}

void TestCropEdges::aFreeCornerLandsOnTheTurnedEdge()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.setAngle(30);
    s.item.finishRotation();
    s.item.applyCropRect(QRect(150, 120, 60, 40));
    // Aim the bottom-right corner 2 pixels outside the middle of the turned right edge.
    const QPointF a = s.item.imageCorners[1];
    const QPointF b = s.item.imageCorners[2];
    const QPointF mid = (a + b) / 2;
    const QPointF inward = QPointF(a.y() - b.y(), b.x() - a.x()) / QLineF(a, b).length();
    const QPoint target = (mid - 2 * inward).toPoint();
    const QRect start = s.item.crop;
    const QPoint press = s.item.pos.toPoint();
    s.item.beginDragCrop(press, 0);
    s.item.moveCropEdge(press + (target - QPoint(start.right() + 1, start.bottom() + 1)),
                        Qt::AlignTop | Qt::AlignLeft, false, false, false);
    const QPointF corner(s.item.crop.right() + 1, s.item.crop.bottom() + 1);
    const double cross = crossOf(corner, a, b);
    QVERIFY2(std::trunc(cross) >= 0, qPrintable(QString::number(cross)));
    QVERIFY2(cross / QLineF(a, b).length() < 1.5, qPrintable(QString::number(cross)));
    QCOMPARE(s.item.crop.topLeft(), start.topLeft());
}

void TestCropEdges::aCornerThatStartedOnTheEdgeMovesFreely()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.setAngle(30);
    s.item.finishRotation();
    const QPointF a = s.item.imageCorners[1];
    const QPointF b = s.item.imageCorners[2];
    const QPointF mid = (a + b) / 2;
    const QPointF inward = QPointF(a.y() - b.y(), b.x() - a.x()) / QLineF(a, b).length();
    // A crop whose bottom-right corner sits on the edge.
    const QPoint onEdge = (mid + 0.6 * inward).toPoint();
    s.item.applyCropRect(QRect(QPoint(150, 120), onEdge - QPoint(1, 1)));
    const QRect start = s.item.crop;
    const QPoint out(2, 1); // about 2 pixels out of the edge
    const QPoint press = s.item.pos.toPoint();
    s.item.beginDragCrop(press, 0);
    s.item.moveCropEdge(press + out, Qt::AlignTop | Qt::AlignLeft, false, false, false);
    QCOMPARE(s.item.crop, start.adjusted(0, 0, out.x(), out.y()));
}

void TestCropEdges::anUnchangedResultEmitsNothing()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(100, 100, 100, 50));
    QSignalSpy changes(&s.item, &CropRotateItemGL::currCropChange);
    const QPoint press = s.item.pos.toPoint();
    s.item.beginDragCrop(press, 0);
    s.item.moveCropEdge(press, Qt::AlignLeft, false, false, false);
    QCOMPARE(changes.count(), 0);
    s.item.moveCropEdge(press + QPoint(10, 0), Qt::AlignLeft, false, false, false);
    QCOMPARE(changes.count(), 1);
    s.item.moveCropEdge(press + QPoint(10, 0), Qt::AlignLeft, false, false, false);
    QCOMPARE(changes.count(), 1);
}

QTEST_MAIN(TestCropEdges)
#include "tst_cropedges.moc"

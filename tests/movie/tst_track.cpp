// The frame track alone: the cell layout for frame counts and widths, grouping and the zoom
// strip, hovering and scrubbing, loading frames, and its cells rendered offscreen.
#include "movie/Track.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/TestSupport.h"

#include <QGraphicsScene>
#include <QPainter>

namespace {

const QColor Window(48, 112, 192);

QPalette hudPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Window);
    return palette;
}

struct Stage
{
    QGraphicsScene scene;
    Track *track = new Track(nullptr, hudPalette());
    QList<uint> currents;
    int leaves = 0;
    QList<uint> hovers;

    Stage(uint count, qreal width, qreal height, uint ready = ~0u)
    {
        scene.addItem(track);
        track->count = count;
        track->ready = ready == ~0u ? count : ready;
        track->width = width;
        track->height = height;
        track->currentChanged = [this](uint n) {
            currents << n;
            track->current = n;
        };
        track->onLeave = [this] { ++leaves; };
        track->onHoverFrame = [this](uint frame, double) { hovers << frame; };
        track->layoutCells();
    }

    QImage render()
    {
        QImage image(int(track->width), int(track->height), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), QRectF(0, 0, track->width, track->height));
        return image;
    }
};

// Premultiplied over black.
QRgb loadedColour()
{
    const QColor c = Window.darker(135);
    return qRgb(qRound(c.red() * 0.8), qRound(c.green() * 0.8), qRound(c.blue() * 0.8));
}

} // namespace

class TestTrack : public QObject
{
    Q_OBJECT

private slots:
    void layout_data();
    void layout();
    void widthFor();
    void lastGroupHoldsTheRemainder();
    void zeroWidthOrCountChangesNothing();
    void pressBesideTheStrip_data();
    void pressBesideTheStrip();
    void loadingTrackIgnoresInput();
    void leavingRestoresTheZoomStrip();
    void dragInTheZoomStrip();
    void paintsPlayedAndLoadedCells();
    void paintsOnlyLoadedCellsWhileLoading();
};

void TestTrack::layout_data()
{
    QTest::addColumn<uint>("count");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<qreal>("height");
    QTest::addColumn<uint>("k");
    QTest::addColumn<uint>("cell");
    QTest::addColumn<QRect>("main");
    QTest::newRow("10 frames in 200 pixels: one frame per 6-pixel cell")
        << 10u << 200.0 << 17.0 << 1u << 6u << QRect(QPoint(6, 0), QPoint(65, 16));
    QTest::newRow("100 frames in 312 pixels: pairs in 50 cells")
        << 100u << 312.0 << 24.0 << 2u << 6u << QRect(QPoint(6, 12), QPoint(305, 23));
    QTest::newRow("60 frames in 312 pixels narrow the cells to 5")
        << 60u << 312.0 << 17.0 << 1u << 5u << QRect(QPoint(6, 0), QPoint(305, 16));
    QTest::newRow("75 frames in 312 pixels narrow the cells to 4")
        << 75u << 312.0 << 17.0 << 1u << 4u << QRect(QPoint(6, 0), QPoint(305, 16));
}

void TestTrack::layout()
{
    QFETCH(uint, count);
    QFETCH(qreal, width);
    QFETCH(qreal, height);
    QFETCH(uint, k);
    QFETCH(uint, cell);
    QFETCH(QRect, main);
    Stage stage(count, width, height);
    QCOMPARE(stage.track->framesPerCell, k);
    QCOMPARE(stage.track->cellWidth, cell);
    QCOMPARE(stage.track->mainRect, main);
}

void TestTrack::widthFor()
{
    Stage stage(10, 200, 17);
    QCOMPARE(stage.track->widthFor(200), 72.0);
    QCOMPARE(stage.track->widthFor(12), 12.0);
    Stage grouped(100, 312, 24);
    QCOMPARE(grouped.track->widthFor(312), 312.0);
}

void TestTrack::lastGroupHoldsTheRemainder()
{
    Stage stage(101, 312, 24);
    QCOMPARE(stage.track->framesPerCell, 2u);
    QCOMPARE(stage.track->mainRect.width(), 300);
    stage.track->setCurrent(99);
    QCOMPARE(stage.track->groupSize(), 3u);
    QCOMPARE(uint(stage.track->zoomRect.width()), 3 * stage.track->zoomCellWidth);
    stage.track->setCurrent(10);
    QCOMPARE(stage.track->groupSize(), 2u);
}

void TestTrack::zeroWidthOrCountChangesNothing()
{
    Stage stage(10, 200, 17);
    const QRect main = stage.track->mainRect;
    stage.track->width = 0;
    stage.track->count = 200;
    stage.track->layoutCells();
    QCOMPARE(stage.track->mainRect, main);
    QCOMPARE(stage.track->cellWidth, 6u);
    stage.track->width = 100;
    stage.track->count = 0;
    stage.track->layoutCells();
    QCOMPARE(stage.track->mainRect, main);
}

void TestTrack::pressBesideTheStrip_data()
{
    QTest::addColumn<qreal>("x");
    QTest::addColumn<uint>("frame");
    QTest::newRow("left of the strip gives frame 1") << 2.0 << 1u;
    QTest::newRow("right of the strip gives the last frame") << 70.0 << 10u;
    QTest::newRow("inside, the cell under the pointer") << 20.0 << 3u;
}

void TestTrack::pressBesideTheStrip()
{
    QFETCH(qreal, x);
    QFETCH(uint, frame);
    Stage stage(10, 200, 17);
    stage.track->current = 5;
    int started = 0, finished = 0;
    stage.track->scrubStarted = [&] { ++started; };
    stage.track->scrubFinished = [&] { ++finished; };
    SceneEvents::hoverEnter(stage.track, QPointF(x, 8));
    SceneEvents::press(stage.track, QPointF(x, 8));
    SceneEvents::release(stage.track, QPointF(x, 8));
    QCOMPARE(stage.currents, QList<uint>({frame}));
    QCOMPARE(started, 1);
    QCOMPARE(finished, 1);
}

void TestTrack::loadingTrackIgnoresInput()
{
    Stage stage(10, 200, 17, 4);
    int started = 0;
    stage.track->scrubStarted = [&] { ++started; };
    SceneEvents::hoverEnter(stage.track, QPointF(20, 8));
    SceneEvents::hoverMove(stage.track, QPointF(30, 8));
    QVERIFY(!SceneEvents::press(stage.track, QPointF(30, 8)));
    SceneEvents::move(stage.track, QPointF(40, 8));
    SceneEvents::release(stage.track, QPointF(40, 8));
    QCOMPARE(started, 0);
    QCOMPARE(stage.currents, QList<uint>());
    QCOMPARE(stage.hovers, QList<uint>());
    SceneEvents::hoverLeave(stage.track, QPointF(-5, 8));
    QCOMPARE(stage.leaves, 0);
    // Once the frames are all there the next hover counts.
    stage.track->ready = 10;
    SceneEvents::hoverMove(stage.track, QPointF(20, 8));
    QCOMPARE(stage.hovers, QList<uint>({3u}));
}

void TestTrack::leavingRestoresTheZoomStrip()
{
    Stage stage(100, 312, 24);
    stage.track->setCurrent(10);
    const QRect atCurrent = stage.track->zoomRect;
    QVERIFY(!atCurrent.isEmpty());
    SceneEvents::hoverEnter(stage.track, QPointF(250, 18));
    QVERIFY(stage.track->zoomRect != atCurrent);
    QCOMPARE(stage.hovers.size(), 1);
    SceneEvents::hoverLeave(stage.track, QPointF(250, 30));
    QCOMPARE(stage.track->zoomRect, atCurrent);
    QCOMPARE(stage.leaves, 1);
    SceneEvents::hoverLeave(stage.track, QPointF(250, 30));
    QCOMPARE(stage.leaves, 1);
}

void TestTrack::dragInTheZoomStrip()
{
    Stage stage(100, 312, 24);
    SceneEvents::hoverEnter(stage.track, QPointF(100, 18));
    SceneEvents::press(stage.track, QPointF(100, 18));
    const uint group = stage.currents.value(0);
    QVERIFY(group > 0);
    // Up into the zoom strip: its right end is the group's last frame.
    const QRect zoom = stage.track->zoomRect;
    SceneEvents::move(stage.track, QPointF(zoom.right() + 1, zoom.center().y()));
    QCOMPARE(stage.currents.last(), group + 1);
    SceneEvents::release(stage.track, QPointF(zoom.right() + 1, zoom.center().y()));
}

void TestTrack::paintsPlayedAndLoadedCells()
{
    Stage stage(10, 200, 17);
    stage.track->current = 4;
    const QImage image = stage.render();
    // Cell i spans x 6 + 6 i .. 6 + 6 i + 4, rows 6 .. 10; the sixth column stays clear.
    for (int i = 0; i < 10; ++i) {
        const int x = 6 + 6 * i;
        const QRgb want = i < 4 ? Window.rgb() : loadedColour();
        QVERIFY2(TestSupport::near(image.pixel(x + 2, 8), want, 2),
                 qPrintable(
                     QStringLiteral("cell %1: %2").arg(i).arg(TestSupport::describe(image.pixel(x + 2, 8)))));
        QCOMPARE(image.pixel(x + 5, 8), qRgb(0, 0, 0));
        QCOMPARE(image.pixel(x + 2, 4), qRgb(0, 0, 0));
    }
    QCOMPARE(image.pixel(66 + 2, 8), qRgb(0, 0, 0));
}

void TestTrack::paintsOnlyLoadedCellsWhileLoading()
{
    Stage stage(10, 200, 17, 3);
    stage.track->current = 2;
    const QImage image = stage.render();
    for (int i = 0; i < 10; ++i) {
        const QRgb want = i < 3 ? loadedColour() : qRgb(0, 0, 0);
        QVERIFY2(TestSupport::near(image.pixel(6 + 6 * i + 2, 8), want, 2), qPrintable(QString::number(i)));
    }
}

LUMO_HUD_TEST_MAIN(TestTrack)
#include "tst_track.moc"

// The edge handle: the grip kept on the track, the rewind slide from the last image to the first
// and back, jumps and ignored changes, tracks of no length (built with the float-to-int overflow
// check), clicks above and on the track, wheel steps summed to whole notches, drags, tooltips,
// scroll gestures, the marker under the pointer and the glow switched off by dimming.
#include "app/GestureEvents.h"
#include "items/Edge.h"
#include "items/EdgePanel.h"
#include "items/FadeAnimation.h"
#include "items/ToolTipEvent.h"
#include "tests/support/HudTest.h"
#include "tests/support/PanelStage.h"
#include "tests/support/SceneEvents.h"

#include <QGraphicsScene>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>

#include <cmath>

namespace {

// The three panels in a scene of the given width; the top panel's handle spans it.
struct Stage
{
    QGraphicsScene scene;
    PanelStage::Panels panels;
    EdgePanel *top;
    Edge *edge;
    QStringList calls; // the track handlers, in order: "press 0.5", ...

    explicit Stage(qreal width = 1280)
        : top(panels.top)
        , edge(panels.top->edge)
    {
        panels.area = QRectF(0, 0, width, 800);
        scene.setSceneRect(panels.area);
        panels.addTo(&scene);
        QCoreApplication::processEvents();
    }
    void recordHandlers(double answer = -1)
    {
        auto record = [this, answer](const char *name) {
            return [this, name, answer](double p) {
                calls << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(p, 0, 'f', 3);
                return answer < 0 ? p : answer;
            };
        };
        top->trackPressHandler = record("press");
        top->trackDragHandler = record("drag");
        top->trackReleaseHandler = record("release");
        top->trackHoverHandler = record("hover");
        top->trackLeaveHandler = [this] { calls << QStringLiteral("leave"); };
    }
    void click(const QPointF &at)
    {
        SceneEvents::press(&scene, at);
        SceneEvents::release(&scene, at);
    }
    // The position without a slide.
    void jumpTo(double p)
    {
        top->setEdgeAnimated(false);
        top->setEdgeStrength(p);
        top->setEdgeAnimated(true);
    }
    int gripCenter() const { return edge->gripRect().center().x(); }
};

double along(double x, double width = 1280)
{
    return (x - 8) / (width - 16);
}

void sendGesture(QGraphicsScene &scene, QGraphicsItem *item, const QPointF &pos, const QPointF &offset,
                 GestureScrollEvent::SwipeState state)
{
    GestureScrollEvent event(pos, QPointF(), offset, QPointF(), state, 0, 0);
    scene.sendEvent(item, &event);
    QVERIFY(event.isAccepted());
}

} // namespace

class TestEdge : public QObject
{
    Q_OBJECT

private slots:
    void gripStaysOnTheTrack_data();
    void gripStaysOnTheTrack();
    void rewind_data();
    void rewind();
    void changeDuringTheRewindIsTakenAtItsEnd();
    void jumps_data();
    void jumps();
    void ignoredChanges_data();
    void ignoredChanges();
    void trackWithoutLength_data();
    void trackWithoutLength();
    void clicks_data();
    void clicks();
    void wheel_data();
    void wheel();
    void wheelSumStartsAfresh();
    void wheelElsewhereIsSwallowed();
    void dragEnterOpens_data();
    void dragEnterOpens();
    void tooltips_data();
    void tooltips();
    void scrollGesture_data();
    void scrollGesture();
    void markerFollowsThePointer();
    void dimmingSwitchesTheGlowOff();
};

void TestEdge::gripStaysOnTheTrack_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<int>("center");
    // Track from 8 to 1272: the centre stays within 8 + 8 and 1272 - 8, less one.
    QTest::newRow("below the start") << -0.5 << 15;
    QTest::newRow("at the start") << 0.0 << 15;
    QTest::newRow("halfway") << 0.5 << 639;
    QTest::newRow("at the end") << 1.0 << 1263;
    QTest::newRow("past the end") << 1.5 << 1263;
}

void TestEdge::gripStaysOnTheTrack()
{
    QFETCH(double, position);
    QFETCH(int, center);
    Stage stage;
    stage.jumpTo(position);
    QCOMPARE(stage.top->edgeStrength(), position);
    QCOMPARE(stage.gripCenter(), center);
    QVERIFY(center >= 8 + 8 - 1 && center <= 1272 - 8 - 1);
    QCOMPARE(stage.top->edgeCenterInScene().x(), qreal(center));
    QCOMPARE(stage.top->edgePointAt(position), stage.top->edgeCenterInScene());
    QCOMPARE(stage.edge->gripRect().width(), 16);
}

void TestEdge::rewind_data()
{
    QTest::addColumn<qreal>("width");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::addColumn<int>("duration");
    QTest::newRow("last to first on 640 pixels") << 640.0 << 1.0 << 0.0 << 650;
    QTest::newRow("first to last on 640 pixels") << 640.0 << 0.0 << 1.0 << 650;
    QTest::newRow("last to first on 1680 pixels") << 1680.0 << 1.0 << 0.0 << 1500;
}

void TestEdge::rewind()
{
    QFETCH(qreal, width);
    QFETCH(double, from);
    QFETCH(double, to);
    QFETCH(int, duration);
    Stage stage(width);
    QCOMPARE(stage.edge->boundingRect().width(), width);
    stage.jumpTo(from);
    const int start = stage.gripCenter();
    QElapsedTimer clock;
    clock.start();
    stage.top->setEdgeStrength(to);
    QVERIFY(stage.edge->isRewinding());
    QCOMPARE(stage.edge->rewindDuration(), duration);
    QTRY_VERIFY(stage.gripCenter() != start);
    QTRY_VERIFY_WITH_TIMEOUT(!stage.edge->isRewinding(), duration + 3000);
    // The slide cannot end early; late only by the machine's load.
    QVERIFY2(clock.elapsed() >= duration - 50, qPrintable(QString::number(clock.elapsed())));
    QVERIFY2(clock.elapsed() <= duration + 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(stage.top->edgeStrength(), to);
    stage.jumpTo(to);
    const int end = stage.gripCenter();
    stage.jumpTo(from);
    QCOMPARE(stage.gripCenter(), start);
    stage.jumpTo(to);
    QCOMPARE(stage.gripCenter(), end);
}

void TestEdge::changeDuringTheRewindIsTakenAtItsEnd()
{
    Stage stage(640);
    stage.jumpTo(1.0);
    stage.top->setEdgeStrength(0.0);
    QVERIFY(stage.edge->isRewinding());
    stage.top->setEdgeStrength(0.3);
    QVERIFY(stage.edge->isRewinding());
    QVERIFY(stage.top->edgeStrength() != 0.3);
    QTRY_VERIFY_WITH_TIMEOUT(!stage.edge->isRewinding(), 4000);
    QCOMPARE(stage.top->edgeStrength(), 0.3);
}

void TestEdge::jumps_data()
{
    QTest::addColumn<bool>("animated");
    QTest::addColumn<double>("from");
    QTest::addColumn<double>("to");
    QTest::newRow("animation off, last to first") << false << 1.0 << 0.0;
    QTest::newRow("animation off, first to last") << false << 0.0 << 1.0;
    QTest::newRow("halfway to the first") << true << 0.5 << 0.0;
    QTest::newRow("almost the last to the first") << true << 0.99 << 0.0;
}

void TestEdge::jumps()
{
    QFETCH(bool, animated);
    QFETCH(double, from);
    QFETCH(double, to);
    Stage stage;
    stage.jumpTo(from);
    stage.top->setEdgeAnimated(animated);
    stage.top->setEdgeStrength(to);
    QVERIFY(!stage.edge->isRewinding());
    QCOMPARE(stage.top->edgeStrength(), to);
}

void TestEdge::ignoredChanges_data()
{
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("result");
    QTest::newRow("a change of 0.001 or less") << 0.5009 << 0.5;
    QTest::newRow("a change of more than 0.001") << 0.5011 << 0.5011;
    QTest::newRow("not a number") << std::nan("") << 0.5;
    QTest::newRow("infinite, as n / (count - 1) with one image")
        << std::numeric_limits<double>::infinity() << 0.5;
    QTest::newRow("minus infinite") << -std::numeric_limits<double>::infinity() << 0.5;
}

void TestEdge::ignoredChanges()
{
    QFETCH(double, to);
    QFETCH(double, result);
    Stage stage;
    stage.jumpTo(0.5);
    const QRect grip = stage.edge->gripRect();
    stage.top->setEdgeStrength(to);
    QCOMPARE(stage.top->edgeStrength(), result);
    if (result == 0.5)
        QCOMPARE(stage.edge->gripRect(), grip);
}

void TestEdge::trackWithoutLength_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QPointF>("inBand");
    QTest::newRow("a top panel 16 pixels wide: a track of no length")
        << int(Qt::AlignTop) << QSizeF(16, 51) << QPointF(10, 20);
    QTest::newRow("a top panel of no width: a track running backwards")
        << int(Qt::AlignTop) << QSizeF(0, 51) << QPointF(3, 20);
    QTest::newRow("a left panel 16 pixels high") << int(Qt::AlignLeft) << QSizeF(33, 16) << QPointF(20, 8);
}

void TestEdge::trackWithoutLength()
{
    QFETCH(int, edge);
    QFETCH(QSizeF, size);
    QFETCH(QPointF, inBand);
    QGraphicsScene scene(0, 0, 100, 100);
    auto *panel = new EdgePanel(Qt::Alignment(edge));
    scene.addItem(panel);
    QCoreApplication::processEvents();
    panel->setGeometry(QRectF(QPointF(0, 0), size));
    panel->setEdgeEnabled(true);
    Edge *handle = panel->edge;
    QVERIFY(handle->isActive());
    QVERIFY(std::abs(handle->trackEndPoint().x() - handle->trackStartPoint().x()) < 1 ||
            std::abs(handle->trackEndPoint().y() - handle->trackStartPoint().y()) < 1 ||
            handle->trackEndPoint().x() < handle->trackStartPoint().x());

    SceneEvents::hoverEnter(handle, inBand);
    SceneEvents::hoverMove(handle, inBand);
    QVERIFY(handle->isInTrack());
    SceneEvents::press(handle, inBand);
    QCOMPARE(panel->edgeStrength(), 0.0);
    SceneEvents::move(handle, inBand + QPointF(30, 0));
    SceneEvents::release(handle, inBand + QPointF(30, 0));
    sendGesture(scene, handle, inBand, QPointF(), GestureScrollEvent::ScrollBegin);
    sendGesture(scene, handle, inBand, QPointF(-40, 0), GestureScrollEvent::ScrollUpdate);
    sendGesture(scene, handle, inBand, QPointF(-40, 0), GestureScrollEvent::ScrollEnd);
    QCOMPARE(panel->edgeStrength(), 0.0);
    QVERIFY(!panel->isExpanded());
}

void TestEdge::clicks_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<bool>("toggled");
    QTest::addColumn<QStringList>("calls");
    QTest::newRow("active: a click above the track line toggles")
        << true << QPointF(400, 4) << true << QStringList();
    QTest::newRow("active: a click on the track picks without toggling")
        << true << QPointF(640, 20) << false << QStringList{"press 0.500", "release 0.500"};
    QTest::newRow("inactive: a click where the track would be toggles")
        << false << QPointF(640, 20) << true << QStringList();
}

void TestEdge::clicks()
{
    QFETCH(bool, active);
    QFETCH(QPointF, at);
    QFETCH(bool, toggled);
    QFETCH(QStringList, calls);
    Stage stage;
    stage.recordHandlers(0.25);
    stage.top->setEdgeEnabled(active);
    stage.click(at);
    QCOMPARE(stage.top->isExpanded(), toggled);
    // The scene's hover events around the click reach the hover and leave handlers too.
    const QStringList picks = stage.calls.filter(QRegularExpression(QStringLiteral("^(press|release) ")));
    QCOMPARE(picks, calls);
    if (!calls.isEmpty())
        QCOMPARE(stage.top->edgeStrength(), 0.25); // the press handler's answer
}

void TestEdge::wheel_data()
{
    QTest::addColumn<QList<int>>("deltas");
    QTest::addColumn<int>("nexts");
    QTest::addColumn<int>("prevs");
    QTest::newRow("a notch towards the user goes to the next image") << QList<int>{-120} << 1 << 0;
    QTest::newRow("a notch away goes to the previous image") << QList<int>{120} << 0 << 1;
    QTest::newRow("four small deltas make one notch") << QList<int>{-30, -30, -30, -30} << 1 << 0;
    QTest::newRow("half a notch and back is nothing") << QList<int>{-60, 60} << 0 << 0;
    QTest::newRow("a delta of 0 is nothing") << QList<int>{0} << 0 << 0;
    QTest::newRow("zeros between small deltas add nothing") << QList<int>{-60, 0, 0, -30} << 0 << 0;
    QTest::newRow("a sign flip starts a new sum") << QList<int>{-90, 60, 60} << 0 << 1;
    QTest::newRow("two notches at once are two steps") << QList<int>{240} << 0 << 2;
}

void TestEdge::wheel()
{
    QFETCH(QList<int>, deltas);
    QFETCH(int, nexts);
    QFETCH(int, prevs);
    Stage stage;
    stage.recordHandlers();
    stage.top->setEdgeEnabled(true);
    QSignalSpy next(stage.top, &EdgePanel::next);
    QSignalSpy prev(stage.top, &EdgePanel::prev);
    for (int delta : deltas)
        QVERIFY(SceneEvents::wheel(stage.edge, QPointF(640, 20), delta));
    QCOMPARE(next.count(), nexts);
    QCOMPARE(prev.count(), prevs);
    QCOMPARE(stage.calls.count(QStringLiteral("leave")), deltas.size());
    QVERIFY(!stage.edge->isInTrack());
}

void TestEdge::wheelSumStartsAfresh()
{
    Stage stage;
    stage.top->setEdgeEnabled(true);
    QSignalSpy next(stage.top, &EdgePanel::next);
    SceneEvents::wheel(stage.edge, QPointF(640, 20), -60);
    QTest::qWait(650);
    SceneEvents::wheel(stage.edge, QPointF(640, 20), -60);
    QCOMPARE(next.count(), 0);
    SceneEvents::wheel(stage.edge, QPointF(640, 20), -60);
    QCOMPARE(next.count(), 1);
}

void TestEdge::wheelElsewhereIsSwallowed()
{
    Stage stage;
    stage.top->setEdgeEnabled(true);
    QSignalSpy next(stage.top, &EdgePanel::next);
    QSignalSpy prev(stage.top, &EdgePanel::prev);
    QVERIFY(SceneEvents::wheel(stage.edge, QPointF(640, 4), -120));
    QVERIFY(SceneEvents::wheel(stage.edge, QPointF(640, 4), 120));
    stage.top->setEdgeEnabled(false);
    QVERIFY(SceneEvents::wheel(stage.edge, QPointF(640, 20), -120));
    QCOMPARE(next.count() + prev.count(), 0);
}

void TestEdge::dragEnterOpens_data()
{
    QTest::addColumn<bool>("acceptDrops");
    QTest::newRow("a handle that takes drops opens its panel") << true;
    QTest::newRow("a handle without drops does nothing") << false;
}

void TestEdge::dragEnterOpens()
{
    QFETCH(bool, acceptDrops);
    Stage stage;
    stage.top->setEdgeAcceptDrops(acceptDrops);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    QCOMPARE(SceneEvents::dragEnter(stage.edge, QPointF(400, 4), &data), acceptDrops);
    QCOMPARE(stage.top->isExpanded(), acceptDrops);
    QVERIFY(!stage.top->isTransient());
}

void TestEdge::tooltips_data()
{
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QString>("tip");
    QTest::newRow("no tooltip over the track") << true << false << QPoint(640, 20) << QString();
    QTest::newRow("the closed tooltip above the track") << true << false << QPoint(640, 4) << "Open";
    QTest::newRow("without a track the closed tooltip everywhere")
        << false << false << QPoint(640, 20) << "Open";
    QTest::newRow("the open tooltip on an open panel") << true << true << QPoint(640, 12) << "Close";
}

void TestEdge::tooltips()
{
    QFETCH(bool, active);
    QFETCH(bool, open);
    QFETCH(QPoint, at);
    QFETCH(QString, tip);
    Stage stage;
    stage.top->setEdgeEnabled(active);
    if (open) {
        stage.top->openPanel();
        finishAnimation(stage.top->slideAnimation);
    }
    ToolTipEvent event(at, at);
    stage.scene.sendEvent(stage.edge, &event);
    QCOMPARE(stage.edge->toolTip(), tip);
}

void TestEdge::scrollGesture_data()
{
    QTest::addColumn<int>("end");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QStringList>("calls");
    // The grip rests at 15; the drag takes it 100 pixels on.
    const QString drag = QStringLiteral("drag %1").arg(along(115), 0, 'f', 3);
    const QString release = QStringLiteral("release %1").arg(along(115), 0, 'f', 3);
    QTest::newRow("begin, move and end") << int(GestureScrollEvent::ScrollEnd) << QPointF(640, 20)
                                         << QStringList{"press 0.000", drag, release};
    QTest::newRow("begin, move and the end of the inertia")
        << int(GestureScrollEvent::InertiaEnd) << QPointF(640, 20)
        << QStringList{"press 0.000", drag, release};
    QTest::newRow("above the track nothing")
        << int(GestureScrollEvent::ScrollEnd) << QPointF(640, 4) << QStringList();
}

void TestEdge::scrollGesture()
{
    QFETCH(int, end);
    QFETCH(QPointF, at);
    QFETCH(QStringList, calls);
    Stage stage;
    stage.recordHandlers();
    stage.top->setEdgeEnabled(true);
    QCOMPARE(stage.gripCenter(), 15);
    sendGesture(stage.scene, stage.edge, at, QPointF(), GestureScrollEvent::ScrollBegin);
    sendGesture(stage.scene, stage.edge, at, QPointF(-100, 0), GestureScrollEvent::ScrollUpdate);
    sendGesture(stage.scene, stage.edge, at, QPointF(-100, 0), GestureScrollEvent::SwipeState(end));
    // A further end is not a second release.
    sendGesture(stage.scene, stage.edge, at, QPointF(-100, 0), GestureScrollEvent::SwipeState(end));
    QCOMPARE(stage.calls, calls);
    QVERIFY(!stage.top->isExpanded());
}

void TestEdge::markerFollowsThePointer()
{
    Stage stage;
    stage.recordHandlers();
    stage.top->setEdgeEnabled(true);
    SceneEvents::move(&stage.scene, QPointF(640, 20));
    QVERIFY(stage.edge->isInTrack());
    QCOMPARE(stage.edge->marker(), 639);
    QCOMPARE(stage.calls, QStringList{"hover 0.500"});
    SceneEvents::move(&stage.scene, QPointF(640, 5));
    QVERIFY(!stage.edge->isInTrack());
    QCOMPARE(stage.calls.last(), QStringLiteral("leave"));
    SceneEvents::move(&stage.scene, QPointF(2000, 600));
}

void TestEdge::dimmingSwitchesTheGlowOff()
{
    Stage stage;
    SceneEvents::move(&stage.scene, QPointF(400, 4));
    QTRY_COMPARE(stage.edge->glowLevel(), 1.0);
    stage.top->setDimmed(true);
    QCOMPARE(stage.edge->glowLevel(), 0.0);
}

LUMO_HUD_TEST_MAIN(TestEdge)
#include "tst_edge.moc"

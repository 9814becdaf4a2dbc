// The zoom button: its label, the zoom signals of drags, wheel turns and scroll gestures, clicks
// and double clicks against the platform's double-click interval, and a real pan-and-zoom
// controller driven by it.
#include "app/GestureEvents.h"
#include "gl/PanZoom.h"
#include "gl/SimpleItemGL.h"
#include "items/ZoomButton.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <cmath>

namespace {

class Zoom : public ZoomButton
{
public:
    using ZoomButton::ZoomButton;
    QString label() const { return text.text(); }
};

class PlainItem : public SimpleItemGL
{
public:
    using SimpleItemGL::SimpleItemGL;
    void draw(const QMatrix4x4 &) override {}
};

struct Stage
{
    QGraphicsScene scene{0, 0, 300, 100};
    Zoom *zoom = new Zoom(Qt::AlignLeft);
    QAction main{"to 100"};
    QAction second{"to 100 and centre"};
    QSignalSpy started{zoom, &ZoomButton::zoomStarted};
    QSignalSpy changed{zoom, &ZoomButton::zoomChanged};
    QSignalSpy finished{zoom, &ZoomButton::zoomFinished};
    QSignalSpy mains{&main, &QAction::triggered};
    QSignalSpy seconds{&second, &QAction::triggered};

    Stage()
    {
        zoom->setAction(&main);
        zoom->setSecondAction(&second);
        zoom->clearZoomLevel();
        scene.addItem(zoom);
        zoom->setGeometry(QRectF(0, 0, 100, 30));
    }
    qreal lastChange() const { return changed.isEmpty() ? 0 : changed.last().at(0).toDouble(); }
};

const QPointF inside(40, 15);

} // namespace

class TestZoomButton : public QObject
{
    Q_OBJECT

private slots:
    void label();
    void wheel_data();
    void wheel();
    void dragUp();
    void plainClick();
    void doubleClickRunsOnlyTheSecondAction();
    void notInteractive();
    void gesture_data();
    void gesture();
    void wheelZoomsARealController();
};

void TestZoomButton::label()
{
    Zoom zoom(Qt::AlignLeft);
    QCOMPARE(zoom.label(), "<i>zoom</i>");
    QGraphicsScene scene;
    auto *panel = new QGraphicsRectItem(0, 0, 100, 30);
    panel->setOpacity(0.3);
    scene.addItem(panel);
    auto *z = new Zoom(Qt::AlignLeft, panel);
    z->showZoomLevel(1.0);
    QCOMPARE(z->label(), "100<small>%</small>");
    QVERIFY(z->QGraphicsItem::flags() & QGraphicsItem::ItemIgnoresParentOpacity);
    // Still 100: nothing changes and nothing flashes.
    z->setFlag(QGraphicsItem::ItemIgnoresParentOpacity, false);
    z->showZoomLevel(1.004);
    QCOMPARE(z->label(), "100<small>%</small>");
    QVERIFY(!(z->QGraphicsItem::flags() & QGraphicsItem::ItemIgnoresParentOpacity));
    z->showZoomLevel(1.256);
    QCOMPARE(z->label(), "126<small>%</small>");
    z->clearZoomLevel();
    QCOMPARE(z->label(), "<i>zoom</i>");
}

void TestZoomButton::wheel_data()
{
    QTest::addColumn<int>("delta");
    QTest::addColumn<qreal>("factor");
    QTest::newRow("up zooms in by 1.25") << 120 << 1.25;
    QTest::newRow("delta 0 zooms in too") << 0 << 1.25;
    QTest::newRow("down zooms out by 0.8") << -120 << 0.8;
}

void TestZoomButton::wheel()
{
    QFETCH(int, delta);
    QFETCH(qreal, factor);
    Stage s;
    QVERIFY(SceneEvents::wheel(s.zoom, inside, delta));
    QCOMPARE(s.started.count(), 1);
    QCOMPARE(s.changed.count(), 1);
    QCOMPARE(s.lastChange(), factor);
    QCOMPARE(s.finished.count(), 1);
}

void TestZoomButton::dragUp()
{
    Stage s;
    SceneEvents::press(&s.scene, inside);
    SceneEvents::move(&s.scene, inside + QPointF(0, -10), Qt::LeftButton); // exactly 10: no slide
    QCOMPARE(s.started.count(), 0);
    SceneEvents::move(&s.scene, inside + QPointF(0, -12), Qt::LeftButton); // the slide point
    QCOMPARE(s.started.count(), 1);
    SceneEvents::move(&s.scene, inside + QPointF(0, -32), Qt::LeftButton);
    QVERIFY(qAbs(s.lastChange() - std::pow(1.025, 20)) < 1e-9);
    SceneEvents::release(&s.scene, inside + QPointF(0, -32));
    QCOMPARE(s.finished.count(), 1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QCOMPARE(s.mains.count(), 0);
}

void TestZoomButton::plainClick()
{
    Stage s;
    SceneEvents::press(&s.scene, inside);
    SceneEvents::release(&s.scene, inside);
    QCOMPARE(s.started.count(), 0);
    QCOMPARE(s.changed.count(), 0);
    QCOMPARE(s.finished.count(), 1);
    // The main action waits out the double-click interval.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2);
    QCOMPARE(s.mains.count(), 0);
    QTRY_COMPARE(s.mains.count(), 1);
    QCOMPARE(s.seconds.count(), 0);
}

void TestZoomButton::doubleClickRunsOnlyTheSecondAction()
{
    Stage s;
    SceneEvents::press(&s.scene, inside);
    SceneEvents::release(&s.scene, inside);
    // A second click late in the interval, later than a 100 ms wait would have allowed.
    QTest::qWait(qMin(250, QGuiApplication::styleHints()->mouseDoubleClickInterval() - 100));
    SceneEvents::doubleClick(&s.scene, inside);
    SceneEvents::release(&s.scene, inside);
    QCOMPARE(s.seconds.count(), 1);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QCOMPARE(s.mains.count(), 0);
}

void TestZoomButton::notInteractive()
{
    Stage s;
    s.zoom->setInteractive(false);
    QVERIFY(SceneEvents::wheel(s.zoom, inside));
    GestureScrollEvent begin(inside, QPointF(), QPointF(), QPointF(), GestureScrollEvent::ScrollBegin, 0, 0);
    QVERIFY(s.scene.sendEvent(s.zoom, &begin));
    QVERIFY(begin.isAccepted());
    SceneEvents::press(&s.scene, inside);
    SceneEvents::move(&s.scene, inside + QPointF(0, -30), Qt::LeftButton);
    SceneEvents::release(&s.scene, inside + QPointF(0, -30));
    QCOMPARE(s.started.count() + s.changed.count() + s.finished.count(), 0);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QCOMPARE(s.mains.count(), 0);
}

void TestZoomButton::gesture_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("emitted"); // started, changed, finished
    QTest::newRow("phase 1 starts") << 1 << "1 0 0";
    QTest::newRow("phase 2 zooms by 1.025 to the offset") << 2 << "0 1 0";
    QTest::newRow("phase 3 finishes") << 3 << "0 0 1";
    QTest::newRow("phase 6 finishes as 3 does") << 6 << "0 0 1";
    QTest::newRow("phase 5 does nothing") << 5 << "0 0 0";
}

void TestZoomButton::gesture()
{
    QFETCH(int, state);
    QFETCH(QString, emitted);
    Stage s;
    GestureScrollEvent e(inside, QPointF(0, 1), QPointF(0, 8), QPointF(),
                         GestureScrollEvent::SwipeState(state), 0, 0);
    QVERIFY(s.scene.sendEvent(s.zoom, &e));
    QCOMPARE(QString("%1 %2 %3").arg(s.started.count()).arg(s.changed.count()).arg(s.finished.count()),
             emitted);
    if (state == 2)
        QVERIFY(qAbs(s.lastChange() - std::pow(1.025, 8)) < 1e-9);
}

void TestZoomButton::wheelZoomsARealController()
{
    Stage s;
    auto *item = new PlainItem;
    item->setSize(QSize(400, 300));
    auto *pz = new PanZoom(item);
    s.scene.addItem(pz);
    pz->setZValue(-1);
    pz->setMode(PanZoom::ModeFree);
    pz->setGeometry(s.scene.sceneRect());
    QObject::connect(s.zoom, &ZoomButton::zoomStarted, pz, &PanZoom::startZoom);
    QObject::connect(s.zoom, &ZoomButton::zoomChanged, pz, QOverload<qreal>::of(&PanZoom::zooming));
    QObject::connect(s.zoom, &ZoomButton::zoomFinished, pz, &PanZoom::endZoom);
    const qreal before = pz->contentScale();
    SceneEvents::wheel(s.zoom, inside);
    QVERIFY2(qAbs(pz->contentScale() - before * 1.25) < 1e-9,
             qPrintable(QString("%1 -> %2").arg(before).arg(pz->contentScale())));
    delete pz;
}

LUMO_HUD_TEST_MAIN(TestZoomButton)
#include "tst_zoombutton.moc"

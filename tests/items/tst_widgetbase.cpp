// The HUD widget base: presses inside and outside the shape, releases after moving off, hover
// moves that repaint only when hovered changes, the events it swallows, whole-pixel geometry.
#include "app/GestureEvents.h"
#include "items/WidgetBase.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>

namespace {

// 100 x 24; the scene finds it by the whole rectangle, while its shape is the left half.
class Probe : public WidgetBase
{
public:
    Probe() { resize(100, 24); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addRect(0, 0, 50, 24);
        return path;
    }
    bool contains(const QPointF &pos) const override { return QRectF(0, 0, 100, 24).contains(pos); }
    bool collidesWithPath(const QPainterPath &path, Qt::ItemSelectionMode) const override
    {
        return path.intersects(QRectF(0, 0, 100, 24));
    }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override { ++paints; }

    int presses = 0;
    int releases = 0;
    quint8 flagsAtRelease = 0;
    int paints = 0;

protected:
    void onPress(QGraphicsSceneMouseEvent *) override { ++presses; }
    void onRelease(QGraphicsSceneMouseEvent *) override
    {
        ++releases;
        flagsAtRelease = flags;
    }
};

// Below the probe: records what reaches it.
class Below : public QGraphicsRectItem
{
public:
    Below()
        : QGraphicsRectItem(0, 0, 200, 100)
    {}
    QList<QEvent::Type> seen;

protected:
    void wheelEvent(QGraphicsSceneWheelEvent *) override { seen << QEvent::GraphicsSceneWheel; }
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *) override
    {
        seen << QEvent::GraphicsSceneContextMenu;
    }
};

const QPointF inside(20, 10);
const QPointF outside(80, 10); // in the rectangle, outside the shape

struct Stage
{
    QGraphicsScene scene{0, 0, 200, 100};
    Below *below = new Below;
    Probe *probe = new Probe;
    Stage()
    {
        scene.addItem(below);
        scene.addItem(probe);
    }
};

} // namespace

class TestWidgetBase : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void pressOutsideTheShapeStillGrabs();
    void pressInsideSetsBoth();
    void releaseAfterMovingOff();
    void hoverMovesRepaintOnlyOnChange();
    void swallowedEvents();
    void geometryTruncates_data();
    void geometryTruncates();
};

void TestWidgetBase::construction()
{
    WidgetBase w;
    QCOMPARE(w.cacheMode(), QGraphicsItem::ItemCoordinateCache);
    QVERIFY(w.acceptHoverEvents());
    QCOMPARE(w.acceptedMouseButtons(), Qt::MouseButtons(Qt::LeftButton));
    QVERIFY(!(w.QGraphicsItem::flags() & QGraphicsItem::ItemUsesExtendedStyleOption));
    QCOMPARE(w.preferredHeight(), 24.0);
    QCOMPARE(w.sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    QCOMPARE(w.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(int(w.flags), 0);
}

void TestWidgetBase::pressOutsideTheShapeStillGrabs()
{
    Stage s;
    QVERIFY(SceneEvents::press(&s.scene, outside));
    QCOMPARE(s.probe->presses, 0);
    QCOMPARE(int(s.probe->flags), 0);
    QCOMPARE(s.scene.mouseGrabberItem(), s.probe);
}

void TestWidgetBase::pressInsideSetsBoth()
{
    Stage s;
    QVERIFY(SceneEvents::press(&s.scene, inside));
    QCOMPARE(s.probe->presses, 1);
    QCOMPARE(int(s.probe->flags), WidgetBase::Hovered | WidgetBase::Pressed);
    SceneEvents::release(&s.scene, inside);
    QCOMPARE(s.probe->releases, 1);
    QCOMPARE(int(s.probe->flagsAtRelease), WidgetBase::Hovered | WidgetBase::Pressed);
    QCOMPARE(int(s.probe->flags), int(WidgetBase::Hovered));
}

void TestWidgetBase::releaseAfterMovingOff()
{
    Stage s;
    SceneEvents::press(&s.scene, inside);
    SceneEvents::move(&s.scene, QPointF(150, 50), Qt::LeftButton); // to the grabber
    SceneEvents::release(&s.scene, QPointF(150, 50));
    QCOMPARE(s.probe->releases, 1);
    QCOMPARE(int(s.probe->flagsAtRelease), int(WidgetBase::Pressed));
    QCOMPARE(int(s.probe->flags), 0);
}

void TestWidgetBase::hoverMovesRepaintOnlyOnChange()
{
    Stage s;
    QGraphicsView view(&s.scene);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTRY_VERIFY(s.probe->paints > 0);

    int paints = s.probe->paints;
    SceneEvents::hoverEnter(s.probe, inside);
    QCOMPARE(int(s.probe->flags), int(WidgetBase::Hovered));
    QTRY_VERIFY(s.probe->paints > paints);

    paints = s.probe->paints;
    SceneEvents::hoverMove(s.probe, inside + QPointF(5, 0));
    SceneEvents::hoverMove(s.probe, inside + QPointF(10, 2));
    QTest::qWait(100);
    QCOMPARE(s.probe->paints, paints);

    SceneEvents::hoverMove(s.probe, outside);
    QCOMPARE(int(s.probe->flags), 0);
    QTRY_VERIFY(s.probe->paints > paints);
}

void TestWidgetBase::swallowedEvents()
{
    Stage s;
    QVERIFY(SceneEvents::wheel(&s.scene, inside));
    QVERIFY(SceneEvents::contextMenu(&s.scene, inside));
    QVERIFY(s.below->seen.isEmpty());
    // Away from the probe the item below sees both.
    SceneEvents::wheel(&s.scene, QPointF(150, 50));
    SceneEvents::contextMenu(&s.scene, QPointF(150, 50));
    QCOMPARE(s.below->seen.size(), 2);

    GestureScrollEvent scroll(inside, QPointF(1, 0), QPointF(1, 0), QPointF(),
                              GestureScrollEvent::ScrollBegin, 0, 0);
    QVERIFY(!scroll.isAccepted());
    QVERIFY(s.scene.sendEvent(s.probe, &scroll));
    QVERIFY(scroll.isAccepted());
}

void TestWidgetBase::geometryTruncates_data()
{
    QTest::addColumn<QRectF>("asked");
    QTest::addColumn<QRectF>("set");
    QTest::newRow("fractions are cut off") << QRectF(10.7, 5.2, 100.9, 24.6) << QRectF(10, 5, 100, 24);
    QTest::newRow("negative positions truncate toward zero")
        << QRectF(-3.7, -0.5, 20, 20) << QRectF(-3, 0, 20, 20);
    QTest::newRow("whole numbers stay") << QRectF(1, 2, 30, 40) << QRectF(1, 2, 30, 40);
}

void TestWidgetBase::geometryTruncates()
{
    QFETCH(QRectF, asked);
    QFETCH(QRectF, set);
    WidgetBase w;
    w.setGeometry(asked);
    QCOMPARE(w.geometry(), set);
}

LUMO_HUD_TEST_MAIN(TestWidgetBase)
#include "tst_widgetbase.moc"

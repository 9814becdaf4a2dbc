// The one-button HUD item: clicks by the rule of its click area over the item's shape, presses
// outside it, a shape that changes between events, the hover look and its repaints, and the
// wheel and context-menu events it keeps from the items below.
#include "items/ClickItem.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QSignalSpy>

namespace {

// A 60 x 60 item whose shape is the circle inside it, or the 20-pixel circle at its centre.
class Probe : public ClickItem
{
public:
    QRectF boundingRect() const override { return QRectF(0, 0, 60, 60); }
    QPainterPath shape() const override
    {
        QPainterPath path;
        path.addEllipse(small ? QRectF(20, 20, 20, 20) : boundingRect());
        return path;
    }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    bool small = false;
};

// Below the probe: records the events that reach it.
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

struct Stage
{
    QGraphicsScene scene{0, 0, 200, 100};
    Below *below = new Below;
    Probe *probe = new Probe;
    QSignalSpy clicks{probe, &ClickItem::clicked};

    Stage()
    {
        scene.addItem(below);
        scene.addItem(probe);
    }

    // Steps separated by ";": "hover x,y", "press x,y", "drag x,y", "release x,y", "leave x,y";
    // all but the leave are routed by the scene.
    void run(const QString &steps)
    {
        for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QStringList words = step.trimmed().split(QLatin1Char(' '));
            const QStringList xy = words.value(1).split(QLatin1Char(','));
            const QPointF at(xy.value(0).toDouble(), xy.value(1).toDouble());
            const QString verb = words.first();
            if (verb == QLatin1String("hover"))
                SceneEvents::move(&scene, at);
            else if (verb == QLatin1String("press"))
                SceneEvents::press(&scene, at);
            else if (verb == QLatin1String("drag"))
                SceneEvents::move(&scene, at, Qt::LeftButton);
            else if (verb == QLatin1String("release"))
                SceneEvents::release(&scene, at);
            else if (verb == QLatin1String("leave"))
                SceneEvents::hoverLeave(probe, at);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
};

} // namespace

class TestClickItem : public QObject
{
    Q_OBJECT

private slots:
    void clicks_data();
    void clicks();
    void aPressOutsideTheShapeArmsNothing();
    void theShapeIsTakenAfreshForEveryEvent();
    void hoverFollowsThePointerThroughAPress();
    void wheelAndContextMenuStopHere();
};

void TestClickItem::clicks_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<bool>("hovered");
    QTest::newRow("a press and release inside click once")
        << "hover 30,30; press 30,30; release 30,30" << 1 << true;
    QTest::newRow("a press that leaves the shape and comes back still clicks")
        << "hover 30,30; press 30,30; drag 2,2; drag 31,30; release 31,30" << 1 << true;
    QTest::newRow("a release after leaving the shape is no click")
        << "hover 30,30; press 30,30; drag 2,2; release 2,2" << 0 << false;
    QTest::newRow("a release off the shape without a move between still clicks, and unhovers")
        << "hover 30,30; press 30,30; release 150,50" << 1 << false;
}

void TestClickItem::clicks()
{
    QFETCH(QString, steps);
    QFETCH(int, clicks);
    QFETCH(bool, hovered);
    Stage stage;
    stage.run(steps);
    QCOMPARE(stage.clicks.count(), clicks);
    QCOMPARE(stage.probe->isHovered(), hovered);
    QVERIFY(!stage.probe->isPressed());
}

void TestClickItem::aPressOutsideTheShapeArmsNothing()
{
    Stage stage;
    // Delivered to the item itself: the corner lies in its bounds but outside the circle.
    QVERIFY(SceneEvents::press(stage.probe, QPointF(2, 2)));
    QVERIFY(!stage.probe->isPressed());
    SceneEvents::move(stage.probe, QPointF(30, 30));
    QVERIFY(stage.probe->isHovered());
    SceneEvents::release(stage.probe, QPointF(30, 30));
    QCOMPARE(stage.clicks.count(), 0);
}

void TestClickItem::theShapeIsTakenAfreshForEveryEvent()
{
    Stage stage;
    SceneEvents::hoverEnter(stage.probe, QPointF(10, 30));
    QVERIFY(stage.probe->isHovered());
    // The shape shrinks under a pointer that rests.
    stage.probe->small = true;
    SceneEvents::hoverMove(stage.probe, QPointF(10, 30));
    QVERIFY(!stage.probe->isHovered());
    SceneEvents::press(stage.probe, QPointF(10, 30));
    QVERIFY(!stage.probe->isPressed());
    SceneEvents::release(stage.probe, QPointF(10, 30));
    SceneEvents::hoverMove(stage.probe, QPointF(30, 30));
    SceneEvents::press(stage.probe, QPointF(30, 30));
    SceneEvents::release(stage.probe, QPointF(30, 30));
    QCOMPARE(stage.clicks.count(), 1);
}

void TestClickItem::hoverFollowsThePointerThroughAPress()
{
    Stage stage;
    stage.run("hover 30,30");
    QVERIFY(stage.probe->isHovered());
    stage.run("press 30,30");
    QVERIFY(stage.probe->isPressed());
    stage.run("drag 2,2");
    QVERIFY(!stage.probe->isHovered());
    QVERIFY(stage.probe->isPressed());
    stage.run("release 2,2; hover 30,30; leave 30,30");
    QVERIFY(!stage.probe->isHovered());
}

void TestClickItem::wheelAndContextMenuStopHere()
{
    Stage stage;
    QVERIFY(SceneEvents::wheel(&stage.scene, QPointF(30, 30)));
    QVERIFY(SceneEvents::contextMenu(&stage.scene, QPointF(30, 30)));
    QVERIFY(stage.below->seen.isEmpty());
    // Beside the item the events go on below.
    SceneEvents::wheel(&stage.scene, QPointF(150, 50));
    SceneEvents::contextMenu(&stage.scene, QPointF(150, 50));
    QCOMPARE(stage.below->seen,
             (QList<QEvent::Type>{QEvent::GraphicsSceneWheel, QEvent::GraphicsSceneContextMenu}));
}

LUMO_HUD_TEST_MAIN(TestClickItem)
#include "tst_clickitem.moc"

// Input through the scene: graphics items first, then GL items from the topmost down.
#include <QtTest/QtTest>

#include "app/GestureEvents.h"
#include "gl/GraphicsScene.h"
#include "gl/SimpleItemGL.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"

#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

QString at(const QPoint &p)
{
    return QStringLiteral("@%1,%2").arg(p.x()).arg(p.y());
}

// A GL item that writes what reaches it into a shared log.
class Probe : public SimpleItemGL
{
public:
    Probe(const QString &name, QStringList *log, const QRect &area)
        : name(name)
        , log(log)
    {
        setPos(area.topLeft());
        setSize(area.size());
    }

    void draw(const QMatrix4x4 &) override {}
    void mousePressEvent(QMouseEvent *e) override
    {
        *log << name + ":press" + at(e->pos());
        e->setAccepted(takesPress);
    }
    void mouseMoveEvent(QMouseEvent *e) override { *log << name + ":move" + at(e->pos()); }
    void mouseReleaseEvent(QMouseEvent *e) override { *log << name + ":release" + at(e->pos()); }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        *log << name + ":dbl" + at(e->pos());
        e->setAccepted(takesDoubleClick);
    }
    void hoverEnterEvent(QMouseEvent *e) override { *log << name + ":enter" + at(e->pos()); }
    void hoverMoveEvent(QMouseEvent *e) override { *log << name + ":hover" + at(e->pos()); }
    void hoverLeaveEvent() override { *log << name + ":leave"; }
    bool event(QEvent *e) override
    {
        if (e->type() == ToolTipEvent::eventType()) {
            *log << name + ":tooltip" + at(static_cast<ToolTipEvent *>(e)->pos());
            e->setAccepted(showsOwnTip);
            return handlesToolTip;
        }
        if (e->type() != QEvent::Wheel)
            return SimpleItemGL::event(e);
        *log << name + ":wheel" + at(static_cast<QWheelEvent *>(e)->position().toPoint());
        e->setAccepted(true);
        return true;
    }

    QString name;
    QStringList *log;
    bool takesPress = true;
    bool takesDoubleClick = true;
    bool handlesToolTip = false;
    bool showsOwnTip = false;
};

// A HUD item that takes presses, wheels, hovers and gestures, recording each position it got.
class Hud : public QGraphicsRectItem
{
public:
    Hud(const QString &name, QStringList *log, const QRectF &r)
        : QGraphicsRectItem(r)
        , name(name)
        , log(log)
    {}

    void mousePressEvent(QGraphicsSceneMouseEvent *e) override
    {
        *log << name + ":press";
        e->accept();
    }
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e) override
    {
        *log << name + ":dbl";
        e->accept();
    }
    void wheelEvent(QGraphicsSceneWheelEvent *e) override
    {
        *log << name + ":wheel" + at(e->pos().toPoint());
        e->accept();
    }
    void hoverEnterEvent(QGraphicsSceneHoverEvent *) override
    {
        if (setsContinueHover)
            static_cast<GraphicsScene *>(scene())->continueHover = true;
    }
    void hoverMoveEvent(QGraphicsSceneHoverEvent *) override
    {
        if (setsContinueHover)
            static_cast<GraphicsScene *>(scene())->continueHover = true;
    }
    bool sceneEvent(QEvent *e) override
    {
        if (e->type() != GestureScrollEvent::eventType())
            return QGraphicsRectItem::sceneEvent(e);
        auto *g = static_cast<GestureScrollEvent *>(e);
        *log << name + ":gesture" + at(g->pos.toPoint());
        g->setAccepted(takesGesture);
        return true;
    }

    QString name;
    QStringList *log;
    bool takesGesture = true;
    bool setsContinueHover = false;
};

} // namespace

class TestSceneRouting : public QObject
{
    Q_OBJECT

    void mouse(QEvent::Type type, QPointF p, Qt::MouseButton button = Qt::LeftButton)
    {
        QGraphicsSceneMouseEvent e(type);
        e.setScenePos(p);
        e.setScreenPos(p.toPoint() + QPoint(1000, 2000));
        e.setButton(type == QEvent::GraphicsSceneMouseMove ? Qt::NoButton : button);
        e.setButtons(type == QEvent::GraphicsSceneMouseMove      ? Qt::MouseButtons(held)
                     : type == QEvent::GraphicsSceneMouseRelease ? Qt::MouseButtons()
                                                                 : Qt::MouseButtons(button));
        e.setButtonDownScenePos(button, p);
        e.setAccepted(false);
        QCoreApplication::sendEvent(scene.get(), &e);
    }
    void press(QPointF p, Qt::MouseButton b = Qt::LeftButton)
    {
        held = b;
        mouse(QEvent::GraphicsSceneMousePress, p, b);
    }
    void release(QPointF p)
    {
        mouse(QEvent::GraphicsSceneMouseRelease, p, held);
        held = Qt::NoButton;
    }
    void move(QPointF p) { mouse(QEvent::GraphicsSceneMouseMove, p); }
    void doubleClick(QPointF p)
    {
        mouse(QEvent::GraphicsSceneMouseDoubleClick, p);
        mouse(QEvent::GraphicsSceneMouseRelease, p);
    }
    bool wheel(QPointF p)
    {
        QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
        e.setScenePos(p);
        e.setDelta(120);
        e.setOrientation(Qt::Vertical);
        e.setAccepted(false);
        QCoreApplication::sendEvent(scene.get(), &e);
        return e.isAccepted();
    }
    Probe *probe(const QString &name, const QRect &area)
    {
        probes.emplace_back(new Probe(name, &log, area));
        scene->addItemGL(probes.back().get());
        return probes.back().get();
    }
    Hud *hud(const QString &name, const QRectF &r)
    {
        auto *item = new Hud(name, &log, r);
        scene->addItem(item);
        return item;
    }

    std::unique_ptr<GraphicsScene> scene;
    std::vector<std::unique_ptr<Probe>> probes;
    QStringList log;
    Qt::MouseButton held = Qt::NoButton;

private slots:
    void init()
    {
        scene.reset(new GraphicsScene);
        scene->setSceneRect(0, 0, 400, 300);
        log.clear();
        held = Qt::NoButton;
    }
    void cleanup()
    {
        scene.reset();
        probes.clear();
    }

    void pressGoesToTheTopmostFirst_data()
    {
        QTest::addColumn<bool>("topTakesIt");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("top accepts") << true << QStringList{"top:press@40,40", "top:release@40,40"};
        QTest::newRow("top ignores") << false
                                     << QStringList{"top:press@40,40", "bottom:press@50,50",
                                                    "bottom:release@50,50"};
    }
    void pressGoesToTheTopmostFirst()
    {
        QFETCH(bool, topTakesIt);
        QFETCH(QStringList, expected);
        probe("bottom", QRect(0, 0, 200, 200));
        probe("top", QRect(10, 10, 100, 100))->takesPress = topTakesIt;
        press(QPointF(50, 50));
        release(QPointF(50, 50));
        QCOMPARE(log, expected);
    }

    void graphicsItemsComeFirst()
    {
        probe("gl", QRect(0, 0, 200, 200));
        hud("hud", QRectF(0, 0, 50, 50));
        press(QPointF(20, 20));
        release(QPointF(20, 20));
        press(QPointF(100, 100));
        QCOMPARE(log, (QStringList{"hud:press", "gl:press@100,100"}));
    }

    void pressOnlyForAcceptedButtons()
    {
        Probe *p = probe("gl", QRect(0, 0, 100, 100));
        press(QPointF(10, 10), Qt::RightButton);
        release(QPointF(10, 10));
        QVERIFY(log.isEmpty());
        p->acceptedButtons = Qt::LeftButton | Qt::RightButton;
        press(QPointF(10, 10), Qt::RightButton);
        QCOMPARE(log, QStringList{"gl:press@10,10"});
    }

    void grabKeepsMovesAfterThePointerLeft()
    {
        probe("gl", QRect(10, 10, 50, 50));
        Hud *over = hud("hud", QRectF(200, 200, 50, 50));
        over->setAcceptHoverEvents(true);
        press(QPointF(20, 20));
        move(QPointF(300, 20));
        move(QPointF(210, 210));
        release(QPointF(210, 210));
        // The grab has ended: the next move over the item is a hover again.
        move(QPointF(20, 20));
        QCOMPARE(log, (QStringList{"gl:press@10,10", "gl:move@290,10", "gl:move@200,200",
                                   "gl:release@200,200", "gl:enter@10,10"}));
    }

    void hoverLeavesBeforeTheNextEnter()
    {
        probe("a", QRect(0, 0, 50, 50));
        probe("b", QRect(100, 0, 50, 50))->acceptsHoverMove = true;
        move(QPointF(10, 10));
        move(QPointF(20, 20));
        move(QPointF(110, 10));
        move(QPointF(120, 10));
        move(QPointF(300, 300));
        move(QPointF(310, 300));
        QCOMPARE(log, (QStringList{"a:enter@10,10", "a:leave", "b:enter@10,10", "b:hover@10,10",
                                   "b:hover@20,10", "b:leave"}));
    }

    void hoveredGraphicsItemBlocksGlHover_data()
    {
        QTest::addColumn<bool>("continueHover");
        QTest::addColumn<bool>("keepGlHover");
        QTest::addColumn<bool>("glHovered");
        QTest::newRow("blocked") << false << false << false;
        QTest::newRow("item continues hover") << true << false << true;
        QTest::newRow("background options open") << false << true << true;
    }
    void hoveredGraphicsItemBlocksGlHover()
    {
        QFETCH(bool, continueHover);
        QFETCH(bool, keepGlHover);
        QFETCH(bool, glHovered);
        probe("gl", QRect(0, 0, 100, 100));
        Hud *h = hud("hud", QRectF(0, 0, 50, 50));
        h->setAcceptHoverEvents(true);
        h->setsContinueHover = continueHover;
        scene->keepGlHover = keepGlHover;
        move(QPointF(10, 10));
        QCOMPARE(log.contains("gl:enter@10,10"), glHovered);
    }

    void doubleClickOnEmptyBackgroundReachesTheView()
    {
        QSignalSpy background(scene.get(), &GraphicsScene::backgroundDoubleClicked);
        Probe *gl = probe("gl", QRect(0, 0, 100, 100));
        hud("hud", QRectF(300, 0, 50, 50));
        doubleClick(QPointF(200, 200));
        QCOMPARE(background.count(), 1);
        doubleClick(QPointF(10, 10));
        doubleClick(QPointF(310, 10));
        QCOMPARE(background.count(), 1);
        gl->takesDoubleClick = false;
        doubleClick(QPointF(10, 10));
        QCOMPARE(background.count(), 2);
        QCOMPARE(log, (QStringList{"gl:dbl@10,10", "hud:dbl", "gl:dbl@10,10"}));
    }

    // A hidden item must leave presses, wheels and double clicks to what lies below it.
    void hiddenItemTakesNothing()
    {
        probe("below", QRect(0, 0, 100, 100));
        probe("hidden", QRect(0, 0, 100, 100))->setVisible(false);
        press(QPointF(10, 10));
        release(QPointF(10, 10));
        doubleClick(QPointF(10, 10));
        QVERIFY(wheel(QPointF(10, 10)));
        QCOMPARE(log, (QStringList{"below:press@10,10", "below:release@10,10", "below:dbl@10,10",
                                   "below:wheel@10,10"}));
    }

    void wheelGoesToHudThenGlItems()
    {
        probe("below", QRect(0, 0, 100, 100));
        probe("transparent", QRect(50, 50, 100, 100))->setOpacity(0);
        hud("hud", QRectF(0, 0, 20, 20))->setPos(5, 5);
        QVERIFY(wheel(QPointF(10, 10)));
        QVERIFY(wheel(QPointF(60, 60)));
        QVERIFY(wheel(QPointF(30, 30)));
        QVERIFY(!wheel(QPointF(300, 300)));
        QCOMPARE(log, (QStringList{"hud:wheel@5,5", "transparent:wheel@10,10", "below:wheel@30,30"}));
    }

    void gestureCarriesEachReceiversOwnPosition()
    {
        Hud *bottom = hud("bottom", QRectF(0, 0, 200, 200));
        Hud *top = hud("top", QRectF(0, 0, 100, 100));
        top->setPos(30, 40);
        top->takesGesture = false;
        GestureScrollEvent e(QPointF(50, 60), QPointF(), QPointF(), QPointF(),
                             GestureScrollEvent::ScrollBegin, 0, 0);
        QVERIFY(QCoreApplication::sendEvent(scene.get(), &e));
        QVERIFY(e.isAccepted());
        QCOMPARE(log, (QStringList{"top:gesture@20,20", "bottom:gesture@50,60"}));

        bottom->takesGesture = false;
        log.clear();
        GestureScrollEvent untaken(QPointF(50, 60), QPointF(), QPointF(), QPointF(),
                                   GestureScrollEvent::ScrollUpdate, 0, 0);
        QVERIFY(!QCoreApplication::sendEvent(scene.get(), &untaken));
        QCOMPARE(log.size(), 2);
    }

    bool toolTip(QPoint scenePos)
    {
        ToolTipEvent e(scenePos, QPoint(500, 500));
        const bool taken = QCoreApplication::sendEvent(scene.get(), &e);
        return taken && e.isAccepted();
    }

    void toolTips()
    {
        ToolTipWidget::hideText();
        Probe *below = probe("below", QRect(0, 0, 100, 100));
        below->handlesToolTip = true;
        below->toolTip = "below's tip";
        Probe *top = probe("top", QRect(50, 50, 100, 100));
        Probe *hidden = probe("hidden", QRect(0, 0, 300, 300));
        hidden->setVisible(false);
        hidden->handlesToolTip = hidden->showsOwnTip = true;
        hud("hud", QRectF(200, 0, 50, 50))->setToolTip("hud's tip");

        // The top item does not take it; the one below shows its text.
        QVERIFY(toolTip(QPoint(60, 60)));
        QVERIFY(ToolTipWidget::isShown());
        QCOMPARE(ToolTipWidget::instance()->text(), QString("below's tip"));
        QVERIFY(toolTip(QPoint(210, 10)));
        QCOMPARE(ToolTipWidget::instance()->text(), QString("hud's tip"));
        top->handlesToolTip = top->showsOwnTip = true;
        QVERIFY(toolTip(QPoint(60, 60)));
        QCOMPARE(ToolTipWidget::instance()->text(), QString("hud's tip"));
        QVERIFY(!toolTip(QPoint(290, 290)));
        QCOMPARE(log, (QStringList{"top:tooltip@10,10", "below:tooltip@60,60", "top:tooltip@10,10"}));
        ToolTipWidget::hideText();
    }

    // The view turns widget input into scene events with its own accepted states.
    void throughARealView()
    {
        QGraphicsView view(scene.get());
        view.setFrameShape(QFrame::NoFrame);
        view.setFixedSize(400, 300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy background(scene.get(), &GraphicsScene::backgroundDoubleClicked);
        probe("gl", QRect(10, 10, 100, 100));
        QWidget *viewport = view.viewport();
        // In the viewer the HUD's hover items have turned tracking on.
        viewport->setMouseTracking(true);
        const auto moveTo = [viewport](QPoint p, Qt::MouseButtons held) {
            QMouseEvent e(QEvent::MouseMove, p, viewport->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &e);
        };
        moveTo(QPoint(20, 20), Qt::NoButton);
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(20, 20));
        moveTo(QPoint(300, 200), Qt::LeftButton);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(300, 200));
        moveTo(QPoint(300, 250), Qt::NoButton);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(300, 250));
        QCOMPARE(background.count(), 1);
        QCOMPARE(log, (QStringList{"gl:enter@10,10", "gl:press@10,10", "gl:move@290,190",
                                   "gl:release@290,190", "gl:leave"}));
    }

    void tabWithoutFocusMovesNothing()
    {
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QVERIFY(!QCoreApplication::sendEvent(scene.get(), &tab));
        QVERIFY(!tab.isAccepted());
        QKeyEvent a(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier);
        QCoreApplication::sendEvent(scene.get(), &a);
        QVERIFY(!scene->keyAccepted);
    }
};

QTEST_MAIN(TestSceneRouting)
#include "tst_scenerouting.moc"

// The pan and zoom controller in a real view (offscreen): placement, zoom steps, panning,
// input, content changes, swipes and the bounds indication.
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QIconEngine>
#include <QPainter>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QSignalSpy>
#include <QtTest/QtTest>
#include <cmath>
#include <memory>

#include "app/GestureEvents.h"
#include "gl/GraphicsScene.h"
#include "gl/PanZoom.h"
#include "gl/SimpleItemGL.h"

namespace {

// Content with a pixel size and nothing to draw: placement never needs GL. It records the
// mouse input handed on to it and takes presses only when asked to.
class PlainItem : public SimpleItemGL
{
public:
    using SimpleItemGL::SimpleItemGL;
    void draw(const QMatrix4x4 &) override {}
    void mousePressEvent(QMouseEvent *e) override
    {
        presses << e->localPos();
        e->setAccepted(takesPresses);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        releases << e->localPos();
        e->setAccepted(takesPresses);
    }

    bool takesPresses = false;
    QList<QPointF> presses;
    QList<QPointF> releases;
};

// An icon that hands back its pixmap at its own size whatever size is asked, one colour per
// mode, as the window's icon factory does.
class MaskIconEngine : public QIconEngine
{
public:
    explicit MaskIconEngine(QColor normal)
        : normal(normal)
    {}
    QPixmap pixmap(const QSize &, QIcon::Mode mode, QIcon::State) override
    {
        QPixmap pix(12, 12);
        pix.fill(mode == QIcon::Disabled ? QColor(128, 128, 128)
                 : mode == QIcon::Active ? QColor(Qt::white)
                                         : normal);
        return pix;
    }
    void paint(QPainter *p, const QRect &r, QIcon::Mode mode, QIcon::State state) override
    {
        p->drawPixmap(r.topLeft(), pixmap(r.size(), mode, state));
    }
    QIconEngine *clone() const override { return new MaskIconEngine(normal); }
    QColor normal;
};

QImage render(QGraphicsScene &scene)
{
    QImage frame(800, 600, QImage::Format_ARGB32_Premultiplied);
    frame.fill(Qt::black);
    QPainter p(&frame);
    scene.render(&p, QRectF(0, 0, 800, 600), QRectF(0, 0, 800, 600));
    p.end();
    return frame;
}

// A shown view of an exact size with the controller spanning it, as the main window sets it up.
struct Stage
{
    explicit Stage(QSize contentSize, QSize viewSize = QSize(800, 600), PanZoom::Mode mode = PanZoom::ModeFit)
    {
        item = new PlainItem;
        item->setSize(contentSize);
        pz = new PanZoom(item);
        pz->setZValue(-2);
        scene.addItem(pz);
        view.setScene(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        view.setFixedSize(viewSize);
        scene.setSceneRect(QRectF(QPointF(0, 0), viewSize));
        pz->setMode(mode);
        pz->setGeometry(scene.sceneRect());
        settle();
    }

    // Lets every placement and bounce animation run to its end.
    void settle()
    {
        const auto animations = pz->findChildren<QPropertyAnimation *>();
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(animations.begin(), animations.end(),
                                              [](QPropertyAnimation *a) {
                                                  return a->propertyName() != "boundsOpacity" &&
                                                         a->state() == QAbstractAnimation::Running;
                                              }),
                                 5000);
    }

    bool placementRunning() const
    {
        for (QPropertyAnimation *a : pz->findChildren<QPropertyAnimation *>())
            if (a->propertyName() != "boundsOpacity" && a->state() == QAbstractAnimation::Running)
                return true;
        return false;
    }

    void show()
    {
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    void mouse(QEvent::Type type, QPointF p, Qt::MouseButtons buttons,
               Qt::MouseButton button = Qt::LeftButton)
    {
        QMouseEvent e(type, p, view.viewport()->mapToGlobal(p.toPoint()), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }

    // A drag whose pan starts one pixel past the drag distance to the right of `from`; the
    // content then follows the pointer by `by`.
    void drag(QPointF from, QPointF by, int steps = 8)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        const QPointF start = from + QPointF(QApplication::startDragDistance() + 1, 0);
        mouse(QEvent::MouseMove, start, Qt::LeftButton);
        for (int i = 1; i <= steps; ++i)
            mouse(QEvent::MouseMove, start + by * (qreal(i) / steps), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, start + by, Qt::NoButton);
    }

    void click(QPointF p)
    {
        mouse(QEvent::MouseButtonPress, p, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, p, Qt::NoButton);
    }

    // True when an item took the wheel event.
    bool wheel(QPointF p, int angle, Qt::KeyboardModifiers mods)
    {
        QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
        e.setWidget(view.viewport());
        e.setScenePos(p);
        e.setScreenPos(view.viewport()->mapToGlobal(p.toPoint()));
        e.setDelta(angle);
        e.setOrientation(Qt::Vertical);
        e.setModifiers(mods);
        QApplication::sendEvent(&scene, &e);
        return e.isAccepted();
    }

    // A gesture event sent to the controller, positioned in its own coordinates.
    bool scroll(GestureScrollEvent::SwipeState state, QPointF offset, QPointF delta = QPointF(),
                int modifiers = 0, QPointF pos = QPointF(400, 300))
    {
        GestureScrollEvent e(pos, delta, offset, QPointF(), state, modifiers, 0);
        const bool handled = QApplication::sendEvent(pz, &e);
        if (state == GestureScrollEvent::ScrollBegin) {
            lastHandler = e.handler;
            lastPositiveAllowed = e.positiveAllowed;
            lastNegativeAllowed = e.negativeAllowed;
        }
        return handled;
    }

    QGraphicsScene scene;
    QGraphicsView view;
    PlainItem *item = nullptr;
    PanZoom *pz = nullptr;
    // The back channel of the last ScrollBegin.
    std::function<void(qreal, GestureScrollEvent::SwipeState)> lastHandler;
    bool lastPositiveAllowed = false;
    bool lastNegativeAllowed = false;
};

QPointF contentPos(const Stage &s)
{
    return QPointF(s.pz->contentX(), s.pz->contentY());
}

} // namespace

class TestPanZoom : public QObject
{
    Q_OBJECT

private slots:
    void zoomStepSnaps_data();
    void zoomStepSnaps();
    void pinchFromOneMovesFreely();
    void zoomAtLimitSwitchesToFree_data();
    void zoomAtLimitSwitchesToFree();

    void fitForMode_data();
    void fitForMode();
    void scaleForSize_data();
    void scaleForSize();
    void fitPlacesLargeAndCentresSmall();
    void sameModeAgainDoesNothing();
    void fillFitFillReturnsTallImageToItsTop();
    void fillFreeFillKeepsRelativeCentre();

    void dragAxisLock();
    void halfOutStaysFullyOutComesBack();
    void bounceBackReportsInteractiveChanges();
    void clickEmitsClickedThenContentClicked();
    void dragEmitsNoClick();
    void doubleClickEmitsDoubleClicked();
    void ctrlWheelZoomsAroundCursor();
    void wheelBrowsesOrScrollsFill();
    void scrollPhasesPan();
    void scrollEndWithoutInertiaEndsAfterWait();
    void inertiaKeepsPanUntilInertiaEnd();

    void sameSizeContentKeepsPlacement();
    void freeModeKeepsDisplayedLongSide_data();
    void freeModeKeepsDisplayedLongSide();
    void resizeDuringAnimationRetargets();
    void toggleZoomTo100TwiceRestores_data();
    void toggleZoomTo100TwiceRestores();
    void toggleZoomTo100SmallFitContentStays();
    void zoomTo100AndCenterCentres();

    void isContentCenteredPerAxis_data();
    void isContentCenteredPerAxis();
    void centerContentCallsBackAfterAnimation();
    void centerContentCallbackDroppedWithController();
    void zeroViewNeverDividesByZero();

    void swipeEventShowsIndicators_data();
    void swipeEventShowsIndicators();
    void edgeSwipeStrengthsAndCommit();
    void historySwipeAskedForAvailability();
    void fitModeScrollSwipesUnlessShift();
    void boundsFadeAfterTimer();
    void fitWidthBoundsBandsAlongContent();
    void swipeIndicatorsDrawnAtTheEdges();
    void gesturesArriveThroughTheItemPathToo();

    void logoAreaLetsPressesThrough();
    void doubleTapFitsCentresThenZooms();
    void contentMouseGoesToContentFirst();
    void clampedZoomOriginKeepsNearestEdge();
    void hoverKeepsGlItemsTrackingAndSetsCursor();
    void equalGeometryDoesNothing();
};

// ---- zoom ----------------------------------------------------------------------------------

void TestPanZoom::zoomStepSnaps_data()
{
    QTest::addColumn<qreal>("from");
    QTest::addColumn<bool>("zoomIn");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("0.9 in snaps to 1") << 0.9 << true << 1.0;
    QTest::newRow("1.0 in passes on") << 1.0 << true << 1.25;
    QTest::newRow("1.8 in stops at 2") << 1.8 << true << 2.0;
    QTest::newRow("7 in stops at 8") << 7.0 << true << 8.0;
    QTest::newRow("14 in passes 16") << 14.0 << true << 17.5;
    QTest::newRow("0.45 in stops at 0.5") << 0.45 << true << 0.5;
    QTest::newRow("0.3 out stops at 0.25") << 0.3 << false << 0.25;
    QTest::newRow("0.15 out passes 1/8") << 0.15 << false << 0.12;
    QTest::newRow("17 out stops at 16") << 17.0 << false << 16.0;
    QTest::newRow("max in stays") << PanZoom::maxScale << true << PanZoom::maxScale;
    QTest::newRow("min out stays") << PanZoom::minScale << false << PanZoom::minScale;
    QTest::newRow("near max in clamps") << 50.0 << true << PanZoom::maxScale;
    QTest::newRow("near min out clamps") << 0.02 << false << PanZoom::minScale;
}

void TestPanZoom::zoomStepSnaps()
{
    QFETCH(qreal, from);
    QFETCH(bool, zoomIn);
    QFETCH(qreal, expected);
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    s.item->setScale(from);
    if (zoomIn)
        s.pz->zoomIn();
    else
        s.pz->zoomOut();
    QCOMPARE(s.pz->contentScale(), expected);
    // Snapping is the same function the wheel, keys and pinch share.
    const qreal requested = zoomIn ? from * 1.25 : from / 1.25;
    QCOMPARE(PanZoom::snappedScale(from, requested, from), expected);
}

void TestPanZoom::pinchFromOneMovesFreely()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QCOMPARE(s.pz->contentScale(), 1.0);
    s.pz->startZoom();
    s.pz->zooming(1.1);
    QCOMPARE(s.pz->contentScale(), 1.1);
    s.pz->zooming(1.05);
    QCOMPARE(s.pz->contentScale(), 1.05);
    s.pz->endZoom();

    // Started off 1.0, a step into the window lands on 1.0.
    s.pz->startZoom();
    s.pz->zooming(0.93);
    QCOMPARE(s.pz->contentScale(), 1.0);
    s.pz->endZoom();

    // Outside a gesture nothing zooms.
    s.pz->zooming(2.0);
    QCOMPARE(s.pz->contentScale(), 1.0);
}

void TestPanZoom::zoomAtLimitSwitchesToFree_data()
{
    QTest::addColumn<bool>("zoomIn");
    QTest::newRow("in at max") << true;
    QTest::newRow("out at min") << false;
}

void TestPanZoom::zoomAtLimitSwitchesToFree()
{
    QFETCH(bool, zoomIn);
    Stage s(QSize(400, 300));
    const qreal limit = zoomIn ? PanZoom::maxScale : PanZoom::minScale;
    s.item->setScale(limit);
    QCOMPARE(s.pz->mode(), PanZoom::ModeFit);
    QSignalSpy free(s.pz, &PanZoom::modeIsFreeChanged);
    zoomIn ? s.pz->zoomIn() : s.pz->zoomOut();
    QCOMPARE(s.pz->contentScale(), limit);
    QCOMPARE(s.pz->mode(), PanZoom::ModeFree);
    QCOMPARE(free.count(), 1);
    QCOMPARE(free.first().first().toBool(), true);
}

// ---- modes and placement -------------------------------------------------------------------

void TestPanZoom::fitForMode_data()
{
    QTest::addColumn<QSize>("content");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("fit");
    const int free = PanZoom::ModeFree, fill = PanZoom::ModeFill, fitMode = PanZoom::ModeFit;
    const int none = PanZoom::FitNone, width = PanZoom::FitWidth, height = PanZoom::FitHeight;
    QTest::newRow("free") << QSize(1600, 900) << free << none;
    QTest::newRow("invalid content") << QSize(0, 900) << fitMode << none;
    QTest::newRow("fill, equal aspect counts as wider") << QSize(400, 300) << fill << height;
    QTest::newRow("fill, wide") << QSize(1600, 600) << fill << height;
    QTest::newRow("fill, tall") << QSize(300, 600) << fill << width;
    QTest::newRow("fit, wide exactly view width") << QSize(800, 300) << fitMode << none;
    QTest::newRow("fit, wide one pixel wider") << QSize(801, 300) << fitMode << width;
    QTest::newRow("fit, tall exactly view height") << QSize(300, 600) << fitMode << none;
    QTest::newRow("fit, tall one pixel higher") << QSize(300, 601) << fitMode << height;
    QTest::newRow("fit, small") << QSize(100, 100) << fitMode << none;
}

void TestPanZoom::fitForMode()
{
    QFETCH(QSize, content);
    QFETCH(int, mode);
    QFETCH(int, fit);
    Stage s(content);
    QCOMPARE(int(s.pz->fitForMode(PanZoom::Mode(mode))), fit);
}

void TestPanZoom::scaleForSize_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("expected");
    const int fill = PanZoom::ModeFill, fitMode = PanZoom::ModeFit;
    QTest::newRow("fit, one narrower than the view") << fitMode << QSize(799, 300) << 1.0;
    QTest::newRow("fit, the view width") << fitMode << QSize(800, 300) << 1.0;
    QTest::newRow("fit, one wider than the view") << fitMode << QSize(801, 300) << 796.0 / 801;
    QTest::newRow("fit, twice the view width") << fitMode << QSize(1600, 300) << 796.0 / 1600;
    QTest::newRow("fit, tall over the view height") << fitMode << QSize(300, 1200) << 596.0 / 1200;
    QTest::newRow("fill, wide") << fill << QSize(1600, 600) << 596.0 / 600;
    QTest::newRow("fill, tall") << fill << QSize(400, 1000) << 796.0 / 400;
}

void TestPanZoom::scaleForSize()
{
    QFETCH(int, mode);
    QFETCH(QSize, size);
    QFETCH(qreal, expected);
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::Mode(mode));
    QCOMPARE(s.pz->scaleForSize(size), expected);
}

void TestPanZoom::fitPlacesLargeAndCentresSmall()
{
    Stage large(QSize(1600, 900));
    QCOMPARE(large.pz->fit(), PanZoom::FitWidth);
    QCOMPARE(large.pz->contentScale(), 796.0 / 1600);
    QCOMPARE(large.pz->contentX(), 2.0);
    QCOMPARE(large.pz->contentY(), 300 - 900 * (796.0 / 1600) / 2);

    Stage small(QSize(200, 100));
    QCOMPARE(small.pz->fit(), PanZoom::FitNone);
    QCOMPARE(small.pz->contentScale(), 1.0);
    QCOMPARE(contentPos(small), QPointF(300, 250));

    // Free keeps the view it had; the scale does not change either.
    Stage free(QSize(200, 100), QSize(800, 600), PanZoom::ModeFree);
    QCOMPARE(free.pz->contentScale(), 1.0);
}

void TestPanZoom::sameModeAgainDoesNothing()
{
    Stage s(QSize(1600, 900));
    QSignalSpy modes(s.pz, &PanZoom::modeChanged);
    QSignalSpy fits(s.pz, &PanZoom::fitChanged);
    s.pz->setMode(PanZoom::ModeFit);
    s.pz->setModeFit(true);
    QCOMPARE(modes.count(), 0);
    QCOMPARE(fits.count(), 0);
    QVERIFY(!s.placementRunning());
}

void TestPanZoom::fillFitFillReturnsTallImageToItsTop()
{
    Stage s(QSize(1000, 3000));
    s.pz->setMode(PanZoom::ModeFill);
    s.settle();
    QCOMPARE(s.pz->fit(), PanZoom::FitWidth);
    QCOMPARE(s.pz->contentScale(), 796.0 / 1000);
    QCOMPARE(s.pz->contentY(), 2.0); // a new tall image enters Fill at its top

    // Scroll down into the image, then leave Fill and come back.
    s.pz->scrollByFraction(0, -1.5);
    s.settle();
    const qreal top = s.pz->contentY();
    QCOMPARE(top, 2.0 - 900);

    s.pz->setMode(PanZoom::ModeFit);
    s.settle();
    QCOMPARE(s.pz->fit(), PanZoom::FitHeight);
    QVERIFY(s.pz->contentY() != top);

    s.pz->setMode(PanZoom::ModeFill);
    s.settle();
    QCOMPARE(s.pz->fit(), PanZoom::FitWidth);
    QCOMPARE(s.pz->contentY(), top);
}

void TestPanZoom::fillFreeFillKeepsRelativeCentre()
{
    Stage s(QSize(1000, 3000), QSize(800, 600), PanZoom::ModeFill);
    s.pz->scrollByFraction(0, -1.5);
    s.settle();
    const QPointF rel = s.pz->relativeCenter();
    const QPointF placed = contentPos(s);
    s.pz->setMode(PanZoom::ModeFree);
    s.settle();
    QCOMPARE(s.pz->contentScale(), 1.0);
    s.pz->setMode(PanZoom::ModeFill);
    s.settle();
    QCOMPARE(s.pz->relativeCenter(), rel);
    QCOMPARE(contentPos(s), placed);
}

// ---- panning and input ---------------------------------------------------------------------

void TestPanZoom::dragAxisLock()
{
    Stage s(QSize(1000, 3000), QSize(800, 600), PanZoom::ModeFill);
    s.show();
    QCOMPARE(s.pz->fit(), PanZoom::FitWidth);
    const qreal x = s.pz->contentX();
    const qreal y = s.pz->contentY();

    // Mostly vertical: the fitted axis stays still.
    s.mouse(QEvent::MouseButtonPress, QPointF(400, 400), Qt::LeftButton);
    s.mouse(QEvent::MouseMove, QPointF(420, 350), Qt::LeftButton);
    s.mouse(QEvent::MouseMove, QPointF(440, 300), Qt::LeftButton);
    QCOMPARE(s.pz->contentX(), x);
    QCOMPARE(s.pz->contentY(), y - 50);
    // Past 40 pixels sideways the content follows, and keeps following.
    s.mouse(QEvent::MouseMove, QPointF(480, 280), Qt::LeftButton);
    QVERIFY(s.pz->contentX() > x + 40);
    s.mouse(QEvent::MouseMove, QPointF(430, 260), Qt::LeftButton);
    QCOMPARE(s.pz->contentX(), x + 10);
    s.mouse(QEvent::MouseButtonRelease, QPointF(430, 260), Qt::NoButton);
    s.settle();
    // Along a fitted axis any displacement bounces back.
    QCOMPARE(s.pz->contentX(), x);
}

void TestPanZoom::halfOutStaysFullyOutComesBack()
{
    Stage s(QSize(400, 300));
    s.show();
    QCOMPARE(contentPos(s), QPointF(200, 150));

    s.drag(QPointF(300, 300), QPointF(300, 0));
    s.settle();
    QCOMPARE(contentPos(s), QPointF(500, 150)); // half out: stays

    s.drag(QPointF(600, 300), QPointF(-300, 0));
    s.settle();
    QCOMPARE(contentPos(s), QPointF(200, 150));

    s.drag(QPointF(300, 300), QPointF(700, 0), 16);
    s.settle();
    // Entirely out to the right: its left edge comes back to the view's quarter line.
    QCOMPARE(contentPos(s), QPointF(600, 150));
    QVERIFY(s.pz->isInteractive());
}

void TestPanZoom::bounceBackReportsInteractiveChanges()
{
    Stage s(QSize(400, 300));
    s.show();
    QSignalSpy changes(s.pz, &PanZoom::interactiveChanged);
    s.drag(QPointF(300, 300), QPointF(700, 0), 16);
    // The bounce runs: controls that follow the flag go off, and on again at its end.
    QVERIFY(!s.pz->isInteractive());
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0).toBool(), false);
    s.settle();
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), true);
}

void TestPanZoom::clickEmitsClickedThenContentClicked()
{
    Stage s(QSize(700, 500)); // covers the centre, so the logo area lets nothing through
    s.show();
    QStringList order;
    connect(s.pz, &PanZoom::clicked, this, [&] { order << "clicked"; });
    connect(s.pz, &PanZoom::contentClicked, this, [&] { order << "contentClicked"; });
    s.click(QPointF(200, 200));
    QCOMPARE(order, QStringList({"clicked", "contentClicked"}));

    order.clear();
    s.click(QPointF(20, 20)); // beside the content
    QCOMPARE(order, QStringList({"clicked"}));
}

void TestPanZoom::dragEmitsNoClick()
{
    Stage s(QSize(700, 500));
    s.show();
    QSignalSpy clicked(s.pz, &PanZoom::clicked);
    QSignalSpy contentClicked(s.pz, &PanZoom::contentClicked);
    QSignalSpy panEnded(s.pz, &PanZoom::panEnded);
    s.drag(QPointF(200, 200), QPointF(60, 30));
    QCOMPARE(clicked.count(), 0);
    QCOMPARE(contentClicked.count(), 0);
    QCOMPARE(panEnded.count(), 1);
}

void TestPanZoom::doubleClickEmitsDoubleClicked()
{
    Stage s(QSize(700, 500));
    s.show();
    QSignalSpy dbl(s.pz, &PanZoom::doubleClicked);
    s.click(QPointF(200, 200));
    s.mouse(QEvent::MouseButtonDblClick, QPointF(200, 200), Qt::LeftButton);
    s.mouse(QEvent::MouseButtonRelease, QPointF(200, 200), Qt::NoButton);
    QCOMPARE(dbl.count(), 1);
}

void TestPanZoom::ctrlWheelZoomsAroundCursor()
{
    Stage s(QSize(400, 300));
    s.show();
    s.pz->wheelBrowses = true;
    const QPointF cursor(250, 200);
    const QPointF under = s.pz->mapToContent(cursor);

    QVERIFY(s.wheel(cursor, 120, Qt::ControlModifier));
    QCOMPARE(s.pz->contentScale(), 1.25);
    QCOMPARE(s.pz->mode(), PanZoom::ModeFree);
    // The content pixel under the cursor stays under it.
    QCOMPARE(s.pz->mapToContent(cursor), under);

    QVERIFY(s.wheel(cursor, -120, Qt::ControlModifier));
    QCOMPARE(s.pz->contentScale(), 1.0);
    QCOMPARE(s.pz->mapToContent(cursor), under);

    // Without Control the wheel browses: the controller leaves the event to the window.
    QVERIFY(!s.wheel(cursor, 120, Qt::NoModifier));
    QCOMPARE(s.pz->contentScale(), 1.0);
}

void TestPanZoom::wheelBrowsesOrScrollsFill()
{
    Stage s(QSize(1000, 3000), QSize(800, 600), PanZoom::ModeFill);
    s.show();
    s.pz->wheelBrowses = true;
    const qreal y = s.pz->contentY();
    // Shift scrolls along the free axis by a tenth of the view even though the wheel browses.
    QVERIFY(s.wheel(QPointF(400, 300), -120, Qt::ShiftModifier));
    s.settle();
    QCOMPARE(s.pz->contentY(), y - 60);
    QVERIFY(!s.wheel(QPointF(400, 300), -120, Qt::NoModifier));

    s.pz->wheelBrowses = false;
    QVERIFY(s.wheel(QPointF(400, 300), -120, Qt::NoModifier));
    s.settle();
    QCOMPARE(s.pz->contentY(), y - 120);
    QCOMPARE(s.pz->mode(), PanZoom::ModeFill);
}

void TestPanZoom::scrollPhasesPan()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QCOMPARE(contentPos(s), QPointF(200, 150));
    QVERIFY(s.scroll(GestureScrollEvent::ScrollBegin, QPointF()));
    QCOMPARE(s.pz->swipeDirection(), int(PanZoom::SwipeNone));
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(30, -20), QPointF(30, -20));
    QCOMPARE(contentPos(s), QPointF(230, 130));
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(50, -10), QPointF(20, 10));
    QCOMPARE(contentPos(s), QPointF(250, 140)); // follows the accumulated offset
}

void TestPanZoom::scrollEndWithoutInertiaEndsAfterWait()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QSignalSpy panEnded(s.pz, &PanZoom::panEnded);
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF());
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(10, 0), QPointF(10, 0));
    QVERIFY(s.scroll(GestureScrollEvent::ScrollEnd, QPointF(10, 0))); // a pan runs: handled
    QCOMPARE(panEnded.count(), 0);
    QVERIFY(panEnded.wait(2000));
    QCOMPARE(panEnded.count(), 1);
    // No pan left: the next end passes on to other items.
    QVERIFY(!s.scroll(GestureScrollEvent::ScrollEnd, QPointF()));
}

void TestPanZoom::inertiaKeepsPanUntilInertiaEnd()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QSignalSpy panEnded(s.pz, &PanZoom::panEnded);
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF());
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(10, 0), QPointF(10, 0));
    s.scroll(GestureScrollEvent::ScrollEnd, QPointF(10, 0));
    s.scroll(GestureScrollEvent::InertiaBegin, QPointF(10, 0)); // within the wait
    QTest::qWait(150);                                          // the end wait passes; the pan goes on
    QCOMPARE(panEnded.count(), 0);
    s.scroll(GestureScrollEvent::InertiaUpdate, QPointF(40, 0), QPointF(30, 0));
    QCOMPARE(s.pz->contentX(), 240.0);
    s.scroll(GestureScrollEvent::InertiaEnd, QPointF(40, 0));
    QCOMPARE(panEnded.count(), 1);
    s.scroll(GestureScrollEvent::InertiaUpdate, QPointF(90, 0), QPointF(50, 0));
    QCOMPARE(s.pz->contentX(), 240.0);

    // Momentum that carries the content out of the view ends the pan at once.
    panEnded.clear();
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF());
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(700, 0), QPointF(700, 0));
    s.scroll(GestureScrollEvent::ScrollEnd, QPointF(700, 0));
    s.scroll(GestureScrollEvent::InertiaBegin, QPointF(700, 0));
    QCOMPARE(panEnded.count(), 1);
}

// ---- content changes -----------------------------------------------------------------------

void TestPanZoom::sameSizeContentKeepsPlacement()
{
    Stage s(QSize(1600, 900));
    s.pz->zoomIn(QPointF(100, 100));
    s.pz->scrollByFraction(0.1, 0.05);
    s.settle();
    const qreal scale = s.pz->contentScale();
    const QPointF placed = contentPos(s);
    QSignalSpy valid(s.pz, &PanZoom::contentIsValidChanged);

    s.item->setSize(QSize(1600, 900)); // the next image of the folder, same pixel size
    QCOMPARE(s.pz->contentScale(), scale);
    QCOMPARE(contentPos(s), placed);
    QCOMPARE(valid.count(), 0);

    s.pz->setMode(PanZoom::ModeFit);
    s.settle();
    s.item->setSize(QSize(900, 1600)); // another size is placed anew
    QCOMPARE(s.pz->fit(), PanZoom::FitHeight);
    QCOMPARE(s.pz->contentScale(), 596.0 / 1600);
    QCOMPARE(valid.count(), 1);
}

void TestPanZoom::freeModeKeepsDisplayedLongSide_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<QSize>("next");
    QTest::addColumn<qreal>("expected");
    QTest::newRow("zoomed, to a tall image") << 2.0 << QSize(200, 500) << 800.0 / 500;
    QTest::newRow("zoomed, to a wide image") << 0.5 << QSize(1000, 100) << 200.0 / 1000;
    QTest::newRow("at 1.0 stays 1.0") << 1.0 << QSize(200, 500) << 1.0;
}

void TestPanZoom::freeModeKeepsDisplayedLongSide()
{
    QFETCH(qreal, scale);
    QFETCH(QSize, next);
    QFETCH(qreal, expected);
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    s.item->setScale(scale);
    s.item->setSize(next);
    QCOMPARE(s.pz->contentScale(), expected);
    QCOMPARE(s.pz->mode(), PanZoom::ModeFree);
}

void TestPanZoom::resizeDuringAnimationRetargets()
{
    Stage s(QSize(1600, 900));
    s.pz->setMode(PanZoom::ModeFill);
    QVERIFY(s.placementRunning());
    s.pz->setGeometry(QRectF(0, 0, 1000, 700));
    QVERIFY(s.placementRunning());
    s.settle();
    const qreal t = 696.0 / 900;
    QCOMPARE(s.pz->fit(), PanZoom::FitHeight);
    QCOMPARE(s.pz->contentScale(), t);
    QCOMPARE(s.pz->contentY(), 2.0);
    QCOMPARE(s.pz->contentX(), 500 - 0.5 * 1600 * t);
}

void TestPanZoom::toggleZoomTo100TwiceRestores_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<qreal>("freeScale");
    QTest::newRow("from fit") << int(PanZoom::ModeFit) << 0.0;
    QTest::newRow("from fill") << int(PanZoom::ModeFill) << 0.0;
    QTest::newRow("from free") << int(PanZoom::ModeFree) << 0.5;
}

void TestPanZoom::toggleZoomTo100TwiceRestores()
{
    QFETCH(int, mode);
    QFETCH(qreal, freeScale);
    Stage s(QSize(1600, 900), QSize(800, 600), PanZoom::Mode(mode));
    if (freeScale > 0)
        s.item->setScale(freeScale);
    const qreal before = s.pz->contentScale();
    const PanZoom::Fit fitBefore = s.pz->fit();
    QVERIFY(before != 1.0);

    s.pz->toggleZoomTo100();
    s.settle();
    QCOMPARE(s.pz->contentScale(), 1.0);
    QCOMPARE(s.pz->mode(), PanZoom::ModeFree);
    QCOMPARE(s.pz->fit(), PanZoom::FitNone);

    s.pz->toggleZoomTo100();
    s.settle();
    QCOMPARE(int(s.pz->mode()), mode);
    QCOMPARE(s.pz->fit(), fitBefore);
    QCOMPARE(s.pz->contentScale(), before);
}

void TestPanZoom::toggleZoomTo100SmallFitContentStays()
{
    Stage s(QSize(200, 100));
    s.pz->toggleZoomTo100();
    s.settle();
    QCOMPARE(s.pz->mode(), PanZoom::ModeFit);
    QCOMPARE(contentPos(s), QPointF(300, 250));
}

void TestPanZoom::zoomTo100AndCenterCentres()
{
    Stage s(QSize(1600, 900));
    s.pz->zoomTo100AndCenter();
    s.settle();
    QCOMPARE(s.pz->contentScale(), 1.0);
    QCOMPARE(contentPos(s), QPointF(400 - 800, 300 - 450));

    // In Free at 1.0 it only centres again after a pan.
    s.pz->scrollByFraction(0.1, 0);
    s.settle();
    QSignalSpy modes(s.pz, &PanZoom::modeChanged);
    s.pz->zoomTo100AndCenter();
    s.settle();
    QCOMPARE(contentPos(s), QPointF(400 - 800, 300 - 450));
    QCOMPARE(modes.count(), 0);
}

// ---- centring ------------------------------------------------------------------------------

void TestPanZoom::isContentCenteredPerAxis_data()
{
    QTest::addColumn<QPointF>("shift");
    QTest::addColumn<int>("toleranceX");
    QTest::addColumn<int>("toleranceY");
    QTest::addColumn<bool>("centered");
    QTest::newRow("exact, zero tolerance") << QPointF(0, 0) << 0 << 0 << true;
    QTest::newRow("x off, zero tolerance") << QPointF(1, 0) << 0 << 0 << false;
    QTest::newRow("x off by its tolerance") << QPointF(50, 0) << 50 << 0 << true;
    QTest::newRow("x off past its tolerance") << QPointF(50, 0) << 49 << 1000 << false;
    QTest::newRow("y off by its tolerance") << QPointF(0, 30) << 0 << 30 << true;
    QTest::newRow("y off past its tolerance") << QPointF(0, 30) << 1000 << 29 << false;
    QTest::newRow("both off within both") << QPointF(-20, 25) << 21 << 26 << true;
}

void TestPanZoom::isContentCenteredPerAxis()
{
    QFETCH(QPointF, shift);
    QFETCH(int, toleranceX);
    QFETCH(int, toleranceY);
    QFETCH(bool, centered);
    // Content of the view's size: fractions of the content are fractions of the view.
    Stage s(QSize(800, 600), QSize(800, 600), PanZoom::ModeFree);
    s.item->setPos(s.item->pos + shift);
    QCOMPARE(s.pz->isContentCentered(toleranceX, toleranceY), centered);
}

void TestPanZoom::centerContentCallsBackAfterAnimation()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    s.pz->scrollByFraction(0.1, 0.1);
    s.settle();
    int calls = 0;
    s.pz->centerContent(true, [&] { ++calls; });
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
    s.settle();
    QCOMPARE(calls, 1);
    QCOMPARE(contentPos(s), QPointF(200, 150));

    // Nothing to animate: at once.
    s.pz->centerContent(true, [&] { ++calls; });
    QCOMPARE(calls, 2);
    s.pz->scrollByFraction(0.1, 0);
    s.pz->centerContent(false, [&] { ++calls; });
    QCOMPARE(calls, 3);
    QCOMPARE(contentPos(s), QPointF(200, 150));
}

void TestPanZoom::centerContentCallbackDroppedWithController()
{
    auto s = std::make_unique<Stage>(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    s->pz->scrollByFraction(0.2, 0.2);
    s->settle();
    bool called = false;
    s->pz->centerContent(true, [&] { called = true; });
    QVERIFY(s->placementRunning());
    delete s->pz; // the window closes while the placement runs
    s->pz = nullptr;
    QTest::qWait(400);
    QVERIFY(!called);
}

void TestPanZoom::zeroViewNeverDividesByZero()
{
    auto finite = [](const Stage &s) {
        return std::isfinite(s.pz->contentX()) && std::isfinite(s.pz->contentY()) &&
               std::isfinite(s.pz->contentScale()) && s.pz->contentScale() > 0 &&
               std::isfinite(s.pz->relativeCenter().x()) && std::isfinite(s.pz->relativeCenter().y());
    };
    // Before the first geometry.
    auto *item = new PlainItem;
    item->setSize(QSize(1600, 900));
    PanZoom early(item);
    early.setMode(PanZoom::ModeFill);
    QCOMPARE(early.fitForMode(PanZoom::ModeFit), PanZoom::FitNone);
    QCOMPARE(early.scaleForSize(QSize(100, 100)), 1.0);
    QVERIFY(!early.isContentCentered(10, 10));
    QVERIFY(std::isfinite(early.contentScale()) && early.contentScale() > 0);

    for (int mode : {PanZoom::ModeFit, PanZoom::ModeFill, PanZoom::ModeFree}) {
        Stage s(QSize(1600, 900), QSize(800, 600), PanZoom::Mode(mode));
        s.pz->setGeometry(QRectF(0, 0, 0, 0)); // minimised
        s.settle();
        QVERIFY(finite(s));
        QVERIFY(!s.pz->isContentCentered(120, 120));
        QCOMPARE(s.pz->scaleForSize(QSize(100, 100)), mode == PanZoom::ModeFree ? s.pz->contentScale() : 1.0);
        s.item->setSize(QSize(900, 1600));
        s.pz->toggleModeFill();
        s.pz->zoomIn();
        s.pz->scrollByFraction(0.1, 0.1);
        s.settle();
        QVERIFY(finite(s));

        s.pz->setGeometry(QRectF(0, 0, 0, 600));
        s.settle();
        QVERIFY(finite(s));
        s.pz->setGeometry(QRectF(0, 0, 800, 600)); // restored
        s.pz->setMode(PanZoom::ModeFit);
        s.settle();
        QVERIFY(finite(s));
        QCOMPARE(s.pz->fit(), PanZoom::FitHeight);
        QCOMPARE(s.pz->contentScale(), 596.0 / 1600);
    }
}

// ---- swipes and bounds ---------------------------------------------------------------------

void TestPanZoom::swipeEventShowsIndicators_data()
{
    QTest::addColumn<QPointF>("direction");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<qreal>("strength");
    QTest::addColumn<int>("next"); // -1 none, 0 prevNeeded, 1 nextNeeded
    QTest::newRow("leftward") << QPointF(-1, 0) << 0 << 0.75 << 1;
    QTest::newRow("leftward with Control") << QPointF(-1, 0) << int(Qt::ControlModifier) << 1.0 << 1;
    QTest::newRow("upward") << QPointF(0, -1) << 0 << 0.75 << 1;
    QTest::newRow("rightward") << QPointF(1, 0) << 0 << 0.75 << 0;
    QTest::newRow("downward with Control") << QPointF(0, 1) << int(Qt::ControlModifier) << 1.0 << 0;
    QTest::newRow("no direction") << QPointF(0, 0) << 0 << 0.75 << -1;
}

void TestPanZoom::swipeEventShowsIndicators()
{
    QFETCH(QPointF, direction);
    QFETCH(int, modifiers);
    QFETCH(qreal, strength);
    QFETCH(int, next);
    Stage s(QSize(400, 300));
    QSignalSpy nextSpy(s.pz, &PanZoom::nextNeeded);
    QSignalSpy prevSpy(s.pz, &PanZoom::prevNeeded);
    GestureSwipeEvent e(QPointF(400, 300), direction, modifiers, 0);
    QVERIFY(QApplication::sendEvent(s.pz, &e));
    QCOMPARE(s.pz->nextIndicatorStrength(), strength);
    QCOMPARE(s.pz->prevIndicatorStrength(), strength);
    QCOMPARE(nextSpy.count(), next == 1 ? 1 : 0);
    QCOMPARE(prevSpy.count(), next == 0 ? 1 : 0);
    const bool fromHistory = modifiers & Qt::ControlModifier;
    if (next == 1)
        QCOMPARE(nextSpy.first().first().toBool(), fromHistory);
    if (next == 0)
        QCOMPARE(prevSpy.first().first().toBool(), fromHistory);
    // Both indicators go after the 500 ms show.
    QTRY_COMPARE(s.pz->nextIndicatorStrength(), 0.0);
    QCOMPARE(s.pz->prevIndicatorStrength(), 0.0);
}

void TestPanZoom::edgeSwipeStrengthsAndCommit()
{
    Stage s(QSize(400, 300));
    QSignalSpy nextSpy(s.pz, &PanZoom::nextNeeded);
    QSignalSpy prevSpy(s.pz, &PanZoom::prevNeeded);
    // In Fit a scroll with a direction is a swipe: the content does not move.
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(-5, 0));
    QCOMPARE(s.pz->swipeDirection(), int(PanZoom::SwipeLeft));
    QVERIFY(s.lastHandler);
    QVERIFY(s.lastPositiveAllowed);
    QVERIFY(s.lastNegativeAllowed);
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(-50, 0), QPointF(-45, 0));
    QCOMPARE(contentPos(s), QPointF(200, 150));

    auto handler = s.lastHandler;
    handler(-0.1, GestureScrollEvent::InertiaUpdate);
    QCOMPARE(s.pz->nextIndicatorStrength(), 0.4);
    QCOMPARE(s.pz->prevIndicatorStrength(), 0.0);
    handler(-0.3, GestureScrollEvent::InertiaUpdate);
    QCOMPARE(s.pz->nextIndicatorStrength(), 1.2000000000000002);
    handler(-0.1, GestureScrollEvent::InertiaUpdate);

    handler(-0.1, GestureScrollEvent::ScrollUpdate); // commits
    QCOMPARE(nextSpy.count(), 1);
    QCOMPARE(nextSpy.first().first().toBool(), false);
    QCOMPARE(prevSpy.count(), 0);
    QCOMPARE(s.pz->nextIndicatorStrength(), 0.4 * (1 - 0.1));
    handler(-0.5, GestureScrollEvent::InertiaUpdate);
    QCOMPARE(s.pz->nextIndicatorStrength(), 0.4 * (1 - 0.5));

    // The other way on a horizontal mask is the previous image.
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(5, 0));
    QCOMPARE(s.pz->swipeDirection(), int(PanZoom::SwipeRight));
    s.lastHandler(0.2, GestureScrollEvent::InertiaUpdate);
    QCOMPARE(s.pz->prevIndicatorStrength(), 0.8);
    QCOMPARE(s.pz->nextIndicatorStrength(), 0.0);
    s.lastHandler(0.2, GestureScrollEvent::ScrollUpdate);
    QCOMPARE(prevSpy.count(), 1);

    // On a vertical mask a positive value leads to the next image.
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(0, 5));
    QCOMPARE(s.pz->swipeDirection(), int(PanZoom::SwipeDown));
    s.lastHandler(0.1, GestureScrollEvent::ScrollUpdate);
    QCOMPARE(nextSpy.count(), 2);

    // A handler kept past the controller's life does nothing.
    auto kept = s.lastHandler;
    delete s.pz;
    s.pz = nullptr;
    kept(0.1, GestureScrollEvent::InertiaUpdate);
}

void TestPanZoom::historySwipeAskedForAvailability()
{
    Stage s(QSize(400, 300));
    s.pz->hasBack = [] { return true; };
    s.pz->hasForw = [] { return false; };
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(-5, 0), Qt::ControlModifier);
    QCOMPARE(s.pz->swipeDirection(), int(PanZoom::SwipeLeft));
    QVERIFY(s.lastPositiveAllowed);  // horizontal: back
    QVERIFY(!s.lastNegativeAllowed); // horizontal: forward
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(0, -5), Qt::ControlModifier);
    QCOMPARE(s.pz->swipeDirection(), int(PanZoom::SwipeUp));
    QVERIFY(!s.lastPositiveAllowed); // vertical: the reverse
    QVERIFY(s.lastNegativeAllowed);

    QSignalSpy nextSpy(s.pz, &PanZoom::nextNeeded);
    s.lastHandler(0.1, GestureScrollEvent::ScrollUpdate);
    QCOMPARE(nextSpy.count(), 1);
    QCOMPARE(nextSpy.first().first().toBool(), true);

    // Unbound availability tests count as unavailable.
    s.pz->hasBack = nullptr;
    s.pz->hasForw = nullptr;
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(-5, 0), Qt::ControlModifier);
    QVERIFY(!s.lastPositiveAllowed);
    QVERIFY(!s.lastNegativeAllowed);
}

void TestPanZoom::fitModeScrollSwipesUnlessShift()
{
    Stage s(QSize(400, 300));
    // No direction yet: neither a swipe nor a pan.
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF());
    QCOMPARE(s.pz->swipeDirection(), int(PanZoom::SwipeNone));
    QVERIFY(!s.lastHandler);
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(30, 0), QPointF(30, 0));
    QCOMPARE(contentPos(s), QPointF(200, 150));

    // Shift makes it a pan.
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(-5, 0), Qt::ShiftModifier);
    QVERIFY(!s.lastHandler);
    s.scroll(GestureScrollEvent::ScrollUpdate, QPointF(30, 0), QPointF(30, 0));
    QCOMPARE(contentPos(s), QPointF(230, 150));

    // In Free a swipe starts only from content moved mostly out of the view on that side.
    Stage free(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    free.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(-5, 0));
    QCOMPARE(free.pz->swipeDirection(), int(PanZoom::SwipeNone));
    free.item->setPos(QPointF(-200, 150)); // right edge at the left quarter line
    free.scroll(GestureScrollEvent::ScrollBegin, QPointF(), QPointF(-5, 0));
    QCOMPARE(free.pz->swipeDirection(), int(PanZoom::SwipeLeft));
}

void TestPanZoom::boundsFadeAfterTimer()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QTRY_COMPARE(s.pz->boundsOpacity(), 0.0);

    QElapsedTimer clock;
    clock.start();
    s.pz->zoomIn();
    QCOMPARE(s.pz->boundsOpacity(), 1.0);
    // Full strength until the 350 ms wait has passed, then the fade runs down to 0.
    while (s.pz->boundsOpacity() == 1.0 && clock.elapsed() < 5000)
        QTest::qWait(5);
    QVERIFY(clock.elapsed() >= 350);
    QVERIFY(s.pz->boundsOpacity() < 1.0);
    QTRY_COMPARE(s.pz->boundsOpacity(), 0.0);

    // A running pan holds the indication; it fades only after the pan ends.
    s.scroll(GestureScrollEvent::ScrollBegin, QPointF());
    QCOMPARE(s.pz->boundsOpacity(), 1.0);
    QTest::qWait(450);
    QCOMPARE(s.pz->boundsOpacity(), 1.0);
    s.scroll(GestureScrollEvent::InertiaEnd, QPointF());
    QTRY_COMPARE(s.pz->boundsOpacity(), 0.0);
}

void TestPanZoom::fitWidthBoundsBandsAlongContent()
{
    Stage s(QSize(1600, 900));
    QCOMPARE(s.pz->fit(), PanZoom::FitWidth);
    s.pz->scrollByFraction(0, 0); // a pan shows the indication, no move
    QCOMPARE(s.pz->boundsOpacity(), 1.0);

    const QImage frame = render(s.scene);
    const int top = int(s.pz->contentY());
    const int bottom = top + int(s.pz->contentHeight());
    const QColor inLeft = frame.pixelColor(1, (top + bottom) / 2);
    const QColor inRight = frame.pixelColor(798, (top + bottom) / 2);
    QVERIFY2(inLeft.blue() > 100 && inLeft.red() < 60, qPrintable(inLeft.name()));
    QVERIFY2(inRight.blue() > 100 && inRight.red() < 60, qPrintable(inRight.name()));
    QCOMPARE(frame.pixelColor(1, top - 5), QColor(Qt::black)); // only along the content
    QCOMPARE(frame.pixelColor(400, (top + bottom) / 4), QColor(Qt::black));
}

void TestPanZoom::swipeIndicatorsDrawnAtTheEdges()
{
    Stage s(QSize(200, 100));
    s.pz->setSwipeIcons(QIcon(new MaskIconEngine(Qt::red)), QIcon(new MaskIconEngine(Qt::green)),
                        QIcon(new MaskIconEngine(Qt::blue)), QIcon(new MaskIconEngine(Qt::yellow)));
    QTRY_COMPARE(s.pz->boundsOpacity(), 0.0);
    GestureSwipeEvent e(QPointF(400, 300), QPointF(-1, 0), 0, 0);
    QApplication::sendEvent(s.pz, &e);

    // Next on the right at (vw - 20 - pw - 8, vh/2 - ph/2), previous mirrored on the left.
    QImage frame = render(s.scene);
    QColor right = frame.pixelColor(760 + 6, 294 + 6);
    QColor left = frame.pixelColor(28 + 6, 294 + 6);
    QVERIFY2(right.red() > 150 && right.green() < 60, qPrintable(right.name()));
    QVERIFY2(left.green() > 100 && left.red() < 60, qPrintable(left.name()));
    QCOMPARE(frame.pixelColor(400, 20), QColor(Qt::black));

    // Through the history with no way forward: the forward arrow is drawn disabled.
    s.pz->hasBack = [] { return true; };
    s.pz->hasForw = [] { return false; };
    QTRY_COMPARE(s.pz->nextIndicatorStrength(), 0.0);
    GestureSwipeEvent history(QPointF(400, 300), QPointF(1, 0), Qt::ControlModifier, 0);
    QApplication::sendEvent(s.pz, &history);
    frame = render(s.scene);
    right = frame.pixelColor(760 + 6, 294 + 6);
    left = frame.pixelColor(28 + 6, 294 + 6);
    QVERIFY2(right.red() == right.green() && right.green() == right.blue(), qPrintable(right.name()));
    QVERIFY2(left.blue() > 100 && left.red() < 60, qPrintable(left.name()));
}

void TestPanZoom::gesturesArriveThroughTheItemPathToo()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QSignalSpy nextSpy(s.pz, &PanZoom::nextNeeded);
    GestureSwipeEvent swipe(QPointF(400, 300), QPointF(-1, 0), 0, 0);
    QVERIFY(s.scene.sendEvent(s.pz, &swipe));
    QCOMPARE(nextSpy.count(), 1);

    GestureScrollEvent begin(QPointF(400, 300), QPointF(), QPointF(), QPointF(),
                             GestureScrollEvent::ScrollBegin, 0, 0);
    QVERIFY(s.scene.sendEvent(s.pz, &begin));
    QVERIFY(begin.isAccepted());
    GestureScrollEvent move(QPointF(400, 300), QPointF(5, 5), QPointF(5, 5), QPointF(),
                            GestureScrollEvent::ScrollUpdate, 0, 0);
    s.scene.sendEvent(s.pz, &move);
    QCOMPARE(contentPos(s), QPointF(205, 155));
}

// ---- more input ----------------------------------------------------------------------------

void TestPanZoom::logoAreaLetsPressesThrough()
{
    Stage s(QSize(100, 80), QSize(800, 600), PanZoom::ModeFree);
    s.show();
    s.item->setPos(QPointF(20, 20)); // the centre of the view is free
    QVERIFY(s.pz->isCenterVisible());
    QSignalSpy clicked(s.pz, &PanZoom::clicked);
    s.click(QPointF(400, 300)); // on the logo
    QCOMPARE(clicked.count(), 0);
    s.click(QPointF(400, 400)); // below it
    QCOMPARE(clicked.count(), 1);

    s.item->setPos(QPointF(350, 250)); // content over the centre: the controller takes it
    QVERIFY(!s.pz->isCenterVisible());
    s.click(QPointF(400, 300));
    QCOMPARE(clicked.count(), 2);
}

void TestPanZoom::doubleTapFitsCentresThenZooms()
{
    Stage s(QSize(1600, 900), QSize(800, 600), PanZoom::ModeFree);
    auto tap = [&](QPointF p) {
        GestureDoubleTapEvent e(p);
        return QApplication::sendEvent(s.pz, &e);
    };
    QVERIFY(tap(QPointF(100, 100)));
    s.settle();
    QCOMPARE(s.pz->mode(), PanZoom::ModeFit); // first Fit
    QCOMPARE(s.pz->fit(), PanZoom::FitWidth);
    const qreal fitted = s.pz->contentScale();

    // Centred in Fit: 100 % about the tap.
    const QPointF at(200, 300);
    const QPointF under = s.pz->mapToContent(at);
    QVERIFY(tap(at));
    s.settle();
    QCOMPARE(s.pz->mode(), PanZoom::ModeFree);
    QCOMPARE(s.pz->contentScale(), 1.0);
    QCOMPARE(s.pz->mapToContent(at), under);

    QVERIFY(tap(at));
    s.settle();
    QCOMPARE(s.pz->contentScale(), fitted);

    // Not centred in Fit: centres again.
    s.pz->scrollByFraction(0, 0.05);
    s.settle();
    QVERIFY(tap(at));
    s.settle();
    QCOMPARE(s.pz->mode(), PanZoom::ModeFit);
    QCOMPARE(s.pz->contentY(), 300 - 900 * fitted / 2);
}

void TestPanZoom::contentMouseGoesToContentFirst()
{
    Stage s(QSize(700, 500));
    s.show();
    s.pz->contentMouse = true;
    QSignalSpy clicked(s.pz, &PanZoom::clicked);
    s.item->takesPresses = true;
    s.click(QPointF(250.4, 150.6));
    // In content pixels, rounded; the content took it, so the controller stays out.
    QCOMPARE(s.item->presses, QList<QPointF>({QPointF(200, 101)}));
    QCOMPARE(s.item->releases.size(), 1);
    QCOMPARE(clicked.count(), 0);

    s.item->takesPresses = false; // declined: the controller handles it
    s.click(QPointF(250, 150));
    QCOMPARE(s.item->presses.size(), 2);
    QCOMPARE(clicked.count(), 1);

    s.pz->spacePan = true; // Space held: no forwarding at all
    s.click(QPointF(250, 150));
    QCOMPARE(s.item->presses.size(), 2);
    QCOMPARE(clicked.count(), 2);
}

void TestPanZoom::clampedZoomOriginKeepsNearestEdge()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QCOMPARE(contentPos(s), QPointF(200, 150));
    s.pz->zoomIn(QPointF(50, 50));              // left of and above the content
    QCOMPARE(contentPos(s), QPointF(200, 150)); // its top-left corner stays
    QCOMPARE(s.pz->contentScale(), 1.25);

    s.pz->clampZoomOrigin = false;
    s.pz->zoomOut(QPointF(50, 50)); // now the point itself stays
    QCOMPARE(s.pz->contentScale(), 1.0);
    QCOMPARE(s.pz->mapToContent(QPointF(50, 50)), QPointF(-120, -80));
    QCOMPARE(contentPos(s), QPointF(170, 130));
}

void TestPanZoom::hoverKeepsGlItemsTrackingAndSetsCursor()
{
    GraphicsScene scene; // never drawn here: no GL needed
    QGraphicsView view(&scene);
    auto *item = new PlainItem;
    item->setSize(QSize(100, 100));
    auto *pz = new PanZoom(item);
    scene.addItem(pz);
    pz->setGeometry(QRectF(0, 0, 800, 600));
    auto hover = [&](QEvent::Type type) {
        QGraphicsSceneHoverEvent e(type);
        e.setScenePos(QPointF(10, 10));
        e.setPos(QPointF(10, 10));
        scene.sendEvent(pz, &e);
    };

    scene.continueHover = false;
    hover(QEvent::GraphicsSceneHoverEnter);
    QVERIFY(scene.continueHover);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor);
    pz->changeCursor(QCursor(Qt::OpenHandCursor));
    QCOMPARE(view.cursor().shape(), Qt::OpenHandCursor);

    pz->spacePan = true; // a Space pan keeps hover from the GL items
    hover(QEvent::GraphicsSceneHoverMove);
    QVERIFY(!scene.continueHover);
    pz->spacePan = false;
    hover(QEvent::GraphicsSceneHoverMove);
    QVERIFY(scene.continueHover);

    scene.continueHover = false;
    hover(QEvent::GraphicsSceneHoverLeave);
    QVERIFY(scene.continueHover);
    QCOMPARE(view.cursor().shape(), Qt::ArrowCursor); // unset
    delete pz;
}

void TestPanZoom::equalGeometryDoesNothing()
{
    Stage s(QSize(400, 300), QSize(800, 600), PanZoom::ModeFree);
    QTRY_COMPARE(s.pz->boundsOpacity(), 0.0);
    s.pz->setGeometry(QRectF(0, 0, 800 * (1 + 1e-13), 600));
    QCOMPARE(s.pz->boundsOpacity(), 0.0);
    QCOMPARE(s.pz->viewSize(), QSizeF(800, 600));
    s.pz->setGeometry(QRectF(0, 0, 801, 600)); // a real resize in FitNone shows the bounds
    QCOMPARE(s.pz->boundsOpacity(), 1.0);
    QCOMPARE(s.pz->viewSize(), QSizeF(801, 600));
    QCOMPARE(contentPos(s), QPointF(200.5, 150));
}

QTEST_MAIN(TestPanZoom)
#include "tst_panzoom.moc"

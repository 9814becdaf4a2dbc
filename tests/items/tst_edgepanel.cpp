// Edge panels in a 1280 x 800 scene: opening and closing by handle clicks and the toggle, also
// during a slide; the transient opening by a resting pointer and its closing after the pointer
// left; dimming back after a command opening; the peek plane; dimmed panels; a panel opened
// before its first polish; the layout numbers of every edge, the hover region, and offscreen
// pictures of closed, open and dimmed panels.
#include "items/Edge.h"
#include "items/EdgePanel.h"
#include "items/FadeAnimation.h"
#include "items/HBox.h"
#include "tests/support/HudTest.h"
#include "tests/support/PanelStage.h"
#include "tests/support/SceneEvents.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QPainter>
#include <QPropertyAnimation>

namespace {

// The three panels of PanelStage in a scene, polished.
struct Stage
{
    QGraphicsScene scene{0, 0, 1280, 800};
    PanelStage::Panels panels;

    Stage() { addAndPolish(); }
    explicit Stage(const PanelStage::Panels &) = delete;
    void addAndPolish()
    {
        panels.addTo(&scene);
        QCoreApplication::processEvents();
    }
    EdgePanel *panel(int edge) const
    {
        return edge == Qt::AlignTop ? panels.top : edge == Qt::AlignLeft ? panels.left : panels.right;
    }
    // A point on the handle, above the top track line, in every state.
    static QPointF onHandle(int edge)
    {
        return edge == Qt::AlignTop    ? QPointF(400, 4)
               : edge == Qt::AlignLeft ? QPointF(4, 580)
                                       : QPointF(1276, 580);
    }
    // A point on the open content.
    static QPointF onContent(int edge)
    {
        return edge == Qt::AlignTop    ? QPointF(400, 60)
               : edge == Qt::AlignLeft ? QPointF(150, 580)
                                       : QPointF(1100, 580);
    }
    void click(const QPointF &at)
    {
        SceneEvents::press(&scene, at);
        SceneEvents::release(&scene, at);
    }
    void hover(const QPointF &at) { SceneEvents::move(&scene, at); }
    void away() { SceneEvents::move(&scene, QPointF(640, 400)); }
};

bool running(const QAbstractAnimation *a)
{
    return a->state() == QAbstractAnimation::Running;
}

qreal closedPosition(const EdgePanel *panel)
{
    return panel->slideAnimation->endValue().toReal();
}

qreal slidePosition(const EdgePanel *panel)
{
    return panel->alignment() == Qt::AlignTop ? panel->contentPlane->y() : panel->contentPlane->x();
}

QColor windowAtHalf()
{
    QColor c = PanelStage::window.toHsv();
    c.setAlphaF(0.5);
    return c;
}

QImage render(QGraphicsScene &scene)
{
    QImage image(scene.sceneRect().size().toSize(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    scene.render(&p, QRectF(image.rect()), scene.sceneRect());
    p.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The pixel of one fill over a transparent picture, a second fill over it, the two drawn as
// one layer at an opacity (an item's cached picture).
QRgb model(const QColor &first, const QColor &second = Qt::transparent, qreal opacity = 1.0)
{
    QImage layer(1, 1, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QPainter p(&layer);
    p.fillRect(0, 0, 1, 1, first);
    p.fillRect(0, 0, 1, 1, second);
    p.end();
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    p.begin(&pixel);
    p.setOpacity(opacity);
    p.drawImage(0, 0, layer);
    p.end();
    return pixel.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
}

// The pixel an item's brush gives at a point of the item.
QRgb brushAt(const QRectF &rect, const QBrush &brush, const QPoint &at)
{
    QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
    pixel.fill(Qt::transparent);
    QPainter p(&pixel);
    p.translate(-at.x(), -at.y());
    p.fillRect(rect, brush);
    p.end();
    return pixel.convertToFormat(QImage::Format_ARGB32).pixel(0, 0);
}

bool near(QRgb a, QRgb b, int tolerance = 2)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

QString describe(QRgb c)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

} // namespace

class TestEdgePanel : public QObject
{
    Q_OBJECT

private slots:
    void clicksAndToggles_data();
    void clicksAndToggles();
    void toggleDuringTheClosingSlideReopensFromClosed();
    void toggleDuringTheOpeningSlideClosesAtOnce();
    void restingPointerOpensTransiently_data();
    void restingPointerOpensTransiently();
    void comingBackKeepsItOpen();
    void restingOnTheTrackDoesNotOpen();
    void commandOpenedPanelStaysAndDims_data();
    void commandOpenedPanelStaysAndDims();
    void peekPlaneFollowsThePointer_data();
    void peekPlaneFollowsThePointer();
    void peekPlaneStaysWhileHovered();
    void openingHidesThePeekPlaneAndClosingShowsIt();
    void dimmedPanel_data();
    void dimmedPanel();
    void openedBeforePolish();
    void edgeEnabledOnAnOpenTopPanel();
    void layoutNumbers_data();
    void layoutNumbers();
    void topHandleHeights();
    void hoverRegion();
    void pictures();
};

void TestEdgePanel::clicksAndToggles_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<bool>("expanded");
    QTest::addColumn<bool>("sliding");

    QTest::newRow("a handle click opens the top panel")
        << int(Qt::AlignTop) << QStringList{"click"} << true << true;
    QTest::newRow("a click after the slide closes the left panel")
        << int(Qt::AlignLeft) << QStringList{"click", "finish", "click"} << false << true;
    QTest::newRow("a click during the opening slide keeps the right panel opening")
        << int(Qt::AlignRight) << QStringList{"click", "click"} << true << true;
    QTest::newRow("the slide of a click ends open")
        << int(Qt::AlignLeft) << QStringList{"click", "finish"} << true << false;
    QTest::newRow("the toggle opens and closes like a click")
        << int(Qt::AlignTop) << QStringList{"toggle", "finish", "toggle", "finish"} << false << false;
}

void TestEdgePanel::clicksAndToggles()
{
    QFETCH(int, edge);
    QFETCH(QStringList, steps);
    QFETCH(bool, expanded);
    QFETCH(bool, sliding);

    Stage stage;
    EdgePanel *panel = stage.panel(edge);
    for (const QString &step : steps) {
        if (step == "click")
            stage.click(Stage::onHandle(edge));
        else if (step == "toggle")
            panel->togglePanel();
        else if (step == "finish")
            finishAnimation(panel->slideAnimation);
    }
    QCOMPARE(panel->isExpanded(), expanded);
    QCOMPARE(running(panel->slideAnimation), sliding);
    QVERIFY(!panel->isTransient());
    if (!sliding)
        QCOMPARE(panel->contentPlane->isVisible(), expanded);
}

void TestEdgePanel::toggleDuringTheClosingSlideReopensFromClosed()
{
    Stage stage;
    EdgePanel *panel = stage.panels.left;
    panel->openPanel();
    finishAnimation(panel->slideAnimation);
    QCOMPARE(slidePosition(panel), 11.0);
    panel->closePanel();
    QVERIFY(running(panel->slideAnimation));
    panel->togglePanel();
    QVERIFY(panel->isExpanded());
    QVERIFY(running(panel->slideAnimation));
    QCOMPARE(panel->slideAnimation->direction(), QAbstractAnimation::Backward);
    QCOMPARE(slidePosition(panel), closedPosition(panel));
    QTRY_VERIFY(!running(panel->slideAnimation));
    QCOMPARE(slidePosition(panel), 11.0);
}

void TestEdgePanel::toggleDuringTheOpeningSlideClosesAtOnce()
{
    Stage stage;
    EdgePanel *panel = stage.panels.top;
    panel->openPanel();
    QVERIFY(running(panel->slideAnimation));
    panel->togglePanel();
    QVERIFY(!panel->isExpanded());
    QCOMPARE(slidePosition(panel), closedPosition(panel));
    QTRY_VERIFY_WITH_TIMEOUT(!running(panel->slideAnimation), 200);
    QCOMPARE(slidePosition(panel), closedPosition(panel));
    QVERIFY(!panel->contentPlane->isVisible());
}

void TestEdgePanel::restingPointerOpensTransiently_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<int>("rest");
    QTest::newRow("the top panel after 450 ms") << int(Qt::AlignTop) << 450;
    QTest::newRow("the left panel after 200 ms") << int(Qt::AlignLeft) << 200;
    QTest::newRow("the right panel after 200 ms") << int(Qt::AlignRight) << 200;
}

void TestEdgePanel::restingPointerOpensTransiently()
{
    QFETCH(int, edge);
    QFETCH(int, rest);
    Stage stage;
    EdgePanel *panel = stage.panel(edge);
    stage.panels.top->setEdgeEnabled(true);
    QElapsedTimer clock;
    clock.start();
    stage.hover(Stage::onHandle(edge));
    QTRY_VERIFY_WITH_TIMEOUT(panel->isExpanded(), rest + 1500);
    // Timers may fire up to 5 % early.
    QVERIFY2(clock.elapsed() >= rest * 0.95 - 1, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(panel->isTransient());
    QTRY_VERIFY(!running(panel->slideAnimation));

    // Off the panel it closes 1400 ms later.
    stage.away();
    clock.restart();
    QTRY_VERIFY_WITH_TIMEOUT(!panel->isExpanded(), 3000);
    QVERIFY2(clock.elapsed() >= 1400 * 0.95 - 1, qPrintable(QString::number(clock.elapsed())));
}

void TestEdgePanel::comingBackKeepsItOpen()
{
    Stage stage;
    EdgePanel *panel = stage.panels.left;
    stage.hover(Stage::onHandle(Qt::AlignLeft));
    QTRY_VERIFY(panel->isExpanded());
    QTRY_VERIFY(!running(panel->slideAnimation));
    stage.away();
    QTest::qWait(700);
    stage.hover(Stage::onContent(Qt::AlignLeft));
    QTest::qWait(1400 + 600);
    QVERIFY(panel->isExpanded());
    QVERIFY(panel->isTransient());
}

void TestEdgePanel::restingOnTheTrackDoesNotOpen()
{
    Stage stage;
    EdgePanel *panel = stage.panels.top;
    panel->setEdgeEnabled(true);
    stage.hover(QPointF(400, 20));
    QTest::qWait(900);
    QVERIFY(!panel->isExpanded());
}

void TestEdgePanel::commandOpenedPanelStaysAndDims_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<qreal>("resting");
    QTest::newRow("the top panel dims to 0.75") << int(Qt::AlignTop) << 0.75;
    QTest::newRow("the left panel dims to 0.65") << int(Qt::AlignLeft) << 0.65;
    QTest::newRow("the right panel dims to 0.65") << int(Qt::AlignRight) << 0.65;
}

void TestEdgePanel::commandOpenedPanelStaysAndDims()
{
    QFETCH(int, edge);
    QFETCH(qreal, resting);
    Stage stage;
    EdgePanel *panel = stage.panel(edge);
    panel->openPanel();
    finishAnimation(panel->slideAnimation);
    stage.hover(Stage::onContent(edge));
    QVERIFY(panel->isHovered());
    // The resting opacities are single-precision constants.
    QTRY_VERIFY(qAbs(panel->contentPlane->opacity() - 1.0) < 1e-6);
    stage.away();
    QTest::qWait(1500);
    QVERIFY(qAbs(panel->contentPlane->opacity() - 1.0) < 1e-6);
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(panel->contentPlane->opacity() - resting) < 1e-6, 2000);
    QVERIFY(panel->isExpanded());
    QCOMPARE(panel->hoverStrength(), 0.0);
}

void TestEdgePanel::peekPlaneFollowsThePointer_data()
{
    QTest::addColumn<bool>("shownByCommand");
    QTest::newRow("shown by the pointer") << false;
    QTest::newRow("shown by setPeekPlaneVisible") << true;
}

void TestEdgePanel::peekPlaneFollowsThePointer()
{
    QFETCH(bool, shownByCommand);
    Stage stage;
    EdgePanel *panel = stage.panels.top;
    QCOMPARE(panel->hoverPeekStrength(), 0.0);
    QCOMPARE(panel->peekPlane->opacity(), 0.001);
    if (shownByCommand) {
        panel->setPeekPlaneVisible(true);
        QTRY_COMPARE(panel->hoverPeekStrength(), 1.0);
    }
    stage.hover(QPointF(400, 40)); // on the peek plane, under the handle
    QVERIFY(panel->isHovered());
    QTRY_COMPARE(panel->hoverPeekStrength(), 1.0);
    QCOMPARE(panel->peekPlane->opacity(), 1.0);
    stage.away();
    QTest::qWait(1500);
    QCOMPARE(panel->hoverPeekStrength(), 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(panel->hoverPeekStrength(), 0.0, 2000);
    QVERIFY(!panel->isExpanded());
}

void TestEdgePanel::peekPlaneStaysWhileHovered()
{
    Stage stage;
    EdgePanel *panel = stage.panels.top;
    stage.hover(QPointF(400, 40));
    QTRY_COMPARE(panel->hoverPeekStrength(), 1.0);
    panel->setPeekPlaneVisible(false);
    QTest::qWait(400);
    QCOMPARE(panel->hoverPeekStrength(), 1.0);
}

void TestEdgePanel::openingHidesThePeekPlaneAndClosingShowsIt()
{
    Stage stage;
    EdgePanel *panel = stage.panels.top;
    panel->setPeekPlaneVisible(true);
    QTRY_COMPARE(panel->hoverPeekStrength(), 1.0);
    panel->openPanel();
    QVERIFY(!panel->peekPlane->isVisible());
    QTRY_COMPARE(panel->hoverPeekStrength(), 0.0);
    finishAnimation(panel->slideAnimation);
    panel->closePanel();
    QVERIFY(panel->peekPlane->isVisible());
    QTRY_COMPARE(panel->hoverPeekStrength(), 1.0);
}

void TestEdgePanel::dimmedPanel_data()
{
    QTest::addColumn<int>("edge");
    QTest::newRow("top") << int(Qt::AlignTop);
    QTest::newRow("left") << int(Qt::AlignLeft);
    QTest::newRow("right") << int(Qt::AlignRight);
}

void TestEdgePanel::dimmedPanel()
{
    QFETCH(int, edge);
    Stage stage;
    EdgePanel *panel = stage.panel(edge);
    panel->setPeekPlaneVisible(true);
    QTRY_COMPARE(panel->hoverPeekStrength(), 1.0);
    // A dwell under way is dropped.
    stage.hover(Stage::onHandle(edge));
    panel->setDimmed(true);
    QVERIFY(!panel->isEnabled());
    QCOMPARE(panel->opacity(), 0.15);
    QCOMPARE(panel->hoverPeekStrength(), 0.0);
    QTest::qWait(700);
    QVERIFY(!panel->isExpanded());
    // A disabled panel lets its timers pass.
    stage.away();
    stage.hover(Stage::onHandle(edge));
    QTest::qWait(700);
    QVERIFY(!panel->isExpanded());
    QCOMPARE(panel->hoverPeekStrength(), 0.0);

    panel->setDimmed(false);
    QVERIFY(panel->isEnabled());
    QCOMPARE(panel->opacity(), 1.0);
    QCOMPARE(panel->hoverPeekStrength(), 0.0);
}

void TestEdgePanel::openedBeforePolish()
{
    QGraphicsScene scene(0, 0, 1280, 800);
    auto *panel = new EdgePanel(Qt::AlignLeft);
    PanelStage::fill(panel->contentPlane, new PanelStage::Block(QSizeF(300, 200)));
    scene.addItem(panel); // polished once events are processed
    panel->openPanel();
    QVERIFY(panel->isExpanded());
    QVERIFY(!running(panel->slideAnimation));
    QCOMPARE(panel->contentPlane->x(), 11.0);
    QVERIFY(panel->contentPlane->isVisible());
    QCOMPARE(panel->hoverStrength(), 0.0);
    QCOMPARE(panel->backdrop->opacity(), 0.33); // the side panels' resting backdrop
    QCoreApplication::processEvents();
    QVERIFY(panel->isExpanded());
    QVERIFY(!running(panel->slideAnimation));
    QCOMPARE(panel->contentPlane->x(), 11.0);
    QCOMPARE(panel->preferredSize(), QSizeF(321, 200));
}

void TestEdgePanel::edgeEnabledOnAnOpenTopPanel()
{
    Stage stage;
    EdgePanel *panel = stage.panels.top;
    panel->openPanel();
    finishAnimation(panel->slideAnimation);
    panel->setEdgeEnabled(true);
    QVERIFY(!panel->edge->isActive());
    panel->closePanel();
    QVERIFY(panel->edge->isActive());
    panel->setEdgeEnabled(false);
    QVERIFY(!panel->edge->isActive());
}

void TestEdgePanel::layoutNumbers_data()
{
    QTest::addColumn<int>("edge");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QRectF>("geometry");
    QTest::addColumn<QRectF>("handle"); // in the panel
    QTest::addColumn<QLineF>("track");  // in the handle
    QTest::addColumn<qreal>("openPosition");
    QTest::addColumn<qreal>("closedPosition");
    QTest::addColumn<QRectF>("backdrop");
    QTest::addColumn<QLineF>("gradient");
    QTest::addColumn<qreal>("windowStop");
    QTest::addColumn<qreal>("clearStop");

    const QLineF topTrack(8, 11, 1272, 11);
    const QRectF topBack(8, 11, 1264, 120);
    const QLineF topGradient(8, 11, 8, 131);
    QTest::newRow("top, closed") << int(Qt::AlignTop) << false << QRectF(0, 0, 1280, 51)
                                 << QRectF(0, 0, 1280, 28) << topTrack << 11.0 << -180.0 << topBack
                                 << topGradient << 0.0 << 0.6667;
    QTest::newRow("top, open") << int(Qt::AlignTop) << true << QRectF(0, 0, 1280, 141)
                               << QRectF(0, 0, 1280, 15) << topTrack << 11.0 << -180.0 << topBack
                               << topGradient << 0.0 << 0.6667;
    QTest::newRow("left, closed") << int(Qt::AlignLeft) << false << QRectF(0, 480, 33, 200)
                                  << QRectF(0, 0, 33, 200) << QLineF(11, 8, 11, 192) << 11.0 << -300.0
                                  << QRectF(11, 8, 300, 184) << QLineF(11, 8, 311, 8) << 0.0 << 0.333;
    QTest::newRow("left, open") << int(Qt::AlignLeft) << true << QRectF(0, 480, 321, 200)
                                << QRectF(0, 0, 15, 200) << QLineF(11, 8, 11, 192) << 11.0 << -300.0
                                << QRectF(11, 8, 300, 184) << QLineF(11, 8, 311, 8) << 0.0 << 0.333;
    // Closed, the right panel is 33 pixels wide, so its open place lies left of it.
    QTest::newRow("right, closed") << int(Qt::AlignRight) << false << QRectF(1247, 480, 33, 200)
                                   << QRectF(0, 0, 33, 200) << QLineF(22, 8, 22, 192) << -278.0 << 33.0
                                   << QRectF(-278, 8, 300, 184) << QLineF(-278, 8, 22, 8) << 1.0 << 0.667;
    QTest::newRow("right, open") << int(Qt::AlignRight) << true << QRectF(959, 480, 321, 200)
                                 << QRectF(306, 0, 15, 200) << QLineF(4, 8, 4, 192) << 10.0 << 321.0
                                 << QRectF(10, 8, 300, 184) << QLineF(10, 8, 310, 8) << 1.0 << 0.667;
}

void TestEdgePanel::layoutNumbers()
{
    QFETCH(int, edge);
    QFETCH(bool, open);
    QFETCH(QRectF, geometry);
    QFETCH(QRectF, handle);
    QFETCH(QLineF, track);
    QFETCH(qreal, openPosition);
    QFETCH(qreal, closedPosition);
    QFETCH(QRectF, backdrop);
    QFETCH(QLineF, gradient);
    QFETCH(qreal, windowStop);
    QFETCH(qreal, clearStop);

    Stage stage;
    EdgePanel *panel = stage.panel(edge);
    panel->openPanel();
    finishAnimation(panel->slideAnimation);
    if (!open) {
        panel->closePanel();
        finishAnimation(panel->slideAnimation);
    }
    QCOMPARE(panel->geometry(), geometry);
    QCOMPARE(QRectF(panel->edge->pos(), panel->edge->boundingRect().size()), handle);
    QCOMPARE(QLineF(panel->edge->trackStartPoint(), panel->edge->trackEndPoint()), track);
    QCOMPARE(panel->slideAnimation->startValue().toReal(), openPosition);
    QCOMPARE(panel->slideAnimation->endValue().toReal(), closedPosition);
    QCOMPARE(slidePosition(panel), open ? openPosition : closedPosition);
    QCOMPARE(panel->backdrop->rect(), backdrop);

    const QGradient *g = panel->backdrop->brush().gradient();
    QVERIFY(g);
    QCOMPARE(g->type(), QGradient::LinearGradient);
    const auto *linear = static_cast<const QLinearGradient *>(g);
    QCOMPARE(QLineF(linear->start(), linear->finalStop()), gradient);
    QGradientStops expected{{windowStop, windowAtHalf()}, {clearStop, QColor(0, 0, 0, 0)}};
    std::sort(expected.begin(), expected.end(),
              [](const QGradientStop &a, const QGradientStop &b) { return a.first < b.first; });
    const QGradientStops stops = g->stops();
    QCOMPARE(stops.size(), 2);
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(stops.at(i).first, expected.at(i).first);
        QCOMPARE(stops.at(i).second.rgba(), expected.at(i).second.rgba());
    }
}

void TestEdgePanel::topHandleHeights()
{
    Stage stage;
    EdgePanel *panel = stage.panels.top;
    auto height = [panel] { return panel->edge->boundingRect().height(); };
    QCOMPARE(height(), 28.0);
    stage.hover(Stage::onHandle(Qt::AlignTop));
    QCOMPARE(height(), 35.0);
    stage.away();
    QCOMPARE(height(), 28.0);
    panel->openPanel();
    finishAnimation(panel->slideAnimation);
    QCOMPARE(height(), 15.0);
    stage.hover(Stage::onHandle(Qt::AlignTop));
    QCOMPARE(height(), 15.0);
}

void TestEdgePanel::hoverRegion()
{
    QGraphicsScene scene(0, 0, 1280, 800);
    PanelStage::Panels panels;
    // A box whose first item has a child hanging below the plane, as the thumbnail strip does.
    auto *box = new HBox(-1, false);
    auto *first = new PanelStage::Block(QSizeF(600, 120));
    auto *hanging = new QGraphicsRectItem(0, 150, 50, 100, first);
    PanelStage::fill(panels.top->contentPlane, box);
    box->setFirstItem(first);
    box->setSecondItem(new PanelStage::Block(QSizeF(100, 120)));
    panels.addTo(&scene);
    QCoreApplication::processEvents();
    EdgePanel *top = panels.top;

    QPolygonF region = top->hoverRegion();
    QCOMPARE(region.boundingRect(), QRectF(0, 0, 1280, 51)); // handle and peek plane

    top->openPanel();
    finishAnimation(top->slideAnimation);
    region = top->hoverRegion();
    const QRectF child = hanging->sceneBoundingRect();
    QVERIFY(child.bottom() > top->contentPlane->sceneBoundingRect().bottom());
    QVERIFY(region.containsPoint(child.center(), Qt::OddEvenFill));
    QVERIFY(region.containsPoint(top->contentPlane->sceneBoundingRect().center(), Qt::OddEvenFill));
    QCOMPARE(region.boundingRect(),
             top->edge->sceneBoundingRect().united(top->contentPlane->sceneBoundingRect()).united(child));
    QVERIFY(!region.containsPoint(QPointF(1000, child.center().y()), Qt::OddEvenFill));
}

void TestEdgePanel::pictures()
{
    Stage stage;
    EdgePanel *top = stage.panels.top;
    const QColor shade(0, 0, 0, 45);
    const QPoint inBand(600, 3); // between the window edge and the track line, clear of the glow
    const qreal resting = 0.7;   // the handle's opacity away from the pointer

    const QImage closed = render(stage.scene);
    QVERIFY2(near(closed.pixel(inBand), model(shade, Qt::transparent, resting)),
             qPrintable(describe(closed.pixel(inBand))));
    // The track line: the Window colour at half opacity over the shade.
    QColor half = PanelStage::window.toHsv();
    half.setAlphaF(0.5);
    QVERIFY2(near(closed.pixel(600, 10), model(shade, half, resting), 3),
             qPrintable(describe(closed.pixel(600, 10))));

    // The glow under the pointer, tinted from the Window colour, over the shade.
    stage.hover(QPointF(600, 4));
    QTRY_COMPARE(top->edge->glowLevel(), 1.0);
    QTRY_COMPARE(top->edge->opacity(), 1.0);
    const QImage glowing = render(stage.scene);
    const QRgb glowPixel = glowing.pixel(600, 8);
    QVERIFY2(qAlpha(glowPixel) > 45 + 20, qPrintable(describe(glowPixel)));
    QVERIFY2(qAbs(QColor::fromRgba(glowPixel).hsvHue() - (PanelStage::window.hsvHue() - 3)) <= 4,
             qPrintable(describe(glowPixel)));
    QCOMPARE(qAlpha(closed.pixel(600, 8)), qAlpha(closed.pixel(inBand)));
    stage.away();
    QTRY_COMPARE(top->edge->glowLevel(), 0.0);

    top->openPanel();
    finishAnimation(top->slideAnimation);
    finishAnimation(top->backdropFade);
    const QImage open = render(stage.scene);
    QCOMPARE(qAlpha(open.pixel(600, 1)), 0); // no shade band
    // The backdrop's gradient below the handle, in the Window colour.
    const QPoint inBackdrop(600, 40);
    const QRgb expected = brushAt(top->backdrop->rect(), top->backdrop->brush(), inBackdrop);
    QVERIFY(qAlpha(expected) > 40);
    QVERIFY2(near(open.pixel(inBackdrop), expected, 3), qPrintable(describe(open.pixel(inBackdrop))));

    top->closePanel();
    finishAnimation(top->slideAnimation);
    top->setDimmed(true);
    const QImage dimmed = render(stage.scene);
    QVERIFY2(near(dimmed.pixel(inBand), model(shade, Qt::transparent, 0.15 * top->edge->opacity()), 1),
             qPrintable(describe(dimmed.pixel(inBand))));
}

LUMO_HUD_TEST_MAIN(TestEdgePanel)
#include "tst_edgepanel.moc"

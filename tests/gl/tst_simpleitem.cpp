// The GL item base without drawing: geometry setters and their signals, hit testing, the
// model-view function and the rules for asking the scene to repaint.
#include "gl/GraphicsScene.h"
#include "gl/SimpleItemGL.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

namespace {

class Item : public SimpleItemGL
{
public:
    void draw(const QMatrix4x4 &) override {}
};

// Counts the repaints that reach the scene: an invalidation is announced by changed().
class Repaints
{
public:
    explicit Repaints(GraphicsScene &scene)
        : spy(&scene, &QGraphicsScene::changed)
    {
        count();
    }
    int count()
    {
        QCoreApplication::processEvents();
        const int n = spy.count();
        spy.clear();
        return n;
    }

private:
    QSignalSpy spy;
};

QPointF mapped(const QMatrix4x4 &m, QPointF p)
{
    return m.map(QPointF(p));
}

} // namespace

class TestSimpleItem : public QObject
{
    Q_OBJECT

private slots:
    void tinyMovesAreIgnored();
    void scaleSignalsOnlyOnChange();
    void sizeAndOpacitySignal();
    void containsRoundsToWholePixels_data();
    void containsRoundsToWholePixels();
    void transformMapsTheUnitSquareAndPixels();
    void replacedTransformAndDefault();
    void centreAndMappings();
    void updatesCanBeSuppressed();
    void updatesNeedAScene();
};

void TestSimpleItem::tinyMovesAreIgnored()
{
    GraphicsScene scene;
    Item item;
    item.scene = &scene;
    Repaints repaints(scene);
    item.setPos(10.0, 20.0);
    QCOMPARE(repaints.count(), 1);
    item.setPos(10.0 + 1e-13, 20.0);
    QCOMPARE(item.pos, QPointF(10.0, 20.0));
    QCOMPARE(item.pos.x(), 10.0);
    QCOMPARE(repaints.count(), 0);
    item.setPos(10.0 + 1e-11, 20.0);
    QCOMPARE(item.pos.x(), 10.0 + 1e-11);
    QCOMPARE(repaints.count(), 1);
    item.setX(10.0 + 1e-11);
    item.setY(20.0);
    QCOMPARE(repaints.count(), 0);
    item.setY(21.0);
    QCOMPARE(item.pos, QPointF(10.0 + 1e-11, 21.0));
    QCOMPARE(repaints.count(), 1);
}

void TestSimpleItem::scaleSignalsOnlyOnChange()
{
    GraphicsScene scene;
    Item item;
    item.scene = &scene;
    Repaints repaints(scene);
    QSignalSpy scaled(&item, &SimpleItemGL::scaleChanged);
    item.setScale(1.0);
    QCOMPARE(scaled.count(), 0);
    QCOMPARE(repaints.count(), 0);
    item.setScale(2.5);
    QCOMPARE(scaled.count(), 1);
    QCOMPARE(scaled.first().first().toDouble(), 2.5);
    QCOMPARE(repaints.count(), 1);
    item.setScale(qQNaN());
    item.setScale(qQNaN()); // NaN never equals the stored value
    QCOMPARE(scaled.count(), 3);
}

void TestSimpleItem::sizeAndOpacitySignal()
{
    Item item;
    QSignalSpy sized(&item, &SimpleItemGL::sizeChanged);
    QSignalSpy faded(&item, &SimpleItemGL::opacityChanged);
    item.setSize(QSize(0, 0));
    item.setOpacity(1.0);
    QCOMPARE(sized.count() + faded.count(), 0);
    item.setSize(QSize(30, 40));
    QCOMPARE(sized.count(), 1);
    QCOMPARE(sized.first().first().toSize(), QSize(30, 40));
    QVERIFY(item.setProperty("opacity", 0.25));
    QCOMPARE(item.opacity, 0.25);
    QCOMPARE(faded.count(), 1);
    QCOMPARE(item.property("opacity").toDouble(), 0.25);
}

void TestSimpleItem::containsRoundsToWholePixels_data()
{
    QTest::addColumn<QPointF>("point");
    QTest::addColumn<bool>("inside");
    QTest::newRow("last pixel") << QPointF(99.4, 49.4) << true;
    QTest::newRow("rounds past the right edge") << QPointF(99.5, 10) << false;
    QTest::newRow("rounds past the bottom edge") << QPointF(10, 49.5) << false;
    QTest::newRow("origin") << QPointF(0, 0) << true;
    QTest::newRow("rounds to zero") << QPointF(-0.4, -0.4) << true;
    QTest::newRow("left of the item") << QPointF(-0.6, 10) << false;
}

void TestSimpleItem::containsRoundsToWholePixels()
{
    QFETCH(QPointF, point);
    QFETCH(bool, inside);
    Item item;
    item.setSize(QSize(100, 50));
    QCOMPARE(item.contains(point), inside);
}

void TestSimpleItem::transformMapsTheUnitSquareAndPixels()
{
    Item item;
    item.setPos(5, 7);
    item.setSize(QSize(200, 100));
    item.setScale(0.5);
    QCOMPARE(mapped(item.transform(false), QPointF(1, 1)), QPointF(105, 57));
    QCOMPARE(mapped(item.transform(false), QPointF(0, 0)), QPointF(5, 7));
    QCOMPARE(mapped(item.transform(true), QPointF(200, 100)), QPointF(105, 57));
    QCOMPARE(item.mapRectToScene(item.rect()), QRectF(5, 7, 100, 50));
}

void TestSimpleItem::replacedTransformAndDefault()
{
    GraphicsScene scene;
    Item item;
    item.scene = &scene;
    item.setPos(3, 4);
    Repaints repaints(scene);
    item.transformFunction = [](bool) {
        QMatrix4x4 m;
        m.translate(100, 200);
        return m;
    };
    QCOMPARE(mapped(item.transform(false), QPointF(0, 0)), QPointF(100, 200));
    item.transformDirty = false;
    item.setTransformToDefault();
    QVERIFY(item.transformDirty);
    QCOMPARE(repaints.count(), 1);
    QCOMPARE(mapped(item.transform(false), QPointF(0, 0)), QPointF(3, 4));

    item.transformFunction = nullptr;
    QVERIFY_EXCEPTION_THROWN(item.transform(true), std::bad_function_call);
}

void TestSimpleItem::centreAndMappings()
{
    Item item;
    item.setSize(QSize(100, 40));
    item.setScale(2);
    item.setCenter(QPointF(0, 0));
    QCOMPARE(item.pos, QPointF(-100, -40));
    QCOMPARE(item.mapFromScene(QPointF(0, 0)), QPointF(50, 20));
    QCOMPARE(item.mapRectFromScene(QRectF(-100, -40, 200, 80)), QRectF(0, 0, 100, 40));
    QVERIFY(!item.isUnderMouse()); // no scene
}

void TestSimpleItem::updatesCanBeSuppressed()
{
    GraphicsScene scene;
    Item item;
    item.scene = &scene;
    Repaints repaints(scene);
    item.update();
    QCOMPARE(repaints.count(), 1);

    // An owner that draws the item itself suppresses the item's own requests.
    item.updatesSuppressed = true;
    item.update();
    item.setPos(1, 1);
    item.setVisible(false);
    QCOMPARE(repaints.count(), 0);
    QCOMPARE(item.pos, QPointF(1, 1));
    item.updatesSuppressed = false;

    // The main window suppresses them around its scene-rectangle changes.
    scene.suppressItemUpdates = true;
    item.update();
    item.setSize(QSize(5, 5));
    QCOMPARE(repaints.count(), 0);
    scene.suppressItemUpdates = false;
    item.update();
    QCOMPARE(repaints.count(), 1);
}

void TestSimpleItem::updatesNeedAScene()
{
    Item item;
    item.update();
    item.updateViewport();
    item.setCursorShape(Qt::CrossCursor);
    item.unsetCursor();
    QVERIFY(item.scene == nullptr);
}

QTEST_MAIN(TestSimpleItem)
#include "tst_simpleitem.moc"

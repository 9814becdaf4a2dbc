// The scene's frame: clear colour, background image with tiling, anchors, transparency and grey,
// then the GL items in list order. Pixels are read back from a real GL viewport.
#include "tests/gl/GLTestView.h"

#include "app/Settings.h"
#include "app/TaskRunnable.h"
#include "gl/ColorItem.h"
#include "gl/GLInfo.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <QtTest/QtTest>

#include <cmath>

namespace {

const QRgb sceneGrey = qRgb(48, 48, 48);

// Every pixel of the 100 x 100 test picture is distinct and tells where it came from.
QRgb coordinateColour(int x, int y)
{
    return qRgb(2 * x + 1, 2 * y + 1, 200);
}

QRgb solidColour(int, int)
{
    return qRgb(200, 100, 50);
}

// Four quadrants of clearly different colours.
QRgb quadrantColour(int x, int y)
{
    static const QRgb colours[4] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    return colours[(y >= 50 ? 2 : 0) + (x >= 50 ? 1 : 0)];
}

// 3000 x 1000: columns of 100 pixels and rows of 100 pixels, each cell its own colour.
QRgb cellColour(int x, int y)
{
    return qRgb((x / 100) * 8, (y / 100) * 25, 128);
}

using TestSupport::describe;
using TestSupport::near;

BgOpts imageOpts(const QString &path, TileOpts tile, Qt::Alignment anchor = Qt::AlignTop | Qt::AlignLeft)
{
    BgOpts o;
    o.imagepath = path;
    o.tileopts = tile;
    o.anchor = anchor;
    o.trasp = 1.0;
    return o;
}

} // namespace

class TestScene : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void newSceneIsTheDefaultGrey();
    void singleImageLandsAtItsAnchor_data();
    void singleImageLandsAtItsAnchor();
    void tilingRepeatsFromTheAnchor();
    void stretchFillsTheView();
    void viewPlacementIsFixedToTheScreen();
    void transparencyBlendsOverTheColour_data();
    void transparencyBlendsOverTheColour();
    void greyUsesLuminance();
    void singleChannelImageIsGrey();
    void emptyPathTurnsTheImageOff();
    void settingChangesBelowTheToleranceAreIgnored();
    void colourItemBlendsWithItsOpacity();
    void itemsDrawInListOrder();
    void fastMipmapVerdictIsStoredPerCard();

private:
    QString coordinateImage;
    QString solidImage;
};

void TestScene::initTestCase()
{
    coordinateImage = writeBitmap(makeBitmap(100, 100, coordinateColour), "coords.png");
    solidImage = writeBitmap(makeBitmap(100, 100, solidColour), "solid.png");
    QVERIFY(!coordinateImage.isEmpty() && !solidImage.isEmpty());
}

void TestScene::newSceneIsTheDefaultGrey()
{
    GLTestView view;
    QVERIFY(view.start());
    const QImage frame = view.grabFrame();
    QCOMPARE(frame.size(), QSize(400, 300));
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            QVERIFY2(
                frame.pixel(x, y) == sceneGrey,
                qPrintable(QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(describe(frame.pixel(x, y)))));
}

void TestScene::singleImageLandsAtItsAnchor_data()
{
    // A 1001 x 601 viewport draws anchored images on a 1000 x 600 quad.
    QTest::addColumn<int>("anchor");
    QTest::addColumn<QPoint>("topLeft");
    QTest::newRow("top left") << int(Qt::AlignTop | Qt::AlignLeft) << QPoint(0, 0);
    QTest::newRow("top") << int(Qt::AlignTop) << QPoint(450, 0);
    QTest::newRow("top right") << int(Qt::AlignTop | Qt::AlignRight) << QPoint(900, 0);
    QTest::newRow("left") << int(Qt::AlignLeft) << QPoint(0, 250);
    QTest::newRow("centre") << int(Qt::AlignHCenter | Qt::AlignVCenter) << QPoint(450, 250);
    QTest::newRow("right") << int(Qt::AlignRight) << QPoint(900, 250);
    QTest::newRow("bottom left") << int(Qt::AlignBottom | Qt::AlignLeft) << QPoint(0, 500);
    QTest::newRow("bottom") << int(Qt::AlignBottom) << QPoint(450, 500);
    QTest::newRow("bottom right") << int(Qt::AlignBottom | Qt::AlignRight) << QPoint(900, 500);
}

void TestScene::singleImageLandsAtItsAnchor()
{
    QFETCH(int, anchor);
    QFETCH(QPoint, topLeft);
    GLTestView view(QSize(1001, 601));
    QVERIFY(view.start());
    view.graphicsScene->setBgOpts(imageOpts(coordinateImage, TileNone, Qt::Alignment(anchor)));
    const QImage frame = view.grabFrame();
    const QRect block(topLeft, QSize(100, 100));
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            const QRgb expected =
                block.contains(x, y) ? coordinateColour(x - topLeft.x(), y - topLeft.y()) : sceneGrey;
            if (frame.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("(%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(describe(frame.pixel(x, y)), describe(expected))));
        }
    }
}

void TestScene::tilingRepeatsFromTheAnchor()
{
    GLTestView view(QSize(401, 301));
    QVERIFY(view.start());
    view.graphicsScene->setBgOpts(imageOpts(coordinateImage, TileRepeat));
    QImage frame = view.grabFrame();
    // The quad covers the even part of the viewport; the image repeats from its top-left.
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 400; ++x)
            QCOMPARE(describe(frame.pixel(x, y)), describe(coordinateColour(x % 100, y % 100)));
    QCOMPARE(frame.pixel(400, 10), sceneGrey);

    // Centred: the tiles are centred on the quad, so four columns start half a tile in and
    // three rows start with a whole tile.
    view.graphicsScene->setBgAnchor(Qt::AlignHCenter | Qt::AlignVCenter);
    frame = view.grabFrame();
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 7)
            QCOMPARE(describe(frame.pixel(x, y)), describe(coordinateColour((x + 50) % 100, y % 100)));
}

void TestScene::stretchFillsTheView()
{
    const QString path = writeBitmap(makeBitmap(100, 100, quadrantColour), "quadrants.png");
    GLTestView view(QSize(400, 200));
    QVERIFY(view.start());
    view.graphicsScene->setBgOpts(imageOpts(path, TileStretch));
    const QImage frame = view.grabFrame();
    // The aspect ratio is not kept: each quadrant of the picture covers one of the view.
    const struct
    {
        QPoint at;
        QRgb colour;
    } samples[] = {
        {{5, 5}, quadrantColour(0, 0)},       {{190, 90}, quadrantColour(0, 0)},
        {{210, 5}, quadrantColour(99, 0)},    {{394, 94}, quadrantColour(99, 0)},
        {{5, 110}, quadrantColour(0, 99)},    {{190, 194}, quadrantColour(0, 99)},
        {{210, 110}, quadrantColour(99, 99)}, {{394, 194}, quadrantColour(99, 99)},
    };
    for (const auto &s : samples)
        QVERIFY2(near(frame.pixel(s.at), s.colour, 2),
                 qPrintable(describe(frame.pixel(s.at)) + " at " + QString::number(s.at.x()) + "," +
                            QString::number(s.at.y())));
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x)
            QVERIFY(frame.pixel(x, y) != sceneGrey);
}

void TestScene::viewPlacementIsFixedToTheScreen()
{
    const QString path = writeBitmap(makeBitmap(3000, 1000, cellColour), "wide.png");
    GLTestView view(QSize(400, 300), QPoint(300, 200));
    QVERIFY(view.start());
    view.graphicsScene->screenRect = QRectF(0, 0, 1920, 1080);
    view.graphicsScene->setBgOpts(imageOpts(path, TileView));
    // A picture this large is decoded on the thread pool.
    TaskRunnable::waitForPool();
    QCoreApplication::sendPostedEvents();

    // 3000 x 1000 on 1920 x 1080 is fitted to the height: 3240 x 1080, its left edge at -660.
    const double iw = 3240, ih = 1080, left = -660, top = 0;
    auto checkAgainstScreen = [&](const QImage &frame) {
        const QPoint origin = view.pos();
        int checked = 0;
        for (int y = 5; y < 300; y += 13) {
            for (int x = 5; x < 400; x += 13) {
                const double px = (origin.x() + x + 0.5 - left) * 3000 / iw;
                const double py = (origin.y() + y + 0.5 - top) * 1000 / ih;
                const double fx = std::fmod(px, 100), fy = std::fmod(py, 100);
                if (fx < 10 || fx > 90 || fy < 10 || fy > 90)
                    continue; // too near a cell edge for filtered sampling
                ++checked;
                const QRgb expected = cellColour(int(px), int(py));
                if (!near(frame.pixel(x, y), expected, 2))
                    return QStringLiteral("(%1, %2) is %3, expected %4")
                        .arg(x)
                        .arg(y)
                        .arg(describe(frame.pixel(x, y)), describe(expected));
            }
        }
        return checked > 100 ? QString() : QStringLiteral("too few samples");
    };
    const QImage before = view.grabFrame();
    QString failure = checkAgainstScreen(before);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));

    // Moving the window right by 100 pixels shows the picture 100 screen pixels further right.
    view.move(view.pos() + QPoint(100, 0));
    QTRY_COMPARE(view.pos(), QPoint(400, 200));
    const QImage after = view.grabFrame();
    failure = checkAgainstScreen(after);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    for (int y = 0; y < 300; y += 10)
        for (int x = 0; x < 300; x += 10)
            QVERIFY(near(after.pixel(x, y), before.pixel(x + 100, y), 1));
}

void TestScene::transparencyBlendsOverTheColour_data()
{
    QTest::addColumn<double>("transparency");
    QTest::newRow("opaque") << 1.0;
    QTest::newRow("half") << 0.5;
    QTest::newRow("default 0.8") << 0.8;
    QTest::newRow("invisible") << 0.0;
}

void TestScene::transparencyBlendsOverTheColour()
{
    QFETCH(double, transparency);
    GLTestView view;
    QVERIFY(view.start());
    BgOpts o = imageOpts(solidImage, TileRepeat);
    o.bgcol = QColor(0, 0, 100);
    o.trasp = transparency;
    view.graphicsScene->setBgOpts(o);
    const QImage frame = view.grabFrame();
    const QRgb expected = qRgb(qRound(200 * transparency), qRound(100 * transparency),
                               qRound(50 * transparency + 100 * (1 - transparency)));
    QVERIFY2(near(frame.pixel(200, 150), expected, 1),
             qPrintable(describe(frame.pixel(200, 150)) + " expected " + describe(expected)));
}

void TestScene::greyUsesLuminance()
{
    GLTestView view;
    QVERIFY(view.start());
    BgOpts o = imageOpts(solidImage, TileRepeat);
    view.graphicsScene->setBgOpts(o);
    QCOMPARE(describe(view.grabFrame().pixel(10, 10)), describe(solidColour(0, 0)));

    // 200 x 0.299 + 100 x 0.587 + 50 x 0.114 = 124.2
    view.graphicsScene->setBgGray(true);
    QVERIFY(near(view.grabFrame().pixel(10, 10), qRgb(124, 124, 124), 1));
    view.graphicsScene->setBgGray(false);
    QCOMPARE(describe(view.grabFrame().pixel(10, 10)), describe(solidColour(0, 0)));

    // A whole setting that only turns grey on reaches the program too.
    o.isgray = true;
    view.graphicsScene->setBgOpts(o);
    QVERIFY(near(view.grabFrame().pixel(10, 10), qRgb(124, 124, 124), 1));
}

void TestScene::singleChannelImageIsGrey()
{
    FIBITMAP *grey = FreeImage_Allocate(64, 64, 8);
    RGBQUAD *palette = FreeImage_GetPalette(grey);
    for (int i = 0; i < 256; ++i)
        palette[i].rgbRed = palette[i].rgbGreen = palette[i].rgbBlue = BYTE(i);
    for (unsigned y = 0; y < 64; ++y)
        memset(FreeImage_GetScanLine(grey, y), 90, 64);
    const QString path = writeBitmap(grey, "grey.png");

    GLTestView view;
    QVERIFY(view.start());
    BgOpts o = imageOpts(path, TileRepeat);
    view.graphicsScene->setBgOpts(o);
    QCOMPARE(describe(view.grabFrame().pixel(10, 10)), describe(qRgb(90, 90, 90)));
    view.graphicsScene->setBgGray(true);
    QCOMPARE(describe(view.grabFrame().pixel(10, 10)), describe(qRgb(90, 90, 90)));
}

void TestScene::emptyPathTurnsTheImageOff()
{
    GLTestView view;
    QVERIFY(view.start());
    view.graphicsScene->setBgOpts(imageOpts(solidImage, TileRepeat));
    QCOMPARE(describe(view.grabFrame().pixel(10, 10)), describe(solidColour(0, 0)));
    view.graphicsScene->setBgImage(QString());
    QCOMPARE(view.grabFrame().pixel(10, 10), sceneGrey);
    view.graphicsScene->setBgImage(solidImage);
    QCOMPARE(describe(view.grabFrame().pixel(10, 10)), describe(solidColour(0, 0)));
}

void TestScene::settingChangesBelowTheToleranceAreIgnored()
{
    GLTestView view;
    QVERIFY(view.start());
    GraphicsScene &scene = *view.graphicsScene;
    BgOpts o = imageOpts(solidImage, TileRepeat);
    o.trasp = 0.5;
    scene.setBgOpts(o);

    o.trasp = 0.5005;
    scene.setBgOpts(o);
    QCOMPARE(scene.bgOpts().trasp, 0.5);
    o.trasp = 0.502;
    scene.setBgOpts(o);
    QCOMPARE(scene.bgOpts().trasp, 0.502);

    // Without an image on either side, only name, colour, logo and path count.
    BgOpts plain;
    scene.setBgOpts(plain);
    QVERIFY(scene.bgOpts().imagepath.isEmpty());
    BgOpts tiled = plain;
    tiled.tileopts = TileStretch;
    tiled.anchor = Qt::AlignLeft;
    tiled.isgray = true;
    tiled.trasp = 0.1;
    scene.setBgOpts(tiled);
    QCOMPARE(scene.bgOpts().tileopts, plain.tileopts);
    QCOMPARE(scene.bgOpts().trasp, plain.trasp);
    scene.setBgTileOpts(TileStretch);
    QCOMPARE(scene.bgOpts().tileopts, TileStretch);
    tiled.bgcol = Qt::red;
    scene.setBgOpts(tiled);
    QCOMPARE(scene.bgOpts().isgray, true);
    QCOMPARE(view.grabFrame().pixel(10, 10), qRgb(255, 0, 0));
}

void TestScene::colourItemBlendsWithItsOpacity()
{
    GLTestView view;
    QVERIFY(view.start());
    view.graphicsScene->setBgCol(Qt::black);
    ColorItem item;
    item.colour = QColor(255, 0, 0, 128);
    item.setPos(50, 60);
    item.setSize(QSize(100, 40));
    item.setOpacity(0.5);
    view.graphicsScene->addItemGL(&item);

    const QImage frame = view.grabFrame();
    // 255 x 128 / 255 x 0.5 = 64 over black.
    const QRgb inside = frame.pixel(100, 80);
    QVERIFY2(std::abs(qRed(inside) - 64) <= 1 && qGreen(inside) == 0 && qBlue(inside) == 0,
             qPrintable(describe(inside)));
    for (const QPoint p : {QPoint(50, 60), QPoint(149, 99)})
        QCOMPARE(frame.pixel(p), inside);
    for (const QPoint p : {QPoint(49, 60), QPoint(50, 59), QPoint(150, 99), QPoint(149, 100)})
        QCOMPARE(frame.pixel(p), qRgb(0, 0, 0));
    view.graphicsScene->removeItemGL(&item);
    view.makeCurrent();
    item.releaseGL();
}

void TestScene::itemsDrawInListOrder()
{
    GLTestView view;
    QVERIFY(view.start());
    ColorItem bottom, top, hidden;
    bottom.colour = Qt::blue;
    top.colour = Qt::green;
    hidden.colour = Qt::white;
    for (ColorItem *item : {&bottom, &top, &hidden})
        item->setSize(QSize(100, 100));
    top.setPos(50, 0);
    hidden.setVisible(false);
    GraphicsScene &scene = *view.graphicsScene;
    scene.addItemGL(&top);
    scene.addItemGLAtBottom(&bottom);
    scene.addItemGL(&hidden);

    QImage frame = view.grabFrame();
    QCOMPARE(frame.pixel(25, 50), qRgb(0, 0, 255));
    QCOMPARE(frame.pixel(75, 50), qRgb(0, 255, 0));
    QCOMPARE(frame.pixel(125, 50), qRgb(0, 255, 0));

    hidden.setVisible(true);
    hidden.setOpacity(0);
    QCOMPARE(view.grabFrame().pixel(25, 50), qRgb(0, 0, 255));
    hidden.setOpacity(1);
    QCOMPARE(view.grabFrame().pixel(25, 50), qRgb(255, 255, 255));

    scene.removeItemGL(&hidden);
    scene.removeItemGL(&hidden); // absent: only updates the view
    QCOMPARE(scene.itemsGL().size(), 2);
    QCOMPARE(view.grabFrame().pixel(25, 50), qRgb(0, 0, 255));
    view.makeCurrent();
    for (ColorItem *item : {&bottom, &top, &hidden})
        item->releaseGL();
}

void TestScene::fastMipmapVerdictIsStoredPerCard()
{
    GLTestView view;
    QVERIFY(view.start());
    GLTools::overrideRenderer(QStringLiteral("Intel HD Graphics 3000 OpenGL Engine"));
    const QString name = GraphicsScene::videoName();
    QVERIFY(name.startsWith(QLatin1String("Intel HD Graphics 3000 OpenGL Engine from ")));

    GraphicsScene &scene = *view.graphicsScene;
    QVERIFY(scene.hasFastMipmaps());
    scene.disableFastMipmaps();
    QVERIFY(!scene.hasFastMipmaps());
    scene.disableFastMipmaps();
    {
        QSettings settings(settingsFilePath(), settingsFormat());
        QCOMPARE(settings.beginReadArray("videos"), 1);
        settings.setArrayIndex(0);
        QCOMPARE(settings.value("videoName").toString(), name);
        QCOMPARE(settings.value("hasFastMipmaps").toBool(), false);
        settings.endArray();

        GraphicsScene fresh;
        fresh.initGL(settings);
        QVERIFY(!fresh.hasFastMipmaps());
    }

    // Another card keeps its fast mipmaps.
    GLTools::overrideRenderer(QStringLiteral("Some Other Card"));
    QSettings settings(settingsFilePath(), settingsFormat());
    GraphicsScene other;
    other.initGL(settings);
    QVERIFY(other.hasFastMipmaps());
    GLTools::overrideRenderer(QString());
}

QTEST_MAIN(TestScene)
#include "tst_scene.moc"

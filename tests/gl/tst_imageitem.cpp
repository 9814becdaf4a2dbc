// The picture item on a real GL viewport: pixels read back from the framebuffer, tiles, the
// tile vertex buffer, tiles uploaded in slices, the copy of a picture above the texture budget,
// texture filters by scale and timed mipmapped uploads.
#include <QtTest/QtTest>

#include "gl/GLInfo.h"
#include "gl/ImageItemGL.h"
#include "gl/TextureBudget.h"
#include "loading/ImageWorker.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <QSettings>

#include <deque>
#include <memory>

namespace {

const QColor background(10, 20, 30);

QRgb checker(int x, int y)
{
    return qRgb((x * 7) & 255, (y * 5) & 255, ((x / 16 + y / 16) & 1) ? 200 : 40);
}

FImage checkerImage(int w, int h)
{
    return FImage(makeBitmap(w, h, checker));
}

// Four flat quarters of a 1600 x 1200 picture: they survive resampling away from their edges.
QRgb quarter(int x, int y)
{
    static const QRgb colours[] = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                                   qRgb(220, 220, 40)};
    return colours[(x >= 800 ? 1 : 0) + (y >= 600 ? 2 : 0)];
}

// Picture pixel (x, y), y from the top, of a 24-bit bitmap.
QRgb pixelOf(const FImage &image, int x, int y)
{
    const BYTE *row = FreeImage_GetScanLine(image.bitmap(), image.height() - 1 - unsigned(y));
    return qRgb(row[3 * x + FI_RGBA_RED], row[3 * x + FI_RGBA_GREEN], row[3 * x + FI_RGBA_BLUE]);
}

// The first pixel where frame at origin differs from image, as far as the frame reaches;
// empty when all are equal.
QString firstDifference(const QImage &frame, QPoint origin, const FImage &image)
{
    const int w = qMin(int(image.width()), frame.width() - origin.x());
    const int h = qMin(int(image.height()), frame.height() - origin.y());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const QRgb want = pixelOf(image, x, y);
            const QRgb got = frame.pixel(origin.x() + x, origin.y() + y) | 0xff000000u;
            if (got != want)
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16)
                    .arg(want, 8, 16);
        }
    }
    return QString();
}

GLfloat lodBias(GLuint texture)
{
    GLfloat value = 0;
    glBindTexture(GL_TEXTURE_2D, texture);
    glGetTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_LOD_BIAS, &value);
    return value;
}

} // namespace

class TestImageItem : public QObject
{
    Q_OBJECT

    std::unique_ptr<GLTestView> view;
    std::unique_ptr<ImageItemGL> item;

    void dropItem()
    {
        if (item)
            view->graphicsScene->removeItemGL(item.get());
        item.reset();
    }

    void newItem()
    {
        dropItem();
        view->makeCurrent();
        item.reset(new ImageItemGL);
        view->graphicsScene->addItemGL(item.get());
    }

    // Resets the card's mipmap choice as a fresh start would read it.
    void freshSettings()
    {
        QSettings settings(TestSupport::makeTempDir() + "/settings.ini", QSettings::IniFormat);
        view->makeCurrent();
        view->graphicsScene->initGL(settings);
    }

private slots:
    void initTestCase()
    {
        view.reset(new GLTestView(QSize(800, 600)));
        if (!view->start())
            QSKIP("no OpenGL 2.1 context");
        BgOpts opts = view->graphicsScene->bgOpts();
        opts.bgcol = background;
        view->graphicsScene->setBgOpts(opts);
    }

    void init()
    {
        GLTools::overrideMaxTextureSize(0);
        GLTools::overrideRenderer(QString());
        freshSettings();
        newItem();
    }

    void cleanup()
    {
        GLTools::overrideMaxTextureSize(0);
        GLTools::overrideRenderer(QString());
        dropItem();
    }

    void cleanupTestCase()
    {
        dropItem();
        view.reset();
    }

    void decodedJpegReadsBackEqual_data()
    {
        QTest::addColumn<int>("maxTextureSize");
        QTest::addColumn<bool>("tiled");
        QTest::newRow("one texture") << 0 << false;
        // 85 % of 512 holds a tile but not the 600-pixel image.
        QTest::newRow("tiles") << 512 << true;
    }
    void decodedJpegReadsBackEqual()
    {
        QFETCH(int, maxTextureSize);
        QFETCH(bool, tiled);
        LUMO_CORPUS_FILE(path, "deb-golang-github-disintegration-imaging-dev/testdata/branches.jpg");

        FImage decoded;
        bool done = false;
        ImageWorker worker;
        worker.requestLoad(path,
                           [&](const FImage &img, bool, bool) {
                               decoded = img;
                               done = true;
                           },
                           false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(done, 30000);
        QVERIFY(!decoded.isNull());
        QCOMPARE(FreeImage_GetBPP(decoded.bitmap()), 24u);
        QCOMPARE(QSize(int(decoded.width()), int(decoded.height())), QSize(600, 400));

        GLTools::overrideMaxTextureSize(maxTextureSize);
        item->setPos(37, 51);
        item->setImage(decoded);
        QCOMPARE(item->isTiled(), tiled);
        QCOMPARE(item->tileTextures().size(), tiled ? 6 : 0);
        const QImage frame = view->grabFrame();
        QCOMPARE(firstDifference(frame, QPoint(37, 51), decoded), QString());
        QCOMPARE(frame.pixel(36, 51), background.rgb());
        QCOMPARE(frame.pixel(37 + 600, 51 + 399), background.rgb());
    }

    void singleTextureLimitsByRenderer_data()
    {
        QTest::addColumn<QString>("renderer");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<bool>("tiled");
        const QString hd3000 = "Intel HD Graphics 3000 OpenGL Engine";
        QTest::newRow("HD 3000 4096 wide") << hd3000 << QSize(4096, 16) << false;
        QTest::newRow("HD 3000 4097 wide") << hd3000 << QSize(4097, 10) << true;
        QTest::newRow("HD 3000 4097 high") << hd3000 << QSize(10, 4097) << true;
        QTest::newRow("6670 5199 wide") << "AMD Radeon HD 6670M" << QSize(5199, 10) << false;
        QTest::newRow("6670 5200 wide") << "AMD Radeon HD 6670M" << QSize(5200, 10) << true;
        QTest::newRow("other 5200 wide") << "Some Renderer" << QSize(5200, 10) << false;
    }
    void singleTextureLimitsByRenderer()
    {
        QFETCH(QString, renderer);
        QFETCH(QSize, image);
        QFETCH(bool, tiled);
        GLTools::overrideRenderer(renderer);
        newItem();
        item->setImage(checkerImage(image.width(), image.height()));
        QCOMPARE(item->isTiled(), tiled);
        QCOMPARE(item->imageTexture().id != 0, !tiled);
        QCOMPARE(item->size, image);
    }

    void refusedTextureFallsBackToTiles()
    {
        const int limit = GLTools::maxTextureSize();
        const FImage wide = checkerImage(limit + 16, 4);
        item->setImage(wide);
        QVERIFY(item->isTiled());
        QCOMPARE(item->tileTextures().size(), (limit + 16 + 255) / 256);
        for (const GLTools::Texture &tile : item->tileTextures())
            QVERIFY(tile.id);
    }

    void tileBufferRebuiltOnlyForANewSize()
    {
        GLTools::overrideMaxTextureSize(512);
        item->setImage(checkerImage(1000, 600));
        QVERIFY(item->isTiled());
        QCOMPARE(item->tileTextures().size(), 12);
        const GLuint buffer = item->tileVertexBuffer();
        QVERIFY(buffer);
        GLint bytes = 0;
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        QCOMPARE(bytes, 72 * 16);
        // A mark in the buffer survives only as long as the buffer is not rebuilt.
        const GLfloat mark = 12345.0f;
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof mark, &mark);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        const FImage same = checkerImage(1000, 600);
        FreeImage_Invert(same.bitmap());
        item->setImage(same);
        view->makeCurrent();
        GLfloat first = 0;
        glBindBuffer(GL_ARRAY_BUFFER, item->tileVertexBuffer());
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof first, &first);
        QCOMPARE(item->tileVertexBuffer(), buffer);
        QCOMPARE(first, mark);
        // The refilled tiles show the second image.
        const GLfloat x = 0;
        glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof x, &x);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        const QImage frame = view->grabFrame();
        QCOMPARE(firstDifference(frame, QPoint(0, 0), same), QString());

        item->setImage(checkerImage(700, 300));
        view->makeCurrent();
        glBindBuffer(GL_ARRAY_BUFFER, item->tileVertexBuffer());
        glGetBufferParameteriv(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &bytes);
        glGetBufferSubData(GL_ARRAY_BUFFER, 0, sizeof first, &first);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        QCOMPARE(bytes, 6 * 6 * 16);
        QCOMPARE(first, 0.0f);
        QCOMPARE(item->tileTextures().size(), 6);
    }

    // A tile that cannot be made must not show what the previous image left in it.
    void failedTilesDrawNothing()
    {
        GLTools::overrideMaxTextureSize(512);
        item->setImage(checkerImage(1000, 600));
        QVERIFY(item->isTiled());
        // 16-bit pixels have no GL layout: the texture and every tile fail.
        const FImage unusable(FreeImage_Allocate(1000, 600, 16));
        item->setImage(unusable);
        QVERIFY(item->isTiled());
        for (const GLTools::Texture &tile : item->tileTextures())
            QCOMPARE(tile.id, 0u);
        const QImage frame = view->grabFrame();
        for (QPoint p : {QPoint(10, 10), QPoint(300, 10), QPoint(799, 599), QPoint(600, 400)})
            QCOMPARE(frame.pixel(p), background.rgb());
    }

    void backToOneTextureReleasesTheTiles()
    {
        GLTools::overrideMaxTextureSize(512);
        item->setImage(checkerImage(1000, 600));
        QVector<GLuint> ids;
        for (const GLTools::Texture &tile : item->tileTextures())
            ids << tile.id;
        GLTools::overrideMaxTextureSize(0);
        const FImage small = checkerImage(300, 200);
        item->setImage(small);
        QVERIFY(!item->isTiled());
        QVERIFY(item->tileTextures().isEmpty());
        view->makeCurrent();
        for (GLuint id : ids)
            QVERIFY(!glIsTexture(id));
        QCOMPARE(firstDifference(view->grabFrame(), QPoint(0, 0), small), QString());
    }

    void largeTiledPictureUploadsInSlices()
    {
        GLTools::overrideMaxTextureSize(512);
        const FImage large = checkerImage(3000, 2000);
        int ticks = 0;
        QTimer other;
        connect(&other, &QTimer::timeout, [&ticks] { ++ticks; });
        other.start(0);
        item->setImage(large);
        QVERIFY(item->isTiled());
        QCOMPARE(item->tileTextures().size(), 12 * 8);
        QVERIFY(item->hasPendingUpload());
        QVERIFY(!item->tileTextures().last().id);
        QTRY_VERIFY(!item->hasPendingUpload());
        QVERIFY2(ticks > 0, "another timer never fired while the tiles uploaded");
        for (const GLTools::Texture &tile : item->tileTextures())
            QVERIFY(tile.id);
        QCOMPARE(firstDifference(view->grabFrame(), QPoint(0, 0), large), QString());
    }

    void newPictureStopsTheSlicesOfTheLast()
    {
        GLTools::overrideMaxTextureSize(512);
        item->setImage(checkerImage(3000, 2000));
        QVERIFY(item->hasPendingUpload());
        const FImage next = checkerImage(1000, 600);
        FreeImage_Invert(next.bitmap());
        item->setImage(next);
        QVERIFY(!item->hasPendingUpload());
        QTest::qWait(50);
        QCOMPARE(item->tileTextures().size(), 12);
        QCOMPARE(firstDifference(view->grabFrame(), QPoint(0, 0), next), QString());
    }

    void pictureAboveTheBudgetShowsACopyThatFits_data()
    {
        QTest::addColumn<int>("maxTextureSize");
        QTest::newRow("one texture") << 0;
        QTest::newRow("tiles of the copy stretched over the picture") << 512;
    }
    void pictureAboveTheBudgetShowsACopyThatFits()
    {
        QFETCH(int, maxTextureSize);
        GLTools::overrideMaxTextureSize(maxTextureSize);
        item->textureBudget = TextureBudget::bytesFor(QSize(800, 600));
        item->setImage(FImage(makeBitmap(1600, 1200, quarter)));
        QCOMPARE(item->size, QSize(1600, 1200));
        QVERIFY(!item->hasImage());
        QTRY_VERIFY(item->hasImage());
        QTRY_VERIFY(!item->hasPendingUpload());
        QCOMPARE(item->isTiled(), maxTextureSize != 0);
        if (!item->isTiled())
            QCOMPARE(item->imageTexture().size, QSize(800, 600));
        QCOMPARE(item->size, QSize(1600, 1200));
        item->setScale(0.5);
        const QImage frame = view->grabFrame();
        for (QPoint p : {QPoint(100, 100), QPoint(700, 100), QPoint(100, 500), QPoint(700, 500),
                         QPoint(390, 290), QPoint(410, 310)})
            QCOMPARE(frame.pixel(p) | 0xff000000u, quarter(2 * p.x(), 2 * p.y()));
    }

    void filtersByScale_data()
    {
        QTest::addColumn<QString>("drawn");
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<int>("minFilter");
        QTest::addColumn<int>("magFilter");
        QTest::addColumn<float>("bias");
        QTest::newRow("image 0.69") << "image" << 0.69 << GL_LINEAR_MIPMAP_NEAREST << GL_LINEAR << -0.5f;
        QTest::newRow("image 0.7") << "image" << 0.7 << GL_LINEAR << GL_LINEAR << 0.0f;
        QTest::newRow("image 2.0") << "image" << 2.0 << GL_LINEAR << GL_LINEAR << 0.0f;
        QTest::newRow("image 2.01") << "image" << 2.01 << GL_LINEAR << GL_NEAREST << 0.0f;
        QTest::newRow("frame 0.5") << "frame" << 0.5 << GL_LINEAR << GL_LINEAR << 0.0f;
        QTest::newRow("frame 8.0") << "frame" << 8.0 << GL_LINEAR << GL_LINEAR << 0.0f;
        QTest::newRow("frame 8.5") << "frame" << 8.5 << GL_LINEAR << GL_NEAREST << 0.0f;
        // Tiles keep the magnification they were made with.
        QTest::newRow("tile 0.5") << "tile" << 0.5 << GL_LINEAR_MIPMAP_NEAREST << GL_NEAREST << -0.5f;
        QTest::newRow("tile 3") << "tile" << 3.0 << GL_LINEAR << GL_NEAREST << 0.0f;
    }
    void filtersByScale()
    {
        QFETCH(QString, drawn);
        QFETCH(qreal, scale);
        QFETCH(int, minFilter);
        QFETCH(int, magFilter);
        QFETCH(float, bias);
        if (drawn == "tile")
            GLTools::overrideMaxTextureSize(512);
        item->setImage(checkerImage(600, 300));
        if (drawn == "frame")
            item->renderFrame(checkerImage(600, 300));
        item->setScale(scale);
        view->grabFrame();
        const GLuint id = drawn == "tile" ? item->tileTextures().last().id : item->imageTexture().id;
        QVERIFY(id);
        QCOMPARE(texParameter(id, GL_TEXTURE_MIN_FILTER), minFilter);
        QCOMPARE(texParameter(id, GL_TEXTURE_MAG_FILTER), magFilter);
        QCOMPARE(lodBias(id), bias);
    }

    void slowMipmapUploadsTurnMipmapsOff_data()
    {
        QTest::addColumn<QList<int>>("durations");
        QTest::addColumn<QList<bool>>("fastAfter");
        QTest::newRow("four slow") << QList<int>{1100, 1100, 1100, 1100}
                                   << QList<bool>{true, true, true, false};
        QTest::newRow("a quick one resets") << QList<int>{1100, 1100, 1000, 1100, 1100, 1100}
                                            << QList<bool>{true, true, true, true, true, true};
    }
    void slowMipmapUploadsTurnMipmapsOff()
    {
        QFETCH(QList<int>, durations);
        QFETCH(QList<bool>, fastAfter);
        std::deque<qint64> readings;
        qint64 now = 5000;
        for (int d : durations) {
            readings.push_back(now);
            readings.push_back(now + d);
            now += d + 10;
        }
        item->clock = [&readings]() {
            const qint64 t = readings.front();
            readings.pop_front();
            return t;
        };
        GraphicsScene *scene = view->graphicsScene;
        QVERIFY(scene->hasFastMipmaps());
        for (int i = 0; i < durations.size(); ++i) {
            item->setImage(checkerImage(64, 64));
            QVERIFY(item->imageTexture().mipmapped);
            QCOMPARE(scene->hasFastMipmaps(), fastAfter[i]);
        }
        QVERIFY(readings.empty());
        if (!scene->hasFastMipmaps()) {
            // Untimed and without mip levels from now on.
            item->setImage(checkerImage(64, 64));
            QVERIFY(!item->imageTexture().mipmapped);
        }
        // Frames are never mipmapped nor timed.
        item->renderFrame(checkerImage(64, 64));
        QVERIFY(!item->imageTexture().mipmapped);
    }

    void nullImageEmptiesTheItem()
    {
        item->setImage(checkerImage(50, 40));
        QSignalSpy sizes(item.get(), &SimpleItemGL::sizeChanged);
        item->setImage(FImage());
        QVERIFY(!item->hasImage());
        QCOMPARE(sizes.count(), 1);
        QCOMPARE(sizes.first().first().toSize(), QSize(-1, -1));
        QCOMPARE(view->grabFrame().pixel(10, 10), background.rgb());
    }

    void ownedItemFrameAsksTheOwnerToRepaint()
    {
        struct Owner
        {
            int repaints = 0;
            void repaint() { ++repaints; }
        } owner;
        item->setImage(checkerImage(50, 40));
        item->updateRequest = Fn<void()>::bind<&Owner::repaint>(&owner);
        item->renderFrame(checkerImage(50, 40));
        QCOMPARE(owner.repaints, 1);
    }
};

QTEST_MAIN(TestImageItem)
#include "tst_imageitem.moc"

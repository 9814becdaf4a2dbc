// Background pictures: small ones in the same frame, large ones from the thread pool, one decode
// per unchanged file, the old picture kept on failures, and the same EXIF turn on both paths.
#include "tests/gl/GLTestView.h"

#include "app/TaskRunnable.h"
#include "gl/BgImageLoader.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <QtTest/QtTest>

#include <cmath>

namespace {

const QRgb sceneGrey = qRgb(48, 48, 48);
const QRgb red = qRgb(200, 40, 40);
const QRgb blue = qRgb(30, 60, 210);

FIBITMAP *solidBitmap(int width, int height, QRgb colour)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 24);
    RGBQUAD fill = {BYTE(qBlue(colour)), BYTE(qGreen(colour)), BYTE(qRed(colour)), 255};
    FreeImage_FillBackground(dib, &fill);
    return dib;
}

// Top half `top`, bottom half `bottom`, so a picture upside down shows.
FIBITMAP *halvesBitmap(int width, int height, QRgb top, QRgb bottom)
{
    FIBITMAP *dib = solidBitmap(width, height, top);
    const RGBQUAD fill = {BYTE(qBlue(bottom)), BYTE(qGreen(bottom)), BYTE(qRed(bottom)), 255};
    for (int y = 0; y < height / 2; ++y) { // storage rows start at the bottom
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x)
            memcpy(row + 3 * x, &fill, 3);
    }
    return dib;
}

// Written in the format of the name's extension; GIF goes through an 8-bit palette first.
QString writePicture(int width, int height, QRgb colour, const QString &name)
{
    FIBITMAP *dib = halvesBitmap(width, height, colour, colour);
    if (name.endsWith(".gif")) {
        FIBITMAP *palette = FreeImage_ColorQuantize(dib, FIQ_WUQUANT);
        FreeImage_Unload(dib);
        dib = palette;
    }
    return writeBitmap(dib, name);
}

QString writeWhiteWbmp(int width, int height)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 1);
    RGBQUAD *palette = FreeImage_GetPalette(dib);
    palette[0] = {0, 0, 0, 0};
    palette[1] = {255, 255, 255, 0};
    for (int y = 0; y < height; ++y)
        memset(FreeImage_GetScanLine(dib, y), 0xff, FreeImage_GetLine(dib));
    return writeBitmap(dib, "white.wbmp");
}

// A JPEG whose EXIF block holds only the orientation.
QString writeOrientedJpeg(int width, int height, QRgb colour, int orientation, const QString &name)
{
    const QString path = TestSupport::makeTempDir() + "/" + name;
    const bool written =
        ExifJpeg::write(path, solidBitmap(width, height, colour), orientation, JPEG_QUALITYSUPERB);
    return written ? path : QString();
}

QString writeText(const QByteArray &text, const QString &name)
{
    const QString path = TestSupport::makeTempDir() + "/" + name;
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? path : QString();
}

using TestSupport::describe;

#define COMPARE_COLOUR(actual, expected)                                                                     \
    QVERIFY2(TestSupport::near(actual, expected, 3),                                                         \
             qPrintable(describe(actual) + QStringLiteral(", expected ") + describe(expected)))

BgOpts imageOpts(const QString &path)
{
    BgOpts o;
    o.imagepath = path;
    o.tileopts = TileNone;
    o.anchor = Qt::AlignTop | Qt::AlignLeft;
    o.trasp = 1.0;
    return o;
}

// Lets every pool load end and hands its result to the scene.
void settle()
{
    TaskRunnable::waitForPool();
    QCoreApplication::sendPostedEvents();
}

struct DecodeDelta
{
    BgImageLoader::Decodes start = BgImageLoader::decodeCount();
    int inGuiThread() const { return BgImageLoader::decodeCount().inGuiThread - start.inGuiThread; }
    int onPool() const { return BgImageLoader::decodeCount().onPool - start.onPool; }
};

bool touch(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) &&
           file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime);
}

} // namespace

class TestBgImage : public QObject
{
    Q_OBJECT

private slots:
    void smallPictureAppearsInTheSameFrame_data();
    void smallPictureAppearsInTheSameFrame();
    void largePictureArrivesFromThePool_data();
    void largePictureArrivesFromThePool();
    void largeThenSmallShowsTheSmallOne_data();
    void largeThenSmallShowsTheSmallOne();
    void iconMaskBecomesAlpha();
    void unchangedFileIsDecodedOnce_data();
    void unchangedFileIsDecodedOnce();
    void failedDecodeKeepsTheOldPicture_data();
    void failedDecodeKeepsTheOldPicture();
    void exifOrientationTurnsOnBothPaths_data();
    void exifOrientationTurnsOnBothPaths();
};

void TestBgImage::smallPictureAppearsInTheSameFrame_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("png 100 x 100") << writePicture(100, 100, red, "small.png");
    QTest::newRow("png 1024 x 1024") << writePicture(1024, 1024, red, "edge.png");
    QTest::newRow("gif 120 x 80") << writePicture(120, 80, red, "small.gif");
}

void TestBgImage::smallPictureAppearsInTheSameFrame()
{
    QFETCH(QString, path);
    QVERIFY(!path.isEmpty());
    GLTestView view;
    QVERIFY(view.start());
    const DecodeDelta decodes;
    view.graphicsScene->setBgOpts(imageOpts(path));
    QCOMPARE(decodes.inGuiThread(), 1);
    COMPARE_COLOUR(view.grabFrame().pixel(10, 10), red);
    settle();
    QCOMPARE(decodes.onPool(), 0);
}

void TestBgImage::largePictureArrivesFromThePool_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QRgb>("colour");
    QTest::newRow("png 1025 x 10") << writePicture(1025, 10, red, "wide.png") << red;
    QTest::newRow("png 10 x 1025") << writePicture(10, 1025, red, "tall.png") << red;
    QTest::newRow("gif 1500 x 40") << writePicture(1500, 40, red, "wide.gif") << red;
    QTest::newRow("j2k 1100 x 50") << writePicture(1100, 50, red, "wide.j2k") << red;
    // FreeImage decodes a WBMP whole even when asked for its header alone.
    QTest::newRow("wbmp 1500 x 1200") << writeWhiteWbmp(1500, 1200) << qRgb(255, 255, 255);
}

void TestBgImage::largePictureArrivesFromThePool()
{
    QFETCH(QString, path);
    QFETCH(QRgb, colour);
    QVERIFY(!path.isEmpty());
    GLTestView view;
    QVERIFY(view.start());
    const DecodeDelta decodes;
    view.graphicsScene->setBgOpts(imageOpts(path));
    QCOMPARE(view.grabFrame().pixel(5, 5), sceneGrey);
    QCOMPARE(decodes.inGuiThread(), 0);

    settle();
    QCOMPARE(decodes.onPool(), 1);
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), colour);
    QCOMPARE(decodes.inGuiThread(), 0);
}

void TestBgImage::largeThenSmallShowsTheSmallOne_data()
{
    QTest::addColumn<bool>("largeDecoded");
    QTest::newRow("small chosen at once") << false;
    QTest::newRow("small chosen after the large decode") << true;
}

void TestBgImage::largeThenSmallShowsTheSmallOne()
{
    QFETCH(bool, largeDecoded);
    const QString large = writePicture(3000, 2000, red, "large.png");
    const QString small = writePicture(100, 100, blue, "small.png");
    GLTestView view;
    QVERIFY(view.start());
    const DecodeDelta decodes;
    view.graphicsScene->setBgOpts(imageOpts(large));
    if (largeDecoded) {
        // The result is then on its way to the GUI thread, which has not run it yet.
        QDeadlineTimer deadline(60000);
        while (decodes.onPool() == 0 && !deadline.hasExpired())
            QThread::msleep(5);
        QCOMPARE(decodes.onPool(), 1);
    }
    view.graphicsScene->setBgOpts(imageOpts(small));
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), blue);
    settle();
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), blue);
}

void TestBgImage::iconMaskBecomesAlpha()
{
    // An 8-bit icon whose left half is masked out by its transparent index.
    FIBITMAP *icon = FreeImage_Allocate(64, 64, 8);
    RGBQUAD *palette = FreeImage_GetPalette(icon);
    palette[0] = {0, 0, 0, 0};
    palette[1] = {BYTE(qBlue(red)), BYTE(qGreen(red)), BYTE(qRed(red)), 0};
    for (unsigned y = 0; y < 64; ++y) {
        BYTE *row = FreeImage_GetScanLine(icon, int(y));
        for (int x = 0; x < 64; ++x)
            row[x] = x < 32 ? 0 : 1;
    }
    BYTE transparency[2] = {0, 255};
    FreeImage_SetTransparencyTable(icon, transparency, 2);
    const QString path = writeBitmap(icon, "masked.ico");
    QVERIFY(!path.isEmpty());

    GLTestView view;
    QVERIFY(view.start());
    view.graphicsScene->setBgOpts(imageOpts(path));
    const QImage frame = view.grabFrame();
    QCOMPARE(frame.pixel(10, 10), sceneGrey);
    COMPARE_COLOUR(frame.pixel(50, 10), red);
}

void TestBgImage::unchangedFileIsDecodedOnce_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("onPool");
    QTest::newRow("small") << 100 << false;
    QTest::newRow("large") << 1100 << true;
}

void TestBgImage::unchangedFileIsDecodedOnce()
{
    QFETCH(int, width);
    QFETCH(bool, onPool);
    const QString path = writePicture(width, 40, red, "picture.png");
    QVERIFY(!path.isEmpty());
    GLTestView view;
    QVERIFY(view.start());
    GraphicsScene &scene = *view.graphicsScene;
    const DecodeDelta decodes;
    auto allDecodes = [&] { return decodes.inGuiThread() + decodes.onPool(); };

    scene.setBgOpts(imageOpts(path));
    scene.setBgImage(path); // asked again while a pool load may still run
    settle();
    QCOMPARE(allDecodes(), 1);
    QCOMPARE(decodes.onPool(), onPool ? 1 : 0);
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), red);

    scene.setBgImage(path);
    settle();
    QCOMPARE(allDecodes(), 1);

    // Switching the layer off and on again reuses the texture.
    scene.setBgImage(QString());
    QCOMPARE(view.grabFrame().pixel(5, 5), sceneGrey);
    scene.setBgImage(path);
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), red);
    QCOMPARE(allDecodes(), 1);

    // A file with a new modification time is read again.
    FIBITMAP *changed = solidBitmap(width, 40, blue);
    QVERIFY(TestSupport::saveBitmap(changed, path));
    FreeImage_Unload(changed);
    QVERIFY(touch(path));
    scene.setBgImage(path);
    settle();
    QCOMPARE(allDecodes(), 2);
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), blue);
}

void TestBgImage::failedDecodeKeepsTheOldPicture_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("cutTo"); // bytes kept of the written file; -1 keeps it whole

    const QString dir = TestSupport::makeTempDir();
    QTest::newRow("missing file") << dir + "/missing.png" << -1;
    QTest::newRow("not an image") << writeText("a picture it is not", "text.png") << -1;
    QTest::newRow("small, truncated") << writePicture(300, 300, blue, "cut.png") << 200;
    QTest::newRow("large, truncated") << writePicture(2000, 1500, blue, "cut-large.png") << 4000;
}

void TestBgImage::failedDecodeKeepsTheOldPicture()
{
    QFETCH(QString, path);
    QFETCH(int, cutTo);
    QVERIFY(!path.isEmpty());
    if (cutTo >= 0)
        QVERIFY(QFile::resize(path, cutTo));

    const QString good = writePicture(100, 100, red, "good.png");
    GLTestView view;
    QVERIFY(view.start());
    view.graphicsScene->setBgOpts(imageOpts(good));
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), red);

    view.graphicsScene->setBgOpts(imageOpts(path));
    settle();
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), red);

    // The path is tried again: once it holds a picture, that picture shows.
    FIBITMAP *fixed = solidBitmap(100, 100, blue);
    QVERIFY(TestSupport::saveBitmap(fixed, path));
    FreeImage_Unload(fixed);
    view.graphicsScene->setBgImage(path);
    settle();
    COMPARE_COLOUR(view.grabFrame().pixel(5, 5), blue);
}

void TestBgImage::exifOrientationTurnsOnBothPaths_data()
{
    QTest::addColumn<int>("length");
    QTest::newRow("small") << 200;
    QTest::newRow("large") << 1100;
}

void TestBgImage::exifOrientationTurnsOnBothPaths()
{
    QFETCH(int, length);
    // Stored wide and 60 pixels high; orientation 6 shows it turned upright, 60 pixels wide.
    const QString path = writeOrientedJpeg(length, 60, red, 6, "turned.jpg");
    QVERIFY(!path.isEmpty());
    GLTestView view;
    QVERIFY(view.start());
    view.graphicsScene->setBgOpts(imageOpts(path));
    settle();
    const QImage frame = view.grabFrame();
    COMPARE_COLOUR(frame.pixel(30, 150), red);
    QCOMPARE(frame.pixel(150, 30), sceneGrey);
    QCOMPARE(frame.pixel(70, 10), sceneGrey);
}

QTEST_MAIN(TestBgImage)
#include "tst_bgimage.moc"

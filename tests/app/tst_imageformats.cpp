// Format lists derived from FreeImage and the image file loader, on generated and real files.
#include "app/ImageFormats.h"
#include "bits/FIutils.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest/QtTest>
#include <cstdio>

namespace {

const char *const DecodeSwitch = "--decode";

// The loader's picture as Qt would show it: displayable, top-down RGB, then ARGB32.
QImage viaLoader(const QString &path)
{
    FImage image = loadFImage(path);
    if (image.isNull())
        return QImage();
    FImage::convertToDisplayable(image);
    image.ensureRGBTopDown();
    // A deep copy: the view, and a conversion to its own format, live in the bitmap's memory.
    return image.qimage().convertToFormat(QImage::Format_ARGB32).copy();
}

QString writeFixture(const QString &dir, const QString &name, int format)
{
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(name);
    FIBITMAP *dib = TestSupport::makeGradient(21, 13);
    const bool saved = FI::save(dib, format, path, nullptr, 0);
    FreeImage_Unload(dib);
    return saved ? path : QString();
}

} // namespace

class TestImageFormats : public QObject
{
    Q_OBJECT

private slots:
    void formatExtensions_data();
    void formatExtensions();
    void allExtensionsAndFilters();
    void loadsResources();
    void loadsByContentAndName();
    void loadsUnderUnicodeFolders();
    void cancelTestStopsTheLoad();
    void pngMatchesQt_data();
    void pngMatchesQt();
    void exifOrientation();
    void largeJpegStopsEarly();
    void brokenFilesGiveNull_data();
    void brokenFilesGiveNull();
};

void TestImageFormats::formatExtensions_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("extensions");
    QTest::addColumn<QStringList>("filters");
    QTest::newRow("jpeg") << int(FIF_JPEG) << "jpg,jif,jpeg,jpe"
                          << QStringList{"*.jpg", "*.jif", "*.jpeg", "*.jpe"};
    QTest::newRow("tiff") << int(FIF_TIFF) << "tif,tiff" << QStringList{"*.tif", "*.tiff"};
    QTest::newRow("png") << int(FIF_PNG) << "png" << QStringList{"*.png"};
    QTest::newRow("sgi") << int(FIF_SGI) << "sgi,rgb,rgba,bw"
                         << QStringList{"*.sgi", "*.rgb", "*.rgba", "*.bw"};
    QTest::newRow("no format") << -1 << QString() << QStringList();
    QTest::newRow("past the last") << FreeImage_GetFIFCount() << QString() << QStringList();
}

void TestImageFormats::formatExtensions()
{
    QFETCH(int, format);
    QFETCH(QString, extensions);
    QFETCH(QStringList, filters);
    QCOMPARE(FI::formatExtensions(format), extensions);
    QCOMPARE(FI::formatExtensionList(format), extensions.split(',', Qt::SkipEmptyParts));
    QCOMPARE(FI::nameFiltersOfFormat(format), filters);
}

void TestImageFormats::allExtensionsAndFilters()
{
    const QStringList extensions = FI::allExtensions();
    QStringList expected;
    for (int format = 0; format < FreeImage_GetFIFCount(); ++format)
        expected += FI::formatExtensionList(format);
    QCOMPARE(extensions, expected); // by format number, repeats kept
    QCOMPARE(extensions.first(), QStringLiteral("bmp"));
    QVERIFY(extensions.count("pbm") >= 2);

    const QStringList filters = FI::allNameFilters();
    QCOMPARE(filters.size(), extensions.size());
    for (int i = 0; i < filters.size(); ++i)
        QCOMPARE(filters[i], "*." + extensions[i]);
    for (const char *filter : {"*.jpg", "*.png", "*.rgb", "*.tiff", "*.gif"})
        QVERIFY2(filters.contains(filter), filter);
    QVERIFY(!filters.contains("*."));
    QCOMPARE(FI::formatExtensions(FIF_SGI).split(',').count("rgb"), 1);
}

void TestImageFormats::loadsResources()
{
    // An image that the widgets library carries in its resources.
    const QString resource = QStringLiteral(":/qt-project.org/styles/commonstyle/images/up-16.png");
    QVERIFY2(QFile::exists(resource), "the widgets library is not loaded");
    const FImage image = loadFImage(resource, [] { return true; }); // resources ignore the test
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 16u);
    QCOMPARE(viaLoader(resource), QImage(resource).convertToFormat(QImage::Format_ARGB32));
    QVERIFY(loadFImage(QStringLiteral(":/no/such/image.png")).isNull());
}

void TestImageFormats::loadsByContentAndName()
{
    const QString dir = TestSupport::makeTempDir();
    QVERIFY(loadFImage(QString()).isNull());
    QVERIFY(loadFImage(QDir(dir).filePath("missing.png")).isNull());

    const QString misnamed = writeFixture(dir, "png inside.jpg", FIF_PNG);
    QVERIFY(!misnamed.isEmpty());
    const FImage image = loadFImage(misnamed);
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 21u);

    // Formats without a signature are found by the name: TARGA.
    const QString targa = writeFixture(dir, "plain.tga", FIF_TARGA);
    QVERIFY(!loadFImage(targa).isNull());

    // A GIF goes through Qt's reader, with or without a cancel test.
    const QString gif = QDir(dir).filePath("frame.gif");
    FIBITMAP *rgb = TestSupport::makeGradient(9, 5);
    FIBITMAP *paletted = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
    QVERIFY(FI::save(paletted, FIF_GIF, gif, nullptr, 0));
    FreeImage_Unload(paletted);
    FreeImage_Unload(rgb);
    QCOMPARE(loadFImage(gif).height(), 5u);
    QCOMPARE(loadFImage(gif, [] { return false; }).height(), 5u);

    QFile text(QDir(dir).filePath("notes.png"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not an image at all");
    text.close();
    QVERIFY(loadFImage(text.fileName()).isNull());
}

void TestImageFormats::loadsUnderUnicodeFolders()
{
    const QString dir =
        QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("Urlaub Sommer ü ß/日本 фото"));
    const QString path = writeFixture(dir, QStringLiteral("Straße am Meer ø.png"), FIF_PNG);
    QVERIFY(!path.isEmpty());
    QVERIFY(QFile::exists(path));
    const FImage image = loadFImage(path, [] { return false; });
    QVERIFY(!image.isNull());
    QCOMPARE(image.width(), 21u);
    QCOMPARE(image.height(), 13u);
}

void TestImageFormats::cancelTestStopsTheLoad()
{
    const QString path = writeFixture(TestSupport::makeTempDir(), "stopped.png", FIF_PNG);
    int asked = 0;
    const FImage image = loadFImage(path, [&asked] {
        ++asked;
        return true;
    });
    QVERIFY(image.isNull());
    QCOMPARE(asked, 1);
}

void TestImageFormats::pngMatchesQt_data()
{
    // Files without gAMA, iCCP, sRGB or cHRM: FreeImage applies a file gamma, Qt does not.
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"deb-golang-1.19-src/png/testdata/benchRGB-interlace.png",
          "deb-golang-1.19-src/png/testdata/gray-gradient.png",
          "deb-golang-1.19-src/png/testdata/pngsuite/basn3p04-31i.png",
          "deb-golang-1.19-src/png/testdata/pngsuite/ftbbn0g01.png",
          "deb-golang-1.19-src/testdata/video-005.gray.png",
          "deb-golang-golang-x-image-dev/testdata/yellow_rose-small.png",
          "deb-golang-golang-x-image-dev/testdata/tux.png", "deb-python3-skimage/data/palette_color.png",
          "deb-python3-skimage/data/palette_gray.png", "deb-python3-skimage/data/foo3x5x4indexed.png",
          "deb-python3-skimage/data/camera.png", "deb-python3-skimage/data/coffee.png",
          "deb-python3-skimage/data/horse.png", "npm-gifwrap/rosewithtrans.png", "npm-ij-test/BW11x11.png"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestImageFormats::pngMatchesQt()
{
    QFETCH(QString, name);
    LUMO_CORPUS_FILE(path, name);
    const QImage reference = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!reference.isNull());
    const QImage ours = viaLoader(path);
    QCOMPARE(ours.size(), reference.size());
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            if (ours.pixel(x, y) != reference.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2: %3 against %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(ours.pixel(x, y), 8, 16, QLatin1Char('0'))
                                     .arg(reference.pixel(x, y), 8, 16, QLatin1Char('0'))));
        }
    }
}

void TestImageFormats::exifOrientation()
{
    LUMO_CORPUS_FILE(path, "deb-golang-github-disintegration-imaging-dev/testdata/orientation_6.jpg");
    FIBITMAP *stored = FreeImage_LoadCBU(FIF_JPEG, path, nullptr, 0);
    QVERIFY(stored);
    QVERIFY(FreeImage_GetWidth(stored) > FreeImage_GetHeight(stored)); // stored landscape
    const FImage image = loadFImage(path);
    QCOMPARE(image.width(), FreeImage_GetHeight(stored));
    QCOMPARE(image.height(), FreeImage_GetWidth(stored));
    FreeImage_Unload(stored);
}

void TestImageFormats::largeJpegStopsEarly()
{
    LUMO_CORPUS_FILE(path, "deb-lomiri-wallpapers-20.04/Painting-Colors_by__herobrine7gamer.jpg");
    const qint64 size = QFileInfo(path).size();

    // Through the loader: the test stops it on its second question.
    int asked = 0;
    const FImage image = loadFImage(path, [&asked] { return ++asked >= 2; });
    QVERIFY(image.isNull());
    QCOMPARE(asked, 2);

    // The same through the record: what had been read when the answer came.
    struct Stop
    {
        double lastProgress = -1;
        static int test(void *user, double progress)
        {
            static_cast<Stop *>(user)->lastProgress = progress;
            return progress < 0.1;
        }
    } stop;
    FreeImageCB cb;
    cb.user = &stop;
    cb.continueTest = &Stop::test;
    QVERIFY(!FreeImage_LoadCBU(FIF_JPEG, path, &cb, JPEG_EXIFROTATE));
    QVERIFY(stop.lastProgress >= 0.1);
    QVERIFY(stop.lastProgress * double(size) < double(size) / 2);
}

void TestImageFormats::brokenFilesGiveNull_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name :
         {"deb-golang-1.19-src/png/testdata/invalid-crc32.png",
          "deb-golang-1.19-src/png/testdata/invalid-noend.png",
          "deb-golang-1.19-src/png/testdata/invalid-trunc.png",
          "deb-golang-1.19-src/png/testdata/invalid-zlib.png", "deb-python3-skimage/data/truncated.jpg",
          "deb-golang-github-bep-gowebp-dev/test_data/images/invalid.webp",
          "deb-libjxl-testdata/oss-fuzz/clusterfuzz-testcase-minimized-djxl_fuzzer-4546077333782528"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestImageFormats::brokenFilesGiveNull()
{
    QFETCH(QString, name);
    LUMO_CORPUS_FILE(path, name);
    // FreeImage may crash on hostile input: decode in a child process, with the debug lines
    // that give the reason.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("lumo.core.debug=true"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(DecodeSwitch), path});
    QVERIFY(child.waitForStarted());
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished();
        QFAIL("the decode hangs");
    }
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(child.readAllStandardOutput().trimmed(), QByteArray("null"));
    const QByteArray log = child.readAllStandardError();
    QVERIFY2(log.contains(name.section('/', -1).toUtf8()), log.constData()); // the reason names the file
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], DecodeSwitch) == 0) {
        QCoreApplication app(argc, argv);
        const FImage image = loadFImage(QString::fromLocal8Bit(argv[2]));
        if (image.isNull())
            printf("null\n");
        else
            printf("%ux%u\n", image.width(), image.height());
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestImageFormats test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imageformats.moc"

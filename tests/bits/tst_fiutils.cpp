// FreeImage file and pixel helpers: GIF through Qt, saves, stdio handles, cancel adapters,
// multi-page holders, alpha removal and compositing over a colour.
#include "bits/FIutils.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QtTest/QtTest>
#include <cmath>
#include <functional>

namespace {

using Pixel = QVector<double>; // channels in memory order

FIBITMAP *onePixel(int type, const Pixel &p)
{
    FIBITMAP *dib =
        type == FIT_BITMAP ? FreeImage_Allocate(1, 1, 32) : FreeImage_AllocateT(FREE_IMAGE_TYPE(type), 1, 1);
    BYTE *bits = FreeImage_GetBits(dib);
    for (int i = 0; i < 4; ++i) {
        if (type == FIT_BITMAP)
            bits[i] = BYTE(p[i]);
        else if (type == FIT_RGBA16)
            reinterpret_cast<WORD *>(bits)[i] = WORD(p[i]);
        else
            reinterpret_cast<float *>(bits)[i] = float(p[i]);
    }
    return dib;
}

Pixel pixelOf(FIBITMAP *dib)
{
    const int type = FreeImage_GetImageType(dib);
    const BYTE *bits = FreeImage_GetBits(dib);
    Pixel p;
    for (int i = 0; i < 4; ++i) {
        if (type == FIT_BITMAP)
            p << bits[i];
        else if (type == FIT_RGBA16)
            p << reinterpret_cast<const WORD *>(bits)[i];
        else
            p << reinterpret_cast<const float *>(bits)[i];
    }
    return p;
}

bool answersTrue(void *)
{
    return true;
}

} // namespace

class TestFIutils : public QObject
{
    Q_OBJECT

private slots:
    void compositeOverColor_data();
    void compositeOverColor();
    void compositeStopsAfterARow();
    void compositeOtherLayouts_data();
    void compositeOtherLayouts();
    void convertToRGB_data();
    void convertToRGB();
    void loadGifThroughQt();
    void saveRefusesWhatTheFormatCannotStore();
    void fileTypes();
    void exifOrientation_data();
    void exifOrientation();
    void stdioProceduresAndMultipage();
    void cancelAdapters();
};

void TestFIutils::compositeOverColor_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<Pixel>("pixel");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<Pixel>("expected");

    // 8-bit: blue, green, red, alpha; back to scale by a shift of 8.
    QTest::newRow("8 transparent over red")
        << int(FIT_BITMAP) << Pixel{10, 20, 30, 0} << QColor(255, 0, 0) << Pixel{0, 0, 255, 255};
    QTest::newRow("8 opaque stays") << int(FIT_BITMAP) << Pixel{10, 20, 30, 255} << QColor(255, 0, 0)
                                    << Pixel{10, 20, 30, 255};
    QTest::newRow("8 half over black")
        << int(FIT_BITMAP) << Pixel{200, 200, 200, 128} << QColor(0, 0, 0) << Pixel{100, 100, 100, 254};
    QTest::newRow("8 transparent over translucent")
        << int(FIT_BITMAP) << Pixel{1, 2, 3, 0} << QColor(10, 20, 30, 40) << Pixel{30, 20, 10, 40};
    QTest::newRow("8 nearly opaque over white")
        << int(FIT_BITMAP) << Pixel{0, 0, 0, 254} << QColor(255, 255, 255) << Pixel{0, 0, 0, 254};

    // 16-bit: red, green, blue, alpha; the background scales to 255 * 255.
    QTest::newRow("16 transparent over white")
        << int(FIT_RGBA16) << Pixel{1, 2, 3, 0} << QColor(255, 255, 255) << Pixel{65025, 65025, 65025, 65025};
    QTest::newRow("16 opaque stays") << int(FIT_RGBA16) << Pixel{1, 2, 3, 65535} << QColor(255, 255, 255)
                                     << Pixel{1, 2, 3, 65535};
    // 65535 * 65534 + 65025 overflows a signed int.
    QTest::newRow("16 nearly opaque over white") << int(FIT_RGBA16) << Pixel{65535, 0, 65535, 65534}
                                                 << QColor(255, 255, 255) << Pixel{65533, 0, 65533, 65533};
    QTest::newRow("16 half over black") << int(FIT_RGBA16) << Pixel{65535, 32768, 0, 32768} << QColor(0, 0, 0)
                                        << Pixel{32767, 16384, 0, 65279};

    // float: red, green, blue, alpha.
    QTest::newRow("float transparent")
        << int(FIT_RGBAF) << Pixel{0.3, 0.3, 0.3, 0} << QColor(0, 0, 255) << Pixel{0, 0, 1, 1};
    QTest::newRow("float half over red")
        << int(FIT_RGBAF) << Pixel{0.2, 0.4, 1.0, 0.5} << QColor(255, 0, 0) << Pixel{0.6, 0.2, 0.5, 1.0};
    QTest::newRow("float opaque stays")
        << int(FIT_RGBAF) << Pixel{0.2, 0.4, 1.0, 1.0} << QColor(255, 0, 0) << Pixel{0.2, 0.4, 1.0, 1.0};
    QTest::newRow("float above one stays")
        << int(FIT_RGBAF) << Pixel{0.2, 0.4, 1.0, 2.0} << QColor(255, 0, 0) << Pixel{0.2, 0.4, 1.0, 2.0};
    QTest::newRow("float negative blends")
        << int(FIT_RGBAF) << Pixel{1.0, 0, 0, -0.5} << QColor(0, 0, 0, 0) << Pixel{-0.5, 0, 0, -0.5};
}

void TestFIutils::compositeOverColor()
{
    QFETCH(int, type);
    QFETCH(Pixel, pixel);
    QFETCH(QColor, background);
    QFETCH(Pixel, expected);
    FIBITMAP *dib = onePixel(type, pixel);
    QVERIFY(FI::compositeOverColor(dib, background, Fn<bool()>()));
    const Pixel got = pixelOf(dib);
    for (int i = 0; i < 4; ++i)
        QVERIFY2(
            std::fabs(got[i] - expected[i]) < 1e-5,
            qPrintable(QStringLiteral("channel %1: %2, expected %3").arg(i).arg(got[i]).arg(expected[i])));
    FreeImage_Unload(dib);
}

void TestFIutils::compositeStopsAfterARow()
{
    FIBITMAP *dib = FreeImage_Allocate(3, 2, 32); // all zero: fully transparent
    const Fn<bool()> stop(nullptr, &answersTrue);
    QVERIFY(!FI::compositeOverColor(dib, QColor(255, 255, 255), stop));
    QCOMPARE(FreeImage_GetScanLine(dib, 0)[2 * 4 + FI_RGBA_ALPHA], BYTE(255)); // row 0 done
    QCOMPARE(FreeImage_GetScanLine(dib, 1)[0], BYTE(0));                       // row 1 untouched
    FreeImage_Unload(dib);
}

void TestFIutils::compositeOtherLayouts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<bool>("handled");
    QTest::newRow("24-bit") << int(FIT_BITMAP) << 24 << true;
    QTest::newRow("8-bit") << int(FIT_BITMAP) << 8 << true;
    QTest::newRow("1-bit") << int(FIT_BITMAP) << 1 << true;
    QTest::newRow("uint16") << int(FIT_UINT16) << 16 << true;
    QTest::newRow("rgb16") << int(FIT_RGB16) << 48 << true;
    QTest::newRow("rgbf") << int(FIT_RGBF) << 96 << true;
    QTest::newRow("double") << int(FIT_DOUBLE) << 64 << true;
    QTest::newRow("int16") << int(FIT_INT16) << 16 << false;
    QTest::newRow("uint32") << int(FIT_UINT32) << 32 << false;
    QTest::newRow("int32") << int(FIT_INT32) << 32 << false;
    QTest::newRow("complex") << int(FIT_COMPLEX) << 128 << false;
}

void TestFIutils::compositeOtherLayouts()
{
    QFETCH(int, type);
    QFETCH(int, bpp);
    QFETCH(bool, handled);
    FIBITMAP *dib = FreeImage_AllocateT(FREE_IMAGE_TYPE(type), 7, 3, bpp);
    QVERIFY(dib);
    memset(FreeImage_GetBits(dib), 0x11, FreeImage_GetPitch(dib) * 3);
    QCOMPARE(FI::compositeOverColor(dib, QColor(200, 100, 50), Fn<bool()>()), handled);
    // Nothing outside an alpha layout is touched.
    const BYTE *bits = FreeImage_GetBits(dib);
    for (unsigned i = 0; i < FreeImage_GetPitch(dib) * 3; ++i)
        QCOMPARE(bits[i], BYTE(0x11));
    FreeImage_Unload(dib);
    QVERIFY(!FI::compositeOverColor(nullptr, Qt::red, Fn<bool()>()));
}

void TestFIutils::convertToRGB_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("resultType"); // -1: no result
    QTest::addColumn<int>("resultBpp");
    QTest::newRow("1-bit") << int(FIT_BITMAP) << 1 << -1 << 0;
    QTest::newRow("4-bit") << int(FIT_BITMAP) << 4 << -1 << 0;
    QTest::newRow("16-bit") << int(FIT_BITMAP) << 16 << -1 << 0;
    QTest::newRow("8-bit") << int(FIT_BITMAP) << 8 << int(FIT_BITMAP) << 24;
    QTest::newRow("24-bit") << int(FIT_BITMAP) << 24 << int(FIT_BITMAP) << 24;
    QTest::newRow("32-bit") << int(FIT_BITMAP) << 32 << int(FIT_BITMAP) << 24;
    QTest::newRow("uint16") << int(FIT_UINT16) << 16 << int(FIT_RGB16) << 48;
    QTest::newRow("rgba16") << int(FIT_RGBA16) << 64 << int(FIT_RGB16) << 48;
    QTest::newRow("float") << int(FIT_FLOAT) << 32 << int(FIT_RGBF) << 96;
    QTest::newRow("rgbaf") << int(FIT_RGBAF) << 128 << int(FIT_RGBF) << 96;
    QTest::newRow("double") << int(FIT_DOUBLE) << 64 << -1 << 0;
}

void TestFIutils::convertToRGB()
{
    QFETCH(int, type);
    QFETCH(int, bpp);
    QFETCH(int, resultType);
    QFETCH(int, resultBpp);
    FIBITMAP *dib = FreeImage_AllocateT(FREE_IMAGE_TYPE(type), 5, 4, bpp);
    FIBITMAP *rgb = FI::convertToRGB(dib);
    if (resultType < 0) {
        QVERIFY(!rgb);
    } else {
        QVERIFY(rgb);
        QVERIFY(rgb != dib);
        QCOMPARE(int(FreeImage_GetImageType(rgb)), resultType);
        QCOMPARE(int(FreeImage_GetBPP(rgb)), resultBpp);
        QCOMPARE(FreeImage_GetWidth(rgb), 5u);
        FreeImage_Unload(rgb);
    }
    FreeImage_Unload(dib);
    QVERIFY(!FI::convertToRGB(nullptr));
}

void TestFIutils::loadGifThroughQt()
{
    const QString dir = TestSupport::makeTempDir();
    const QString path = QDir(dir).filePath(QStringLiteral("frame ö.gif"));
    FIBITMAP *gradient = TestSupport::makeGradient(16, 8);
    FIBITMAP *paletted = FreeImage_ColorQuantize(gradient, FIQ_WUQUANT);
    QVERIFY(FI::save(paletted, FIF_GIF, path, nullptr, 0));

    FIBITMAP *dib = FI::load(FIF_GIF, path, nullptr, 0);
    QVERIFY(dib);
    QCOMPARE(FreeImage_GetWidth(dib), 16u);
    QCOMPARE(FreeImage_GetBPP(dib), 32u);
    // Same picture, same orientation as FreeImage's own decode.
    for (unsigned y : {0u, 7u}) {
        RGBQUAD ours;
        BYTE index = 0;
        FreeImage_GetPixelColor(dib, 15, y, &ours);
        FreeImage_GetPixelIndex(paletted, 15, y, &index);
        const RGBQUAD reference = FreeImage_GetPalette(paletted)[index];
        QCOMPARE(ours.rgbRed, reference.rgbRed);
        QCOMPARE(ours.rgbGreen, reference.rgbGreen);
        QCOMPARE(ours.rgbBlue, reference.rgbBlue);
    }
    FreeImage_Unload(dib);
    FreeImage_Unload(paletted);
    FreeImage_Unload(gradient);
    QVERIFY(!FI::load(FIF_GIF, QDir(dir).filePath("missing.gif"), nullptr, 0));
}

void TestFIutils::saveRefusesWhatTheFormatCannotStore()
{
    const QString path = QDir(TestSupport::makeTempDir()).filePath("alpha.jpg");
    FIBITMAP *alpha = TestSupport::makeGradient(8, 8, 32);
    QVERIFY(!FI::save(alpha, FIF_JPEG, path, nullptr, 0));
    QVERIFY(!QFile::exists(path));
    FIBITMAP *rgb = FI::convertToRGB(alpha);
    QVERIFY(FI::save(rgb, FIF_JPEG, path, nullptr, 0));
    QCOMPARE(FI::fileType(path), FIF_JPEG);
    FreeImage_Unload(rgb);
    FreeImage_Unload(alpha);
}

void TestFIutils::fileTypes()
{
    const QString dir = TestSupport::makeTempDir();
    const QString misnamed = QDir(dir).filePath(QStringLiteral("really a png ü.jpg"));
    FIBITMAP *dib = TestSupport::makeGradient(4, 4);
    QVERIFY(FI::save(dib, FIF_PNG, misnamed, nullptr, 0));
    FreeImage_Unload(dib);
    QCOMPARE(FI::fileType(misnamed), FIF_PNG);
    QCOMPARE(FI::fileTypeFromName(misnamed), FIF_JPEG);
    QCOMPARE(FI::fileTypeFromName(QStringLiteral("/x.y/UPPER.TIFF")), FIF_TIFF);
    QCOMPARE(FI::fileType(QDir(dir).filePath("missing.png")), FIF_UNKNOWN);
    QCOMPARE(FI::fileTypeFromName(QStringLiteral("/photos.png/noextension")), FIF_UNKNOWN);

    // Content wins over the name; a file that cannot be sniffed falls back to its name.
    QCOMPARE(FI::fileFormat(misnamed), FIF_PNG);
    const QString unsniffable = QDir(dir).filePath(QStringLiteral("noise.tga"));
    QFile noise(unsniffable);
    QVERIFY(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(64, '\x5a'));
    noise.close();
    QCOMPARE(FI::fileType(unsniffable), FIF_UNKNOWN);
    QCOMPARE(FI::fileFormat(unsniffable), FIF_TARGA);
    QCOMPARE(FI::readableFormat(unsniffable), FIF_TARGA);
    QCOMPARE(FI::readableFormat(QDir(dir).filePath("missing.xyz")), FIF_UNKNOWN);

    // Only a file that is there has a format: not a missing one, nor a folder, by their names.
    QCOMPARE(FI::existingFileFormat(misnamed), FIF_PNG);
    QCOMPARE(FI::existingFileFormat(unsniffable), FIF_TARGA);
    QCOMPARE(FI::fileFormat(QDir(dir).filePath("missing.jpg")), FIF_JPEG);
    QCOMPARE(FI::existingFileFormat(QDir(dir).filePath("missing.jpg")), FIF_UNKNOWN);
    QVERIFY(QDir(dir).mkdir(QStringLiteral("album.png")));
    QCOMPARE(FI::existingFileFormat(QDir(dir).filePath("album.png")), FIF_UNKNOWN);
}

void TestFIutils::exifOrientation_data()
{
    QTest::addColumn<int>("orientation");
    for (int o = 0; o <= 8; ++o)
        QTest::newRow(qPrintable(QString::number(o))) << o;
}

void TestFIutils::exifOrientation()
{
    QFETCH(int, orientation);
    LUMO_CORPUS_FILE(path, QStringLiteral("deb-golang-github-disintegration-imaging-dev/testdata/"
                                          "orientation_%1.jpg")
                               .arg(orientation));
    // The header alone carries the tag; orientation_0 has no EXIF block at all.
    FIBITMAP *header = FI::load(FIF_JPEG, path, nullptr, FIF_LOAD_NOPIXELS);
    QVERIFY(header);
    QCOMPARE(FI::exifOrientation(header), orientation);
    FreeImage_Unload(header);
    QCOMPARE(FI::exifOrientation(nullptr), 0);
}

void TestFIutils::stdioProceduresAndMultipage()
{
    FreeImageIO io;
    io.read_proc = FI::readProc;
    io.write_proc = FI::writeProc;
    io.seek_proc = FI::seekProc;
    io.tell_proc = FI::tellProc;

    const QByteArray path = QFile::encodeName(QDir(TestSupport::makeTempDir()).filePath("pages.tif"));
    FIBITMAP *page = TestSupport::makeGradient(10, 6);
    {
        FIMULTIBITMAP *out = FreeImage_OpenMultiBitmap(FIF_TIFF, path.constData(), TRUE, FALSE, TRUE, 0);
        QVERIFY(out);
        FreeImage_AppendPage(out, page);
        FreeImage_AppendPage(out, page);
        FreeImage_CloseMultiBitmap(out, 0);
    }
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^~Multipage 0x[0-9a-f]+$"));
    {
        FI::Multipage pages;
        pages.file = fopen(path.constData(), "rb");
        QVERIFY(pages.file);
        pages.bitmap = FreeImage_OpenMultiBitmapFromHandle(FIF_TIFF, &io, pages.file, 0);
        QVERIFY(pages.bitmap);
        QCOMPARE(FreeImage_GetPageCount(pages.bitmap), 2);
        FIBITMAP *second = FreeImage_LockPage(pages.bitmap, 1);
        QCOMPARE(FreeImage_GetWidth(second), 10u);
        FreeImage_UnlockPage(pages.bitmap, second, FALSE);
    }
    QTest::ignoreMessage(QtDebugMsg, "~Multipage 0x0");
    {
        FI::Multipage empty;
    }

    // Writing and seeking through the same procedures.
    FILE *file = fopen(path.constData(), "w+b");
    QVERIFY(FreeImage_SaveToHandle(FIF_PNG, page, &io, file, 0));
    QCOMPARE(FI::seekProc(file, 0, SEEK_SET), 0);
    FIBITMAP *back = FreeImage_LoadFromHandle(FIF_PNG, &io, file, 0);
    QVERIFY(back);
    QCOMPARE(FreeImage_GetHeight(back), 6u);
    QVERIFY(FI::tellProc(file) > 0);
    fclose(file);
    FreeImage_Unload(back);
    FreeImage_Unload(page);
}

void TestFIutils::cancelAdapters()
{
    bool canceled = false;
    std::function<bool()> test = [&canceled] { return canceled; };
    QCOMPARE(FI::loadCancelCallback(&test, 0.5), 1);
    QCOMPARE(FI::saveCancelCallback(&test, -1.0), 1);
    canceled = true;
    QCOMPARE(FI::loadCancelCallback(&test, 0.5), 0);
    QCOMPARE(FI::saveCancelCallback(&test, -1.0), 0);
    std::function<bool()> empty;
    QCOMPARE(FI::loadCancelCallback(&empty, 0.0), 1);

    // In a record, the adapter stops a save before anything reaches the disk.
    FreeImageCB cb;
    cb.user = &test;
    cb.continueTest = FI::saveCancelCallback;
    const QString path = QDir(TestSupport::makeTempDir()).filePath("never.png");
    FIBITMAP *dib = TestSupport::makeGradient(8, 8);
    QVERIFY(!FI::save(dib, FIF_PNG, path, &cb, 0));
    QVERIFY(!QFile::exists(path));
    FreeImage_Unload(dib);
}

QTEST_GUILESS_MAIN(TestFIutils)
#include "tst_fiutils.moc"

// The edit plug-in as the viewer loads it: quarter turns equal FreeImage's, palette images
// keep their indices, pixels from outside the source take the fill rules, failures give null.
#include "app/PluginLoader.h"
#include "interfaces/IEdit.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <QColor>
#include <QMatrix4x4>
#include <QSize>
#include <QtConcurrent/QtConcurrent>
#include <QtTest/QtTest>

#include <cstring>
#include <functional>
#include <memory>

namespace {

using TestSupport::Bitmap;
using TestSupport::samePixels;

IEdit *edit()
{
    static IEdit *plugin = Plugins::loadPlugins<IEdit>(QStringLiteral("Tindrel"));
    return plugin;
}

// A bitmap of the type whose bytes all differ from their neighbours' (no two rows alike).
Bitmap patterned(FREE_IMAGE_TYPE type, int bpp, int w, int h)
{
    Bitmap dib(FreeImage_AllocateT(type, w, h, bpp));
    const unsigned lineBytes = FreeImage_GetLine(dib.get());
    for (int y = 0; y < h; ++y) {
        BYTE *line = FreeImage_GetScanLine(dib.get(), y);
        for (unsigned i = 0; i < lineBytes; ++i)
            line[i] = BYTE((i * 7 + y * 13 + (i * y) % 11) & 0x7F); // finite floats
    }
    if (type == FIT_BITMAP && bpp == 8) {
        RGBQUAD *pal = FreeImage_GetPalette(dib.get());
        for (int i = 0; i < 256; ++i)
            pal[i] = {BYTE(i), BYTE(255 - i), BYTE(i * 3), 0};
        BYTE table[256];
        for (int i = 0; i < 256; ++i)
            table[i] = BYTE(i % 2 ? 255 : 0);
        FreeImage_SetTransparencyTable(dib.get(), table, 256);
    }
    return dib;
}

// Turns clockwise by angle about the centres of the source and of the output.
QMatrix4x4 turn(QSize const &source, QSize const &output, float angle)
{
    QMatrix4x4 m;
    m.translate(source.width() * 0.5f, source.height() * 0.5f);
    m.rotate(angle, 0, 0, 1);
    m.translate(-output.width() * 0.5f, -output.height() * 0.5f);
    return m;
}

QSize sizeOf(FIBITMAP *dib)
{
    return QSize(int(FreeImage_GetWidth(dib)), int(FreeImage_GetHeight(dib)));
}

} // namespace

Q_DECLARE_METATYPE(FREE_IMAGE_TYPE)

class TestTindrel : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY2(edit(), "libTindrel.so not found in the plug-in folder"); }

    void types_data()
    {
        QTest::addColumn<FREE_IMAGE_TYPE>("type");
        QTest::addColumn<int>("bpp");
        QTest::newRow("palette") << FIT_BITMAP << 8;
        QTest::newRow("rgb") << FIT_BITMAP << 24;
        QTest::newRow("rgba") << FIT_BITMAP << 32;
        QTest::newRow("uint16") << FIT_UINT16 << 16;
        QTest::newRow("rgb16") << FIT_RGB16 << 48;
        QTest::newRow("rgba16") << FIT_RGBA16 << 64;
        QTest::newRow("float") << FIT_FLOAT << 32;
        QTest::newRow("rgbaf") << FIT_RGBAF << 128;
    }

    // Sampling at pixel centres: a quarter turn moves whole pixels, with no blur and no
    // canvas line at the edge, so it equals FreeImage's own rotation bit for bit.
    void quarterTurnsEqualFreeImage_data() { types_data(); }
    void quarterTurnsEqualFreeImage()
    {
        QFETCH(FREE_IMAGE_TYPE, type);
        QFETCH(int, bpp);
        const Bitmap src = patterned(type, bpp, 37, 22);
        const QSize size = sizeOf(src.get());
        for (int angle : {90, 180, 270}) {
            const QSize out = angle == 180 ? size : size.transposed();
            const Bitmap mine(
                edit()->transformed(src.get(), turn(size, out, angle), out, QColor(10, 20, 30)));
            // The matrix maps output to source, so the picture turns the other way round.
            const Bitmap theirs(FreeImage_Rotate(src.get(), -angle));
            QVERIFY(mine && theirs);
            QVERIFY2(samePixels(mine.get(), theirs.get()), qPrintable(QString::number(angle)));
        }
    }

    // Interpolated indices would be unrelated colours: only source indices appear, and the
    // palette and transparency travel with the bitmap.
    // Grey levels are no palette: a half-pixel shift blends neighbours, and the outside takes the
    // canvas grey.
    void greyLevelsInterpolate()
    {
        Bitmap src(FreeImage_Allocate(8, 4, 8));
        RGBQUAD *pal = FreeImage_GetPalette(src.get());
        for (int i = 0; i < 256; ++i)
            pal[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
        QCOMPARE(FreeImage_GetColorType(src.get()), FIC_MINISBLACK);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                FreeImage_GetScanLine(src.get(), y)[x] = x % 2 ? 200 : 0;
        QMatrix4x4 half;
        half.translate(0.5f, 0);
        const Bitmap out(edit()->transformed(src.get(), half, QSize(9, 4), QColor(90, 90, 90)));
        QVERIFY(out);
        QCOMPARE(int(FreeImage_GetScanLine(out.get(), 1)[2]), 100);
        QCOMPARE(int(FreeImage_GetScanLine(out.get(), 1)[8]), 90);
    }

    void paletteKeepsIndices()
    {
        Bitmap src(FreeImage_Allocate(40, 30, 8));
        RGBQUAD *pal = FreeImage_GetPalette(src.get());
        for (int i = 0; i < 256; ++i)
            pal[i] = {BYTE(i), BYTE(i / 2), BYTE(255 - i), 0};
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                FreeImage_GetScanLine(src.get(), y)[x] = ((x / 3 + y / 3) % 2) ? 200 : 10;
        BYTE table[256];
        std::memset(table, 255, sizeof table);
        table[10] = 0;
        FreeImage_SetTransparencyTable(src.get(), table, 256);

        QMatrix4x4 m = turn(QSize(40, 30), QSize(50, 50), 33);
        m.scale(0.7f);
        const Bitmap out(edit()->transformed(src.get(), m, QSize(50, 50), QColor(0, 0, 0, 0)));
        QVERIFY(out);
        QCOMPARE(FreeImage_GetBPP(out.get()), 8u);
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 50; ++x) {
                const BYTE i = FreeImage_GetScanLine(out.get(), y)[x];
                QVERIFY2(i == 10 || i == 200 || i == 0, qPrintable(QString::number(i)));
            }
        QCOMPARE(std::memcmp(FreeImage_GetPalette(out.get()), pal, 1024), 0);
        QCOMPARE(FreeImage_GetTransparencyCount(out.get()), 256u);
        QCOMPARE(std::memcmp(FreeImage_GetTransparencyTable(out.get()), table, 256), 0);

        const Bitmap small(edit()->resized(src.get(), QSize(17, 9), 1));
        QVERIFY(small);
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 17; ++x) {
                const BYTE i = FreeImage_GetScanLine(small.get(), y)[x];
                QVERIFY(i == 10 || i == 200);
            }
    }

    // Every output pixel from outside the source: zero for a clear background, else the
    // background colour on the scale of the type.
    void outsideFill_data()
    {
        QTest::addColumn<FREE_IMAGE_TYPE>("type");
        QTest::addColumn<int>("bpp");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QByteArray>("pixel");
        const auto words = [](std::initializer_list<quint16> w) {
            return QByteArray(reinterpret_cast<const char *>(w.begin()), int(w.size() * 2));
        };
        const auto floats = [](std::initializer_list<float> f) {
            return QByteArray(reinterpret_cast<const char *>(f.begin()), int(f.size() * 4));
        };
        QTest::newRow("rgb clear") << FIT_BITMAP << 24 << QColor(255, 0, 0, 0) << QByteArray(3, '\0');
        QTest::newRow("rgb red") << FIT_BITMAP << 24 << QColor(255, 0, 0) << QByteArray("\x00\x00\xff", 3);
        QTest::newRow("rgba half") << FIT_BITMAP << 32 << QColor(1, 2, 3, 128)
                                   << QByteArray("\x03\x02\x01\x80", 4);
        QTest::newRow("rgb16 white") << FIT_RGB16 << 48 << QColor(Qt::white) << words({65025, 65025, 65025});
        QTest::newRow("uint16 red") << FIT_UINT16 << 16 << QColor(255, 0, 0) << words({65025});
        QTest::newRow("rgba16 clear") << FIT_RGBA16 << 64 << QColor(9, 9, 9, 0) << words({0, 0, 0, 0});
        QTest::newRow("rgbaf blue") << FIT_RGBAF << 128 << QColor(0, 0, 255) << floats({0.f, 0.f, 1.f, 1.f});
        // The palette entry closest to the background colour.
        QTest::newRow("palette") << FIT_BITMAP << 8 << QColor(231, 178, 77) << QByteArray(1, char(77));
    }
    void outsideFill()
    {
        QFETCH(FREE_IMAGE_TYPE, type);
        QFETCH(int, bpp);
        QFETCH(QColor, background);
        QFETCH(QByteArray, pixel);
        const Bitmap src = patterned(type, bpp, 8, 8);
        QMatrix4x4 away;
        away.translate(-1000, 0);
        const Bitmap out(edit()->transformed(src.get(), away, QSize(5, 3), background));
        QVERIFY(out);
        QCOMPARE(sizeOf(out.get()), QSize(5, 3));
        const int bytes = int(FreeImage_GetBPP(out.get()) / 8);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x)
                QCOMPARE(QByteArray(
                             reinterpret_cast<const char *>(FreeImage_GetScanLine(out.get(), y) + x * bytes),
                             bytes),
                         pixel);
    }

    void resizedKeepsTypeAndSize_data() { types_data(); }
    void resizedKeepsTypeAndSize()
    {
        QFETCH(FREE_IMAGE_TYPE, type);
        QFETCH(int, bpp);
        const Bitmap src = patterned(type, bpp, 31, 17);
        for (QSize size : {QSize(1, 1), QSize(13, 40), QSize(256, 140)}) {
            const Bitmap out(edit()->resized(src.get(), size, 1));
            QVERIFY(out);
            QCOMPARE(sizeOf(out.get()), size);
            QCOMPARE(FreeImage_GetImageType(out.get()), type);
            QCOMPARE(int(FreeImage_GetBPP(out.get())), bpp);
        }
    }

    void failuresGiveNull()
    {
        const Bitmap mono(FreeImage_Allocate(16, 16, 1));
        const Bitmap four(FreeImage_Allocate(16, 16, 4));
        const Bitmap rgb = patterned(FIT_BITMAP, 24, 16, 16);
        const QMatrix4x4 identity;
        for (FIBITMAP *dib : {mono.get(), four.get()}) {
            QVERIFY(!edit()->transformed(dib, identity, QSize(8, 8), Qt::black));
            QVERIFY(!edit()->resized(dib, QSize(8, 8), 1));
        }
        QVERIFY(!edit()->transformed(nullptr, identity, QSize(8, 8), Qt::black));
        QVERIFY(!edit()->resized(rgb.get(), QSize(0, 8), 1));
        // OpenCV refuses an unknown interpolation code by throwing; the plug-in answers null.
        QVERIFY(!edit()->resized(rgb.get(), QSize(8, 8), 99));
    }

    // Pool threads warp at the same time; each gets the single-threaded answer.
    void concurrentCalls()
    {
        const Bitmap src = patterned(FIT_BITMAP, 32, 300, 200);
        QMatrix4x4 m = turn(QSize(300, 200), QSize(250, 250), 21);
        const Bitmap expected(edit()->transformed(src.get(), m, QSize(250, 250), Qt::yellow));
        QVector<int> runs(16);
        const std::function<bool(int const &)> warp = [&](int const &) {
            const Bitmap out(edit()->transformed(src.get(), m, QSize(250, 250), Qt::yellow));
            return out && samePixels(out.get(), expected.get());
        };
        const QVector<bool> same = QtConcurrent::blockingMapped<QVector<bool>>(runs, warp);
        QVERIFY(!same.contains(false));
    }
};

QTEST_GUILESS_MAIN(TestTindrel)
#include "tst_tindrel.moc"

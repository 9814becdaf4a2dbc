#include "app/FreeImageCB.h"
#include "bits/FIresize.h"
#include "tests/support/Stopper.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QCoreApplication>
#include <QThread>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

namespace {

using TestSupport::Bitmap;
using TestSupport::pixels;

// Releases a function's result unless it is the source itself.
struct Result
{
    FIBITMAP *src;
    FIBITMAP *dib;
    ~Result()
    {
        if (dib && dib != src)
            FreeImage_Unload(dib);
    }
};

// 8-bit bitmap from its samples, row 0 (storage order) first.
Bitmap grey(int width, int height, const QVector<int> &samples)
{
    Bitmap dib(FreeImage_Allocate(width, height, 8));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            FreeImage_GetScanLine(dib.get(), y)[x] = BYTE(samples[y * width + x]);
    return dib;
}

QVector<int> samples(FIBITMAP *dib)
{
    QVector<int> out;
    const unsigned line = FreeImage_GetLine(dib);
    for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y)
        for (unsigned x = 0; x < line; ++x)
            out << FreeImage_GetScanLine(dib, int(y))[x];
    return out;
}

Bitmap noise(int width, int height, int bpp)
{
    return TestSupport::makeNoise(width, height, bpp, 3);
}

// Checkerboard of 0 and 254: every 2x2 box averages to exactly 127, any other resample of it
// leaves a pattern.
Bitmap checkerboard(int width, int height)
{
    Bitmap dib(FreeImage_Allocate(width, height, 24));
    for (int y = 0; y < height; ++y) {
        BYTE *p = FreeImage_GetScanLine(dib.get(), y);
        for (int x = 0; x < width; ++x, p += 3)
            p[0] = p[1] = p[2] = (x + y) % 2 ? 254 : 0;
    }
    return dib;
}

using TestSupport::Stopper;

} // namespace

class TestFIresize : public QObject
{
    Q_OBJECT

private slots:
    void halvingExponent_data();
    void halvingExponent();
    void resizeByHalf_data();
    void resizeByHalf();
    void resizeByHalfModesAgree_data();
    void resizeByHalfModesAgree();
    void resizeByHalfIdentityAndRejects();
    void downscale_data();
    void downscale();
    void downscaleOtherBitmaps();
    void rescale();
    void rescaleTwoStage_data();
    void rescaleTwoStage();
    void toneMapPreview_data();
    void toneMapPreview();
    void toneMapPreviewKeepsOtherTypes();
    void stopsReturnNull_data();
    void stopsReturnNull();
};

void TestFIresize::halvingExponent_data()
{
    QTest::addColumn<unsigned>("size");
    QTest::addColumn<unsigned>("target");
    QTest::addColumn<unsigned>("k");

    QTest::newRow("1000 to 300") << 1000u << 300u << 1u;
    QTest::newRow("800 to 300") << 800u << 300u << 1u;
    QTest::newRow("1800 to 1000") << 1800u << 1000u << 0u;
    QTest::newRow("equal") << 600u << 600u << 0u;
    QTest::newRow("exact power") << 4096u << 256u << 4u;
    QTest::newRow("just below a power") << 4095u << 256u << 3u;
    QTest::newRow("to one pixel") << 5u << 1u << 2u;
}

void TestFIresize::halvingExponent()
{
    QFETCH(unsigned, size);
    QFETCH(unsigned, target);
    QFETCH(unsigned, k);
    QCOMPARE(FI::halvingExponent(size, target), k);
}

void TestFIresize::resizeByHalf_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<QVector<int>>("input");
    QTest::addColumn<unsigned>("kx");
    QTest::addColumn<unsigned>("ky");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QVector<int>>("output");

    QTest::newRow("7 wide halved drops the seventh")
        << 7 << 1 << QVector<int>{10, 20, 30, 40, 50, 60, 255} << 1u << 0u << true << QSize(3, 1)
        << QVector<int>{15, 35, 55};
    QTest::newRow("fast reads 2 of 4") << 8 << 1 << QVector<int>{10, 20, 90, 90, 40, 60, 0, 0} << 2u << 0u
                                       << false << QSize(2, 1) << QVector<int>{15, 50};
    QTest::newRow("exact averages 4") << 8 << 1 << QVector<int>{10, 20, 90, 90, 40, 60, 0, 0} << 2u << 0u
                                      << true << QSize(2, 1) << QVector<int>{52, 25};
    // Each pass stores whole bytes: the column pass averages truncated row averages.
    QTest::newRow("5x3 clamped to 4x2 boxes")
        << 5 << 3 << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} << 10u << 10u << true
        << QSize(1, 1) << QVector<int>{((1 + 2 + 3 + 4) / 4 + (6 + 7 + 8 + 9) / 4) / 2};
    QTest::newRow("5x3 clamped, fast")
        << 5 << 3 << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15} << 10u << 10u << false
        << QSize(1, 1) << QVector<int>{((1 + 2) / 2 + (6 + 7) / 2) / 2};
    QTest::newRow("columns only, top row dropped") << 2 << 3 << QVector<int>{0, 255, 100, 255, 9, 9} << 0u
                                                   << 1u << true << QSize(2, 1) << QVector<int>{50, 255};
    QTest::newRow("uniform 255 stays")
        << 4 << 4 << QVector<int>(16, 255) << 2u << 2u << true << QSize(1, 1) << QVector<int>{255};
}

void TestFIresize::resizeByHalf()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QVector<int>, input);
    QFETCH(unsigned, kx);
    QFETCH(unsigned, ky);
    QFETCH(bool, exact);
    QFETCH(QSize, size);
    QFETCH(QVector<int>, output);

    for (bool parallel : {false, true}) {
        const Bitmap src = grey(width, height, input);
        Result r{src.get(), FI::resizeByHalf(src.get(), kx, ky, parallel, exact, false, nullptr)};
        QVERIFY(r.dib && r.dib != src.get());
        QCOMPARE(QSize(int(FreeImage_GetWidth(r.dib)), int(FreeImage_GetHeight(r.dib))), size);
        QCOMPARE(samples(r.dib), output);
    }
}

void TestFIresize::resizeByHalfModesAgree_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<bool>("exact");
    for (int bpp : {8, 24, 32})
        for (bool exact : {false, true})
            QTest::addRow("%d-bit %s", bpp, exact ? "exact" : "fast") << bpp << exact;
}

// Parallel and in-place runs give the bytes of the sequential run.
void TestFIresize::resizeByHalfModesAgree()
{
    QFETCH(int, bpp);
    QFETCH(bool, exact);

    const Bitmap src = noise(203, 117, bpp);
    Result reference{src.get(), FI::resizeByHalf(src.get(), 3, 2, false, exact, false, nullptr)};
    QVERIFY(reference.dib);
    QCOMPARE(FreeImage_GetWidth(reference.dib), 25u);
    QCOMPARE(FreeImage_GetHeight(reference.dib), 29u);
    for (bool parallel : {false, true}) {
        for (bool inPlace : {false, true}) {
            Bitmap input(FreeImage_Clone(src.get()));
            Result r{input.get(), FI::resizeByHalf(input.get(), 3, 2, parallel, exact, inPlace, nullptr)};
            QVERIFY(r.dib && r.dib != input.get());
            QCOMPARE(pixels(r.dib), pixels(reference.dib));
        }
    }
}

void TestFIresize::resizeByHalfIdentityAndRejects()
{
    const Bitmap src = noise(16, 16, 24);
    QCOMPARE(FI::resizeByHalf(src.get(), 0, 0, true, true, false, nullptr), src.get());
    QVERIFY(!FI::resizeByHalf(nullptr, 1, 1, false, true, false, nullptr));
    const Bitmap deep(FreeImage_AllocateT(FIT_RGB16, 16, 16));
    QVERIFY(!FI::resizeByHalf(deep.get(), 1, 1, false, true, false, nullptr));
}

void TestFIresize::downscale_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("filter");
    QTest::addColumn<QString>("expect"); // "source", "uniform" or "pattern"
    QTest::addColumn<QSize>("size");

    // Halving a checkerboard leaves uniform 127, which the exact pass keeps; a resample that
    // does not start with a halving keeps a pattern.
    for (int filter : {int(FILTER_BOX), int(FILTER_CATMULLROM)}) {
        const char *f = filter == FILTER_BOX ? "box" : "catmull-rom";
        QTest::addRow("1000x800 to 300x300 exact, %s", f)
            << QSize(1000, 800) << QSize(300, 300) << true << filter << "uniform" << QSize(300, 300);
        QTest::addRow("1000x800 to 300x300 fast, %s", f)
            << QSize(1000, 800) << QSize(300, 300) << false << filter << "uniform" << QSize(300, 300);
        QTest::addRow("1800x600 to 1000x600 fast halves once more, %s", f)
            << QSize(1800, 600) << QSize(1000, 600) << false << filter << "uniform" << QSize(1000, 600);
        QTest::addRow("1800x600 to 1000x600 exact does not, %s", f)
            << QSize(1800, 600) << QSize(1000, 600) << true << filter << "pattern" << QSize(1000, 600);
    }
    QTest::newRow("taller target") << QSize(1000, 800) << QSize(300, 900) << true << int(FILTER_BOX)
                                   << "source" << QSize(1000, 800);
    QTest::newRow("equal size") << QSize(64, 48) << QSize(64, 48) << false << int(FILTER_BOX) << "source"
                                << QSize(64, 48);
    QTest::newRow("zero target is one pixel")
        << QSize(64, 48) << QSize(0, 0) << true << int(FILTER_BOX) << "uniform" << QSize(1, 1);
    QTest::newRow("zero target is one pixel, fast")
        << QSize(64, 48) << QSize(0, 0) << false << int(FILTER_BOX) << "uniform" << QSize(1, 1);
}

void TestFIresize::downscale()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(bool, exact);
    QFETCH(int, filter);
    QFETCH(QString, expect);
    QFETCH(QSize, size);

    const Bitmap src = checkerboard(from.width(), from.height());
    Result r{src.get(), FI::downscale(src.get(), unsigned(to.width()), unsigned(to.height()), true, exact,
                                      false, filter, nullptr)};
    QVERIFY(r.dib);
    QCOMPARE(QSize(int(FreeImage_GetWidth(r.dib)), int(FreeImage_GetHeight(r.dib))), size);
    if (expect == QLatin1String("source")) {
        QCOMPARE(r.dib, src.get());
        return;
    }
    QVERIFY(r.dib != src.get());
    const QByteArray got = pixels(r.dib);
    const bool uniform = got == QByteArray(got.size(), char(127));
    QCOMPARE(uniform, expect == QLatin1String("uniform"));
}

// Bitmaps the engine does not compute go through FreeImage's own rescale.
void TestFIresize::downscaleOtherBitmaps()
{
    const Bitmap grey8 = noise(700, 650, 8);
    for (int filter : {int(FILTER_BOX), int(FILTER_CATMULLROM)}) {
        Result r{grey8.get(), FI::downscale(grey8.get(), 100, 90, false, true, false, filter, nullptr)};
        QVERIFY(r.dib);
        QCOMPARE(FreeImage_GetWidth(r.dib), 100u);
        QCOMPARE(FreeImage_GetHeight(r.dib), 90u);
        QCOMPARE(FreeImage_GetBPP(r.dib), 8u);
    }
}

void TestFIresize::rescale()
{
    const Bitmap src = noise(40, 30, 32);
    QVERIFY(!FI::rescale(nullptr, 10, 10, FILTER_BOX, false, false, nullptr));
    QVERIFY(!FI::rescale(src.get(), 0, 10, FILTER_BOX, false, false, nullptr));
    Result r{src.get(), FI::rescale(src.get(), 17, 50, FILTER_CATMULLROM, true, false, nullptr)};
    QVERIFY(r.dib);
    QCOMPARE(FreeImage_GetBPP(r.dib), 32u);
    QCOMPARE(FreeImage_GetWidth(r.dib), 17u);
    QCOMPARE(FreeImage_GetHeight(r.dib), 50u);

    // 16 bits per channel: FreeImage's rescale instead of an empty engine result.
    Bitmap deep(FreeImage_AllocateT(FIT_RGB16, 40, 30));
    auto *p = reinterpret_cast<FIRGB16 *>(FreeImage_GetBits(deep.get()));
    for (unsigned y = 0; y < 30;
         ++y, p = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(deep.get(), int(y))))
        for (unsigned x = 0; x < 40; ++x)
            p[x] = FIRGB16{40000, 40000, 40000};
    Result d{deep.get(), FI::rescale(deep.get(), 20, 15, FILTER_BOX, false, false, nullptr)};
    QVERIFY(d.dib);
    QCOMPARE(FreeImage_GetImageType(d.dib), FIT_RGB16);
    QCOMPARE(reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(d.dib, 7))[5].red, WORD(40000));
}

void TestFIresize::rescaleTwoStage_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QSize>("halved"); // the box stage, or empty for one Catmull-Rom rescale

    QTest::newRow("701x701 two stages") << QSize(701, 701) << QSize(300, 200) << QSize(350, 350);
    QTest::newRow("700x5000 one stage") << QSize(700, 5000) << QSize(300, 200) << QSize();
    QTest::newRow("5000x700 one stage") << QSize(5000, 700) << QSize(300, 200) << QSize();
    QTest::newRow("halving hits the target") << QSize(1600, 1200) << QSize(400, 300) << QSize(400, 300);
}

void TestFIresize::rescaleTwoStage()
{
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(QSize, halved);

    const Bitmap src = noise(from.width(), from.height(), 24);
    Result r{src.get(), FI::rescaleTwoStage(src.get(), unsigned(to.width()), unsigned(to.height()), nullptr)};
    QVERIFY(r.dib && r.dib != src.get());

    Bitmap expected;
    if (halved.isEmpty()) {
        expected.reset(FreeImage_Rescale(src.get(), to.width(), to.height(), FILTER_CATMULLROM));
    } else {
        Bitmap box(FreeImage_Rescale(src.get(), halved.width(), halved.height(), FILTER_BOX));
        expected.reset(halved == to
                           ? box.release()
                           : FreeImage_Rescale(box.get(), to.width(), to.height(), FILTER_CATMULLROM));
    }
    QCOMPARE(pixels(r.dib), pixels(expected.get()));

    QCOMPARE(FI::rescaleTwoStage(src.get(), unsigned(from.width()) + 1, 10, nullptr), src.get());
}

void TestFIresize::toneMapPreview_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVector<double>>("sample"); // the channels of every pixel
    QTest::addColumn<float>("exposure");
    QTest::addColumn<float>("gamma");
    QTest::addColumn<int>("fast");
    QTest::addColumn<int>("keepAlpha");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QVector<int>>("bytes"); // the output pixel in byte order

    const QVector<double> rgb16{65535, 510, 0};
    QTest::newRow("RGB16 full scale, 510 and 0")
        << int(FIT_RGB16) << rgb16 << 1.0f << 2.2f << 1 << 1 << 24 << QVector<int>{0, 2, 255};
    QTest::newRow("RGB16 half scale") << int(FIT_RGB16) << QVector<double>{32768, 32768, 32768} << 1.0f
                                      << 2.2f << 1 << 1 << 24 << QVector<int>{128, 128, 128};
    QTest::newRow("RGBA16 keeps alpha") << int(FIT_RGBA16) << QVector<double>{65535, 0, 510, 65535} << 1.0f
                                        << 2.2f << 1 << 1 << 32 << QVector<int>{2, 0, 255, 255};
    QTest::newRow("RGBA16 without alpha") << int(FIT_RGBA16) << QVector<double>{65535, 0, 510, 0} << 1.0f
                                          << 2.2f << 1 << 0 << 24 << QVector<int>{28, 0, 255};
    QTest::newRow("UINT16 to grey") << int(FIT_UINT16) << QVector<double>{65535} << 1.0f << 2.2f << 1 << 1
                                    << 8 << QVector<int>{255};
    QTest::newRow("RGB16 gamma curve reaches full scale")
        << int(FIT_RGB16) << QVector<double>{65535, 32768, 0} << 1.0f << 2.2f << 1 << 0 << 24
        << QVector<int>{0, 186, 255};
    QTest::newRow("RGB16 linear curve") << int(FIT_RGB16) << QVector<double>{65535, 32768, 0} << 1.0f << 1.0f
                                        << 1 << 0 << 24 << QVector<int>{0, 128, 255};

    QTest::newRow("RGBF 1.0, 2.0 and -0.5") << int(FIT_RGBF) << QVector<double>{1.0, 2.0, -0.5} << 1.0f
                                            << 2.2f << 1 << 1 << 24 << QVector<int>{0, 255, 255};
    QTest::newRow("RGBF gamma of 0.5") << int(FIT_RGBF) << QVector<double>{0.5, 0.5, 0.5} << 1.0f << 2.2f << 1
                                       << 1 << 24 << QVector<int>{186, 186, 186};
    QTest::newRow("RGBF exposure") << int(FIT_RGBF) << QVector<double>{0.25, 0.5, 0.0} << 4.0f << 1.0f << 1
                                   << 1 << 24 << QVector<int>{0, 255, 255};
    QTest::newRow("RGBF not a number") << int(FIT_RGBF) << QVector<double>{qQNaN(), 1.0, 0.0} << 1.0f << 2.2f
                                       << 1 << 1 << 24 << QVector<int>{0, 255, 0};
    QTest::newRow("RGBF by search") << int(FIT_RGBF) << QVector<double>{1.0, 0.5, 2.0} << 1.0f << 2.2f << 0
                                    << 1 << 24 << QVector<int>{255, 187, 255};
    QTest::newRow("RGBAF drops alpha") << int(FIT_RGBAF) << QVector<double>{1.0, 0.0, 1.0, 0.0} << 1.0f
                                       << 2.2f << 1 << 1 << 24 << QVector<int>{255, 0, 255};
    QTest::newRow("FLOAT to grey") << int(FIT_FLOAT) << QVector<double>{0.5} << 1.0f << 2.2f << 1 << 1 << 8
                                   << QVector<int>{186};
}

void TestFIresize::toneMapPreview()
{
    QFETCH(int, type);
    QFETCH(QVector<double>, sample);
    QFETCH(float, exposure);
    QFETCH(float, gamma);
    QFETCH(int, fast);
    QFETCH(int, keepAlpha);
    QFETCH(int, bpp);
    QFETCH(QVector<int>, bytes);

    const int width = 5, height = 3;
    const bool floats = type == FIT_FLOAT || type == FIT_RGBF || type == FIT_RGBAF;
    Bitmap src(FreeImage_AllocateT(FREE_IMAGE_TYPE(type), width, height));
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(src.get(), y);
        for (int i = 0; i < width * sample.size(); ++i) {
            const double v = sample[i % sample.size()];
            if (floats)
                reinterpret_cast<float *>(row)[i] = float(v);
            else
                reinterpret_cast<uint16_t *>(row)[i] = uint16_t(v);
        }
    }
    Result r{src.get(), FI::toneMapPreview(src.get(), nullptr, exposure, gamma, fast, keepAlpha)};
    QVERIFY(r.dib && r.dib != src.get());
    QCOMPARE(FreeImage_GetImageType(r.dib), FIT_BITMAP);
    QCOMPARE(int(FreeImage_GetBPP(r.dib)), bpp);
    QCOMPARE(FreeImage_GetWidth(r.dib), unsigned(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const BYTE *p = FreeImage_GetScanLine(r.dib, y) + x * bpp / 8;
            QVector<int> got;
            for (int b = 0; b < bpp / 8; ++b)
                got << p[b];
            QCOMPARE(got, bytes);
        }
    }
}

void TestFIresize::toneMapPreviewKeepsOtherTypes()
{
    const Bitmap rgb = noise(4, 4, 24);
    QCOMPARE(FI::toneMapPreview(rgb.get(), nullptr, 1.0f, 2.2f, 1, 1), rgb.get());
    const Bitmap complex(FreeImage_AllocateT(FIT_COMPLEX, 4, 4));
    QCOMPARE(FI::toneMapPreview(complex.get(), nullptr, 1.0f, 2.2f, 1, 1), complex.get());
    QVERIFY(!FI::toneMapPreview(nullptr, nullptr, 1.0f, 2.2f, 1, 1));

    // The types the preview maps are exactly the ones isHighRange names.
    QVERIFY(!FI::isHighRange(rgb.get()));
    QVERIFY(!FI::isHighRange(complex.get()));
    QVERIFY(!FI::isHighRange(nullptr));
    for (FREE_IMAGE_TYPE type : {FIT_UINT16, FIT_RGB16, FIT_RGBA16, FIT_FLOAT, FIT_RGBF, FIT_RGBAF}) {
        const Bitmap high(FreeImage_AllocateT(type, 4, 4));
        QVERIFY(FI::isHighRange(high.get()));
        FIBITMAP *preview = FI::toneMapPreview(high.get(), nullptr, 1.0f, 2.2f, 1, 1);
        QVERIFY(preview && preview != high.get());
        FreeImage_Unload(preview);
    }
}

void TestFIresize::stopsReturnNull_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<double>("stopAt");
    QTest::addColumn<bool>("poolOnly");

    QTest::newRow("halving, at the start") << "half" << -1.0 << false;
    QTest::newRow("halving, lines") << "half" << 0.3 << false;
    QTest::newRow("halving, columns") << "half" << 0.7 << false;
    QTest::newRow("halving, parallel") << "half parallel" << 0.0 << true;
    QTest::newRow("downscale, halving") << "downscale" << 0.3 << false;
    QTest::newRow("downscale, exact pass") << "downscale restart" << 0.3 << false;
    QTest::newRow("downscale, parallel") << "downscale parallel" << 0.0 << true;
    QTest::newRow("tone map, at the start") << "tonemap" << -1.0 << false;
    QTest::newRow("tone map, rows") << "tonemap" << 0.5 << false;
}

// A stop frees every intermediate (the leak checker sees the rest) and never the source.
void TestFIresize::stopsReturnNull()
{
    QFETCH(QString, call);
    QFETCH(double, stopAt);
    QFETCH(bool, poolOnly);

    Stopper stopper;
    stopper.stopAt = stopAt;
    stopper.poolOnly = poolOnly;
    stopper.afterRestart = call.endsWith(QLatin1String("restart"));
    if (stopper.afterRestart)
        stopper.sleepMs = 75; // the exact pass asks at most every 72 ms
    const bool parallel = call.endsWith(QLatin1String("parallel"));
    FIBITMAP *result = nullptr;
    Bitmap src;
    if (call.startsWith(QLatin1String("half"))) {
        src = noise(64, 40, 24);
        result = FI::resizeByHalf(src.get(), 2, 2, parallel, true, false, &stopper.record);
    } else if (call.startsWith(QLatin1String("downscale"))) {
        src = noise(16, 10, 32);
        result = FI::downscale(src.get(), 5, 3, parallel, true, false, FILTER_CATMULLROM, &stopper.record);
    } else {
        src.reset(FreeImage_AllocateT(FIT_RGBF, 8, 40));
        result = FI::toneMapPreview(src.get(), &stopper.record, 1.0f, 2.2f, 1, 1);
    }
    QVERIFY(!result);
    QVERIFY(stopper.stopped.loadAcquire());
    QVERIFY(FreeImage_HasPixels(src.get()));
}

QTEST_GUILESS_MAIN(TestFIresize)
#include "tst_firesize.moc"

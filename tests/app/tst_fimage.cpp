// The shared image handle: views, sharing, and the conversions applied to decoded bitmaps.
#include "app/FImage.h"

#include <FreeImage.h>
#include <QtTest/QtTest>
#include <QThread>

namespace {

enum PaletteKind { NoPalette, GreyPalette, ColourPalette };

// A bitmap whose pixel (1, 0) in picture coordinates (top row) is a known colour.
FIBITMAP *makeBitmap(int bpp, unsigned redMask, PaletteKind palette, int transparentIndex)
{
    const unsigned green = redMask == FI16_565_RED_MASK ? FI16_565_GREEN_MASK : FI16_555_GREEN_MASK;
    FIBITMAP *dib = bpp == 16 ? FreeImage_Allocate(5, 3, 16, redMask, green, FI16_555_BLUE_MASK)
                              : FreeImage_Allocate(5, 3, bpp);
    const int top = 2; // storage row of the picture's top row
    if (bpp <= 8) {
        RGBQUAD *pal = FreeImage_GetPalette(dib);
        const unsigned n = FreeImage_GetColorsUsed(dib);
        for (unsigned i = 0; i < n; ++i) {
            const BYTE level = BYTE(n > 1 ? i * 255 / (n - 1) : 0);
            pal[i].rgbRed = level;
            pal[i].rgbGreen = palette == ColourPalette ? BYTE(255 - level) : level;
            pal[i].rgbBlue = palette == ColourPalette ? BYTE(level / 2) : level;
        }
        BYTE index = BYTE(n - 1);
        FreeImage_SetPixelIndex(dib, 1, top, &index);
        if (transparentIndex >= 0)
            FreeImage_SetTransparentIndex(dib, transparentIndex);
    } else if (bpp == 16) {
        WORD *p = reinterpret_cast<WORD *>(FreeImage_GetScanLine(dib, top)) + 1;
        *p = redMask == FI16_565_RED_MASK ? WORD(0x1F << 11) : WORD(0x1F << 10); // pure red
    } else {
        RGBQUAD c = {30, 20, 10, 255}; // blue, green, red, alpha
        FreeImage_SetPixelColor(dib, 1, top, &c);
    }
    return dib;
}

QRgb pixelOf(FIBITMAP *dib, unsigned x, unsigned y)
{
    RGBQUAD c = {};
    if (FreeImage_GetBPP(dib) <= 8) {
        BYTE index = 0;
        FreeImage_GetPixelIndex(dib, x, y, &index);
        c = FreeImage_GetPalette(dib)[index];
    } else {
        FreeImage_GetPixelColor(dib, x, y, &c);
    }
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

} // namespace

class TestFImage : public QObject
{
    Q_OBJECT

private slots:
    void qimageFormat_data();
    void qimageFormat();
    void convertToDisplayable_data();
    void convertToDisplayable();
    void fourBitHasNoView();
    void nullAndEmptyHandles();
    void sharingAndAssignment();
    void viewSharesPixelsAndPalette();
    void ensureRGBTopDownFlipsOnce();
    void toRGBTopDownLeavesSource();
    void toRGBTopDownOfConvertedSource();
    void paletteSwapsForUpload();
    void travelsThroughQueuedSignals();
    void copy24Into_data();
    void copy24Into();
};

void TestFImage::qimageFormat_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<unsigned>("redMask");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("format");

    QTest::newRow("1") << 1 << 0u << int(FIT_BITMAP) << int(QImage::Format_Mono);
    QTest::newRow("8") << 8 << 0u << int(FIT_BITMAP) << int(QImage::Format_Indexed8);
    QTest::newRow("16 555") << 16 << unsigned(FI16_555_RED_MASK) << int(FIT_BITMAP)
                            << int(QImage::Format_RGB555);
    QTest::newRow("16 565") << 16 << unsigned(FI16_565_RED_MASK) << int(FIT_BITMAP)
                            << int(QImage::Format_RGB16);
    QTest::newRow("24") << 24 << 0u << int(FIT_BITMAP) << int(QImage::Format_RGB888);
    QTest::newRow("32") << 32 << 0u << int(FIT_BITMAP) << int(QImage::Format_ARGB32);
    QTest::newRow("uint16") << 16 << 0u << int(FIT_UINT16) << int(QImage::Format_Invalid);
    QTest::newRow("rgbf") << 96 << 0u << int(FIT_RGBF) << int(QImage::Format_Invalid);
    QTest::newRow("rgba16") << 64 << 0u << int(FIT_RGBA16) << int(QImage::Format_Invalid);
}

void TestFImage::qimageFormat()
{
    QFETCH(int, bpp);
    QFETCH(unsigned, redMask);
    QFETCH(int, type);
    QFETCH(int, format);
    FIBITMAP *dib = type == FIT_BITMAP ? makeBitmap(bpp, redMask, GreyPalette, -1)
                                       : FreeImage_AllocateT(FREE_IMAGE_TYPE(type), 4, 4, bpp);
    QVERIFY(dib);
    QCOMPARE(int(FI::qimageFormat(dib)), format);
    FImage image(dib);
    QCOMPARE(int(image.qimage().format()), format);
    QCOMPARE(image.qimage().isNull(), format == QImage::Format_Invalid);
    QCOMPARE(int(FI::qimageFormat(nullptr)), int(QImage::Format_Invalid));
}

void TestFImage::convertToDisplayable_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<unsigned>("redMask");
    QTest::addColumn<int>("palette");
    QTest::addColumn<int>("transparentIndex");
    QTest::addColumn<int>("resultBpp");
    QTest::addColumn<bool>("samePayload");

    QTest::newRow("1-bit black and white") << 1 << 0u << int(GreyPalette) << -1 << 8 << false;
    QTest::newRow("1-bit colour") << 1 << 0u << int(ColourPalette) << -1 << 24 << false;
    QTest::newRow("4-bit grey") << 4 << 0u << int(GreyPalette) << -1 << 8 << false;
    QTest::newRow("4-bit colour") << 4 << 0u << int(ColourPalette) << -1 << 24 << false;
    QTest::newRow("8-bit grey") << 8 << 0u << int(GreyPalette) << -1 << 8 << true;
    QTest::newRow("8-bit colour") << 8 << 0u << int(ColourPalette) << -1 << 24 << false;
    QTest::newRow("8-bit colour, transparent index") << 8 << 0u << int(ColourPalette) << 0 << 32 << false;
    QTest::newRow("8-bit grey, transparent index") << 8 << 0u << int(GreyPalette) << 3 << 32 << false;
    QTest::newRow("16-bit 555") << 16 << unsigned(FI16_555_RED_MASK) << int(NoPalette) << -1 << 32 << false;
    QTest::newRow("16-bit 565") << 16 << unsigned(FI16_565_RED_MASK) << int(NoPalette) << -1 << 24 << false;
    QTest::newRow("24-bit") << 24 << 0u << int(NoPalette) << -1 << 24 << true;
    QTest::newRow("32-bit") << 32 << 0u << int(NoPalette) << -1 << 32 << true;
}

void TestFImage::convertToDisplayable()
{
    QFETCH(int, bpp);
    QFETCH(unsigned, redMask);
    QFETCH(int, palette);
    QFETCH(int, transparentIndex);
    QFETCH(int, resultBpp);
    QFETCH(bool, samePayload);

    if (bpp == 4)
        QTest::ignoreMessage(QtDebugMsg, "4bits - unsupported");
    FIBITMAP *dib = makeBitmap(bpp, redMask, PaletteKind(palette), transparentIndex);
    const QRgb before = pixelOf(dib, 1, 2);
    FImage image(dib);
    const FImage other = image;

    const FImage result = FImage::convertToDisplayable(image);
    QVERIFY(!result.isNull());
    QCOMPARE(result.bitmap(), image.bitmap());
    QCOMPARE(int(FreeImage_GetBPP(result.bitmap())), resultBpp);
    QCOMPARE(result.bitmap() == dib, samePayload);
    QCOMPARE(pixelOf(result.bitmap(), 1, 2), before);
    // Other handles keep the payload they had.
    QCOMPARE(other.bitmap(), dib);
    if (resultBpp == 32 && transparentIndex >= 0) {
        RGBQUAD c;
        FreeImage_GetPixelColor(result.bitmap(), 0, 0, &c);
        QCOMPARE(int(c.rgbReserved), transparentIndex == 0 ? 0 : 255);
    }
}

void TestFImage::fourBitHasNoView()
{
    QTest::ignoreMessage(QtDebugMsg, "4bits - unsupported");
    FImage image(makeBitmap(4, 0, GreyPalette, -1));
    QVERIFY(!image.isNull());
    QVERIFY(image.qimage().isNull());
    QCOMPARE(image.width(), 5u);
}

void TestFImage::nullAndEmptyHandles()
{
    FImage none;
    FImage fromNull(static_cast<FIBITMAP *>(nullptr));
    QVERIFY(none.isNull());
    QVERIFY(fromNull.isNull());
    QCOMPARE(none.width(), 0u);
    QCOMPARE(none.height(), 0u);
    QVERIFY(!none.bitmap());
    QVERIFY(!none.bits());
    QCOMPARE(&none.qimage(), &fromNull.qimage());
    QVERIFY(none.qimage().isNull());

    FImage::convertToRGBTopDown(none);
    none.ensureRGBTopDown();
    QVERIFY(FImage::toRGBTopDown(none).isNull());
    QVERIFY(FImage::convertToDisplayable(none).isNull());
}

void TestFImage::sharingAndAssignment()
{
    FIBITMAP *dib = makeBitmap(24, 0, NoPalette, -1);
    FImage a(dib);
    const QImage *view = &a.qimage();
    FImage b = a;
    QCOMPARE(b.bitmap(), dib);
    QCOMPARE(&b.qimage(), view);

    a = dib; // the same bitmap: nothing changes
    QCOMPARE(a.bitmap(), dib);
    QCOMPARE(&a.qimage(), view);
    a = a;
    QCOMPARE(a.bitmap(), dib);

    FImage moved(std::move(b));
    QVERIFY(b.isNull());
    QCOMPARE(moved.bitmap(), dib);

    FIBITMAP *other = makeBitmap(32, 0, NoPalette, -1);
    a = other; // a new payload; moved keeps the first one
    QCOMPARE(a.bitmap(), other);
    QCOMPARE(moved.bitmap(), dib);
    a.swap(moved);
    QCOMPARE(a.bitmap(), dib);
    QCOMPARE(moved.bitmap(), other);
    moved = static_cast<FIBITMAP *>(nullptr);
    QVERIFY(moved.isNull());

    // Copies made and dropped on several threads at once.
    QVector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([a] {
            for (int i = 0; i < 2000; ++i) {
                FImage copy = a;
                FImage second(copy);
                copy = second;
            }
        });
        threads.last()->start();
    }
    for (QThread *thread : threads) {
        thread->wait();
        delete thread;
    }
    QCOMPARE(a.bitmap(), dib);
}

void TestFImage::viewSharesPixelsAndPalette()
{
    FImage image(makeBitmap(8, 0, ColourPalette, -1));
    const QImage &view = image.qimage();
    QCOMPARE(view.constBits(), image.bits());
    QCOMPARE(view.bytesPerLine(), int(FreeImage_GetPitch(image.bitmap())));
    QCOMPARE(view.colorCount(), 256);
    // Storage row 2 is the picture's top row; the view shows storage order.
    QCOMPARE(view.pixel(1, 2), qRgb(255, 0, 127));
    QCOMPARE(qAlpha(view.color(0)), 255);
}

void TestFImage::ensureRGBTopDownFlipsOnce()
{
    FImage image(makeBitmap(24, 0, NoPalette, -1));
    const FImage shared = image;
    image.ensureRGBTopDown();
    image.ensureRGBTopDown();
    // Top row first, red first: the view now shows the picture as it is.
    QCOMPARE(shared.qimage().pixel(1, 0), qRgb(10, 20, 30));
    QCOMPARE(pixelOf(shared.bitmap(), 1, 0), qRgb(30, 20, 10));
}

void TestFImage::toRGBTopDownLeavesSource()
{
    FImage source(makeBitmap(24, 0, NoPalette, -1));
    const FImage copy = FImage::toRGBTopDown(source);
    QVERIFY(copy.bitmap() != source.bitmap());
    QCOMPARE(copy.qimage().pixel(1, 0), qRgb(10, 20, 30));
    QCOMPARE(pixelOf(source.bitmap(), 1, 2), qRgb(10, 20, 30));
    QCOMPARE(source.qimage().pixel(1, 2), qRgb(30, 20, 10)); // unconverted: bottom-up BGR
    FImage again = copy;
    again.ensureRGBTopDown(); // flagged: no second flip
    QCOMPARE(copy.qimage().pixel(1, 0), qRgb(10, 20, 30));
}

void TestFImage::toRGBTopDownOfConvertedSource()
{
    FImage source(makeBitmap(24, 0, NoPalette, -1));
    source.ensureRGBTopDown();
    const FImage copy = FImage::toRGBTopDown(source);
    QCOMPARE(copy.qimage().pixel(1, 0), qRgb(10, 20, 30));
    QCOMPARE(source.qimage().pixel(1, 0), qRgb(10, 20, 30));
}

void TestFImage::paletteSwapsForUpload()
{
    FImage image(makeBitmap(8, 0, ColourPalette, -1));
    FImage::convertToRGBTopDown(image);
    const RGBQUAD last = FreeImage_GetPalette(image.bitmap())[255];
    // Red and blue trade places in memory; the view's colour table stays as it was built.
    QCOMPARE(int(last.rgbBlue), 255);
    QCOMPARE(int(last.rgbRed), 127);
    QCOMPARE(image.qimage().pixel(1, 0), qRgb(255, 0, 127));
}

void TestFImage::travelsThroughQueuedSignals()
{
    FIBITMAP *dib = makeBitmap(32, 0, NoPalette, -1);
    const QVariant value = QVariant::fromValue(FImage(dib));
    QCOMPARE(value.value<FImage>().bitmap(), dib);
    QVERIFY(QMetaType::type("FImage") != QMetaType::UnknownType);
}

void TestFImage::copy24Into_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<bool>("topDown");
    // Small pictures are copied in order, large ones in bands of rows across the pool.
    QTest::newRow("small, FreeImage's order") << QSize(7, 5) << QPoint(2, 3) << false;
    QTest::newRow("small, converted") << QSize(7, 5) << QPoint(2, 3) << true;
    QTest::newRow("large, FreeImage's order") << QSize(1001, 700) << QPoint(13, 9) << false;
    QTest::newRow("large, converted") << QSize(1001, 700) << QPoint(13, 9) << true;
    QTest::newRow("large, out over the top left") << QSize(1001, 700) << QPoint(-30, -65) << false;
    QTest::newRow("large, out over the bottom right") << QSize(1001, 700) << QPoint(300, 200) << true;
}

void TestFImage::copy24Into()
{
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(bool, topDown);
    // Every pixel its own colour, from its place in the picture (top row first).
    FIBITMAP *dib = FreeImage_Allocate(size.width(), size.height(), 24);
    const auto colourAt = [](int x, int y) { return qRgb(x % 251, y % 241, (x * 7 + y * 3) % 256); };
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            const QRgb c = colourAt(x, y);
            RGBQUAD q = {BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), 255};
            FreeImage_SetPixelColor(dib, unsigned(x), unsigned(size.height() - 1 - y), &q);
        }
    }
    FImage image(dib);
    if (topDown)
        image.ensureRGBTopDown();
    const QRgb background = qRgb(1, 2, 3);
    QImage target(size.width() + 40, size.height() + 30, QImage::Format_RGB32);
    target.fill(background);
    QVERIFY(FImage::copy24Into(image, &target, at));
    const QRect place = QRect(at, size).intersected(target.rect());
    for (int y = 0; y < target.height(); ++y) {
        for (int x = 0; x < target.width(); ++x) {
            const QRgb expected = place.contains(x, y) ? colourAt(x - at.x(), y - at.y()) : background;
            if (target.pixel(x, y) != expected)
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, not %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(target.pixel(x, y), 8, 16)
                                     .arg(expected, 8, 16)));
        }
    }
    // Only 24-bit pictures into 32-bit frames.
    QImage argb(8, 8, QImage::Format_ARGB32);
    QVERIFY(!FImage::copy24Into(image, &argb, QPoint()));
    QVERIFY(!FImage::copy24Into(FImage(FreeImage_Allocate(4, 4, 32)), &target, QPoint()));
}

QTEST_GUILESS_MAIN(TestFImage)
#include "tst_fimage.moc"

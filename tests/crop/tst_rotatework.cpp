// The rotation work against FreeImage's own turns and a double-precision warp, the inputs it
// converts for each canvas colour, the conversion it hands on, and a canceled work's silence.
#include "app/Edit.h"
#include "crop/RotateWork.h"
#include "tests/support/CropStage.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QtTest/QtTest>

#include <cmath>
#include <cstring>

using TestSupport::Bitmap;

namespace {

const Edit editPlugin;

// The edit as the controller records it for the item's current state.
EditParams paramsOf(const CropRotateItemGL &item, const QColor &color)
{
    EditParams p;
    p.rect = item.crop & item.bounds;
    p.angle = item.angle();
    p.color = color;
    p.scale = 1.0 / item.imageScale;
    p.centre = item.boundsCentre;
    return p;
}

// The item's edit of a picture of size turned to angle, the crop on the whole turned picture.
EditParams turnedEdit(QSize size, double angle, const QColor &color)
{
    CropStage::Stage s(size);
    s.item.setAutocropOn(false);
    s.item.setAngle(angle);
    s.item.finishRotation();
    EditParams p = paramsOf(s.item, color);
    p.rect = s.item.bounds;
    return p;
}

std::shared_ptr<RotateWork> makeWork(const EditParams &p, FIBITMAP *source)
{
    auto work = SimpleRunnable::makeShared<RotateWork>();
    work->params = p;
    work->source = FImage(source);
    work->edit = &editPlugin;
    return work;
}

FImage rotated(const EditParams &p, FIBITMAP *source)
{
    auto work = makeWork(p, source);
    SimpleRunnable::runHere(work);
    return work->result;
}

RGBQUAD pixelAt(FIBITMAP *dib, int x, int yFromTop)
{
    RGBQUAD q{};
    FreeImage_GetPixelColor(dib, unsigned(x), FreeImage_GetHeight(dib) - 1 - unsigned(yFromTop), &q);
    return q;
}

// Where the centre of output pixel (u, v) (v from the top) samples the source, top-down.
QPointF sourceOf(const EditParams &p, QSize source, int u, int v)
{
    const double t = -p.angle * M_PI / 180.0;
    const double qx = p.rect.left() + u + 0.5 - p.centre.x();
    const double qy = p.rect.top() + v + 0.5 - p.centre.y();
    return QPointF(source.width() * 0.5 + p.scale * (std::cos(t) * qx - std::sin(t) * qy),
                   source.height() * 0.5 + p.scale * (std::sin(t) * qx + std::cos(t) * qy));
}

// A 24-bit bilinear warp in doubles, canvas where a neighbour lies outside.
Bitmap referenceWarp(FIBITMAP *src, const EditParams &p, const QColor &canvas)
{
    const int w = int(FreeImage_GetWidth(src));
    const int h = int(FreeImage_GetHeight(src));
    Bitmap out(FreeImage_Allocate(p.rect.width(), p.rect.height(), 24));
    const double bg[3] = {double(canvas.blue()), double(canvas.green()), double(canvas.red())};
    auto sample = [&](int x, int y, int c) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return bg[c];
        return double(FreeImage_GetScanLine(src, h - 1 - y)[3 * x + c]);
    };
    for (int v = 0; v < p.rect.height(); ++v) {
        BYTE *line = FreeImage_GetScanLine(out.get(), p.rect.height() - 1 - v);
        for (int u = 0; u < p.rect.width(); ++u) {
            const QPointF s = sourceOf(p, QSize(w, h), u, v) - QPointF(0.5, 0.5);
            const int x0 = int(std::floor(s.x()));
            const int y0 = int(std::floor(s.y()));
            const double fx = s.x() - x0;
            const double fy = s.y() - y0;
            for (int c = 0; c < 3; ++c) {
                const double top = sample(x0, y0, c) * (1 - fx) + sample(x0 + 1, y0, c) * fx;
                const double bottom = sample(x0, y0 + 1, c) * (1 - fx) + sample(x0 + 1, y0 + 1, c) * fx;
                line[3 * u + c] = BYTE(std::lround(top * (1 - fy) + bottom * fy));
            }
        }
    }
    return out;
}

double psnr(FIBITMAP *a, FIBITMAP *b)
{
    double sum = 0;
    qint64 n = 0;
    for (unsigned y = 0; y < FreeImage_GetHeight(a); ++y) {
        const BYTE *la = FreeImage_GetScanLine(a, int(y));
        const BYTE *lb = FreeImage_GetScanLine(b, int(y));
        for (unsigned i = 0; i < FreeImage_GetLine(a); ++i, ++n)
            sum += (la[i] - lb[i]) * (la[i] - lb[i]);
    }
    return sum == 0 ? 1000 : 10 * std::log10(255.0 * 255.0 * double(n) / sum);
}

// A bitmap of the type and depth filled with one value from its first bytes.
FIBITMAP *uniform(FREE_IMAGE_TYPE type, int bpp, const void *value, int valueBytes)
{
    FIBITMAP *dib = FreeImage_AllocateT(type, 64, 48, bpp);
    for (unsigned y = 0; y < 48; ++y) {
        BYTE *line = FreeImage_GetScanLine(dib, int(y));
        if (bpp < 8)
            std::memset(line, *static_cast<const BYTE *>(value), FreeImage_GetLine(dib));
        else
            for (unsigned x = 0; x < 64; ++x)
                std::memcpy(line + x * unsigned(valueBytes), value, size_t(valueBytes));
    }
    return dib;
}

FIBITMAP *grey8(int w, int h)
{
    FIBITMAP *dib = FreeImage_Allocate(w, h, 8);
    RGBQUAD *pal = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i)
        pal[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            FreeImage_GetScanLine(dib, y)[x] = ((x / 8 + y / 8) % 2) ? 200 : 0;
    return dib;
}

} // namespace

Q_DECLARE_METATYPE(FREE_IMAGE_TYPE)

class TestRotateWork : public QObject
{
    Q_OBJECT

private slots:
    void quarterTurnsAreExact_data();
    void quarterTurnsAreExact();
    void aFreeAngleMatchesADoubleWarp_data();
    void aFreeAngleMatchesADoubleWarp();
    void greyOnAnOpaqueGreyCanvasWarpsUnchangedAndSmooth();
    void anOpaqueColourOnGreyWarpsA24BitCopy();
    void aClearCanvasOnAJpegGivesTransparentCorners();
    void alphaIsFlattenedOverAnOpaqueCanvasAndKeptOverAClearOne();
    void aPaletteImageOnWhiteShowsOnlyItsColours();
    void inputsWithoutAWarpOfTheirOwnGiveTheirPicture_data();
    void inputsWithoutAWarpOfTheirOwnGiveTheirPicture();
    void aHandedOnConversionIsUsedAgain();
    void aCanceledWorkDeliversNothing();
};

void TestRotateWork::quarterTurnsAreExact_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("angle");
    for (const QSize size : {QSize(1001, 601), QSize(1001, 600)})
        for (const double angle : {90.0, 180.0, 270.0})
            QTest::addRow("%dx%d turned %g degrees is FreeImage's turn", size.width(), size.height(), angle)
                << size << angle;
}

void TestRotateWork::quarterTurnsAreExact()
{
    QFETCH(QSize, size);
    QFETCH(double, angle);
    const Bitmap source = TestSupport::makeNoise(size.width(), size.height(), 24, 7);
    const EditParams p = turnedEdit(size, angle, Qt::white);
    const FImage out = rotated(p, FreeImage_Clone(source.get()));
    QVERIFY(!out.isNull());
    // FreeImage turns counter-clockwise; the edit's angle is clockwise on screen.
    const Bitmap expected(FreeImage_Rotate(source.get(), 360 - angle));
    QVERIFY(TestSupport::samePixels(out.bitmap(), expected.get()));
}

void TestRotateWork::aFreeAngleMatchesADoubleWarp_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("an odd height") << QSize(1001, 601);
    QTest::newRow("an even height") << QSize(1001, 600);
}

void TestRotateWork::aFreeAngleMatchesADoubleWarp()
{
    QFETCH(QSize, size);
    const QColor canvas(20, 200, 90);
    Bitmap source(TestSupport::makeGradient(size.width(), size.height(), 24));
    const EditParams p = turnedEdit(size, 30, canvas);
    const FImage out = rotated(p, FreeImage_Clone(source.get()));
    QVERIFY(!out.isNull());
    const Bitmap expected = referenceWarp(source.get(), p, canvas);
    QVERIFY2(psnr(out.bitmap(), expected.get()) > 40,
             qPrintable(QString::number(psnr(out.bitmap(), expected.get()))));
    // Canvas, exactly, wherever no neighbour of the sample is in the picture.
    int outside = 0;
    for (int v = 0; v < p.rect.height(); v += 7)
        for (int u = 0; u < p.rect.width(); u += 7) {
            const QPointF s = sourceOf(p, size, u, v);
            if (s.x() > -1 && s.y() > -1 && s.x() < size.width() + 1 && s.y() < size.height() + 1)
                continue;
            ++outside;
            const RGBQUAD q = pixelAt(out.bitmap(), u, v);
            QCOMPARE(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue), canvas.rgb());
        }
    QVERIFY(outside > 100);
}

// The two levels stay apart with nearest sampling; bilinear makes the levels between.
void TestRotateWork::greyOnAnOpaqueGreyCanvasWarpsUnchangedAndSmooth()
{
    const EditParams p = turnedEdit(QSize(120, 80), 30, QColor(128, 128, 128));
    auto work = makeWork(p, grey8(120, 80));
    SimpleRunnable::runHere(work);
    QVERIFY(!work->result.isNull());
    QVERIFY(work->converted.isNull());
    QCOMPARE(FreeImage_GetBPP(work->result.bitmap()), 8u);
    QCOMPARE(FreeImage_GetColorType(work->result.bitmap()), FIC_MINISBLACK);
    QCOMPARE(int(FreeImage_GetScanLine(work->result.bitmap(), 0)[0]), 128);
    bool between = false;
    for (unsigned y = 0; y < FreeImage_GetHeight(work->result.bitmap()); ++y)
        for (unsigned x = 0; x < FreeImage_GetWidth(work->result.bitmap()); ++x) {
            const int level = FreeImage_GetScanLine(work->result.bitmap(), int(y))[x];
            between = between || (level > 10 && level < 120) || (level > 136 && level < 190);
        }
    QVERIFY(between);
}

void TestRotateWork::anOpaqueColourOnGreyWarpsA24BitCopy()
{
    const EditParams p = turnedEdit(QSize(120, 80), 30, QColor(250, 10, 10));
    auto work = makeWork(p, grey8(120, 80));
    SimpleRunnable::runHere(work);
    QCOMPARE(FreeImage_GetBPP(work->result.bitmap()), 24u);
    QCOMPARE(FreeImage_GetBPP(work->converted.bitmap()), 24u);
    const RGBQUAD corner = pixelAt(work->result.bitmap(), 0, 0);
    QCOMPARE(qRgb(corner.rgbRed, corner.rgbGreen, corner.rgbBlue), qRgb(250, 10, 10));
}

void TestRotateWork::aClearCanvasOnAJpegGivesTransparentCorners()
{
    const QString dir = TestSupport::makeTempDir();
    const QString path = TestSupport::writeImage(dir, QStringLiteral("a.jpg"), 160, 100);
    QVERIFY(!path.isEmpty());
    FIBITMAP *jpeg = FreeImage_Load(FIF_JPEG, path.toLocal8Bit().constData(), 0);
    QVERIFY(jpeg);
    auto work = makeWork(turnedEdit(QSize(160, 100), 30, QColor(255, 255, 255, 0)), jpeg);
    SimpleRunnable::runHere(work);
    QCOMPARE(FreeImage_GetBPP(work->result.bitmap()), 32u);
    QCOMPARE(int(pixelAt(work->result.bitmap(), 0, 0).rgbReserved), 0);
    const int cx = int(work->result.width() / 2);
    const int cy = int(work->result.height() / 2);
    QCOMPARE(int(pixelAt(work->result.bitmap(), cx, cy).rgbReserved), 255);
}

void TestRotateWork::alphaIsFlattenedOverAnOpaqueCanvasAndKeptOverAClearOne()
{
    const RGBQUAD clearRed{0, 0, 255, 0};
    const EditParams opaque = turnedEdit(QSize(64, 48), 30, QColor(0, 0, 255));
    const FImage flat = rotated(opaque, uniform(FIT_BITMAP, 32, &clearRed, 4));
    const RGBQUAD middle = pixelAt(flat.bitmap(), int(flat.width() / 2), int(flat.height() / 2));
    QCOMPARE(qRgba(middle.rgbRed, middle.rgbGreen, middle.rgbBlue, middle.rgbReserved),
             qRgba(0, 0, 255, 255));

    const EditParams clear = turnedEdit(QSize(64, 48), 30, QColor(0, 0, 255, 0));
    const FImage kept = rotated(clear, uniform(FIT_BITMAP, 32, &clearRed, 4));
    const RGBQUAD inside = pixelAt(kept.bitmap(), int(kept.width() / 2), int(kept.height() / 2));
    QCOMPARE(int(inside.rgbReserved), 0);
    QCOMPARE(int(inside.rgbRed), 255);
}

// Sixteen reds without green and blue: a blend of them has neither, white shows only outside.
void TestRotateWork::aPaletteImageOnWhiteShowsOnlyItsColours()
{
    FIBITMAP *dib = FreeImage_Allocate(90, 70, 8);
    RGBQUAD *pal = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i)
        pal[i] = RGBQUAD{0, 0, BYTE(10 + (i % 16) * 10), 0};
    for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x)
            FreeImage_GetScanLine(dib, y)[x] = BYTE((x / 5 + y / 3) % 16);
    const EditParams p = turnedEdit(QSize(90, 70), 30, Qt::white);
    const FImage out = rotated(p, dib);
    QCOMPARE(FreeImage_GetBPP(out.bitmap()), 24u);
    for (int v = 0; v < int(out.height()); ++v)
        for (int u = 0; u < int(out.width()); ++u) {
            const QPointF s = sourceOf(p, QSize(90, 70), u, v);
            const RGBQUAD q = pixelAt(out.bitmap(), u, v);
            if (s.x() < -1 || s.y() < -1 || s.x() > 91 || s.y() > 71)
                QCOMPARE(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue), qRgb(255, 255, 255));
            else if (s.x() > 1.5 && s.y() > 1.5 && s.x() < 88.5 && s.y() < 68.5)
                QVERIFY2(q.rgbGreen == 0 && q.rgbBlue == 0, qPrintable(QString("%1,%2").arg(u).arg(v)));
        }
}

void TestRotateWork::inputsWithoutAWarpOfTheirOwnGiveTheirPicture_data()
{
    QTest::addColumn<FREE_IMAGE_TYPE>("type");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("clearCanvas");
    QTest::addColumn<int>("resultBpp");
    QTest::addColumn<QByteArray>("middle");
    const auto words = [](std::initializer_list<quint16> w) {
        return QByteArray(reinterpret_cast<const char *>(w.begin()), int(w.size() * 2));
    };
    const auto floats = [](std::initializer_list<float> f) {
        return QByteArray(reinterpret_cast<const char *>(f.begin()), int(f.size() * 4));
    };
    // Index 0 is black in FreeImage's default 1-bit palette, index 3 grey 3 * 17 in the 4-bit one.
    for (const bool clear : {false, true}) {
        const char *on = clear ? "on a transparent canvas" : "on white";
        QTest::addRow("a 1-bit picture %s", on)
            << FIT_BITMAP << 1 << QByteArray(1, '\0') << clear << (clear ? 32 : 24)
            << (clear ? QByteArray("\0\0\0\xff", 4) : QByteArray(3, '\0'));
        QTest::addRow("a 4-bit picture %s", on)
            << FIT_BITMAP << 4 << QByteArray(1, '\x33') << clear << (clear ? 32 : 24)
            << (clear ? QByteArray("\x33\x33\x33\xff", 4) : QByteArray("\x33\x33\x33", 3));
        QTest::addRow("a 16-bit RGB picture %s", on)
            << FIT_RGB16 << 48 << words({1000, 2000, 3000}) << clear << (clear ? 64 : 48)
            << (clear ? words({1000, 2000, 3000, 65535}) : words({1000, 2000, 3000}));
        QTest::addRow("a float RGB picture %s", on)
            << FIT_RGBF << 96 << floats({0.25f, 0.5f, 0.75f}) << clear << (clear ? 128 : 96)
            << (clear ? floats({0.25f, 0.5f, 0.75f, 1.0f}) : floats({0.25f, 0.5f, 0.75f}));
    }
}

void TestRotateWork::inputsWithoutAWarpOfTheirOwnGiveTheirPicture()
{
    QFETCH(FREE_IMAGE_TYPE, type);
    QFETCH(int, bpp);
    QFETCH(QByteArray, value);
    QFETCH(bool, clearCanvas);
    QFETCH(int, resultBpp);
    QFETCH(QByteArray, middle);
    FIBITMAP *dib = uniform(type, bpp, value.constData(), value.size());
    if (bpp == 4) {
        RGBQUAD *pal = FreeImage_GetPalette(dib);
        for (int i = 0; i < 16; ++i)
            pal[i] = RGBQUAD{BYTE(i * 17), BYTE(i * 17), BYTE(i * 17), 0};
    }
    const EditParams p = turnedEdit(QSize(64, 48), 30, QColor(255, 255, 255, clearCanvas ? 0 : 255));
    const FImage out = rotated(p, dib);
    QVERIFY(!out.isNull());
    QCOMPARE(int(FreeImage_GetBPP(out.bitmap())), resultBpp);
    const int bytes = resultBpp / 8;
    const BYTE *line = FreeImage_GetScanLine(out.bitmap(), int(out.height() / 2));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(line + bytes * int(out.width() / 2)), bytes), middle);
}

void TestRotateWork::aHandedOnConversionIsUsedAgain()
{
    const EditParams p = turnedEdit(QSize(120, 80), 30, QColor(250, 10, 10));
    FIBITMAP *source = grey8(120, 80);
    auto first = makeWork(p, source);
    SimpleRunnable::runHere(first);
    auto second = SimpleRunnable::makeShared<RotateWork>();
    second->params = p;
    second->source = first->source;
    second->converted = first->converted;
    second->edit = &editPlugin;
    SimpleRunnable::runHere(second);
    QVERIFY(!second->result.isNull());
    QCOMPARE(second->converted.bitmap(), first->converted.bitmap());
}

void TestRotateWork::aCanceledWorkDeliversNothing()
{
    int delivered = 0;
    struct Probe
    {
        int *count;
        void take(const EditParams &, const FImage &) { ++*count; }
    } probe{&delivered};
    auto work = makeWork(turnedEdit(QSize(64, 48), 30, Qt::white), grey8(64, 48));
    work->resultReady = Fn<void(const EditParams &, const FImage &)>::bind<&Probe::take>(&probe);
    work->cancel();
    SimpleRunnable::start(work);
    QVERIFY(work->waitForFinished(10000));
    QTest::qWait(50);
    QCOMPARE(delivered, 0);
    QVERIFY(work->result.isNull());

    auto kept = makeWork(turnedEdit(QSize(64, 48), 30, Qt::white), grey8(64, 48));
    kept->resultReady = Fn<void(const EditParams &, const FImage &)>::bind<&Probe::take>(&probe);
    SimpleRunnable::start(kept);
    QTRY_COMPARE(delivered, 1);
}

QTEST_MAIN(TestRotateWork)
#include "tst_rotatework.moc"

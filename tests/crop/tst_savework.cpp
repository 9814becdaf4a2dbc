// The save work's blocks: the cut onto a canvas for every depth, the canvas fills, the frames
// of a rebuilt GIF with their tags and transparency, and the writer's EXIF block, thumbnail,
// depths per format and its failures, which leave an existing target as it was.
#include "app/Edit.h"
#include "app/Metadata.h"
#include "crop/RotateWork.h"
#include "crop/SaveWork.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/GatedSave.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QtTest/QtTest>
#include <libexif/exif-data.h>

#include <cstring>

using TestSupport::Bitmap;

namespace {

const Edit editPlugin;
const Metadata exifPlugin;

// A save of the crop with the colour whose rotation holds source.
std::unique_ptr<SaveWork, void (*)(SaveWork *)> makeSave(const QRect &crop, const QColor &color,
                                                         FIBITMAP *source)
{
    auto rotation = SimpleRunnable::makeShared<RotateWork>();
    rotation->source = FImage(source);
    rotation->edit = &editPlugin;
    auto *save = new SaveWork;
    save->params.rect = crop;
    save->params.color = color;
    save->rotateWork = rotation;
    save->exif = &exifPlugin;
    return {save, [](SaveWork *s) { delete s; }};
}

// Pixel (x, y from the top) of any depth as its bytes; sub-byte depths give the index.
QByteArray pixelBytes(FIBITMAP *dib, int x, int y)
{
    const unsigned bpp = FreeImage_GetBPP(dib);
    const BYTE *line = FreeImage_GetScanLine(dib, int(FreeImage_GetHeight(dib)) - 1 - y);
    if (bpp < 8) {
        BYTE index = 0;
        FreeImage_GetPixelIndex(dib, unsigned(x), FreeImage_GetHeight(dib) - 1 - unsigned(y), &index);
        return QByteArray(1, char(index));
    }
    return QByteArray(reinterpret_cast<const char *>(line + x * int(bpp / 8)), int(bpp / 8));
}

FIBITMAP *noisePalette(int w, int h, int bpp)
{
    FIBITMAP *dib = FreeImage_Allocate(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE index = BYTE((x * 7 + y * 3 + (x * y) % 5) % (1 << bpp));
            FreeImage_SetPixelIndex(dib, unsigned(x), unsigned(y), &index);
        }
    return dib;
}

FIBITMAP *coloured(int w, int h, int bpp, const QVector<QRgb> &colours)
{
    FIBITMAP *dib = FreeImage_Allocate(w, h, bpp);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const QRgb c = colours[(x / 4 + y / 4) % colours.size()];
            RGBQUAD q{BYTE(qBlue(c)), BYTE(qGreen(c)), BYTE(qRed(c)), BYTE(qAlpha(c))};
            FreeImage_SetPixelColor(dib, unsigned(x), unsigned(y), &q);
        }
    return dib;
}

// A local format whose encoder writes a few bytes and fails; files starting "FAIL" are its own.
int failingFormat = -1;

void DLL_CALLCONV initFailing(Plugin *plugin, int id)
{
    failingFormat = id;
    plugin->format_proc = [] { return "FAILING"; };
    plugin->extension_proc = [] { return "fail"; };
    plugin->validate_proc = [](FreeImageIO *io, fi_handle handle) -> BOOL {
        char head[4] = {};
        return io->read_proc(head, 1, 4, handle) == 4 && std::memcmp(head, "FAIL", 4) == 0;
    };
    plugin->supports_export_bpp_proc = [](int depth) -> BOOL { return depth == 24; };
    plugin->save_proc = [](FreeImageIO *io, FIBITMAP *, fi_handle handle, int, int, void *) -> BOOL {
        char partial[16] = "half a picture";
        io->write_proc(partial, 1, sizeof partial, handle);
        return FALSE;
    };
}

struct ExifFile
{
    explicit ExifFile(const QString &path)
        : data(exif_data_new_from_file(QFile::encodeName(path).constData()))
    {}
    ~ExifFile()
    {
        if (data)
            exif_data_unref(data);
    }
    QSize thumbnailSize() const
    {
        if (!data || !data->data)
            return QSize();
        return QImage::fromData(data->data, int(data->size), "JPEG").size();
    }
    int orientation() const
    {
        ExifEntry *e = data ? exif_data_get_entry(data, EXIF_TAG_ORIENTATION) : nullptr;
        return e ? exif_get_short(e->data, exif_data_get_byte_order(data)) : 0;
    }
    ExifData *data;
};

int fileBpp(const QString &path, FREE_IMAGE_TYPE *type = nullptr)
{
    const QByteArray name = QFile::encodeName(path);
    const Bitmap dib(FreeImage_Load(FreeImage_GetFileType(name.constData()), name.constData()));
    if (type)
        *type = dib ? FreeImage_GetImageType(dib.get()) : FIT_UNKNOWN;
    return dib ? int(FreeImage_GetBPP(dib.get())) : 0;
}

} // namespace

Q_DECLARE_METATYPE(FREE_IMAGE_TYPE)

class TestSaveWork : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { FreeImage_RegisterLocalPlugin(&initFailing); }
    void theCutAndItsCanvas_data();
    void theCutAndItsCanvas();
    void cutsBelowEightBitsAtOddOffsets_data();
    void cutsBelowEightBitsAtOddOffsets();
    void a16BitCanvasOfWhiteHoldsWordsOf65025();
    void floatCanvasesLieBetween0And1();
    void gifFramesCarryTheirPlaceTimeAndTransparency();
    void exifThumbnailsFitIn256_data();
    void exifThumbnailsFitIn256();
    void anOrientation6SourceSavedOnceReadsUpright();
    void depthsPerFormat_data();
    void depthsPerFormat();
    void aColourImageForAPaletteFormatKeepsItsColours();
    void failuresLeaveTheTargetAsItWas_data();
    void failuresLeaveTheTargetAsItWas();
    void aTurnQueuedBehindABusyPoolIsRunByTheSave();
};

void TestSaveWork::theCutAndItsCanvas_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::newRow("a crop inside the image is its cut") << QRect(13, 7, 40, 30);
    QTest::newRow("a crop wholly outside is the canvas alone") << QRect(200, 150, 20, 10);
    QTest::newRow("a crop straddling the edge has both") << QRect(-9, 50, 40, 40);
}

void TestSaveWork::theCutAndItsCanvas()
{
    QFETCH(QRect, crop);
    const QColor canvas(10, 20, 30);
    const Bitmap source = TestSupport::makeNoise(100, 80, 24, 3);
    auto save = makeSave(crop, canvas, FreeImage_Clone(source.get()));
    const FImage image(FreeImage_Clone(source.get()));
    const FImage out = save->cropToCanvas(QRect(0, 0, 100, 80), image, -1, nullptr);
    QCOMPARE(int(out.width()), crop.width());
    QCOMPARE(int(out.height()), crop.height());
    const QByteArray canvasBytes("\x1e\x14\x0a", 3);
    for (int y = 0; y < crop.height(); ++y)
        for (int x = 0; x < crop.width(); ++x) {
            const QPoint at = crop.topLeft() + QPoint(x, y);
            const QByteArray expected =
                QRect(0, 0, 100, 80).contains(at) ? pixelBytes(source.get(), at.x(), at.y()) : canvasBytes;
            QCOMPARE(pixelBytes(out.bitmap(), x, y), expected);
        }
}

void TestSaveWork::cutsBelowEightBitsAtOddOffsets_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QRect>("crop");
    QTest::newRow("1 bit from column 3") << 1 << QRect(3, 5, 21, 9);
    QTest::newRow("1 bit straddling the right edge") << 1 << QRect(27, 1, 11, 9);
    QTest::newRow("4 bits from column 5") << 4 << QRect(5, 2, 13, 7);
}

void TestSaveWork::cutsBelowEightBitsAtOddOffsets()
{
    QFETCH(int, bpp);
    QFETCH(QRect, crop);
    FIBITMAP *source = noisePalette(31, 20, bpp);
    const FImage image(FreeImage_Clone(source));
    auto save = makeSave(crop, Qt::white, source);
    const FImage out = save->cropToCanvas(QRect(0, 0, 31, 20), image, -1, nullptr);
    QCOMPARE(int(FreeImage_GetBPP(out.bitmap())), bpp);
    QCOMPARE(out.width(), unsigned(crop.width()));
    for (int y = 0; y < crop.height(); ++y)
        for (int x = 0; x < crop.width(); ++x) {
            const QPoint at = crop.topLeft() + QPoint(x, y);
            if (at.x() < 31)
                QCOMPARE(pixelBytes(out.bitmap(), x, y), pixelBytes(image.bitmap(), at.x(), at.y()));
        }
}

void TestSaveWork::a16BitCanvasOfWhiteHoldsWordsOf65025()
{
    FIBITMAP *source = FreeImage_AllocateT(FIT_RGB16, 20, 10);
    const FImage image(FreeImage_Clone(source));
    auto save = makeSave(QRect(10, 0, 20, 10), Qt::white, source);
    const FImage out = save->cropToCanvas(QRect(0, 0, 20, 10), image, -1, nullptr);
    QCOMPARE(FreeImage_GetImageType(out.bitmap()), FIT_RGB16);
    const auto *canvas = reinterpret_cast<const FIRGB16 *>(FreeImage_GetScanLine(out.bitmap(), 3)) + 15;
    QCOMPARE(int(canvas->red), 65025);
    QCOMPARE(int(canvas->green), 65025);
    QCOMPARE(int(canvas->blue), 65025);
    const auto *picture = reinterpret_cast<const FIRGB16 *>(FreeImage_GetScanLine(out.bitmap(), 3)) + 2;
    QCOMPARE(int(picture->red), 0);
}

void TestSaveWork::floatCanvasesLieBetween0And1()
{
    FIBITMAP *source = FreeImage_AllocateT(FIT_RGBAF, 20, 10);
    const FImage image(FreeImage_Clone(source));
    auto save = makeSave(QRect(-5, -5, 30, 20), QColor(255, 0, 51, 102), source);
    const FImage out = save->cropToCanvas(QRect(0, 0, 20, 10), image, -1, nullptr);
    const auto *p = reinterpret_cast<const FIRGBAF *>(FreeImage_GetScanLine(out.bitmap(), 0));
    QCOMPARE(p->red, 1.0f);
    QCOMPARE(p->green, 0.0f);
    QCOMPARE(p->blue, 0.2f);
    QCOMPARE(p->alpha, 0.4f);
}

void TestSaveWork::gifFramesCarryTheirPlaceTimeAndTransparency()
{
    const QString path = TestSupport::makeTempDir() + QStringLiteral("/frames.gif");
    const QRect crop(0, 0, 40, 30);
    auto save = makeSave(crop, QColor(255, 255, 255, 0), FreeImage_Allocate(40, 30, 32));
    FIMULTIBITMAP *gif =
        FreeImage_OpenMultiBitmap(FIF_GIF, QFile::encodeName(path).constData(), TRUE, FALSE, TRUE);
    QVERIFY(gif);
    // Frame 0 starts left of the crop; frame 1 is smaller and lies inside it.
    const QRect rects[2] = {QRect(-6, 0, 46, 30), QRect(5, 4, 20, 10)};
    for (int i = 0; i < 2; ++i) {
        FIBITMAP *frame = coloured(rects[i].width(), rects[i].height(), 32,
                                   {qRgba(255, 0, 255, 255), qRgba(0, 128, 0, 255), qRgba(0, 0, 0, 0)});
        TestSupport::setFrameTime(frame, 70 + i * 10);
        save->appendGifFrame(FImage(frame), i, rects[i], QMatrix4x4(), &editPlugin, gif);
    }
    FreeImage_CloseMultiBitmap(gif, 0);

    FIMULTIBITMAP *read =
        FreeImage_OpenMultiBitmap(FIF_GIF, QFile::encodeName(path).constData(), FALSE, TRUE, FALSE);
    QVERIFY(read);
    QCOMPARE(FreeImage_GetPageCount(read), 2);
    auto tagValue = [](FIBITMAP *page, const char *key) -> int {
        FITAG *tag = nullptr;
        if (!FreeImage_GetMetadata(FIMD_ANIMATION, page, key, &tag) || !tag)
            return -1;
        switch (FreeImage_GetTagType(tag)) {
        case FIDT_BYTE:
            return *static_cast<const BYTE *>(FreeImage_GetTagValue(tag));
        case FIDT_SHORT:
            return *static_cast<const WORD *>(FreeImage_GetTagValue(tag));
        default:
            return int(*static_cast<const DWORD *>(FreeImage_GetTagValue(tag)));
        }
    };
    for (int i = 0; i < 2; ++i) {
        FIBITMAP *page = FreeImage_LockPage(read, i);
        QVERIFY(page);
        QCOMPARE(tagValue(page, "FrameTime"), 70 + i * 10);
        const int index = FreeImage_GetTransparentIndex(page);
        QCOMPARE(index, SaveWork::gifCanvasIndex);
        if (i == 0) {
            QCOMPARE(tagValue(page, "DisposalMethod"), 1);
            QCOMPARE(FreeImage_GetWidth(page), 40u);
        } else {
            QCOMPARE(tagValue(page, "FrameLeft"), 5);
            QCOMPARE(tagValue(page, "FrameTop"), 4);
            QCOMPARE(FreeImage_GetWidth(page), 20u);
        }
        // Magenta stays an opaque colour; the frame's clear cells are the transparent index.
        const RGBQUAD *pal = FreeImage_GetPalette(page);
        const int frameX = i == 0 ? 6 : 0;
        BYTE magenta = 0, clear = 0;
        FreeImage_GetPixelIndex(page, unsigned(frameX + 1), 1, &magenta);
        FreeImage_GetPixelIndex(page, unsigned(frameX + 9), 1, &clear);
        QVERIFY(magenta != index);
        QCOMPARE(qRgb(pal[magenta].rgbRed, pal[magenta].rgbGreen, pal[magenta].rgbBlue), qRgb(255, 0, 255));
        QCOMPARE(int(clear), index);
        FreeImage_UnlockPage(read, page, FALSE);
    }
    FreeImage_CloseMultiBitmap(read, 0);
}

void TestSaveWork::exifThumbnailsFitIn256_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QSize>("thumbnail");
    QTest::newRow("4000 x 3000 gets 256 x 192") << QSize(4000, 3000) << QSize(256, 192);
    QTest::newRow("3000 x 4000 gets 192 x 256") << QSize(3000, 4000) << QSize(192, 256);
    QTest::newRow("200 x 100 keeps its size") << QSize(200, 100) << QSize(200, 100);
}

void TestSaveWork::exifThumbnailsFitIn256()
{
    QFETCH(QSize, size);
    QFETCH(QSize, thumbnail);
    const QString dir = TestSupport::makeTempDir();
    const QString source = dir + QStringLiteral("/source.jpg");
    QVERIFY(ExifJpeg::write(source, size.width(), size.height(), 1));
    FIBITMAP *loaded = FreeImage_Load(FIF_JPEG, QFile::encodeName(source).constData(), JPEG_EXIFROTATE);
    QVERIFY(loaded);
    const FImage image(FreeImage_Clone(loaded));
    auto save = makeSave(QRect(QPoint(0, 0), size), Qt::white, loaded);
    const QString target = dir + QStringLiteral("/saved.jpg");
    QString reason;
    QVERIFY2(save->writeImage(image, target, reason), qPrintable(reason));
    const ExifFile exif(target);
    QVERIFY(exif.data);
    QCOMPARE(exif.thumbnailSize(), thumbnail);
    QCOMPARE(exif.orientation(), 1);
}

void TestSaveWork::anOrientation6SourceSavedOnceReadsUpright()
{
    const QString dir = TestSupport::makeTempDir();
    const QString source = dir + QStringLiteral("/turned.jpg");
    QVERIFY(ExifJpeg::write(source, 60, 40, 6));
    FIBITMAP *loaded = FreeImage_Load(FIF_JPEG, QFile::encodeName(source).constData(), JPEG_EXIFROTATE);
    QVERIFY(loaded);
    QCOMPARE(FreeImage_GetWidth(loaded), 40u);
    const FImage image(FreeImage_Clone(loaded));
    auto save = makeSave(QRect(0, 0, 40, 60), Qt::white, loaded);
    const QString target = dir + QStringLiteral("/saved.jpg");
    QString reason;
    QVERIFY2(save->writeImage(image, target, reason), qPrintable(reason));
    QCOMPARE(ExifFile(target).orientation(), 1);
    const Bitmap again(FreeImage_Load(FIF_JPEG, QFile::encodeName(target).constData(), JPEG_EXIFROTATE));
    QVERIFY(again);
    QCOMPARE(FreeImage_GetWidth(again.get()), 40u);
    QCOMPARE(FreeImage_GetHeight(again.get()), 60u);
    FITAG *tag = nullptr;
    QVERIFY(FreeImage_GetMetadata(FIMD_EXIF_MAIN, again.get(), "Orientation", &tag));
    QCOMPARE(int(*static_cast<const WORD *>(FreeImage_GetTagValue(tag))), 1);
}

void TestSaveWork::depthsPerFormat_data()
{
    QTest::addColumn<FREE_IMAGE_TYPE>("type");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<QString>("name");
    QTest::addColumn<FREE_IMAGE_TYPE>("writtenType");
    QTest::addColumn<int>("writtenBpp");
    QTest::newRow("32 bits as JPEG are written with 24") << FIT_BITMAP << 32 << "a.jpg" << FIT_BITMAP << 24;
    QTest::newRow("32 bits as PNG keep 32") << FIT_BITMAP << 32 << "a.png" << FIT_BITMAP << 32;
    QTest::newRow("16-bit RGB stays 16-bit in PNG") << FIT_RGB16 << 48 << "a.png" << FIT_RGB16 << 48;
    QTest::newRow("16-bit RGB stays 16-bit in TIFF") << FIT_RGB16 << 48 << "a.tif" << FIT_RGB16 << 48;
    QTest::newRow("16-bit RGB as JPEG is 24-bit") << FIT_RGB16 << 48 << "a.jpg" << FIT_BITMAP << 24;
    QTest::newRow("float RGB to HDR") << FIT_RGBF << 96 << "a.hdr" << FIT_RGBF << 96;
    QTest::newRow("float RGB to PFM") << FIT_RGBF << 96 << "a.pfm" << FIT_RGBF << 96;
    QTest::newRow("float RGB as JPEG is the previewed picture")
        << FIT_RGBF << 96 << "a.jpg" << FIT_BITMAP << 24;
}

void TestSaveWork::depthsPerFormat()
{
    QFETCH(FREE_IMAGE_TYPE, type);
    QFETCH(int, bpp);
    QFETCH(QString, name);
    QFETCH(FREE_IMAGE_TYPE, writtenType);
    QFETCH(int, writtenBpp);
    FIBITMAP *dib = FreeImage_AllocateT(type, 32, 24, bpp);
    QVERIFY(dib);
    if (type == FIT_RGBF) {
        for (unsigned y = 0; y < 24; ++y) {
            auto *p = reinterpret_cast<FIRGBF *>(FreeImage_GetScanLine(dib, int(y)));
            for (unsigned x = 0; x < 32; ++x)
                p[x] = FIRGBF{0.5f, 0.25f, 0.125f};
        }
    }
    const FImage image(FreeImage_Clone(dib));
    auto save = makeSave(QRect(0, 0, 32, 24), Qt::white, dib);
    const QString target = TestSupport::makeTempDir() + QLatin1Char('/') + name;
    QString reason;
    QVERIFY2(save->writeImage(image, target, reason), qPrintable(reason));
    FREE_IMAGE_TYPE readType = FIT_UNKNOWN;
    QCOMPARE(fileBpp(target, &readType), writtenBpp);
    QCOMPARE(readType, writtenType);
}

void TestSaveWork::aColourImageForAPaletteFormatKeepsItsColours()
{
    const QVector<QRgb> colours = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200),
                                   qRgb(220, 220, 40)};
    FIBITMAP *dib = coloured(32, 24, 24, colours);
    const FImage image(FreeImage_Clone(dib));
    auto save = makeSave(QRect(0, 0, 32, 24), Qt::white, dib);
    const QString target = TestSupport::makeTempDir() + QStringLiteral("/a.gif");
    QString reason;
    QVERIFY2(save->writeImage(image, target, reason), qPrintable(reason));
    const Bitmap read(FreeImage_Load(FIF_GIF, QFile::encodeName(target).constData()));
    QVERIFY(read);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            BYTE index = 0;
            QVERIFY(FreeImage_GetPixelIndex(read.get(), unsigned(x), unsigned(y), &index));
            const RGBQUAD q = FreeImage_GetPalette(read.get())[index];
            QCOMPARE(qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue), colours[(x / 4 + y / 4) % colours.size()]);
        }
}

void TestSaveWork::failuresLeaveTheTargetAsItWas_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("an encoder that fails half-way") << "shown.fail" << QByteArray("FAIL: the old picture");
    QTest::newRow("a name without a format") << "shown.nothing" << QByteArray("the old bytes");
}

void TestSaveWork::failuresLeaveTheTargetAsItWas()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QVERIFY(failingFormat >= 0);
    const QString target =
        TestSupport::writeFile(TestSupport::makeTempDir() + QLatin1Char('/') + name, content);
    QVERIFY(!target.isEmpty());
    FIBITMAP *dib = TestSupport::makeGradient(32, 24, 24);
    const FImage image(FreeImage_Clone(dib));
    auto save = makeSave(QRect(0, 0, 32, 24), Qt::white, dib);
    QString reason;
    QVERIFY(!save->writeImage(image, target, reason));
    QVERIFY(!reason.isEmpty());
    QCOMPARE(TestSupport::readFile(target), content);
}

void TestSaveWork::aTurnQueuedBehindABusyPoolIsRunByTheSave()
{
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    TestSupport::Gate gate;
    auto held = SimpleRunnable::makeShared<TestSupport::GatedSave>(gate);
    SimpleRunnable::start(held);
    QVERIFY(gate.entered.tryAcquire(1, 5000));

    auto rotation = SimpleRunnable::makeShared<RotateWork>();
    rotation->source = FImage(TestSupport::makeGradient(64, 48, 24));
    rotation->edit = &editPlugin;
    rotation->params.rect = QRect(0, 0, 40, 30);
    rotation->params.angle = 30;
    rotation->params.color = Qt::white;
    rotation->centre = QPointF(20, 15);
    SimpleRunnable::start(rotation); // queued: the only thread is held
    auto save = SimpleRunnable::makeShared<SaveWork>();
    save->params = rotation->params;
    save->rotateWork = rotation;
    save->exif = &exifPlugin;
    save->target = TestSupport::makeTempDir() + QStringLiteral("/queued.png");
    SimpleRunnable::runHere(save);
    const bool turned = rotation->isFinished();
    gate.go.release();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    QVERIFY(turned);
    QVERIFY2(save->written, qPrintable(save->failure));
    QCOMPARE(fileBpp(save->target), 24);
}

QTEST_MAIN(TestSaveWork)
#include "tst_savework.moc"

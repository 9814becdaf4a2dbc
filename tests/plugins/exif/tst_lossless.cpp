// The EXIF plug-in as the viewer reaches it: lossless turns and crops of JPEG files made here
// with TurboJPEG and libexif, checked against the source's DCT blocks and decoded pixels.
#include "app/Metadata.h"
#include "tests/support/JpegCoefficients.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <libexif/exif-data.h>
#include <turbojpeg.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QRect>
#include <QtTest/QtTest>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

const char *sampName(int s)
{
    static const char *names[] = {"444", "422", "420", "gray", "440", "411"};
    return names[s];
}

// --- Making and reading JPEG files ---

ExifEntry *addEntry(ExifData *ed, ExifIfd ifd, ExifTag tag)
{
    ExifEntry *e = exif_entry_new();
    exif_content_add_entry(ed->ifd[ifd], e);
    exif_entry_initialize(e, tag);
    exif_entry_unref(e);
    return e;
}

QByteArray compress(std::vector<uchar> const &rgb, int w, int h, int samp, int quality, int flags = 0)
{
    tjhandle tj = tjInitCompress();
    unsigned char *out = nullptr;
    unsigned long size = 0;
    tjCompress2(tj, rgb.data(), w, w * 3, h, TJPF_RGB, &out, &size, samp, quality, flags);
    QByteArray jpeg(reinterpret_cast<const char *>(out), int(size));
    tjFree(out);
    tjDestroy(tj);
    return jpeg;
}

std::vector<uchar> pattern(int w, int h)
{
    std::vector<uchar> rgb(size_t(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uchar *p = &rgb[(size_t(y) * w + x) * 3];
            p[0] = uchar(x * 255 / w);
            p[1] = uchar(y * 255 / h);
            p[2] = uchar(((x / 5) * 37 + (y / 3) * 59) & 0xFF);
        }
    return rgb;
}

// A raw EXIF block with an orientation, pixel size and a small old thumbnail.
QByteArray exifBlock(int orientation, int w, int h)
{
    ExifData *ed = exif_data_new();
    exif_data_set_byte_order(ed, EXIF_BYTE_ORDER_INTEL);
    exif_set_short(addEntry(ed, EXIF_IFD_0, EXIF_TAG_ORIENTATION)->data, EXIF_BYTE_ORDER_INTEL,
                   ExifShort(orientation));
    ExifEntry *px = addEntry(ed, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_X_DIMENSION);
    ExifEntry *py = addEntry(ed, EXIF_IFD_EXIF, EXIF_TAG_PIXEL_Y_DIMENSION);
    if (px->format == EXIF_FORMAT_LONG) {
        exif_set_long(px->data, EXIF_BYTE_ORDER_INTEL, ExifLong(w));
        exif_set_long(py->data, EXIF_BYTE_ORDER_INTEL, ExifLong(h));
    }
    const QByteArray thumb = compress(pattern(16, 12), 16, 12, TJSAMP_420, 80);
    ed->data = static_cast<unsigned char *>(std::malloc(size_t(thumb.size())));
    std::memcpy(ed->data, thumb.constData(), size_t(thumb.size()));
    ed->size = unsigned(thumb.size());
    exif_set_short(addEntry(ed, EXIF_IFD_1, EXIF_TAG_COMPRESSION)->data, EXIF_BYTE_ORDER_INTEL, 6);
    unsigned char *bytes = nullptr;
    unsigned int size = 0;
    exif_data_save_data(ed, &bytes, &size);
    QByteArray block(reinterpret_cast<const char *>(bytes), int(size));
    std::free(bytes);
    exif_data_unref(ed);
    return block;
}

QByteArray makeJpeg(int w, int h, int samp, int orientation, int flags = 0)
{
    QByteArray jpeg = compress(pattern(w, h), w, h, samp, 92, flags);
    const QByteArray block = exifBlock(orientation, w, h);
    QByteArray app1("\xFF\xE1", 2);
    app1.append(char((block.size() + 2) >> 8)).append(char((block.size() + 2) & 0xFF)).append(block);
    jpeg.insert(2, app1);
    return jpeg;
}

struct Image
{
    int w = 0, h = 0;
    int samp = -1;
    std::vector<uchar> rgb;
    uchar const *at(int x, int y) const { return &rgb[(size_t(y) * w + x) * 3]; }
};

// FreeImage's reader for what TurboJPEG 2.1 refuses: 4:1:1 turned by a quarter becomes a
// 1 x 4 sampling it has no name for. libjpeg replicates 4:1:1 chroma either way.
Image decodeWithFreeImage(QByteArray const &jpeg)
{
    Image img;
    FIMEMORY *mem = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(const_cast<char *>(jpeg.constData())),
                                         DWORD(jpeg.size()));
    FIBITMAP *dib = FreeImage_LoadFromMemory(FIF_JPEG, mem, JPEG_ACCURATE);
    FreeImage_CloseMemory(mem);
    FIBITMAP *rgb = dib ? FreeImage_ConvertTo24Bits(dib) : nullptr;
    if (rgb) {
        img.w = int(FreeImage_GetWidth(rgb));
        img.h = int(FreeImage_GetHeight(rgb));
        img.rgb.resize(size_t(img.w) * img.h * 3);
        for (int y = 0; y < img.h; ++y) {
            const BYTE *line = FreeImage_GetScanLine(rgb, img.h - 1 - y);
            for (int x = 0; x < img.w; ++x) {
                uchar *p = &img.rgb[(size_t(y) * img.w + x) * 3];
                p[0] = line[x * 3 + FI_RGBA_RED];
                p[1] = line[x * 3 + FI_RGBA_GREEN];
                p[2] = line[x * 3 + FI_RGBA_BLUE];
            }
        }
    }
    FreeImage_Unload(rgb);
    FreeImage_Unload(dib);
    return img;
}

Image decode(QByteArray const &jpeg)
{
    Image img;
    tjhandle tj = tjInitDecompress();
    int cs = 0;
    const auto *data = reinterpret_cast<const unsigned char *>(jpeg.constData());
    if (tjDecompressHeader3(tj, data, jpeg.size(), &img.w, &img.h, &img.samp, &cs) == 0) {
        img.rgb.resize(size_t(img.w) * img.h * 3);
        if (tjDecompress2(tj, data, jpeg.size(), img.rgb.data(), img.w, img.w * 3, img.h, TJPF_RGB,
                          TJFLAG_FASTUPSAMPLE | TJFLAG_ACCURATEDCT) != 0)
            img = Image();
    } else {
        img = decodeWithFreeImage(jpeg);
    }
    tjDestroy(tj);
    return img;
}

using JpegCoefficients::Plane;
using JpegCoefficients::Planes;

struct ExifRead
{
    bool present = false;
    int orientation = 0;
    long pixelX = -1, pixelY = -1;
    QByteArray thumbnail;
};

ExifRead readExif(const unsigned char *data, unsigned size)
{
    ExifRead r;
    ExifData *ed = exif_data_new_from_data(data, size);
    if (!ed)
        return r;
    const ExifByteOrder order = exif_data_get_byte_order(ed);
    if (ExifEntry *e = exif_content_get_entry(ed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION)) {
        r.present = true;
        r.orientation = exif_get_short(e->data, order);
    }
    const auto number = [&](ExifTag tag) -> long {
        ExifEntry *e = exif_content_get_entry(ed->ifd[EXIF_IFD_EXIF], tag);
        if (!e)
            return -1;
        return e->format == EXIF_FORMAT_LONG ? long(exif_get_long(e->data, order))
                                             : long(exif_get_short(e->data, order));
    };
    r.pixelX = number(EXIF_TAG_PIXEL_X_DIMENSION);
    r.pixelY = number(EXIF_TAG_PIXEL_Y_DIMENSION);
    if (ed->data && ed->size)
        r.thumbnail = QByteArray(reinterpret_cast<const char *>(ed->data), int(ed->size));
    exif_data_unref(ed);
    return r;
}

ExifRead readExif(QByteArray const &bytes)
{
    return readExif(reinterpret_cast<const unsigned char *>(bytes.constData()), unsigned(bytes.size()));
}

// --- What the viewer shows: EXIF orientation semantics, written out pixel by pixel ---

// The stored pixel shown at display (x, y) for orientation o of a stored w x h picture.
QPoint storedOf(QPoint d, int o, int w, int h)
{
    const int x = d.x(), y = d.y();
    switch (o) {
    case 2:
        return {w - 1 - x, y};
    case 3:
        return {w - 1 - x, h - 1 - y};
    case 4:
        return {x, h - 1 - y};
    case 5:
        return {y, x};
    case 6:
        return {y, h - 1 - x};
    case 7:
        return {w - 1 - y, h - 1 - x};
    case 8:
        return {w - 1 - y, x};
    default:
        return {x, y};
    }
}

bool swaps(int o)
{
    return o >= 5;
}

// File orientation o shown, then turned by the editor's code (1, 6, 3, 8).
struct View
{
    int o, turn, w, h; // w, h stored

    QSize afterFile() const { return swaps(o) ? QSize(h, w) : QSize(w, h); }
    QSize size() const { return swaps(turn) ? afterFile().transposed() : afterFile(); }
    QPoint stored(QPoint d) const
    {
        const QSize mid = afterFile();
        return storedOf(storedOf(d, turn, mid.width(), mid.height()), o, w, h);
    }
};

int turnCode(int degrees)
{
    return degrees == 90 ? 6 : degrees == 180 ? 3 : degrees == 270 ? 8 : 1;
}

// The turn code the crop editor passes: the file's own rotation (not its mirror) plus the
// editor's angle.
int editorCode(int fileOrientation, int degrees)
{
    const int fileDegrees = fileOrientation == 3   ? 180
                            : fileOrientation == 6 ? 90
                            : fileOrientation == 8 ? 270
                                                   : 0;
    return turnCode((fileDegrees + degrees) % 360);
}

struct Source
{
    QByteArray jpeg;
    Image image;
    Planes planes;
};

Source const &source(int samp, int o)
{
    static QMap<int, Source> cache;
    const int key = samp * 16 + o;
    if (!cache.contains(key)) {
        Source s;
        s.jpeg = makeJpeg(1001, 601, samp, o);
        s.image = decode(s.jpeg);
        s.planes = JpegCoefficients::read(s.jpeg);
        cache.insert(key, s);
    }
    return cache[key];
}

// The output holds exactly the displayed region r of the source: same quantised DCT blocks
// (moved, transposed and sign-flipped as the turn demands) and the same decoded pixels.
void verifyRegion(Source const &src, View const &view, QRect const &r, QByteArray const &out)
{
    const Image img = decode(out);
    QVERIFY(!img.rgb.empty());
    QCOMPARE(QSize(img.w, img.h), r.size());

    // How one display step moves in the stored picture.
    const QPoint o0 = view.stored(r.topLeft());
    const QPoint stepX = view.stored(r.topLeft() + QPoint(1, 0)) - o0;
    const QPoint stepY = view.stored(r.topLeft() + QPoint(0, 1)) - o0;
    const bool transposed = stepX.x() == 0;
    const int signU = transposed ? stepX.y() : stepX.x();
    const int signV = transposed ? stepY.x() : stepY.y();

    int worst = 0;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            const QPoint s = view.stored(QPoint(x, y) + r.topLeft());
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(int(img.at(x, y)[c]) - int(src.image.at(s.x(), s.y())[c])));
        }
    // The inverse DCT rounds between its row and column passes, so a mirrored or transposed
    // block can decode a step apart, which the colour conversion widens; the coefficients are
    // checked exactly below.
    QVERIFY2(worst <= (transposed ? 4 : 2), qPrintable(QString("pixel difference %1").arg(worst)));

    const Planes planes = JpegCoefficients::read(out);
    if (img.samp < 0) // TurboJPEG cannot read the coefficients either
        QVERIFY(src.image.samp == TJSAMP_411 && transposed);
    else
        QCOMPARE(planes.size(), src.planes.size());
    const int outSamp = std::max(img.samp, 0);
    const int outH = tjMCUWidth[outSamp] / 8, outV = tjMCUHeight[outSamp] / 8;
    const int srcH = tjMCUWidth[src.image.samp] / 8, srcV = tjMCUHeight[src.image.samp] / 8;
    int checked = 0;
    for (size_t ci = 0; ci < planes.size(); ++ci) {
        const int pw = ci ? 8 * outH : 8, ph = ci ? 8 * outV : 8;
        const int spw = ci ? 8 * srcH : 8, sph = ci ? 8 * srcV : 8;
        for (int by = 0; (by + 1) * ph <= img.h; ++by)
            for (int bx = 0; (bx + 1) * pw <= img.w; ++bx) {
                const QPoint s = view.stored(r.topLeft() + QPoint(bx * pw + pw / 2, by * ph + ph / 2));
                const short *got = planes[ci].block(bx, by);
                const short *want = src.planes[ci].block(s.x() / spw, s.y() / sph);
                for (int v = 0; v < 8; ++v)
                    for (int u = 0; u < 8; ++u) {
                        const int sign = ((u & 1) && signU < 0 ? -1 : 1) * ((v & 1) && signV < 0 ? -1 : 1);
                        const short w = transposed ? want[u * 8 + v] : want[v * 8 + u];
                        if (got[v * 8 + u] != sign * w)
                            QFAIL(qPrintable(QString("component %1 block %2,%3 coefficient %4,%5")
                                                 .arg(ci)
                                                 .arg(bx)
                                                 .arg(by)
                                                 .arg(u)
                                                 .arg(v)));
                    }
                ++checked;
            }
    }
    QVERIFY(checked > 0 || img.samp < 0);

    // Upright, with the new size, and a thumbnail of the new picture.
    const ExifRead exif = readExif(out);
    QCOMPARE(exif.orientation, 1);
    QCOMPARE(exif.pixelX, long(r.width()));
    QCOMPARE(exif.pixelY, long(r.height()));
    const Image thumb = decode(exif.thumbnail);
    QVERIFY(thumb.w > 0 && std::max(thumb.w, thumb.h) <= 160);
    QVERIFY2(
        std::abs(thumb.w * r.height() - thumb.h * r.width()) <= 2 * std::max(r.width(), r.height()),
        qPrintable(
            QString("thumbnail %1x%2 of %3x%4").arg(thumb.w).arg(thumb.h).arg(r.width()).arg(r.height())));
}

using TestSupport::readFile;

void writeFile(QString const &path, QByteArray const &bytes)
{
    QVERIFY(!TestSupport::writeFile(path, bytes).isEmpty());
}

} // namespace

class TestLossless : public QObject
{
    Q_OBJECT

    QString dir;

private slots:
    void initTestCase() { dir = TestSupport::makeTempDir(QStringLiteral("lossless")); }

    // Every subsampling, file orientation and editor turn on an odd-sized picture: the crop
    // is what fixupRect promised and holds exactly that part of the displayed picture.
    void crop_data()
    {
        QTest::addColumn<int>("samp");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("degrees");
        for (int samp = 0; samp < TJ_NUMSAMP; ++samp)
            for (int o = 1; o <= 8; ++o)
                for (int degrees : {0, 90, 180, 270})
                    QTest::addRow("%s o%d +%d", sampName(samp), o, degrees) << samp << o << degrees;
    }
    void crop()
    {
        QFETCH(int, samp);
        QFETCH(int, orientation);
        QFETCH(int, degrees);
        Source const &src = source(samp, orientation);
        const QString in = dir + QStringLiteral("/in.jpg"), out = dir + QStringLiteral("/out.jpg");
        writeFile(in, src.jpeg);
        const int code = editorCode(orientation, degrees);
        const View view{orientation, turnCode(degrees), src.image.w, src.image.h};
        const QSize shown = view.size();
        // Edges off every grid, right and bottom near the far edges.
        int l = 37, t = 23, r = shown.width() - 5, b = shown.height() - 3;
        QVERIFY(Metadata().fixupRect(in, l, t, r, b, code));
        QVERIFY(l <= 37 && t <= 23 && r == shown.width() - 5 && b == shown.height() - 3);
        int cl = 37, ct = 23, cr = shown.width() - 5, cb = shown.height() - 3;
        QVERIFY(Metadata().cropLossless(in, out, cl, ct, cr, cb, code));
        verifyRegion(src, view, QRect(QPoint(l, t), QPoint(r - 1, b - 1)), readFile(out));
        QCOMPARE(readFile(in), src.jpeg);
    }

    // The whole picture turned upright as its EXIF orientation says; at most the partial
    // MCU band that the lossless transform cannot move is lost.
    void rotate_data()
    {
        QTest::addColumn<int>("samp");
        QTest::addColumn<int>("orientation");
        for (int samp = 0; samp < TJ_NUMSAMP; ++samp)
            for (int o = 1; o <= 8; ++o)
                QTest::addRow("%s o%d", sampName(samp), o) << samp << o;
    }
    void rotate()
    {
        QFETCH(int, samp);
        QFETCH(int, orientation);
        Source const &src = source(samp, orientation);
        const QString in = dir + QStringLiteral("/in.jpg"), out = dir + QStringLiteral("/out.jpg");
        writeFile(in, src.jpeg);
        QVERIFY(Metadata().rotateLossless(in, out, orientation));
        const View view{orientation, 1, src.image.w, src.image.h};
        const QSize shown = view.size();
        int l = 0, t = 0, r = shown.width(), b = shown.height();
        QVERIFY(Metadata().fixupRect(in, l, t, r, b, editorCode(orientation, 0)));
        QVERIFY(l < 32 && t < 32 && r == shown.width() && b == shown.height());
        verifyRegion(src, view, QRect(QPoint(l, t), QPoint(r - 1, b - 1)), readFile(out));
    }

    // Examples of the snapping rule on 1001 x 601 (partial bands of 9 and 1 pixels).
    void fixupExamples_data()
    {
        QTest::addColumn<int>("samp");
        QTest::addColumn<int>("code");
        QTest::addColumn<QRect>("asked");
        QTest::addColumn<QRect>("snapped"); // left, top, right, bottom as x1, y1, x2, y2
        QTest::newRow("420 upright") << int(TJSAMP_420) << 1 << QRect(QPoint(37, 23), QPoint(900, 500))
                                     << QRect(QPoint(32, 16), QPoint(900, 500));
        // 180: the partial column (1001 % 16 = 9) and row (601 % 16 = 9) lead.
        QTest::newRow("420 180") << int(TJSAMP_420) << 3 << QRect(QPoint(37, 23), QPoint(2000, 2000))
                                 << QRect(QPoint(25, 9), QPoint(1001, 601));
        // 4:2:2 turned by 90: the output's MCU is 8 wide and 16 high; 601 % 8 = 1 leads.
        QTest::newRow("422 90") << int(TJSAMP_422) << 6 << QRect(QPoint(12, 20), QPoint(500, 900))
                                << QRect(QPoint(9, 16), QPoint(500, 900));
        QTest::newRow("inside the band")
            << int(TJSAMP_420) << 3 << QRect(QPoint(0, 0), QPoint(5, 5)) << QRect();
    }
    void fixupExamples()
    {
        QFETCH(int, samp);
        QFETCH(int, code);
        QFETCH(QRect, asked);
        QFETCH(QRect, snapped);
        const QString in = dir + QStringLiteral("/fix.jpg");
        writeFile(in, source(samp, 1).jpeg);
        int l = asked.x(), t = asked.y(), r = asked.right(), b = asked.bottom();
        const bool ok = Metadata().fixupRect(in, l, t, r, b, code);
        QCOMPARE(ok, !snapped.isNull());
        if (ok)
            QCOMPARE(QRect(QPoint(l, t), QPoint(r, b)), snapped);
    }

    void progressiveSource()
    {
        Source src;
        src.jpeg = makeJpeg(333, 211, TJSAMP_420, 8, TJFLAG_PROGRESSIVE);
        src.image = decode(src.jpeg);
        src.planes = JpegCoefficients::read(src.jpeg);
        const QString in = dir + QStringLiteral("/prog.jpg"), out = dir + QStringLiteral("/prog-out.jpg");
        writeFile(in, src.jpeg);
        QVERIFY(Metadata().rotateLossless(in, out, 8));
        const View view{8, 1, src.image.w, src.image.h};
        int l = 0, t = 0, r = view.size().width(), b = view.size().height();
        QVERIFY(Metadata().fixupRect(in, l, t, r, b, 8));
        verifyRegion(src, view, QRect(QPoint(l, t), QPoint(r - 1, b - 1)), readFile(out));
    }

    void sameSourceAndTarget()
    {
        const QString path = dir + QStringLiteral("/same.jpg");
        Source const &src = source(TJSAMP_420, 6);
        writeFile(path, src.jpeg);
        QVERIFY(Metadata().rotateLossless(path, path, 6));
        const Image turned = decode(readFile(path));
        QCOMPARE(QSize(turned.w, turned.h), QSize(592, 1001)); // 601 - 9 band
        QCOMPARE(readExif(readFile(path)).orientation, 1);

        int l = 100, t = 100, r = 300, b = 200;
        QVERIFY(Metadata().cropLossless(path, path, l, t, r, b, 1));
        const Image cut = decode(readFile(path));
        QCOMPARE(QSize(cut.w, cut.h), QSize(r - l, b - t));
        QCOMPARE(QDir(dir).entryList({"same*"}, QDir::Files), QStringList{"same.jpg"});
    }

    // A failing call writes nothing: the source keeps every byte and no stray file remains.
    void failureLeavesSource_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"empty rect", "outside", "not a jpeg", "truncated", "missing folder"})
            QTest::newRow(k) << QString(k);
    }
    void failureLeavesSource()
    {
        QFETCH(QString, kind);
        const QString sub = TestSupport::makeTempDir(QStringLiteral("fail"));
        const QString path = sub + QStringLiteral("/photo.jpg");
        QByteArray bytes = source(TJSAMP_422, 6).jpeg;
        if (kind == "not a jpeg")
            bytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, 'x');
        if (kind == "truncated")
            bytes.truncate(bytes.size() / 2);
        writeFile(path, bytes);
        const QString target = kind == "missing folder" ? sub + QStringLiteral("/no/such/out.jpg") : path;
        int l = 50, t = 50, r = kind == "empty rect" ? 50 : 300, b = 300;
        if (kind == "outside")
            l = 3000, r = 3100;
        const bool ok = kind == "truncated" || kind == "not a jpeg"
                            ? Metadata().rotateLossless(path, target, 6)
                            : Metadata().cropLossless(path, target, l, t, r, b, 1);
        QVERIFY(!ok);
        QCOMPARE(readFile(path), bytes);
        QCOMPARE(QDir(sub).entryList(QDir::Files), QStringList{"photo.jpg"});
    }

    void rebuildExif_data()
    {
        QTest::addColumn<int>("thumbW");
        QTest::addColumn<int>("thumbH");
        QTest::addColumn<bool>("noise");
        QTest::newRow("thumbnail") << 256 << 170 << false;
        QTest::newRow("no thumbnail") << 0 << 0 << false;
        // Too large for the segment at full quality.
        QTest::newRow("noisy thumbnail") << 256 << 256 << true;
    }
    void rebuildExif()
    {
        QFETCH(int, thumbW);
        QFETCH(int, thumbH);
        QFETCH(bool, noise);
        const QByteArray raw = exifBlock(6, 1001, 601);
        std::unique_ptr<FIBITMAP, decltype(&FreeImage_Unload)> thumb(
            thumbW ? FreeImage_Allocate(thumbW, thumbH, 32) : nullptr, FreeImage_Unload);
        if (thumb) {
            srand(7);
            for (int y = 0; y < thumbH; ++y) {
                BYTE *line = FreeImage_GetScanLine(thumb.get(), y);
                for (int i = 0; i < thumbW * 4; ++i)
                    line[i] = BYTE(noise ? rand() : (i + y));
            }
        }
        const ExifBlock in{reinterpret_cast<uchar *>(const_cast<char *>(raw.constData())),
                           quint32(raw.size())};
        const ExifBlock out = Metadata().rebuildExif(in, 300, 200, thumb.get());
        QVERIFY(out.data);
        QVERIFY(out.size <= 65533);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(out.data), 6), QByteArray("Exif\0\0", 6));
        const ExifRead exif = readExif(out.data, out.size);
        std::free(out.data);
        QCOMPARE(exif.orientation, 1);
        QCOMPARE(exif.pixelX, 300L);
        QCOMPARE(exif.pixelY, 200L);
        if (!thumbW) {
            QVERIFY(exif.thumbnail.isEmpty()); // the old one showed the old picture
        } else if (!noise) {
            const Image t = decode(exif.thumbnail);
            QCOMPARE(QSize(t.w, t.h), QSize(thumbW, thumbH));
            QVERIFY(t.samp != TJSAMP_GRAY);
        }
    }

    void rebuildExifWithoutBlock()
    {
        const ExifBlock none = Metadata().rebuildExif(ExifBlock(), 10, 10, nullptr);
        QVERIFY(!none.data);
        QCOMPARE(none.size, 0u);
        QByteArray junk("Exif\0\0garbage", 13);
        const ExifBlock bad{reinterpret_cast<uchar *>(junk.data()), quint32(junk.size())};
        QVERIFY(!Metadata().rebuildExif(bad, 10, 10, nullptr).data);
    }
};

QTEST_GUILESS_MAIN(TestLossless)
#include "tst_lossless.moc"

// What an uncompressed file's header promises: the files FreeImage writes hold what they promise,
// the same files cut to a third and the header bombs fall far short, and compressed layouts and
// other formats promise nothing.
#include "app/RawLayout.h"
#include "tests/support/HeaderBombs.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QFile>
#include <QtTest/QtTest>
#include <cstring>

namespace {

JpegHeader::ReadAt readerOf(const QByteArray &bytes)
{
    return [bytes](char *to, qint64 at, qint64 count) -> qint64 {
        if (at < 0 || at >= bytes.size())
            return 0;
        const qint64 n = qMin<qint64>(count, bytes.size() - at);
        std::memcpy(to, bytes.constData() + at, size_t(n));
        return n;
    };
}

// The bytes FreeImage writes for a 101 x 37 picture of bpp bits in that format.
QByteArray written(FREE_IMAGE_FORMAT fif, int bpp, int flags = 0)
{
    FIBITMAP *dib = FreeImage_Allocate(101, 37, bpp);
    if (bpp <= 8) { // a grey ramp: the PNM writers take black-to-white pictures only
        const int colors = 1 << bpp;
        for (int i = 0; i < colors; ++i) {
            const BYTE grey = BYTE(i * 255 / (colors - 1));
            FreeImage_GetPalette(dib)[i] = RGBQUAD{grey, grey, grey, 0};
        }
    }
    FIMEMORY *memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(fif, dib, memory, flags);
    BYTE *data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(memory, &data, &size);
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bytes;
}

QByteArray withPsdCompression(QByteArray bytes, quint8 compression)
{
    bytes[26 + 12 + 1] = char(compression); // after the three empty sections' lengths
    return bytes;
}

} // namespace

class TestRawLayout : public QObject
{
    Q_OBJECT

private slots:
    void claim_data();
    void claim();
};

void TestRawLayout::claim_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("promised");
    QTest::addColumn<bool>("farShort");
    // 101 pixels at 24 bits are 303 bytes, padded to 304 in a BMP.
    const QByteArray bmp = written(FIF_BMP, 24);
    const QByteArray tga = written(FIF_TARGA, 24);
    const QByteArray ppm = written(FIF_PPM, 24, PNM_SAVE_RAW);
    const QByteArray pgm = written(FIF_PGM, 8, PNM_SAVE_RAW);
    const QByteArray pbm = written(FIF_PBM, 1, PNM_SAVE_RAW);
    QTest::newRow("a BMP FreeImage wrote holds its rows")
        << int(FIF_BMP) << bmp << quint64(304 * 37) << false;
    QTest::newRow("that BMP cut to a third falls far short")
        << int(FIF_BMP) << bmp.left(bmp.size() / 3) << quint64(304 * 37) << true;
    QTest::newRow("a TGA FreeImage wrote holds its pixels")
        << int(FIF_TARGA) << tga << quint64(303 * 37) << false;
    QTest::newRow("that TGA cut to a third falls far short")
        << int(FIF_TARGA) << tga.left(tga.size() / 3) << quint64(303 * 37) << true;
    QTest::newRow("a binary PPM holds its samples") << int(FIF_PPMRAW) << ppm << quint64(303 * 37) << false;
    QTest::newRow("a binary PGM holds its samples") << int(FIF_PGMRAW) << pgm << quint64(101 * 37) << false;
    QTest::newRow("a binary PBM holds its bits") << int(FIF_PBMRAW) << pbm << quint64(13 * 37) << false;
    QTest::newRow("a PPM header with comments is read past them")
        << int(FIF_PPMRAW) << QByteArray("P6 # a comment\n# another\n 4 2\n255\n") + QByteArray(24, 'x')
        << quint64(24) << false;
    QTest::newRow("a 16-bit PGM takes two bytes a sample")
        << int(FIF_PGMRAW) << QByteArray("P5\n4 2\n65535\n") + QByteArray(4, 'x') << quint64(16) << true;
    QTest::newRow("a text PGM takes a character a sample at least")
        << int(FIF_PGM) << QByteArray("P2\n100 100\n255\n0 0 0\n") << quint64(10000) << true;
    QTest::newRow("a BMP bomb claiming 65535 x 65535")
        << int(FIF_BMP) << HeaderBombs::bmp(65535, 65535) << quint64(196608) * 65535 << true;
    QTest::newRow("a top-down BMP bomb claiming 30000 x -30000")
        << int(FIF_BMP) << HeaderBombs::bmp(30000, quint32(-30000)) << quint64(90000) * 30000 << true;
    QTest::newRow("a TGA bomb claiming 65535 x 65535")
        << int(FIF_TARGA) << HeaderBombs::tga(65535, 65535) << quint64(65535) * 65535 * 3 << true;
    QTest::newRow("a raw PSD bomb claiming 30000 x 30000")
        << int(FIF_PSD) << HeaderBombs::psd(30000, 30000) << quint64(30000) * 30000 * 3 << true;
    QTest::newRow("an RLE PSD bomb lacks even its table of row lengths")
        << int(FIF_PSD) << withPsdCompression(HeaderBombs::psd(30000, 30000), 1) << quint64(30000) * 3 * 2
        << true;
    QTest::newRow("a ZIP PSD promises nothing")
        << int(FIF_PSD) << withPsdCompression(HeaderBombs::psd(30000, 30000), 2) << quint64(0) << false;
    QByteArray rle = HeaderBombs::bmp(65535, 65535);
    rle[30] = 1; // BI_RLE8
    QTest::newRow("an RLE BMP promises nothing") << int(FIF_BMP) << rle << quint64(0) << false;
    QTest::newRow("a PNG promises nothing")
        << int(FIF_PNG) << HeaderBombs::png(65535, 65535) << quint64(0) << false;
    QTest::newRow("a JPEG promises nothing")
        << int(FIF_JPEG) << HeaderBombs::uniformJpeg(64, 64) << quint64(0) << false;
    QTest::newRow("a few bytes that are no BMP promise nothing")
        << int(FIF_BMP) << QByteArray("BM") << quint64(0) << false;
}

void TestRawLayout::claim()
{
    QFETCH(int, format);
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, promised);
    QFETCH(bool, farShort);
    QVERIFY(!bytes.isEmpty());
    const RawLayout::Claim claim = RawLayout::claim(FREE_IMAGE_FORMAT(format), readerOf(bytes), bytes.size());
    QCOMPARE(claim.bytes, promised);
    QCOMPARE(RawLayout::farShort(claim, bytes.size()), farShort);
}

QTEST_GUILESS_MAIN(TestRawLayout)
#include "tst_rawlayout.moc"

// The quick header of a progressive JPEG: the same header as the whole file gives, from a few
// bytes; every other file reads its header as it is. Its DC scans: the same picture reduced to
// 1/8 as the whole file gives, from a fraction of the bytes.
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "app/JpegHeader.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QtTest/QtTest>

namespace {

// Reads from bytes, adding up in read (when given) how many it handed out.
JpegHeader::ReadAt readerOf(const QByteArray &bytes, qint64 *read = nullptr)
{
    return [&bytes, read](char *to, qint64 at, qint64 count) {
        const qint64 n = qBound<qint64>(0, bytes.size() - at, count);
        memcpy(to, bytes.constData() + at, size_t(n));
        if (read)
            *read += n;
        return n;
    };
}

QByteArray quickHeaderOf(const QByteArray &bytes)
{
    return JpegHeader::quickHeader(readerOf(bytes), bytes.size());
}

// A decode of the bytes, without the FreeImage layer.
FImage plainLoad(QByteArray bytes, int flags)
{
    FIMEMORY *memory = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(bytes.data()), DWORD(bytes.size()));
    FImage image(FreeImage_LoadFromMemory(FIF_JPEG, memory, flags));
    FreeImage_CloseMemory(memory);
    return image;
}

// A header read of the bytes, without the FreeImage layer.
FImage plainHeader(QByteArray bytes)
{
    FIMEMORY *memory = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(bytes.data()), DWORD(bytes.size()));
    FImage header(FreeImage_LoadFromMemory(FIF_JPEG, memory, FIF_LOAD_NOPIXELS));
    FreeImage_CloseMemory(memory);
    return header;
}

} // namespace

class TestJpegHeader : public QObject
{
    Q_OBJECT

private slots:
    void quickHeader_data();
    void quickHeader();
    void headerReadsThroughTheLayer();
    void dcScans_data();
    void dcScans();
};

void TestJpegHeader::quickHeader_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("cutAt"); // 0: the whole file
    QTest::addColumn<bool>("quick");
    QTest::newRow("a progressive JPEG has a quick header") << int(JPEG_PROGRESSIVE) << -1 << 0 << true;
    QTest::newRow("a progressive JPEG keeps its EXIF block") << int(JPEG_PROGRESSIVE) << 6 << 0 << true;
    QTest::newRow("a baseline JPEG reads its header as it is") << 0 << 6 << 0 << false;
    QTest::newRow("a file cut inside its markers reads as it is")
        << int(JPEG_PROGRESSIVE) << 6 << 40 << false;
}

void TestJpegHeader::quickHeader()
{
    QFETCH(int, flags);
    QFETCH(int, orientation);
    QFETCH(int, cutAt);
    QFETCH(bool, quick);
    const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("a.jpg"));
    QVERIFY(ExifJpeg::write(path, TestSupport::makeNoise(900, 600, 24, 3).release(), orientation, flags));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    if (cutAt > 0)
        bytes.truncate(cutAt);

    const QByteArray header = quickHeaderOf(bytes);
    QCOMPARE(!header.isEmpty(), quick);
    if (!quick)
        return;
    QVERIFY(header.size() < bytes.size() / 10);
    const FImage whole = plainHeader(bytes);
    const FImage cut = plainHeader(header);
    QVERIFY(!whole.isNull() && !cut.isNull());
    QCOMPARE(cut.width(), whole.width());
    QCOMPARE(cut.height(), whole.height());
    QCOMPARE(FreeImage_GetBPP(cut.bitmap()), FreeImage_GetBPP(whole.bitmap()));
    QCOMPARE(FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, cut.bitmap()),
             FreeImage_GetMetadataCount(FIMD_EXIF_MAIN, whole.bitmap()));
}

// The layer's header read of a progressive file: its size, quietly.
void TestJpegHeader::headerReadsThroughTheLayer()
{
    const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("p.jpg"));
    QVERIFY(ExifJpeg::write(path, TestSupport::makeNoise(900, 600, 24, 3).release(), 6, JPEG_PROGRESSIVE));
    int messages = 0;
    FreeImageCB cb;
    cb.user = &messages;
    cb.message = [](void *user, const char *, int, int) { ++*static_cast<int *>(user); };
    const FImage header(FreeImage_LoadCBU(FIF_JPEG, path, &cb, FIF_LOAD_NOPIXELS));
    QVERIFY(!header.isNull());
    QCOMPARE(header.width(), 900u);
    QCOMPARE(header.height(), 600u);
    QCOMPARE(messages, 0);
    const FImage pixels(FreeImage_LoadCBU(FIF_JPEG, path, &cb, 0));
    QVERIFY(!pixels.isNull() && FreeImage_HasPixels(pixels.bitmap()));
    QCOMPARE(messages, 0);
}

void TestJpegHeader::dcScans_data()
{
    QTest::addColumn<int>("saveFlags");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("sizeHint");
    QTest::addColumn<int>("cutAt"); // 0: the whole file
    QTest::addColumn<bool>("dcOnly");
    const int progressive = JPEG_PROGRESSIVE | JPEG_QUALITYSUPERB;
    // 900 x 600: 1/8 for a hint up to 112.
    QTest::newRow("4:4:4 reduced to 1/8") << (progressive | JPEG_SUBSAMPLING_444) << 24 << 112 << 0 << true;
    QTest::newRow("4:2:2 reduced to 1/8") << (progressive | JPEG_SUBSAMPLING_422) << 24 << 100 << 0 << true;
    QTest::newRow("4:2:0 keeps the AC scans of its chroma")
        << (progressive | JPEG_SUBSAMPLING_420) << 24 << 100 << 0 << true;
    QTest::newRow("grey reduced to 1/8") << progressive << 8 << 50 << 0 << true;
    QTest::newRow("a decode reduced by 4 reads the whole file")
        << (progressive | JPEG_SUBSAMPLING_444) << 24 << 113 << 0 << false;
    QTest::newRow("a baseline file is read as it is") << int(JPEG_SUBSAMPLING_444) << 24 << 100 << 0 << false;
    QTest::newRow("a file cut inside its scans is read as it is")
        << (progressive | JPEG_SUBSAMPLING_444) << 24 << 100 << -1000 << false;
}

// Left-out AC scans change nothing in a decode reduced to 1/8, directly and through the layer
// (the EXIF orientation applied either way).
void TestJpegHeader::dcScans()
{
    QFETCH(int, saveFlags);
    QFETCH(int, bpp);
    QFETCH(int, sizeHint);
    QFETCH(int, cutAt);
    QFETCH(bool, dcOnly);
    const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("a.jpg"));
    TestSupport::Bitmap noise = TestSupport::makeNoise(900, 600, 24, 7);
    FIBITMAP *source = bpp == 8 ? FreeImage_ConvertToGreyscale(noise.get()) : noise.release();
    QVERIFY(ExifJpeg::write(path, source, 6, saveFlags));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    if (cutAt < 0)
        bytes.chop(-cutAt);

    qint64 read = 0;
    const JpegHeader::DcScans scans = JpegHeader::dcScans(readerOf(bytes, &read), bytes.size(), sizeHint);
    QCOMPARE(!scans.bytes.isEmpty(), dcOnly);
    // A file the reader decodes whole is read once, by the reader: here only up to its frame.
    if (cutAt == 0 && !dcOnly)
        QVERIFY2(read < 1024, qPrintable(QString::number(read)));
    if (!dcOnly)
        return;
    QCOMPARE(scans.width, 900u);
    QCOMPARE(scans.height, 600u);
    QVERIFY2(scans.bytes.size() < bytes.size() * 3 / 5, qPrintable(QString::number(scans.bytes.size())));
    const int flags = sizeHint << 16 | JPEG_FAST | JPEG_EXIFROTATE;
    const FImage whole = plainLoad(bytes, flags);
    QVERIFY(!whole.isNull());
    QCOMPARE(whole.width(), 75u); // turned upright
    QCOMPARE(whole.height(), 113u);
    QVERIFY(TestSupport::samePixels(plainLoad(scans.bytes, flags).bitmap(), whole.bitmap()));
    int messages = 0;
    FreeImageCB cb;
    cb.user = &messages;
    cb.message = [](void *user, const char *, int, int) { ++*static_cast<int *>(user); };
    const FImage layered(FreeImage_LoadCBU(FIF_JPEG, path, &cb, flags));
    QVERIFY(TestSupport::samePixels(layered.bitmap(), whole.bitmap()));
    QCOMPARE(messages, 0); // the reader found nothing amiss in the shorter stream
}

QTEST_MAIN(TestJpegHeader)
#include "tst_jpegheader.moc"

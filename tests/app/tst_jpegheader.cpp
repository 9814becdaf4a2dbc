// The quick header of a progressive JPEG: the same header as the whole file gives, from a few
// bytes; every other file reads its header as it is.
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

QByteArray quickHeaderOf(const QByteArray &bytes)
{
    return JpegHeader::quickHeader(
        [&bytes](char *to, qint64 at, qint64 count) {
            const qint64 n = qBound<qint64>(0, bytes.size() - at, count);
            memcpy(to, bytes.constData() + at, size_t(n));
            return n;
        },
        bytes.size());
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

QTEST_MAIN(TestJpegHeader)
#include "tst_jpegheader.moc"

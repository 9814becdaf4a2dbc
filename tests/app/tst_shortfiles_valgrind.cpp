// Files cut short, decoded in-process and every decoded byte written to a file: run under valgrind
// (the label valgrind), a byte a reader never filled shows as a write of uninitialised memory.
// Built without the sanitizers from the FreeImage layer's own sources.
#include "app/FreeImageCB.h"
#include "tests/support/ShortFiles.h"

#include <FreeImage.h>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest/QtTest>

Q_DECLARE_METATYPE(ShortFiles::Fixture)

class TestShortFilesValgrind : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodedBytesAreAllWritten_data();
    void decodedBytesAreAllWritten();

private:
    QTemporaryDir m_dir;
};

void TestShortFilesValgrind::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCOMPARE(qgetenv("LUMO_DECODE_INPROCESS"), QByteArray("1"));
}

void TestShortFilesValgrind::decodedBytesAreAllWritten_data()
{
    QTest::addColumn<ShortFiles::Fixture>("fixture");
    const auto row = [](const char *title, ShortFiles::Fixture fixture) { QTest::newRow(title) << fixture; };
    row("an uncompressed 24-bit TGA cut at 60 percent", {"cut24.tga", FIF_TARGA, 24, 0, 60, 0});
    row("an uncompressed 24-bit TGA cut inside its last row", {"tail24.tga", FIF_TARGA, 24, 0, 99, 0});
    row("a 32-bit TGA cut at 30 percent", {"cut32.tga", FIF_TARGA, 32, 0, 30, 0});
    row("a 32-bit TGA cut inside its last row", {"tail32.tga", FIF_TARGA, 32, 0, 99, 0});
    row("an 8-bit TGA cut inside its colour map", {"cut8.tga", FIF_TARGA, 8, 0, 30, 0});
    row("a run-length TGA cut at 60 percent", {"cutrle.tga", FIF_TARGA, 24, TARGA_SAVE_RLE, 60, 0});
    row("a run-length TGA cut near its end", {"tailrle.tga", FIF_TARGA, 24, TARGA_SAVE_RLE, 99, 0});
    row("a run-length TGA without the closing footer",
        {"oldrle.tga", FIF_TARGA, 24, TARGA_SAVE_RLE, 100, 26});
    // Two more readers seen to hand on bytes of their own buffers the file never filled.
    row("a Radiance HDR cut near its end", {"tail.hdr", FIF_HDR, 96, 0, 99, 0});
    row("an OpenEXR cut at 60 percent", {"cut.exr", FIF_EXR, 96, 0, 60, 0});
}

void TestShortFilesValgrind::decodedBytesAreAllWritten()
{
    QFETCH(ShortFiles::Fixture, fixture);
    const QString path = ShortFiles::write(m_dir.path(), fixture);
    QVERIFY(!path.isEmpty());
    FIBITMAP *dib = FreeImage_LoadCBU(fixture.format, path, nullptr, 0);
    if (!dib)
        return; // refused as truncated: nothing to show
    QFile out(m_dir.filePath("pixels.raw"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y)
        out.write(reinterpret_cast<const char *>(FreeImage_GetScanLine(dib, int(y))), FreeImage_GetLine(dib));
    if (const RGBQUAD *palette = FreeImage_GetPalette(dib))
        out.write(reinterpret_cast<const char *>(palette),
                  int(FreeImage_GetColorsUsed(dib) * sizeof(RGBQUAD)));
    QVERIFY(out.flush());
    FreeImage_Unload(dib);
}

QTEST_GUILESS_MAIN(TestShortFilesValgrind)
#include "tst_shortfiles_valgrind.moc"

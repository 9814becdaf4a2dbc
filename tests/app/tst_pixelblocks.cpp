// Bitmaps around pixel memory of our own: only FreeImage's standard layouts are made, the whole
// block is usable, and FreeImage_Unload frees it (the leak checker of the test build watches)
// while bitmaps FreeImage made itself unload as before; a picture allocated so is FreeImage's own
// but for where its pixels lie.
#include "app/PixelBlocks.h"

#include <FreeImage.h>
#include <QtTest/QtTest>
#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

class TestPixelBlocks : public QObject
{
    Q_OBJECT

private slots:
    void makesOnlyStandardLayouts_data();
    void makesOnlyStandardLayouts();
    void blockIsWholeAndFreedOnUnload();
    void newBlocksStartZeroed_data();
    void newBlocksStartZeroed();
    void ownBitmapsUnloadAsBefore();
    void allocatesFreeImagesBitmap_data();
    void allocatesFreeImagesBitmap();
    void warmBlocksComeFromOneRegion();
    void warmBlocksMadeAtOnceDoNotOverlap();
};

namespace {

constexpr quintptr HugePage = quintptr(2) << 20;

// A 24-bit picture of 1500 x 1100: 4.95 MB of pixels, a block of three huge pages.
constexpr int PhotoWidth = 1500, PhotoHeight = 1100;
constexpr unsigned PhotoPitch = PhotoWidth * 3;
constexpr size_t PhotoBytes = size_t(PhotoPitch) * PhotoHeight;

FIBITMAP *makePhoto()
{
    return PixelBlocks::make(FIT_BITMAP, PhotoWidth, PhotoHeight, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                             FI_RGBA_BLUE_MASK, PhotoPitch);
}

quintptr at(FIBITMAP *dib)
{
    return reinterpret_cast<quintptr>(FreeImage_GetBits(dib));
}

bool allZero(FIBITMAP *dib, size_t bytes)
{
    const BYTE *bits = FreeImage_GetBits(dib);
    return std::all_of(bits, bits + bytes, [](BYTE b) { return b == 0; });
}

} // namespace

void TestPixelBlocks::makesOnlyStandardLayouts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("pitchChange");
    QTest::addColumn<bool>("made");
    QTest::newRow("24-bit rows padded to four bytes") << int(FIT_BITMAP) << 7 << 24 << 0 << true;
    QTest::newRow("8-bit with a palette") << int(FIT_BITMAP) << 5 << 8 << 0 << true;
    QTest::newRow("1-bit") << int(FIT_BITMAP) << 33 << 1 << 0 << true;
    QTest::newRow("16-bit RGB") << int(FIT_RGB16) << 9 << 48 << 0 << true;
    QTest::newRow("float RGBA") << int(FIT_RGBAF) << 3 << 128 << 0 << true;
    QTest::newRow("a pitch short of a row") << int(FIT_BITMAP) << 7 << 24 << -4 << false;
    QTest::newRow("a pitch wider than FreeImage's") << int(FIT_BITMAP) << 7 << 24 << 4 << false;
    QTest::newRow("a depth FreeImage has no layout for") << int(FIT_BITMAP) << 7 << 3 << 0 << false;
    QTest::newRow("a depth that does not match the type") << int(FIT_RGB16) << 9 << 24 << 0 << false;
    QTest::newRow("no width") << int(FIT_BITMAP) << 0 << 24 << 0 << false;
    QTest::newRow("a width past any picture") << int(FIT_BITMAP) << (1 << 21) << 24 << 0 << false;
}

void TestPixelBlocks::makesOnlyStandardLayouts()
{
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(int, bpp);
    QFETCH(int, pitchChange);
    QFETCH(bool, made);
    const unsigned line = unsigned((qint64(width) * bpp + 7) / 8);
    const unsigned pitch = unsigned(int((line + 3) & ~3u) + pitchChange);
    FIBITMAP *dib = PixelBlocks::make(FREE_IMAGE_TYPE(type), width, 4, bpp, 0, 0, 0, pitch);
    QCOMPARE(dib != nullptr, made);
    if (!dib)
        return;
    QCOMPARE(FreeImage_GetPitch(dib), pitch);
    QCOMPARE(int(FreeImage_GetImageType(dib)), type);
    QCOMPARE(FreeImage_GetBPP(dib), unsigned(bpp));
    std::memset(FreeImage_GetBits(dib), 0x5a, size_t(pitch) * 4);
    FreeImage_Unload(dib);
}

void TestPixelBlocks::blockIsWholeAndFreedOnUnload()
{
    // Past a huge page, so the block is the aligned kind; every byte is written and read back.
    const int width = 1500, height = 1100;
    const unsigned pitch = (unsigned(width) * 3 + 3) & ~3u;
    for (int round = 0; round < 3; ++round) {
        FIBITMAP *dib = PixelBlocks::make(FIT_BITMAP, width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                          FI_RGBA_BLUE_MASK, pitch);
        QVERIFY(dib);
        BYTE *bits = FreeImage_GetBits(dib);
        std::memset(bits, round + 1, size_t(pitch) * height);
        QCOMPARE(int(bits[size_t(pitch) * height - 1]), round + 1);
        FIBITMAP *copy = FreeImage_Clone(dib);
        QVERIFY(copy);
        FreeImage_Unload(dib);
        QCOMPARE(int(FreeImage_GetScanLine(copy, height - 1)[0]), round + 1);
        FreeImage_Unload(copy);
    }
}

void TestPixelBlocks::newBlocksStartZeroed_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("a block from the heap") << 40 << 30;
    QTest::newRow("a block of huge pages") << 1500 << 1100;
}

void TestPixelBlocks::newBlocksStartZeroed()
{
    // The second block is likely the first one's memory again, full of the first picture.
    QFETCH(int, width);
    QFETCH(int, height);
    const unsigned pitch = (unsigned(width) * 3 + 3) & ~3u;
    const size_t bytes = size_t(pitch) * size_t(height);
    for (int round = 0; round < 2; ++round) {
        FIBITMAP *dib = PixelBlocks::make(FIT_BITMAP, width, height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                          FI_RGBA_BLUE_MASK, pitch);
        QVERIFY(dib);
        const BYTE *bits = FreeImage_GetBits(dib);
        QVERIFY2(std::all_of(bits, bits + bytes, [](BYTE b) { return b == 0; }),
                 qPrintable(QString::number(round)));
        std::memset(FreeImage_GetBits(dib), 0xa5, bytes);
        FreeImage_Unload(dib);
    }
}

void TestPixelBlocks::ownBitmapsUnloadAsBefore()
{
    FIBITMAP *ours = PixelBlocks::make(FIT_BITMAP, 8, 8, 32, 0, 0, 0, 32);
    FIBITMAP *theirs = FreeImage_Allocate(8, 8, 32);
    QVERIFY(ours && theirs);
    FreeImage_Unload(theirs);
    FreeImage_Unload(ours);
    FreeImage_Unload(nullptr);
}

void TestPixelBlocks::allocatesFreeImagesBitmap_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("bpp");
    QTest::addColumn<bool>("hugePages");
    QTest::newRow("a small 24-bit picture stays FreeImage's") << int(FIT_BITMAP) << 40 << 30 << 24 << false;
    QTest::newRow("a 24-bit photo of odd width") << int(FIT_BITMAP) << 1615 << 1077 << 24 << true;
    QTest::newRow("32-bit") << int(FIT_BITMAP) << 1024 << 1024 << 32 << true;
    QTest::newRow("8-bit with its grey palette") << int(FIT_BITMAP) << 2049 << 1100 << 8 << true;
    QTest::newRow("16-bit RGB") << int(FIT_RGB16) << 700 << 600 << 48 << true;
    QTest::newRow("just under a huge page") << int(FIT_BITMAP) << 1024 << 511 << 32 << false;
}

void TestPixelBlocks::allocatesFreeImagesBitmap()
{
    // Every reader of the bitmap sees what FreeImage_AllocateT would have made.
    QFETCH(int, type);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, bpp);
    QFETCH(bool, hugePages);
    const FREE_IMAGE_TYPE t = FREE_IMAGE_TYPE(type);
    const unsigned red = bpp == 24 ? FI_RGBA_RED_MASK : 0;
    const unsigned green = bpp == 24 ? FI_RGBA_GREEN_MASK : 0;
    const unsigned blue = bpp == 24 ? FI_RGBA_BLUE_MASK : 0;
    FIBITMAP *ours = PixelBlocks::allocate(t, width, height, bpp, red, green, blue);
    FIBITMAP *theirs = FreeImage_AllocateT(t, width, height, bpp, red, green, blue);
    QVERIFY(ours && theirs);
    QCOMPARE(int(FreeImage_GetImageType(ours)), type);
    QCOMPARE(FreeImage_GetWidth(ours), FreeImage_GetWidth(theirs));
    QCOMPARE(FreeImage_GetHeight(ours), FreeImage_GetHeight(theirs));
    QCOMPARE(FreeImage_GetBPP(ours), FreeImage_GetBPP(theirs));
    QCOMPARE(FreeImage_GetPitch(ours), FreeImage_GetPitch(theirs));
    QCOMPARE(int(FreeImage_GetColorType(ours)), int(FreeImage_GetColorType(theirs)));
    QCOMPARE(FreeImage_GetRedMask(ours), FreeImage_GetRedMask(theirs));
    QCOMPARE(FreeImage_GetBlueMask(ours), FreeImage_GetBlueMask(theirs));
    QCOMPARE(FreeImage_GetColorsUsed(ours), FreeImage_GetColorsUsed(theirs));
    const unsigned colours = FreeImage_GetColorsUsed(ours);
    if (colours)
        QVERIFY(std::memcmp(FreeImage_GetPalette(ours), FreeImage_GetPalette(theirs),
                            colours * sizeof(RGBQUAD)) == 0);
    const BYTE *bits = FreeImage_GetBits(ours);
    const size_t bytes = size_t(FreeImage_GetPitch(ours)) * size_t(height);
    QVERIFY(std::all_of(bits, bits + bytes, [](BYTE b) { return b == 0; }));
    // A block of huge pages starts on one.
    QCOMPARE(reinterpret_cast<quintptr>(bits) % (quintptr(2) << 20) == 0, hugePages);
    FreeImage_Unload(theirs);
    FreeImage_Unload(ours);
}

// Warmed for the photo: three times its bytes, eight huge pages. Blocks follow each other from
// the region's front, zeroed and whole, until one needs more than is left; that one comes from
// elsewhere and the rest still serves a smaller one. Every block is freed on unload.
void TestPixelBlocks::warmBlocksComeFromOneRegion()
{
    PixelBlocks::warmForPicture(PhotoBytes);
    FIBITMAP *first = makePhoto();
    FIBITMAP *second = makePhoto();
    FIBITMAP *beyond = makePhoto();
    // 1024 x 512 at 32 bits: one huge page exactly.
    FIBITMAP *small = PixelBlocks::make(FIT_BITMAP, 1024, 512, 32, 0, 0, 0, 4096);
    QVERIFY(first && second && beyond && small);
    QCOMPARE(at(first) % HugePage, quintptr(0));
    QCOMPARE(at(second), at(first) + 3 * HugePage);
    QVERIFY(at(beyond) != at(second) + 3 * HugePage);
    QCOMPARE(at(small), at(second) + 3 * HugePage);
    for (FIBITMAP *dib : {first, second, beyond}) {
        QVERIFY(allZero(dib, PhotoBytes));
        std::memset(FreeImage_GetBits(dib), 0x5a, PhotoBytes);
    }
    QVERIFY(allZero(small, HugePage));
    std::memset(FreeImage_GetBits(small), 0x5a, HugePage);
    // The first block's pages are not the second's.
    QCOMPARE(int(FreeImage_GetBits(second)[0]), 0x5a);
    for (FIBITMAP *dib : {first, second, beyond, small})
        FreeImage_Unload(dib);
    // A picture below a huge page warms nothing, and takes nothing of what is left; a header's
    // size too large to hold warms no more than any large picture.
    PixelBlocks::warmForPicture(HugePage - 1);
    FIBITMAP *after = makePhoto();
    QVERIFY(after);
    QVERIFY(allZero(after, PhotoBytes));
    FreeImage_Unload(after);
    PixelBlocks::warmForPicture(~size_t(0) / 3 + 1); // three times it wraps to 2 bytes
    FIBITMAP *huge = makePhoto();
    FIBITMAP *next = makePhoto();
    QVERIFY(huge && next);
    QCOMPARE(at(next), at(huge) + 3 * HugePage);
    FreeImage_Unload(next);
    FreeImage_Unload(huge);
}

// Blocks made on eight threads at once from one region each get pages of their own.
void TestPixelBlocks::warmBlocksMadeAtOnceDoNotOverlap()
{
    PixelBlocks::warmForPicture(size_t(16) << 20); // 48 MB: eight photos' blocks
    std::vector<FIBITMAP *> made(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < made.size(); ++i) {
        threads.emplace_back([&made, i] {
            made[i] = makePhoto();
            if (made[i])
                std::memset(FreeImage_GetBits(made[i]), int(i + 1), PhotoBytes);
        });
    }
    for (std::thread &t : threads)
        t.join();
    for (size_t i = 0; i < made.size(); ++i) {
        QVERIFY(made[i]);
        const BYTE *bits = FreeImage_GetBits(made[i]);
        QVERIFY2(std::all_of(bits, bits + PhotoBytes, [i](BYTE b) { return b == BYTE(i + 1); }),
                 qPrintable(QString::number(i)));
    }
    for (FIBITMAP *dib : made)
        FreeImage_Unload(dib);
}

QTEST_GUILESS_MAIN(TestPixelBlocks)
#include "tst_pixelblocks.moc"

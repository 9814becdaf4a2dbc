#pragma once
// Pictures cut short, for the tests of what the FreeImage layer makes of readers that run out of
// data: each is encoded whole by FreeImage, then cut. Header only, over FreeImage and Qt Core
// alone, so that the run under valgrind, which links no test library, can use it too.
#include <FreeImage.h>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

namespace ShortFiles {

struct Fixture
{
    const char *name; // file name
    FREE_IMAGE_FORMAT format;
    int bpp;
    int flags;    // the encoder's
    int percent;  // of the whole file kept
    int dropTail; // bytes dropped from the end of the whole file first (a TGA's 26-byte footer)
};

// A 37 x 29 pattern at bpp bits (96: float RGB), with a grey ramp for palettes, encoded as
// format; empty when the encoder refuses.
inline QByteArray encode(FREE_IMAGE_FORMAT format, int bpp, int flags)
{
    FIBITMAP *dib = bpp == 96 ? FreeImage_AllocateT(FIT_RGBF, 37, 29) : FreeImage_Allocate(37, 29, bpp);
    if (!dib)
        return QByteArray();
    if (RGBQUAD *palette = FreeImage_GetPalette(dib)) {
        for (unsigned i = 0; i < FreeImage_GetColorsUsed(dib); ++i)
            palette[i] = {BYTE(255 - i), BYTE(i), BYTE(i / 2), 0};
    }
    for (unsigned y = 0; y < FreeImage_GetHeight(dib); ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, int(y));
        for (unsigned i = 0; i < FreeImage_GetLine(dib); ++i)
            row[i] = BYTE(i * 7 + y * 13);
    }
    QByteArray bytes;
    FIMEMORY *memory = FreeImage_OpenMemory();
    if (FreeImage_SaveToMemory(format, dib, memory, flags)) {
        BYTE *data = nullptr;
        DWORD size = 0;
        if (FreeImage_AcquireMemory(memory, &data, &size))
            bytes = QByteArray(reinterpret_cast<const char *>(data), int(size));
    }
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bytes;
}

// Writes the fixture into folder; its path, or empty when it could not be made.
inline QString write(const QString &folder, const Fixture &fixture)
{
    QByteArray bytes = encode(fixture.format, fixture.bpp, fixture.flags);
    if (bytes.size() <= fixture.dropTail)
        return QString();
    bytes.chop(fixture.dropTail);
    bytes.truncate(int(qint64(bytes.size()) * fixture.percent / 100));
    const QString path = QDir(folder).filePath(QString::fromLatin1(fixture.name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

} // namespace ShortFiles

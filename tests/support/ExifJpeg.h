#pragma once
// Writes a JPEG whose EXIF block holds one Orientation tag, for the tests of the size estimate,
// of applying the orientation and of pictures shown turned.
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QFile>
#include <QtEndian>

namespace ExifJpeg {

// A TIFF structure with IFD0 = { Orientation (SHORT) = orientation }, little-endian ("II") or
// big-endian ("MM").
inline QByteArray app1(int orientation, bool bigEndian = false)
{
    QByteArray tiff(bigEndian ? "MM\0*" : "II*\0", 4);
    auto put16 = [&tiff, bigEndian](quint16 v) {
        if (bigEndian)
            tiff.append(char(v >> 8)).append(char(v & 0xff));
        else
            tiff.append(char(v & 0xff)).append(char(v >> 8));
    };
    auto put32 = [&](quint32 v) {
        put16(quint16(bigEndian ? v >> 16 : v & 0xffff));
        put16(quint16(bigEndian ? v & 0xffff : v >> 16));
    };
    put32(8);      // IFD0 offset
    put16(1);      // one entry
    put16(0x0112); // Orientation
    put16(3);      // SHORT
    put32(1);      // count
    put16(quint16(orientation));
    put16(0); // value padding
    put32(0); // no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    const quint16 length = quint16(payload.size() + 2);
    segment.append(char(length >> 8)).append(char(length & 0xff));
    return segment + payload;
}

// Writes dib (released here) with the JPEG save flags. A negative orientation writes no EXIF
// block; 0 and values above 8 are written as they are.
inline bool write(const QString &path, FIBITMAP *dib, int orientation, int flags, bool bigEndian = false)
{
    FIMEMORY *mem = FreeImage_OpenMemory();
    const bool saved = dib && FreeImage_SaveToMemory(FIF_JPEG, dib, mem, flags);
    FreeImage_Unload(dib);
    BYTE *data = nullptr;
    DWORD size = 0;
    FreeImage_AcquireMemory(mem, &data, &size);
    QByteArray jpeg(reinterpret_cast<const char *>(data), int(size));
    FreeImage_CloseMemory(mem);
    if (!saved || jpeg.size() < 2)
        return false;
    if (orientation >= 0)
        jpeg.insert(2, app1(orientation, bigEndian)); // right after SOI
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size();
}

// A gradient of the given size.
inline bool write(const QString &path, int width, int height, int orientation, bool bigEndian = false)
{
    return write(path, TestSupport::makeGradient(width, height, 24), orientation, JPEG_QUALITYGOOD,
                 bigEndian);
}

} // namespace ExifJpeg

#pragma once
// Tiny files whose headers claim huge pictures, for the tests of the pixel budget: each is a few
// dozen bytes on disk and many gigabytes once decoded. Header only: for tests that link
// lumo_core.
#include "app/PixelBudget.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QVector>
#include <QtEndian>

namespace HeaderBombs {

struct Bomb
{
    const char *name; // file name, its extension the format
    quint32 width;
    quint32 height;
};

inline void putLE(QByteArray &out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xff));
}

inline void putBE(QByteArray &out, quint32 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

inline quint32 crc32(const QByteArray &data)
{
    quint32 crc = 0xffffffffu;
    for (char c : data) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
    }
    return ~crc;
}

inline QByteArray bitmapInfo(quint32 width, quint32 height, int bpp)
{
    QByteArray out;
    putLE(out, 40, 4);
    putLE(out, width, 4);
    putLE(out, height, 4);
    putLE(out, 1, 2);
    putLE(out, quint32(bpp), 2);
    out.append(QByteArray(24, '\0'));
    return out;
}

inline QByteArray bmp(quint32 width, quint32 height)
{
    QByteArray out("BM");
    putLE(out, 70, 4);
    putLE(out, 0, 4);
    putLE(out, 54, 4);
    out += bitmapInfo(width, height, 24);
    out.append(QByteArray(16, '\x7f'));
    return out;
}

inline QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray out;
    putBE(out, quint32(data.size()), 4);
    const QByteArray body = QByteArray(type) + data;
    out += body;
    putBE(out, crc32(body), 4);
    return out;
}

inline QByteArray png(quint32 width, quint32 height)
{
    QByteArray header;
    putBE(header, width, 4);
    putBE(header, height, 4);
    header.append("\x08\x02\x00\x00\x00", 5); // 8-bit RGB
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", QByteArray("\x78\x9c\x03\x00", 4)) + pngChunk("IEND", QByteArray());
}

inline QByteArray ppm(quint32 width, quint32 height)
{
    return QStringLiteral("P6\n%1 %2\n255\n").arg(width).arg(height).toLatin1() + QByteArray(32, '\x7f');
}

inline QByteArray tga(quint32 width, quint32 height)
{
    QByteArray out;
    out.append("\x00\x00\x02", 3); // no id, no colour map, true colour
    out.append(QByteArray(9, '\0'));
    putLE(out, width, 2);
    putLE(out, height, 2);
    out.append("\x18\x20", 2); // 24 bits, top-down
    out.append(QByteArray(32, '\x7f'));
    return out;
}

inline QByteArray tiff(quint32 width, quint32 height)
{
    QByteArray out("II*\0", 4);
    putLE(out, 8, 4);
    struct Entry
    {
        quint16 tag;
        quint16 type;
        quint32 value;
    };
    const Entry entries[] = {
        {256, 4, width}, {257, 4, height}, {258, 3, 8},      {259, 3, 1},  {262, 3, 1},
        {273, 4, 200},   {277, 3, 1},      {278, 4, height}, {279, 4, 16},
    };
    putLE(out, quint32(sizeof(entries) / sizeof(entries[0])), 2);
    for (const Entry &e : entries) {
        putLE(out, e.tag, 2);
        putLE(out, e.type, 2);
        putLE(out, 1, 4);
        putLE(out, e.value, 4);
    }
    putLE(out, 0, 4);
    out.append(QByteArray(16, '\x7f'));
    return out;
}

inline QByteArray psd(quint32 width, quint32 height)
{
    QByteArray out("8BPS");
    putBE(out, 1, 2);
    out.append(QByteArray(6, '\0'));
    putBE(out, 3, 2); // channels
    putBE(out, height, 4);
    putBE(out, width, 4);
    putBE(out, 8, 2); // depth
    putBE(out, 3, 2); // RGB
    putBE(out, 0, 4); // colour mode data
    putBE(out, 0, 4); // image resources
    putBE(out, 0, 4); // layers and masks
    putBE(out, 0, 2); // raw
    out.append(QByteArray(16, '\x7f'));
    return out;
}

inline QByteArray ico(quint32 width, quint32 height)
{
    QByteArray out;
    putLE(out, 0, 2);
    putLE(out, 1, 2);
    putLE(out, 1, 2);
    out.append("\x00\x00\x00\x00", 4); // 256 x 256 as listed, 0 colours
    putLE(out, 1, 2);
    putLE(out, 32, 2);
    putLE(out, 48, 4);
    putLE(out, 22, 4);
    out += bitmapInfo(width, height * 2, 32); // the mask doubles the height
    out.append(QByteArray(8, '\x7f'));
    return out;
}

// A real small JPEG whose frame header is patched to claim width x height.
inline QByteArray jpeg(quint32 width, quint32 height)
{
    const QString folder = TestSupport::makeTempDir();
    const QString path = TestSupport::writeImage(folder, QStringLiteral("small.jpg"), 64, 64);
    QByteArray out = TestSupport::readFile(path);
    for (int i = 2; i + 9 < out.size(); ++i) {
        if (quint8(out[i]) == 0xff && (quint8(out[i + 1]) == 0xc0 || quint8(out[i + 1]) == 0xc2)) {
            out[i + 5] = char(height >> 8);
            out[i + 6] = char(height & 0xff);
            out[i + 7] = char(width >> 8);
            out[i + 8] = char(width & 0xff);
            break;
        }
    }
    return out;
}

// A real baseline JPEG of width x height in flat grey, a few bytes a block: one Huffman code of
// one bit for each table, so that every block (DC difference 0, end of block) is two zero bits.
// Large pictures the readers decode in full, written in a moment.
inline QByteArray uniformJpeg(quint32 width, quint32 height)
{
    const auto segment = [](quint8 marker, const QByteArray &body) {
        QByteArray out("\xff", 1);
        out.append(char(marker));
        putBE(out, quint32(body.size() + 2), 2);
        return out + body;
    };
    QByteArray out("\xff\xd8", 2);
    out += segment(0xdb, QByteArray(1, '\0') + QByteArray(64, '\x01'));
    QByteArray frame(1, '\x08');
    putBE(frame, height, 2);
    putBE(frame, width, 2);
    frame.append('\x03');
    for (char id = 1; id <= 3; ++id)
        frame.append(QByteArray(1, id) + QByteArray("\x11\x00", 2));
    out += segment(0xc0, frame);
    const QByteArray oneCode = QByteArray(1, '\x01') + QByteArray(15, '\0') + QByteArray(1, '\0');
    out += segment(0xc4, QByteArray(1, '\x00') + oneCode);
    out += segment(0xc4, QByteArray(1, '\x10') + oneCode);
    out += segment(0xda, QByteArray("\x03\x01\x00\x02\x00\x03\x00\x00\x3f\x00", 10));
    const quint64 bits = quint64((width + 7) / 8) * ((height + 7) / 8) * 3 * 2;
    QByteArray scan(int((bits + 7) / 8), '\0');
    if (const int pad = int(scan.size() * 8 - bits))
        scan[scan.size() - 1] = char((1 << pad) - 1);
    return out + scan + QByteArray("\xff\xd9", 2);
}

// WBMP has no header read: only a decoder process's answer can be measured before it is taken.
inline QByteArray wbmp(quint32 width, quint32 height)
{
    QByteArray out("\0\0", 2);
    for (quint32 value : {width, height}) {
        QByteArray digits;
        digits.prepend(char(value & 0x7f));
        for (value >>= 7; value; value >>= 7)
            digits.prepend(char(0x80 | (value & 0x7f)));
        out += digits;
    }
    out.append(QByteArray(32, '\x55'));
    return out;
}

inline QVector<Bomb> all()
{
    return {
        {"claims.bmp", 65535, 65535}, {"claims.png", 65535, 65535}, {"claims.ppm", 65535, 65535},
        {"claims.tga", 65535, 65535}, {"claims.tif", 65535, 65535}, {"claims.psd", 30000, 30000},
        {"claims.ico", 2, 268435457}, {"claims.jpg", 64250, 64250},
    };
}

inline QByteArray bytesOf(const Bomb &bomb)
{
    const QByteArray name(bomb.name);
    if (name.endsWith(".bmp"))
        return bmp(bomb.width, bomb.height);
    if (name.endsWith(".png"))
        return png(bomb.width, bomb.height);
    if (name.endsWith(".ppm"))
        return ppm(bomb.width, bomb.height);
    if (name.endsWith(".tga"))
        return tga(bomb.width, bomb.height);
    if (name.endsWith(".tif"))
        return tiff(bomb.width, bomb.height);
    if (name.endsWith(".psd"))
        return psd(bomb.width, bomb.height);
    if (name.endsWith(".ico"))
        return ico(bomb.width, bomb.height);
    if (name.endsWith(".wbmp"))
        return wbmp(bomb.width, bomb.height);
    return jpeg(bomb.width, bomb.height);
}

// The message that refuses the bomb at path: an uncompressed layout is far shorter than its
// header promises, any other claims more than the budget.
inline QString refusal(const QString &path, const Bomb &bomb)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix == QLatin1String("bmp") || suffix == QLatin1String("ppm") || suffix == QLatin1String("tga") ||
        suffix == QLatin1String("psd"))
        return QStringLiteral("The file is truncated: %1").arg(path);
    return PixelBudget::tooLargeText(QString::fromLatin1(bomb.name), bomb.width, bomb.height);
}

// Writes the bomb into folder and returns its path.
inline QString write(const QString &folder, const Bomb &bomb)
{
    return TestSupport::writeFile(QDir(folder).filePath(QString::fromLatin1(bomb.name)), bytesOf(bomb));
}

} // namespace HeaderBombs

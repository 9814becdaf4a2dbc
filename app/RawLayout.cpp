#include "app/RawLayout.h"

#include <QByteArray>
#include <cctype>
#include <cstdint>

namespace RawLayout {

namespace {

// Sizes come from hostile headers: products saturate instead of wrapping.
quint64 times(quint64 a, quint64 b)
{
    quint64 product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

quint64 plus(quint64 a, quint64 b)
{
    quint64 sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

// Reads count bytes at offset; fewer when the file ends first.
QByteArray readBytes(const JpegHeader::ReadAt &readAt, quint64 offset, int count)
{
    if (offset > quint64(INT64_MAX))
        return QByteArray();
    QByteArray bytes(count, '\0');
    const qint64 got = readAt(bytes.data(), qint64(offset), count);
    bytes.resize(int(qBound<qint64>(0, got, count)));
    return bytes;
}

quint32 le(const QByteArray &b, int at, int size)
{
    quint32 v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

quint64 be(const QByteArray &b, int at, int size)
{
    quint64 v = 0;
    for (int i = 0; i < size; ++i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}

Claim bmp(const JpegHeader::ReadAt &readAt)
{
    const QByteArray h = readBytes(readAt, 0, 34);
    if (h.size() < 26 || !h.startsWith("BM"))
        return {};
    const quint32 infoSize = le(h, 14, 4);
    quint64 width = 0, height = 0, bpp = 0, compression = 0;
    if (infoSize == 12) { // the OS/2 core header: 16-bit sides, never compressed
        width = le(h, 18, 2);
        height = le(h, 20, 2);
        bpp = le(h, 24, 2);
    } else if (infoSize >= 16 && h.size() >= 34) {
        width = quint64(qAbs(qint64(qint32(le(h, 18, 4)))));
        height = quint64(qAbs(qint64(qint32(le(h, 22, 4))))); // negative: rows top-down
        bpp = le(h, 28, 2);
        compression = infoSize >= 20 ? le(h, 30, 4) : 0;
    } else {
        return {};
    }
    // Plain rows, or rows behind bit-field masks; RLE, JPEG and PNG payloads say nothing here.
    if ((compression != 0 && compression != 3 && compression != 6) || width == 0 || height == 0 || bpp == 0)
        return {};
    const quint64 row = times(plus(times(width, bpp), 31) / 32, 4);
    const quint64 offBits = le(h, 10, 4);
    return {qMax<quint64>(offBits, 14 + quint64(infoSize)), times(row, height)};
}

Claim tga(const JpegHeader::ReadAt &readAt)
{
    const QByteArray h = readBytes(readAt, 0, 18);
    if (h.size() < 18)
        return {};
    const int type = quint8(h[2]);
    if (type != 1 && type != 2 && type != 3) // 9 to 11 are the RLE ones
        return {};
    const quint64 mapBytes = quint8(h[1]) ? quint64(le(h, 5, 2)) * ((quint64(quint8(h[7])) + 7) / 8) : 0;
    const quint64 pixel = (quint64(quint8(h[16])) + 7) / 8;
    return {18 + quint64(quint8(h[0])) + mapBytes, times(times(le(h, 12, 2), le(h, 14, 2)), pixel)};
}

// The whitespace-separated header of a PNM file: magic, width, height and, but for bitmaps,
// the largest sample value; comments run from '#' to the line's end.
Claim pnm(const JpegHeader::ReadAt &readAt)
{
    const QByteArray h = readBytes(readAt, 0, 1024);
    if (h.size() < 3 || h[0] != 'P' || h[1] < '1' || h[1] > '6')
        return {};
    const int kind = h[1] - '0';
    const int fields = kind == 1 || kind == 4 ? 2 : 3;
    quint64 values[3] = {};
    int at = 2;
    for (int field = 0; field < fields; ++field) {
        for (;;) {
            if (at >= h.size())
                return {};
            if (h[at] == '#') {
                while (at < h.size() && h[at] != '\n' && h[at] != '\r')
                    ++at;
            } else if (std::isspace(uchar(h[at]))) {
                ++at;
            } else {
                break;
            }
        }
        if (!std::isdigit(uchar(h[at])))
            return {};
        for (; at < h.size() && std::isdigit(uchar(h[at])); ++at)
            values[field] = qMin<quint64>(plus(times(values[field], 10), quint64(h[at] - '0')), UINT32_MAX);
    }
    const quint64 width = values[0], height = values[1];
    const quint64 sample = values[2] > 255 ? 2 : 1;
    // One whitespace character ends the header of the binary kinds; the text kinds take at
    // least one character a sample.
    const quint64 offset = quint64(at) + 1;
    switch (kind) {
    case 1:
    case 2:
        return {offset, times(width, height)};
    case 3:
        return {offset, times(times(width, height), 3)};
    case 4:
        return {offset, times((width + 7) / 8, height)};
    case 5:
        return {offset, times(times(width, height), sample)};
    default:
        return {offset, times(times(times(width, height), 3), sample)};
    }
}

// The merged picture at the end of a PSD or PSB file, behind three sections whose lengths the
// header gives.
Claim psd(const JpegHeader::ReadAt &readAt, quint64 fileSize)
{
    const QByteArray h = readBytes(readAt, 0, 26);
    if (h.size() < 26 || !h.startsWith("8BPS"))
        return {};
    const quint64 version = be(h, 4, 2);
    if (version != 1 && version != 2)
        return {};
    const quint64 channels = be(h, 12, 2);
    const quint64 height = be(h, 14, 4);
    const quint64 width = be(h, 18, 4);
    const quint64 depth = be(h, 22, 2);
    const quint64 row = depth == 1 ? (width + 7) / 8 : times(width, depth / 8);
    const quint64 raw = times(times(channels, height), row);
    quint64 at = 26;
    for (int section = 0; section < 3 && at < fileSize; ++section) {
        const int lengthBytes = section == 2 && version == 2 ? 8 : 4;
        const QByteArray length = readBytes(readAt, at, lengthBytes);
        if (length.size() < lengthBytes)
            return {at, raw};
        at = plus(plus(at, quint64(lengthBytes)), be(length, 0, lengthBytes));
    }
    const QByteArray compression = readBytes(readAt, at, 2);
    if (compression.size() < 2)
        return {at, raw}; // the sections run past the end: none of the picture is there
    switch (be(compression, 0, 2)) {
    case 0:
        return {at + 2, raw};
    case 1: // RLE: its table of row lengths at least
        return {at + 2, times(times(channels, height), version == 2 ? 4 : 2)};
    default:
        return {};
    }
}

} // namespace

Claim claim(FREE_IMAGE_FORMAT fif, const JpegHeader::ReadAt &readAt, qint64 fileSize)
{
    switch (fif) {
    case FIF_BMP:
        return bmp(readAt);
    case FIF_TARGA:
        return tga(readAt);
    case FIF_PBM:
    case FIF_PBMRAW:
    case FIF_PGM:
    case FIF_PGMRAW:
    case FIF_PPM:
    case FIF_PPMRAW:
        return pnm(readAt);
    case FIF_PSD:
        return psd(readAt, quint64(qMax<qint64>(0, fileSize)));
    default:
        return {};
    }
}

bool farShort(const Claim &claim, qint64 fileSize)
{
    if (claim.bytes == 0)
        return false;
    const quint64 size = quint64(qMax<qint64>(0, fileSize));
    const quint64 present = size > claim.offset ? size - claim.offset : 0;
    return times(present, 2) < claim.bytes;
}

} // namespace RawLayout

#include "plugins/exif/JpegSegments.h"

namespace JpegSegments {
namespace {

const char exifSignature[] = "Exif\0\0";

struct Segment
{
    int start = -1; // offset of the 0xFF marker byte
    int end = -1;   // one past the payload
};

uchar at(QByteArray const &data, int i)
{
    return uchar(data[i]);
}

bool isExif(QByteArray const &jpeg, int payload, int end)
{
    return end - payload >= 6 && jpeg.mid(payload, 6) == QByteArray(exifSignature, 6);
}

// Walks the header segments up to SOS; false for a broken header.
template <class Visit>
bool walk(QByteArray const &jpeg, Visit visit)
{
    const int n = jpeg.size();
    if (n < 4 || at(jpeg, 0) != 0xFF || at(jpeg, 1) != 0xD8)
        return false;
    int pos = 2;
    while (pos < n) {
        if (at(jpeg, pos) != 0xFF)
            return false;
        const int start = pos;
        while (pos < n && at(jpeg, pos) == 0xFF)
            ++pos;
        if (pos >= n)
            return false;
        const uchar marker = at(jpeg, pos++);
        if (marker == 0xDA || marker == 0xD9)
            return true;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (pos + 2 > n)
            return false;
        const int length = (at(jpeg, pos) << 8) | at(jpeg, pos + 1);
        if (length < 2 || pos + length > n)
            return false;
        if (!visit(marker, start, pos + 2, pos + length))
            return true;
        pos += length;
    }
    return false;
}

} // namespace

QByteArray exifPayload(QByteArray const &jpeg)
{
    QByteArray payload;
    walk(jpeg, [&](uchar marker, int, int begin, int end) {
        if (marker == 0xE1 && isExif(jpeg, begin, end)) {
            payload = jpeg.mid(begin, end - begin);
            return false;
        }
        return true;
    });
    return payload;
}

QByteArray withExif(QByteArray const &jpeg, QByteArray const &payload)
{
    if (payload.size() > maxApp1Payload)
        return QByteArray();
    Segment exif;
    int insertAt = 2;
    bool first = true;
    const bool ok = walk(jpeg, [&](uchar marker, int start, int begin, int end) {
        if (first && marker == 0xE0)
            insertAt = end;
        first = false;
        if (marker == 0xE1 && isExif(jpeg, begin, end)) {
            exif = {start, end};
            return false;
        }
        return true;
    });
    if (!ok)
        return QByteArray();
    QByteArray segment;
    if (!payload.isEmpty()) {
        const int length = payload.size() + 2;
        segment.append(char(0xFF)).append(char(0xE1));
        segment.append(char(length >> 8)).append(char(length & 0xFF));
        segment.append(payload);
    }
    QByteArray out = jpeg;
    if (exif.start >= 0)
        out.replace(exif.start, exif.end - exif.start, segment);
    else
        out.insert(insertAt, segment);
    return out;
}

} // namespace JpegSegments

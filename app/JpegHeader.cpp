#include "app/JpegHeader.h"

namespace {

// Markers come in the first megabytes; a file that walks on is read as it is.
constexpr qint64 maxHeaderBytes = 16 * 1024 * 1024;
constexpr int maxSegments = 4096;

bool isProgressiveFrame(unsigned char marker)
{
    return marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
}

} // namespace

QByteArray JpegHeader::quickHeader(const ReadAt &readAt, qint64 fileSize)
{
    unsigned char head[4];
    if (fileSize < 4 || readAt(reinterpret_cast<char *>(head), 0, 2) != 2 || head[0] != 0xff ||
        head[1] != 0xd8)
        return QByteArray();
    qint64 pos = 2;
    qint64 frame = -1;
    unsigned char frameMarker = 0;
    for (int segment = 0; segment < maxSegments && pos + 4 <= qMin(fileSize, maxHeaderBytes); ++segment) {
        if (readAt(reinterpret_cast<char *>(head), pos, 4) != 4 || head[0] != 0xff)
            return QByteArray();
        if (head[1] == 0xff) { // fill byte
            ++pos;
            continue;
        }
        const qint64 length = qint64(head[2]) << 8 | head[3];
        if (length < 2 || head[1] == 0xd8 || head[1] == 0xd9)
            return QByteArray();
        if (isProgressiveFrame(head[1])) {
            frame = pos;
            frameMarker = head[1];
        }
        if (head[1] == 0xda) {
            const qint64 end = pos + 2 + length;
            if (frame < 0 || end > fileSize || end > maxHeaderBytes)
                return QByteArray();
            QByteArray bytes(int(end), Qt::Uninitialized);
            if (readAt(bytes.data(), 0, end) != end)
                return QByteArray();
            // Its sequential kin (the marker before it), so the reader prepares no scans.
            bytes[int(frame + 1)] = char(frameMarker - 1);
            return bytes;
        }
        pos += 2 + length;
    }
    return QByteArray();
}

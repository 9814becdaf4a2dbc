#include "app/JpegHeader.h"

#include <algorithm>
#include <cstring>

namespace {

// Markers come in the first megabytes; a file that walks on is read as it is.
constexpr qint64 maxHeaderBytes = 16 * 1024 * 1024;
constexpr int maxSegments = 4096;

bool isProgressiveFrame(unsigned char marker)
{
    return marker == 0xc2 || marker == 0xc6 || marker == 0xca || marker == 0xce;
}

// Start of frame markers; 0xc4, 0xc8 and 0xcc share the range but are tables.
bool isFrame(unsigned char marker)
{
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// Larger files are decoded as they are rather than copied whole into memory.
constexpr qint64 maxDcFileBytes = 512 * 1024 * 1024;

struct Component
{
    int id = -1;
    int h = 1, v = 1;      // sampling factors
    bool onePixel = false; // decoded at one pixel per block at 1/8
    bool dropped = false;  // an AC scan of it was left out
    bool lowAc = false;    // one of those held a coefficient among the first nine
};

// Huffman-coded bits, MSB first, with a zero stuffed after each 0xff byte.
class BitWriter
{
public:
    explicit BitWriter(QByteArray &out)
        : m_out(out)
    {}
    void put(unsigned value, int count)
    {
        for (int bit = count - 1; bit >= 0; --bit) {
            m_byte = (m_byte << 1) | ((value >> bit) & 1);
            if (++m_bits == 8)
                flush();
        }
    }
    // Pads the last byte with ones, as the standard asks.
    void finish()
    {
        while (m_bits != 0)
            put(1, 1);
    }

private:
    void flush()
    {
        m_out.append(char(m_byte));
        if (m_byte == 0xff)
            m_out.append('\0');
        m_byte = 0;
        m_bits = 0;
    }
    QByteArray &m_out;
    unsigned m_byte = 0;
    int m_bits = 0;
};

// With every AC coefficient of a component unknown, the reader's block smoothing reshapes its
// DC coefficients too (the reduced picture would come out blurred); with the first nine known it
// skips smoothing altogether. This scan tells it they are, all zero: end-of-band runs over the
// component's blocks, coded with a table of its own. Restarts are off for it.
void appendZeroAcScan(QByteArray &out, const Component &component, quint64 blocks)
{
    // AC table 0, 34 bytes: fifteen codes of 4 bits for the end-of-band runs of 2^0 ... 2^14 blocks.
    out.append("\xff\xc4\x00\x22\x10\x00\x00\x00\x0f", 9);
    out.append(12, '\0');
    for (int r = 0; r < 15; ++r)
        out.append(char(r << 4));
    out.append("\xff\xdd\x00\x04\x00\x00", 6); // no restart interval
    const char scan[] = {'\xff', '\xda', 0, 8, 1, char(component.id), 0x00, 1, 9, 0x00};
    out.append(scan, sizeof scan);
    BitWriter bits(out);
    while (blocks > 0) {
        const unsigned run = unsigned(qMin<quint64>(blocks, 32767));
        int r = 0;
        while ((2u << r) <= run)
            ++r;
        bits.put(unsigned(r), 4);     // the code of symbol r << 4 is r
        bits.put(run - (1u << r), r); // the run's low bits
        blocks -= run;
    }
    bits.finish();
}

// The reader's reduced decode scales a subsampled component up through its transform where both
// its factors divide evenly: such a component gets 2 x 2 (or more) pixels per block from its
// AC coefficients. Only the others use their DC coefficient alone.
bool decodesToOnePixel(int h, int v, int hMax, int vMax)
{
    return !(hMax % (2 * h) == 0 && vMax % (2 * v) == 0);
}

// The end of the entropy-coded data starting at pos: the next marker, -1 when the file ends first.
qint64 entropyEnd(const unsigned char *data, qint64 pos, qint64 size)
{
    while (pos < size) {
        const void *found = memchr(data + pos, 0xff, size_t(size - pos));
        if (!found)
            return -1;
        pos = static_cast<const unsigned char *>(found) - data;
        if (pos + 1 >= size)
            return -1;
        const unsigned char next = data[pos + 1];
        if (next != 0x00 && (next < 0xd0 || next > 0xd7))
            return pos; // a marker (0xff fill bytes before one included)
        pos += 2;       // a stuffed 0xff or a restart marker
    }
    return -1;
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

namespace {

// Whether the file's frame, found from the segment heads alone, is a progressive one whose decode
// with the hint is reduced to 1/8; the file is read whole only then.
bool reducedProgressiveFrame(const JpegHeader::ReadAt &readAt, qint64 fileSize, int sizeHint)
{
    unsigned char head[9];
    if (readAt(reinterpret_cast<char *>(head), 0, 2) != 2 || head[0] != 0xff || head[1] != 0xd8)
        return false;
    qint64 pos = 2;
    for (int segment = 0; segment < maxSegments && pos + 9 <= qMin(fileSize, maxHeaderBytes); ++segment) {
        if (readAt(reinterpret_cast<char *>(head), pos, 9) != 9 || head[0] != 0xff)
            return false;
        if (head[1] == 0xff) { // fill byte
            ++pos;
            continue;
        }
        if (isFrame(head[1])) {
            const unsigned height = unsigned(head[5]) << 8 | head[6];
            const unsigned width = unsigned(head[7]) << 8 | head[8];
            // The reader's rule for the hint: 1/8 once the long side is at least eight hints.
            return head[1] == 0xc2 && qMax(width, height) / 8 >= unsigned(sizeHint);
        }
        const qint64 length = qint64(head[2]) << 8 | head[3];
        if (length < 2 || head[1] == 0xd8 || head[1] == 0xd9 || head[1] == 0xda)
            return false;
        pos += 2 + length;
    }
    return false;
}

} // namespace

JpegHeader::DcScans JpegHeader::dcScans(const ReadAt &readAt, qint64 fileSize, int sizeHint)
{
    DcScans none;
    if (sizeHint <= 0 || fileSize < 4 || fileSize > maxDcFileBytes ||
        !reducedProgressiveFrame(readAt, fileSize, sizeHint))
        return none;
    QByteArray file(int(fileSize), Qt::Uninitialized);
    if (readAt(file.data(), 0, fileSize) != fileSize)
        return none;
    const auto *data = reinterpret_cast<const unsigned char *>(file.constData());
    if (data[0] != 0xff || data[1] != 0xd8)
        return none;

    DcScans scans;
    scans.bytes.reserve(int(fileSize / 8));
    scans.bytes.append(file.constData(), 2);
    Component components[4];
    int componentCount = 0;
    bool dropped = false;
    qint64 pos = 2;
    while (pos + 2 <= fileSize) {
        if (data[pos] != 0xff)
            return none;
        const unsigned char marker = data[pos + 1];
        if (marker == 0xff) { // fill byte
            ++pos;
            continue;
        }
        if (marker == 0xd9) {
            if (!dropped)
                return none;
            int hMax = 1, vMax = 1;
            for (int c = 0; c < componentCount; ++c) {
                hMax = qMax(hMax, components[c].h);
                vMax = qMax(vMax, components[c].v);
            }
            for (int c = 0; c < componentCount; ++c) {
                const Component &component = components[c];
                if (!component.dropped)
                    continue;
                // Its AC data never reached the first nine: smoothing reshapes its DC as it is.
                if (!component.lowAc)
                    return none;
                const quint64 columns =
                    (quint64(scans.width) * unsigned(component.h) + 8 * hMax - 1) / (8 * hMax);
                const quint64 rows =
                    (quint64(scans.height) * unsigned(component.v) + 8 * vMax - 1) / (8 * vMax);
                appendZeroAcScan(scans.bytes, component, columns * rows);
            }
            scans.bytes.append(reinterpret_cast<const char *>(data + pos), 2);
            return scans;
        }
        if (marker == 0xd8 || marker == 0x01 || marker == 0x00 || (marker >= 0xd0 && marker <= 0xd7) ||
            pos + 4 > fileSize)
            return none;
        const qint64 length = qint64(data[pos + 2]) << 8 | data[pos + 3];
        const qint64 end = pos + 2 + length;
        if (length < 2 || end > fileSize)
            return none;
        const unsigned char *segment = data + pos + 4;
        if (isFrame(marker)) {
            // Only the Huffman-coded progressive frame, once: the one every encoder writes.
            if (marker != 0xc2 || componentCount > 0 || length < 8)
                return none;
            scans.height = unsigned(segment[1]) << 8 | segment[2];
            scans.width = unsigned(segment[3]) << 8 | segment[4];
            componentCount = segment[5];
            if (componentCount < 1 || componentCount > 4 || length != 8 + 3 * componentCount ||
                scans.width == 0 || scans.height == 0)
                return none;
            int hMax = 1, vMax = 1;
            for (int c = 0; c < componentCount; ++c) {
                const int h = segment[7 + 3 * c] >> 4, v = segment[7 + 3 * c] & 15;
                if (h < 1 || h > 4 || v < 1 || v > 4)
                    return none;
                hMax = qMax(hMax, h);
                vMax = qMax(vMax, v);
            }
            for (int c = 0; c < componentCount; ++c) {
                Component &component = components[c];
                component.id = segment[6 + 3 * c];
                component.h = segment[7 + 3 * c] >> 4;
                component.v = segment[7 + 3 * c] & 15;
                component.onePixel = decodesToOnePixel(component.h, component.v, hMax, vMax);
            }
        } else if (marker == 0xda) {
            const int inScan = length >= 3 ? segment[0] : 0;
            if (componentCount == 0 || inScan < 1 || inScan > 4 || length != 6 + 2 * inScan)
                return none;
            const int spectralStart = segment[1 + 2 * inScan];
            const qint64 scanEnd = entropyEnd(data, end, fileSize);
            if (scanEnd < 0)
                return none;
            bool leaveOut = false;
            if (spectralStart > 0 && inScan == 1) {
                Component *component =
                    std::find_if(components, components + componentCount,
                                 [id = segment[1]](const Component &c) { return c.id == id; });
                if (component == components + componentCount)
                    return none;
                leaveOut = component->onePixel;
                if (leaveOut) {
                    component->dropped = true;
                    component->lowAc = component->lowAc || spectralStart <= 9;
                }
            }
            if (leaveOut)
                dropped = true;
            else
                scans.bytes.append(reinterpret_cast<const char *>(data + pos), int(scanEnd - pos));
            pos = scanEnd;
            continue;
        }
        scans.bytes.append(reinterpret_cast<const char *>(data + pos), int(end - pos));
        pos = end;
    }
    return none;
}

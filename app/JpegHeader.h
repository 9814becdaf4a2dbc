#pragma once
// Shorter inputs for the JPEG reader's work on progressive files.
// A quick header: FreeImage's reader starts the decompression even for a header read, and for a
// progressive file that decodes every scan, as long as a full decode. Cut off after its first
// scan header, with the frame marked sequential, the file gives the same header (size,
// components, every marker before the scans) at once.
// The DC scans: a decode reduced to 1/8 turns each block into one pixel from its DC coefficient
// alone; a progressive file's AC scans, most of its bytes and of its decoding time, change
// nothing there.
#include <QByteArray>
#include <functional>

namespace JpegHeader {

// readAt(to, offset, count) reads up to count bytes at offset and returns how many it read.
using ReadAt = std::function<qint64(char *, qint64, qint64)>;

// The quick header bytes of a progressive JPEG of fileSize bytes; empty for any other file,
// which reads its header as it is.
QByteArray quickHeader(const ReadAt &readAt, qint64 fileSize);

struct DcScans
{
    QByteArray bytes;   // the file without the AC scans a decode reduced to 1/8 does not use
    unsigned width = 0; // the picture's size as the frame gives it
    unsigned height = 0;
};

// The DC scans of a progressive JPEG of fileSize bytes, for a decode with the reader's size hint
// (its long side reduced to no less than the hint). Empty bytes when that decode is not reduced
// to 1/8, the file is not progressive, has no AC scan to leave out or does not parse to its end.
// A component decoded at more than one pixel per block (chroma of 4:2:0, which the reader scales
// up through its transform) keeps its AC scans; the others get in their place one short scan
// saying their first AC coefficients are zero, so the reader's block smoothing, which would blur
// the DC of a component without AC data, stays off.
DcScans dcScans(const ReadAt &readAt, qint64 fileSize, int sizeHint);

} // namespace JpegHeader

#pragma once
// A quick header for a progressive JPEG. FreeImage's reader starts the decompression even for a
// header read, and for a progressive file that decodes every scan, as long as a full decode.
// Cut off after its first scan header, with the frame marked sequential, the file gives the
// same header (size, components, every marker before the scans) at once.
#include <QByteArray>
#include <functional>

namespace JpegHeader {

// readAt(to, offset, count) reads up to count bytes at offset and returns how many it read.
using ReadAt = std::function<qint64(char *, qint64, qint64)>;

// The quick header bytes of a progressive JPEG of fileSize bytes; empty for any other file,
// which reads its header as it is.
QByteArray quickHeader(const ReadAt &readAt, qint64 fileSize);

} // namespace JpegHeader

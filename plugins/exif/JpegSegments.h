#pragma once
// The EXIF APP1 segment of a JPEG stream.
#include <QByteArray>

namespace JpegSegments {

// Largest APP1 payload: the segment length is 16 bits and counts itself.
constexpr int maxApp1Payload = 65533;

// The payload of the first APP1 segment that starts with "Exif\0\0"; empty when there is none.
QByteArray exifPayload(QByteArray const &jpeg);
// The stream with that segment replaced by `payload`, or removed when `payload` is empty;
// a stream without one gets it after SOI (and after a JFIF APP0). Empty when the stream's
// headers are broken or the payload is too large.
QByteArray withExif(QByteArray const &jpeg, QByteArray const &payload);

} // namespace JpegSegments

#pragma once
// EXIF thumbnails: a small picture of a JPEG stream and its 24-bit JPEG encoding.
#include <QByteArray>

struct FIBITMAP;

namespace Thumbnail {

// Longest side of the thumbnail made for a lossless output.
constexpr int side = 160;

// Decodes the JPEG streams of fromJpeg from now on (the host's decoder); null decodes here.
void setDecoder(FIBITMAP *(*decode)(QByteArray const &jpeg, int flags));
// The picture of a JPEG stream fitted inside side x side, as a 24-bit bitmap the caller
// unloads; null when it cannot be decoded.
FIBITMAP *fromJpeg(QByteArray const &jpeg);
// A 24-bit baseline JPEG of the bitmap; empty when it cannot be converted or encoded.
QByteArray encode(FIBITMAP const *bitmap, int quality);

} // namespace Thumbnail

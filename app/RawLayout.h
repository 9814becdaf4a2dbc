#pragma once
// The pixel data an uncompressed file's header promises (BMP without RLE, raw PSD, PNM, TGA
// without RLE), so that a small file claiming a huge picture is refused as truncated from its
// header, before a reader allocates the picture and pads it with filler. The FreeImage layer asks
// it before every full decode.
#include "app/JpegHeader.h"

#include <FreeImage.h>
#include <QtGlobal>

namespace RawLayout {

struct Claim
{
    quint64 offset = 0; // where the pixel data starts
    quint64 bytes = 0;  // how many bytes of it the header promises; 0 when it cannot tell
};

// What the header of a file of fileSize bytes in that format promises. A compressed layout, a
// header it does not know or a format without a fixed layout claim nothing.
Claim claim(FREE_IMAGE_FORMAT fif, const JpegHeader::ReadAt &readAt, qint64 fileSize);

// Whether the file holds less than half of the pixel data its header promises.
bool farShort(const Claim &claim, qint64 fileSize);

} // namespace RawLayout

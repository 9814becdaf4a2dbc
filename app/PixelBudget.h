#pragma once
// How many bytes one decoded picture may take, so that a small file whose header claims a huge
// picture is refused before anything is allocated. The FreeImage layer asks it before every
// full decode; a JPEG above it is decoded at a reduced scale instead.
#include <FreeImage.h>
#include <QString>
#include <QtGlobal>

namespace PixelBudget {

// The "pixelBudget" setting (MB) when set, else min(a quarter of physical memory, 4 GiB).
quint64 bytes();
// Replaces the budget for this run (tests, a changed setting); 0 goes back to the setting.
void setBytes(quint64 budget);

// Pixel block bytes of a picture of that size and depth (rows padded as FreeImage pads them).
quint64 pictureBytes(quint64 width, quint64 height, unsigned bpp);
// The least JPEG scale denominator (1, 2, 4 or 8) at which the picture fits budget; 0 when
// none does.
int jpegScale(unsigned width, unsigned height, unsigned bpp, quint64 budget);
// The JPEG reader's load flags asking for a decode reduced by scale (its size hint).
int jpegScaleFlags(unsigned width, unsigned height, int scale);

// "<name> is too large to show (W x H)"
QString tooLargeText(const QString &path, quint64 width, quint64 height);

} // namespace PixelBudget

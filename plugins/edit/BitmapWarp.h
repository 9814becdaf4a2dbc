#pragma once
// FreeImage bitmaps warped and resized through OpenCV. Each returns a new bitmap owned by
// the caller or null; the source is never changed.
#include <FreeImage.h>

class QColor;
class QMatrix4x4;
class QSize;

namespace BitmapWarp {

FIBITMAP *transformed(FIBITMAP *source, QMatrix4x4 const &matrix, QSize const &size,
                      QColor const &background);
FIBITMAP *resized(FIBITMAP *source, QSize const &size, int interpolation);

} // namespace BitmapWarp

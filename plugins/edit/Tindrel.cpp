#include "plugins/edit/Tindrel.h"

#include "plugins/edit/BitmapWarp.h"

// FreeImage's getters take non-const bitmaps; the source is only read.
FIBITMAP *Tindrel::transformed(FIBITMAP const *source, QMatrix4x4 const &matrix, QSize const &size,
                               QColor const &background) const
{
    return BitmapWarp::transformed(const_cast<FIBITMAP *>(source), matrix, size, background);
}

FIBITMAP *Tindrel::resized(FIBITMAP const *source, QSize const &size, int interpolation) const
{
    return BitmapWarp::resized(const_cast<FIBITMAP *>(source), size, interpolation);
}

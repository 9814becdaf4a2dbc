#pragma once
// Geometric editing of FreeImage bitmaps, implemented by the edit plug-in.
#include <QtPlugin>

struct FIBITMAP;
class QColor;
class QMatrix4x4;
class QSize;

class IEdit
{
public:
    virtual ~IEdit() = default;

    // A new bitmap of exactly `size`, same type and depth as `source`, or null. `matrix` maps
    // each destination pixel position to the source position it samples (rows bottom-up);
    // only its 2-D affine part is used. Pixels from outside the source are zero when the
    // background's alpha is 0 and the background colour otherwise.
    virtual FIBITMAP *transformed(FIBITMAP const *source, QMatrix4x4 const &matrix, QSize const &size,
                                  QColor const &background) const = 0;
    // A new bitmap of exactly `size`, same type and depth, scaled with an OpenCV
    // interpolation code (1 is bilinear), or null.
    virtual FIBITMAP *resized(FIBITMAP const *source, QSize const &size, int interpolation) const = 0;
};

#define IEdit_iid "com.brellmont.Lumovira.IEdit/1.0"
Q_DECLARE_INTERFACE(IEdit, IEdit_iid)

#include "app/SizeFit.h"

#include <QtGlobal>

namespace {

void setFactors(double *sx, double *sy, double x, double y)
{
    if (sx)
        *sx = x;
    if (sy)
        *sy = y;
}

// Fit inside becomes fit height when the target is relatively wider; ties fit the width.
// Compared crosswise so that a zero side never divides.
int resolveInside(double w, double h, double tw, double th)
{
    return tw * h > w * th ? SizeFitHeight : SizeFitWidth;
}

} // namespace

void SizeFit(double &w, double &h, double tw, double th, int mode, double *sx, double *sy)
{
    if (mode == SizeFitInside)
        mode = resolveInside(w, h, tw, th);
    switch (mode) {
    case SizeFitWidth: {
        if (w == 0)
            return setFactors(sx, sy, 1, 1);
        const double s = tw / w;
        h *= s;
        w = tw;
        return setFactors(sx, sy, s, s);
    }
    case SizeFitHeight: {
        if (h == 0)
            return setFactors(sx, sy, 1, 1);
        const double s = th / h;
        w *= s;
        h = th;
        return setFactors(sx, sy, s, s);
    }
    case SizeFitStretch: {
        const double x = w == 0 ? 1.0 : double(float(tw)) / w;
        const double y = h == 0 ? 1.0 : double(float(th)) / h;
        w = tw;
        h = th;
        return setFactors(sx, sy, x, y);
    }
    default:
        w = tw;
        h = th;
        return setFactors(sx, sy, 1, 1);
    }
}

void SizeFit(int &w, int &h, int tw, int th, int mode, double *sx, double *sy)
{
    if (mode == SizeFitInside)
        mode = qint64(tw) * h > qint64(w) * th ? SizeFitHeight : SizeFitWidth;
    switch (mode) {
    case SizeFitWidth:
        if (w == 0)
            return setFactors(sx, sy, 1, 1);
        // Multiplied before dividing, so exact results are not lost to rounding (3 x 3 to 1).
        h = int(double(h) * tw / w);
        setFactors(sx, sy, double(tw) / w, double(tw) / w);
        w = tw;
        return;
    case SizeFitHeight:
        if (h == 0)
            return setFactors(sx, sy, 1, 1);
        w = int(double(w) * th / h);
        setFactors(sx, sy, double(th) / h, double(th) / h);
        h = th;
        return;
    case SizeFitStretch:
        setFactors(sx, sy, w == 0 ? 1.0 : double(tw) / w, h == 0 ? 1.0 : double(th) / h);
        w = tw;
        h = th;
        return;
    default:
        w = tw;
        h = th;
        return setFactors(sx, sy, 1, 1);
    }
}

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

// Scales side to target and other with it; a zero side cannot be scaled and stays.
void fitSide(double &side, double &other, double target, double *sx, double *sy)
{
    if (side == 0)
        return setFactors(sx, sy, 1, 1);
    const double s = target / side;
    other *= s;
    side = target;
    setFactors(sx, sy, s, s);
}

void fitSide(int &side, int &other, int target, double *sx, double *sy)
{
    if (side == 0)
        return setFactors(sx, sy, 1, 1);
    // Multiplied before dividing, so exact results are not lost to rounding (3 x 3 to 1).
    other = int(double(other) * target / side);
    setFactors(sx, sy, double(target) / side, double(target) / side);
    side = target;
}

} // namespace

void SizeFit(double &w, double &h, double tw, double th, int mode, double *sx, double *sy)
{
    if (mode == SizeFitInside)
        mode = resolveInside(w, h, tw, th);
    switch (mode) {
    case SizeFitWidth:
        return fitSide(w, h, tw, sx, sy);
    case SizeFitHeight:
        return fitSide(h, w, th, sx, sy);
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
        return fitSide(w, h, tw, sx, sy);
    case SizeFitHeight:
        return fitSide(h, w, th, sx, sy);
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

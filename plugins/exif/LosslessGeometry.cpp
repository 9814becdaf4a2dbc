#include "plugins/exif/LosslessGeometry.h"

#include <algorithm>
#include <iterator>

namespace LosslessGeometry {
namespace {

// Maps stored (x, y), centred, y down, to displayed (a x + b y, c x + d y).
struct Matrix
{
    int a, b, c, d;
    bool operator==(Matrix const &o) const { return a == o.a && b == o.b && c == o.c && d == o.d; }
};

const Matrix matrices[8] = {
    {1, 0, 0, 1},   // None
    {-1, 0, 0, 1},  // HFlip
    {1, 0, 0, -1},  // VFlip
    {0, 1, 1, 0},   // Transpose
    {0, -1, -1, 0}, // Transverse
    {0, -1, 1, 0},  // Rot90, clockwise
    {-1, 0, 0, -1}, // Rot180
    {0, 1, -1, 0},  // Rot270
};

Matrix multiply(Matrix const &l, Matrix const &r)
{
    return {l.a * r.a + l.b * r.c, l.a * r.b + l.b * r.d, l.c * r.a + l.d * r.c, l.c * r.b + l.d * r.d};
}

int snapDown(int value, int origin, int step)
{
    return value <= origin ? origin : origin + (value - origin) / step * step;
}

} // namespace

Op opForOrientation(int orientation)
{
    switch (orientation) {
    case 2:
        return HFlip;
    case 3:
        return Rot180;
    case 4:
        return VFlip;
    case 5:
        return Transpose;
    case 6:
        return Rot90;
    case 7:
        return Transverse;
    case 8:
        return Rot270;
    default:
        return None;
    }
}

bool isMirrored(int orientation)
{
    return orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
}

Op compose(Op first, Op then)
{
    const Matrix m = multiply(matrices[then], matrices[first]);
    return Op(std::find(std::begin(matrices), std::end(matrices), m) - std::begin(matrices));
}

Op cropOp(int turn, int fileOrientation)
{
    const Op op = opForOrientation(turn);
    return isMirrored(fileOrientation) ? compose(opForOrientation(fileOrientation), op) : op;
}

bool swapsAxes(Op op)
{
    return matrices[op].a == 0;
}

Placement place(int storedWidth, int storedHeight, int mcuWidth, int mcuHeight, Op op)
{
    const Matrix &m = matrices[op];
    const int partialX = storedWidth % mcuWidth;
    const int partialY = storedHeight % mcuHeight;
    Placement p;
    const bool swap = swapsAxes(op);
    p.width = swap ? storedHeight : storedWidth;
    p.height = swap ? storedWidth : storedHeight;
    p.mcuWidth = swap ? mcuHeight : mcuWidth;
    p.mcuHeight = swap ? mcuWidth : mcuHeight;
    // A stored axis that the operation reverses carries its partial MCU to the leading edge.
    if (m.a < 0)
        p.bandX = partialX;
    if (m.c < 0)
        p.bandY = partialX;
    if (m.b < 0)
        p.bandX = partialY;
    if (m.d < 0)
        p.bandY = partialY;
    return p;
}

bool snap(Placement const &p, int &left, int &top, int &right, int &bottom)
{
    if (right <= left || bottom <= top)
        return false;
    const int l = snapDown(left, p.bandX, p.mcuWidth);
    const int t = snapDown(top, p.bandY, p.mcuHeight);
    const int r = std::min(right, p.width);
    const int b = std::min(bottom, p.height);
    if (r <= l || b <= t)
        return false;
    left = l;
    top = t;
    right = r;
    bottom = b;
    return true;
}

} // namespace LosslessGeometry

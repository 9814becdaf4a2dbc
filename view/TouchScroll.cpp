#include "view/TouchScroll.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double leastDtMs = 0.001;
} // namespace

void TouchScroll::begin()
{
    velocity = QPointF();
    offset = QPointF();
}

double TouchScroll::gain(double averageSpeed)
{
    const double g = (std::abs(averageSpeed) - 0.02) / 3.98;
    if (g > 1)
        return 20;
    if (g > 0)
        return g * 18 + 2;
    return 2;
}

QPointF TouchScroll::step(const QPointF &movement, double dtMs)
{
    // Two updates in the same instant would divide by zero.
    const double dt = std::max(dtMs, leastDtMs);
    const QPointF v = movement / dt;
    const QPointF delta(movement.x() * gain((v.x() + velocity.x()) * 0.5),
                        movement.y() * gain((v.y() + velocity.y()) * 0.5));
    offset += delta;
    velocity = v;
    return delta;
}

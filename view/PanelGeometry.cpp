#include "view/PanelGeometry.h"

#include <algorithm>

namespace PanelGeometry {

namespace {
constexpr double nearEnd = 50; // pixels from an end of the strip
constexpr double inner = 0.075;
constexpr double outer = 0.925;
} // namespace

double stripScale(int viewHeight)
{
    return std::clamp((viewHeight - 600) / 936.0, 0.0, 1.0);
}

double selectionPlace(double left, double right, double grip)
{
    if (right - left <= 0)
        return inner;
    const double r = (grip - left) / (right - left);
    if (left + nearEnd < grip && grip < right - nearEnd)
        return r;
    if (r > 1)
        return outer;
    if (r > 0)
        return r * (outer - inner) + inner;
    return inner;
}

int trackIndex(double t, int count)
{
    return int((count - 1) * std::clamp(t, 0.0, 1.0) + 0.5);
}

double trackPosition(int index, int count)
{
    return count > 1 ? double(index) / (count - 1) : 0.0;
}

} // namespace PanelGeometry

#include "items/WheelSteps.h"

#include <cstdlib>

int WheelSteps::dominant(const QPoint &angleDelta)
{
    return std::abs(angleDelta.x()) > std::abs(angleDelta.y()) ? angleDelta.x() : angleDelta.y();
}

int WheelSteps::add(int delta, qint64 nowMs)
{
    if (delta == 0)
        return 0;
    if ((sum < 0) != (delta < 0) || nowMs - lastMs > pauseMs)
        sum = 0;
    lastMs = nowMs;
    sum += delta;
    const int steps = sum / notch;
    sum -= steps * notch;
    return steps;
}

#pragma once
// Wheel deltas that no item took, as browsing steps: the deltas add up and each full notch is
// one step, so a touchpad's many small deltas skip no image; a turn the other way or a pause
// starts the sum afresh.
#include <QPoint>
#include <QtGlobal>

class WheelSteps
{
public:
    static constexpr int notch = 120;
    static constexpr qint64 pauseMs = 500;

    // The larger axis of an angle delta, as the one delta of older wheel events; 0 for none.
    static int dominant(const QPoint &angleDelta);
    // The steps that delta completes at nowMs: below 0 forward (next), above 0 back.
    int add(int delta, qint64 nowMs);

private:
    int sum = 0;
    qint64 lastMs = 0;
};

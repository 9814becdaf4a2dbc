#pragma once
// The arithmetic of a two-finger scroll: finger movement becomes a scroll delta, scaled up
// more the faster the fingers move, so that a flick carries the image further than it went.
#include <QPointF>

struct TouchScroll
{
    // A new gesture: no velocity, no offset.
    void begin();
    // The delta of one update; movement is the first finger's last position minus its current
    // one, dtMs the milliseconds since the last update (kept above 0).
    QPointF step(const QPointF &movement, double dtMs);
    // The factor for an average speed in pixels per millisecond: 2 up to 0.02, 20 from 4.0.
    static double gain(double averageSpeed);

    QPointF velocity; // pixels per millisecond, of the last update
    QPointF offset;   // the deltas of the gesture so far
};

#pragma once
// Where the background panel opens in the window and how it follows a resize: kept 10 pixels
// inside the window, anchored by its right or bottom edge when it sits in that half. Pure
// arithmetic; the window applies the results.
#include <QPoint>
#include <QPointF>
#include <QSize>

namespace BgPanelPlacement {

struct Placement
{
    QPoint pos;     // top left in view coordinates
    QPointF relPos; // right and bottom edge as fractions of the window width and height
    bool right = false;
    bool bottom = false;
};

// Opened from the window menu: centred under the pointer; else at three quarters of the width and
// 0.6 of the height.
Placement open(const QSize &window, const QSize &panel, bool fromMenu, const QPoint &pointer);

// The fractions and halves of a panel standing at pos; the window must not be empty.
Placement at(const QSize &window, const QSize &panel, const QPoint &pos);

// The panel's new top left after the window became size: anchored edges keep their fractions,
// the others keep current.
QPointF follow(const Placement &placement, const QPointF &current, const QSizeF &panel, const QSize &size);

} // namespace BgPanelPlacement

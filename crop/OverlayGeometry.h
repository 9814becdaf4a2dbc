#pragma once
// The crop overlay's arithmetic: the rectangle that typed boxes give within the limits of the
// crop, and where the control bar goes in the window. Pure functions; the overlay applies them.
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

namespace OverlayGeometry {

// Which box was typed into; with a locked ratio the width or height drives the other.
enum class Box { Width, Height, Left, Top };

// The crop that typed values give: width and height at least 1 and at most limit's, a locked
// ratio (width over height, 0 for none) kept from the typed dimension, then moved into limit.
// An empty limit bounds nothing.
QRect typedCrop(const QRect &typed, Box box, double ratio, const QRect &limit);

// Top-left of a bar of size bar, centred gap pixels under the crop (scene rectangles), moved
// into window with margin pixels kept free; a bar wider or taller than that keeps its left or
// top edge in. An empty window bounds nothing. Whole pixels.
QPointF barPosition(const QRectF &crop, const QSizeF &bar, const QRectF &window, double gap, double margin);

} // namespace OverlayGeometry

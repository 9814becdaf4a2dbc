#pragma once
// One edit as the crop item shows it: the key of a rotated preview bitmap, and what the rotation
// and save works turn, scale and cut.
#include <QColor>
#include <QPointF>
#include <QRect>

struct EditParams
{
    QRect rect;         // inclusive corners, in the plane of the turned and scaled picture
    double angle = 0;   // degrees, clockwise on screen
    QColor color;       // canvas colour where the rectangle leaves the picture
    double scale = 1.0; // 1 / the picture's extra scale from automatic crop
    // Where the picture's centre lies in that plane (the item's boundsCentre); the warp turns
    // about it so that its pixels land where the item draws them.
    QPointF centre;
};

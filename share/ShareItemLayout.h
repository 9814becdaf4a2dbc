#pragma once
// Where the album card puts its overlay: the say button, the file-name label with its pill, the
// album label and button, and the outline, all from the picture rectangle, the outline's width
// and the texts' bounding sizes. Pure; the card lays itself out with it on every resize.
#include <QPainterPath>
#include <QRect>
#include <QSize>

namespace ShareItemLayout {

// The 35 x 35 button in the picture's bottom-right corner.
QRect sayButton(const QRect &picture, qreal margin);

struct FileName
{
    QRect text;
    QRectF pill;  // a plain rectangle when a pill would be as wide as the picture
    bool rounded; // pill is a rounded one of radius radius
    int radius;
};
FileName fileName(const QRect &picture, qreal margin, QSize textSize);

struct Album
{
    QRect text;
    QRect button;
};
// Cut to the room beside the say button and kept 20 pixels clear of it.
Album album(const QRect &picture, qreal margin, QSize textSize, int sayLeft);

// The caption editor's place over the picture.
QRect editor(const QRect &picture, qreal margin);
QRectF outline(const QRect &picture, qreal margin);

} // namespace ShareItemLayout

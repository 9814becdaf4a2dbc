#include "items/ClickArea.h"

#include <QGraphicsSceneMouseEvent>

#include <cmath>

template <>
bool ClickArea<QRect>::mousePress(QGraphicsSceneMouseEvent *event)
{
    // Halves round up, toward the bottom right.
    const QPointF p = event->pos();
    const QPoint pos(int(std::floor(p.x() + 0.5)), int(std::floor(p.y() + 0.5)));
    return press(pos, event->button(), false);
}

#include "items/ClickArea.h"

#include <QGraphicsSceneMouseEvent>

template <>
bool ClickArea<QRect>::mousePress(QGraphicsSceneMouseEvent *event)
{
    return press(itemPoint(event->pos()), event->button(), false);
}

template <>
bool ClickArea<QPainterPath>::mousePress(QGraphicsSceneMouseEvent *event)
{
    return press(itemPoint(event->pos()), event->button(), false);
}

#include "items/ClickItem.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>

ClickItem::ClickItem(QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    area.changed = [this] { update(); };
    area.clicked = [this] { emit clicked(); };
}

void ClickItem::hoverAt(const QPointF &pos)
{
    followShape();
    area.mouseMove(ClickArea<QPainterPath>::itemPoint(pos));
}

void ClickItem::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    hoverAt(event->pos());
}

void ClickItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    hoverAt(event->pos());
}

void ClickItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    area.setHovered(false);
}

void ClickItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    followShape();
    area.mousePress(event);
    // Taken also outside the shape: the item grabs the mouse either way.
    event->accept();
}

void ClickItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    hoverAt(event->pos());
}

void ClickItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    followShape();
    area.mouseRelease(ClickArea<QPainterPath>::itemPoint(event->pos()));
}

void ClickItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
}

void ClickItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

#include "items/WidgetBase.h"

#include "app/GestureEvents.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <cmath>

WidgetBase::WidgetBase(QGraphicsItem *parent)
    : QGraphicsWidget(parent, Qt::WindowFlags())
{
    // Cached, and repainted only when the look changes: pointer motion redraws nothing.
    setCacheMode(ItemCoordinateCache);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setFlag(ItemUsesExtendedStyleOption, false);
    setPreferredHeight(24);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    grabGesture(Qt::PinchGesture);
}

void WidgetBase::setGeometry(const QRectF &rect)
{
    QGraphicsWidget::setGeometry(QRectF(std::trunc(rect.x()), std::trunc(rect.y()), std::trunc(rect.width()),
                                        std::trunc(rect.height())));
}

bool WidgetBase::event(QEvent *e)
{
    if (e->type() == GestureScrollEvent::eventType()) {
        e->accept();
        return true;
    }
    return QGraphicsWidget::event(e);
}

QVariant WidgetBase::itemChange(GraphicsItemChange change, const QVariant &value)
{
    return QGraphicsWidget::itemChange(change, value);
}

void WidgetBase::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Left accepted even outside the shape: the widget still grabs the mouse.
    if (shape().contains(event->pos())) {
        flags |= Hovered | Pressed;
        onPress(event);
    }
    update();
}

void WidgetBase::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const quint8 before = flags & Hovered;
    if (shape().contains(event->pos())) {
        flags |= Hovered;
        onMoveInside(event);
    } else {
        flags &= ~Hovered;
        onMoveOutside(event);
    }
    if ((flags & Hovered) != before)
        update();
}

void WidgetBase::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    onRelease(event);
    flags &= ~Pressed;
    update();
}

void WidgetBase::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    if (shape().contains(event->pos()))
        onHoverEnter(event);
    update();
}

void WidgetBase::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    const quint8 before = flags & Hovered;
    if (shape().contains(event->pos()))
        onHoverInside(event);
    else
        onHoverOutside(event);
    if ((flags & Hovered) != before)
        update();
}

void WidgetBase::hoverLeaveEvent(QGraphicsSceneHoverEvent *event)
{
    onHoverLeave(event);
    update();
}

void WidgetBase::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
}

void WidgetBase::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

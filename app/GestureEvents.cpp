#include "app/GestureEvents.h"

#include <QCursor>

#include "app/EventTypes.h"

GestureEventBase::GestureEventBase(QEvent::Type type, const QPointF &pos, const int &modifiers,
                                   const int &flags)
    : QEvent(type)
    , pos(pos)
    , modifiers(modifiers)
    , flags(flags)
{}

GestureScrollEvent::GestureScrollEvent(const QPointF &pos, const QPointF &delta, const QPointF &offset,
                                       const QPointF &extra, SwipeState state, const int &modifiers,
                                       const int &flags)
    : GestureEventBase(eventType(), pos, modifiers, flags)
    , delta(delta)
    , offset(offset)
    , extra(extra)
    , state(state)
    , cursorPos(QCursor::pos())
{
    setAccepted(false);
}

QEvent::Type GestureScrollEvent::eventType()
{
    return EventTypes::gestureScroll();
}

GestureSwipeEvent::GestureSwipeEvent(const QPointF &pos, const QPointF &direction, const int &modifiers,
                                     const int &flags)
    : GestureEventBase(eventType(), pos, modifiers, flags)
    , direction(direction)
{}

QEvent::Type GestureSwipeEvent::eventType()
{
    return EventTypes::gestureSwipe();
}

GestureDoubleTapEvent::GestureDoubleTapEvent(const QPointF &pos)
    : QEvent(eventType())
    , pos(pos)
{}

QEvent::Type GestureDoubleTapEvent::eventType()
{
    return EventTypes::gestureDoubleTap();
}

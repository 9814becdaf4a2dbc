#pragma once
// Touch-derived gestures that the main view sends through the scene to the items under them.
#include <QEvent>
#include <QPoint>
#include <QPointF>
#include <functional>

class GestureEventBase : public QEvent
{
public:
    GestureEventBase(QEvent::Type type, const QPointF &pos, const int &modifiers, const int &flags);

    QPointF pos; // rewritten into each receiver's own coordinates before delivery
    int modifiers;
    int flags;
};

class GestureScrollEvent : public GestureEventBase
{
public:
    enum SwipeState {
        ScrollBegin = 1,
        ScrollUpdate = 2,
        ScrollEnd = 3,
        InertiaBegin = 4,
        InertiaUpdate = 5,
        InertiaEnd = 6
    };

    GestureScrollEvent(const QPointF &pos, const QPointF &delta, const QPointF &offset, const QPointF &extra,
                       SwipeState state, const int &modifiers, const int &flags);

    static QEvent::Type eventType();

    // Back channel: the receiver of ScrollBegin may take the gesture as a swipe.
    bool positiveAllowed = false;
    bool negativeAllowed = false;
    std::function<void(qreal, SwipeState)> handler;

    QPointF delta;
    QPointF offset;
    QPointF extra;
    SwipeState state;
    QPoint cursorPos;
};

class GestureSwipeEvent : public GestureEventBase
{
public:
    GestureSwipeEvent(const QPointF &pos, const QPointF &direction, const int &modifiers, const int &flags);

    static QEvent::Type eventType();

    QPointF direction; // only the signs matter
};

class GestureDoubleTapEvent : public QEvent
{
public:
    explicit GestureDoubleTapEvent(const QPointF &pos);

    static QEvent::Type eventType();

    QPointF pos;
};

#include "items/DoubleClickButton.h"

#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimerEvent>

void DoubleClickButton::onRelease(QGraphicsSceneMouseEvent *event)
{
    // The platform's double-click interval: a shorter wait acted before the second click of a
    // double click arrived.
    if ((flags & Pressed) && (flags & Hovered) && !(menuFlags & Slid))
        clickTimer.start(QGuiApplication::styleHints()->mouseDoubleClickInterval(), this);
    MenuButtonBase::onRelease(event);
}

void DoubleClickButton::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != clickTimer.timerId()) {
        MenuButtonBase::timerEvent(e);
        return;
    }
    clickTimer.stop();
    onSingleClick();
}

void DoubleClickButton::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    clickTimer.stop();
    onDoubleClick();
}

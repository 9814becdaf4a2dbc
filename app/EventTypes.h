#pragma once
// The program's custom event types, registered once with Qt before main runs. Each event class
// returns its number from its static eventType(); receivers compare QEvent::type() with it.
#include <QEvent>

namespace EventTypes {
QEvent::Type gestureScroll();
QEvent::Type gestureDoubleTap();
QEvent::Type gestureSwipe();
QEvent::Type queuedWorkerResult();
QEvent::Type toolTip();
} // namespace EventTypes

#include "app/EventTypes.h"

namespace {

struct Registry
{
    // Members are initialised in declaration order, which fixes the order of registration.
    const QEvent::Type scroll = QEvent::Type(QEvent::registerEventType());
    const QEvent::Type doubleTap = QEvent::Type(QEvent::registerEventType());
    const QEvent::Type swipe = QEvent::Type(QEvent::registerEventType());
    const QEvent::Type result = QEvent::Type(QEvent::registerEventType());
    const QEvent::Type toolTip = QEvent::Type(QEvent::registerEventType());
};

const Registry &registry()
{
    static const Registry types;
    return types;
}

// Registers during static initialisation, before any other thread exists.
const Registry &registeredAtStart = registry();

} // namespace

namespace EventTypes {
QEvent::Type gestureScroll()
{
    return registry().scroll;
}
QEvent::Type gestureDoubleTap()
{
    return registry().doubleTap;
}
QEvent::Type gestureSwipe()
{
    return registry().swipe;
}
QEvent::Type queuedWorkerResult()
{
    return registry().result;
}
QEvent::Type toolTip()
{
    return registry().toolTip;
}
} // namespace EventTypes

#include "items/ToolTipEvent.h"

#include "app/EventTypes.h"

ToolTipEvent::ToolTipEvent(const QPoint &pos, const QPoint &globalPos)
    : QHelpEvent(eventType(), pos, globalPos)
{
    ignore();
}

ToolTipEvent::~ToolTipEvent() = default;

QEvent::Type ToolTipEvent::eventType()
{
    return EventTypes::toolTip();
}

#pragma once
// Asks a widget or scene item to show its own rich tooltip; whoever shows one accepts it.
#include <QHelpEvent>
#include <QPoint>

class ToolTipEvent : public QHelpEvent
{
public:
    // Created not accepted.
    ToolTipEvent(const QPoint &pos, const QPoint &globalPos);
    ~ToolTipEvent() override;

    static QEvent::Type eventType();
};

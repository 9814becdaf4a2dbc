#pragma once
// A menu button that tells a click from a double click: a click acts once the platform's
// double-click interval has passed without a second one, a double click acts at once instead
// and the click not at all. The zoom button and the rotate button derive from it. GUI thread
// only.
#include "items/MenuButtonBase.h"

#include <QBasicTimer>

class DoubleClickButton : public MenuButtonBase
{
public:
    using MenuButtonBase::MenuButtonBase;

protected:
    // A click that was not followed by a second one in time.
    virtual void onSingleClick() = 0;
    virtual void onDoubleClick() = 0;
    // The click waiting for the interval to pass acts no more.
    void cancelClick() { clickTimer.stop(); }

    void onRelease(QGraphicsSceneMouseEvent *event) override;
    void timerEvent(QTimerEvent *e) override;
    // Not a press: the base would take it for one.
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;

private:
    QBasicTimer clickTimer;
};

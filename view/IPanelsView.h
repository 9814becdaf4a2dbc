#pragma once
// What the window's edge panels need of the main window: the keys of a command a panel makes at
// its first opening, a new layout of the HUD when a panel changes size, and the view's size.
// The window implements it; WindowPanels sees the window only through it. GUI thread only.
#include <QSize>

class QAction;

class IPanelsView
{
public:
    // The window takes the command's keys as its own.
    virtual void addCommand(QAction *action) = 0;
    // A panel, its contents or the info box changed size: the window lays out its HUD again.
    virtual void layoutHud() = 0;
    virtual QSize viewSize() const = 0;

protected:
    ~IPanelsView() = default;
};

#pragma once
// What the window's background panel needs of the main window: its size and mode, and whether
// the window menu is open, which places a panel asked for from it under the pointer. The window
// implements it; WindowBackground sees the window only through it. GUI thread only.
#include <QSize>

class IBackgroundView
{
public:
    virtual QSize viewSize() const = 0;
    virtual bool inFullScreen() const = 0;
    virtual bool isContextMenuOpen() const = 0;

protected:
    ~IBackgroundView() = default;
};

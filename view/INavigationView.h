#pragma once
// What the window's navigation (the folder commands, what the window shows of each load, the
// top track and its peek) needs of the main window: the window itself for its title, focus and
// the open dialog, and the parts of the other controllers a load or a step reaches. The window
// implements it; WindowNavigation sees the window only through it. GUI thread only.
#include "app/FImage.h"

#include <QSize>

class QWidget;

class INavigationView
{
public:
    virtual QWidget *windowWidget() = 0;
    virtual QSize viewSize() const = 0;
    // A load starts: what belongs to the picture that goes leaves with it.
    virtual void pictureLeaving() = 0;
    // The current load ended with image, null when it failed.
    virtual void pictureArrived(const FImage &image) = 0;
    // True when the frame that shows the first picture is still to come: the window calls
    // finishFirstLoad once it is done.
    virtual bool holdFirstLoad() = 0;
    // The first image is in: the panels take their stored state, the default-viewer check begins.
    virtual void firstLoadFinished() = 0;
    // Home and End over a running animation show its first and last frame; false when none runs.
    virtual bool showFirstFrame() = 0;
    virtual bool showLastFrame() = 0;
    // A step was asked for in a folder that cannot be listed.
    virtual void browseDenied() = 0;

protected:
    ~INavigationView() = default;
};

#pragma once
// Where a window goes for content of a given size: client size from the screen's available area,
// then the frame position; where a panel goes over the window. Pure arithmetic, which the
// window applies, and the screen a widget stands on.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QScreen;
class QWidget;

namespace WindowPlacement {

struct Request
{
    QSize content;           // pixel size of what the window is to show
    int margin = 0;          // kept free left and right inside the available area
    QSize pad;               // added on each side of the content
    bool centre = false;     // centre on the area, else keep the window where it stands
    bool keepAspect = false; // shrink content larger than the area by its aspect ratio
};

// Client size for the request on the available area; frameExtras is the frame's width and height
// beyond the client area. At least 320 x 240 unless the area itself is smaller.
QSize clientSize(const QRect &available, const QSize &frameExtras, const Request &request);

// Frame position once the frame went from oldFrame to newFrame in size; windowPos is where the
// frame stood. Kept inside the area, and snapped to its top when less than 20 pixels below it.
QPoint position(const QRect &available, const QSize &oldFrame, const QSize &newFrame, const QPoint &windowPos,
                const Request &request);

// Index into a screen list of count screens for a stored screen id: -1 and ids of screens that
// are gone give the primary screen.
int screenIndex(int stored, int count, int primary);

// Top-left corner of a panel over a window at windowPos with a client of windowSize: centred,
// 20 pixels lower; halves truncated.
QPoint overWindow(const QPoint &windowPos, const QSize &windowSize, int panelWidth, int panelHeight);

// The screen under the centre of the widget, else the screen of its native window.
QScreen *screenUnder(const QWidget *w);

} // namespace WindowPlacement

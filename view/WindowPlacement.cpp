#include "view/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdlib>

namespace WindowPlacement {

namespace {
constexpr int minWidth = 320;
constexpr int minHeight = 240;
constexpr int snapDistance = 20;
constexpr int panelDrop = 20;

// The minimum goes first so that an area smaller than it still wins.
int bounded(int value, int minimum, int maximum)
{
    return std::min(std::max(value, minimum), maximum);
}
} // namespace

QSize clientSize(const QRect &available, const QSize &frameExtras, const Request &r)
{
    const int maxW = available.width() - 2 * r.margin - frameExtras.width();
    const int maxH = available.height() - frameExtras.height();
    const int w = r.content.width();
    const int h = r.content.height();
    const int padW = r.pad.width();
    const int padH = r.pad.height();

    const bool fits = maxH >= h && maxW >= w;
    if (fits || !r.keepAspect || w <= 0 || h <= 0)
        return QSize(bounded(w + 2 * padW, minWidth, maxW), bounded(h + 2 * padH, minHeight, maxH));

    const double ratio = double(w) / double(h);
    if (ratio >= 1.0) {
        const int cw = std::min(w + 2 * padW, maxW);
        return QSize(cw, bounded(int(cw / ratio) + 2 * padH, minHeight, maxH));
    }
    const int ch = std::min(h + 2 * padH, maxH);
    return QSize(bounded(int(ratio * ch) + 2 * padW, minWidth, maxW), ch);
}

QPoint position(const QRect &available, const QSize &oldFrame, const QSize &newFrame, const QPoint &windowPos,
                const Request &r)
{
    const QRect &a = available;
    int x, y;
    if (r.centre) {
        x = a.left() + a.width() / 2 - newFrame.width() / 2;
        y = a.top() + a.height() / 2 - newFrame.height() / 2;
    } else {
        // Grow or shrink around the old centre, then keep the frame on the area.
        x = windowPos.x() - (newFrame.width() - oldFrame.width()) / 2;
        y = windowPos.y() - (newFrame.height() - oldFrame.height()) / 2;
        x = std::max(std::min(x, a.right() - newFrame.width() - r.margin), a.left() + r.margin);
        y = std::max(std::min(y, a.bottom() - newFrame.height()), a.top());
    }
    if (std::abs(y - a.top()) < snapDistance)
        y = a.top();
    return QPoint(x, y);
}

int screenIndex(int stored, int count, int primary)
{
    return stored >= 0 && stored < count ? stored : primary;
}

QPoint overWindow(const QPoint &windowPos, const QSize &windowSize, int panelWidth, int panelHeight)
{
    return QPoint(windowPos.x() + windowSize.width() / 2 - panelWidth / 2,
                  windowPos.y() + panelDrop + windowSize.height() / 2 - panelHeight / 2);
}

QScreen *screenUnder(const QWidget *w)
{
    if (QScreen *s = QGuiApplication::screenAt(w->mapToGlobal(w->rect().center())))
        return s;
    if (const QWindow *handle = w->windowHandle())
        return handle->screen();
    return QGuiApplication::primaryScreen();
}

} // namespace WindowPlacement

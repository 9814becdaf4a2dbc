#include "view/BgPanelPlacement.h"

#include <algorithm>
#include <cmath>

namespace BgPanelPlacement {

namespace {
constexpr int inset = 10;
} // namespace

Placement open(const QSize &window, const QSize &panel, bool fromMenu, const QPoint &pointer)
{
    const int w = window.width();
    const int h = window.height();
    int x = fromMenu ? int(std::trunc(pointer.x() - panel.width() * 0.5)) : int(std::trunc(w * 0.75));
    int y = fromMenu ? pointer.y() : int(std::trunc(h * 0.6));
    // The lower bound wins when the window is narrower than the panel.
    x = std::max(inset, std::min(x, w - panel.width() - inset));
    y = std::max(inset, std::min(y, h - panel.height() - inset));
    return at(window, panel, QPoint(x, y));
}

Placement at(const QSize &window, const QSize &panel, const QPoint &pos)
{
    Placement p;
    p.pos = pos;
    const int rightEdge = pos.x() + panel.width();
    const int bottomEdge = pos.y() + panel.height();
    p.relPos = QPointF(qreal(rightEdge) / window.width(), qreal(bottomEdge) / window.height());
    p.right = rightEdge > window.width() / 2;
    p.bottom = bottomEdge >= window.height() / 2;
    return p;
}

QPointF follow(const Placement &placement, const QPointF &current, const QSizeF &panel, const QSize &size)
{
    QPointF p = current;
    if (placement.right)
        p.setX(size.width() * placement.relPos.x() - panel.width());
    if (placement.bottom)
        p.setY(size.height() * placement.relPos.y() - panel.height());
    return p;
}

} // namespace BgPanelPlacement

#include "crop/OverlayGeometry.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>

namespace OverlayGeometry {

namespace {

// v moved into [low, high]; low wins when the range is empty.
int into(int v, int low, int high)
{
    return std::max(low, std::min(v, high));
}

double into(double v, double low, double high)
{
    return std::max(low, std::min(v, high));
}

} // namespace

QRect typedCrop(const QRect &typed, Box box, double ratio, const QRect &limit)
{
    const bool bounded = !limit.isEmpty();
    const int maxWidth = bounded ? limit.width() : INT_MAX;
    const int maxHeight = bounded ? limit.height() : INT_MAX;
    int width = into(typed.width(), 1, maxWidth);
    int height = into(typed.height(), 1, maxHeight);
    if (ratio > 0 && box == Box::Width) {
        height = qMax(1, qRound(width / ratio));
        if (height > maxHeight) {
            height = maxHeight;
            width = into(qRound(height * ratio), 1, maxWidth);
        }
    } else if (ratio > 0 && box == Box::Height) {
        width = qMax(1, qRound(height * ratio));
        if (width > maxWidth) {
            width = maxWidth;
            height = into(qRound(width / ratio), 1, maxHeight);
        }
    }
    if (!bounded)
        return QRect(typed.left(), typed.top(), width, height);
    const int left = into(typed.left(), limit.left(), limit.right() - width + 1);
    const int top = into(typed.top(), limit.top(), limit.bottom() - height + 1);
    return QRect(left, top, width, height);
}

QPointF barPosition(const QRectF &crop, const QSizeF &bar, const QRectF &window, double gap, double margin)
{
    double x = std::floor(crop.center().x() - bar.width() / 2);
    double y = std::floor(crop.bottom() + gap);
    if (window.isEmpty())
        return QPointF(x, y);
    const double left = std::ceil(window.left() + margin);
    const double top = std::ceil(window.top() + margin);
    // The boxes sit at the left end: a bar wider than the window keeps that end in.
    return QPointF(into(x, left, std::floor(window.right() - margin - bar.width())),
                   into(y, top, std::floor(window.bottom() - margin - bar.height())));
}

} // namespace OverlayGeometry

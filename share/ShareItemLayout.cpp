#include "share/ShareItemLayout.h"

#include <algorithm>

namespace ShareItemLayout {

QRect sayButton(const QRect &picture, qreal margin)
{
    return QRect(int(picture.right() - margin / 2 - 35), int(picture.bottom() - margin / 2 - 35), 35, 35);
}

FileName fileName(const QRect &picture, qreal margin, QSize textSize)
{
    const int w = picture.width();
    const int d = std::min(w - 2 * int(margin), textSize.width());
    const int left = w / 2 - d / 2;
    const int right = left + d;
    const int bottom = int(picture.bottom() - 3 * margin - 27);
    const int top = bottom - (textSize.height() - 1);
    const int h = bottom - top + 1;
    const int pillLeft = left - h / 2;
    const int pillRight = right + h / 2;
    FileName result;
    result.text = QRect(QPoint(left, top), QPoint(right, bottom));
    result.rounded = pillRight - pillLeft < picture.right() - picture.left();
    result.radius = (bottom - top + 5) / 2;
    if (result.rounded)
        result.pill = QRectF(pillLeft, top - 2, pillRight - pillLeft + 1, bottom - top + 5);
    else
        result.pill = QRectF(left - 2, top - 2, right - left + 5, bottom - top + 5);
    return result;
}

Album album(const QRect &picture, qreal margin, QSize textSize, int sayLeft)
{
    const int w = std::min(textSize.width(), sayLeft - int(margin) - 41);
    const int bottom = int(picture.bottom() - 3 * margin);
    const int top = bottom - (textSize.height() - 1);
    int left = picture.width() / 2 - w / 2;
    int right = left + w - 1;
    if (!(right + 18 < sayLeft)) {
        left -= right - (sayLeft - 20);
        right = sayLeft - 20;
    }
    const int th = bottom - top + 1;
    const int p = (std::max(13, th) - th) / 2;
    return {QRect(QPoint(left, top), QPoint(right, bottom)),
            QRect(QPoint(left - 22, top - p - 2), QPoint(right + 19, bottom + p + 2))};
}

QRect editor(const QRect &picture, qreal margin)
{
    return QRect(picture.left() + int(margin + 2), picture.top(), picture.width() - int(margin + 4),
                 picture.height() - int(margin));
}

QRectF outline(const QRect &picture, qreal margin)
{
    const int d = qRound(margin / 2);
    return QRectF(picture.left() + d, picture.top() + d, picture.width() - 2 * d, picture.height() - 2 * d);
}

} // namespace ShareItemLayout

#include "view/MovieBand.h"

#include <algorithm>
#include <cmath>

QRectF movieControlsBand(const QSizeF &view, qreal minimumHeight)
{
    const qreal band = std::max(std::trunc(0.2 * view.height()), std::trunc(minimumHeight));
    return QRectF(0, view.height() - band, view.width(), band);
}

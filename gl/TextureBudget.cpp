#include "gl/TextureBudget.h"

#include <cmath>

namespace TextureBudget {

namespace {

qint64 bytesForPixels(qint64 pixels)
{
    return pixels * 4 * 4 / 3;
}

} // namespace

qint64 bytesFor(QSize size)
{
    return bytesForPixels(qint64(qMax(0, size.width())) * qMax(0, size.height()));
}

QSize fittingSize(QSize size, qint64 budget)
{
    if (bytesFor(size) <= budget)
        return size;
    qint64 pixels = qMax<qint64>(0, budget) * 3 / 16;
    while (bytesForPixels(pixels + 1) <= budget)
        ++pixels;
    pixels = qMax<qint64>(1, pixels);
    const double factor = std::sqrt(double(pixels) / (double(size.width()) * size.height()));
    int width = qBound(1, int(size.width() * factor), size.width());
    int height = qBound(1, int(size.height() * factor), size.height());
    // A side held at one pixel leaves the budget to the other.
    if (qint64(width) * height > pixels) {
        if (width < height)
            height = int(qMax<qint64>(1, pixels / width));
        else
            width = int(qMax<qint64>(1, pixels / height));
    }
    return QSize(width, height);
}

} // namespace TextureBudget

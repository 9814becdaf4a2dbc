#include "crop/Autocrop.h"

#include "app/Settings.h"

#include <QMatrix4x4>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

QSize maxArea(int w, int h, bool straight, bool quarter, double s, double c)
{
    if (straight)
        return QSize(w, h);
    if (quarter)
        return QSize(h, w);
    const double a = w - 1;
    const double b = h - 1;
    if (a < 1 || b < 1)
        return QSize(0, 0);
    const double longSide = std::max(a, b);
    const double shortSide = std::min(a, b);
    if (shortSide <= 2 * s * c * longSide) {
        const double x = shortSide * 0.5;
        if (a >= b)
            return QSize(int(std::floor(x / s)), int(std::floor(x / c)));
        return QSize(int(std::floor(x / c)), int(std::floor(x / s)));
    }
    const double c2 = c * c - s * s;
    return QSize(int(std::floor((a * c - b * s) / c2)), int(std::floor((b * c - a * s) / c2)));
}

QSize preserveRatio(int w, int h, bool portrait, bool straight, bool quarter, double s, double c)
{
    const bool portraitImage = h > w;
    if (straight) {
        if (portraitImage && !portrait)
            return QSize(w, qRound(double(w) * w / h));
        if (!portraitImage && portrait)
            return QSize(qRound(double(h) * h / w), h);
        return QSize(w, h);
    }
    if (quarter) {
        if (portraitImage && portrait)
            return QSize(qRound(double(w) * w / h), w);
        if (!portraitImage && !portrait)
            return QSize(h, qRound(double(h) * h / w));
        return QSize(h, w);
    }
    const double a = w - 1;
    const double b = h - 1;
    const double longSide = std::max(a, b);
    const double shortSide = std::min(a, b);
    if (!portrait) {
        const double k = shortSide / (s * a + c * b);
        return QSize(int(std::floor(k * longSide)), int(std::floor(k * shortSide)));
    }
    const double k = shortSide / (s * b + c * a);
    return QSize(int(std::floor(k * shortSide)), int(std::floor(k * longSide)));
}

} // namespace

QRect autocropGeometry(Autocrop mode, QSize imageSize, double angle, bool portrait, QPointF centre,
                       double *zoom)
{
    const int w = imageSize.width();
    const int h = imageSize.height();
    const bool straight = angle == 0 || angle == 180;
    const bool quarter = angle == 90 || angle == 270;
    const double radians = qDegreesToRadians(angle);
    const double s = std::abs(std::sin(radians));
    const double c = std::abs(std::cos(radians));
    double scale = 1.0;
    QSize size(w, h);
    switch (mode) {
    case Autocrop::MaxArea:
        size = maxArea(w, h, straight, quarter, s, c);
        break;
    case Autocrop::PreserveRatio:
        size = preserveRatio(w, h, portrait, straight, quarter, s, c);
        break;
    case Autocrop::PreserveSize: {
        const int shortSide = std::min(w, h);
        const int longSide = std::max(w, h);
        size = portrait ? QSize(shortSide, longSide) : QSize(longSide, shortSide);
        scale = portrait ? (s * h + c * w) / shortSide : (s * w + c * h) / shortSide;
        break;
    }
    case Autocrop::None:
    case Autocrop::BoundingBox: {
        QMatrix4x4 m;
        m.translate(float(w * 0.5), float(h * 0.5));
        m.rotate(float(angle), 0, 0, 1);
        m.translate(float(-w * 0.5), float(-h * 0.5));
        if (zoom)
            *zoom = 1.0;
        const QRect box = m.mapRect(QRect(0, 0, w, h));
        return box.isEmpty() ? QRect(box.topLeft(), QSize(1, 1)) : box;
    }
    }
    if (zoom)
        *zoom = scale;
    // A picture one pixel thin has no inner rectangle at a free angle; keep a pixel so that
    // later warps never get an empty target.
    size = size.expandedTo(QSize(1, 1));
    const int x1 = qRound(centre.x() - size.width() * 0.5);
    const int y1 = qRound(centre.y() - size.height() * 0.5);
    return QRect(x1, y1, size.width(), size.height());
}

int readAutocropSetting()
{
    SettingsClass settings;
    settings.beginGroup(QStringLiteral("CropPreset"));
    const int mode = int(settings.value(QStringLiteral("autocrop"), 0).toUInt());
    return mode == 0 ? int(Autocrop::MaxArea) : mode;
}

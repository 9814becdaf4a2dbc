#include "app/ColorText.h"

QString colorToText(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return QStringLiteral("rgba(%1,%2,%3,%4)")
        .arg(rgb.red())
        .arg(rgb.green())
        .arg(rgb.blue())
        .arg(rgb.alpha());
}

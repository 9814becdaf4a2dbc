#pragma once
// Where the animation controls stand: the full width along the bottom of the view, a fifth of
// its height or the controls' minimum, whichever is taller. Called by the main window's layout.
#include <QRectF>
#include <QSizeF>

QRectF movieControlsBand(const QSizeF &view, qreal minimumHeight);

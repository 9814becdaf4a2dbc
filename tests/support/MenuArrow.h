#pragma once
// Reads the arrow of a menu placed below its control from the menu's mask: the topmost row of
// the outline. Translucent parts show black without a compositor; the mask cuts the outline.
#include <QRegion>
#include <QWidget>

namespace TestSupport {

struct MaskRow
{
    int y = -1;
    int left = 0;
    int right = -1; // inclusive
    int width() const { return right - left + 1; }
};

// The topmost row of the widget's mask, in widget coordinates; y -1 without a mask.
inline MaskRow topMaskRow(const QWidget *widget)
{
    const QRegion mask = widget->mask();
    MaskRow row;
    if (mask.isEmpty())
        return row;
    row.y = mask.boundingRect().top();
    const QRegion line = mask.intersected(QRect(0, row.y, widget->width(), 1));
    row.left = line.boundingRect().left();
    row.right = line.boundingRect().right();
    return row;
}

// The global point of the arrow's tip: the middle of the mask's topmost row.
inline QPoint arrowTipGlobal(const QWidget *widget)
{
    const MaskRow row = topMaskRow(widget);
    return widget->mapToGlobal(QPoint((row.left + row.right) / 2, row.y));
}

} // namespace TestSupport

#pragma once
// The page "base": sprites in their five looks, click areas, a fixed and a resizable box. The
// places are named here so that the picture test finds the pieces.
#include <QColor>
#include <QRect>
#include <QSize>

class QGraphicsScene;
class QPalette;

namespace BasePage {

constexpr QSize size(640, 300);
const QColor tint(240, 170, 60); // the palette's Window colour

// Sprites in the first row, 20 x 18 each: normal, hovered, pressed, disabled, checked.
constexpr int spriteTop = 40;
constexpr int spriteLeft(int look)
{
    return 40 + 110 * look;
}
constexpr QSize spriteSize(20, 18);
// The resizable box's handle, 10 pixels wide, in the last row.
constexpr QRect resizableBox(40, 220, 560, 40);
constexpr int resizableHandleLeft = 600 - 130;

void build(QGraphicsScene *scene, const QPalette &palette);

} // namespace BasePage

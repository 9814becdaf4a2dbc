#pragma once
// The page "menus": a button pair in its three styles, a menu button at rest and grown over its
// menu part, the zoom button and the back and forward pair. The places and the button colours
// are named here so that the picture test finds the pieces.
#include <QColor>
#include <QRect>
#include <QSize>

class QGraphicsScene;
class QPalette;

namespace MenusPage {

constexpr QSize size(640, 300);
// Opaque, so that the picture test reads them back as they are.
const QColor button(50, 50, 70);
const QColor dark(200, 155, 45);
const QColor buttonText(232, 219, 163);

// Button pairs of styles 0, 1 and 2 in the first row, each 24 high.
constexpr int pairTop = 40;
constexpr int pairLeft(int style)
{
    return 40 + 120 * style;
}
// Menu buttons in the second row, 24 high: at rest, and grown over the menu part.
constexpr QRect menuButton(40, 120, 120, 24);
constexpr QRect grownMenuButton(200, 120, 120, 24);
constexpr double menuPartWidth = 15.5;
// The zoom button and the history pair in the third row.
constexpr QRect zoomButton(40, 200, 90, 24);
constexpr QPoint historyPair(200, 200);

void build(QGraphicsScene *scene, const QPalette &palette);

} // namespace MenusPage

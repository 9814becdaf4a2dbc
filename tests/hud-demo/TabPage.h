#pragma once
// The page "tab": a box of the previous and next button pair and the file tab with its menu
// arrow and save button, two saves held running under the tab's badge, and the load throbber of
// a load that has run past its delay. The places are named here so that the picture test
// finds the pieces.
#include <QColor>
#include <QRect>
#include <QSize>

class QGraphicsScene;
class QPalette;

namespace TabPage {

constexpr QSize size(640, 360);
constexpr QRect box(40, 40, 400, 24); // the button pair and the tab
const char *const fileName = "IMG_0001.jpg";
const QColor buttonColour(52, 56, 64); // the pills' fill

void build(QGraphicsScene *scene, const QPalette &palette);

} // namespace TabPage

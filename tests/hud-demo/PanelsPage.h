#pragma once
// The page "panels": a 1280 x 800 view with the three edge panels (top and left open, right
// closed with its handle) and the info box with a message at the bottom right.
#include <QSize>

class QGraphicsScene;
class QPalette;

namespace PanelsPage {

constexpr QSize size(1280, 800);

void build(QGraphicsScene *scene, const QPalette &palette);

} // namespace PanelsPage

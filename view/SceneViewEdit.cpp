// What the window offers the crop editor: its scene, the switch of its history and folder-up
// keys, the model's editing flag, and the edge panels the editor dims and orders (the movie
// controls' part is in SceneViewMovie.cpp).
#include "view/SceneView.h"

#include "gl/GraphicsScene.h"
#include "loading/ImageProvider.h"

#include <QShortcut>

void SceneView::addItem(QGraphicsItem *item)
{
    scene->addItem(item);
}

void SceneView::addItemGL(SimpleItemGL *item)
{
    scene->addItemGL(item);
}

void SceneView::setShortcutsEnabled(bool enabled)
{
    for (QShortcut *shortcut : shortcuts)
        shortcut->setEnabled(enabled);
}

void SceneView::setEditingFlag(bool editing)
{
    provider->editing = editing;
}

// The panels exist from the first polish on.
QPolygonF SceneView::panelSceneArea(EdgePanel *panel) const
{
    return panel ? ::panelSceneArea(panel) : QPolygonF();
}

void SceneView::setPanelDimmed(EdgePanel *panel, bool dimmed)
{
    if (panel)
        ::setPanelDimmed(panel, dimmed);
}

void SceneView::setPanelZValue(EdgePanel *panel, qreal z)
{
    if (panel)
        ::setPanelZValue(panel, z);
}

std::pair<QPalette, QPalette> SceneView::hudPalettes() const
{
    return {hudPalette, rightPanelPalette};
}

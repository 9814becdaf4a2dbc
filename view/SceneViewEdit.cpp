// What the window offers the crop editor: its scene, the switch of its history and folder-up
// keys, the model's editing flag, and the edge panels the editor dims and orders.
#include "view/SceneView.h"

#include "gl/GraphicsScene.h"
#include "items/EdgePanel.h"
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

QPolygonF SceneView::panelSceneArea(EdgePanel *panel) const
{
    if (!panel)
        return QPolygonF();
    return QPolygonF(panel->sceneBoundingRect()).united(panel->hoverRegion());
}

void SceneView::setPanelDimmed(EdgePanel *panel, bool dimmed)
{
    if (panel)
        panel->setDimmed(dimmed);
}

void SceneView::setPanelZValue(EdgePanel *panel, qreal z)
{
    if (panel)
        panel->setZValue(z);
}

// ---- placeholders until the peek and the movie controls are wired -----------------------------

void SceneView::hidePeekThumb()
{
    ++hidePeekThumbCalls;
}

void SceneView::setMovieControlsSuppressed(bool suppressed)
{
    movieControlsSuppressedCalls.push_back(suppressed);
}

std::vector<FImage> SceneView::movieFrames() const
{
    return {};
}

#pragma once
// What the crop editor needs of the main window: its scene, its shortcuts, the model's editing
// flag, the edge panels it dims and the peeks and movie controls it sets aside. The window
// implements it; crop/ sees the window only through it. GUI thread only.
#include "app/FImage.h"

#include <QPalette>
#include <QPolygonF>

#include <utility>
#include <vector>

class EdgePanel;
class QGraphicsItem;
class QGraphicsView;
class SimpleItemGL;

class ICropView
{
public:
    virtual void addItem(QGraphicsItem *item) = 0;
    virtual void addItemGL(SimpleItemGL *item) = 0;
    // Back, Forward and folder-up keys; the window's other keys stay.
    virtual void setShortcutsEnabled(bool enabled) = 0;
    // While set, a file changed on disk is reloaded only after a notice.
    virtual void setEditingFlag(bool editing) = 0;
    virtual void hidePeekThumb() = 0;
    // True pauses playback and hides the movie controls; false brings back what they showed.
    virtual void setMovieControlsSuppressed(bool suppressed) = 0;
    // Copies of the frames of the animation being played; empty when none plays.
    virtual std::vector<FImage> movieFrames() const = 0;

    // The Browse (top), View (left) and Edit (right) panels.
    virtual EdgePanel *browsePanel() const = 0;
    virtual EdgePanel *viewPanel() const = 0;
    virtual EdgePanel *editPanel() const = 0;
    virtual QPolygonF panelSceneArea(EdgePanel *panel) const = 0;
    virtual void setPanelDimmed(EdgePanel *panel, bool dimmed) = 0;
    virtual void setPanelZValue(EdgePanel *panel, qreal z) = 0;
    // The HUD's palette and the side panels'; the crop overlay takes copies.
    virtual std::pair<QPalette, QPalette> hudPalettes() const = 0;

    // The window's graphics view, for mapping positions; it also emits cropPress() and
    // cropRelease() for the crop key.
    virtual QGraphicsView *graphicsView() = 0;

protected:
    ~ICropView() = default;
};

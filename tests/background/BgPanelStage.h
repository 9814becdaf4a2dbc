#pragma once
// The background panel the way the main window sets it up, for the panel's tests: the window's
// HUD palette, clicks on the panel's controls routed by the scene, and the window's connections
// to the scene and the logo.
#include "background/BgOptions.h"
#include "gl/GraphicsScene.h"
#include "gl/LogoItemGL.h"
#include "tests/support/SceneEvents.h"

#include <QPalette>

namespace BgPanelStage {

inline QPalette hudPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(251, 205, 90));
    p.setColor(QPalette::WindowText, QColor(230, 230, 230));
    p.setColor(QPalette::Button, QColor(9, 9, 20, 130));
    p.setColor(QPalette::Base, QColor(9, 9, 20, 200));
    return p;
}

// The middle of the control, or the point at `at` inside it, in scene coordinates.
inline QPointF controlPoint(BgOptions *panel, BgOptions::Control control, int index = 0,
                            QPointF at = QPointF(-1, -1))
{
    const QRect r = BgOptions::controlRect(control, index);
    const QPointF inside = at.x() < 0 ? QRectF(r).center() : QPointF(r.topLeft()) + at;
    return panel->mapToScene(inside);
}

// A press and a release as from a view: the scene routes both.
inline void click(BgOptions *panel, BgOptions::Control control, int index = 0, QPointF at = QPointF(-1, -1))
{
    const QPointF p = controlPoint(panel, control, index, at);
    SceneEvents::press(panel->scene(), p);
    SceneEvents::release(panel->scene(), p);
}

// As the main window connects a panel it opens.
inline void connectLikeTheWindow(BgOptions *panel, GraphicsScene *scene, LogoItemGL *logo)
{
    QObject::connect(panel, &BgOptions::bgOptsChanged, scene, &GraphicsScene::setBgOpts);
    QObject::connect(panel, &BgOptions::bgColChanged, scene, &GraphicsScene::setBgCol);
    QObject::connect(panel, &BgOptions::imageChanged, scene, &GraphicsScene::setBgImage);
    QObject::connect(panel, &BgOptions::transparencyChanged, scene, &GraphicsScene::setBgTransp);
    QObject::connect(panel, &BgOptions::grayChanged, scene, &GraphicsScene::setBgGray);
    QObject::connect(panel, &BgOptions::tileOptsChanged, scene, &GraphicsScene::setBgTileOpts);
    QObject::connect(panel, &BgOptions::anchorChanged, scene, &GraphicsScene::setBgAnchor);
    QObject::connect(panel, &BgOptions::logoTypeChanged, logo, &LogoItemGL::setType);
    QObject::connect(panel, &BgOptions::bgColChanged, logo, &LogoItemGL::setBgCol);
}

} // namespace BgPanelStage

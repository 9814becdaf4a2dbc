#pragma once
// The window's two background settings (window and full screen) and the background panel over
// the scene: the image fades out while it is open, its edits show at once in the scene and the
// logo, it follows resizes and the change of window mode, and both settings are written when it
// closes. The main window makes one in its constructor; it sees the window only through
// IBackgroundView. GUI thread only.
#include "background/BgOpts.h"
#include "view/BgPanelPlacement.h"

#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointer>

class BgOptions;
class GraphicsScene;
class IBackgroundView;
class LogoItemGL;
class PanZoom;
class QPropertyAnimation;
class QSettings;

class WindowBackground : public QObject
{
    Q_OBJECT

public:
    WindowBackground(IBackgroundView &view, GraphicsScene *scene, QObject *parent);
    // An open panel goes with the window, before the scene.
    ~WindowBackground() override;

    // Reads both settings; opts gives the one of a mode.
    void load(QSettings &settings);
    const BgOpts &opts(bool fullScreen) const { return fullScreen ? fullScreenBgOpts : windowBgOpts; }
    // Once the picture items exist: the picture fades around the panel, the logo shows the
    // settings' logo, and the panel takes the HUD's palette.
    void setPicture(PanZoom *zoom, LogoItemGL *logoItem, const QPalette &hud);
    // Shows a mode's setting in the scene and the logo.
    void show(bool fullScreen);
    // The window changed mode: an open panel edits the new mode's setting, else the scene shows it.
    void setFullScreen(bool fullScreen);

    // Fades the image out and opens the panel; an open panel is replaced. Nothing before
    // setPicture.
    void showPanel();
    // Where the pointer was when the window menu opened: a panel asked for from it opens there.
    void setMenuPoint(QPoint pos);
    // The window is shown, or resized to size: the panel keeps its place in it.
    void windowShown();
    void follow(const QSize &size);
    bool isPanelUnderMouse() const;
    // Whether an open panel took the Escape.
    bool escape();
    // Takes both settings from the open panel, then writes them.
    void store(QSettings &settings);

private:
    void openPanel();
    void onPanelClosed();
    void setOpts(const BgOpts &opts);

    IBackgroundView &view;
    GraphicsScene *const scene;
    PanZoom *panZoom = nullptr;
    LogoItemGL *logo = nullptr;
    QPalette hudPalette;
    bool shown = false;
    BgOpts windowBgOpts;
    BgOpts fullScreenBgOpts;
    // The panel while it is open, its placement, and the image fade around it.
    QPointer<BgOptions> bgOptions;
    QPropertyAnimation *panZoomFade = nullptr;
    // Where the pointer was when the window menu opened, then where the panel opened.
    QPoint bgPanelPos{-1, -1};
    BgPanelPlacement::Placement bgPanelPlacement;
    // A panel is asked for and opens when the fade ends, from the menu or not as at the call.
    bool bgPanelPending = false;
    bool bgPanelFromMenu = false;
    QPoint bgPanelAnchor;
};

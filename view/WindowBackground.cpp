// The background panel in the window: the image fades out while it is open, its edits show at
// once in the scene and the logo, it follows resizes and the change of window mode, and both
// background settings are written when it closes.
#include "view/WindowBackground.h"

#include "app/Settings.h"
#include "background/BgOptions.h"
#include "gl/GraphicsScene.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "view/IBackgroundView.h"

#include <QPropertyAnimation>

namespace {
constexpr int fadeDuration = 150;
} // namespace

WindowBackground::WindowBackground(IBackgroundView &view, GraphicsScene *scene, QObject *parent)
    : QObject(parent)
    , view(view)
    , scene(scene)
{}

WindowBackground::~WindowBackground()
{
    delete bgOptions;
}

void WindowBackground::load(QSettings &settings)
{
    const BgOptsPair bg = loadBgOpts(settings);
    windowBgOpts = bg.first;
    fullScreenBgOpts = bg.second;
}

void WindowBackground::setPicture(PanZoom *zoom, LogoItemGL *logoItem, const QPalette &hud)
{
    panZoom = zoom;
    logo = logoItem;
    hudPalette = hud;
    panZoomFade = new QPropertyAnimation(panZoom, "opacity", this);
    panZoomFade->setDuration(fadeDuration);
    panZoomFade->setStartValue(panZoom->opacity());
    panZoomFade->setEndValue(1 - panZoom->opacity());
    connect(panZoomFade, &QPropertyAnimation::finished, this, &WindowBackground::openPanel);
}

void WindowBackground::showPanel()
{
    if (!panZoomFade)
        return;
    if (bgOptions) {
        bgOptions->destroy();
        bgOptions.clear();
    }
    // The menu is closed before the fade ends: where the panel goes is decided now.
    bgPanelFromMenu = view.isContextMenuOpen();
    bgPanelAnchor = bgPanelPos;
    scene->keepGlHover = true;
    // Calls within the fade make one panel, at its end.
    bgPanelPending = true;
    if (panZoomFade->state() == QAbstractAnimation::Running &&
        panZoomFade->direction() == QAbstractAnimation::Backward)
        panZoomFade->stop();
    panZoomFade->setDirection(QAbstractAnimation::Forward);
    if (panZoomFade->state() == QAbstractAnimation::Running)
        return;
    if (panZoomFade->currentTime() == panZoomFade->totalDuration())
        openPanel();
    else
        panZoomFade->start();
}

void WindowBackground::openPanel()
{
    if (!bgPanelPending || panZoomFade->direction() != QAbstractAnimation::Forward)
        return;
    bgPanelPending = false;
    const bool full = view.inFullScreen();
    bgOptions = new BgOptions(scene, full ? fullScreenBgOpts : windowBgOpts,
                              full ? windowBgOpts : fullScreenBgOpts, full);
    bgOptions->setPalette(hudPalette);
    const QSize panel(int(bgOptions->width()), int(bgOptions->height()));
    bgPanelPlacement = BgPanelPlacement::open(view.viewSize(), panel, bgPanelFromMenu, bgPanelAnchor);
    bgPanelPos = bgPanelPlacement.pos;
    // A window not shown yet has no size to take fractions of: the Show event takes them.
    if (!shown)
        bgPanelPlacement.relPos = QPointF();
    bgOptions->setPos(bgPanelPos);

    connect(bgOptions, &BgOptions::shutDownComplete, this, &WindowBackground::onPanelClosed);
    connect(bgOptions, &BgOptions::bgOptsChanged, scene, &GraphicsScene::setBgOpts);
    connect(bgOptions, &BgOptions::bgColChanged, scene, &GraphicsScene::setBgCol);
    connect(bgOptions, &BgOptions::imageChanged, scene, &GraphicsScene::setBgImage);
    connect(bgOptions, &BgOptions::transparencyChanged, scene, &GraphicsScene::setBgTransp);
    connect(bgOptions, &BgOptions::grayChanged, scene, &GraphicsScene::setBgGray);
    connect(bgOptions, &BgOptions::tileOptsChanged, scene, &GraphicsScene::setBgTileOpts);
    connect(bgOptions, &BgOptions::anchorChanged, scene, &GraphicsScene::setBgAnchor);
    connect(bgOptions, &BgOptions::logoTypeChanged, logo, &LogoItemGL::setType);
    connect(bgOptions, &BgOptions::bgColChanged, logo, &LogoItemGL::setBgCol);
    // A swap of modes or a copy comes as a whole value; the logo follows it too.
    connect(bgOptions, &BgOptions::bgOptsChanged, this, [this](const BgOpts &opts) {
        logo->setType(opts.logotype);
        logo->setBgCol(opts.bgcol);
    });
}

void WindowBackground::onPanelClosed()
{
    if (panZoomFade->state() == QAbstractAnimation::Running || panZoomFade->currentTime() != 0) {
        panZoomFade->setDirection(QAbstractAnimation::Backward);
        if (panZoomFade->state() != QAbstractAnimation::Running)
            panZoomFade->start();
    }
    scene->keepGlHover = false;
    SettingsClass settings;
    store(settings);
    if (bgOptions.data() == sender())
        bgOptions.clear();
}

void WindowBackground::store(QSettings &settings)
{
    if (bgOptions) {
        BgOpts &edited = bgOptions->isFullscreen() ? fullScreenBgOpts : windowBgOpts;
        BgOpts &other = bgOptions->isFullscreen() ? windowBgOpts : fullScreenBgOpts;
        edited = bgOptions->bgOpts();
        other = bgOptions->otherModeOpts();
    }
    saveBgOpts(settings, windowBgOpts, fullScreenBgOpts);
}

void WindowBackground::show(bool fullScreen)
{
    setOpts(opts(fullScreen));
}

void WindowBackground::setOpts(const BgOpts &opts)
{
    scene->setBgOpts(opts);
    if (logo) {
        logo->setType(opts.logotype);
        logo->setBgCol(opts.bgcol);
    }
}

void WindowBackground::setFullScreen(bool fullScreen)
{
    if (bgOptions)
        bgOptions->setFullscreen(fullScreen);
    else
        show(fullScreen);
}

void WindowBackground::setMenuPoint(QPoint pos)
{
    bgPanelPos = pos;
}

void WindowBackground::windowShown()
{
    shown = true;
    const QSize size = view.viewSize();
    if (!bgOptions || !bgPanelPlacement.relPos.isNull() || size.width() <= 0 || size.height() <= 0)
        return;
    const QSize panel(int(bgOptions->width()), int(bgOptions->height()));
    bgPanelPlacement = BgPanelPlacement::at(size, panel, bgPanelPos);
}

void WindowBackground::follow(const QSize &size)
{
    if (!bgOptions || !shown)
        return;
    const QSizeF panel(bgOptions->width(), bgOptions->height());
    bgOptions->setPos(BgPanelPlacement::follow(bgPanelPlacement, bgOptions->pos(), panel, size));
}

bool WindowBackground::isPanelUnderMouse() const
{
    return bgOptions && bgOptions->isUnderMouse();
}

bool WindowBackground::escape()
{
    if (!bgOptions)
        return false;
    bgOptions->close();
    return true;
}

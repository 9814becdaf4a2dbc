// Window placement, full screen, Escape, the screen the window is on, and the state kept when
// the window closes.
#include "view/SceneView.h"

#include "crop/CropHelper.h"

#include "app/Settings.h"
#include "gl/GraphicsScene.h"
#include "gl/PanZoom.h"
#include "items/InfoItem.h"
#include "loading/ImageProvider.h"
#include "view/WindowBackground.h"
#include "view/WindowMovie.h"
#include "view/WindowNavigation.h"
#include "view/WindowNotices.h"
#include "view/WindowPanels.h"
#include "view/WindowPlacement.h"
#include "view/WindowSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QThreadPool>
#include <QTimerEvent>

namespace {
constexpr int escInterval = 400;
constexpr int screenCheckDelay = 100;
// Long enough for a window manager to restore the old geometry after a state change.
constexpr int settleDelay = 300;
using WindowPlacement::screenUnder;
} // namespace

void SceneView::initPlacement(int width, int height)
{
    screenId = WindowSettings::read().screenId;
    firstPlacement = QSize(width, height);
    placeFirst();

    // The window follows screens that come, go or change their geometry.
    auto follow = [this](QScreen *screen) {
        connect(screen, &QScreen::geometryChanged, this, &SceneView::onScreenChange);
        connect(screen, &QScreen::availableGeometryChanged, this, &SceneView::onScreenChange);
    };
    for (QScreen *screen : QGuiApplication::screens())
        follow(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this, follow](QScreen *screen) {
        follow(screen);
        onScreenChange();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &SceneView::onScreenChange);
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, &SceneView::onScreenChange);
}

void SceneView::placeFirst()
{
    placedFrameExtras = frameGeometry().size() - size();
    placeWindow(firstPlacement.width(), firstPlacement.height(), screenId, true, true, 100, 25, 25);
}

void SceneView::placeAgainWhenFramed()
{
    // The frame of a window manager is known only once the window is shown.
    if (firstPlacement.isEmpty() || !shown)
        return;
    if (frameGeometry().size() - size() == placedFrameExtras)
        return;
    placeFirst();
    firstPlacement = QSize();
}

void SceneView::placeWindow(int width, int height, int screen, bool centre, bool keepAspect, int margin,
                            int padW, int padH)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    const int index = WindowPlacement::screenIndex(screen, screens.size(),
                                                   screens.indexOf(QGuiApplication::primaryScreen()));
    if (index < 0)
        return;
    WindowPlacement::Request request;
    request.content = QSize(width, height);
    request.margin = margin;
    request.pad = QSize(padW, padH);
    request.centre = centre;
    request.keepAspect = keepAspect;

    const QRect area = screens.at(index)->availableGeometry();
    const QSize oldFrame = frameGeometry().size();
    resize(WindowPlacement::clientSize(area, oldFrame - size(), request));
    move(WindowPlacement::position(area, oldFrame, frameGeometry().size(), windowPos, request));
}

void SceneView::fitWindowToImage()
{
    if (!panZoom)
        return;
    firstPlacement = QSize();
    setViewportMargins(0, 0, 0, 0);
    const Qt::WindowStates state = windowState();
    if (state & (Qt::WindowFullScreen | Qt::WindowMaximized)) {
        // A window manager would put the old geometry back over ours: place once it settled.
        setWindowState(state & ~(Qt::WindowFullScreen | Qt::WindowMaximized));
        placeTimer.start(settleDelay, this);
        return;
    }
    placeForImage();
}

void SceneView::placeForImage()
{
    const PanZoom::Fit fit = panZoom->fit();
    const bool toWidth = fit == PanZoom::FitWidth;
    const bool toHeight = fit == PanZoom::FitHeight;
    if (panZoom->mode() == PanZoom::ModeFill) {
        // The picture at 100 %, in the window's pixels.
        const qreal ratio = panZoom->devicePixelRatio();
        placeWindow(int(panZoom->contentSourceWidth() / ratio), int(panZoom->contentSourceHeight() / ratio),
                    screenId, false, false, 10, toHeight ? 2 : 0, toWidth ? 2 : 0);
        return;
    }
    placeWindow(int(panZoom->contentWidth()), int(panZoom->contentHeight()), screenId, false, false, 10,
                toWidth ? 2 : 25, toHeight ? 2 : 25);
    if (panZoom->isContentCentered(120, 120))
        panZoom->centerContent(true);
}

void SceneView::enterFullScreen()
{
    firstPlacement = QSize();
    setViewportMargins(0, 0, 0, 1);
    setWindowState(windowState() | Qt::WindowFullScreen);
}

void SceneView::exitFullScreen()
{
    setViewportMargins(0, 0, 0, 0);
    setWindowState(windowState() & ~Qt::WindowFullScreen);
}

void SceneView::toggleFullScreen()
{
    if (windowState() & Qt::WindowMaximized)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    else if (windowState() & Qt::WindowFullScreen)
        exitFullScreen();
    else
        enterFullScreen();
}

void SceneView::onDblCicked()
{
    toggleFullScreen();
}

void SceneView::escPopup(bool isGuarded)
{
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    escPopup(&escape, isGuarded);
}

void SceneView::escPopup(QKeyEvent *e, bool isGuarded)
{
    // A guarded Escape closed a popup: it only starts the interval, so a quick second one
    // does not close the window.
    if (!isGuarded) {
        bool handled = background->escape();
        if (!handled && isCropRunning()) {
            QCoreApplication::sendEvent(cropHelper, e);
            // The editor stepped back and goes on: the Escape was all its own.
            if (isCropRunning())
                return;
            handled = true;
        }
        if (provider->isLoading()) {
            provider->cancel();
            handled = true;
        }
        // An Escape that paused or stopped the animation never closes the window.
        if (movie->escape())
            handled = true;
        if (handled) {
            // Claimed: it only starts the interval.
        } else if (escTimer.isActive()) {
            // A second Escape within the interval.
            if (leftFullScreenByEsc)
                close();
        } else if (windowState() & Qt::WindowFullScreen) {
            leftFullScreenByEsc = true;
            exitFullScreen();
        } else {
            close();
        }
    }
    escTimer.start(escInterval, this);
}

bool SceneView::windowTimerEvent(QTimerEvent *e)
{
    if (e->timerId() == escTimer.timerId()) {
        escTimer.stop();
        leftFullScreenByEsc = false;
    } else if (e->timerId() == screenCheckTimer.timerId()) {
        screenCheckTimer.stop();
        if (QGuiApplication::screens().indexOf(screenUnder(this)) != screenId)
            onScreenChange();
    } else if (e->timerId() == placeTimer.timerId()) {
        placeTimer.stop();
        placeForImage();
    } else {
        return false;
    }
    return true;
}

void SceneView::moveEvent(QMoveEvent *e)
{
    QGraphicsView::moveEvent(e);
    windowPos = pos();
    if (scene && scene->bgOpts().tileopts == TileView)
        viewport()->update();
    // Also without a screen-fixed background: placement works on the screen held here.
    screenCheckTimer.start(screenCheckDelay, this);
    placeAgainWhenFramed();
}

void SceneView::resizeEvent(QResizeEvent *e)
{
    QGraphicsView::resizeEvent(e);
    if (scene) {
        scene->suppressItemUpdates = true;
        scene->setSceneRect(0, 0, e->size().width(), e->size().height());
        scene->suppressItemUpdates = false;
    }
    layoutHud();
    background->follow(e->size());
    if (placeTimer.isActive())
        placeTimer.start(settleDelay, this);
    placeAgainWhenFramed();
}

void SceneView::onScreenChange()
{
    QScreen *screen = screenUnder(this);
    screenId = QGuiApplication::screens().indexOf(screen);
    if (scene) {
        scene->screenRect = QRectF(screen ? screen->geometry() : QRect());
        scene->updateView();
    }
    if (panZoom)
        panZoom->setDevicePixelRatio(viewport()->devicePixelRatioF());
}

void SceneView::closeEvent(QCloseEvent *e)
{
    if (!canClose() || waitForSaves()) {
        e->ignore();
        return;
    }
    e->accept();
    saveSettings();
}

bool SceneView::waitForSaves()
{
    if (savingQueue.paths().isEmpty())
        return false;
    if (!closeAfterSaves) {
        closeAfterSaves = true;
        InfoItem::showInfo(tr("Closing once the running saves have finished..."));
        connect(&savingQueue, &SavingQueue::taskFinished, this, &SceneView::closeWhenSaved);
    }
    return true;
}

void SceneView::closeWhenSaved()
{
    if (!savingQueue.paths().isEmpty())
        return;
    disconnect(&savingQueue, &SavingQueue::taskFinished, this, &SceneView::closeWhenSaved);
    closeAfterSaves = false;
    close();
}

void SceneView::saveSettings()
{
    emit closing();
    SettingsClass settings;
    notices->storePending(settings);
    // The panels take their stored state at the first image; before it, a close must not
    // overwrite what the user chose in an earlier run.
    WindowSettings state = WindowSettings::read(settings);
    if (!navigation->isFirstLoadPending())
        panels->store(state);
    state.screenId = QGuiApplication::screens().indexOf(screenUnder(this));
    state.fullscreen = leftFullScreenByEsc || (windowState() & Qt::WindowFullScreen);
    state.alwaysFit = alwaysFitAction->isChecked();
    state.write(settings);
    movie->store(settings);
    background->store(settings);
    QCoreApplication::quit();
}

void SceneView::stopBackgroundWork()
{
    // Pool tasks call back into members of the window: none may arrive once they are gone.
    QThreadPool::globalInstance()->waitForDone();
}

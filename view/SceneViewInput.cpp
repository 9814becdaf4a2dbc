// What the window does with input the scene leaves: keys that depend on the window's state, the
// Shift look of save and rotate, dragging the current file out, dropped files, the wheel when
// nothing took it and the question of what it should do, tooltip requests and two-finger touch.
#include "view/SceneView.h"

#include "app/GestureEvents.h"
#include "app/LogCategories.h"
#include "app/Settings.h"
#include "crop/CropHelper.h"
#include "gl/GraphicsScene.h"
#include "gl/PanZoom.h"
#include "gl/SimpleItemGL.h"
#include "items/EdgePanel.h"
#include "items/InfoItem.h"
#include "items/ToolTipEvent.h"
#include "loading/ImageProvider.h"
#include "view/DragOut.h"
#include "view/WindowMovie.h"
#include "view/WindowPanels.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

namespace {

constexpr Qt::KeyboardModifiers anyModifier =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
const QPoint noOrigin(-1, -1);

QString wheelQuestion()
{
    return SceneView::tr(
               "<table cellpadding=\"0\" cellspacing=\"0\" border=\"0\"><tr><td style=\"padding:0px; "
               "font-size:14px;\" align=\"right\"><b>Mouse wheel</b> currently <b>Zooms</b> the "
               "image. Do you want to change this?<br><a style=\"color:#ffffff; font-size:12px;\" "
               "href=\"") +
           QStringLiteral("pref:wheel?browse=browse") +
           SceneView::tr("\">Change to browse <b>next</b> / <b>previous</b></a> | <a style=\"color:#ffffff; "
                         "font-size:12px;\" href=\"") +
           QStringLiteral("pref:wheel?browse=zoom") + SceneView::tr("\">It's OK</a>") +
           QStringLiteral("</td></tr><table>");
}

// Outside drops are copies: an accepted move would let the source delete its file.
void acceptDrop(QDropEvent *e, bool ownDrag)
{
    if (ownDrag) {
        e->acceptProposedAction();
    } else if (e->possibleActions() & Qt::CopyAction) {
        e->setDropAction(Qt::CopyAction);
        e->accept();
    } else {
        e->ignore();
    }
}

} // namespace

void SceneView::keyPressEvent(QKeyEvent *e)
{
    QGraphicsView::keyPressEvent(e);
    if (scene->keyAccepted)
        return;
    const Qt::KeyboardModifiers modifiers = e->modifiers();
    const bool ctrl = modifiers & Qt::ControlModifier;
    const bool plain = !(modifiers & anyModifier);
    const bool arrow = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up ||
                       e->key() == Qt::Key_Down;
    // Over the crop overlay the arrows move and size the crop instead of browsing.
    if (arrow && isCropRunning() && cropHelper->inOverlayCrop()) {
        cropHelper->moveCropByKey(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Space:
        // A drawn crop takes Space before an animation; otherwise the editor gets what the
        // animation leaves.
        if (isCropRunning() && cropHelper->routesSpaceKey())
            forwardToCrop(e);
        else if (movie->spaceKey(e))
            break;
        else if (isCropRunning())
            forwardToCrop(e);
        else
            (modifiers & Qt::ShiftModifier ? prevAction : nextAction)->activate(QAction::Trigger);
        break;
    case Qt::Key_Minus:
        movie->stepSlower();
        break;
    case Qt::Key_Equal:
    case Qt::Key_Plus:
        if (ctrl && e->key() == Qt::Key_Equal && panZoom)
            panZoom->zoomIn();
        else if (!ctrl)
            movie->stepFaster();
        break;
    case Qt::Key_C:
        // Ctrl+C and the like are other commands, not the crop key.
        if (!e->isAutoRepeat() && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            // The editor starts first, so that the press reaches it; it may close the window.
            const QPointer<SceneView> alive(this);
            if (!isCropRunning())
                activateCrop(false);
            if (!alive)
                return;
            cropKeyDown = true;
            emit cropPress();
        }
        break;
    case Qt::Key_Escape:
        if (!e->isAutoRepeat())
            escPopup(e, false);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (isCropRunning())
            forwardToCrop(e);
        break;
    case Qt::Key_Left:
        if (tabHeld)
            tabToggle(e, panels->viewPanel());
        else if (ctrl && panZoom)
            panZoom->scrollByFraction(0.1, 0);
        else if (!movie->stepBack() && plain)
            prevAction->activate(QAction::Trigger);
        break;
    case Qt::Key_Right:
        if (tabHeld)
            tabToggle(e, panels->editPanel());
        else if (ctrl && panZoom)
            panZoom->scrollByFraction(-0.1, 0);
        else if (!movie->stepForward() && plain)
            nextAction->activate(QAction::Trigger);
        break;
    case Qt::Key_Up:
        if (tabHeld)
            tabToggle(e, panels->browsePanel());
        else if (ctrl && panZoom)
            panZoom->scrollByFraction(0, 0.1);
        break;
    case Qt::Key_Down:
        if (ctrl && panZoom)
            panZoom->scrollByFraction(0, -0.1);
        break;
    case Qt::Key_Shift:
        setShiftLook(true);
        break;
    default:
        break;
    }
}

void SceneView::keyReleaseEvent(QKeyEvent *e)
{
    QGraphicsView::keyReleaseEvent(e);
    switch (e->key()) {
    case Qt::Key_Space:
        if (isCropRunning())
            forwardToCrop(e);
        break;
    case Qt::Key_C:
        if (!e->isAutoRepeat() && cropKeyDown) {
            cropKeyDown = false;
            emit cropRelease();
        }
        break;
    case Qt::Key_Tab:
        if (!e->isAutoRepeat() && tabHeld && tabAlone)
            panels->toggleAll();
        // An auto-repeated release still ends the state: no later arrow may take it for held.
        tabHeld = false;
        tabAlone = false;
        break;
    case Qt::Key_Shift:
        setShiftLook(false);
        break;
    default:
        break;
    }
}

void SceneView::forwardToCrop(QKeyEvent *e)
{
    if (!e->isAutoRepeat())
        QCoreApplication::sendEvent(cropHelper, e);
}

void SceneView::tabToggle(QKeyEvent *e, EdgePanel *panel)
{
    if (e->isAutoRepeat() || !panel)
        return;
    panel->togglePanel();
    tabAlone = false;
}

void SceneView::setShiftLook(bool on)
{
    if (shiftLook == on)
        return;
    shiftLook = on;
    panels->setShiftLook(on);
    movie->setShiftHeld(on);
    rotate90Action->setData(on);
    saveAction->setProperty("override", on);
}

void SceneView::watchShift(QEvent *e)
{
    // A Shift release that happened in another window never comes here: the look would stay
    // and the next save would overwrite the original.
    switch (e->type()) {
    case QEvent::WindowDeactivate:
    case QEvent::FocusOut:
        setShiftLook(false);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride: {
        const auto *key = static_cast<QKeyEvent *>(e);
        if (key->key() != Qt::Key_Shift && !(key->modifiers() & Qt::ShiftModifier))
            setShiftLook(false);
        break;
    }
    default:
        break;
    }
}

void SceneView::mousePressEvent(QMouseEvent *e)
{
    // While the editor runs, Ctrl alone is one of its modifiers: the file goes out with Ctrl+Shift.
    const bool carryKeys = isCropRunning() ? e->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)
                                           : bool(e->modifiers() & Qt::ControlModifier);
    const bool left = e->buttons() == Qt::LeftButton && carryKeys;
    const bool middle = e->buttons() == Qt::MiddleButton;
    if ((left || middle) && panZoom &&
        panZoom->contentContains(panZoom->mapToContent(mapToScene(e->pos())))) {
        // The press may carry the file out; the image is not panned.
        dragOrigin = e->pos();
        e->accept();
        return;
    }
    QGraphicsView::mousePressEvent(e);
}

void SceneView::mouseMoveEvent(QMouseEvent *e)
{
    QGraphicsView::mouseMoveEvent(e);
    if (dragOrigin == noOrigin)
        return;
    const bool carries = ((e->buttons() & Qt::LeftButton) && (e->modifiers() & Qt::ControlModifier)) ||
                         (e->buttons() & Qt::MiddleButton);
    if (!carries || (e->pos() - dragOrigin).manhattanLength() < QApplication::startDragDistance())
        return;
    // The drag's loop takes the release, so the origin goes now.
    dragOrigin = noOrigin;
    const QString path = provider->filepath();
    if (path.isEmpty())
        return;
    // One drag runs at a time, so a drop here while it runs is this one.
    draggingOut = true;
    const QPointer<SceneView> alive(this);
    DragOut::start(viewport(), QUrl::fromLocalFile(path));
    if (alive)
        draggingOut = false;
}

void SceneView::mouseReleaseEvent(QMouseEvent *e)
{
    QGraphicsView::mouseReleaseEvent(e);
    dragOrigin = noOrigin;
}

bool SceneView::dragLoadable(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    if (urls.isEmpty())
        return false;
    // Reading a file's type costs a read of the file; moves come many per second.
    if (dragProbeUrl.isEmpty() || urls.first() != dragProbeUrl) {
        dragProbeUrl = urls.first();
        dragProbeLoadable = ImageProvider::canLoad(dragProbeUrl.toLocalFile(), true);
    }
    return dragProbeLoadable;
}

void SceneView::dragEnterEvent(QDragEnterEvent *e)
{
    QGraphicsView::dragEnterEvent(e);
    dragProbeUrl = QUrl();
    dropToView = false;
    if (!e->mimeData()->hasUrls())
        return;
    if (dragLoadable(e->mimeData()))
        acceptDrop(e, draggingOut);
    else
        e->ignore();
}

void SceneView::dragMoveEvent(QDragMoveEvent *e)
{
    QGraphicsView::dragMoveEvent(e);
    dropToView = !e->isAccepted();
    if (!dropToView || !e->mimeData()->hasUrls())
        return;
    if (dragLoadable(e->mimeData()))
        acceptDrop(e, draggingOut);
}

void SceneView::dropEvent(QDropEvent *e)
{
    QGraphicsView::dropEvent(e);
    if (!dropToView || !dragLoadable(e->mimeData()))
        return;
    const bool ownDrag = draggingOut;
    acceptDrop(e, ownDrag);
    if (!e->isAccepted())
        return;
    // The window's own file, and a drop with Shift, open every file in new windows.
    openDropped(e->mimeData()->urls(), !ownDrag && !(e->keyboardModifiers() & Qt::ShiftModifier));
}

void SceneView::openDropped(QList<QUrl> urls, bool firstHere)
{
    if (firstHere)
        provider->loadPath(urls.takeFirst().toLocalFile());
    QStringList paths;
    for (const QUrl &url : urls) {
        if (url.scheme() == QLatin1String("file") && ImageProvider::canLoad(url.toLocalFile(), true))
            paths << url.toLocalFile();
    }
    if (!paths.isEmpty())
        spawnWindows(paths);
}

void SceneView::spawnWindows(const QStringList &paths)
{
    const QStringList failed = spawner ? spawner(paths) : paths;
    if (failed.isEmpty())
        return;
    for (const QString &path : failed)
        qCWarning(lcView).noquote() << "Could not start a new window for" << path;
    InfoItem::showInfo(tr("Could not open %1 in a new window.").arg(failed.first().toHtmlEscaped()));
}

void SceneView::wheelFallback(QWheelEvent *e)
{
    if (!rect().contains(e->position().toPoint()))
        return;
    const int steps = wheelSteps.add(WheelSteps::dominant(e->angleDelta()), clock() / 1000000);
    for (int i = 0; i < -steps; ++i)
        nextAction->activate(QAction::Trigger);
    for (int i = 0; i < steps; ++i)
        prevAction->activate(QAction::Trigger);
}

void SceneView::askWheelBinding()
{
    if (!wheelPromptPending || !panZoom)
        return;
    const SimpleItemGL *image = panZoom->content();
    if (!image || image->size.width() <= 0 || image->size.height() <= 0 || InfoItem::instance()->isVisible())
        return;
    SettingsClass settings;
    if (settings.contains(QStringLiteral("wheelBound"))) {
        wheelPromptPending = false;
        return;
    }
    InfoItem::showInfo(wheelQuestion(), QStringLiteral("pref:wheel?browse=cancel"));
}

bool SceneView::viewportToolTip(QEvent *e)
{
    auto *tip = static_cast<ToolTipEvent *>(e);
    const QPointF at = mapToScene(tip->pos());
    ToolTipEvent sceneTip(QPoint(qRound(at.x()), qRound(at.y())), tip->globalPos());
    const bool result = QCoreApplication::sendEvent(scene, &sceneTip);
    e->setAccepted(sceneTip.isAccepted());
    return result;
}

bool SceneView::touchEvent(QTouchEvent *e)
{
    // On X11 an accepted touch sequence never turns into mouse events, and a second finger
    // comes in a later event: only a sequence that begins with two points scrolls; every other
    // stays unaccepted, so that Qt makes mouse events of its first finger (taps and pans).
    const QList<QTouchEvent::TouchPoint> &points = e->touchPoints();
    if (e->type() == QEvent::TouchBegin) {
        touchScrolling = points.size() == 2;
        if (!touchScrolling) {
            e->ignore();
            return false;
        }
        e->accept();
        touchTimer = clock();
        touchState.begin();
        sendScroll(points.first().pos(), QPointF(), GestureScrollEvent::ScrollBegin);
        return true;
    }
    if (!touchScrolling) {
        e->ignore();
        return false;
    }
    if (e->type() == QEvent::TouchEnd) {
        touchScrolling = false;
        sendScroll(points.isEmpty() ? QPointF() : points.first().startPos(), QPointF(),
                   GestureScrollEvent::ScrollEnd);
        return true;
    }
    if (points.size() != 2)
        return true;
    const QTouchEvent::TouchPoint &first = points.first();
    const QPointF moved = first.lastPos() - first.pos();
    if (std::abs(moved.x()) <= 1e-12 && std::abs(moved.y()) <= 1e-12)
        return true;
    const qint64 now = clock();
    const double dtMs = double(now - touchTimer) / 1e6;
    touchTimer = now;
    sendScroll(first.startPos(), touchState.step(moved, dtMs), GestureScrollEvent::ScrollUpdate);
    return true;
}

void SceneView::sendScroll(const QPointF &pos, const QPointF &delta, int phase)
{
    GestureScrollEvent scroll(pos, delta, touchState.offset, QPointF(), GestureScrollEvent::SwipeState(phase),
                              0, 0);
    QCoreApplication::sendEvent(this, &scroll);
}

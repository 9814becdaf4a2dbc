// The edit mode's controller around the crop overlay: making and binding it, keeping the edge
// panels off the crop, the arrow keys, the Space-key pan and leaving the overlay by a click.
#include "crop/CropHelper.h"

#include "crop/CropButton.h"
#include "crop/CropRotateItemGL.h"
#include "crop/OverlayItem.h"
#include "gl/PanZoom.h"
#include "view/ICropView.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QKeyEventTransition>
#include <QSignalTransition>
#include <QState>
#include <QStateMachine>

#include <cmath>

namespace {

constexpr double edgeZone = 15;
constexpr qreal dimmedZ = -3.0;

bool isCentred(int low, int high, int boundsLow, int boundsHigh, double centre)
{
    return low != boundsLow && high != boundsHigh && low == qRound(centre - (high - low + 1) * 0.5);
}

} // namespace

// Leaves the overlay on a click far outside it: the signal carries the overlay and the scene
// position of the click.
class CropHelper::DeactivateOverlayTransition : public QSignalTransition
{
public:
    using QSignalTransition::QSignalTransition;

protected:
    bool eventTest(QEvent *e) override
    {
        if (!QSignalTransition::eventTest(e))
            return false;
        const QList<QVariant> args = static_cast<QStateMachine::SignalEvent *>(e)->arguments();
        OverlayItem *overlay = overlayOf(args);
        return overlay && overlay->isOutside(overlay->mapFromScene(args.value(1).toPointF()));
    }
    void onTransition(QEvent *e) override
    {
        if (OverlayItem *overlay = overlayOf(static_cast<QStateMachine::SignalEvent *>(e)->arguments()))
            overlay->setActivated(false);
    }

private:
    static OverlayItem *overlayOf(const QList<QVariant> &args)
    {
        return args.isEmpty() ? nullptr : qobject_cast<OverlayItem *>(args.first().value<QObject *>());
    }
};

QRect CropHelper::cropSceneRect() const
{
    const QPointF q = cropItem->cropQuad.pos;
    const double s = cropItem->cropQuad.scale;
    const QSize size = cropItem->cropQuad.size;
    return QRect(QPoint(int(std::floor(q.x())), int(std::floor(q.y()))),
                 QPoint(int(std::floor(q.x() + s * size.width())) - 1,
                        int(std::floor(q.y() + s * size.height())) - 1));
}

bool CropHelper::holdsAlpha() const
{
    return alpha.isValid() && alpha.toBool();
}

void CropHelper::enterOverlay()
{
    if (!overlay)
        makeOverlay();
    cropItem->setOverlayMode(true);
    overlay->setCropSceneRect(cropSceneRect());
    if (overlay->cropRect() != cropItem->crop)
        overlay->setCropRect(cropItem->crop);
    overlay->setBackgroundColor(holdsAlpha() ? canvasColorAlpha : canvasColorOpaque);
    overlayJustActivated = true;
    overlay->activate(true);
}

void CropHelper::makeOverlay()
{
    const std::pair<QPalette, QPalette> palettes = view->hudPalettes();
    overlay = new OverlayItem(palettes.first, palettes.second);
    view->addItem(overlay);
    overlay->setZValue(-1.0);
    OverlayItem *o = overlay;
    OverlayControls *bar = overlay->controls();
    CropRotateItemGL *item = cropItem;

    item->ratioUnlockRequested = [o] { o->unlockRatio(); };
    o->setCropSceneRect(cropSceneRect());
    item->cropSceneRectChanged = [o](const QRect &r) { o->setCropSceneRect(r); };
    if (o->cropRect() != item->crop)
        o->setCropRect(item->crop);
    item->cropChanged = [o](const QRect &r) { o->setCropRect(r); };

    o->cropRectChanged = [item](const QRect &r) { item->applyCropRect(r); };
    o->cropBeginModifyScene = [item](const QPoint &p, double ratio) { item->beginDragCrop(p, ratio); };
    o->cropBeginPosModifyScene = [item](const QPoint &p, bool vertical) { item->beginMoveCrop(p, vertical); };
    o->cropPosModifiedScene = [item](const QPoint &p) { item->dragCrop(p); };
    o->cropModifiedScene = [item](const QPoint &p, Qt::Alignment anchor, bool uniform, bool keepRatio,
                                  bool symmetric) {
        item->moveCropEdge(p, anchor, uniform, keepRatio, symmetric);
    };
    o->cropEndModifyScene = [item] { item->endModifyCrop(); };
    o->revertCrop = [item] { item->revertCropChange(); };
    o->activatedChanged = [this](bool on) { onOverlayActivated(on); };
    o->setBackgroundColorChanged([item](const QColor &c) { item->setBackgroundColor(c); });
    o->needsCanvasColor = [this, item] {
        return alpha.isNull() || alpha.toBool() || item->isBackgroundVisible();
    };
    // Only the crop states show the frame: a fade of the picture in another state (the
    // background panel's) must not bring it back.
    item->overlayVisibleChanged = [this, o](bool visible) { o->setVisible(visible && overlayCrop); };

    const QRect c = item->crop;
    const QRect b = item->bounds;
    o->showHCenterLine(isCentred(c.top(), c.bottom(), b.top(), b.bottom(), item->imageCentre.y()));
    item->hCenterLineChanged = [o](bool on) { o->showHCenterLine(on); };
    o->showVCenterLine(isCentred(c.left(), c.right(), b.left(), b.right(), item->imageCentre.x()));
    item->vCenterLineChanged = [o](bool on) { o->showVCenterLine(on); };

    o->isCropModified = [item] { return item->isCropModifiedFromBounds(); };
    bar->imageSize = [item] { return item->imageSize(); };
    bar->cropLimit = [item] { return item->bounds; };
    o->cropAlignment = [item] { return item->cropAlignment(); };
    o->alignCrop = [item](Qt::Alignment a) { item->alignCrop(a); };

    o->setAutocropActive(item->autocropOn);
    item->autocropActiveChanged = [o](bool on) { o->setAutocropActive(on); };

    bar->isAutocropOn = [item] { return item->isAutocropOn(); };
    bar->autocropModeChosen = [item](Autocrop mode) { item->setAutocrop(mode); };
    bar->autocropToggled = [item](bool on) { item->setAutocropOn(on); };
    bar->autocropMode = [item] { return item->autocrop(); };
    bar->isRatioEditable = [item] { return item->isRatioEditable(); };
    bar->portraitChosen = [item](bool on) { item->setCropPortrait(on); };
    bar->isModifiedFromAccepted = [item] { return item->isModifiedFromAccepted(); };
    bar->isModifiedFromOriginal = [item] { return item->isModifiedFromOriginal(); };
    bar->isAcceptedModified = [item] { return item->isAcceptedModified(); };
    bar->resetRequested = [item] { item->resetToOriginal(); };
    bar->restoreRequested = [item] { item->restoreAccepted(); };
    // An owner that listens to the snaps itself keeps its receiver.
    if (item->flashCrop.isEmpty())
        item->flashCrop = Fn<void()>::bind<&OverlayItem::flashColor>(o);
    bar->acceptRequested = [item] { item->accept(); };
    bar->discardRequested = [item] { item->reject(); };
    item->fadeChanged = [o](double value) { o->setFade(value); };
    bar->isLosslessPossible = Fn<bool()>::bind<&CropHelper::isLosslessPossible>(this);
    bar->isLosslessActive = Fn<bool()>::bind<&CropHelper::isLosslessActive>(this);
    bar->losslessToggled = [this](bool on) { onLosslessToggled(on); };
    o->showItemChrome = Fn<void()>::bind<&CropRotateItemGL::cancelFadeOut>(item);
    item->isOverlayBusy = Fn<bool()>::bind<&OverlayItem::isInteracting>(o);
    o->fadeItemChromeLater = Fn<void()>::bind<&CropRotateItemGL::scheduleFadeOut>(item);

    addOverlayTransitions();
}

void CropHelper::addOverlayTransitions()
{
    auto onSignal = [](QState *from, QObject *sender, const char *signal, QAbstractState *to) {
        auto *t = new QSignalTransition(sender, signal);
        t->setTargetState(to);
        from->addTransition(t);
        return t;
    };
    onSignal(manualIdleState, overlay, SIGNAL(liveInteractionStarted()), manualLiveState);
    onSignal(drawIdleState, overlay, SIGNAL(liveInteractionStarted()), drawLiveState);
    onSignal(manualLiveState, overlay, SIGNAL(liveInteractionFinished()), manualIdleState);
    onSignal(drawLiveState, overlay, SIGNAL(liveInteractionFinished()), drawIdleState);
    // Escape in a live state already cancels the item's drag; it cancels the overlay's too.
    for (QState *live : {manualLiveState, drawLiveState}) {
        for (QAbstractTransition *t : live->transitions()) {
            auto *key = qobject_cast<QKeyEventTransition *>(t);
            if (key && key->key() == Qt::Key_Escape)
                connect(key, &QAbstractTransition::triggered, overlay, &OverlayItem::cancelLiveInteraction);
        }
    }
    auto *press = new QKeyEventTransition(this, QEvent::KeyPress, Qt::Key_Space);
    drawCropState->addTransition(press);
    connect(press, &QAbstractTransition::triggered, this, &CropHelper::onSpaceKeyPress);
    auto *release = new QKeyEventTransition(this, QEvent::KeyRelease, Qt::Key_Space);
    drawCropState->addTransition(release);
    connect(release, &QAbstractTransition::triggered, this, &CropHelper::onSpaceKeyRelease);
    auto *leave = new DeactivateOverlayTransition(this, SIGNAL(deactivateOverlayRequest(QObject *, QPointF)));
    manualIdleState->addTransition(leave);
}

// ---- activation, clicks and panels ----------------------------------------------------------

void CropHelper::onOverlayActivated(bool on)
{
    if (!on) {
        restorePanels();
        return;
    }
    view->hidePeekThumb();
    checkPanelOverlap(!overlayJustActivated);
    overlayJustActivated = false;
}

void CropHelper::onPanClicked(QGraphicsSceneMouseEvent *e)
{
    emit deactivateOverlayRequest(overlay, e->scenePos());
}

void CropHelper::onPanEnded()
{
    if (overlay && overlay->activated)
        checkPanelOverlap(true);
}

void CropHelper::execContextMenu()
{
    if (overlay && panZoom->opacity() > 0 && panZoom->isMouseOverContent())
        overlay->execMenu();
}

void CropHelper::checkPanelOverlap(bool allowEditPanel)
{
    if (!overlay)
        return;
    const QRectF r = overlay->sceneBoundingRect();
    const QRectF inner = r.adjusted(edgeZone, edgeZone, -edgeZone, -edgeZone);
    const QPolygonF outer(r.adjusted(-edgeZone, -edgeZone, edgeZone, edgeZone));
    const QPolygonF controls(overlay->controlsSceneRect());
    const auto mustDim = [&](EdgePanel *panel) {
        const QPolygonF area = view->panelSceneArea(panel);
        return !inner.contains(area.boundingRect()) &&
               (!area.intersected(outer).isEmpty() || !area.intersected(controls).isEmpty());
    };
    for (EdgePanel *panel : {view->browsePanel(), view->viewPanel()}) {
        const bool dim = mustDim(panel);
        view->setPanelDimmed(panel, dim);
        view->setPanelZValue(panel, dim ? dimmedZ : 0);
    }
    EdgePanel *edit = view->editPanel();
    const bool dim = mustDim(edit);
    if (dim && !allowEditPanel)
        return;
    view->setPanelDimmed(edit, dim);
    if (!(static_cast<QGraphicsItem *>(cropButton)->flags() & QGraphicsItem::ItemIgnoresParentOpacity))
        view->setPanelZValue(edit, dim ? dimmedZ : 0);
    else if (!dim)
        view->setPanelZValue(edit, 0);
}

// ---- keys -----------------------------------------------------------------------------------

void CropHelper::moveCropByKey(QKeyEvent *e)
{
    if (!overlay || !hasImage() || !overlay->isVisible())
        return;
    const int step = e->modifiers() & Qt::ShiftModifier ? 10 : 1;
    const bool resize = e->modifiers() & Qt::AltModifier;
    QRect r = overlay->cropRect();
    switch (e->key()) {
    case Qt::Key_Up:
        if (resize)
            r.setBottom(r.bottom() - step);
        else
            r.moveTop(r.top() - step);
        break;
    case Qt::Key_Down:
        if (resize)
            r.setBottom(r.bottom() + step);
        else
            r.moveTop(r.top() + step);
        break;
    case Qt::Key_Left:
        if (resize)
            r.setRight(r.right() - step);
        else
            r.moveLeft(r.left() - step);
        break;
    case Qt::Key_Right:
        if (resize)
            r.setRight(r.right() + step);
        else
            r.moveLeft(r.left() + step);
        break;
    default:
        return;
    }
    overlay->setCropRect(r);
}

void CropHelper::onSpaceKeyPress()
{
    panZoom->spacePan = true;
    if (panZoom->isPanning()) {
        QGraphicsView *window = view->graphicsView();
        const QPointF scenePos = window->mapToScene(window->viewport()->mapFromGlobal(QCursor::pos()));
        panZoom->beginPan(panZoom->mapFromScene(scenePos), false, nullptr);
    }
    if (!overlay)
        return;
    overlay->hideControls();
    overlay->savedZValues.push_back(overlay->zValue());
    overlay->setZValue(panZoom->zValue() - 1);
    savedCursor = view->graphicsView()->cursor();
    panZoom->changeCursor(Qt::OpenHandCursor);
}

void CropHelper::onSpaceKeyRelease()
{
    panZoom->spacePan = false;
    if (!overlay)
        return;
    if (!overlay->savedZValues.isEmpty())
        overlay->setZValue(overlay->savedZValues.takeLast());
    overlay->showControls();
    panZoom->changeCursor(Qt::ArrowCursor);
    view->graphicsView()->setCursor(savedCursor);
}

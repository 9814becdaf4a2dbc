// The edit mode's controller: construction, the states and transitions, entering and leaving
// edit mode and each state, the crop key, the timers and the rotated preview's rule.
#include "crop/CropHelper.h"

#include "crop/CropButton.h"
#include "crop/CropHelperWorker.h"
#include "crop/CropRotateItemGL.h"
#include "crop/OverlayItem.h"
#include "crop/RotButton.h"
#include "crop/RotateWork.h"
#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "items/EdgePanel.h"
#include "view/ICropView.h"
#include "view/ISimpleProvider.h"

#include <FreeImage.h>
#include <QAction>
#include <QEventLoop>
#include <QEventTransition>
#include <QFinalState>
#include <QGraphicsView>
#include <QKeyEventTransition>
#include <QPointer>
#include <QSignalTransition>
#include <QStateMachine>
#include <QThreadPool>
#include <QTimerEvent>

namespace {

constexpr int cropKeyHoldMs = 500;
constexpr int fixupDelayMs = 1000;
constexpr int previewDelayMs = 500;
constexpr int poolWaitMs = 30000;

} // namespace

// A state that knows whether it is the current one.
class CropHelper::State : public QState
{
public:
    using QState::QState;
    bool active = false;

protected:
    void onEntry(QEvent *e) override
    {
        active = true;
        QState::onEntry(e);
    }
    void onExit(QEvent *e) override
    {
        active = false;
        QState::onExit(e);
    }
};

CropHelper::CropHelper(ICropView *view, ISimpleProvider *provider, ImageItemGL *imageItem, PanZoom *panZoom,
                       CropButton *cropButton, RotButton *rotButton, const IExif &exif, const IEdit &edit,
                       QAction *saveAction)
    : machine(new QStateMachine(this))
    , cropItem(new CropRotateItemGL(this))
    , view(view)
    , provider(provider)
    , imageItem(imageItem)
    , panZoom(panZoom)
    , cropButton(cropButton)
    , rotButton(rotButton)
    , saveAction(saveAction)
    , exif(&exif)
    , edit(&edit)
    , fixupReceiver(Fn<void(const QRect &)>::bind<&CropHelper::applyFixup>(this))
{
    installItemCallbacks();
    connect(cropItem, &CropRotateItemGL::modifiedFromOriginalChanged, this,
            &CropHelper::modifiedFromOriginalChanged);
    connect(machine, &QStateMachine::started, this, &CropHelper::onenter);
    connect(machine, &QStateMachine::finished, this, &CropHelper::onexit);
    buildStates();
    connect(cropItem, &CropRotateItemGL::accepted, this, &CropHelper::onAcceptOrReject);
    connect(cropItem, &CropRotateItemGL::rejected, this, &CropHelper::onAcceptOrReject);
    machine->setInitialState(activeState);
    connect(rotButton, &RotButton::rotStarted, cropItem, &CropRotateItemGL::beginRotatePrecise,
            Qt::UniqueConnection);
    // Queued: the action's menu or button finishes its click before the file dialog opens.
    if (saveAction)
        connect(saveAction, &QAction::triggered, this, &CropHelper::saveAs, Qt::QueuedConnection);
    // The window's crop key signals (SceneView::cropPress and cropRelease).
    connect(view->graphicsView(), SIGNAL(cropPress()), this, SLOT(onCropKeyPress()));
    connect(view->graphicsView(), SIGNAL(cropRelease()), this, SLOT(onCropKeyRelease()));
}

CropHelper::~CropHelper()
{
    stopFixupWorker();
    QThreadPool::globalInstance()->waitForDone(poolWaitMs);
    // Its finished hook may still be queued and must not reach the item, which goes with us.
    if (previewWork)
        previewWork->cancel();
    previewWork.reset();
    // Deleted while it runs, as when its window closes: the crop item must not outlive this in
    // the scene, holding the image item.
    if (cropItem->image)
        finishExit();
}

void CropHelper::installItemCallbacks()
{
    cropItem->rotateStarted = [this] {
        fixupTimer.stop();
        if (fixupWorker)
            fixupWorker->cancelCurrent();
        previewTimer.stop();
        cancelPreviewWork();
    };
    cropItem->cropModifyStarted = [this] {
        panZoom->clampZoomOrigin = false;
        panZoom->setModeFree(true);
        fixupTimer.stop();
        if (fixupWorker)
            fixupWorker->cancelCurrent();
        previewTimer.stop();
        cropKeyTimer.stop();
    };
    cropItem->cropModifyFinished = [this] { afterCropChange(); };
    cropItem->zoomChanged = [this] { schedulePreview(); };
    cropItem->backgroundColorChanged = [this] {
        if (alpha.isValid() && !alpha.toBool() && !cropItem->isBackgroundVisible())
            return;
        schedulePreview();
    };
}

void CropHelper::buildStates()
{
    activeState = new QState(machine);
    simpleRotateState = new State(activeState);
    overlayCropState = new QState(activeState);
    previewCropState = new QState(activeState);
    drawCropState = new QState(overlayCropState);
    manualCropState = new QState(overlayCropState);
    drawIdleState = new QState(drawCropState);
    drawLiveState = new QState(drawCropState);
    manualIdleState = new QState(manualCropState);
    manualLiveState = new QState(manualCropState);
    finalState = new QFinalState(machine);
    const std::pair<QAbstractState *, const char *> names[] = {{activeState, "Active"},
                                                               {simpleRotateState, "SimpleRotate"},
                                                               {overlayCropState, "OverlayCrop"},
                                                               {previewCropState, "PreviewCrop"},
                                                               {drawCropState, "DrawCrop"},
                                                               {manualCropState, "ManualCrop"},
                                                               {drawIdleState, "DrawIdle"},
                                                               {drawLiveState, "DrawLive"},
                                                               {manualIdleState, "ManualIdle"},
                                                               {manualLiveState, "ManualLive"},
                                                               {finalState, "Final"}};
    // Named for the log and the tests.
    for (const auto &named : names)
        named.first->setObjectName(QLatin1String(named.second));
    activeState->setInitialState(simpleRotateState);
    overlayCropState->setInitialState(drawCropState);
    drawCropState->setInitialState(drawIdleState);
    manualCropState->setInitialState(manualIdleState);

    QObject *window = view->graphicsView();
    auto onSignal = [](QState *from, QObject *sender, const char *signal, QAbstractState *to) {
        auto *t = new QSignalTransition(sender, signal);
        t->setTargetState(to);
        from->addTransition(t);
        return t;
    };
    auto onKey = [this](QState *from, int key, QAbstractState *to) {
        auto *t = new QKeyEventTransition(this, QEvent::KeyPress, key);
        t->setTargetState(to);
        from->addTransition(t);
        return t;
    };
    auto onContextMenu = [this](QState *from, QAbstractState *to) {
        auto *t = new QEventTransition(this, QEvent::ContextMenu);
        t->setTargetState(to);
        from->addTransition(t);
        return t;
    };

    onSignal(activeState, cropButton, SIGNAL(clicked()), overlayCropState);
    // The window's crop key (SceneView::cropPress).
    onSignal(activeState, window, SIGNAL(cropPress()), drawCropState);
    onSignal(drawCropState, cropButton, SIGNAL(clicked()), manualCropState);
    onSignal(drawCropState, window, SIGNAL(cropPress()), manualCropState);
    onSignal(manualCropState, cropButton, SIGNAL(clicked()), drawCropState);
    onSignal(manualCropState, window, SIGNAL(cropPress()), drawCropState);
    onSignal(drawCropState, this, SIGNAL(releaseInteractiveCrop()), manualCropState);
    onSignal(activeState, cropItem, SIGNAL(liveInteractionStarted()), manualLiveState);
    // Inside OverlayCrop a drag stays where it is.
    onSignal(overlayCropState, cropItem, SIGNAL(liveInteractionStarted()), nullptr);
    onSignal(overlayCropState, this, SIGNAL(gotoPreview()), previewCropState);
    onSignal(simpleRotateState, this, SIGNAL(gotoPreview()), previewCropState);
    onSignal(simpleRotateState, cropItem, SIGNAL(currCropRectModifedFromBounds()), previewCropState);
    onSignal(previewCropState, cropItem, SIGNAL(rotationStarted()), simpleRotateState);
    onSignal(previewCropState, cropItem, SIGNAL(backgroundIsNowVisible()), manualCropState);
    onSignal(activeState, this, SIGNAL(deactivateRequest()), finalState);
    onKey(drawCropState, Qt::Key_Escape, manualCropState);
    connect(onKey(activeState, Qt::Key_Escape, nullptr), &QAbstractTransition::triggered, cropItem,
            &CropRotateItemGL::reject);
    connect(onKey(activeState, Qt::Key_Enter, nullptr), &QAbstractTransition::triggered, cropItem,
            &CropRotateItemGL::accept);
    connect(onKey(activeState, Qt::Key_Return, nullptr), &QAbstractTransition::triggered, cropItem,
            &CropRotateItemGL::accept);
    onKey(previewCropState, Qt::Key_Escape, finalState);
    onSignal(manualIdleState, cropItem, SIGNAL(liveInteractionStarted()), manualLiveState);
    onSignal(drawIdleState, cropItem, SIGNAL(liveInteractionStarted()), drawLiveState);
    onSignal(manualLiveState, cropItem, SIGNAL(liveInteractionFinished()), manualIdleState);
    onSignal(drawLiveState, cropItem, SIGNAL(liveInteractionFinished()), drawIdleState);
    for (QState *live : {manualLiveState, drawLiveState})
        connect(onKey(live, Qt::Key_Escape, nullptr), &QAbstractTransition::triggered, cropItem,
                &CropRotateItemGL::cancelLiveInteraction);
    onContextMenu(drawCropState, manualCropState);
    connect(onContextMenu(manualCropState, nullptr), &QAbstractTransition::triggered, this,
            &CropHelper::execContextMenu);

    connect(simpleRotateState, &QState::entered, this, &CropHelper::onSimpleRotateEntered);
    connect(overlayCropState, &QState::entered, this, &CropHelper::onOverlayCropEntered);
    connect(overlayCropState, &QState::exited, this, &CropHelper::onOverlayCropExited);
    connect(drawCropState, &QState::entered, this, &CropHelper::onDrawCropEntered);
    connect(drawCropState, &QState::exited, this, &CropHelper::onDrawCropExited);
    connect(manualCropState, &QState::entered, this, &CropHelper::onManualCropEntered);
    connect(manualCropState, &QState::exited, this, &CropHelper::onManualCropExited);
    connect(previewCropState, &QState::entered, this, &CropHelper::onPreviewCropEntered);
}

// ---- starting and ending ------------------------------------------------------------------

void CropHelper::activate(bool inOverlay)
{
    if (machine->isRunning() || activating || exitPending)
        return;
    startInOverlay = inOverlay;
    // Qt's machine reports started() only after it entered its first states, so the image is
    // borrowed and the first state chosen here.
    borrowImage();
    activating = true;
    QPointer<CropHelper> self(this);
    QPointer<QGraphicsView> window(view->graphicsView());
    QEventLoop loop;
    connect(this, &CropHelper::activateComplete, &loop, &QEventLoop::quit);
    connect(window, &QObject::destroyed, &loop, &QEventLoop::quit);
    machine->start();
    loop.exec();
    if (self)
        activating = false;
}

void CropHelper::deactivate()
{
    if (machine->isRunning())
        emit deactivateRequest();
}

bool CropHelper::isRunning() const
{
    return machine->isRunning() || exitPending;
}

void CropHelper::borrowImage()
{
    updateSaveAction();
    if (!panZoom->isContentCentered(100, 100))
        panZoom->setModeFree(true);
    cropItem->acquireImage(imageItem);
    panZoom->setContent(cropItem);
    panZoom->editing = true;
    resumeEdit();
    const bool edited = isModified();
    activeState->setInitialState(edited || startInOverlay ? static_cast<QState *>(overlayCropState)
                                                          : simpleRotateState);
    startInOverlay = false;
    // The first state's entry reads it.
    const PathImage current = provider->current();
    if (provider->isAllFramesMode())
        alpha = QVariant();
    else
        alpha = current.image.bitmap() && FreeImage_IsTransparent(current.image.bitmap());
    // The canvas shows in the editor's colour from the start, not only once one is picked.
    cropItem->setBackgroundColor(holdsAlpha() ? canvasColorAlpha : canvasColorOpaque);
}

void CropHelper::resumeEdit()
{
    const QSize size = std::exchange(resumeSize, QSize());
    if (!size.isValid() || !hasImage() || imageItem->rect().size() != size)
        return;
    if (resumeAngle != 0) {
        cropItem->setAngle(resumeAngle);
        cropItem->finishRotation();
    }
    cropItem->beginModifyCrop(true, true);
    cropItem->setCropRect(resumeCrop);
    cropItem->endModifyCrop();
}

void CropHelper::onenter()
{
    connect(rotButton, &RotButton::rotStarted, cropItem, &CropRotateItemGL::beginRotatePrecise,
            Qt::UniqueConnection);
    connect(rotButton, &RotButton::rotChanged, cropItem, &CropRotateItemGL::rotatePrecise);
    connect(rotButton, &RotButton::rotFinished, cropItem, &CropRotateItemGL::endRotatePrecise);
    connect(rotButton, &RotButton::doubleClicked, cropItem, &CropRotateItemGL::toggleRestoreAngle);
    rotButton->setOrientationVisible(false);
    if (alpha.isNull() || alpha.toBool()) {
        saveAction->setVisible(true);
    } else {
        saveAction->setVisible(isModified());
        connect(cropItem, &CropRotateItemGL::modifiedFromOriginalChanged, saveAction, &QAction::setVisible);
    }
    emit activateComplete();
}

void CropHelper::onexit()
{
    previewTimer.stop();
    cancelPreviewWork();
    if (losslessActive) {
        losslessActive = false;
        stopFixupWorker();
    }
    // Editing the same file again starts where it stopped. A save still on its way may fail
    // yet: the edit stays until it is written.
    resumeSize =
        isModified() && hasImage() && (!isEditSaved() || pendingSave) ? imageItem->rect().size() : QSize();
    resumeCrop = cropItem->crop;
    resumeAngle = cropItem->targetAngle;
    // The frame must not outlive the mode, whatever showed it last.
    if (overlay)
        overlay->hide();
    cropItem->reset();
    if (panZoom->mode() == PanZoom::ModeFree) {
        finishExit();
        return;
    }
    exitPending = true;
    QPointer<CropHelper> self(this);
    panZoom->centerContent(true, [self] {
        if (self)
            self->finishExit();
    });
}

void CropHelper::finishExit()
{
    exitPending = false;
    rotButton->setOrientationVisible(true);
    disconnect(rotButton, nullptr, cropItem, nullptr);
    saveAction->setVisible(false);
    if (alpha.isValid() && !alpha.toBool())
        disconnect(cropItem, &CropRotateItemGL::modifiedFromOriginalChanged, saveAction,
                   &QAction::setVisible);
    cropItem->releaseImage();
    panZoom->setContent(imageItem);
    // The pan-and-zoom controller adopted the crop item while it was the content.
    cropItem->setParent(this);
    panZoom->editing = false;
    emit deactivateComplete();
}

// ---- the states -----------------------------------------------------------------------------

void CropHelper::onSimpleRotateEntered()
{
    if (savedAutocrop == 0) {
        savedAutocrop = int(cropItem->autocrop());
        cropItem->setAutocropOn(true);
        cropItem->setAutocrop(Autocrop::MaxArea);
        cropItem->cropQuad.setVisible(false);
    } else if (cropItem->cropQuad.visible && cropItem->isAutocropOn() &&
               (cropItem->autocrop() == Autocrop::MaxArea || cropItem->autocrop() == Autocrop::BoundingBox) &&
               isRightAngle() && alpha.isValid() && !alpha.toBool()) {
        cropItem->cropQuad.setVisible(false);
    }
    setLosslessActive(losslessWanted);
}

void CropHelper::onOverlayCropEntered()
{
    view->setMovieControlsSuppressed(true);
    setLosslessActive(losslessWanted);
    overlayCrop = true;
    view->setShortcutsEnabled(false);
    view->setEditingFlag(true);
    view->hidePeekThumb();
    cropItem->cropQuad.setVisible(true);
    enterOverlay();
    connect(panZoom, &PanZoom::clicked, this, &CropHelper::onPanClicked);
    panClicksCaptured = true;
    if (!panZoom->contentMouse) {
        panZoom->contentMouse = true;
        panZoom->endZoom();
    }
    panZoom->setModeFree(true);
    if (savedAutocrop != 0)
        cropItem->setAutocrop(Autocrop(savedAutocrop));
    else if (cropItem->autocrop() == Autocrop::None)
        cropItem->setAutocrop(Autocrop(rotButton->autocropMode));
    if (cropItem->isAutocropOn() && cropItem->interaction == 3 && !cropItem->interactionCancelled &&
        isRightAngle())
        cropItem->setAutocrop(Autocrop::MaxArea);
    if ((!hasImage() || cropItem->crop == imageItem->rect()) && cropItem->targetAngle == 0)
        cropItem->setAutocropOn(true);
    // Already on the lossless grid: the overlay shows it at once.
    if (cropItem->isAutocropOn() && cropItem->autocrop() == Autocrop::MaxArea && losslessActive && isJpeg &&
        isRightAngle() && cropItem->imageScale == 1 && !cropItem->isBackgroundVisible() &&
        cropItem->crop != cropItem->bounds)
        overlay->flashColor();
}

void CropHelper::onOverlayCropExited()
{
    savedAutocrop = int(cropItem->autocrop());
    overlayCropState->setInitialState(cropItem->crop == cropItem->bounds ? drawCropState : manualCropState);
    cropItem->setOverlayMode(false);
    if (overlay) {
        (holdsAlpha() ? canvasColorAlpha : canvasColorOpaque) = overlay->backgroundColor();
        overlay->deactivate();
    }
    restorePanels();
    overlayCrop = false;
    view->setShortcutsEnabled(true);
    view->setEditingFlag(false);
    disconnect(panZoom, &PanZoom::clicked, this, &CropHelper::onPanClicked);
    panClicksCaptured = false;
    if (panZoom->contentMouse) {
        panZoom->contentMouse = false;
        panZoom->endZoom();
    }
    view->setMovieControlsSuppressed(false);
}

void CropHelper::onDrawCropEntered()
{
    cropButton->setChecked(true);
    cropItem->enterDrawCropMode();
    if (overlay)
        overlay->setActivated(true);
    view->hidePeekThumb();
    // The button stays fully visible in its dimmed panel.
    cropButton->setFlag(QGraphicsItem::ItemIgnoresParentOpacity, true);
    for (EdgePanel *panel : {view->browsePanel(), view->viewPanel()}) {
        view->setPanelDimmed(panel, true);
        view->setPanelZValue(panel, -3.0);
    }
    view->setPanelDimmed(view->editPanel(), true);
    if (!(static_cast<QGraphicsItem *>(cropButton)->flags() & QGraphicsItem::ItemIgnoresParentOpacity))
        view->setPanelZValue(view->editPanel(), -3.0);
    spaceKeyRouted = true;
    drawing = true;
}

void CropHelper::onDrawCropExited()
{
    cropButton->setChecked(false);
    cropItem->exitDrawCropMode();
    cropButton->setFlag(QGraphicsItem::ItemIgnoresParentOpacity, false);
    checkPanelOverlap(false);
    spaceKeyRouted = false;
    drawing = false;
}

void CropHelper::onManualCropEntered()
{
    connect(panZoom, &PanZoom::panEnded, this, &CropHelper::onPanEnded);
}

void CropHelper::onManualCropExited()
{
    disconnect(panZoom, &PanZoom::panEnded, this, &CropHelper::onPanEnded);
}

void CropHelper::onPreviewCropEntered()
{
    cropItem->cropQuad.setVisible(true);
    if (hasImage() && !cropItem->isPreviewCurrent() && !isRightAngle())
        updateRotatedPreview();
}

void CropHelper::onAcceptOrReject()
{
    if (isModified())
        emit gotoPreview();
    else if (machine->isRunning())
        emit deactivateRequest();
}

void CropHelper::restorePanels()
{
    for (EdgePanel *panel : {view->browsePanel(), view->viewPanel(), view->editPanel()}) {
        view->setPanelDimmed(panel, false);
        view->setPanelZValue(panel, 0);
    }
}

// ---- changes, keys, timers ------------------------------------------------------------------

void CropHelper::afterCropChange()
{
    panZoom->clampZoomOrigin = true;
    if (overlay) {
        overlay->refreshControls();
        if (overlay->activated &&
            !(static_cast<QGraphicsItem *>(cropButton)->flags() & QGraphicsItem::ItemIgnoresParentOpacity))
            checkPanelOverlap(false);
    }
    if (losslessActive && isLosslessPossible())
        fixupTimer.start(fixupDelayMs, this);
    else
        schedulePreview();
    if (!simpleRotateState->active)
        return;
    const Autocrop mode = cropItem->autocrop();
    if (cropItem->cropQuad.visible && cropItem->isAutocropOn() &&
        (mode == Autocrop::MaxArea || mode == Autocrop::BoundingBox) && isRightAngle() && alpha.isValid() &&
        !alpha.toBool())
        cropItem->cropQuad.setVisible(false);
    overlayCropState->setInitialState(cropItem->crop == cropItem->bounds ? drawCropState : manualCropState);
}

bool CropHelper::previewWanted() const
{
    return hasImage() && !cropItem->isPreviewCurrent() && !isRightAngle() && cropItem->scale > 1;
}

void CropHelper::schedulePreview()
{
    if (previewWanted())
        previewTimer.start(previewDelayMs, this);
}

void CropHelper::updateRotatedPreview()
{
    if (isGif)
        return;
    if (previewWork && !previewWork->isCanceled()) {
        const EditParams &p = previewWork->params;
        if (p.rect.contains(cropItem->bounds & cropItem->crop) && p.angle == cropItem->angle() &&
            p.color == cropItem->cropQuad.colour && p.scale == 1.0 / cropItem->imageScale) {
            if (previewWork->isFinished())
                cropItem->setRotatedPreview(p, previewWork->result);
            return;
        }
    }
    previewWork = makeRotateWork(true);
    SimpleRunnable::start(previewWork);
    ++previewRequests;
}

std::shared_ptr<RotateWork> CropHelper::makeRotateWork(bool withPreview)
{
    auto work = SimpleRunnable::makeShared<RotateWork>();
    work->params.rect = cropItem->crop & cropItem->bounds;
    work->params.angle = cropItem->angle();
    work->params.color = cropItem->cropQuad.colour;
    work->params.scale = 1.0 / cropItem->imageScale;
    work->centre = cropItem->boundsCentre;
    work->sourcePath = filePath;
    work->source = provider->current().image;
    // A conversion of another image (the file was reloaded) would show the old pixels.
    if (previewWork && previewWork->isFinished() && previewWork->source.bitmap() == work->source.bitmap())
        work->converted = previewWork->converted;
    work->edit = edit;
    if (withPreview)
        work->resultReady =
            Fn<void(const EditParams &, const FImage &)>::bind<&CropRotateItemGL::setRotatedPreview>(
                cropItem);
    return work;
}

void CropHelper::cancelPreviewWork()
{
    if (previewWork && previewWork.use_count() == 1)
        previewWork->cancel();
}

void CropHelper::onCropKeyPress()
{
    cropKeyTimer.start(cropKeyHoldMs, this);
}

void CropHelper::onCropKeyRelease()
{
    if (cropKeyTimer.isActive())
        cropKeyTimer.stop();
    else
        emit releaseInteractiveCrop();
}

void CropHelper::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == cropKeyTimer.timerId()) {
        cropKeyTimer.stop();
    } else if (e->timerId() == fixupTimer.timerId()) {
        fixupTimer.stop();
        requestFixup();
    } else if (e->timerId() == previewTimer.timerId()) {
        previewTimer.stop();
        if (previewWanted())
            updateRotatedPreview();
    } else {
        QObject::timerEvent(e);
    }
}

// ---- turns and files ------------------------------------------------------------------------

void CropHelper::rotate90(bool direction)
{
    QPointer<CropHelper> self(this);
    auto turn = [self, direction] {
        if (self)
            self->turn90(direction);
    };
    if (panZoom->mode() != PanZoom::ModeFree && !panZoom->isContentCentered(50, 50))
        panZoom->centerContent(true, turn);
    else
        turn();
}

void CropHelper::turn90(bool direction)
{
    if (!machine->isRunning())
        return;
    // No overlay shows yet: the turn starts from what is on screen.
    cropItem->acceptedCrop = cropItem->crop;
    cropItem->acceptedAngle = cropItem->targetAngle;
    PanZoom *zoom = panZoom;
    cropItem->rotate90(direction, [zoom](QSize size) { return zoom->scaleForSize(size); });
}

void CropHelper::setFilePath(const QString &path)
{
    if (path == filePath)
        return;
    filePath = path;
    formatPending = true;
    losslessWanted = true;
    fixupTimer.stop();
    if (fixupWorker)
        fixupWorker->cancelCurrent();
    cropItem->reset();
    cropItem->previewItem->clear();
    previewTimer.stop();
    cancelPreviewWork();
    previewWork.reset();
    savedAutocrop = 0;
    resumeSize = QSize();
    overlayCropState->setInitialState(drawCropState);
}

bool CropHelper::isOverlayVisible() const
{
    return drawing || (overlay && overlay->isVisible());
}

bool CropHelper::hasImage() const
{
    return cropItem->image && imageItem->hasImage();
}

bool CropHelper::isRightAngle() const
{
    const double a = cropItem->angle();
    return a == 0 || a == 90 || a == 180 || a == 270;
}

bool CropHelper::isModified() const
{
    return (hasImage() && cropItem->crop != imageItem->rect()) || cropItem->targetAngle != 0;
}

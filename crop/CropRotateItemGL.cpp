// The crop item's construction, the borrowing of the image item, layout, bounds, the stencil
// drawing, the rotation preview, the background test, the idle fade and the pointer.
#include "crop/CropRotateItemGL.h"

#include "app/FImage.h"
#include "app/LogCategories.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"

#include <QCoreApplication>
#include <QGraphicsView>
#include <QLineF>
#include <QMouseEvent>
#include <QPixmap>
#include <QPolygon>
#include <QPropertyAnimation>
#include <QTimerEvent>
#include <QTransform>

#include <cmath>

namespace {

const int fadeDelayMs = 2500;

QGraphicsView *firstView(GraphicsScene *scene)
{
    if (!scene || scene->views().isEmpty())
        return nullptr;
    return scene->views().first();
}

// The scene point that GL mouse events carry as their global position.
QPoint scenePoint(const QMouseEvent *event)
{
    return event->globalPos();
}

} // namespace

CropRotateItemGL::CropRotateItemGL(QObject *parent)
    : SimpleItemGL(parent)
    , previewItem(new ImageItemGL(this))
    , rotAnimation(new QPropertyAnimation(this, "rotAnim", this))
    , fadeAnimation(new QPropertyAnimation(this, "fade", this))
{
    // The preview shows finished bitmaps only; it never asks for thumbnails.
    previewItem->thumbRequests = nullptr;
    rotAnimation->setStartValue(0.0);
    rotAnimation->setEndValue(1.0);
    fadeAnimation->setStartValue(1.0);
    fadeAnimation->setEndValue(0.0);

    const QPixmap arrow(QStringLiteral(":/rot.png"));
    for (int turn : {-180, -135, -90, -45, 0, 45, 90, 135}) {
        if (arrow.isNull()) {
            rotateCursors.append(QCursor());
            continue;
        }
        const QPixmap turned = arrow.transformed(QTransform().rotate(turn), Qt::SmoothTransformation);
        rotateCursors.append(QCursor(turned, turned.width() / 2, turned.height() / 2));
    }
    connect(rotAnimation, &QAbstractAnimation::finished, this, &CropRotateItemGL::onanimAngleFinished);
}

CropRotateItemGL::~CropRotateItemGL()
{
    fadeTimer.stop();
}

// ---- borrowing ------------------------------------------------------------------------------

void CropRotateItemGL::acquireImage(SimpleItemGL *item)
{
    if (!item || item == image)
        return;
    image = item;
    imageParent = item->parent();
    item->setParent(this);
    item->updateRequest = Fn<void()>::bind<&SimpleItemGL::update>(this);
    item->updatesSuppressed = true;
    setScale(item->scale);
    setOpacity(item->opacity);
    item->transformFunction = [this](bool pixelUnits) { return imageTransform(pixelUnits); };
    item->transformDirty = true;
    update();
    if (item->size != lastImageSize)
        reset();
    portrait = item->size.height() > item->size.width();
    setPos(item->pos.x() + scale * origin.x(), item->pos.y() + scale * origin.y());
    updateBounds();
    restoreAngle = acceptedAngle;
    revertCrop = acceptedCrop;
}

void CropRotateItemGL::releaseImage()
{
    if (!image)
        return;
    completeRotation();
    SimpleItemGL *item = image;
    item->setParent(imageParent);
    item->updatesSuppressed = false;
    item->updateRequest = Fn<void()>();
    disconnect(item, nullptr, this, nullptr);
    item->setTransformToDefault();
    item->setScale(scale);
    item->setPos(pos.x() - scale * origin.x(), pos.y() - scale * origin.y());
    lastImageSize = item->size;
    image = nullptr;
    imageParent = nullptr;
}

void CropRotateItemGL::completeRotation()
{
    if (rotAnimation->state() == QAbstractAnimation::Stopped)
        return;
    const bool forward = rotAnimation->direction() == QAbstractAnimation::Forward;
    rotAnimation->setCurrentTime(forward ? rotAnimation->totalDuration() : 0);
    rotAnimation->stop();
    // Only what the turn posted: the rest of the application (queued saves, database answers)
    // must not run in the middle of this state change.
    QCoreApplication::sendPostedEvents(rotAnimation, 0);
    QCoreApplication::sendPostedEvents(this, 0);
}

QMatrix4x4 CropRotateItemGL::imageTransform(bool pixelUnits) const
{
    QMatrix4x4 m;
    m.translate(float(pos.x()), float(pos.y()));
    m.scale(float(scale), float(scale));
    m.translate(float(-origin.x()), float(-origin.y()));
    m.translate(float(boundsCentre.x()), float(boundsCentre.y()));
    m.scale(float(imageScale), float(imageScale));
    m.rotate(float(targetAngle), 0, 0, 1);
    m.translate(float(-imageCentre.x()), float(-imageCentre.y()));
    if (!pixelUnits && image)
        m.scale(float(image->size.width()), float(image->size.height()));
    return m;
}

// ---- layout ---------------------------------------------------------------------------------

void CropRotateItemGL::placeCropQuad()
{
    cropQuad.setPos(scale * (crop.left() - origin.x()) + pos.x(),
                    scale * (crop.top() - origin.y()) + pos.y());
}

void CropRotateItemGL::placePreview()
{
    previewItem->setPos(scale * (previewPos.x() - origin.x()) + pos.x(),
                        scale * (previewPos.y() - origin.y()) + pos.y());
}

void CropRotateItemGL::reportCropSceneRect()
{
    const QPointF q = cropQuad.pos;
    const double s = cropQuad.scale;
    const QSize size = cropQuad.size;
    cropSceneRectChanged(QRect(QPoint(int(std::floor(q.x())), int(std::floor(q.y()))),
                               QPoint(int(std::floor(q.x() + s * size.width())) - 1,
                                      int(std::floor(q.y() + s * size.height())) - 1)));
}

void CropRotateItemGL::updateCropQuad()
{
    placeCropQuad();
    cropQuad.setSize(crop.size());
    reportCropSceneRect();
    update();
}

void CropRotateItemGL::setPos(qreal x, qreal y)
{
    if (std::abs(x - pos.x()) <= 1e-12 && std::abs(y - pos.y()) <= 1e-12)
        return;
    SimpleItemGL::setPos(x, y);
    placeCropQuad();
    reportCropSceneRect();
    placePreview();
}

void CropRotateItemGL::setScale(qreal s)
{
    if (s == scale)
        return;
    SimpleItemGL::setScale(s);
    cropQuad.setScale(s);
    placeCropQuad();
    reportCropSceneRect();
    previewItem->setScale(s);
    placePreview();
    if (image)
        image->setScale(s * imageScale);
    if (zoomChanged)
        zoomChanged();
}

void CropRotateItemGL::setOpacity(qreal o)
{
    SimpleItemGL::setOpacity(o);
    cropQuad.setOpacity(o);
    previewItem->setOpacity(o);
    if (overlayVisibleChanged)
        overlayVisibleChanged(o == 1.0);
}

void CropRotateItemGL::relayout()
{
    origin = crop.topLeft();
    cropAtStart = crop;
    setPos(cropQuad.pos);
    setSize(cropQuad.size);
}

// ---- bounds ---------------------------------------------------------------------------------

QRect CropRotateItemGL::imageRect() const
{
    return image ? image->rect() : QRect();
}

QRect CropRotateItemGL::rotatedImageRect(double angle, QPointF *corners) const
{
    const QSize size = image ? image->size : QSize(0, 0);
    const double w = size.width();
    const double h = size.height();
    QTransform m;
    m.translate(w * 0.5, h * 0.5);
    m.scale(imageScale, imageScale);
    m.rotate(angle);
    m.translate(-w * 0.5, -h * 0.5);
    const QPointF mapped[4] = {m.map(QPointF(0, 0)), m.map(QPointF(w, 0)), m.map(QPointF(w, h)),
                               m.map(QPointF(0, h))};
    if (corners)
        std::copy(mapped, mapped + 4, corners);
    return QPolygonF({mapped[0], mapped[1], mapped[2], mapped[3]}).boundingRect().toRect();
}

void CropRotateItemGL::updateBounds()
{
    QRect newBounds;
    QPointF corners[4];
    if (autocropMode == Autocrop::PreserveSize && autocropOn)
        newBounds = imageRect(); // the scaled picture always covers the crop in this mode
    else
        newBounds = rotatedImageRect(targetAngle, corners);
    if (newBounds == bounds)
        return;
    bounds = newBounds;
    std::copy(corners, corners + 4, imageCorners);
    updateCenterLines();
}

// ---- drawing --------------------------------------------------------------------------------

void CropRotateItemGL::init()
{
    cropQuad.scene = scene;
    previewItem->scene = scene;
    cropQuad.init();
    previewItem->init();
    GLint stencilBits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencilBits);
    if (stencilBits < 2)
        qCWarning(lcCrop) << "The crop mask needs 2 stencil bits, the context has" << stencilBits;
}

void CropRotateItemGL::releaseGL()
{
    cropQuad.releaseGL();
}

void CropRotateItemGL::draw(const QMatrix4x4 &projection)
{
    if (!image)
        return;
    if (!cropQuad.visible) {
        image->draw(projection);
        return;
    }
    // Stencil 2: the crop area; 3: the crop area that the preview covers.
    const bool current = isPreviewCurrent();
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0xff);
    glStencilFunc(GL_ALWAYS, 2, 0xff);
    glStencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
    if (current) {
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        cropQuad.draw(projection);
        glStencilFunc(GL_EQUAL, 2, 0xff);
        glStencilOp(GL_INCR, GL_INCR, GL_INCR);
        previewItem->draw(projection);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glStencilFunc(GL_GEQUAL, 2, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        cropQuad.draw(projection);
    } else {
        cropQuad.draw(projection);
        glStencilFunc(GL_GEQUAL, 2, 0xff);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    }
    if (overlayMode) {
        image->opacity = opacity * outsideOpacity;
        image->draw(projection);
        image->opacity = opacity;
    }
    if (current) {
        glStencilFunc(GL_EQUAL, 3, 0xff);
        previewItem->draw(projection);
    } else {
        glStencilFunc(GL_EQUAL, 2, 0xff);
        image->draw(projection);
    }
    // The HUD's painter fills non-convex paths through the stencil and expects it clear.
    glStencilFunc(GL_ALWAYS, 0, 0xff);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    glDisable(GL_STENCIL_TEST);
}

// ---- preview --------------------------------------------------------------------------------

void CropRotateItemGL::setRotatedPreview(const EditParams &params, const FImage &bitmap)
{
    previewItem->setImage(bitmap);
    previewPos = params.rect.topLeft();
    previewRect = params.rect;
    previewAngle = params.angle;
    previewColor = params.color;
    previewScale = params.scale;
    previewItem->setScale(scale);
    placePreview();
    update();
}

bool CropRotateItemGL::isPreviewCurrent() const
{
    if (!previewItem->hasImage())
        return false;
    const QRect rect = bounds & crop;
    const double currentAngle = isRotationRunning() ? animEndAngle : targetAngle;
    return previewRect.contains(rect) && currentAngle == previewAngle && cropQuad.colour == previewColor &&
           1.0 / imageScale == previewScale;
}

bool CropRotateItemGL::isRotationRunning() const
{
    return rotAnimation->state() == QAbstractAnimation::Running;
}

// ---- background test ------------------------------------------------------------------------

bool CropRotateItemGL::isBackgroundVisible() const
{
    const double a = isRotationRunning() ? animEndAngle : targetAngle;
    const int n = int(a);
    if (n == 0 || n == 90 || n == 180 || n == 270)
        return crop.left() < bounds.left() || crop.top() < bounds.top() || crop.right() > bounds.right() ||
               crop.bottom() > bounds.bottom();
    const QPointF corners[4] = {QPointF(crop.left(), crop.top()), QPointF(crop.right() + 1, crop.top()),
                                QPointF(crop.right() + 1, crop.bottom() + 1),
                                QPointF(crop.left(), crop.bottom() + 1)};
    for (int i = 0; i < 4; ++i) {
        const QPointF &p = imageCorners[i];
        const QPointF &q = imageCorners[(i + 1) % 4];
        for (const QPointF &c : corners) {
            const int cross = int((q.x() - p.x()) * (c.y() - p.y()) - (q.y() - p.y()) * (c.x() - p.x()));
            if (cross < 0)
                return true;
        }
    }
    return false;
}

// ---- idle fade ------------------------------------------------------------------------------

void CropRotateItemGL::fadeOut()
{
    fadeAnimation->setDirection(QAbstractAnimation::Forward);
    if (fadeAnimation->state() == QAbstractAnimation::Stopped &&
        fadeAnimation->currentTime() == fadeAnimation->totalDuration())
        return;
    if (fadeAnimation->state() != QAbstractAnimation::Running)
        fadeAnimation->start();
}

void CropRotateItemGL::fadeIn()
{
    fadeAnimation->setDirection(QAbstractAnimation::Backward);
    if (fadeAnimation->state() == QAbstractAnimation::Stopped && fadeAnimation->currentTime() == 0)
        return;
    if (fadeAnimation->state() != QAbstractAnimation::Running)
        fadeAnimation->start();
}

void CropRotateItemGL::startFadeTimer()
{
    if (overlayMode && !(isOverlayBusy && isOverlayBusy()))
        fadeTimer.start(fadeDelayMs, this);
}

void CropRotateItemGL::setOverlayMode(bool on)
{
    if (overlayMode == on)
        return;
    // The fade settles at the end that matches the new mode, so that the next fade-in does not
    // start from a faded frame.
    fadeAnimation->setCurrentTime(on ? 0 : fadeAnimation->totalDuration());
    fadeAnimation->stop();
    overlayMode = on;
    fadeTimer.stop();
    const double target = on ? 1.0 : 0.0;
    if (fade == target)
        return;
    outsideOpacity = on ? 0.4 : 0.0;
    fade = target;
    if (fadeChanged)
        fadeChanged(fade);
    update();
}

void CropRotateItemGL::setFade(double value)
{
    if (fade == value)
        return;
    outsideOpacity = 0.4 * value;
    fade = value;
    if (fadeChanged)
        fadeChanged(value);
    update();
}

void CropRotateItemGL::scheduleFadeOut()
{
    startFadeTimer();
}

void CropRotateItemGL::cancelFadeOut()
{
    if (!overlayMode)
        return;
    fadeTimer.stop();
    fadeIn();
}

void CropRotateItemGL::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != fadeTimer.timerId()) {
        SimpleItemGL::timerEvent(e);
        return;
    }
    fadeTimer.stop();
    if (isOverlayBusy && isOverlayBusy())
        return;
    fadeOut();
}

// ---- pointer --------------------------------------------------------------------------------

bool CropRotateItemGL::hitTest(QPoint p) const
{
    const QRect item(QPoint(int(std::floor(pos.x())), int(std::floor(pos.y()))),
                     QPoint(int(std::floor(pos.x() + size.width() * scale)) - 1,
                            int(std::floor(pos.y() + size.height() * scale)) - 1));
    const QRect inner = item.adjusted(9, 9, -9, -9);
    const QRect outer = item.adjusted(-9, -9, 9, 9);
    if (outer.contains(p) && !inner.contains(p))
        return false; // the overlay's handles
    if (!item.contains(p) && item.adjusted(-20, -20, 20, 20).contains(p))
        return true;
    if (!image)
        return false;
    const int t = std::max(1, int(5 / image->scale));
    const QRect picture = image->rect();
    const QPolygon ring = QPolygon(picture.adjusted(-t, -t, t, t), true)
                              .subtracted(QPolygon(picture.adjusted(t + 1, t + 1, -t - 1, -t - 1), true));
    bool invertible = false;
    const QMatrix4x4 toImage = image->transform(true).inverted(&invertible);
    if (!invertible)
        return false;
    return ring.containsPoint(toImage.map(QPointF(p)).toPoint(), Qt::OddEvenFill);
}

int CropRotateItemGL::rotateCursorIndex() const
{
    QGraphicsView *view = firstView(scene);
    if (!view)
        return 0;
    const QPointF scenePos = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    const QPointF m = mapFromScene(scenePos) + origin;
    const double h = QLineF(boundsCentre, m).angleTo(QLineF(boundsCentre, boundsCentre + QPointF(200, 0)));
    if (h > 22 && h < 68)
        return 1;
    if (h > 68 && h < 112)
        return 2;
    if (h > 112 && h < 158)
        return 3;
    if (h > 158 && h < 202)
        return 4;
    if (h > 202 && h < 248)
        return 5;
    if (h > 248 && h < 292)
        return 6;
    if (h > 292 && h < 338)
        return 7;
    return 0;
}

void CropRotateItemGL::mousePressEvent(QMouseEvent *event)
{
    pressPos = scenePoint(event);
    pressOnRotateZone = !drawCropMode && hitTest(pressPos);
    event->setAccepted(interaction != 0);
}

void CropRotateItemGL::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = scenePoint(event);
    const Qt::KeyboardModifiers mods = event->modifiers();
    if (interaction == 0 && (pressPos - p).manhattanLength() > 5) {
        if (drawCropMode)
            interaction = 1;
        else if (pressOnRotateZone)
            interaction = 2;
        emit liveInteractionStarted();
        if (interaction == 1) {
            if (ratioUnlockRequested)
                ratioUnlockRequested();
            beginDragCrop(pressPos, 1.0);
        } else if (interaction == 2) {
            beginDragRotate(pressPos);
        }
    }
    if (interaction == 1 && !interactionCancelled) {
        moveCropEdge(p, Qt::AlignLeft | Qt::AlignTop, mods & Qt::ControlModifier, mods & Qt::ShiftModifier,
                     mods & Qt::AltModifier);
    } else if (interaction == 2 && !interactionCancelled) {
        const int sector = rotateCursorIndex();
        if (sector != cursorIndex) {
            cursorIndex = sector;
            setCursor(rotateCursors.value(sector));
        }
        dragRotate(p, mods & Qt::ShiftModifier);
    }
    event->setAccepted(interaction != 0 || drawCropMode || pressOnRotateZone);
}

void CropRotateItemGL::mouseReleaseEvent(QMouseEvent *event)
{
    if (interaction == 2) {
        finishRotation();
        event->accept();
    } else if (interaction == 1) {
        endModifyCrop();
    }
    emit liveInteractionFinished();
    if (!drawCropMode)
        unsetCursor();
}

void CropRotateItemGL::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!hitTest(scenePoint(event))) {
        event->ignore();
        return;
    }
    event->accept();
    if (targetAngle != restoreAngle && !isRotationRunning()) {
        const double old = targetAngle;
        setAngle(restoreAngle);
        restoreAngle = old;
        finishRotation();
    }
}

void CropRotateItemGL::hoverEnterEvent(QMouseEvent *)
{
    if (drawCropMode)
        setCursorShape(Qt::CrossCursor);
    else
        startFadeTimer();
}

void CropRotateItemGL::hoverLeaveEvent()
{
    if (!overlayMode)
        return;
    fadeTimer.stop();
    fadeIn();
}

void CropRotateItemGL::hoverMoveEvent(QMouseEvent *event)
{
    if (drawCropMode) {
        setCursorShape(Qt::CrossCursor);
        return;
    }
    if (hitTest(scenePoint(event))) {
        const int sector = rotateCursorIndex();
        if (sector != cursorIndex) {
            cursorIndex = sector;
            setCursor(rotateCursors.value(sector));
        } else {
            QGraphicsView *view = firstView(scene);
            if (view && view->cursor().shape() == Qt::ArrowCursor)
                setCursor(rotateCursors.value(sector));
        }
        if (overlayMode) {
            fadeTimer.stop();
            fadeIn();
        }
        return;
    }
    unsetCursor();
    if (fadeAnimation->state() == QAbstractAnimation::Stopped && fadeAnimation->currentTime() == 0) {
        startFadeTimer();
        return;
    }
    if (overlayMode) {
        fadeTimer.stop();
        fadeIn();
    }
}

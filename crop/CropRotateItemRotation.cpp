// The crop item's rotation: the angle, the animated quarter turn that zooms to fit the turned
// crop, precise rotation from the rotate button, drag rotation, cancelling, finishing and
// toggling back to the previous angle.
#include "crop/CropRotateItemGL.h"

#include <QLineF>
#include <QPropertyAnimation>

#include <cmath>

double CropRotateItemGL::angle() const
{
    return rotAnimation->state() != QAbstractAnimation::Stopped ? animEndAngle : targetAngle;
}

void CropRotateItemGL::setAngle(double a)
{
    applyAngle(a);
}

double CropRotateItemGL::stickyAngle(double raw) const
{
    // Right angles hold within a degree, except the one the rotation started from.
    int n = int(raw);
    const double f = raw - n;
    if (n >= 360)
        n %= 360;
    const auto isStart = [this](double a) {
        return a == startAngle || a == startAngle + 360 || a == startAngle - 360;
    };
    double result = n + f;
    if (n % 90 == 0)
        result = isStart(n) ? n + f : n;
    else if (n % 90 == 89)
        result = isStart(n + 1) ? n + f : n + 1;
    return result == 360 ? 0 : result;
}

void CropRotateItemGL::applyAngle(double raw)
{
    if (std::abs(targetAngle - raw) <= 0.01)
        return;
    targetAngle = stickyAngle(raw);
    if (image)
        image->transformDirty = true;
    updateBounds();
    if (autocropOn && image)
        setCropRect(autocropZoomed(targetAngle));
    update();
}

QRect CropRotateItemGL::autocropZoomed(double at)
{
    double zoom = 1.0;
    const QRect r = autocropRect(at, &zoom);
    imageScale = zoom;
    if (image)
        image->transformDirty = true;
    return r;
}

void CropRotateItemGL::rotate90(bool counterClockwise, std::function<double(QSize)> fitScale)
{
    restoreAngle = acceptedAngle;
    const bool running = rotAnimation->state() != QAbstractAnimation::Stopped;
    const double b = running ? animEndAngle : targetAngle;
    animEndAngle = startAngle = b;
    const double d = counterClockwise ? std::ceil((b - 90) / 90) * 90 : std::floor((b + 90) / 90) * 90;
    if (d < 0) {
        animEndAngle = d + 360;
        startAngle = 360 - b;
    } else {
        animEndAngle = d;
    }
    rotCentreScene = pos + scale * QPointF(size.width() * 0.5, size.height() * 0.5);
    rotStartScale = running ? rotEndScale : scale;
    const QRect r = autocropOn && image ? autocropRect(animEndAngle, nullptr) : crop;
    rotEndScale = fitScale(r.size());
    emit rotationStarted();
    if (rotateStarted)
        rotateStarted();
    rotAnimation->setDirection(QAbstractAnimation::Forward);
    rotAnimation->start();
}

void CropRotateItemGL::setRotAnim(double v)
{
    if (v == rotAnim || !image)
        return;
    rotAnim = v;
    setScale(rotStartScale + v * (rotEndScale - rotStartScale));
    setPos(rotCentreScene - scale * QPointF(size.width() * 0.5, size.height() * 0.5));
    applyAngle(startAngle + (animEndAngle - startAngle) * v);
}

void CropRotateItemGL::onanimAngleFinished()
{
    if (image)
        finishRotation();
}

void CropRotateItemGL::beginRotatePrecise()
{
    interaction = 3;
    emit liveInteractionStarted();
    startRotation();
}

void CropRotateItemGL::startRotation()
{
    cancelFadeOut();
    startAngle = targetAngle;
    restoreAngle = acceptedAngle;
    cropAtStart = crop;
    interactionCancelled = false;
    emit rotationStarted();
    if (rotateStarted)
        rotateStarted();
}

void CropRotateItemGL::rotatePrecise(qreal delta)
{
    if (interaction != 3 || interactionCancelled)
        return;
    applyAngle(delta > 0 ? startAngle + 45 * delta : startAngle + 45 * delta + 360);
}

void CropRotateItemGL::endRotatePrecise()
{
    emit liveInteractionFinished();
    finishRotation();
}

void CropRotateItemGL::beginDragRotate(const QPoint &scenePos)
{
    const QPointF local = mapFromScene(scenePos);
    pressPoint = QPoint(qRound(local.x()), qRound(local.y()));
    startRotation();
}

void CropRotateItemGL::dragRotate(const QPoint &scenePos, bool snap)
{
    const QPointF m = mapFromScene(scenePos) + origin;
    double v = QLineF(boundsCentre, m).angleTo(QLineF(boundsCentre, QPointF(pressPoint) + origin));
    if (snap)
        v = 45 * qRound((v + 22) / 45);
    applyAngle(v + startAngle);
}

void CropRotateItemGL::finishRotation()
{
    if (interaction == 2 || interaction == 3)
        interaction = 0;
    endModifyCrop();
    boundsCentre = QPointF(bounds.left() + bounds.width() * 0.5, bounds.top() + bounds.height() * 0.5);
    emit modifiedFromOriginalChanged(modifiedState());
    if (isBackgroundVisible())
        emit backgroundIsNowVisible();
}

void CropRotateItemGL::cancelLiveInteraction()
{
    if (crop != cropAtStart)
        setCropRect(cropAtStart);
    if ((interaction == 2 || interaction == 3) && !interactionCancelled)
        applyAngle(startAngle);
    interactionCancelled = true;
    emit liveInteractionFinished();
}

void CropRotateItemGL::toggleRestoreAngle()
{
    if (targetAngle == restoreAngle || isRotationRunning())
        return;
    const double old = targetAngle;
    applyAngle(restoreAngle);
    restoreAngle = old;
    finishRotation();
}

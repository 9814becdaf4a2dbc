// The crop item's crop operations: setting and reporting the rectangle, the bracket around a
// change, moving with snapping, typed rectangles, Quick Align, the orientation switch, revert,
// restore, accept and reject, automatic crop, the canvas colour and the draw mode.
#include "crop/CropRotateItemGL.h"

#include <QMatrix4x4>

#include <cmath>

namespace {

bool within(double a, double b, int tol)
{
    return std::abs(a - b) <= tol;
}

} // namespace

void CropRotateItemGL::setCropRect(const QRect &r)
{
    if (r == crop)
        return;
    crop = r;
    updateCenterLines();
    emit currCropChange(crop);
    cropChanged(crop);
    updateCropQuad();
}

void CropRotateItemGL::updateCenterLines()
{
    // A crop touching a side of the bounds counts as not centred.
    const bool horizontal = crop.left() != bounds.left() && crop.right() != bounds.right() &&
                            crop.left() == qRound(imageCentre.x() - crop.width() * 0.5);
    const bool vertical = crop.top() != bounds.top() && crop.bottom() != bounds.bottom() &&
                          crop.top() == qRound(imageCentre.y() - crop.height() * 0.5);
    if (vCenterLineChanged)
        vCenterLineChanged(horizontal);
    if (hCenterLineChanged)
        hCenterLineChanged(vertical);
}

void CropRotateItemGL::reset()
{
    if (!image) {
        lastImageSize = QSize(-1, -1);
        return;
    }
    if (ratioUnlockRequested)
        ratioUnlockRequested();
    const QRect whole = imageRect();
    bounds = whole;
    imageCorners[0] = QPointF(0, 0);
    imageCorners[1] = QPointF(whole.width(), 0);
    imageCorners[2] = QPointF(whole.width(), whole.height());
    imageCorners[3] = QPointF(0, whole.height());
    imageCentre = QPointF(whole.width() * 0.5, whole.height() * 0.5);
    boundsCentre = imageCentre;
    setCropRect(whole);
    relayout();
    acceptedCrop = crop;
    revertCrop = crop;
    targetAngle = startAngle = animEndAngle = acceptedAngle = restoreAngle = 0;
    imageScale = 1.0;
    std::fill(losslessOffsets, losslessOffsets + 4, 0);
    image->transformDirty = true;
    update();
    emit modifiedFromOriginalChanged(false);
}

void CropRotateItemGL::beginModifyCrop(bool fromCurrent, bool manual)
{
    cancelFadeOut();
    cropAtStart = crop;
    revertCrop = fromCurrent ? crop : acceptedCrop;
    if (autocropOn && manual)
        switchAutocropOff();
    if (cropModifyStarted)
        cropModifyStarted();
}

void CropRotateItemGL::switchAutocropOff()
{
    autocropOn = false;
    if (autocropActiveChanged)
        autocropActiveChanged(false);
    if (autocropOn)
        return;
    imageScale = 1.0;
    if (image)
        image->transformDirty = true;
    update();
}

void CropRotateItemGL::beginDragCrop(const QPoint &scenePos, double ratio)
{
    const QPointF local = mapFromScene(scenePos);
    pressPoint = QPoint(qRound(local.x()), qRound(local.y()));
    dragRatio = ratio > 0 ? ratio : double(cropAtStart.width()) / cropAtStart.height();
    cancelFadeOut();
    cropAtStart = crop;
    revertCrop = acceptedCrop;
    if (autocropOn)
        switchAutocropOff();
    if (cropModifyStarted)
        cropModifyStarted();
    interactionCancelled = false;
}

void CropRotateItemGL::endModifyCrop()
{
    if (interaction == 1)
        interaction = 0;
    if (crop != cropAtStart)
        relayout();
    updateBounds();
    if (bounds != crop)
        emit currCropRectModifedFromBounds();
    if (cropModifyFinished)
        cropModifyFinished();
    emit modifiedFromOriginalChanged(modifiedState());
}

bool CropRotateItemGL::modifiedState() const
{
    return (image && crop != imageRect()) || targetAngle != 0;
}

void CropRotateItemGL::beginMoveCrop(const QPoint &scenePos, bool vertical)
{
    beginDragCrop(scenePos, 0);
    verticalMove = vertical;
}

void CropRotateItemGL::dragCrop(QPoint scenePos)
{
    const QPointF local = mapFromScene(scenePos);
    const QPoint q(qRound(local.x()), qRound(local.y()));
    moveCropTo(
        QPoint(q.x() + cropAtStart.left() - pressPoint.x(), q.y() + cropAtStart.top() - pressPoint.y()));
}

void CropRotateItemGL::moveCropTo(const QPoint &p)
{
    const int dw = crop.right() - crop.left();
    const int dh = crop.bottom() - crop.top();
    const int tol = int(5 / scale); // about 5 screen pixels
    // On the axis the drag mainly follows, the edge the crop started on does not hold it.
    const bool holdX = !verticalMove;
    const bool holdY = verticalMove;

    int x = p.x();
    if (!(holdX && cropAtStart.left() == bounds.left()) && within(p.x(), bounds.left(), tol)) {
        x = bounds.left();
    } else if (within(p.x() + (dw + 1) * 0.5, imageCentre.x(), tol)) {
        if (!(holdX && cropAtStart.left() == qRound(imageCentre.x() - cropAtStart.width() * 0.5)))
            x = qRound(imageCentre.x() - (dw + 1) * 0.5);
    } else if (!(holdX && cropAtStart.right() == bounds.right()) && within(p.x() + dw, bounds.right(), tol)) {
        x = bounds.right() - dw;
    }

    int y = p.y();
    if (!(holdY && cropAtStart.top() == bounds.top()) && within(p.y(), bounds.top(), tol)) {
        y = bounds.top();
    } else if (within(p.y() + (dh + 1) * 0.5, imageCentre.y(), tol)) {
        if (!(holdY && cropAtStart.top() == qRound(imageCentre.y() - cropAtStart.height() * 0.5)))
            y = qRound(imageCentre.y() - (dh + 1) * 0.5);
    } else if (!(holdY && cropAtStart.bottom() == bounds.bottom()) &&
               within(p.y() + dh, bounds.bottom(), tol)) {
        y = bounds.bottom() - dh;
    }
    setCropRect(QRect(QPoint(x, y), QPoint(x + dw, y + dh)));
}

void CropRotateItemGL::applyCropRect(const QRect &r)
{
    if (r == crop)
        return;
    beginModifyCrop(false, true);
    setCropRect(r);
    endModifyCrop();
}

void CropRotateItemGL::alignCrop(Qt::Alignment a)
{
    const int dw = crop.right() - crop.left();
    const int dh = crop.bottom() - crop.top();
    const int cx = qRound(imageCentre.x() - (dw + 1) * 0.5);
    const int cy = qRound(imageCentre.y() - (dh + 1) * 0.5);
    const int left = bounds.left();
    const int right = bounds.right() - dw;
    const int top = bounds.top();
    const int bottom = bounds.bottom() - dh;
    QPoint to;
    if (a == Qt::AlignLeft)
        to = QPoint(left, cy);
    else if (a == Qt::AlignRight)
        to = QPoint(right, cy);
    else if (a == Qt::AlignTop)
        to = QPoint(cx, top);
    else if (a == (Qt::AlignTop | Qt::AlignLeft))
        to = QPoint(left, top);
    else if (a == (Qt::AlignTop | Qt::AlignRight))
        to = QPoint(right, top);
    else if (a == Qt::AlignBottom)
        to = QPoint(cx, bottom);
    else if (a == (Qt::AlignBottom | Qt::AlignLeft))
        to = QPoint(left, bottom);
    else if (a == (Qt::AlignBottom | Qt::AlignRight))
        to = QPoint(right, bottom);
    else if (a == Qt::AlignCenter)
        to = QPoint(cx, cy);
    else
        return;
    const QRect r(to, QPoint(to.x() + dw, to.y() + dh));
    if (r == crop)
        return;
    beginModifyCrop(false, true);
    setCropRect(r);
    endModifyCrop();
}

Qt::Alignment CropRotateItemGL::cropAlignment() const
{
    const int cx = qRound(imageCentre.x() - crop.width() * 0.5);
    const int cy = qRound(imageCentre.y() - crop.height() * 0.5);
    const bool left = crop.left() == bounds.left();
    const bool right = crop.right() == bounds.right();
    const bool top = crop.top() == bounds.top();
    const bool bottom = crop.bottom() == bounds.bottom();
    const bool hcentre = crop.left() == cx;
    const bool vcentre = crop.top() == cy;
    // A crop as high as the bounds is aligned neither to the top nor to the bottom, and one as
    // wide neither to the left nor to the right.
    const bool onlyTop = top && !bottom;
    const bool onlyBottom = bottom && !top;
    if (left && !right) {
        if (onlyTop)
            return Qt::AlignTop | Qt::AlignLeft;
        if (vcentre && !hcentre)
            return Qt::AlignLeft;
        if (onlyBottom)
            return Qt::AlignBottom | Qt::AlignLeft;
    }
    if (hcentre) {
        if (onlyTop)
            return Qt::AlignTop;
        if (vcentre)
            return Qt::AlignCenter;
        if (onlyBottom)
            return Qt::AlignBottom;
    }
    if (!right || left)
        return Qt::AlignAbsolute;
    if (onlyTop)
        return Qt::AlignTop | Qt::AlignRight;
    if (vcentre)
        return Qt::AlignRight;
    if (onlyBottom)
        return Qt::AlignBottom | Qt::AlignRight;
    return Qt::AlignAbsolute;
}

void CropRotateItemGL::setCropPortrait(bool wanted)
{
    for (;;) {
        const int dw = crop.right() - crop.left();
        const int dh = crop.bottom() - crop.top();
        if (wanted == (dw < dh))
            return;
        if (!autocropOn) {
            // The centre stays, width and height swap.
            const int nx1 = qRound(crop.left() + (dw + 1) * 0.5 - (dh + 1) * 0.5);
            const int ny1 = qRound(crop.top() + (dh + 1) * 0.5 - (dw + 1) * 0.5);
            beginModifyCrop(true, true);
            setCropRect(QRect(QPoint(nx1, ny1), QPoint(nx1 + dh, ny1 + dw)));
            endModifyCrop();
            return;
        }
        revertCrop = acceptedCrop;
        switch (autocropMode) {
        case Autocrop::MaxArea:
        case Autocrop::BoundingBox:
            switchAutocropOff();
            if (autocropOn)
                return;
            continue;
        case Autocrop::None:
        case Autocrop::PreserveRatio:
        case Autocrop::PreserveSize: {
            cropAtStart = crop;
            portrait = wanted;
            setCropRect(autocropZoomed(targetAngle));
            endModifyCrop();
            return;
        }
        }
        return;
    }
}

void CropRotateItemGL::revertCropChange()
{
    if (revertCrop == crop)
        return;
    const bool was = autocropOn;
    if (was)
        switchAutocropOff();
    if (ratioUnlockRequested)
        ratioUnlockRequested();
    const QRect next = was ? acceptedCrop : crop;
    std::fill(losslessOffsets, losslessOffsets + 4, 0);
    cropAtStart = crop;
    setCropRect(revertCrop);
    endModifyCrop();
    revertCrop = next;
}

void CropRotateItemGL::restoreAccepted()
{
    if (targetAngle != acceptedAngle) {
        restoreAngle = targetAngle;
        setAngle(acceptedAngle);
        finishRotation();
    }
    if (crop == acceptedCrop)
        return;
    std::fill(losslessOffsets, losslessOffsets + 4, 0);
    beginModifyCrop(true, true);
    setCropRect(acceptedCrop);
    endModifyCrop();
}

void CropRotateItemGL::reject()
{
    completeRotation();
    restoreAccepted();
    emit rejected();
}

void CropRotateItemGL::accept()
{
    completeRotation();
    acceptedCrop = crop;
    acceptedAngle = targetAngle;
    emit accepted();
}

void CropRotateItemGL::resetToOriginal()
{
    if (targetAngle != 0) {
        restoreAngle = targetAngle;
        setAngle(0);
        finishRotation();
    }
    if (image && crop != imageRect()) {
        std::fill(losslessOffsets, losslessOffsets + 4, 0);
        beginModifyCrop(true, true);
        setCropRect(imageRect());
        endModifyCrop();
        setAutocropOn(true);
    }
    emit modifiedFromOriginalChanged(false);
}

QRect CropRotateItemGL::autocropRect(double angle, double *zoom) const
{
    return autocropGeometry(autocropMode, image ? image->size : QSize(0, 0), angle, portrait, imageCentre,
                            zoom);
}

void CropRotateItemGL::setAutocropOn(bool on)
{
    if (!image || autocropOn == on)
        return;
    autocropOn = on;
    if (autocropActiveChanged)
        autocropActiveChanged(on);
    if (!on) {
        if (!autocropOn) {
            imageScale = 1.0;
            image->transformDirty = true;
            update();
        }
        return;
    }
    revertCrop = crop;
    cropAtStart = crop;
    portrait = crop.width() < crop.height();
    setCropRect(autocropZoomed(targetAngle));
    endModifyCrop();
}

void CropRotateItemGL::setAutocrop(Autocrop mode)
{
    if (mode == autocropMode)
        return;
    autocropMode = mode;
    if (!image)
        return;
    cropAtStart = crop;
    if (autocropOn)
        setCropRect(autocropZoomed(targetAngle));
    endModifyCrop();
}

void CropRotateItemGL::setBackgroundColor(const QColor &colour)
{
    if (colour == cropQuad.colour)
        return;
    cropQuad.colour = colour;
    cropQuad.update();
    update();
    if (backgroundColorChanged)
        backgroundColorChanged();
}

void CropRotateItemGL::enterDrawCropMode()
{
    cancelFadeOut();
    drawCropMode = true;
    setCursorShape(Qt::CrossCursor);
}

void CropRotateItemGL::exitDrawCropMode()
{
    drawCropMode = false;
    if (interaction != 0)
        return;
    startFadeTimer();
    unsetCursor();
}

bool CropRotateItemGL::isCropModifiedFromBounds() const
{
    return crop != bounds;
}

bool CropRotateItemGL::isRatioEditable() const
{
    return !(autocropOn && targetAngle != 0 &&
             (autocropMode == Autocrop::MaxArea || autocropMode == Autocrop::BoundingBox));
}

bool CropRotateItemGL::isModifiedFromAccepted() const
{
    return crop != acceptedCrop || targetAngle != acceptedAngle;
}

bool CropRotateItemGL::isModifiedFromOriginal() const
{
    return modifiedState();
}

bool CropRotateItemGL::isAcceptedModified() const
{
    return acceptedCrop != imageRect() || acceptedAngle != 0;
}

QSize CropRotateItemGL::imageSize() const
{
    return image ? image->size : QSize(-1, -1);
}

// Zooming, panning, bouncing back, and the mouse, wheel and gesture input.
#include "gl/PanZoom.h"

#include <QApplication>
#include <QGestureEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QPinchGesture>
#include <QPropertyAnimation>
#include <cmath>

#include "gl/GraphicsScene.h"
#include "gl/SimpleItemGL.h"

namespace {

struct LogParts
{
    qreal integral;
    qreal fraction; // same sign as the logarithm
};

LogParts log2Parts(qreal v)
{
    const qreal l = std::log2(v);
    const qreal i = std::trunc(l);
    return {i, l - i};
}

} // namespace

qreal PanZoom::snappedScale(qreal s, qreal r, qreal startScale)
{
    if (r > 0.85 && r < 1.15 && startScale != 1.0)
        return 1.0;
    const LogParts S = log2Parts(s);
    const LogParts R = log2Parts(r);
    qreal n = r;
    if (s > r) {
        if (S.fraction > 0 && R.fraction > 0) {
            if (R.fraction > S.fraction)
                n = std::exp2(S.integral);
        } else if (S.fraction < 0 && R.fraction < 0) {
            if (R.integral > -3 && R.fraction > S.fraction)
                n = std::exp2(R.integral);
        } else if (S.fraction > 0 && R.fraction < 0) {
            n = std::exp2(R.integral);
        }
    } else if (s < r) {
        if (S.fraction > 0 && R.fraction > 0) {
            if (R.integral < 4 && R.fraction < S.fraction)
                n = std::exp2(R.integral);
        } else if (S.fraction < 0 && R.fraction < 0) {
            if (R.fraction < S.fraction)
                n = std::exp2(S.integral);
        } else if (S.fraction < 0 && R.fraction > 0) {
            n = std::exp2(R.integral);
        }
    }
    return qBound(minScale, n, maxScale);
}

// ---- zoom ----------------------------------------------------------------------------------

QPointF PanZoom::viewCenter() const
{
    return QPointF(pos().x() + vw() / 2, pos().y() + vh() / 2);
}

void PanZoom::startZoom()
{
    m_zoomStartScale = contentScale();
    m_zoomActive = true;
}

void PanZoom::zooming(qreal factor, const QPointF &origin)
{
    if (!m_zoomActive)
        return;
    stepZoom(factor * m_zoomStartScale, origin.isNull() ? viewCenter() : origin);
}

void PanZoom::zooming(qreal factor)
{
    zooming(factor, viewCenter());
}

void PanZoom::endZoom()
{
    emitCenterVisible();
    m_zoomActive = false;
}

void PanZoom::zoomIn(const QPointF &origin)
{
    startZoom();
    zooming(1 + zoomStep, origin);
    endZoom();
}

void PanZoom::zoomIn()
{
    zoomIn(viewCenter());
}

void PanZoom::zoomOut(const QPointF &origin)
{
    startZoom();
    zooming(1 / (1 + zoomStep), origin);
    endZoom();
}

void PanZoom::zoomOut()
{
    zoomOut(viewCenter());
}

QPointF PanZoom::zoomOriginPos(const QPointF &origin, qreal newScale) const
{
    const qreal s = contentScale();
    QPointF u = (mapToScene(origin) - contentPos()) / s;
    if (clampZoomOrigin) {
        u.setX(qBound<qreal>(0, u.x(), contentSourceWidth()));
        u.setY(qBound<qreal>(0, u.y(), contentSourceHeight()));
    }
    return contentPos() + u * (s - newScale);
}

void PanZoom::stepZoom(qreal r, const QPointF &origin)
{
    const qreal s = contentScale();
    if (r == s || !contentIsValid())
        return;
    // Steps snap to zoom levels, which count device pixels.
    const qreal n =
        snappedScale(s * m_pixelRatio, r * m_pixelRatio, m_zoomStartScale * m_pixelRatio) / m_pixelRatio;
    const QPointF newPos = zoomOriginPos(origin, n);

    if (m_mode != ModeFree)
        setModeValue(ModeFree);
    else
        rememberFreeView();
    if (m_fit != FitNone)
        setFitValue(FitNone);

    m_content->setScale(n);
    m_content->setPos(newPos);
    m_positionStale = true;
    setRelativeCenter(QRectF());
    showBounds();
    m_boundsTimer.start(350, this);
}

// ---- pan -----------------------------------------------------------------------------------

void PanZoom::startPanHere(const QPointF &pos)
{
    showBounds();
    m_axisLock = true;
    m_pressPos = pos;
    m_pressContentPos = contentPos();
}

void PanZoom::beginPan(const QPointF &pos, bool swipeAllowed, GestureScrollEvent *event)
{
    if (!m_interactive && !swipeAllowed)
        return;
    m_swipeMask = SwipeNone;
    m_swipeCommitted = false;
    m_panning = true;
    if (swipeAllowed && event)
        chooseSwipe(event);
    if (m_panning)
        startPanHere(pos);
}

void PanZoom::panTo(const QPointF &p)
{
    const qreal dx = p.x() - m_pressPos.x();
    const qreal dy = p.y() - m_pressPos.y();
    qreal x = m_pressContentPos.x() + dx;
    qreal y = m_pressContentPos.y() + dy;
    // The fitted axis stays still until the drag clearly means to move along it.
    if (m_fit == FitWidth) {
        if (std::abs(dx) > 40)
            m_axisLock = false;
        else if (m_axisLock)
            x = contentX();
    } else if (m_fit == FitHeight) {
        if (std::abs(dy) > 40)
            m_axisLock = false;
        else if (m_axisLock)
            y = contentY();
    }
    m_content->setPos(QPointF(x, y));
    m_positionStale = true;
}

void PanZoom::endPan()
{
    m_panning = false;
    emitCenterVisible();
    if (!bounceBack())
        setRelativeCenter(QRectF());
    m_boundsTimer.start(350, this);
    emit panEnded();
}

bool PanZoom::bounceBack()
{
    const QRectF c = contentRect();
    const QRectF &v = m_viewRect;
    qreal x = c.x();
    if (c.x() > v.x() + v.width())
        x = m_edgeBounds.left();
    else if (v.x() > c.x() + c.width())
        x = m_edgeBounds.right() - c.width();
    qreal y = c.y();
    if (v.y() > c.y() + c.height())
        y = m_edgeBounds.bottom() - c.height();
    else if (c.y() > v.y() + v.height())
        y = m_edgeBounds.top();

    if (std::abs(x - c.x()) <= 1e-12 && std::abs(y - c.y()) <= 1e-12)
        return false;
    m_xAnimation->setEndValue(x);
    m_xAnimation->setEasingCurve(QEasingCurve::OutBack);
    m_yAnimation->setEndValue(y);
    m_yAnimation->setEasingCurve(QEasingCurve::OutBack);
    m_xAnimation->start();
    m_yAnimation->start();
    // Controls that follow the flag must hear that the content is out of reach.
    setInteractive(false);
    return true;
}

void PanZoom::scrollByFraction(qreal fx, qreal fy)
{
    if (m_interactive) {
        m_swipeMask = SwipeNone;
        m_swipeCommitted = false;
        m_panning = true;
        startPanHere(QPointF(0, 0));
    }
    if (!m_panning)
        return;
    panTo(QPointF(fx * vw(), fy * vh()));
    endPan();
}

// ---- mouse ---------------------------------------------------------------------------------

bool PanZoom::forwardsToContent() const
{
    return contentMouse && !spacePan;
}

bool PanZoom::forwardMouse(QGraphicsSceneMouseEvent *e, QEvent::Type type,
                           void (SimpleItemGL::*handler)(QMouseEvent *))
{
    const QPointF local = m_content->mapFromScene(e->scenePos());
    const QPointF scenePos = e->scenePos();
    QMouseEvent me(type, QPointF(qRound(local.x()), qRound(local.y())),
                   QPointF(qRound(scenePos.x()), qRound(scenePos.y())), e->button(), e->buttons(),
                   e->modifiers());
    if (type == QEvent::MouseButtonRelease)
        me.ignore();
    (m_content->*handler)(&me);
    return me.isAccepted();
}

QRect PanZoom::logoRect() const
{
    return QRect(int(pos().x() + vw() / 2 - 51), int(pos().y() + vh() / 2 - 63), 102, 126);
}

bool PanZoom::hitsLogo(const QPointF &p) const
{
    return isCenterVisible() && logoRect().contains(p.toPoint());
}

void PanZoom::mousePressEvent(QGraphicsSceneMouseEvent *e)
{
    if (forwardsToContent() && (m_content->acceptedButtons & e->button()) &&
        forwardMouse(e, QEvent::MouseButtonPress, &SimpleItemGL::mousePressEvent))
        return;
    if (!m_interactive || hitsLogo(e->pos())) {
        e->ignore();
        return;
    }
    e->accept();
    m_pressPos = e->pos();
    m_pressedOnContent = contentRect().contains(e->pos());
    update();
}

void PanZoom::mouseMoveEvent(QGraphicsSceneMouseEvent *e)
{
    if (forwardsToContent() && forwardMouse(e, QEvent::MouseMove, &SimpleItemGL::mouseMoveEvent))
        return;
    if (!m_panning && (m_pressPos - e->pos()).manhattanLength() > QApplication::startDragDistance()) {
        m_pressedOnContent = false;
        if (m_interactive) {
            // The pan starts here so the content does not jump by the drag distance.
            m_swipeMask = SwipeNone;
            m_swipeCommitted = false;
            m_panning = true;
            startPanHere(e->pos());
        }
    }
    if (m_panning)
        panTo(e->pos());
}

void PanZoom::mouseReleaseEvent(QGraphicsSceneMouseEvent *e)
{
    if (forwardsToContent() && forwardMouse(e, QEvent::MouseButtonRelease, &SimpleItemGL::mouseReleaseEvent))
        return;
    if (!m_panning)
        emit clicked(e);
    if (m_pressedOnContent)
        emit contentClicked(e);
    if (m_panning)
        endPan();
}

void PanZoom::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e)
{
    if (forwardsToContent() && (m_content->acceptedButtons & e->button()) &&
        forwardMouse(e, QEvent::MouseButtonDblClick, &SimpleItemGL::mouseDoubleClickEvent))
        return;
    if (hitsLogo(e->pos())) {
        e->ignore();
        return;
    }
    e->accept();
    if (m_panning)
        endPan();
    emit doubleClicked();
}

// ---- wheel ---------------------------------------------------------------------------------

void PanZoom::wheelEvent(QGraphicsSceneWheelEvent *e)
{
    e->accept();
    const bool control = e->modifiers() & Qt::ControlModifier;
    if (!control && m_mode == ModeFill && (!wheelBrowses || (e->modifiers() & Qt::ShiftModifier))) {
        if (!m_interactive)
            return;
        const qreal d = e->delta() < 0 ? -0.1 : 0.1;
        if (m_fit == FitWidth)
            scrollByFraction(0, d);
        else if (m_fit == FitHeight)
            scrollByFraction(d, 0);
        return;
    }
    if (!control && wheelBrowses) {
        e->ignore();
        return;
    }
    if (!m_interactive)
        return;
    const qreal s = contentScale();
    m_zoomStartScale = s;
    m_zoomActive = true;
    const QPointF origin = e->pos().isNull() ? viewCenter() : e->pos();
    stepZoom(e->delta() > 0 ? s * (1 + zoomStep) : s / (1 + zoomStep), origin);
    emitCenterVisible();
    m_zoomActive = false;
}

// ---- hover and cursor ----------------------------------------------------------------------

void PanZoom::setContinueHover(bool on)
{
    if (auto *glScene = qobject_cast<GraphicsScene *>(scene()))
        glScene->continueHover = on;
}

QGraphicsView *PanZoom::firstView() const
{
    if (!scene() || scene()->views().isEmpty())
        return nullptr;
    return scene()->views().first();
}

void PanZoom::applyCursor(const QCursor &k)
{
    QGraphicsView *view = firstView();
    if (view && view->cursor().shape() != k.shape())
        view->setCursor(k);
}

void PanZoom::changeCursor(const QCursor &k)
{
    if (m_cursor.shape() == k.shape())
        return;
    m_cursor = k;
    applyCursor(k);
}

void PanZoom::hoverEnterEvent(QGraphicsSceneHoverEvent *e)
{
    if (forwardsToContent()) {
        const QPointF local = m_content->mapFromScene(e->scenePos());
        QMouseEvent me(QEvent::MouseMove, QPointF(qRound(local.x()), qRound(local.y())), e->scenePos(),
                       Qt::NoButton, Qt::NoButton, e->modifiers());
        m_content->hoverEnterEvent(&me);
    }
    setContinueHover(!spacePan);
    applyCursor(m_cursor);
}

void PanZoom::hoverMoveEvent(QGraphicsSceneHoverEvent *e)
{
    if (!forwardsToContent()) {
        setContinueHover(!spacePan);
        return;
    }
    const QPointF local = m_content->mapFromScene(e->scenePos());
    QMouseEvent me(QEvent::MouseMove, QPointF(qRound(local.x()), qRound(local.y())), e->scenePos(),
                   Qt::NoButton, Qt::NoButton, e->modifiers());
    m_content->hoverMoveEvent(&me);
    if (me.isAccepted())
        return;
    e->ignore();
    setContinueHover(true);
}

void PanZoom::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (forwardsToContent())
        m_content->hoverLeaveEvent();
    if (QGraphicsView *view = firstView())
        view->unsetCursor();
    setContinueHover(!spacePan);
}

// ---- gestures and timers -------------------------------------------------------------------

bool PanZoom::isGestureEvent(const QEvent *e) const
{
    const QEvent::Type t = e->type();
    return t == QEvent::Gesture || t == GestureScrollEvent::eventType() ||
           t == GestureDoubleTapEvent::eventType() || t == GestureSwipeEvent::eventType();
}

bool PanZoom::gestureEvent(QEvent *e)
{
    if (e->type() == QEvent::Gesture)
        return pinchEvent(static_cast<QGestureEvent *>(e));
    if (e->type() == GestureScrollEvent::eventType())
        return scrollEvent(static_cast<GestureScrollEvent *>(e));
    if (e->type() == GestureDoubleTapEvent::eventType())
        return doubleTapEvent(static_cast<GestureDoubleTapEvent *>(e));
    return swipeEvent(static_cast<GestureSwipeEvent *>(e));
}

bool PanZoom::event(QEvent *e)
{
    return isGestureEvent(e) ? gestureEvent(e) : QGraphicsObject::event(e);
}

bool PanZoom::sceneEvent(QEvent *e)
{
    return isGestureEvent(e) ? gestureEvent(e) : QGraphicsObject::sceneEvent(e);
}

bool PanZoom::pinchEvent(QGestureEvent *e)
{
    if (!m_interactive)
        return false;
    auto *pinch = static_cast<QPinchGesture *>(e->gesture(Qt::PinchGesture));
    if (!pinch)
        return true;
    switch (pinch->state()) {
    case Qt::GestureStarted:
        m_zoomStartScale = contentScale();
        m_zoomActive = true;
        break;
    case Qt::GestureUpdated:
        if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged) {
            // The factor since the gesture began, so the scale follows the fingers.
            const QPointF origin = mapFromScene(e->mapToGraphicsScene(pinch->hotSpot()));
            zooming(pinch->totalScaleFactor(), origin);
        }
        break;
    case Qt::GestureFinished:
    case Qt::GestureCanceled:
        emitCenterVisible();
        m_zoomActive = false;
        break;
    default:
        break;
    }
    return true;
}

bool PanZoom::scrollEvent(GestureScrollEvent *e)
{
    e->accept();
    if (m_zoomActive)
        return true;
    switch (e->state) {
    case GestureScrollEvent::ScrollBegin:
        m_inertia = false;
        beginPan(e->pos, !(e->modifiers & Qt::ShiftModifier), e);
        break;
    case GestureScrollEvent::ScrollUpdate:
    case GestureScrollEvent::InertiaUpdate:
        if (m_panning)
            panTo(e->offset + e->extra + m_pressPos);
        break;
    case GestureScrollEvent::ScrollEnd:
        if (m_panning)
            m_scrollEndTimer.start(50, this);
        return m_panning;
    case GestureScrollEvent::InertiaBegin:
        m_inertia = true;
        if (m_panning && !contentRect().intersects(QRectF(0, 0, vw(), vh())))
            endPan();
        break;
    case GestureScrollEvent::InertiaEnd:
        if (m_panning)
            endPan();
        break;
    }
    return true;
}

bool PanZoom::doubleTapEvent(GestureDoubleTapEvent *e)
{
    if (!m_interactive) {
        e->ignore();
        return false;
    }
    e->accept();
    if (m_mode != ModeFit) {
        setMode(ModeFit);
        return true;
    }
    if (!isCentered(0.02)) {
        m_relativeCenter = QPointF(0.5, 0.5);
        relayout(true);
        return true;
    }
    if (m_fit == FitNone)
        return true;
    // 100 % about the tap.
    m_freePos = zoomOriginPos(e->pos, actualSize());
    m_recomputeFree = false;
    m_freeScale = actualSize();
    setModeValue(ModeFree);
    setFitValue(FitNone);
    relayout(true);
    return true;
}

void PanZoom::timerEvent(QTimerEvent *e)
{
    if (e->timerId() == m_scrollEndTimer.timerId()) {
        m_scrollEndTimer.stop();
        if (!m_inertia && m_panning)
            endPan();
    } else if (e->timerId() == m_boundsTimer.timerId()) {
        m_boundsTimer.stop();
        if (m_boundsOpacity > 0)
            m_boundsAnimation->start();
        m_nextStrength = 0;
        m_prevStrength = 0;
        update();
    } else {
        QGraphicsObject::timerEvent(e);
    }
}

#include "items/ZoomButton.h"

#include "app/GestureEvents.h"

#include <QAction>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <cmath>

namespace {
constexpr qreal dragStep = 1.025; // factor per pixel of upward drag and per unit of scroll
constexpr qreal wheelIn = 1.25;
constexpr qreal wheelOut = 0.8;
} // namespace

ZoomButton::ZoomButton(Qt::Alignment alignment, QGraphicsItem *parent)
    : DoubleClickButton(alignment, false, parent)
{
    clearZoomLevel();
}

void ZoomButton::clearZoomLevel()
{
    shownLevel = -1;
    setText(tr("<i>zoom</i>"));
}

void ZoomButton::showZoomLevel(qreal zoom)
{
    const int percent = int(std::floor(zoom * 100 + 0.5));
    if (percent == shownLevel)
        return;
    shownLevel = percent;
    setText(QString::number(percent) + QStringLiteral("<small>%</small>"));
    showOverFade();
}

void ZoomButton::setInteractive(bool enabled)
{
    interactive = enabled;
}

void ZoomButton::beginDrag(QGraphicsSceneMouseEvent *event)
{
    if (!interactive)
        return;
    emit zoomStarted();
    dragStart = event->pos();
}

void ZoomButton::onSlideLeft(QGraphicsSceneMouseEvent *event)
{
    beginDrag(event);
}

void ZoomButton::onSlideRight(QGraphicsSceneMouseEvent *event)
{
    beginDrag(event);
}

void ZoomButton::onSlideUp(QGraphicsSceneMouseEvent *event)
{
    beginDrag(event);
}

void ZoomButton::onSlideDown(QGraphicsSceneMouseEvent *event)
{
    beginDrag(event);
}

void ZoomButton::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    DoubleClickButton::mouseMoveEvent(event);
    if ((menuFlags & Slid) && interactive)
        emit zoomChanged(std::pow(dragStep, -(event->pos().y() - dragStart.y())));
}

void ZoomButton::onRelease(QGraphicsSceneMouseEvent *event)
{
    DoubleClickButton::onRelease(event);
    if (interactive)
        emit zoomFinished();
}

void ZoomButton::onSingleClick()
{
    if (mainAction)
        mainAction->activate(QAction::Trigger);
}

void ZoomButton::onDoubleClick()
{
    if (secondAction)
        secondAction->activate(QAction::Trigger);
}

void ZoomButton::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
    if (!interactive)
        return;
    emit zoomStarted();
    emit zoomChanged(event->delta() < 0 ? wheelOut : wheelIn);
    emit zoomFinished();
}

bool ZoomButton::event(QEvent *e)
{
    if (e->type() != GestureScrollEvent::eventType())
        return DoubleClickButton::event(e);
    e->accept();
    if (!interactive)
        return true;
    const auto *scroll = static_cast<GestureScrollEvent *>(e);
    switch (scroll->state) {
    case GestureScrollEvent::ScrollBegin:
        emit zoomStarted();
        break;
    case GestureScrollEvent::ScrollUpdate:
        emit zoomChanged(std::pow(dragStep, scroll->offset.y()));
        break;
    case GestureScrollEvent::ScrollEnd:
    case GestureScrollEvent::InertiaEnd: // ends a gesture as ScrollEnd does
        emit zoomFinished();
        break;
    default:
        break;
    }
    return true;
}

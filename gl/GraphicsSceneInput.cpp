// Input routing of the graphics scene: graphics items first, then the GL items, which Qt's
// scene knows nothing of, from the topmost (last in the list) down.
#include "gl/GraphicsScene.h"

#include "app/GestureEvents.h"
#include "gl/SimpleItemGL.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace {

QPointF wholePixels(const QPointF &p)
{
    return QPointF(qRound(p.x()), qRound(p.y()));
}

// The scene event as the GL item sees it: its own pixels, rounded.
QMouseEvent itemMouseEvent(QEvent::Type type, const SimpleItemGL *item, const QGraphicsSceneMouseEvent *e,
                           const QPointF &global)
{
    return QMouseEvent(type, wholePixels(item->mapFromScene(e->scenePos())), global, e->button(),
                       e->buttons(), e->modifiers());
}

bool under(const SimpleItemGL *item, const QPointF &scenePos)
{
    return item->contains(item->mapFromScene(scenePos));
}

} // namespace

bool GraphicsScene::event(QEvent *e)
{
    const int type = e->type();
    if (type == GestureScrollEvent::eventType() || type == GestureSwipeEvent::eventType()) {
        auto *gesture = static_cast<GestureEventBase *>(e);
        const QPointF scenePos = gesture->pos;
        return offerToGraphicsItems(
            e, scenePos, [&](QGraphicsItem *item) { gesture->pos = item->mapFromScene(scenePos); });
    }
    if (type == GestureDoubleTapEvent::eventType()) {
        auto *tap = static_cast<GestureDoubleTapEvent *>(e);
        const QPointF scenePos = tap->pos;
        return offerToGraphicsItems(e, scenePos,
                                    [&](QGraphicsItem *item) { tap->pos = item->mapFromScene(scenePos); });
    }
    if (type == ToolTipEvent::eventType())
        return toolTipEvent(static_cast<ToolTipEvent *>(e));
    // Items keep their hover state while the pointer is over a popup or the tooltip.
    if (type == QEvent::Leave && (QApplication::activePopupWidget() || ToolTipWidget::isShown()))
        return true;
    if (type == QEvent::KeyPress && !focusItem()) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if (key == Qt::Key_Tab || key == Qt::Key_Backtab) {
            e->ignore();
            return false;
        }
    }
    return QGraphicsScene::event(e);
}

bool GraphicsScene::toolTipEvent(ToolTipEvent *e)
{
    const QPointF scenePos = e->pos();
    const QList<QGraphicsItem *> graphicsItems = items(scenePos);
    for (QGraphicsItem *item : graphicsItems) {
        ToolTipEvent local(wholePixels(item->mapFromScene(scenePos)).toPoint(), e->globalPos());
        sendEvent(item, &local);
        e->setAccepted(local.isAccepted());
        if (local.isAccepted())
            return true;
        if (!item->toolTip().isEmpty()) {
            ToolTipWidget::showText(item->toolTip());
            e->accept();
            return true;
        }
    }

    for (int i = glItems.size() - 1; i >= 0; --i) {
        SimpleItemGL *item = glItems.at(i);
        if (!item->visible || item->opacity <= 0 || !under(item, scenePos))
            continue;
        ToolTipEvent local(wholePixels(item->mapFromScene(scenePos)).toPoint(), e->globalPos());
        const bool handled = QCoreApplication::sendEvent(item, &local);
        e->setAccepted(local.isAccepted());
        if (!handled)
            continue;
        if (local.isAccepted())
            return true;
        if (!item->toolTip.isEmpty()) {
            ToolTipWidget::showText(item->toolTip);
            e->accept();
            return true;
        }
    }
    ToolTipWidget::hideLater();
    return false;
}

bool GraphicsScene::offerToGraphicsItems(QEvent *e, const QPointF &scenePos,
                                         const std::function<void(QGraphicsItem *)> &placePos)
{
    // Gestures carry the sender's accepted state; Qt's own events are taken unless refused.
    const bool gesture = e->type() == GestureScrollEvent::eventType() ||
                         e->type() == GestureSwipeEvent::eventType() ||
                         e->type() == GestureDoubleTapEvent::eventType();
    const QList<QGraphicsItem *> candidates = items(scenePos, Qt::IntersectsItemShape, Qt::DescendingOrder);
    for (QGraphicsItem *item : candidates) {
        placePos(item);
        if (!item->isEnabled())
            continue;
        if (!gesture)
            e->accept();
        if (sendEvent(item, e) && e->isAccepted())
            return true;
    }
    if (!gesture)
        e->ignore();
    return false;
}

void GraphicsScene::contextMenuEvent(QGraphicsSceneContextMenuEvent *e)
{
    e->ignore();
    offerToGraphicsItems(e, e->scenePos(),
                         [e](QGraphicsItem *item) { e->setPos(item->mapFromScene(e->scenePos())); });
}

void GraphicsScene::keyPressEvent(QKeyEvent *e)
{
    QGraphicsScene::keyPressEvent(e);
    keyAccepted = e->isAccepted();
}

void GraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent *e)
{
    if (grabberItem) {
        QMouseEvent move = itemMouseEvent(QEvent::MouseMove, grabberItem, e, wholePixels(e->scenePos()));
        grabberItem->mouseMoveEvent(&move);
        return;
    }
    continueHover = false;
    QGraphicsScene::mouseMoveEvent(e);
    if (mouseGrabberItem())
        return;
    if (!e->isAccepted() || continueHover || keepGlHover)
        trackGlHover(e);
}

void GraphicsScene::trackGlHover(QGraphicsSceneMouseEvent *e)
{
    SimpleItemGL *target = nullptr;
    for (int i = glItems.size() - 1; i >= 0 && !target; --i) {
        SimpleItemGL *item = glItems.at(i);
        if (item->opacity > 0 && under(item, e->scenePos()))
            target = item;
    }
    if (!target) {
        if (SimpleItemGL *old = hoveredItem) {
            old->hoverLeaveEvent();
            hoveredItem = nullptr;
        }
        return;
    }
    QMouseEvent move = itemMouseEvent(QEvent::MouseMove, target, e, wholePixels(e->scenePos()));
    if (target != hoveredItem) {
        if (SimpleItemGL *old = hoveredItem)
            old->hoverLeaveEvent();
        hoveredItem = target;
        target->hoverEnterEvent(&move);
    }
    if (hoveredItem && hoveredItem->acceptsHoverMove)
        hoveredItem->hoverMoveEvent(&move);
}

void GraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent *e)
{
    QGraphicsScene::mousePressEvent(e);
    if (e->isAccepted())
        return;
    for (int i = glItems.size() - 1; i >= 0; --i) {
        SimpleItemGL *item = glItems.at(i);
        // A hidden item must not take what is meant for the items below it.
        if (!(item->acceptedButtons & e->button()) || item->opacity <= 0 || !item->visible ||
            !under(item, e->scenePos()))
            continue;
        QMouseEvent press = itemMouseEvent(QEvent::MouseButtonPress, item, e, wholePixels(e->scenePos()));
        item->mousePressEvent(&press);
        if (press.isAccepted()) {
            grabberItem = item;
            e->accept();
            return;
        }
    }
}

void GraphicsScene::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *e)
{
    QGraphicsScene::mouseDoubleClickEvent(e);
    for (int i = glItems.size() - 1; i >= 0 && !e->isAccepted(); --i) {
        SimpleItemGL *item = glItems.at(i);
        if (item->opacity <= 0 || !item->visible || !under(item, e->scenePos()))
            continue;
        QMouseEvent click = itemMouseEvent(QEvent::MouseButtonDblClick, item, e, e->screenPos());
        item->mouseDoubleClickEvent(&click);
        if (click.isAccepted())
            e->accept();
    }
    if (!e->isAccepted())
        emit backgroundDoubleClicked();
}

void GraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent *e)
{
    if (!grabberItem) {
        QGraphicsScene::mouseReleaseEvent(e);
        return;
    }
    QMouseEvent release = itemMouseEvent(QEvent::MouseButtonRelease, grabberItem, e, e->screenPos());
    grabberItem->mouseReleaseEvent(&release);
    grabberItem = nullptr;
    e->accept();
}

void GraphicsScene::wheelEvent(QGraphicsSceneWheelEvent *e)
{
    if (offerToGraphicsItems(e, e->scenePos(),
                             [e](QGraphicsItem *item) { e->setPos(item->mapFromScene(e->scenePos())); }))
        return;
    for (int i = glItems.size() - 1; i >= 0; --i) {
        SimpleItemGL *item = glItems.at(i);
        if (!item->visible || !under(item, e->scenePos()))
            continue;
        QWheelEvent wheel(wholePixels(item->mapFromScene(e->scenePos())), e->screenPos(), QPoint(),
                          QPoint(0, e->delta()), e->buttons(), e->modifiers(), Qt::NoScrollPhase, false);
        wheel.setAccepted(false);
        QCoreApplication::sendEvent(item, &wheel);
        if (wheel.isAccepted()) {
            e->accept();
            return;
        }
    }
    e->ignore();
}

#include "items/Sprite.h"

#include "items/FadeAnimation.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>

Sprite::Sprite(QGraphicsItem *parent, bool checkable)
    : QGraphicsItem(parent)
    , flags(quint8((checkable ? Checkable : 0) | Stale))
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(buttons);
    filterThroughParent();
}

QSize Sprite::iconSize() const
{
    if ((size.width() < 0 || size.height() < 0) && !icon.isNull()) {
        const QList<QSize> sizes = icon.availableSizes();
        if (!sizes.isEmpty())
            size = sizes.first();
    }
    return size;
}

void Sprite::invalidate()
{
    flags |= Stale;
    update();
    if (changed)
        changed();
}

void Sprite::setSize(QSize value)
{
    if (value == size)
        return;
    prepareGeometryChange();
    size = value;
    setTransformOriginPoint(value.width() / 2, value.height() / 2);
    update();
}

void Sprite::setCursor(const QCursor &value)
{
    if (value.shape() == cursor.shape())
        return;
    cursor = value;
    if (!(flags & Hovered))
        return;
    QGraphicsView *view = viewOfItem(this);
    if (view && view->cursor().shape() != cursor.shape())
        view->setCursor(cursor);
}

void Sprite::unsetCursor()
{
    cursor = QCursor(Qt::ArrowCursor);
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
}

QRectF Sprite::boundingRect() const
{
    const QSize s = iconSize();
    return QRectF(0, 0, s.width(), s.height());
}

void Sprite::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (icon.isNull())
        return;
    const QSize s = iconSize();
    if (flags & Stale) {
        QIcon::Mode mode = QIcon::Normal;
        if (!isEnabled())
            mode = QIcon::Disabled;
        else if (flags & Pressed)
            mode = QIcon::Selected;
        else if (flags & Hovered)
            mode = QIcon::Active;
        pixmap = icon.pixmap(s, mode, (flags & Checked) ? QIcon::On : QIcon::Off);
        flags &= ~Stale;
    }
    const int left = int(s.width() * 0.5 - pixmap.width() / 2);
    const int top = int(s.height() * 0.5 - pixmap.height() / 2);
    painter->drawPixmap(left, top, pixmap);
}

void Sprite::mousePressEvent(QGraphicsSceneMouseEvent *)
{
    // The scene delivers only presses over the sprite; the event stays accepted (a grab).
    if (flags & Pressed)
        return;
    flags |= Pressed;
    invalidate();
}

void Sprite::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (contains(event->pos()))
        flags |= Hovered;
    else
        flags &= ~Hovered;
    invalidate();
}

void Sprite::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    if (flags & Pressed) {
        flags &= ~Pressed;
        if (flags & Hovered) {
            onClicked();
            if (flags & Checkable) {
                flags ^= Checked;
                invalidate();
            }
        }
    }
    invalidate();
}

void Sprite::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    flags |= Hovered;
    QGraphicsView *view = viewOfItem(this);
    if (view && view->cursor().shape() != cursor.shape())
        view->setCursor(cursor);
    invalidate();
}

void Sprite::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    flags &= ~Hovered;
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
    invalidate();
}

void Sprite::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

QVariant Sprite::itemChange(GraphicsItemChange change, const QVariant &value)
{
    switch (change) {
    case ItemEnabledHasChanged:
        invalidate();
        setAcceptedMouseButtons(isEnabled() ? buttons : Qt::NoButton);
        break;
    case ItemSceneHasChanged:
        filterThroughParent();
        break;
    case ItemVisibleHasChanged:
        if (!value.toBool()) {
            flags &= ~Hovered;
            invalidate();
        }
        break;
    default:
        break;
    }
    return QGraphicsItem::itemChange(change, value);
}

void Sprite::filterThroughParent()
{
    QGraphicsItem *parent = parentItem();
    if (parent && scene() && parent->scene() == scene())
        installSceneEventFilter(parent);
}

ActionSprite::ActionSprite(QGraphicsItem *parent)
    : Sprite(parent, false)
{}

void ActionSprite::setAction(QAction *value)
{
    action = value;
    icon = action ? action->icon() : QIcon();
    invalidate();
    setEnabled(action && action->isEnabled() && (!parentItem() || parentItem()->isEnabled()));
    invalidate();
    setToolTip(action ? action->toolTip() : QString());
}

void ActionSprite::onClicked()
{
    if (action && action->isEnabled())
        action->activate(QAction::Trigger);
}

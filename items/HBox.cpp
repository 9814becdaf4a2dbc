#include "items/HBox.h"

#include "items/AlphaIconEngine.h"

#include <QApplication>
#include <QGraphicsLayout>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsWidget>

#include <algorithm>
#include <cmath>

namespace {

int nearest(qreal v)
{
    return int(std::floor(v + 0.5));
}

// The width the policy gives the first item ending at p, bounded by the item's own limits.
qreal firstWidth(const QGraphicsLayoutItem *item, int p)
{
    qreal width = p;
    const QSizePolicy::Policy policy = item->sizePolicy().horizontalPolicy();
    if (policy == QSizePolicy::Fixed)
        width = item->preferredWidth();
    else if (policy == QSizePolicy::Preferred)
        width = std::min(qreal(p), item->preferredWidth());
    return std::max(std::min(width, item->maximumWidth()), item->minimumWidth());
}

} // namespace

HBox::HBox(qreal factor, bool resizable, QGraphicsItem *parent)
    : QGraphicsItem(parent)
    , QGraphicsLayoutItem(nullptr, false)
    , handle(this, false)
    , factor(factor)
    , resizable(resizable)
{
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
    setGraphicsItem(this);
    if (resizable)
        handle.setCursor(Qt::SizeHorCursor);
    // A box made inside a scene gets no scene change of its own.
    if (scene())
        setUpHandle();
}

HBox::~HBox()
{
    // Nested layouts have no item for the parent to delete.
    for (QGraphicsLayoutItem *item : {firstItem, secondItem}) {
        if (item && !item->graphicsItem())
            delete item;
    }
}

void HBox::setFirstItem(QGraphicsLayoutItem *item)
{
    if (!item)
        return;
    firstItem = item;
    if (item->graphicsItem())
        item->graphicsItem()->setParentItem(this);
    updateGeometry();
}

void HBox::setSecondItem(QGraphicsLayoutItem *item)
{
    if (!item)
        return;
    secondItem = item;
    if (item->graphicsItem())
        item->graphicsItem()->setParentItem(this);
    updateGeometry();
}

void HBox::relayout()
{
    setGeometry(geometry());
}

QRectF HBox::boundingRect() const
{
    const QRectF g = geometry();
    return QRectF(0, 0, g.width(), g.height());
}

void HBox::updateGeometry()
{
    QGraphicsLayoutItem::updateGeometry();
    QGraphicsWidget *widget = parentWidget();
    if (widget && widget->layout()) {
        widget->layout()->updateGeometry();
        widget->layout()->activate();
    }
}

QSizeF HBox::sizeHint(Qt::SizeHint which, const QSizeF &) const
{
    qreal w = 0;
    qreal h = 0;
    if (which == Qt::MinimumSize || which == Qt::PreferredSize || which == Qt::MaximumSize) {
        const bool symmetric = !resizable && factor == 0.5;
        const qreal w1 = firstItem ? firstItem->effectiveSizeHint(which).width() : 0;
        const qreal h1 = firstItem ? firstItem->effectiveSizeHint(which).height() : 0;
        float w2 = 0;
        if (secondItem) {
            const QSizeF second = secondItem->effectiveSizeHint(which);
            w2 = float(second.width());
            h = int(std::max(second.height(), h1));
        } else {
            h = int(h1);
        }
        w = symmetric ? 2 * std::max(w1, qreal(w2)) : w1 + w2;
    }
    return QSizeF(int(w) + handle.iconSize().width(), h == 0 ? -1 : h);
}

void HBox::setGeometry(const QRectF &rect)
{
    const int x = nearest(rect.x());
    const int y = nearest(rect.y());
    const int w = nearest(rect.width());
    const int h = nearest(rect.height());
    setPos(x, y);
    handle.setSize(QSize(handle.iconSize().width(), h));
    const int handleWidth = handle.iconSize().width();

    const int split = factor <= -1 ? w - tailWidth : int(w * factor);
    tailWidth = w - split;
    const int minX = firstItem ? int(firstItem->minimumWidth()) : 0;
    const int maxX = secondItem ? int(w - handleWidth - secondItem->minimumWidth()) : w - handleWidth;
    // The first item's minimum wins when the bounds cross.
    const int p = std::max(std::min(split, maxX), minX);
    handle.setPos(p, 0);

    auto height = [this](const QGraphicsLayoutItem *item) {
        return std::max(std::min(item->preferredHeight(), maximumHeight()), minimumHeight());
    };
    if (firstItem) {
        const qreal width = firstWidth(firstItem, p);
        firstItem->setGeometry(QRectF(p - width, 0, width, height(firstItem)));
    }
    if (secondItem) {
        const qreal width = std::max(std::min(qreal(w - (handleWidth + p)), secondItem->maximumWidth()),
                                     secondItem->minimumWidth());
        secondItem->setGeometry(QRectF(p + handleWidth, 0, width, height(secondItem)));
    }
    QGraphicsLayoutItem::setGeometry(QRectF(x, y, w, h));
}

bool HBox::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    // Only a resizable box drags; the handle filters through every box, its parent.
    if (watched != &handle || !resizable || !handle.isEnabled())
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneMousePress:
        pressX = int(static_cast<QGraphicsSceneMouseEvent *>(event)->pos().x());
        break;
    case QEvent::GraphicsSceneMouseMove: {
        // Before the first layout the width is 0: nothing to split.
        const qreal width = geometry().width();
        if (width <= 0)
            break;
        const QPointF pos = mapFromScene(static_cast<QGraphicsSceneMouseEvent *>(event)->scenePos());
        factor = (pos.x() - pressX) / width;
        relayout();
        break;
    }
    case QEvent::GraphicsSceneMouseDoubleClick:
        tailWidth = secondItem ? int(secondItem->preferredWidth()) : handle.iconSize().width();
        factor = -1;
        relayout();
        break;
    default:
        break;
    }
    return false;
}

QVariant HBox::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemSceneHasChanged)
        setUpHandle();
    return QGraphicsItem::itemChange(change, value);
}

void HBox::setUpHandle()
{
    if (resizable) {
        const QGraphicsWidget *widget = parentWidget();
        const QPalette palette = widget ? widget->palette() : QApplication::palette();
        handle.icon = QIcon(AlphaIconEngine::fromPath(":/alphas/split.png", palette.color(QPalette::Window)));
        handle.invalidate();
        if (scene())
            handle.installSceneEventFilter(this);
    }
    handle.setSize(QSize(resizable ? 10 : 5, int(geometry().height())));
}

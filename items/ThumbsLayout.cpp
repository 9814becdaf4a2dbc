// The strip's layout and sizing, hit testing, hover feedback, the mirror's arrow badge and the
// tooltips.
#include "items/ThumbsItem.h"

#include "items/FadeAnimation.h"
#include "items/Thumb.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"
#include "view/ISimpleProvider.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPixmapCache>

#include <algorithm>

namespace {

constexpr int resizeDelayMs = 200;
const QString arrowKey = QStringLiteral("arrBackSmall");
const QString mirroredArrowKey = QStringLiteral("arrBackSmallmirr");

} // namespace

QRectF ThumbsItem::boundingRect() const
{
    return QRectF(0, 0, itemSize.width(), itemSize.height());
}

int ThumbsItem::cellWidth() const
{
    return cells.isEmpty() ? 0 : int(cells.first()->boundingRect().width());
}

void ThumbsItem::layoutThumbs()
{
    std::fill(visibleThumbs.begin(), visibleThumbs.end(), nullptr);
    std::fill(aheadThumbs.begin(), aheadThumbs.end(), nullptr);
    visibleCount = 0;
    aheadCount = 0;
    clearHover();

    const int h = itemSize.height() - 1;
    int w = 0;
    if (!cells.isEmpty()) {
        cells.first()->setSize(h);
        w = int(cells.first()->boundingRect().width());
    }
    const QVector<Thumb *> order = cells;
    for (int i = 0; i < order.size(); ++i) {
        Thumb *cell = order.at(i);
        const int x = scroll + i * w;
        cell->setSize(h);
        if (!buffersStale)
            classify(cell, x, w);
        cell->setPos(x, 0);
        if (cell == currentCell) {
            mirrorCell->setSize(h);
            updateMirror();
        }
    }

    const int old = contentWidth;
    const int W = itemSize.width();
    contentWidth = order.size() * w;
    if (old != contentWidth) {
        if (!order.isEmpty())
            emit scrollRangeChanged(int(W * 0.25), int(W * 0.75 - contentWidth));
        emit visibleRatioChanged(double(W) / contentWidth);
    }
    update();
}

void ThumbsItem::sizeChanged(const QSize &oldSize, const QSize &newSize)
{
    prepareGeometryChange();
    updateDropIndicator();
    if (cells.isEmpty())
        return;
    if (oldSize.width() != newSize.width()) {
        buffersStale = true;
        if (currentCell)
            updateMirror();
    }
    if (oldSize.height() != newSize.height()) {
        buffersStale = true;
        const int oldWidth = int(cells.first()->boundingRect().width());
        cells.first()->setSize(newSize.height() - 1);
        const int newWidth = int(cells.first()->boundingRect().width());
        // The cell that was at the middle stays there, its offset scaled with the cell width.
        scroll =
            int(anchorIndex * newWidth + oldSize.width() / 2 + (qreal(newWidth) / oldWidth) * anchorOffset);
        layoutThumbs();
        emit scrollChanged(scroll);
    }
    resizeTimer.start(resizeDelayMs, this);
    emit scrollRangeChanged(int(newSize.width() * 0.25), int(newSize.width() * 0.75 - contentWidth));
    emit visibleRatioChanged(qreal(newSize.width()) / contentWidth);
}

void ThumbsItem::saveScrollAnchor()
{
    const int half = itemSize.width() / 2;
    const int w = cellWidth();
    const int n = cells.size();
    if (n == 0) {
        anchorIndex = 0;
        anchorOffset = 0;
    } else if (scroll + contentWidth <= half) {
        anchorIndex = 1 - n;
        anchorOffset = -w;
    } else if (scroll >= half) {
        anchorIndex = 0;
        anchorOffset = 0;
    } else {
        anchorIndex = (scroll - half) / w;
        anchorOffset = cells.at(-anchorIndex)->x() - half;
    }
}

Thumb *ThumbsItem::thumbAt(const QPointF &pos)
{
    if (buffersStale) {
        resizeBuffers();
        layoutThumbs();
    }
    if (mirrorShown() && mirrorCell->contains(mirrorCell->mapFromParent(pos)))
        return mirrorCell;
    for (int i = 0; i < visibleCount; ++i) {
        Thumb *cell = visibleThumbs.at(i);
        if (cell->contains(cell->mapFromParent(pos)))
            return cell;
    }
    return nullptr;
}

bool ThumbsItem::isOnCurrentRim(const QPointF &pos) const
{
    if (!currentCell)
        return false;
    const QPointF p = currentCell->mapFromParent(pos);
    QRectF inner = currentCell->innerRect();
    inner.setSize(inner.size() - QSizeF(1, 1));
    return !inner.contains(p) && currentCell->contains(p);
}

void ThumbsItem::clearHover()
{
    if (hoveredCell) {
        hoveredCell->hovered = false;
        hoveredCell->update();
    }
    hoveredCell = nullptr;
    if (mirrorCell->hovered) {
        mirrorCell->hovered = false;
        mirrorCell->update();
        // The arrow badge goes with the mirror's hover.
        update();
    }
}

void ThumbsItem::setViewCursor(Qt::CursorShape shape)
{
    QGraphicsView *view = viewOfItem(this);
    if (view && view->cursor().shape() != shape)
        view->setCursor(shape);
}

void ThumbsItem::unsetViewCursor()
{
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
}

void ThumbsItem::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    clearHover();
    const QPointF p = event->pos();
    if (mirrorShown() && mirrorCell->contains(mirrorCell->mapFromParent(p))) {
        mirrorCell->hovered = true;
        mirrorCell->update();
        update();
        unsetViewCursor();
        return;
    }
    // The rim of the current cell invites drag-selection.
    if (isOnCurrentRim(p))
        setViewCursor(Qt::SizeHorCursor);
    else
        unsetViewCursor();
    if (Thumb *cell = thumbAt(p)) {
        hoveredCell = cell;
        cell->hovered = true;
        cell->update();
    }
}

void ThumbsItem::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    clearHover();
    unsetViewCursor();
}

QPixmap ThumbsItem::arrowPixmap(bool mirrored) const
{
    QPixmap plain;
    if (!QPixmapCache::find(arrowKey, &plain)) {
        const QImage mask(QStringLiteral(":/alphas/arrBackSmall.png"));
        QImage tinted(mask.size(), QImage::Format_ARGB32_Premultiplied);
        tinted.fill(Thumb::hostPalette(this).color(QPalette::Window));
        tinted.setAlphaChannel(mask.convertToFormat(QImage::Format_Alpha8));
        plain = QPixmap::fromImage(tinted);
        QPixmapCache::insert(arrowKey, plain);
    }
    if (!mirrored)
        return plain;
    QPixmap flipped;
    if (!QPixmapCache::find(mirroredArrowKey, &flipped)) {
        flipped = plain.transformed(QTransform::fromScale(-1, 1), Qt::FastTransformation);
        QPixmapCache::insert(mirroredArrowKey, flipped);
    }
    return flipped;
}

void ThumbsItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // The cells paint themselves; the strip draws the badge of a hovered pinned mirror.
    if (!mirrorShown() || !mirrorCell->hovered)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Thumb::hostPalette(this).brush(QPalette::Button));
    const QRectF bounds = mirrorCell->boundingRect();
    const int mw = int(bounds.width());
    const int mh = int(bounds.height());
    const int mx = int(mirrorCell->x());
    const int cx = mw / 2 + mx;
    const int cy = mh / 2;
    painter->drawEllipse(QRect(cx - 7, cy - 7, 14, 14));
    // At the right edge the arrow points the other way.
    const QPixmap arrow = arrowPixmap(mx > 0);
    painter->drawPixmap(cx - arrow.width() / 2, mh / 2 - arrow.height() / 2, arrow);
}

void ThumbsItem::toolTipEvent(ToolTipEvent *event)
{
    const QPoint p = event->pos();
    // At least 3 units below the strip.
    const QPointF anchor(p.x(), std::max(p.y() + 21.0, itemSize.height() + 3.0));
    QPoint global = event->globalPos() + (anchor - QPointF(p)).toPoint();
    if (QGraphicsView *view = viewOfItem(this))
        global = view->viewport()->mapToGlobal(view->mapFromScene(mapToScene(anchor)));

    Thumb *cell = thumbAt(p);
    if (cell && (cell == currentCell || cell == mirrorCell)) {
        QString name = cell->name.toHtmlEscaped();
        if (cell->imageWidth >= 1 && cell->imageHeight >= 1)
            name += QStringLiteral(" (%1x%2)").arg(cell->imageWidth).arg(cell->imageHeight);
        QString text =
            QStringLiteral("%1<br>Image %2 of %3")
                .arg(name, QString::number(provider->currentIndex() + 1), QString::number(provider->count()));
        if (cell == mirrorCell)
            text.prepend(QStringLiteral("<i>Scroll to </i>"));
        ToolTipWidget::showText(text, global);
    } else if (cell) {
        ToolTipWidget::showText(cell->toolTipAt(cell->mapFromParent(p)), global);
    } else {
        ToolTipWidget::hideLater();
    }
    event->accept();
}

QVariant ThumbsItem::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged && value.toBool())
        requestThumbs();
    else if (change == ItemEnabledHasChanged)
        setAcceptedMouseButtons(value.toBool() ? Qt::LeftButton : Qt::NoButton);
    return QGraphicsObject::itemChange(change, value);
}

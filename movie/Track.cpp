#include "movie/Track.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cmath>

namespace {

// A cell texture w wide: filled but for its right column, which separates the cells.
QBrush cellBrush(uint w, uint h, const QColor &colour)
{
    QPixmap pixmap{int(w), int(h)};
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawRect(0, 0, int(w) - 1, int(h));
    painter.end();
    QBrush brush;
    brush.setTexture(pixmap);
    return brush;
}

} // namespace

Track::Track(QGraphicsItem *parent, const QPalette &palette)
    : QGraphicsItem(parent)
    , palette(palette)
{
    const QColor window = palette.window().color();
    QColor loaded = window.darker(135);
    loaded.setAlphaF(0.8);
    for (uint w = minTextureWidth; w <= maxCellWidth; ++w) {
        const int i = int(w - minTextureWidth);
        playedBrushes[i] = cellBrush(w, cellHeight, window);
        highlightBrushes[i] = cellBrush(w, cellHeight, window.lighter(135));
        loadedBrushes[i] = cellBrush(w, cellHeight, loaded);
    }
    setFlag(ItemSendsGeometryChanges, false);
    setFlag(ItemUsesExtendedStyleOption, false);
    setCacheMode(DeviceCoordinateCache);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
}

QRectF Track::boundingRect() const
{
    return QRectF(0, 0, width, height);
}

void Track::setSize(qreal w, qreal h)
{
    if (w == width && h == height)
        return;
    prepareGeometryChange();
    width = w;
    height = h;
}

void Track::fitCells(qreal a, uint &k, uint &c) const
{
    k = 1;
    c = maxCellWidth;
    for (;;) {
        const uint q = count / k;
        if (q * c <= a)
            return;
        --c;
        if (c <= minCellWidth && a < q * c) {
            ++k;
            c = maxCellWidth;
        }
    }
}

void Track::layoutCells()
{
    if (count == 0 || width == 0)
        return;
    const qreal a = width - 2 * maxCellWidth;
    uint k = framesPerCell;
    uint c = cellWidth;
    if (a > 0)
        fitCells(a, k, c);
    const uint q = count / k;
    framesPerCell = k;
    cellWidth = c;
    remainder = count - q * k;

    uint zc = maxCellWidth;
    while ((k + remainder) * zc > a && zc > 2)
        --zc;
    zoomCellWidth = a < 0 ? 2 : zc;

    const int h = int(height);
    int mainTop = 0, mainBottom = h - 1, zoomBottom = int(height / 2) - 1;
    if (k > 1) {
        mainTop = h / 2;
        mainBottom = 2 * (h / 2) - 1;
        zoomBottom = h / 2 - 1;
    }
    const QRect oldMain = mainRect;
    mainRect = QRect(QPoint(int(maxCellWidth), mainTop), QPoint(int(maxCellWidth + q * c) - 1, mainBottom));
    zoomRect = QRect(QPoint(zoomRect.left(), 0), QPoint(zoomRect.right(), zoomBottom));
    placeZoom();
    if (mainRect != oldMain && needLayout)
        needLayout();
    update();
}

qreal Track::widthFor(qreal available) const
{
    const qreal a = available - 2 * maxCellWidth;
    if (count == 0 || a <= 0)
        return 2 * maxCellWidth;
    uint k = 1, c = maxCellWidth;
    fitCells(a, k, c);
    return qMax<qreal>(2 * maxCellWidth + (count / k) * c, 2 * (k + count % k));
}

void Track::setCurrent(uint n)
{
    if (!isComplete())
        return;
    uint f = qMin(n, ready);
    if (f == 0)
        f = 1;
    if (f == current)
        return;
    current = f;
    placeZoom();
    if (currentChanged)
        currentChanged(f);
}

uint Track::groupSize() const
{
    if (!isComplete())
        return 0;
    const uint k = framesPerCell;
    const uint p = shownPos();
    const uint g = p / k;
    if (g == count)
        return 0;
    if (g + 1 == count / k)
        return k + remainder;
    if (g == count / k)
        return count - p;
    return k;
}

uint Track::frameAt(qreal x) const
{
    const uint k = framesPerCell;
    const int left = mainRect.left();
    const int right = mainRect.right();
    if (x <= left)
        return k == 1 ? 1 : 0;
    if (x > right || right <= left)
        return count;
    const uint e = uint(std::ceil(qreal(count / k) * (x - left) / (right - left)));
    return k == 1 ? e : k * (e - 1);
}

uint Track::zoomOffsetAt(qreal x) const
{
    const int left = zoomRect.left();
    const int right = zoomRect.right();
    if (x <= left)
        return 1;
    if (x > right || right <= left)
        return groupSize();
    return uint(std::ceil(groupSize() * (x - left) / (right - left)));
}

void Track::placeZoom()
{
    const uint k = framesPerCell;
    const int c = int(cellWidth);
    const int w = int(groupSize() * zoomCellWidth);
    int left = mainRect.left() + c / 2 + int(shownPos() / k) * c - w / 2;
    int right = left + w - 1;
    if (right > mainRect.right()) {
        left -= right - mainRect.right();
        right = mainRect.right();
    }
    if (left < mainRect.left()) {
        right += mainRect.left() - left;
        left = mainRect.left();
    }
    zoomRect = QRect(QPoint(left, zoomRect.top()), QPoint(right, zoomRect.bottom()));
    update();
}

void Track::updateHover(QPoint pt)
{
    if (!isComplete())
        return;
    const uint k = framesPerCell;
    const int margin = int(maxCellWidth);
    const uint oldPos = hoverPos;
    const uint oldOffset = zoomOffset;
    const bool oldTracking = tracking;
    if (mainRect.adjusted(-margin, 0, margin, 0).contains(pt)) {
        tracking = true;
        hoverPos = frameAt(pt.x());
    }
    if (k > 1) {
        if (zoomRect.adjusted(-margin, 0, margin, 0).contains(pt)) {
            tracking = true;
            zoomOffset = zoomOffsetAt(pt.x());
        } else {
            zoomOffset = 0;
        }
    }
    if (hoverPos != oldPos || zoomOffset != oldOffset || tracking != oldTracking) {
        const int c = int(cellWidth);
        if (k == 1) {
            update();
            if (tracking)
                onHoverFrame(hoverPos, mainRect.left() + c * int(hoverPos) - c / 2);
        } else {
            placeZoom();
            if (tracking) {
                const uint o = zoomOffset ? zoomOffset : 1;
                const int zc = int(zoomCellWidth);
                onHoverFrame(qMin(count, hoverPos + o), zoomRect.left() + zc * int(o) - zc / 2);
            }
        }
    }
    lastHoverPos = pt;
}

void Track::paintMark(QPainter *painter, int x, int y0, uint w) const
{
    painter->fillRect(QRect(QPoint(x - 1, y0 - 1), QPoint(x + int(w) - 1, y0 + int(cellHeight))),
                      palette.window().color().darker(135));
    painter->fillRect(QRect(x, y0, int(w), int(cellHeight)), highlightBrushes[w - minTextureWidth]);
}

void Track::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (ready == 0)
        return;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const uint k = framesPerCell;
    const uint c = cellWidth;
    const int h = int(cellHeight);
    const uint p = shownPos();

    painter->save();
    painter->translate(mainRect.topLeft());
    const int y0 = k == 1 ? 6 : 0;
    painter->fillRect(QRect(0, y0, int(ready / k * c), h), loadedBrushes[c - minTextureWidth]);
    if (isComplete()) {
        painter->fillRect(QRect(0, y0, int(current / k * c), h), playedBrushes[c - minTextureWidth]);
        if (hovered) {
            const int cell = k == 1 ? int(p) - 1 : int(qMin(count / k - 1, p / k));
            if (cell >= 0)
                paintMark(painter, cell * int(c), y0, c);
        }
    }
    painter->restore();

    if (!isComplete() || k == 1 || !hovered || zoomRect.isEmpty())
        return;
    painter->translate(zoomRect.topLeft());
    const uint zc = zoomCellWidth;
    const int y = zoomRect.height() / 2 - h / 2;
    painter->fillRect(QRect(0, y, zoomRect.width(), h), loadedBrushes[zc - minTextureWidth]);
    const uint n = groupSize();
    const uint s = p / k * k;
    const uint played = s >= current ? 0 : qMin(current - s, n);
    painter->fillRect(QRect(0, y, int(played * zc), h), playedBrushes[zc - minTextureWidth]);
    if (zoomOffset != 0)
        paintMark(painter, int((zoomOffset - 1) * zc), y, zc);
    else if (s < current && current - s <= n)
        painter->fillRect(QRect(int((current - s - 1) * zc), y, int(zc), h),
                          highlightBrushes[zc - minTextureWidth]);
}

void Track::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
}

void Track::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    if (!hovered) {
        hovered = true;
        update();
    }
    QPoint pt = event->pos().toPoint();
    if (pt.y() < 0)
        pt = lastHoverPos;
    updateHover(pt);
}

void Track::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    updateHover(event->pos().toPoint());
}

void Track::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    if (tracking) {
        zoomOffset = 0;
        tracking = false;
        hoverPos = current;
        placeZoom();
        update();
        onLeave();
    }
    if (hovered) {
        hovered = false;
        update();
    }
}

void Track::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // No scrubbing while frames load.
    if (!isComplete()) {
        event->ignore();
        return;
    }
    pressed = true;
    if (scrubStarted)
        scrubStarted();
    const uint target =
        framesPerCell == 1 || zoomOffset != 0 ? hoverPos + zoomOffset : frameAt(event->pos().x()) + 1;
    setCurrent(target);
    onPress();
}

void Track::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (!pressed || !isComplete())
        return;
    const QPointF pos = event->pos();
    const qreal margin = maxCellWidth;
    if (framesPerCell == 1 || pos.y() > mainRect.top()) {
        hoverPos = frameAt(pos.x());
        if (framesPerCell > 1)
            zoomOffset = 1;
    } else if (pos.x() > zoomRect.left() - margin && pos.x() < zoomRect.right() + margin &&
               pos.y() < zoomRect.bottom()) {
        zoomOffset = zoomOffsetAt(pos.x());
    }
    setCurrent(hoverPos + zoomOffset);
}

void Track::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    if (pressed && scrubFinished)
        scrubFinished();
    pressed = false;
}

void Track::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
}

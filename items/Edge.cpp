#include "items/Edge.h"

#include "app/GestureEvents.h"
#include "items/AlphaIconEngine.h"
#include "items/EdgePanel.h"
#include "items/ToolTipEvent.h"

#include <QApplication>
#include <QDateTime>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QPropertyAnimation>

#include <algorithm>
#include <cmath>

namespace {

const char *const glowMask = ":/alphas/glow.png"; // 17 x 13: two 8-pixel caps and a middle column

// A handler's answer for a position, or the position itself; taken in single precision.
double mapped(const std::function<double(double)> &handler, double p)
{
    return double(float(handler ? handler(p) : p));
}

} // namespace

Edge::Edge(Qt::Alignment edge, EdgePanel *panel)
    : QGraphicsItem(panel)
    , panel(panel)
    , glowAnimation(new FnAnimation<qreal>)
    , rewindAnimation(new FnAnimation<qreal>)
    , alignment(edge)
{
    glowAnimation->setStartValue(0.0);
    glowAnimation->setEndValue(1.0);
    glowAnimation->valueSink = Fn<void(qreal)>::bind<&Edge::onGlowValue>(this);
    rewindAnimation->setStartValue(1.0);
    rewindAnimation->setEndValue(0.0);
    rewindAnimation->valueSink = Fn<void(qreal)>::bind<&Edge::onRewindValue>(this);
    QObject::connect(rewindAnimation, &QAbstractAnimation::stateChanged, rewindAnimation,
                     [this](QAbstractAnimation::State newState, QAbstractAnimation::State oldState) {
                         if (oldState != QAbstractAnimation::Running ||
                             newState != QAbstractAnimation::Stopped)
                             return;
                         position = pendingPosition;
                         placeGrip();
                     });
    for (int i = 0; i < 3; ++i)
        glowPieces[i] = QPainter::PixmapFragment::create(QPointF(), QRectF());
    setCacheMode(ItemCoordinateCache);
    setAcceptHoverEvents(true);
    setFlag(ItemUsesExtendedStyleOption, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptDrops(true);
    inactive = true;
}

Edge::~Edge()
{
    // A running animation reports its stop while it is deleted; the handle is half gone then.
    QObject::disconnect(rewindAnimation, nullptr, nullptr, nullptr);
    delete glowAnimation;
    delete rewindAnimation;
}

void Edge::setColor(const QColor &c)
{
    if (c == color)
        return;
    color = c;
    const QImage mask = AlphaIconEngine::maskImage(QString::fromLatin1(glowMask));
    if (mask.isNull()) {
        glowPixmap = QPixmap();
        update();
        return;
    }
    QColor tint;
    if (c.hslSaturation() < 10)
        tint = QColor::fromHsv(c.hsvHue(), c.hslSaturation(), std::max(c.value() - 20, 0), 255);
    else
        tint = QColor::fromHsv(std::max(c.hsvHue() - 3, 0), 255, 255, 255);
    QImage image(mask.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(tint);
    // The mask's alpha equals its grey level.
    QPainter p(&image);
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.drawImage(0, 0, mask.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    p.end();
    glowPixmap = QPixmap::fromImage(image);
    const qreal h = glowPixmap.height();
    glowPieces[0] = QPainter::PixmapFragment::create(QPointF(), QRectF(0, 0, 8, h));
    glowPieces[1] = QPainter::PixmapFragment::create(QPointF(), QRectF(8, 0, 1, h));
    glowPieces[2] = QPainter::PixmapFragment::create(QPointF(), QRectF(9, 0, 8, h));
    update();
}

void Edge::placeGrip()
{
    placeGripAt(grip, position);
    update();
}

void Edge::setPosition(double p)
{
    // The window's index / (count - 1) is NaN or infinite while a folder shrinks to one image.
    if (!std::isfinite(p) || std::fabs(position - p) <= 0.001)
        return;
    if (animated) {
        const bool running = rewindAnimation->state() == QAbstractAnimation::Running;
        const double current = running ? pendingPosition : position;
        if (qFuzzyCompare(current, 1.0) && p == 0.0) {
            rewindAnimation->setDuration(rewindDuration());
            rewindAnimation->setDirection(QAbstractAnimation::Forward);
            rewindAnimation->start();
        } else if (current == 0.0 && qFuzzyCompare(p, 1.0)) {
            rewindAnimation->setDuration(rewindDuration());
            rewindAnimation->setDirection(QAbstractAnimation::Backward);
            rewindAnimation->start();
        }
        if (rewindAnimation->state() == QAbstractAnimation::Running) {
            pendingPosition = p;
            return;
        }
    }
    position = p;
    placeGrip();
}

QPointF Edge::gripCenterInScene() const
{
    return mapToScene(QPointF(grip.center()));
}

QPointF Edge::gripCenterAt(double p) const
{
    QRect copy = grip;
    copy.moveTop(int(trackStart.y()));
    placeGripAt(copy, p);
    return mapToScene(QPointF(copy.center()));
}

void Edge::resize(qreal width, qreal height)
{
    prepareGeometryChange();
    size = QSizeF(width, height);
    grip.setBottom(int(height) + grip.top() - 1);
    update();
}

void Edge::setTrack(const QPointF &start, const QPointF &end)
{
    bool moved = false;
    if ((start - trackStart).manhattanLength() > 1e-12) {
        trackStart = start;
        moved = true;
    }
    if ((end - trackEnd).manhattanLength() > 1e-12) {
        trackEnd = end;
        moved = true;
    }
    if (moved)
        placeGrip();
}

bool Edge::setActive(bool value)
{
    if (inactive != value)
        return false;
    inactive = !value;
    update();
    return true;
}

void Edge::setToolTipText(const QString &text)
{
    toolTipText = text;
    setToolTip(text);
}

bool Edge::isRewinding() const
{
    return rewindAnimation->state() == QAbstractAnimation::Running;
}

int Edge::rewindDuration() const
{
    return int((size.width() - 640) / 1040 * 850 + 650);
}

QRectF Edge::boundingRect() const
{
    return QRectF(QPointF(0, 0), size);
}

void Edge::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const qreal x1 = trackStart.x(), y1 = trackStart.y();
    const qreal x2 = trackEnd.x(), y2 = trackEnd.y();
    const bool open = panel->isExpanded();
    if (!open) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(0, 0, 0, 45));
        if (isTop())
            painter->drawRect(QRectF(QPointF(x1, 0), QPointF(x2, y2)));
        else if (alignment == Qt::AlignLeft)
            painter->drawRect(QRectF(QPointF(0, y1), QPointF(x2, y2)));
        else
            painter->drawRect(QRectF(QPointF(x1, y1), QPointF(size.width(), y2)));
    }

    const qreal glowOpacity = open ? 0.4 + 0.4 * glow : 0.6 * glow;
    if (isTop())
        setPieces(x1 - 3, x2 + 3, y1 - 1, false, glowOpacity);
    else
        setPieces(y1 - 3, y2 + 3, alignment == Qt::AlignLeft ? x1 + 1 : x1, true, glowOpacity);
    if (!glowPixmap.isNull())
        painter->drawPixmapFragments(glowPieces, 3, glowPixmap);

    qreal h, s, v;
    color.getHsvF(&h, &s, &v);
    const qreal glowS = s + glow * (qBound(0.0, 0.7 * s, 1.0) - s);
    QColor fill = QColor::fromHsvF(h, glowS, v, open ? 1.0 : 0.5 + 0.5 * glow);

    QRectF track;
    if (isTop())
        track = QRectF(QPointF(x1, y1 - 2), QPointF(x2, y2 + 1));
    else if (alignment == Qt::AlignLeft)
        track = QRectF(QPointF(x1 - 1, y1), QPointF(x2 + 2, y2));
    else
        track = QRectF(QPointF(x1 - 2, y1), QPointF(x2 + 1, y2));
    const qreal gripTop = int(y2 + 8);
    const QRectF gripShape(grip.left(), gripTop, grip.width(), 3);

    painter->setPen(Qt::NoPen);
    if (inactive) {
        painter->setBrush(fill);
        painter->drawRoundedRect(track, 1.5, 1.5);
        return;
    }
    const qreal entryOpacity = painter->opacity();
    setPieces(grip.left() - 3, grip.right() + 3, gripTop + 1, false, glowOpacity);
    if (!glowPixmap.isNull())
        painter->drawPixmapFragments(glowPieces, 3, glowPixmap);
    if (inTrack) {
        painter->setBrush(QColor(0, 0, 0, 100));
        painter->setPen(QPen(fill, 1.5, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter->drawRoundedRect(
            QRectF(markerX - grip.width() / 2 - 1, int(gripTop + 1.5) - 2.5, grip.width() + 4, 6), 2.5, 2.5);
    }
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    painter->setOpacity(entryOpacity);
    painter->drawRoundedRect(track, 1.5, 1.5);
    if (isRewinding()) {
        painter->setOpacity(1.0);
        painter->setBrush(QColor(0, 0, 0, 150));
        painter->drawRoundedRect(QRectF(grip.left() - 3, gripTop - 3, grip.width() + 7, 9), 3, 3);
        fill = QColor::fromHsvF(h, 0.7 * glowS, v, 1.0);
    } else {
        fill.setAlphaF(std::min(1.0, fill.alphaF() + 0.3));
    }
    painter->setBrush(fill);
    painter->drawRoundedRect(gripShape, 1.5, 1.5);
}

bool Edge::sceneEvent(QEvent *event)
{
    if (event->type() == ToolTipEvent::eventType()) {
        const QPoint pos = static_cast<ToolTipEvent *>(event)->pos();
        setToolTip(!inactive && inTrackBand(pos) ? QString() : toolTipText);
        return QGraphicsItem::sceneEvent(event);
    }
    if (event->type() == GestureScrollEvent::eventType()) {
        gestureEvent(static_cast<GestureScrollEvent *>(event));
        event->accept();
        return true;
    }
    return QGraphicsItem::sceneEvent(event);
}

void Edge::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    if (!acceptDrops()) {
        event->ignore();
        return;
    }
    // The scene's drag events come accepted; acceptProposedAction only sets the action.
    event->acceptProposedAction();
    event->accept();
    panel->openPanel();
}

void Edge::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    glowForward();
    if (isTop())
        setTopHeight(true);
}

void Edge::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    if (animationAtEnd(panel->peekAnimation))
        panel->peekTimer.start(50, panel);
    const bool wasInTrack = inTrack;
    if (!inTrackBand(event->pos())) {
        unsetViewCursor();
        if (inTrack) {
            if (panel->trackLeaveHandler)
                panel->trackLeaveHandler();
            inTrack = false;
        }
    } else {
        inTrack = true;
        setMarker(mapped(panel->trackHoverHandler, positionAt(event->pos())));
        const QPoint p = event->pos().toPoint();
        const bool onGrip =
            p.x() > grip.left() && p.x() < grip.right() && p.y() > grip.top() && p.y() < grip.bottom();
        if (onGrip)
            setViewCursor(Qt::SizeHorCursor);
        else
            unsetViewCursor();
    }
    if (wasInTrack != inTrack)
        update();
}

void Edge::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    unsetViewCursor();
    inTrack = false;
    if (panel->trackLeaveHandler)
        panel->trackLeaveHandler();
    glowBackward();
    if (isTop())
        setTopHeight(false);
    update();
}

void Edge::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    pressPos = event->pos();
    if (!inTrackBand(pressPos))
        return;
    pressed = true;
    position = mapped(panel->trackPressHandler, positionAt(pressPos));
    placeGrip();
    setViewCursor(Qt::SizeHorCursor);
}

void Edge::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (isTop()) {
        if (!pressed)
            return;
        if (!dragging) {
            if (std::fabs(event->pos().x() - pressPos.x()) <= QApplication::startDragDistance())
                return;
            dragging = true;
        }
    }
    setMarker(mapped(panel->trackDragHandler, positionAt(event->pos())));
}

void Edge::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    if (inactive || (!inTrackBand(pressPos) && !inTrackBand(event->pos())))
        toggle();
    else if (pressed && panel->trackReleaseHandler)
        panel->trackReleaseHandler(positionAt(event->pos()));
    unsetViewCursor();
    pressed = false;
    dragging = false;
}

void Edge::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
    if (!inTrackBand(event->pos()))
        return;
    inTrack = false;
    if (panel->trackLeaveHandler)
        panel->trackLeaveHandler();
    wheelSteps(event->delta());
}

QVariant Edge::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemEnabledHasChanged && !value.toBool()) {
        glowAnimation->setDirection(QAbstractAnimation::Backward);
        finishAnimation(glowAnimation);
    }
    return QGraphicsItem::itemChange(change, value);
}

bool Edge::inTrackBand(const QPointF &pos) const
{
    if (inactive)
        return false;
    return isTop() ? pos.y() >= trackStart.y() : pos.x() >= trackStart.x();
}

double Edge::positionAt(const QPointF &pos) const
{
    // Before the first layout both ends are at 0; a division there would give NaN.
    const double length = isTop() ? trackEnd.x() - trackStart.x() : trackEnd.y() - trackStart.y();
    if (!(length >= 1.0))
        return 0.0;
    return isTop() ? (pos.x() - trackStart.x()) / length : (pos.y() - trackStart.y()) / length;
}

int Edge::clampedCenter(double p) const
{
    const qreal x1 = trackStart.x(), x2 = trackEnd.x();
    const int c = int(x1 + float(p) * (x2 - x1));
    const int half = (grip.width() + 1) / 2;
    const int lo = int(x1 + half);
    const int hi = int(x2 - half);
    return std::min(hi, std::max(c, lo)) - 1;
}

void Edge::placeGripAt(QRect &rect, double p) const
{
    rect.moveTop(int(trackStart.y()));
    const int c = int(trackStart.x() + float(p) * (trackEnd.x() - trackStart.x()));
    if (c == (rect.left() + rect.right()) / 2)
        return;
    rect.moveCenter(QPoint(clampedCenter(p), (rect.top() + rect.bottom()) / 2));
}

void Edge::setMarker(double p)
{
    const int x = clampedCenter(p);
    if (x == markerX)
        return;
    markerX = x;
    update();
}

void Edge::setViewCursor(Qt::CursorShape shape)
{
    QGraphicsView *view = viewOfItem(this);
    if (view && view->cursor().shape() != shape)
        view->setCursor(shape);
}

void Edge::unsetViewCursor()
{
    if (QGraphicsView *view = viewOfItem(this))
        view->unsetCursor();
}

void Edge::glowForward()
{
    glowAnimation->setDirection(QAbstractAnimation::Forward);
    if (!animationAtEnd(glowAnimation))
        glowAnimation->start();
}

void Edge::glowBackward()
{
    glowAnimation->setDirection(QAbstractAnimation::Backward);
    if (!animationAtStart(glowAnimation))
        glowAnimation->start();
}

void Edge::setTopHeight(bool hovered)
{
    const int inset = panel->inset;
    resize(size.width(), panel->isExpanded() ? inset + 4 : inset + (hovered ? 24 : 17));
}

void Edge::toggle()
{
    panel->dwellTimer.stop();
    panel->dwellArmed = false;
    if (!panel->isExpanded() || panel->slideAnimation->state() == QAbstractAnimation::Running) {
        panel->flags &= ~EdgePanel::Transient;
        panel->open();
    } else {
        panel->close();
    }
}

void Edge::wheelSteps(int delta)
{
    for (int steps = wheel.add(delta, QDateTime::currentMSecsSinceEpoch()); steps != 0;
         steps += steps < 0 ? 1 : -1) {
        if (steps < 0)
            emit panel->next();
        else
            emit panel->prev();
    }
}

void Edge::gestureEvent(GestureScrollEvent *event)
{
    switch (event->state) {
    case GestureScrollEvent::ScrollBegin:
        pressPos = grip.center();
        if (inTrackBand(event->pos)) {
            pressed = true;
            position = mapped(panel->trackPressHandler, position);
            placeGrip();
            setViewCursor(Qt::SizeHorCursor);
        }
        break;
    case GestureScrollEvent::ScrollUpdate:
        if (pressed)
            setMarker(mapped(panel->trackDragHandler, positionAt(pressPos - event->offset)));
        break;
    case GestureScrollEvent::ScrollEnd:
    case GestureScrollEvent::InertiaEnd:
        if (pressed) {
            if (panel->trackReleaseHandler)
                panel->trackReleaseHandler(positionAt(pressPos - event->offset));
            pressed = false;
        }
        break;
    default:
        break;
    }
}

void Edge::setPieces(qreal start, qreal end, qreal at, bool vertical, qreal opacity)
{
    const qreal mid = (start + end) / 2;
    const qreal along[3] = {start, mid, end};
    for (int i = 0; i < 3; ++i) {
        QPainter::PixmapFragment &piece = glowPieces[i];
        piece.x = vertical ? at : along[i];
        piece.y = vertical ? along[i] : at;
        piece.scaleX = i == 1 ? end - start - 8 : 1;
        piece.scaleY = 1;
        piece.rotation = vertical ? 90 : 0;
        piece.opacity = opacity;
    }
}

void Edge::onGlowValue(qreal value)
{
    if (std::fabs(glow - value) <= 0.001)
        return;
    glow = value;
    update();
}

void Edge::onRewindValue(qreal value)
{
    position = value;
    placeGrip();
}

#include "items/Scroll.h"

#include "app/ResourcePng.h"
#include "items/AlphaIconEngine.h"
#include "items/Sprite.h"

#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>

namespace {

QPen windowPen(const QPalette &palette)
{
    return QPen(palette.brush(QPalette::Window), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

} // namespace

Scroll::Scroll(QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , grip(new Sprite(this, false))
    , scrollVisiblity(0.99)
    , visibilityAnimation(new QPropertyAnimation(this, "scrollVisiblity", this))
{
    grip->buttons = Qt::NoButton;
    grip->setAcceptedMouseButtons(Qt::NoButton);
    setScrollVisiblity(0);
    visibilityAnimation->setStartValue(1.0);
    visibilityAnimation->setEndValue(0.0);
    visibilityAnimation->setCurrentTime(visibilityAnimation->duration());
    setAcceptHoverEvents(true);
    setFlag(ItemUsesExtendedStyleOption, false);
    grabGesture(Qt::PinchGesture);
}

void Scroll::setScrollVisiblity(qreal v)
{
    if (v == scrollVisiblity)
        return;
    scrollVisiblity = v;
    update();
}

void Scroll::showBar()
{
    visibilityAnimation->setDirection(QAbstractAnimation::Backward);
    const bool resting = visibilityAnimation->state() == QAbstractAnimation::Stopped &&
                         visibilityAnimation->currentTime() == 0;
    if (!resting)
        visibilityAnimation->start();
}

void Scroll::hideBar()
{
    visibilityAnimation->setDirection(QAbstractAnimation::Forward);
    const bool resting = visibilityAnimation->state() == QAbstractAnimation::Stopped &&
                         visibilityAnimation->currentTime() == visibilityAnimation->duration();
    if (!resting)
        visibilityAnimation->start();
}

int Scroll::gripWidth() const
{
    return grip->iconSize().width();
}

int Scroll::trackStart() const
{
    return int(grip->x() + gripWidth());
}

int Scroll::trackEnd() const
{
    return int(barWidth - 3);
}

void Scroll::setRange(int newMin, int newMax)
{
    if (newMin == minimum && newMax == maximum)
        return;
    // The shown value stays; an empty range has no place for it, so the slider keeps its own.
    const qreal value = minimum + (maximum - minimum) * position;
    if (newMax != newMin)
        position = (value - newMin) / (newMax - newMin);
    minimum = newMin;
    maximum = newMax;
    updateSlider();
}

void Scroll::setValue(int val)
{
    if (val == int(minimum + (maximum - minimum) * position) || maximum == minimum)
        return;
    position = qreal(val - minimum) / (maximum - minimum);
    updateSlider();
}

void Scroll::setVisibleRatio(qreal val)
{
    if (val == visibleRatio)
        return;
    visibleRatio = val;
    updateSlider();
}

void Scroll::updateSlider()
{
    slider.setHeight(int(barHeight - 2 - 6));
    const int ts = trackStart();
    const int te = trackEnd();
    // An empty strip reports an endless ratio; more than the whole track shows nothing more.
    const qreal ratio = (!qIsFinite(visibleRatio) || visibleRatio > 1) ? 1 : visibleRatio;
    int sw = int((te - ts) * ratio);
    if (sw <= 9)
        sw = 10;
    const int left = int(ts + (te - sw - ts) * position);
    slider.setLeft(left);
    slider.setWidth(sw);
    update();
}

void Scroll::setBarHeight(qreal height)
{
    if (height == barHeight)
        return;
    prepareGeometryChange();
    barHeight = height;
    grip->setSize(QSize(grip->size.width(), int(height)));
    updateSlider();
}

void Scroll::setBarWidth(qreal width)
{
    if (width == barWidth)
        return;
    prepareGeometryChange();
    barWidth = width;
    updateSlider();
}

void Scroll::moveSliderTo(int x)
{
    const int ts = trackStart();
    const int te = trackEnd();
    const int sw = slider.right() - slider.left() + 1;
    int left = x - dragOffset;
    if (!(state & GrabbedSlider))
        left = qMax(ts, qMin(te - sw, left));
    if (te - ts <= sw)
        return;
    position = qreal(left - ts) / ((te - sw) - ts);
    slider.moveLeft(left);
    emit valueChanged(int(minimum + position * (maximum - minimum)));
    update();
}

void Scroll::applyPalette(const QPalette &p)
{
    palette = p;
    const QImage mask = ResourcePng::read(QStringLiteral(":/alphas/split.png"))
                            .transformed(QTransform().rotate(90, Qt::ZAxis), Qt::FastTransformation);
    grip->icon = QIcon(AlphaIconEngine::fromImage(mask, p.brush(QPalette::Window).color()));
    grip->invalidate();
    grip->setCursor(Qt::SizeVerCursor);
    grip->setPos(0, 2);
    // Before the first layout the bar has no height: the grip keeps its width until it gets one.
    grip->setSize(QSize(int(gripWidth() + barHeight - 2), qMax(0, int(barHeight - 2))));
    slider.moveTo(int(grip->x() + gripWidth()), 5);
    updateSlider();
}

QRectF Scroll::boundingRect() const
{
    return QRectF(0, 0, barWidth, barHeight);
}

bool Scroll::onGrip(const QPointF &pos) const
{
    return grip->shape().contains(grip->mapFromParent(pos));
}

void Scroll::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    const QRectF barRect(0, 2, barWidth, barHeight - 2);
    const QRectF gripRect(0, 2, gripWidth(), barHeight - 2);
    const QBrush button = palette.brush(QPalette::Button);
    const qreal baseOpacity = painter->opacity();
    if (scrollVisiblity <= 0) {
        painter->setBrush(button);
        painter->drawRoundedRect(gripRect, 4, 4);
        return;
    }
    if (scrollVisiblity == 1) {
        painter->setBrush(button);
        painter->drawRoundedRect(barRect, 4, 4);
    } else {
        painter->setBrush(button);
        painter->drawRoundedRect(gripRect, 4, 4);
        painter->setOpacity(baseOpacity * scrollVisiblity);
        QPainterPath bar;
        bar.addRoundedRect(barRect, 4, 4);
        QPainterPath gripPath;
        gripPath.addRoundedRect(gripRect, 4, 4);
        painter->fillPath(bar.subtracted(gripPath), button);
    }

    const qreal o = painter->opacity();
    const int ts = trackStart();
    const int te = trackEnd();
    const bool invitesJump = (state & TrackHovered) && !(state & (SliderHovered | Dragging));
    if (invitesJump) {
        painter->setBrush(Qt::NoBrush);
        painter->setPen(windowPen(palette));
        qreal mx = qMax<qreal>(ts, hoverX - 10);
        if (mx + 20 > te)
            mx = te - 21;
        painter->setOpacity(0.8 * o);
        painter->drawRoundedRect(QRectF(mx - 0.5, slider.top() - 0.5, 21, slider.height() + 1), 2, 2);
        painter->setOpacity(o);
    }

    // Cut at the track; not drawn at all outside it.
    if (!(ts >= slider.right() || te <= slider.left())) {
        const int l = qMax(slider.left(), ts);
        const int r = qMin(slider.right(), te - 1);
        painter->setOpacity((invitesJump ? 0.7 : 0.4) * o);
        painter->setPen(Qt::NoPen);
        painter->setBrush(palette.brush(QPalette::Window));
        painter->drawRoundedRect(QRectF(l, slider.top(), r - l + 1, slider.height()), 2, 2);
        painter->setPen(windowPen(palette));
        painter->setBrush(Qt::NoBrush);
        painter->setOpacity((state & (SliderHovered | Dragging)) ? 0.9 * o : 0);
        painter->drawRoundedRect(QRectF(l - 0.5, slider.top() - 0.5, r - l + 2, slider.height() + 1), 2, 2);
    }
    painter->setOpacity(baseOpacity);
}

void Scroll::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    if (scrollVisiblity == 0) {
        // Only the grip shows: elsewhere the press belongs to the items below.
        if (!onGrip(p))
            event->ignore();
        state &= ~(TrackHovered | Dragging);
        update();
        return;
    }
    // The header resizes the strip with the grip.
    if (onGrip(p))
        return;
    const qreal x = p.x();
    if (slider.left() < x && x < slider.right()) {
        state |= GrabbedSlider;
    } else {
        state &= ~GrabbedSlider;
        dragOffset = (slider.right() - slider.left() + 1) / 2;
        moveSliderTo(int(x));
    }
    dragOffset = int(x - slider.left());
    state |= Dragging;
    update();
}

void Scroll::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    if (grip->flags & Sprite::Pressed)
        return;
    moveSliderTo(int(event->pos().x()));
}

void Scroll::mouseReleaseEvent(QGraphicsSceneMouseEvent *)
{
    state &= ~Dragging;
    emit sliderReleased();
    update();
}

void Scroll::hoverAt(qreal x)
{
    if (scrollVisiblity == 0)
        return;
    const bool track = x > grip->x() + gripWidth();
    state = track ? (state | TrackHovered) : (state & ~TrackHovered);
    if (track) {
        const bool onSlider = slider.left() < x && x < slider.right();
        state = onSlider ? (state | SliderHovered) : (state & ~SliderHovered);
        hoverX = x;
    }
    update();
}

void Scroll::hoverEnterEvent(QGraphicsSceneHoverEvent *event)
{
    hoverAt(event->pos().x());
}

void Scroll::hoverMoveEvent(QGraphicsSceneHoverEvent *event)
{
    hoverAt(event->pos().x());
}

void Scroll::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    state &= ~(TrackHovered | SliderHovered);
    update();
}

QVariant Scroll::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemEnabledHasChanged)
        setAcceptedMouseButtons(value.toBool() ? Qt::LeftButton : Qt::NoButton);
    return QGraphicsObject::itemChange(change, value);
}

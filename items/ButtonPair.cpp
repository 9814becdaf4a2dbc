#include "items/ButtonPair.h"

#include "items/FadeAnimation.h"
#include "items/HBox.h"

#include <QAction>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QPainter>
#include <QTimerEvent>
#include <cmath>

namespace {

constexpr int fadeHold = 2000; // ms at full opacity over a faded panel

QSize firstSize(const QIcon &icon, QSize &cache)
{
    if (icon.isNull())
        return QSize(-1, -1);
    if (cache.width() <= 0 || cache.height() <= 0)
        cache = icon.availableSizes(QIcon::Normal, QIcon::Off).value(0, QSize(-1, -1));
    return cache;
}

bool isEnabledAction(const QAction *action)
{
    return action && action->isEnabled();
}

void trigger(QAction *action)
{
    if (isEnabledAction(action))
        action->activate(QAction::Trigger);
}

// Qt's path operations do not promise the order of the pieces: the one left of x is the main one.
QPolygonF pieceLeftOf(const QList<QPolygonF> &pieces, qreal x, bool left)
{
    for (const QPolygonF &piece : pieces) {
        if ((piece.boundingRect().center().x() < x) == left)
            return piece;
    }
    return QPolygonF();
}

} // namespace

ButtonPairBase::ButtonPairBase(QGraphicsItem *parent)
    : WidgetBase(parent)
    , fadeBack(new ToParentOpAnimation(this, this))
{}

ButtonPairBase::~ButtonPairBase() = default;

void ButtonPairBase::setAction(QAction *action)
{
    if (action == mainAction)
        return;
    mainAction = action;
    if (!action)
        return;
    addAction(action);
    if (!action->icon().isNull()) {
        icon = action->icon();
        iconSizeCache = QSize(-1, -1);
        updateGeometry();
        update();
    }
    if (!action->text().isNull())
        setText(action->text());
}

void ButtonPairBase::setSecondAction(QAction *action)
{
    if (action == secondAction)
        return;
    secondAction = action;
    if (!action)
        return;
    if (!action->icon().isNull()) {
        secondIcon = action->icon();
        secondIconSizeCache = QSize(-1, -1);
    }
    addAction(action);
}

void ButtonPairBase::setAltAction(QAction *action)
{
    if (action == altAction)
        return;
    altAction = action;
    if (action)
        addAction(action);
}

void ButtonPairBase::setIcon(const QIcon &value)
{
    icon = value;
    iconSizeCache = QSize(-1, -1);
    updateGeometry();
    update();
}

void ButtonPairBase::setSecondIcon(const QIcon &value)
{
    secondIcon = value;
    secondIconSizeCache = QSize(-1, -1);
}

void ButtonPairBase::setText(const QString &value)
{
    const QSizeF before = text.size();
    text.setText(value);
    text.prepare(QTransform(), font());
    const QSizeF after = text.size();
    if (!qFuzzyCompare(before.width() + 1, after.width() + 1) ||
        !qFuzzyCompare(before.height() + 1, after.height() + 1))
        updateGeometry();
    update();
}

void ButtonPairBase::showOverFade()
{
    if (qFuzzyCompare(effectiveOpacity(), 1.0))
        return;
    setFlag(ItemIgnoresParentOpacity, true);
    fadeTimer.start(fadeHold, this);
}

QSize ButtonPairBase::iconSize() const
{
    return firstSize(icon, iconSizeCache);
}

QSize ButtonPairBase::secondIconSize() const
{
    return firstSize(secondIcon, secondIconSizeCache);
}

bool ButtonPairBase::isMainEnabled() const
{
    return isEnabledAction(mainAction);
}

bool ButtonPairBase::isSecondEnabled() const
{
    return isEnabledAction(secondAction);
}

bool ButtonPairBase::isAltEnabled() const
{
    return isEnabledAction(altAction);
}

void ButtonPairBase::triggerMain()
{
    trigger(mainAction);
}

void ButtonPairBase::triggerSecond()
{
    trigger(secondAction);
}

void ButtonPairBase::triggerAlt()
{
    trigger(altAction);
}

bool ButtonPairBase::isOnMainPart(const QPointF &pos) const
{
    if (split < 0)
        return true;
    if (alignment == Qt::AlignLeft)
        return pos.x() < split;
    if (alignment == Qt::AlignRight)
        return pos.x() > split;
    return true;
}

void ButtonPairBase::updateHoverPart(QPointF pos)
{
    flags |= Hovered;
    if (isOnMainPart(pos)) {
        partFlags |= MainHovered;
        showMainToolTip();
    } else {
        partFlags &= ~MainHovered;
        showSecondToolTip();
    }
}

void ButtonPairBase::clearHoverPart()
{
    flags &= ~Hovered;
}

void ButtonPairBase::onMainClicked()
{
    triggerMain();
}

void ButtonPairBase::onSecondClicked()
{
    triggerSecond();
}

void ButtonPairBase::showMainToolTip()
{
    if (mainAction)
        setToolTip(mainAction->toolTip());
}

void ButtonPairBase::showSecondToolTip()
{
    if (secondAction)
        setToolTip(secondAction->toolTip());
}

void ButtonPairBase::onAltClicked()
{
    triggerAlt();
}

void ButtonPairBase::onPress(QGraphicsSceneMouseEvent *event)
{
    if (isOnMainPart(event->pos()))
        partFlags |= MainPressed;
    else
        partFlags &= ~MainPressed;
}

void ButtonPairBase::onMoveInside(QGraphicsSceneMouseEvent *event)
{
    const quint8 before = partFlags;
    if (isOnMainPart(event->pos()))
        partFlags |= MainPressed;
    else
        partFlags &= ~MainPressed;
    if (partFlags != before)
        update();
}

void ButtonPairBase::onRelease(QGraphicsSceneMouseEvent *event)
{
    if ((flags & Pressed) && (flags & Hovered)) {
        if (!(partFlags & MainPressed))
            onSecondClicked();
        else if (event->modifiers() & Qt::ShiftModifier)
            onAltClicked();
        else
            onMainClicked();
    }
    update();
}

void ButtonPairBase::onHoverEnter(QGraphicsSceneHoverEvent *event)
{
    updateHoverPart(event->pos());
}

void ButtonPairBase::onHoverLeave(QGraphicsSceneHoverEvent *)
{
    clearHoverPart();
}

void ButtonPairBase::onHoverInside(QGraphicsSceneHoverEvent *event)
{
    const quint8 before = partFlags;
    if (split < 0) {
        partFlags |= MainHovered;
        if (!(before & MainHovered)) {
            showMainToolTip();
            update();
        }
        return;
    }
    if (isOnMainPart(event->pos()))
        partFlags |= MainHovered;
    else
        partFlags &= ~MainHovered;
    if (partFlags != before) {
        if (partFlags & MainHovered)
            showMainToolTip();
        else
            showSecondToolTip();
        update();
    }
}

bool ButtonPairBase::event(QEvent *e)
{
    if (e->type() == QEvent::ActionChanged)
        update();
    return WidgetBase::event(e);
}

void ButtonPairBase::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != fadeTimer.timerId()) {
        WidgetBase::timerEvent(e);
        return;
    }
    fadeTimer.stop();
    fadeBack->setStartValue(opacity());
    fadeBack->setEndValue(parentItem() ? parentItem()->effectiveOpacity() : 1.0);
    fadeBack->start();
}

ButtonPair::ButtonPair(int style, QGraphicsItem *parent)
    : ButtonPairBase(parent)
    , gap(style == 0 ? 5 : 0)
    , style(style)
{
    partSize = int(preferredHeight()) - 2;
    setPreferredWidth(-1);
    setMinimumWidth(-1);
    setMaximumWidth(-1);
    split = preferredWidth() / 2;
}

qreal ButtonPair::radius() const
{
    if (style == 0)
        return size().height() / 2;
    return style == 1 ? 3 : 0;
}

QPainterPath ButtonPair::shape() const
{
    QPainterPath path;
    path.addRoundedRect(boundingRect(), radius(), radius());
    return path;
}

void ButtonPair::resizeEvent(QGraphicsSceneResizeEvent *event)
{
    ButtonPairBase::resizeEvent(event);
    const QRectF r = rect();
    split = r.right() - partSize - gap / 2;
    const qreal inset = gap == 0 ? 5 : 3;
    const qreal x = std::trunc(split) + 0.5;
    divider = QLineF(x, inset, x, r.bottom() - inset);
    geometryDirty = true;
}

QSizeF ButtonPair::sizeHint(Qt::SizeHint which, const QSizeF &constraint) const
{
    QSizeF hint = ButtonPairBase::sizeHint(which, QSizeF(-1, -1));
    if (which == Qt::MinimumSize) {
        hint.setWidth(gap + 2 * partSize);
    } else if (which == Qt::PreferredSize || which == Qt::MaximumSize) {
        qreal width = 2 * partSize + gap;
        const QSizeF textSize = text.size();
        if (textSize.width() > 0 && textSize.height() > 0)
            width += 7 + textSize.width();
        hint.setWidth(width);
    } else {
        return ButtonPairBase::sizeHint(which, constraint);
    }
    return hint;
}

void ButtonPair::updateGeometry()
{
    ButtonPairBase::updateGeometry();
    if (parentItem() && parentItem()->type() == HBox::Type) {
        auto *box = static_cast<HBox *>(parentItem());
        box->updateGeometry();
        box->relayout();
    }
}

void ButtonPair::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
    if (event->delta() > 0)
        onMainClicked();
    else
        onSecondClicked();
}

void ButtonPair::rebuildPolygons()
{
    const QPainterPath whole = shape();
    const QRectF r = rect();
    if (gap > 0) {
        QPainterPath strip;
        strip.addRect(QRectF(r.right() - partSize - gap, -1, gap, r.bottom() + 1));
        const QList<QPolygonF> pieces = whole.subtracted(strip).toSubpathPolygons();
        mainPolygon = pieceLeftOf(pieces, split, true);
        secondPolygon = pieceLeftOf(pieces, split, false);
    } else {
        QPainterPath left;
        left.addRect(QRectF(QPointF(r.left() - 1, r.top() - 1), QPointF(split, r.bottom() + 1)));
        mainPolygon = whole.intersected(left).toSubpathPolygons().value(0);
        secondPolygon = whole.subtracted(left).toSubpathPolygons().value(0);
    }
    geometryDirty = false;
}

void ButtonPair::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (geometryDirty)
        rebuildPolygons();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPalette &pal = palette();
    const bool mainEnabled = isMainEnabled();
    const bool secondEnabled = isSecondEnabled();
    QColor textColor = pal.color(QPalette::Current, QPalette::ButtonText);
    if (!mainEnabled)
        textColor = textColor.darker(140);
    QIcon::Mode mainMode = mainEnabled ? QIcon::Normal : QIcon::Disabled;
    QIcon::Mode secondMode = secondEnabled ? QIcon::Normal : QIcon::Disabled;

    const bool pressed = flags & Pressed;
    const bool mainShownPressed = pressed && mainEnabled && (partFlags & MainPressed);
    const bool secondShownPressed = !mainShownPressed && pressed && secondEnabled;
    if (mainShownPressed)
        mainMode = QIcon::Active;
    if (secondShownPressed)
        secondMode = QIcon::Active;
    painter->setPen(Qt::NoPen);
    painter->setBrush(pal.brush(QPalette::Current, mainShownPressed ? QPalette::Dark : QPalette::Button));
    painter->drawPolygon(mainPolygon);
    painter->setBrush(pal.brush(QPalette::Current, secondShownPressed ? QPalette::Dark : QPalette::Button));
    painter->drawPolygon(secondPolygon);

    if (flags & Hovered) {
        if ((partFlags & MainHovered) && mainEnabled) {
            textColor = pal.color(QPalette::Current, QPalette::ButtonText).lighter(110);
            mainMode = QIcon::Active;
        } else if (!(partFlags & MainHovered) && secondEnabled) {
            secondMode = QIcon::Active;
        }
    }

    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(pal.brush(QPalette::Current, QPalette::Window), 1.5, Qt::SolidLine, Qt::SquareCap,
                         Qt::BevelJoin));
    painter->drawLine(divider);

    const int w = int(std::trunc(geometry().width()));
    const int h = int(std::trunc(geometry().height()));
    const QSizeF textSize = text.size();
    if (textSize.width() > 0 && textSize.height() > 0) {
        painter->setPen(QPen(textColor, 0));
        painter->setClipRect(QRectF(0, 0, w - partSize - gap - 8, h - 1));
        painter->drawStaticText(QPointF(partSize - 1, h / 2 - textSize.height() / 2), text);
        painter->setClipping(false);
    }
    if (!icon.isNull()) {
        const QPixmap pixmap = icon.pixmap(QSize(1, 1), mainMode, QIcon::Off);
        painter->drawPixmap(partSize / 2 - pixmap.width() / 2, h / 2 - pixmap.height() / 2, pixmap);
    }
    if (!secondIcon.isNull()) {
        const QPixmap pixmap = secondIcon.pixmap(QSize(1, 1), secondMode, QIcon::Off);
        painter->drawPixmap(int(std::trunc(w - partSize * 0.5 - pixmap.width() * 0.5)),
                            h / 2 - pixmap.height() / 2, pixmap);
    }
}

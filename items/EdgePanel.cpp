#include "items/EdgePanel.h"

#include "items/Edge.h"
#include "items/FadeAnimation.h"
#include "items/HBox.h"

#include <QGraphicsRectItem>
#include <QGraphicsSceneHoverEvent>
#include <QLinearGradient>
#include <QPropertyAnimation>
#include <QTimerEvent>

namespace {

constexpr int slideDuration = 250;
constexpr int leaveDelay = 2000;
constexpr int transientLeaveDelay = 1400;

// The time a run in the current direction starts from, and the one it ends at.
int beginOf(const QAbstractAnimation *a)
{
    return a->direction() == QAbstractAnimation::Forward ? 0 : a->totalDuration();
}

int endOf(const QAbstractAnimation *a)
{
    return a->direction() == QAbstractAnimation::Forward ? a->totalDuration() : 0;
}

void runToEnd(QAbstractAnimation *a)
{
    if (a->state() != QAbstractAnimation::Running)
        return;
    a->setCurrentTime(endOf(a));
    a->stop();
}

} // namespace

Plane::Plane(QGraphicsItem *parent, Qt::Alignment)
    : QGraphicsWidget(parent)
{
    setFlag(ItemHasNoContents);
    setAcceptedMouseButtons(Qt::NoButton);
    setFiltersChildEvents(true);
}

bool Plane::sceneEventFilter(QGraphicsItem *, QEvent *)
{
    return !interactive;
}

EdgePanel::EdgePanel(Qt::Alignment edge, QGraphicsItem *parent)
    : QGraphicsWidget(parent)
    , edge(new Edge(edge, this))
    , peekPlane(new Plane(this, edge))
    , contentPlane(new Plane(this, edge))
    , slideAnimation(new QPropertyAnimation(contentPlane, edge == Qt::AlignTop ? "y" : "x", this))
    , backdrop(new QGraphicsRectItem(this))
    , backdropFade(new FadeAnimation(backdrop, this))
    , hoverStrengthAnimation(new QPropertyAnimation(this, "hoverStrength", this))
    , peekAnimation(new QPropertyAnimation(this, "hoverPeekStrength", this))
    , edgeAlignment(edge)
{
    setFlag(ItemHasNoContents);
    setFlag(ItemUsesExtendedStyleOption, false);
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::NoButton);
    this->edge->setAcceptDrops(false);
    if (edge == Qt::AlignTop)
        peekPlane->setPos(0, inset);
    else if (edge == Qt::AlignLeft)
        setMinimumHeight(75);

    slideAnimation->setDuration(slideDuration);
    slideAnimation->setEasingCurve(QEasingCurve::InOutQuart);
    connect(slideAnimation, &QAbstractAnimation::finished, this, &EdgePanel::OnSlideFinished);

    backdrop->setPen(Qt::NoPen);
    backdrop->setAcceptedMouseButtons(Qt::NoButton);
    backdrop->setAcceptHoverEvents(false);
    backdrop->setFlag(QGraphicsItem::ItemStacksBehindParent);
    backdropFade->setDuration(int(2.5 * slideDuration));
    backdropFade->setEasingCurve(QEasingCurve::InOutCirc);
    finishAnimation(backdropFade);

    hoverStrengthAnimation->setStartValue(0.0);
    hoverStrengthAnimation->setEndValue(1.0);
    hoverStrengthAnimation->setDuration(slideDuration);
    setHoverStrength(0.0);

    peekAnimation->setStartValue(1.0);
    peekAnimation->setEndValue(0.0);
    peekAnimation->setDuration(slideDuration);
    finishAnimation(peekAnimation);

    // Closed, the content stays hidden until the first slide shows it.
    contentPlane->hide();
    this->edge->setPos(0, 0);
    this->edge->setZValue(1);
}

EdgePanel::~EdgePanel()
{
    peekTimer.stop();
    leaveTimer.stop();
    dwellTimer.stop();
}

void EdgePanel::setEdgeToolTips(const QString &textWhenOpen, const QString &textWhenClosed)
{
    openToolTip = textWhenOpen;
    closedToolTip = textWhenClosed;
    edge->setToolTipText(isExpanded() ? openToolTip : closedToolTip);
}

void EdgePanel::setEdgeStrength(double p)
{
    edge->setPosition(p);
}

double EdgePanel::edgeStrength() const
{
    return edge->gripPosition();
}

QPointF EdgePanel::edgeCenterInScene() const
{
    return edge->gripCenterInScene();
}

QPointF EdgePanel::edgePointAt(double p) const
{
    return edge->gripCenterAt(p);
}

void EdgePanel::setEdgeAnimated(bool animated)
{
    edge->setAnimated(animated);
}

void EdgePanel::setEdgeAcceptDrops(bool accept)
{
    edge->setAcceptDrops(accept);
}

void EdgePanel::setEdgeEnabled(bool enabled)
{
    edgeEnabledRequested = enabled;
    updateEdgeActive();
}

void EdgePanel::setDimmed(bool dimmed)
{
    if (!dimmed) {
        setEnabled(true);
        setOpacity(1.0);
        return;
    }
    if (!isExpanded())
        peekForward();
    finishAnimation(peekAnimation);
    leaveTimer.stop();
    dwellTimer.stop();
    peekTimer.stop();
    setEnabled(false);
    setOpacity(0.15);
}

QPolygonF EdgePanel::hoverRegion() const
{
    QPolygonF region(edge->sceneBoundingRect());
    if (!isExpanded())
        return region.united(QPolygonF(peekPlane->sceneBoundingRect()));
    region = region.united(QPolygonF(contentPlane->sceneBoundingRect()));
    // A box's first item may lay its children out beyond the plane (the thumbnail strip).
    for (QGraphicsItem *child : contentPlane->childItems()) {
        if (child->type() != HBox::Type)
            continue;
        auto *box = static_cast<HBox *>(child);
        if (auto *first = dynamic_cast<QGraphicsWidget *>(box->firstItem)) {
            for (QGraphicsItem *item : first->childItems())
                region = region.united(QPolygonF(item->sceneBoundingRect()));
        }
        break;
    }
    return region;
}

void EdgePanel::setHoverStrength(qreal s)
{
    strength = s;
    edge->setOpacity(0.7 + 0.3 * s);
    float a = 0.65f, b = 0.35f;
    qreal q = 0.33;
    if (isTransient()) {
        a = 0.0f;
        b = 1.0f;
        q = 0.0;
    } else if (edgeAlignment == Qt::AlignTop) {
        a = 0.75f;
        b = 0.25f;
        q = 0.7;
    }
    contentPlane->setOpacity(a + b * s);
    if (isExpanded())
        backdrop->setOpacity(q + (1 - q) * s);
    update();
}

void EdgePanel::setHoverPeekStrength(qreal s)
{
    peekStrength = s;
    peekPlane->setOpacity(0.999 * s + 0.001);
}

void EdgePanel::setGeometry(const QRectF &rect)
{
    if (edgeAlignment == Qt::AlignTop)
        layoutTop(rect);
    else
        layoutSides(rect);
    QGraphicsWidget::setGeometry(rect);
}

void EdgePanel::openPanel()
{
    flags &= ~Transient;
    open();
}

void EdgePanel::closePanel()
{
    flags &= ~Transient;
    close();
}

void EdgePanel::togglePanel()
{
    flags &= ~Transient;
    if (isExpanded())
        close();
    else
        open();
}

void EdgePanel::setPeekPlaneVisible(bool v)
{
    if (isExpanded())
        return;
    peekTimer.stop();
    leaveTimer.stop();
    if (v)
        peekBackward();
    else if (!isHovered())
        peekForward();
}

void EdgePanel::timerEvent(QTimerEvent *event)
{
    if (!isEnabled())
        return;
    const int id = event->timerId();
    if (id == leaveTimer.timerId()) {
        leaveTimer.stop();
        flags &= ~Hovered;
        if (isTransient()) {
            close();
        } else {
            hoverStrengthAnimation->setDirection(QAbstractAnimation::Backward);
            if (!animationAtStart(hoverStrengthAnimation))
                hoverStrengthAnimation->start();
        }
        if (!isExpanded())
            peekForward();
    } else if (id == peekTimer.timerId()) {
        peekTimer.stop();
        if ((isHovered() || peekPlane->isUnderMouse()) && !isExpanded()) {
            peekAnimation->setCurrentTime(peekAnimation->duration());
            peekAnimation->setDirection(QAbstractAnimation::Backward);
            peekAnimation->start();
        }
    } else if (id == dwellTimer.timerId()) {
        dwellTimer.stop();
        if (!isExpanded()) {
            flags |= Transient;
            open();
        }
    } else {
        QGraphicsWidget::timerEvent(event);
    }
}

void EdgePanel::polishEvent()
{
    edge->setColor(palette().color(QPalette::Window).toHsv());
    setExpanded(isExpanded());
    edge->installSceneEventFilter(this);
    flags |= Polished;
}

void EdgePanel::hoverMoveEvent(QGraphicsSceneHoverEvent *)
{
    if (animationAtEnd(peekAnimation))
        peekTimer.start(50, this);
}

void EdgePanel::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    flags &= ~Hovered;
    peekTimer.stop();
    leaveTimer.start(isTransient() ? transientLeaveDelay : leaveDelay, this);
}

void EdgePanel::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    leaveTimer.stop();
    flags |= Hovered;
    hoverStrengthAnimation->setDirection(QAbstractAnimation::Forward);
    if (!animationAtEnd(hoverStrengthAnimation))
        hoverStrengthAnimation->start();
}

bool EdgePanel::sceneEventFilter(QGraphicsItem *watched, QEvent *event)
{
    if (watched != edge)
        return false;
    if (!edge->isEnabled()) {
        event->ignore();
        return false;
    }
    if (slideAnimation->state() == QAbstractAnimation::Running || isExpanded())
        return false;
    switch (event->type()) {
    case QEvent::GraphicsSceneHoverEnter:
        dwellArmed = true;
        break;
    case QEvent::GraphicsSceneHoverLeave:
        dwellTimer.stop();
        dwellArmed = true;
        break;
    case QEvent::GraphicsSceneHoverMove:
        if (edge->isActive() && edge->inTrackBand(static_cast<QGraphicsSceneHoverEvent *>(event)->pos())) {
            dwellArmed = true;
            dwellTimer.stop();
        } else if (dwellArmed) {
            dwellTimer.start(edgeAlignment == Qt::AlignTop ? 450 : 200, this);
        }
        break;
    default:
        break;
    }
    return false;
}

void EdgePanel::OnSlideFinished()
{
    contentPlane->interactive = true;
    contentPlane->setVisible(isExpanded());
    if (!isHovered())
        leaveTimer.start(isTransient() ? transientLeaveDelay : leaveDelay, this);
}

void EdgePanel::open()
{
    if (isExpanded())
        return;
    setExpanded(true);
    runToEnd(slideAnimation);
    runToEnd(backdropFade);
    setSlidePositions();
    slideAnimation->setDirection(QAbstractAnimation::Backward);
    slideAnimation->start();
    contentPlane->interactive = slideAnimation->state() != QAbstractAnimation::Running;
    contentPlane->show();
    backdropFade->fadeIn(0, false);
    if (peekPlane->opacity() != 0.0) {
        peekForward();
        flags |= PeekWasVisible;
    } else {
        flags &= ~PeekWasVisible;
    }
    if (!(flags & Polished))
        finishAtOnce();
}

void EdgePanel::close()
{
    if (!isExpanded())
        return;
    setExpanded(false);
    // A slide still opening is at its closed end now and finishes at the next tick.
    slideAnimation->setCurrentTime(beginOf(slideAnimation));
    backdropFade->setCurrentTime(beginOf(backdropFade));
    setSlidePositions();
    slideAnimation->setDirection(QAbstractAnimation::Forward);
    slideAnimation->start();
    contentPlane->interactive = slideAnimation->state() != QAbstractAnimation::Running;
    backdropFade->fadeOut(0, true);
    if (flags & PeekWasVisible)
        peekBackward();
    if (!(flags & Polished))
        finishAtOnce();
}

void EdgePanel::setExpanded(bool e)
{
    if (isExpanded() == e && (flags & Polished))
        return;
    if (e)
        flags |= Expanded;
    else
        flags &= ~Expanded;
    emit expandedChanged();
    setGeometry(geometry());
    if (edgeAlignment == Qt::AlignTop) {
        const qreal height = e ? contentPlane->size().height() + 10 : peekPlane->size().height();
        setPreferredSize(contentPlane->size().width(), inset + height);
    } else {
        // The right panel mirrors the left one.
        const qreal width = e ? inset + contentPlane->preferredWidth() + 10 : 3 * inset;
        setPreferredSize(width, contentPlane->preferredHeight());
    }
    if (relayoutHandler)
        relayoutHandler();
    edge->setToolTipText(e ? openToolTip : closedToolTip);
    peekPlane->setVisible(!e);
    updateEdgeActive();
}

void EdgePanel::setSlidePositions()
{
    const qreal contentWidth = contentPlane->size().width();
    const qreal contentHeight = contentPlane->size().height();
    qreal open = inset, closed = -contentWidth;
    if (edgeAlignment == Qt::AlignRight) {
        open = size().width() - inset - contentWidth;
        closed = size().width();
    } else if (edgeAlignment == Qt::AlignTop) {
        closed = -contentHeight - 60;
    }
    slideAnimation->setStartValue(open);
    slideAnimation->setEndValue(closed);
}

void EdgePanel::finishAtOnce()
{
    finishAnimation(slideAnimation);
    finishAnimation(backdropFade);
    finishAnimation(peekAnimation);
    hoverStrengthAnimation->start();
    hoverStrengthAnimation->setCurrentTime(beginOf(hoverStrengthAnimation));
    hoverStrengthAnimation->stop();
}

void EdgePanel::peekForward()
{
    peekAnimation->setDirection(QAbstractAnimation::Forward);
    if (!animationAtEnd(peekAnimation))
        peekAnimation->start();
}

void EdgePanel::peekBackward()
{
    peekAnimation->setDirection(QAbstractAnimation::Backward);
    if (!animationAtStart(peekAnimation))
        peekAnimation->start();
}

void EdgePanel::updateEdgeActive()
{
    edge->setActive(!isExpanded() && edgeEnabledRequested);
}

void EdgePanel::layoutSides(const QRectF &rect)
{
    const bool left = edgeAlignment == Qt::AlignLeft;
    contentPlane->resize(contentPlane->preferredWidth(), rect.height());
    const qreal height = contentPlane->size().height();
    const qreal contentWidth = contentPlane->size().width();

    const qreal handleWidth = isExpanded() ? inset + 4 : 3 * inset;
    edge->setPos(left ? 0 : rect.width() - handleWidth, edge->y());
    edge->resize(handleWidth, height);

    const QRectF back(left ? inset : rect.width() - inset - contentWidth, 8, contentWidth, height - 16);
    // The right panel's backdrop moves with the panel's width, so its place counts too.
    if (back.width() != backdrop->rect().width() || back.x() != backdrop->rect().x()) {
        QLinearGradient gradient(back.x(), 8, back.x() + back.width(), 8);
        QColor window = palette().color(QPalette::Window).toHsv();
        window.setAlphaF(0.5);
        gradient.setColorAt(left ? 0.0 : 1.0, window);
        gradient.setColorAt(left ? 0.333 : 0.667, QColor(0, 0, 0, 0));
        backdrop->setBrush(gradient);
    }
    backdrop->setRect(back);

    const qreal lineX = left ? inset + edge->x() : handleWidth - inset;
    edge->setTrack(QPointF(lineX, 8), QPointF(lineX, 8 + back.height()));
    peekPlane->resize(peekPlane->preferredWidth(), rect.height());
}

void EdgePanel::layoutTop(const QRectF &rect)
{
    edge->resize(rect.width(), isExpanded() ? inset + 4 : inset + 17);
    contentPlane->resize(rect.width(), contentPlane->preferredHeight());
    const QSizeF content = contentPlane->size();

    const QRectF back(8, inset, content.width() - 16, content.height());
    if (back.height() != backdrop->rect().height()) {
        QLinearGradient gradient(8, inset, 8, inset + back.height());
        QColor window = palette().color(QPalette::Window).toHsv();
        window.setAlphaF(0.5);
        gradient.setColorAt(0.0, window);
        gradient.setColorAt(0.6667, QColor(0, 0, 0, 0));
        backdrop->setBrush(gradient);
    }
    backdrop->setRect(back);

    edge->setTrack(QPointF(8, inset), QPointF(8 + back.width(), inset));
    peekPlane->resize(content.width(), peekPlane->preferredHeight());
}

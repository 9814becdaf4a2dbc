// The bounds indication, edge swipes and the indicators painted over the content.
#include "gl/PanZoom.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPropertyAnimation>

#include "gl/SimpleItemGL.h"

void PanZoom::setBoundsOpacity(qreal o)
{
    if (o == m_boundsOpacity)
        return;
    m_boundsOpacity = o;
    update();
}

void PanZoom::showBounds()
{
    m_boundsAnimation->start();
    m_boundsAnimation->setCurrentTime(0);
    m_boundsAnimation->stop();
}

void PanZoom::onFitChanged()
{
    showBounds();
    m_boundsTimer.start(350, this);
}

void PanZoom::setSwipeIcons(const QIcon &next, const QIcon &prev, const QIcon &back, const QIcon &forward)
{
    m_nextIcon = next;
    m_prevIcon = prev;
    m_backIcon = back;
    m_forwardIcon = forward;
    update();
}

// ---- edge swipes ---------------------------------------------------------------------------

void PanZoom::chooseSwipe(GestureScrollEvent *e)
{
    const qreal dx = e->delta.x();
    const qreal dy = e->delta.y();
    const QRectF c = contentRect();
    const bool atRight = c.right() <= m_edgeBounds.right() + 0.01;
    const bool atLeft = c.left() >= m_edgeBounds.left() - 0.01;
    const bool atBottom = c.bottom() <= m_edgeBounds.bottom() + 0.01;
    const bool atTop = c.top() >= m_edgeBounds.top() - 0.01;

    int mask = SwipeNone;
    if (m_mode == ModeFit) {
        if (dx > 0)
            mask = SwipeRight;
        else if (dx < 0)
            mask = SwipeLeft;
        else if (dy > 0)
            mask = SwipeDown;
        else if (dy < 0)
            mask = SwipeUp;
        else
            m_panning = false; // no direction: neither a swipe nor a pan
    } else if (m_mode == ModeFill && m_fit == FitHeight) {
        if (dy > 0)
            mask = SwipeDown;
        else if (dy < 0)
            mask = SwipeUp;
        if (atRight && dx < 0)
            mask = SwipeLeft;
        else if (atLeft && dx > 0)
            mask = SwipeRight;
    } else if (m_mode == ModeFill && m_fit == FitWidth) {
        if (dx > 0)
            mask = SwipeRight;
        else if (dx < 0)
            mask = SwipeLeft;
        if (atBottom && dy < 0)
            mask = SwipeUp;
        else if (atTop && dy > 0)
            mask = SwipeDown;
    } else if (m_mode == ModeFree) {
        if (atRight)
            mask = dx < 0 ? SwipeLeft : SwipeNone;
        else if (atLeft)
            mask = dx > 0 ? SwipeRight : SwipeNone;
        else if (atBottom)
            mask = dy < 0 ? SwipeUp : SwipeNone;
        else if (atTop && dy > 0)
            mask = SwipeDown;
    }
    if (mask == SwipeNone)
        return;

    m_swipeMask = mask;
    m_panning = false;
    m_fromHistory = e->modifiers & Qt::ControlModifier;
    if (m_fromHistory) {
        const bool back = hasBack && hasBack();
        const bool forw = hasForw && hasForw();
        const bool horizontal = mask == SwipeRight || mask == SwipeLeft;
        e->positiveAllowed = horizontal ? back : forw;
        e->negativeAllowed = horizontal ? forw : back;
    } else {
        e->positiveAllowed = true;
        e->negativeAllowed = true;
    }
    QPointer<PanZoom> self(this);
    e->handler = [self](qreal value, GestureScrollEvent::SwipeState state) {
        if (self)
            self->onSwipe(value, state);
    };
}

void PanZoom::onSwipe(qreal value, GestureScrollEvent::SwipeState state)
{
    const bool vertical = m_swipeMask == SwipeUp || m_swipeMask == SwipeDown;
    const bool toNext = vertical ? value > 0 : value < 0;
    const qreal a = std::abs(value);
    qreal v;
    switch (state) {
    case GestureScrollEvent::ScrollBegin:
    case GestureScrollEvent::ScrollEnd:
    case GestureScrollEvent::InertiaBegin:
        v = 0;
        break;
    case GestureScrollEvent::ScrollUpdate:
        m_swipeCommitted = true;
        if (m_mode == ModeFree || (m_mode == ModeFill && m_fit == FitWidth && vertical) ||
            (m_mode == ModeFill && m_fit == FitHeight && !vertical))
            setMode(ModeFit);
        if (toNext) {
            m_commitStrength = m_nextStrength;
            emit nextNeeded(m_fromHistory);
        } else {
            m_commitStrength = m_prevStrength;
            emit prevNeeded(m_fromHistory);
        }
        v = 0;
        break;
    default:
        v = 4 * a;
        break;
    }
    if (m_swipeCommitted)
        v = m_commitStrength * (1 - a);
    if (toNext) {
        m_nextStrength = v;
        m_prevStrength = 0;
    } else {
        m_prevStrength = v;
        m_nextStrength = 0;
    }
    update();
}

bool PanZoom::swipeEvent(GestureSwipeEvent *e)
{
    if (!m_interactive) {
        e->ignore();
        return false;
    }
    m_swipeCommitted = false;
    m_fromHistory = e->modifiers & Qt::ControlModifier;
    if (m_nextStrength == 0 || m_prevStrength == 0) {
        m_nextStrength = m_prevStrength = m_fromHistory ? 1.0 : 0.75;
        update();
    }
    const QPointF d = e->direction;
    if (d.x() < 0 || d.y() < 0)
        emit nextNeeded(m_fromHistory);
    else if (d.x() > 0 || d.y() > 0)
        emit prevNeeded(m_fromHistory);
    m_boundsTimer.start(500, this);
    return true;
}

// ---- painting ------------------------------------------------------------------------------

void PanZoom::paint(QPainter *p, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_boundsOpacity > 0) {
        p->save();
        p->setOpacity(m_boundsOpacity);
        paintBounds(p);
        p->restore();
    }
    if (m_nextStrength > 0) {
        p->save();
        p->setOpacity(m_nextStrength);
        paintIndicator(p, true);
        p->restore();
    }
    if (m_prevStrength > 0) {
        p->save();
        p->setOpacity(m_prevStrength);
        paintIndicator(p, false);
        p->restore();
    }
}

void PanZoom::paintBounds(QPainter *p)
{
    if (!m_centerMark.isNull()) {
        const int pw = m_centerMark.width(), ph = m_centerMark.height();
        p->drawPixmap(int(vw() / 2 - pw / 2), int(vh() / 2 - ph / 2), m_centerMark);
    }
    auto gradient = [](QPointF from, QPointF to) {
        QLinearGradient g(from, to);
        g.setColorAt(0, QColor(20, 67, 220, 230));
        g.setColorAt(0.5, QColor(47, 190, 250, 85));
        g.setColorAt(1, QColor(47, 190, 250, 0));
        return g;
    };
    p->setPen(Qt::NoPen);
    if (m_fit == FitWidth) {
        const qreal e = qMax<qreal>(0.02 * vw(), 5);
        const int y = int(contentY());
        const int h = int(contentHeight() + 2);
        p->fillRect(QRect(0, y, int(e), h), gradient(QPointF(0, 0), QPointF(e, 0)));
        p->fillRect(QRect(int(vw() - e), y, int(vw()), h), gradient(QPointF(vw(), 0), QPointF(vw() - e, 0)));
    } else if (m_fit == FitHeight) {
        const qreal e = qMax<qreal>(0.02 * vh(), 5);
        const int x = int(contentX());
        const int w = int(contentWidth() + 2);
        p->fillRect(QRect(x, 0, w, int(e)), gradient(QPointF(0, 0), QPointF(0, e)));
        p->fillRect(QRect(x, int(vh() - e), w, int(vh())), gradient(QPointF(0, vh()), QPointF(0, vh() - e)));
    }
}

void PanZoom::paintIndicator(QPainter *p, bool right)
{
    const QIcon &icon =
        m_fromHistory ? (right ? m_forwardIcon : m_backIcon) : (right ? m_nextIcon : m_prevIcon);
    QIcon::Mode mode = QIcon::Normal;
    if (m_swipeCommitted) {
        mode = QIcon::Active;
    } else if (m_fromHistory) {
        const std::function<bool()> &available = right ? hasForw : hasBack;
        mode = (available && available()) ? QIcon::Normal : QIcon::Disabled;
    }
    // The icons hand back their mask at its own size whatever size is asked.
    const QPixmap pix = icon.pixmap(QSize(1, 1), mode, QIcon::Off);
    const int pw = pix.width(), ph = pix.height();
    const int d1 = m_fromHistory ? 2 : 3;
    const int d2 = m_fromHistory ? 7 : 5;
    const int y = int(vh()) / 2 - ph / 2;

    QPainterPath path;
    QPointF at;
    if (right) {
        const int x = int(vw()) - 20 - pw - 5 - 3;
        path.moveTo(x - d1, y - 3);
        path.lineTo(x + d2, y - 3);
        path.lineTo(x + pw + 5, y + ph / 2);
        path.lineTo(x + d2, y + ph + 3);
        path.lineTo(x - d1, y + ph + 3);
        at = QPointF(x, y);
    } else {
        const int f = pw + 20 + 5 + 3;
        path.moveTo(f + d1, y - 3);
        path.lineTo(f - d2, y - 3);
        path.lineTo(f - pw - 5, y + ph / 2);
        path.lineTo(f - d2, y + ph + 3);
        path.lineTo(f + d1, y + ph + 3);
        at = QPointF(f - pw, y);
    }
    path.closeSubpath();
    p->setPen(Qt::NoPen);
    p->fillPath(path, QColor(9, 9, 20, 65));
    if (!pix.isNull())
        p->drawPixmap(at, pix);
}

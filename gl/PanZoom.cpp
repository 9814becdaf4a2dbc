// Model, modes, placement, content changes, resizing and centring.
#include "gl/PanZoom.h"

#include "app/ResourcePng.h"

#include <QGraphicsView>
#include <QPropertyAnimation>
#include <QtMath>
#include <cmath>

#include "app/SizeFit.h"
#include "gl/GraphicsScene.h"
#include "gl/SimpleItemGL.h"

const qreal PanZoom::minScale = std::pow(0.8, 18);
const qreal PanZoom::maxScale = std::pow(1.25, 18);

namespace {

// Equal within a relative tolerance of 1e-12 of the smaller magnitude.
bool nearlyEqual(qreal a, qreal b)
{
    return std::abs(a - b) <= 1e-12 * qMin(std::abs(a), std::abs(b));
}

QPropertyAnimation *makeAnimation(PanZoom *owner, const char *property)
{
    auto *a = new QPropertyAnimation(owner, property, owner);
    a->setDuration(250);
    return a;
}

} // namespace

PanZoom::PanZoom(SimpleItemGL *content, QGraphicsItem *parent)
    : QGraphicsObject(parent)
{
    setFlag(ItemHasNoContents, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);

    m_boundsAnimation = makeAnimation(this, "boundsOpacity");
    setContent(content);

    m_scaleAnimation = makeAnimation(this, "contentScale");
    m_xAnimation = makeAnimation(this, "contentX");
    m_yAnimation = makeAnimation(this, "contentY");
    connect(m_yAnimation, &QAbstractAnimation::stateChanged, this, &PanZoom::onAnimationStateChanged);
    connect(this, &PanZoom::fitChanged, this, &PanZoom::onFitChanged);

    m_centerMark = ResourcePng::pixmap(QStringLiteral(":/center.png"));
    m_boundsAnimation->setStartValue(1.0);
    m_boundsAnimation->setEndValue(0.0);
    m_boundsAnimation->start();
    m_boundsAnimation->setCurrentTime(m_boundsAnimation->duration());
    m_boundsAnimation->stop();

    grabGesture(Qt::PinchGesture);
    m_cursor = QCursor(Qt::ArrowCursor);
}

PanZoom::~PanZoom()
{
    m_boundsTimer.stop();
    m_scrollEndTimer.stop();
}

// ---- content access ------------------------------------------------------------------------

qreal PanZoom::contentX() const
{
    return m_content->pos.x();
}
qreal PanZoom::contentY() const
{
    return m_content->pos.y();
}
qreal PanZoom::contentScale() const
{
    return m_content->scale;
}
qreal PanZoom::contentWidth() const
{
    return m_content->size.width() * m_content->scale;
}
qreal PanZoom::contentHeight() const
{
    return m_content->size.height() * m_content->scale;
}
int PanZoom::contentSourceWidth() const
{
    return m_content->size.width();
}
int PanZoom::contentSourceHeight() const
{
    return m_content->size.height();
}

bool PanZoom::contentIsValid() const
{
    return m_content->size.width() > 0 && m_content->size.height() > 0;
}

QPointF PanZoom::contentPos() const
{
    return m_content->pos;
}

QRectF PanZoom::contentRect() const
{
    return QRectF(contentPos(), QSizeF(contentWidth(), contentHeight()));
}

void PanZoom::setContentX(qreal x)
{
    m_content->setX(x);
    m_positionStale = true;
}

void PanZoom::setContentY(qreal y)
{
    m_content->setY(y);
    m_positionStale = true;
}

void PanZoom::setContentScale(qreal s)
{
    m_content->setScale(s);
}

void PanZoom::setInteractive(bool on)
{
    if (m_interactive == on)
        return;
    m_interactive = on;
    emit interactiveChanged(on);
}

bool PanZoom::isMouseOverContent() const
{
    GraphicsScene *glScene = m_content->scene;
    if (!contentIsValid() || !glScene || glScene->views().isEmpty())
        return false;
    QGraphicsView *view = glScene->views().first();
    const QPointF scenePos = view->mapToScene(view->viewport()->mapFromGlobal(QCursor::pos()));
    return m_content->contains(m_content->mapFromScene(scenePos));
}

bool PanZoom::contentContains(const QPointF &p) const
{
    return contentIsValid() && m_content->contains(p);
}

QPointF PanZoom::mapToContent(const QPointF &p) const
{
    return m_content->mapFromScene(p);
}

QRectF PanZoom::boundingRect() const
{
    return QRectF(0, 0, qMax<qreal>(vw(), 0), qMax<qreal>(vh(), 0));
}

// ---- content -------------------------------------------------------------------------------

void PanZoom::setContent(SimpleItemGL *item)
{
    if (!item || item == m_content)
        return;
    auto *glScene = qobject_cast<GraphicsScene *>(scene());
    if (m_content) {
        if (glScene)
            glScene->removeItemGL(m_content);
        m_content->setParent(nullptr);
        m_content->disconnect(this);
    }
    m_content = item;
    if (glScene)
        glScene->addItemGL(item);
    item->setParent(this);

    const bool wasEditing = editing;
    editing = true;
    onContentChanged();
    editing = wasEditing;

    connect(item, &SimpleItemGL::sizeChanged, this, &PanZoom::onContentSourceSizeChanged);
    connect(item, &SimpleItemGL::scaleChanged, this, &PanZoom::contentScaleChanged);
    connect(item, &SimpleItemGL::scaleChanged, this,
            [this](qreal s) { emit contentZoomChanged(s * m_pixelRatio); });
    update();
}

void PanZoom::onContentSourceSizeChanged(const QSize &)
{
    onContentChanged();
}

void PanZoom::onContentChanged()
{
    for (QPropertyAnimation *a : {m_scaleAnimation, m_xAnimation, m_yAnimation}) {
        if (a && a->state() != QAbstractAnimation::Stopped) {
            a->setCurrentTime(a->duration());
            a->stop();
        }
    }
    const qreal w = contentSourceWidth();
    const qreal h = contentSourceHeight();
    const bool valid = w > 0 && h > 0;
    if (QSizeF(w, h) != m_sourceSize)
        emit contentIsValidChanged(valid);

    setInteractive(opacity() > 0 && valid);
    if (!valid) {
        m_sourceSize = QSizeF(0, 0);
        emitCenterVisible();
        return;
    }

    const qreal W = m_sourceSize.width();
    const qreal H = m_sourceSize.height();
    const bool previousValid = W > 0 && H > 0;
    if (previousValid && !editing)
        setRelativeCenter(QRectF());
    else
        m_relativeCenter = QPointF(0.5, 0.5);

    const qreal s = contentScale();
    m_freePos = contentPos();
    m_freeScale = s;
    if (m_fit != FitNone) {
        m_freeScale = actualSize();
    } else if (s != actualSize() && !editing && previousValid) {
        // The new content's longer side as long as the previous one's was on screen.
        const double side = s * qMax(W, H);
        double fw = w, fh = h, factor = 1.0;
        SizeFit(fw, fh, side, side, SizeFitInside, &factor);
        m_freeScale = qBound(minScale * actualSize(), qreal(factor), maxScale * actualSize());
    }

    m_modeBefore100 = ModeFit;
    m_fillTop = 2.0;
    m_recomputeFree = !editing;
    if (m_mode != ModeFree)
        updateFit();

    applyAtOnce(placementTarget());
    emitCenterVisible();
    m_sourceSize = QSizeF(w, h);
}

// ---- modes and fit -------------------------------------------------------------------------

bool PanZoom::isWider(qreal w, qreal h) const
{
    // not (w/h < vw/vh), without dividing by a view side that may be zero
    return !(w * vh() < vw() * h);
}

qreal PanZoom::fittedScale(qreal viewExtent, qreal contentExtent) const
{
    // A view narrower than the 2-pixel margins still gets a positive scale.
    return qMax<qreal>(viewExtent - 4, 1) / contentExtent;
}

PanZoom::Fit PanZoom::fitForMode(Mode m) const
{
    const qreal w = contentSourceWidth();
    const qreal h = contentSourceHeight();
    if (m == ModeFree || w <= 0 || h <= 0 || viewIsEmpty())
        return FitNone;
    const bool wider = isWider(w, h);
    if (m == ModeFill)
        return wider ? FitHeight : FitWidth;
    // At 100 % the content takes w device pixels.
    if (wider)
        return w * actualSize() > vw() ? FitWidth : FitNone;
    return h * actualSize() > vh() ? FitHeight : FitNone;
}

qreal PanZoom::scaleForSize(const QSize &size) const
{
    if (m_mode == ModeFree)
        return contentScale();
    if (!contentIsValid() || size.width() <= 0 || size.height() <= 0 || viewIsEmpty())
        return actualSize();
    const qreal sw = size.width();
    const qreal sh = size.height();
    const bool wider = isWider(sw, sh);
    if (m_mode == ModeFill)
        return wider ? fittedScale(vh(), sh) : fittedScale(vw(), sw);
    if (wider)
        return sw * actualSize() > vw() ? fittedScale(vw(), sw) : actualSize();
    return sh * actualSize() > vh() ? fittedScale(vh(), sh) : actualSize();
}

void PanZoom::setFitValue(Fit f)
{
    m_fit = f;
    emit fitChanged();
    updateEdgeBounds();
}

bool PanZoom::updateFit()
{
    const Fit f = fitForMode(m_mode);
    if (f == m_fit)
        return false;
    setFitValue(f);
    return true;
}

void PanZoom::updateEdgeBounds()
{
    const qreal x0 = pos().x();
    const qreal y0 = pos().y();
    const qreal w = qMax<qreal>(vw(), 0);
    const qreal h = qMax<qreal>(vh(), 0);
    m_viewRect = QRectF(x0, y0, w, h);

    qreal left = x0 + 0.75 * w, right = x0 + 0.25 * w;
    qreal top = y0 + 0.75 * h, bottom = y0 + 0.25 * h;
    if (m_fit == FitWidth) {
        left = x0 + 2;
        right = x0 + w - 2;
        m_viewRect = QRectF(x0 + w, y0, -w, h);
    } else if (m_fit == FitHeight) {
        top = y0 + 2;
        bottom = y0 + h - 2;
        m_viewRect = QRectF(x0, y0 + h, w, -h);
    }
    m_edgeBounds = QRectF();
    m_edgeBounds.setLeft(left);
    m_edgeBounds.setRight(right);
    m_edgeBounds.setTop(top);
    m_edgeBounds.setBottom(bottom);
}

void PanZoom::setModeValue(Mode m)
{
    m_mode = m;
    emit modeChanged(m);
    emit modeIsFitChanged(m == ModeFit);
    emit modeIsFillChanged(m == ModeFill);
    emit modeIsFreeChanged(m == ModeFree);
    update();
}

void PanZoom::rememberFreeView()
{
    m_freeScale = contentScale();
    m_freePos = contentPos();
    m_recomputeFree = false;
}

void PanZoom::changeMode(Mode m)
{
    if (m == m_mode)
        return;
    if ((!editing && m_mode == ModeFree) || (editing && m == ModeFree))
        rememberFreeView();

    const qreal w = contentSourceWidth();
    const qreal h = contentSourceHeight();
    const bool tall = w > 0 && h > 0 && !viewIsEmpty() && vw() * h > w * vh();
    if (tall) {
        if (m_mode == ModeFill)
            m_fillTop = contentY();
        if (m == ModeFill && m_mode == ModeFit && m_sourceSize.height() > 0) {
            // Re-enter Fill at the vertical position the tall content left it.
            const qreal shownHeight = fittedScale(vw(), w) * m_sourceSize.height();
            m_relativeCenter.setY((pos().y() + vh() / 2 - m_fillTop) / shownHeight);
        }
    }
    setModeValue(m);
    const Fit f = fitForMode(m);
    if (f != m_fit)
        setFitValue(f);
    relayout(true);
}

void PanZoom::setMode(Mode m)
{
    changeMode(m);
}
void PanZoom::setModeFit(bool on)
{
    changeMode(on ? ModeFit : ModeFree);
}
void PanZoom::setModeFit()
{
    setModeFit(true);
}
void PanZoom::setModeFill(bool on)
{
    changeMode(on ? ModeFill : ModeFree);
}
void PanZoom::setModeFill()
{
    setModeFill(true);
}
void PanZoom::setModeFree(bool on)
{
    changeMode(on ? ModeFree : ModeFit);
}
void PanZoom::setModeFree()
{
    setModeFree(true);
}
void PanZoom::toggleModeFit()
{
    changeMode(m_mode == ModeFit ? ModeFree : ModeFit);
}
void PanZoom::toggleModeFill()
{
    changeMode(m_mode == ModeFill ? ModeFree : ModeFill);
}

// ---- placement -----------------------------------------------------------------------------

PanZoom::Target PanZoom::placementTarget()
{
    const qreal x0 = pos().x(), y0 = pos().y();
    const qreal w = contentSourceWidth(), h = contentSourceHeight();
    const qreal s = contentScale();
    const qreal W = m_sourceSize.width(), H = m_sourceSize.height();
    Target t{s, contentX(), contentY()};
    if (w <= 0 || h <= 0)
        return t;

    // One axis at a new scale: the remembered point stays at the view centre; when the centre
    // was beside the content, the near edge of the content stays where it was.
    auto anchored = [s](qreal rel, qreal viewStart, qreal viewExtent, qreal at, qreal oldExtent, qreal extent,
                        qreal scale) {
        if (rel < 0)
            return at;
        if (rel > 1)
            return at + oldExtent * s - extent * scale;
        return viewStart + viewExtent / 2 - rel * extent * scale;
    };
    auto anchoredX = [&](qreal scale) {
        return anchored(m_relativeCenter.x(), x0, vw(), contentX(), W, w, scale);
    };
    auto anchoredY = [&](qreal scale) {
        return anchored(m_relativeCenter.y(), y0, vh(), contentY(), H, h, scale);
    };

    if (m_fit == FitWidth) {
        t.scale = fittedScale(vw(), w);
        t.x = 2;
        t.y = m_mode == ModeFill ? anchoredY(t.scale) : y0 + vh() / 2 - h * t.scale / 2;
    } else if (m_fit == FitHeight) {
        t.scale = fittedScale(vh(), h);
        t.y = 2;
        t.x = m_mode == ModeFill ? anchoredX(t.scale) : x0 + vw() / 2 - w * t.scale / 2;
    } else if (m_mode != ModeFree) {
        t.scale = actualSize();
        t.x = x0 + vw() / 2 - w * t.scale / 2;
        t.y = y0 + vh() / 2 - h * t.scale / 2;
    } else {
        t.scale = m_freeScale;
        if (m_recomputeFree) {
            m_recomputeFree = false;
            m_freePos = QPointF(anchoredX(t.scale), anchoredY(t.scale));
        }
        t.x = m_freePos.x();
        t.y = m_freePos.y();
    }
    return t;
}

void PanZoom::applyAtOnce(const Target &t)
{
    m_content->setScale(t.scale);
    m_content->setX(t.x);
    m_content->setY(t.y);
    m_positionStale = true;
}

void PanZoom::relayout(bool animated)
{
    if (viewIsEmpty())
        return;
    const Target t = placementTarget();
    if (!animated || !m_scaleAnimation) {
        applyAtOnce(t);
        return;
    }
    if (t.scale != contentScale()) {
        m_scaleAnimation->setEndValue(t.scale);
        m_scaleAnimation->start();
    }
    if (t.x != contentX()) {
        m_xAnimation->setEndValue(t.x);
        m_xAnimation->setEasingCurve(QEasingCurve::Linear);
        m_xAnimation->start();
    }
    if (t.y != contentY()) {
        m_yAnimation->setEndValue(t.y);
        m_yAnimation->setEasingCurve(QEasingCurve::Linear);
        m_yAnimation->start();
    }
    m_positionStale = true;
}

// ---- geometry ------------------------------------------------------------------------------

void PanZoom::setDevicePixelRatio(qreal ratio)
{
    if (ratio <= 0 || ratio == m_pixelRatio)
        return;
    // Remembered scales keep their zoom, and a free view its zoom about the view centre.
    const qreal rescale = m_pixelRatio / ratio;
    m_pixelRatio = ratio;
    m_scaleBefore100 *= rescale;
    if (m_mode == ModeFree) {
        setRelativeCenter(QRectF());
        m_freeScale = contentScale() * rescale;
    } else {
        m_freeScale *= rescale;
        updateFit();
    }
    m_recomputeFree = true;
    if (!contentIsValid() || viewIsEmpty())
        return;
    relayout(false);
    emit contentZoomChanged(contentZoom());
}

void PanZoom::setGeometry(const QRectF &r)
{
    if (nearlyEqual(r.x(), pos().x()) && nearlyEqual(r.y(), pos().y()) && nearlyEqual(r.width(), vw()) &&
        nearlyEqual(r.height(), vh()))
        return;
    const QRectF oldRect(pos(), m_viewSize);
    prepareGeometryChange();
    setPos(r.topLeft());
    m_viewSize = r.size();
    onGeometryChanged(r, oldRect);
}

void PanZoom::onGeometryChanged(const QRectF &newRect, const QRectF &oldRect)
{
    m_recomputeFree = true;
    updateEdgeBounds();

    auto growth = [](qreal oldExtent, qreal newExtent) {
        if (oldExtent > newExtent)
            return 1;
        return qRound(oldExtent) == qRound(newExtent) ? 0 : 2;
    };
    const int gx = growth(oldRect.width(), newRect.width());
    const int gy = growth(oldRect.height(), newRect.height());
    if (gx != m_growthX || gy != m_growthY) {
        m_growthX = gx;
        m_growthY = gy;
        m_positionStale = true;
    }

    // Nothing can be placed in a view without area; the next real size places the content.
    if (viewIsEmpty())
        return;
    const bool oldUsable = oldRect.width() > 0 && oldRect.height() > 0;

    if (m_mode != ModeFree && updateFit()) {
        // Content that came while the view had no area was never placed: it shows in its place
        // at once instead of gliding there from the corner.
        relayout(oldUsable && !isCentered(0.15));
        reanchor(newRect);
    }
    if (!contentIsValid())
        return;
    if (m_positionStale && oldUsable)
        reanchor(oldRect);

    const qreal x0 = pos().x(), y0 = pos().y();
    const qreal w = contentSourceWidth(), h = contentSourceHeight();
    const qreal s = contentScale();
    qreal t = s;
    if (m_fit == FitWidth)
        t = fittedScale(vw(), w);
    else if (m_fit == FitHeight)
        t = fittedScale(vh(), h);

    const bool animating = m_yAnimation->state() == QAbstractAnimation::Running;
    const QPointF rel = animating ? QPointF(0.5, 0.5) : m_relativeCenter;
    const EdgeFractions &edges = m_relativeContentRect;

    qreal y;
    if (rel.y() < 0)
        y = y0 + vh() * edges.top;
    else if (rel.y() > 1)
        y = y0 + vh() * edges.bottom - h * t;
    else
        y = y0 + vh() / 2 - rel.y() * h * t;
    qreal x;
    if (rel.x() < 0)
        x = x0 + vw() * edges.left;
    else if (rel.x() > 1)
        x = x0 + vw() * edges.right - w * t;
    else
        x = x0 + vw() / 2 - rel.x() * w * t;

    if (m_fit == FitWidth) {
        if (t > s) {
            if (rel.y() < 0)
                y = contentY();
            else if (rel.y() > 1)
                y = contentY() + s * h - t * h;
        }
        x = 2;
    } else if (m_fit == FitHeight) {
        if (t > s) {
            if (rel.x() < 0)
                x = contentX();
            else if (rel.x() > 1)
                x = contentX() + s * w - t * w;
        }
        y = 2;
    }

    if (animating) {
        m_scaleAnimation->setEndValue(t);
        m_xAnimation->setEndValue(x);
        m_yAnimation->setEndValue(y);
    } else {
        applyAtOnce({t, x, y});
    }

    if (m_fit == FitNone) {
        showBounds();
        m_boundsTimer.start(350, this);
    }
}

void PanZoom::reanchor(const QRectF &r)
{
    setRelativeCenter(r);
    takeRelativeContentRect(r);
}

void PanZoom::setRelativeCenter(const QRectF &r)
{
    const QRectF view = (r.width() == 0 && r.height() == 0) ? QRectF(pos(), m_viewSize) : r;
    const qreal s = contentScale();
    const qreal shownW = m_sourceSize.width() * s;
    const qreal shownH = m_sourceSize.height() * s;
    if (shownW > 0)
        m_relativeCenter.setX((view.x() + view.width() / 2 - contentX()) / shownW);
    if (shownH > 0)
        m_relativeCenter.setY((view.y() + view.height() / 2 - contentY()) / shownH);
}

void PanZoom::takeRelativeContentRect(const QRectF &r)
{
    if (r.width() > 0) {
        m_relativeContentRect.left = (contentX() - r.x()) / r.width();
        m_relativeContentRect.right = (contentX() + contentWidth() - r.x()) / r.width();
    }
    if (r.height() > 0) {
        m_relativeContentRect.top = (contentY() - r.y()) / r.height();
        m_relativeContentRect.bottom = (contentY() + contentHeight() - r.y()) / r.height();
    }
    m_positionStale = false;
}

// ---- centring ------------------------------------------------------------------------------

QPointF PanZoom::centerFractions() const
{
    const qreal s = contentScale();
    const qreal shownW = m_sourceSize.width() * s;
    const qreal shownH = m_sourceSize.height() * s;
    if (shownW <= 0 || shownH <= 0 || viewIsEmpty())
        return QPointF(qQNaN(), qQNaN());
    return QPointF((pos().x() + vw() / 2 - contentX()) / shownW,
                   (pos().y() + vh() / 2 - contentY()) / shownH);
}

bool PanZoom::isCentered(qreal tolerance) const
{
    const QPointF c = centerFractions();
    if (std::isnan(c.x()))
        return false;
    const qreal tol = std::abs(tolerance) <= 1e-12 ? 1e-12 : tolerance;
    return std::abs(c.x() - 0.5) <= tol && std::abs(c.y() - 0.5) <= tol;
}

bool PanZoom::isContentCentered(int toleranceX, int toleranceY) const
{
    const QPointF c = centerFractions();
    if (std::isnan(c.x()))
        return false;
    // Each axis against its own tolerance, in view pixels.
    return std::abs(c.x() - 0.5) <= toleranceX / vw() && std::abs(c.y() - 0.5) <= toleranceY / vh();
}

void PanZoom::centerContent(bool animated, const std::function<void()> &whenPlaced)
{
    m_freeScale = contentScale();
    m_relativeCenter = QPointF(0.5, 0.5);
    m_recomputeFree = true;
    relayout(animated);

    if (!whenPlaced)
        return;
    QPropertyAnimation *running = nullptr;
    if (animated) {
        if (m_yAnimation->state() == QAbstractAnimation::Running)
            running = m_yAnimation;
        else if (m_xAnimation->state() == QAbstractAnimation::Running)
            running = m_xAnimation;
    }
    if (!running) {
        whenPlaced();
        return;
    }
    // Runs once, when the animation stops for any reason; dropped with this object.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(running, &QAbstractAnimation::stateChanged, this,
                          [connection, whenPlaced](QAbstractAnimation::State state) {
                              if (state != QAbstractAnimation::Stopped)
                                  return;
                              QObject::disconnect(*connection);
                              whenPlaced();
                          });
}

void PanZoom::rememberBefore100()
{
    m_modeBefore100 = m_mode;
    m_scaleBefore100 = contentScale();
}

void PanZoom::toggleZoomTo100()
{
    if (!m_interactive)
        return;
    if (contentScale() != actualSize()) {
        rememberBefore100();
        showFreeAt100(false);
        return;
    }
    if (m_modeBefore100 != ModeFree) {
        if (fitForMode(m_modeBefore100) != FitNone)
            setMode(m_modeBefore100);
        return;
    }
    m_freeScale = m_scaleBefore100;
    m_recomputeFree = true;
    relayout(true);
}

void PanZoom::zoomTo100AndCenter()
{
    if (!m_interactive)
        return;
    if (contentScale() == actualSize()) {
        if (isCentered(0.001))
            return;
        if (m_mode == ModeFree || (m_mode == ModeFit && m_fit == FitNone)) {
            centerContent(true);
            return;
        }
    }
    rememberBefore100();
    showFreeAt100(true);
}

void PanZoom::showFreeAt100(bool centred)
{
    if (m_mode != ModeFree)
        setModeValue(ModeFree);
    if (m_fit != FitNone)
        setFitValue(FitNone);
    m_freeScale = actualSize();
    if (centred)
        m_relativeCenter = QPointF(0.5, 0.5);
    m_recomputeFree = true;
    relayout(true);
}

// ---- centre zone and interactive flag ------------------------------------------------------

bool PanZoom::isCenterVisible() const
{
    if (!contentIsValid() || m_content->opacity <= 0)
        return true;
    if (contentMouse || spacePan)
        return false;
    const qreal x0 = pos().x(), y0 = pos().y();
    const qreal cx = x0 + vw() / 2, cy = y0 + vh() / 2;
    const qreal left = qMax(cx - 71, qMin(x0 + vw() / 4 + 3, cx - 51));
    const qreal right = qMin(cx + 71, qMax(x0 + vw() - vw() / 4 - 3, cx + 51));
    const qreal top = qMax(cy - 83, qMin(y0 + vh() / 4 + 3, cy - 63));
    const qreal bottom = qMin(cy + 83, qMax(y0 + vh() - vh() / 4 - 3, cy + 63));
    return !contentRect().intersects(QRectF(QPointF(left, top), QPointF(right, bottom)));
}

void PanZoom::emitCenterVisible()
{
    emit centerVisibleChanged(isCenterVisible());
}

void PanZoom::onAnimationStateChanged(QAbstractAnimation::State newState, QAbstractAnimation::State)
{
    if (!contentIsValid())
        return;
    setInteractive(opacity() > 0 && newState == QAbstractAnimation::Stopped);
    if (newState == QAbstractAnimation::Stopped) {
        reanchor(QRectF(pos(), m_viewSize));
        emitCenterVisible();
    }
}

QVariant PanZoom::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemOpacityChange) {
        const qreal next = value.toReal();
        m_content->setOpacity(next);
        if (next <= 0 && opacity() > 0) {
            emitCenterVisible();
            setInteractive(false);
        } else if (next > 0 && opacity() <= 0) {
            emitCenterVisible();
            setInteractive(contentIsValid() &&
                           (!m_yAnimation || m_yAnimation->state() != QAbstractAnimation::Running));
        }
    } else if (change == ItemSceneHasChanged) {
        updateEdgeBounds();
    }
    return QGraphicsObject::itemChange(change, value);
}

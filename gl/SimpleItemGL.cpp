#include "gl/SimpleItemGL.h"

#include "gl/GraphicsScene.h"

#include <QGraphicsView>
#include <QMouseEvent>

#include <cmath>

namespace {
QGraphicsView *firstView(GraphicsScene *scene)
{
    if (!scene || scene->views().isEmpty())
        return nullptr;
    return scene->views().first();
}
} // namespace

SimpleItemGL::SimpleItemGL(QObject *parent)
    : QObject(parent)
{
    setTransformToDefault();
}

SimpleItemGL::~SimpleItemGL() = default;

void SimpleItemGL::setPos(qreal x, qreal y)
{
    if (std::abs(x - pos.x()) <= 1e-12 && std::abs(y - pos.y()) <= 1e-12)
        return;
    transformDirty = true;
    pos = QPointF(x, y);
    update();
}

void SimpleItemGL::setSize(QSize newSize)
{
    if (newSize == size)
        return;
    size = newSize;
    emit sizeChanged(size);
    transformDirty = true;
    update();
}

void SimpleItemGL::setScale(qreal newScale)
{
    if (newScale == scale)
        return;
    scale = newScale;
    emit scaleChanged(scale);
    transformDirty = true;
    update();
}

void SimpleItemGL::setOpacity(qreal newOpacity)
{
    if (newOpacity == opacity)
        return;
    opacity = newOpacity;
    emit opacityChanged(opacity);
    update();
}

void SimpleItemGL::setVisible(bool newVisible)
{
    if (newVisible == visible)
        return;
    visible = newVisible;
    update();
}

bool SimpleItemGL::contains(const QPointF &p) const
{
    return rect().contains(QPoint(qRound(p.x()), qRound(p.y())));
}

void SimpleItemGL::init() {}

void SimpleItemGL::releaseGL() {}

void SimpleItemGL::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}

void SimpleItemGL::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void SimpleItemGL::mouseReleaseEvent(QMouseEvent *) {}

void SimpleItemGL::hoverMoveEvent(QMouseEvent *) {}

void SimpleItemGL::mouseMoveEvent(QMouseEvent *) {}

void SimpleItemGL::hoverEnterEvent(QMouseEvent *) {}

void SimpleItemGL::hoverLeaveEvent() {}

void SimpleItemGL::setX(qreal x)
{
    if (x != pos.x())
        setPos(x, pos.y());
}

void SimpleItemGL::setY(qreal y)
{
    if (y != pos.y())
        setPos(pos.x(), y);
}

void SimpleItemGL::setCenter(const QPointF &c)
{
    setPos(c.x() - scale * size.width() * 0.5, c.y() - scale * size.height() * 0.5);
}

QPointF SimpleItemGL::mapFromScene(const QPointF &p) const
{
    return QPointF((p.x() - pos.x()) / scale, (p.y() - pos.y()) / scale);
}

QRectF SimpleItemGL::mapRectFromScene(const QRectF &r) const
{
    return QRectF((r.x() - pos.x()) / scale, (r.y() - pos.y()) / scale, r.width() / scale,
                  r.height() / scale);
}

QRectF SimpleItemGL::mapRectToScene(const QRectF &r) const
{
    return QRectF(scale * r.x() + pos.x(), scale * r.y() + pos.y(), scale * r.width(), scale * r.height());
}

bool SimpleItemGL::isUnderMouse() const
{
    QGraphicsView *view = firstView(scene);
    // No pointer is over a window not shown yet; asked, the server would first finish its work.
    if (!view || !view->isVisible())
        return false;
    const QPointF scenePos = view->mapToScene(view->mapFromGlobal(QCursor::pos()));
    return contains(mapFromScene(scenePos));
}

void SimpleItemGL::update()
{
    if (scene && !updatesSuppressed && !scene->suppressItemUpdates)
        scene->invalidate(QRectF(), QGraphicsScene::BackgroundLayer);
}

void SimpleItemGL::updateViewport()
{
    if (updatesSuppressed)
        return;
    if (QGraphicsView *view = firstView(scene))
        view->viewport()->update();
}

void SimpleItemGL::setTransformToDefault()
{
    transformFunction = [this](bool pixelUnits) {
        QMatrix4x4 m;
        m.translate(float(pos.x()), float(pos.y()));
        if (pixelUnits)
            m.scale(float(scale), float(scale));
        else
            m.scale(float(scale * size.width()), float(scale * size.height()));
        return m;
    };
    transformDirty = true;
    update();
}

QMatrix4x4 SimpleItemGL::transform(bool pixelUnits) const
{
    return transformFunction(pixelUnits);
}

void SimpleItemGL::setCursor(const QCursor &cursor)
{
    if (QGraphicsView *view = firstView(scene))
        view->setCursor(cursor);
}

void SimpleItemGL::setCursorShape(Qt::CursorShape shape)
{
    QGraphicsView *view = firstView(scene);
    if (view && view->cursor().shape() != shape)
        view->setCursor(shape);
}

void SimpleItemGL::unsetCursor()
{
    if (QGraphicsView *view = firstView(scene))
        view->unsetCursor();
}

const GLfloat *SimpleItemGL::modelView(bool pixelUnits)
{
    if (transformDirty) {
        const QMatrix4x4 m = transform(pixelUnits);
        const float *data = m.constData();
        std::copy(data, data + 16, mvCache);
    }
    return mvCache;
}

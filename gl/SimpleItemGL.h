#pragma once
// Base of every item drawn with OpenGL inside the graphics scene. Not a QGraphicsItem: the scene
// keeps its own ordered list, draws the visible items after the background and routes events.
#include <GL/glew.h>

#include "app/Fn.h"

#include <QCursor>
#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

class GraphicsScene;
class QMouseEvent;

class SimpleItemGL : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal opacity MEMBER opacity WRITE setOpacity)

public:
    explicit SimpleItemGL(QObject *parent = nullptr);
    ~SimpleItemGL() override;

    virtual void setPos(qreal x, qreal y);
    virtual void setSize(QSize size);
    virtual void setScale(qreal scale);
    virtual void setOpacity(qreal opacity);
    virtual void setVisible(bool visible);
    // p in item pixels, rounded to whole pixels; the edges are inside.
    virtual bool contains(const QPointF &p) const;

    // Called with the GL context current: create GL objects, delete them, draw.
    virtual void init();
    virtual void releaseGL();
    virtual void draw(const QMatrix4x4 &projection) = 0;

    // Positions in the events are in item pixels.
    virtual void mouseDoubleClickEvent(QMouseEvent *event);
    virtual void mousePressEvent(QMouseEvent *event);
    virtual void mouseReleaseEvent(QMouseEvent *event);
    virtual void hoverMoveEvent(QMouseEvent *event);
    virtual void mouseMoveEvent(QMouseEvent *event);
    virtual void hoverEnterEvent(QMouseEvent *event);
    virtual void hoverLeaveEvent();

    void setX(qreal x);
    void setY(qreal y);
    void setPos(const QPointF &p) { setPos(p.x(), p.y()); }
    // Centres the scaled item on c.
    void setCenter(const QPointF &c);

    QRect rect() const { return QRect(0, 0, size.width(), size.height()); }
    QPointF mapFromScene(const QPointF &p) const;
    QRectF mapRectFromScene(const QRectF &r) const;
    QRectF mapRectToScene(const QRectF &r) const;
    bool isUnderMouse() const;

    // Repaints the scene's GL layer unless this item or the scene suppresses updates.
    void update();
    // Repaints the first view's viewport unless this item suppresses updates.
    void updateViewport();

    void setTransformToDefault();
    // pixelUnits: item pixels to scene pixels; otherwise the unit square to the item's rectangle.
    QMatrix4x4 transform(bool pixelUnits) const;

    void setCursor(const QCursor &cursor);
    void setCursorShape(Qt::CursorShape shape);
    void unsetCursor();

    // Read by the scene and by owners; owners that draw this item as part of themselves also
    // write the geometry, updateRequest, updatesSuppressed and transformFunction directly.
    Fn<void()> updateRequest;
    Qt::MouseButtons acceptedButtons = Qt::LeftButton;
    bool acceptsHoverMove = false;
    bool transformDirty = true;
    QPointF pos;
    QSize size = QSize(0, 0);
    qreal scale = 1.0;
    qreal opacity = 1.0;
    bool visible = true;
    GLfloat mvCache[16] = {};
    GraphicsScene *scene = nullptr; // set by GraphicsScene::addItemGL
    bool updatesSuppressed = false;
    QString toolTip;
    std::function<QMatrix4x4(bool pixelUnits)> transformFunction;

signals:
    void sizeChanged(QSize size);
    void scaleChanged(qreal scale);
    void opacityChanged(qreal opacity);

protected:
    // Refreshes mvCache from the model-view function when the transform is dirty.
    const GLfloat *modelView(bool pixelUnits);
};

#pragma once
// A crop item that has borrowed a plain image item (no GL), in a scene with a view, and the
// mouse events the scene would hand it: for the tests of the crop item's operations.
#include "crop/CropRotateItemGL.h"
#include "gl/GraphicsScene.h"

#include <QGraphicsView>
#include <QMouseEvent>

namespace CropStage {

// An image item with a pixel size and nothing to draw.
class PlainImage : public SimpleItemGL
{
public:
    using SimpleItemGL::SimpleItemGL;
    void draw(const QMatrix4x4 &) override {}
};

// An image item owned by its own parent, borrowed by a crop item in a scene with a view.
struct Stage
{
    explicit Stage(QSize size = QSize(400, 300), QPointF at = QPointF(50, 40), qreal scale = 1.0)
        : image(new PlainImage(&owner))
    {
        scene.setSceneRect(0, 0, 800, 600);
        view.setScene(&scene);
        view.setFixedSize(800, 600);
        item.scene = &scene;
        image->scene = &scene;
        image->setSize(size);
        image->setPos(at);
        image->setScale(scale);
        item.acquireImage(image);
    }

    // The scene point of an image pixel as the picture is drawn now.
    QPoint sceneOf(QPointF imagePixel) const { return image->transform(true).map(imagePixel).toPoint(); }

    QObject owner;
    PlainImage *image;
    GraphicsScene scene;
    QGraphicsView view;
    CropRotateItemGL item;
};

inline QMouseEvent mouse(QEvent::Type type, QPoint scenePos, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(Qt::LeftButton);
    return QMouseEvent(type, QPointF(scenePos), QPointF(scenePos), Qt::LeftButton, buttons, mods);
}

inline void press(CropRotateItemGL &item, QPoint at)
{
    QMouseEvent e = mouse(QEvent::MouseButtonPress, at);
    item.mousePressEvent(&e);
}

inline bool move(CropRotateItemGL &item, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e = mouse(QEvent::MouseMove, to, mods);
    e.ignore();
    item.mouseMoveEvent(&e);
    return e.isAccepted();
}

inline void hover(CropRotateItemGL &item, QPoint at)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(at), QPointF(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    item.hoverMoveEvent(&e);
}

} // namespace CropStage

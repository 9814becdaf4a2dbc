#include "tests/support/SceneEvents.h"

#include <QCoreApplication>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneHoverEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>

namespace {

// Where the event lands: one item, or the scene that routes it.
struct Target
{
    QGraphicsItem *item;
    QGraphicsScene *scene;
    QPointF pos; // in the item's coordinates; the scene position for the scene
    QPointF scenePos;

    Target(QGraphicsItem *item, const QPointF &pos)
        : item(item)
        , scene(item->scene())
        , pos(pos)
        , scenePos(item->mapToScene(pos))
    {}
    Target(QGraphicsScene *scene, const QPointF &pos)
        : item(nullptr)
        , scene(scene)
        , pos(pos)
        , scenePos(pos)
    {}

    bool send(QEvent *event) const
    {
        if (item) {
            if (!scene)
                qWarning("SceneEvents: the item is in no scene");
            else
                scene->sendEvent(item, event);
        } else {
            QCoreApplication::sendEvent(scene, event);
        }
        return event->isAccepted();
    }
};

bool mouse(const Target &t, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneMouseEvent e(type);
    e.setPos(t.pos);
    e.setScenePos(t.scenePos);
    e.setScreenPos(t.scenePos.toPoint());
    e.setLastPos(t.pos);
    e.setLastScenePos(t.scenePos);
    e.setLastScreenPos(t.scenePos.toPoint());
    for (Qt::MouseButton b : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        if (b == button || (buttons & b)) {
            e.setButtonDownPos(b, t.pos);
            e.setButtonDownScenePos(b, t.scenePos);
            e.setButtonDownScreenPos(b, t.scenePos.toPoint());
        }
    }
    e.setButton(button);
    e.setButtons(buttons);
    e.setModifiers(modifiers);
    e.setAccepted(true);
    return t.send(&e);
}

bool hover(const Target &t, QEvent::Type type, Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneHoverEvent e(type);
    e.setPos(t.pos);
    e.setScenePos(t.scenePos);
    e.setScreenPos(t.scenePos.toPoint());
    e.setLastPos(t.pos);
    e.setLastScenePos(t.scenePos);
    e.setLastScreenPos(t.scenePos.toPoint());
    e.setModifiers(modifiers);
    return t.send(&e);
}

bool wheelAt(const Target &t, int delta, Qt::Orientation orientation, Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneWheelEvent e(QEvent::GraphicsSceneWheel);
    e.setPos(t.pos);
    e.setScenePos(t.scenePos);
    e.setScreenPos(t.scenePos.toPoint());
    e.setDelta(delta);
    e.setOrientation(orientation);
    e.setModifiers(modifiers);
    e.setAccepted(false); // the scene accepts for each receiver in turn
    return t.send(&e);
}

bool contextMenuAt(const Target &t, Qt::KeyboardModifiers modifiers)
{
    QGraphicsSceneContextMenuEvent e(QEvent::GraphicsSceneContextMenu);
    e.setPos(t.pos);
    e.setScenePos(t.scenePos);
    e.setScreenPos(t.scenePos.toPoint());
    e.setModifiers(modifiers);
    e.setReason(QGraphicsSceneContextMenuEvent::Mouse);
    e.setAccepted(false);
    return t.send(&e);
}

} // namespace

namespace SceneEvents {

bool press(QGraphicsItem *item, const QPointF &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return mouse({item, pos}, QEvent::GraphicsSceneMousePress, button, button, modifiers);
}

bool move(QGraphicsItem *item, const QPointF &pos, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    return mouse({item, pos}, QEvent::GraphicsSceneMouseMove, Qt::NoButton, buttons, modifiers);
}

bool release(QGraphicsItem *item, const QPointF &pos, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    return mouse({item, pos}, QEvent::GraphicsSceneMouseRelease, button, Qt::NoButton, modifiers);
}

bool doubleClick(QGraphicsItem *item, const QPointF &pos, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers)
{
    return mouse({item, pos}, QEvent::GraphicsSceneMouseDoubleClick, button, button, modifiers);
}

bool hoverEnter(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers)
{
    return hover({item, pos}, QEvent::GraphicsSceneHoverEnter, modifiers);
}

bool hoverMove(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers)
{
    return hover({item, pos}, QEvent::GraphicsSceneHoverMove, modifiers);
}

bool hoverLeave(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers)
{
    return hover({item, pos}, QEvent::GraphicsSceneHoverLeave, modifiers);
}

bool wheel(QGraphicsItem *item, const QPointF &pos, int delta, Qt::Orientation orientation,
           Qt::KeyboardModifiers modifiers)
{
    return wheelAt({item, pos}, delta, orientation, modifiers);
}

bool contextMenu(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers)
{
    return contextMenuAt({item, pos}, modifiers);
}

bool dragEnter(QGraphicsItem *item, const QPointF &pos, const QMimeData *data, Qt::DropActions actions,
               Qt::KeyboardModifiers modifiers)
{
    const Target t(item, pos);
    QGraphicsSceneDragDropEvent e(QEvent::GraphicsSceneDragEnter);
    e.setPos(t.pos);
    e.setScenePos(t.scenePos);
    e.setScreenPos(t.scenePos.toPoint());
    e.setMimeData(data);
    e.setPossibleActions(actions);
    e.setProposedAction(Qt::CopyAction);
    e.setButtons(Qt::LeftButton);
    e.setModifiers(modifiers);
    e.setAccepted(false);
    return t.send(&e);
}

bool press(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButton button,
           Qt::KeyboardModifiers modifiers)
{
    return mouse({scene, scenePos}, QEvent::GraphicsSceneMousePress, button, button, modifiers);
}

bool move(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButtons buttons,
          Qt::KeyboardModifiers modifiers)
{
    return mouse({scene, scenePos}, QEvent::GraphicsSceneMouseMove, Qt::NoButton, buttons, modifiers);
}

bool release(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButton button,
             Qt::KeyboardModifiers modifiers)
{
    return mouse({scene, scenePos}, QEvent::GraphicsSceneMouseRelease, button, Qt::NoButton, modifiers);
}

bool doubleClick(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButton button,
                 Qt::KeyboardModifiers modifiers)
{
    return mouse({scene, scenePos}, QEvent::GraphicsSceneMouseDoubleClick, button, button, modifiers);
}

bool wheel(QGraphicsScene *scene, const QPointF &scenePos, int delta, Qt::Orientation orientation,
           Qt::KeyboardModifiers modifiers)
{
    return wheelAt({scene, scenePos}, delta, orientation, modifiers);
}

bool contextMenu(QGraphicsScene *scene, const QPointF &scenePos, Qt::KeyboardModifiers modifiers)
{
    return contextMenuAt({scene, scenePos}, modifiers);
}

} // namespace SceneEvents

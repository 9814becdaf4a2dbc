#pragma once
// Mouse, hover, wheel, context-menu and drag events for scene tests, filled in as a view would
// fill them. An item overload delivers to that item through QGraphicsScene::sendEvent (filters
// first), with the position in the item's coordinates; a scene overload lets the scene route
// the event as from a view (receivers, mouse grab, hover), with the position in scene
// coordinates. Each returns whether the event came back accepted.
#include <QPointF>
#include <Qt>

class QGraphicsItem;
class QGraphicsScene;
class QMimeData;

namespace SceneEvents {

bool press(QGraphicsItem *item, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool move(QGraphicsItem *item, const QPointF &pos, Qt::MouseButtons buttons = Qt::LeftButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool release(QGraphicsItem *item, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool doubleClick(QGraphicsItem *item, const QPointF &pos, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool hoverEnter(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool hoverMove(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool hoverLeave(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// delta in eighths of a degree, 120 per notch
bool wheel(QGraphicsItem *item, const QPointF &pos, int delta = 120,
           Qt::Orientation orientation = Qt::Vertical, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool contextMenu(QGraphicsItem *item, const QPointF &pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The mime data stays the caller's.
bool dragEnter(QGraphicsItem *item, const QPointF &pos, const QMimeData *data,
               Qt::DropActions actions = Qt::CopyAction, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

// Routed by the scene. A move without buttons hovers; with buttons it goes to the grabber.
bool press(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButton button = Qt::LeftButton,
           Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool move(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButtons buttons = Qt::NoButton,
          Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool release(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool doubleClick(QGraphicsScene *scene, const QPointF &scenePos, Qt::MouseButton button = Qt::LeftButton,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool wheel(QGraphicsScene *scene, const QPointF &scenePos, int delta = 120,
           Qt::Orientation orientation = Qt::Vertical, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
bool contextMenu(QGraphicsScene *scene, const QPointF &scenePos,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier);

} // namespace SceneEvents

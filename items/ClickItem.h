#pragma once
// A HUD item that is one button: its hover, press and click come from a ClickArea over the
// item's shape, every change of the area's flags repaints, wheel and context-menu events stop
// at it, and a completed click emits clicked. Subclasses give the shape and paint by the flags
// (the play button of the movie controls). GUI thread only.
#include "items/ClickArea.h"

#include <QGraphicsObject>
#include <QPainterPath>

class ClickItem : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit ClickItem(QGraphicsItem *parent = nullptr);

    bool isHovered() const { return area.flags & ClickArea<QPainterPath>::Hovered; }
    bool isPressed() const { return area.flags & ClickArea<QPainterPath>::Pressed; }

signals:
    // A left press inside the shape released while the pointer is still inside.
    void clicked();

protected:
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

private:
    // The shape may change with the item's looks: the area takes it afresh for every event.
    void followShape() { area.region = shape(); }
    void hoverAt(const QPointF &pos);

    ClickArea<QPainterPath> area;
};

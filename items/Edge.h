#pragma once
// The handle of an edge panel, drawn along its window edge: it glows under the pointer, toggles
// its panel on a click, opens it when a drag enters, and on the top panel is a track over the
// folder with a grip, a pointer marker and a slide back along the whole edge when the position
// wraps from the last image to the first. Made by EdgePanel only, which forwards the window's
// requests (EdgePanel.cpp) and reads the handle's state; GUI thread only.
#include "items/FadeAnimation.h"
#include "items/WheelSteps.h"

#include <QColor>
#include <QGraphicsItem>
#include <QPainter>
#include <QPixmap>
#include <QPointF>
#include <QRect>

class EdgePanel;
class GestureScrollEvent;

class Edge : public QGraphicsItem
{
public:
    Edge(Qt::Alignment edge, EdgePanel *panel);
    ~Edge() override;

    // The glow's tint; the panel gives its palette's Window colour at polish.
    void setColor(const QColor &c);
    // Moves the grip to the current position along the track line and repaints.
    void placeGrip();
    // The grip position; from about 1 to exactly 0 (or back) the grip slides while animated, and
    // a change during the slide is taken at its end. Changes of 0.001 or less and non-finite
    // values are ignored.
    void setPosition(double p);
    double gripPosition() const { return position; }
    // The grip's centre, or the centre it would have at p, in scene coordinates.
    QPointF gripCenterInScene() const;
    QPointF gripCenterAt(double p) const;
    void setAnimated(bool value) { animated = value; }
    // Sizes the handle; the grip's bottom follows the height.
    void resize(qreal width, qreal height);
    // Stores an end only when it moves by more than 1e-12; then places the grip again.
    void setTrack(const QPointF &start, const QPointF &end);
    // The track exists only while active; returns whether the state changed (then repaints).
    bool setActive(bool value);
    void setToolTipText(const QString &text);

    bool isActive() const { return !inactive; }
    bool isRewinding() const;
    int rewindDuration() const;
    QRect gripRect() const { return grip; }
    int marker() const { return markerX; }
    bool isInTrack() const { return inTrack; }
    qreal glowLevel() const { return glow; }
    QPointF trackStartPoint() const { return trackStart; }
    QPointF trackEndPoint() const { return trackEnd; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

protected:
    bool sceneEvent(QEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    friend class EdgePanel;

    bool isTop() const { return alignment == Qt::AlignTop; }
    // The inner side of the track line, while active.
    bool inTrackBand(const QPointF &pos) const;
    // Along the track, not clamped; 0 on a track shorter than a pixel.
    double positionAt(const QPointF &pos) const;
    // The grip's clamped centre x for a position.
    int clampedCenter(double p) const;
    void placeGripAt(QRect &rect, double p) const;
    void setMarker(double p);
    void setViewCursor(Qt::CursorShape shape);
    void unsetViewCursor();
    void glowForward();
    void glowBackward();
    // The top handle grows under the pointer while closed.
    void setTopHeight(bool hovered);
    void toggle();
    void wheelSteps(int delta);
    void gestureEvent(GestureScrollEvent *event);
    void setPieces(qreal start, qreal end, qreal at, bool vertical, qreal opacity);
    void onGlowValue(qreal value);
    void onRewindValue(qreal value);

    EdgePanel *const panel;
    FnAnimation<qreal> *const glowAnimation; // 0 to 1, Qt's default 250 ms
    QPixmap glowPixmap;
    QPainter::PixmapFragment glowPieces[3];
    qreal glow = 0.0;
    QColor color;
    QSizeF size{-1, -1};
    QPointF trackStart;
    QPointF trackEnd;
    QPointF pressPos;
    QRect grip{QPoint(0, 0), QPoint(15, -1)};
    bool inactive = true;
    double position = 0.0;
    int markerX = 0;
    bool inTrack = false;
    bool dragging = false;
    bool pressed = false;
    bool animated = true;
    QString toolTipText;
    FnAnimation<qreal> *const rewindAnimation; // 1 to 0; its duration set before each run
    double pendingPosition = 0.0;
    const Qt::Alignment alignment;
    WheelSteps wheel; // wheel deltas over the track not yet turned into steps
};

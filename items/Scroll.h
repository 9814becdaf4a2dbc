#pragma once
// The thin scroll bar under the thumbnail strip: a resize grip at its left end (the header
// resizes the strip with it), then a track whose slider shows the visible part of the strip.
// The slider can be dragged, a press on the track makes it jump there, and the track fades in
// while the strip overflows. The strip header makes it and wires it to the strip. GUI thread only.
#include <QGraphicsObject>
#include <QPalette>
#include <QRect>

class QPropertyAnimation;
class Sprite;

class Scroll : public QGraphicsObject
{
    Q_OBJECT
    // Spelled so: the visibility of the track, 0 to 1.
    Q_PROPERTY(qreal scrollVisiblity READ scrollVisiblityValue WRITE setScrollVisiblity)

public:
    enum StateBit : quint8 {
        TrackHovered = 0x1,
        SliderHovered = 0x2,
        Dragging = 0x4,
        GrabbedSlider = 0x8, // the drag started inside the slider: it may leave the track
    };

    explicit Scroll(QGraphicsItem *parent);

    qreal scrollVisiblityValue() const { return scrollVisiblity; }
    void setScrollVisiblity(qreal v);
    // Fade the track in and out.
    void showBar();
    void hideBar();
    void updateSlider();
    // The header's layout: a height change gives the grip that height too.
    void setBarHeight(qreal height);
    void setBarWidth(qreal width);
    // One drag step with the pointer at x.
    void moveSliderTo(int x);
    // Colours, and the grip's icon, cursor and size from the bar height.
    void applyPalette(const QPalette &p);
    // Where the track starts and ends, right of the grip.
    int trackStart() const;
    int trackEnd() const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QPalette palette;
    Sprite *grip;
    qreal barWidth = -1;  // written by the header
    qreal barHeight = -1; // written by the header
    qreal scrollVisiblity = 0;
    int minimum = 0;
    int maximum = 99;
    qreal position = 0; // of the slider along the free track, 0 to 1
    qreal visibleRatio = 0.5;
    QRect slider;
    int dragOffset = 0; // pointer x minus the slider's left at the press
    qreal hoverX = 0;
    quint8 state = 0;
    QPropertyAnimation *visibilityAnimation;

signals:
    // Only for user drags and track presses.
    void valueChanged(int val);
    void sliderReleased();

public slots:
    // Neither emits valueChanged. An empty range keeps the slider where it is.
    void setValue(int val);
    void setRange(int newMin, int newMax);
    void setVisibleRatio(qreal val);

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    bool onGrip(const QPointF &pos) const;
    void hoverAt(qreal x);
    int gripWidth() const;
};

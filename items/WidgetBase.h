#pragma once
// The base of the HUD's buttons and tabs: keeps hovered and pressed against the widget's own
// shape, turns Qt's mouse and hover handlers into small hooks for subclasses, and swallows
// wheel, context-menu and scroll-gesture events so that nothing behind a control reacts.
// GUI thread only.
#include <QGraphicsWidget>

class WidgetBase : public QGraphicsWidget
{
public:
    enum Flag : quint8 {
        Hovered = 0x1,
        Pressed = 0x2, // a left press that began inside the shape is held
    };

    explicit WidgetBase(QGraphicsItem *parent = nullptr);

    // Left, top, width and height each truncated toward zero.
    void setGeometry(const QRectF &rect) override;

    quint8 flags = 0; // written by the handlers below and by subclasses that take a hook over

protected:
    bool event(QEvent *e) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;

    // Hooks, in this order; subclasses rely on it. Release comes before pressed is cleared, so
    // onRelease tells a click (pressed and hovered) from a cancelled press.
    virtual void onPress(QGraphicsSceneMouseEvent *) {}
    virtual void onRelease(QGraphicsSceneMouseEvent *) {}
    virtual void onMoveInside(QGraphicsSceneMouseEvent *) {}
    virtual void onMoveOutside(QGraphicsSceneMouseEvent *) {}
    virtual void onHoverEnter(QGraphicsSceneHoverEvent *) { flags |= Hovered; }
    virtual void onHoverLeave(QGraphicsSceneHoverEvent *) { flags &= ~Hovered; }
    virtual void onHoverInside(QGraphicsSceneHoverEvent *) { flags |= Hovered; }
    virtual void onHoverOutside(QGraphicsSceneHoverEvent *) { flags &= ~(Hovered | Pressed); }
};

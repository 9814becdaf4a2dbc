#pragma once
// The smallest clickable control of the HUD: one icon drawn in the look of its state (normal,
// hovered, pressed, disabled, checked), a hover cursor for the view, and a click hook. Owners
// set icon, size and state bits directly (then invalidate()) and watch it through `changed`
// or, as its scene event filter, through its events. GUI thread only.
#include <QCursor>
#include <QGraphicsItem>
#include <QIcon>
#include <QPixmap>

#include <functional>

class QAction;

class Sprite : public QGraphicsItem
{
public:
    enum Flag : quint8 {
        Checked = 0x1,
        Hovered = 0x2,
        Pressed = 0x4,
        Checkable = 0x8,
        Stale = 0x10, // the pixmap is rebuilt at the next paint
    };

    // The parent, when in a scene, sees every event of the sprite first (sceneEventFilter).
    explicit Sprite(QGraphicsItem *parent, bool checkable = false);

    // The set size; while unset, the icon's first available size, which then becomes the size.
    QSize iconSize() const;
    // Marks the look stale, repaints and calls changed.
    void invalidate();
    // Turns about its centre in whole pixels: a 15 x 15 sprite about (7, 7).
    void setSize(QSize value);
    // The view's cursor while hovered; a cursor of the same shape changes nothing.
    void setCursor(const QCursor &value);
    void unsetCursor();

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

    std::function<void()> changed; // set by the owner: the look changed
    QIcon icon;                    // set by the owner, followed by invalidate()
    mutable QSize size{-1, -1};    // set through setSize, or filled in by iconSize()
    quint8 flags;                  // owners set Pressed or Checked directly, then invalidate()
    QCursor cursor{Qt::ArrowCursor};
    Qt::MouseButtons buttons = Qt::LeftButton; // accepted while enabled

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

    // A press and a release while still hovered; runs before a checkable sprite flips.
    virtual void onClicked() {}

private:
    void filterThroughParent();

    QPixmap pixmap; // the current look, built while stale
};

// Shows a QAction's icon and tooltip and triggers it. The owner calls setAction again when the
// action changes, so the enabled state follows the action and the parent item.
class ActionSprite : public Sprite
{
public:
    explicit ActionSprite(QGraphicsItem *parent);

    void setAction(QAction *value);

    QAction *action = nullptr;

protected:
    void onClicked() override;
};

// Calls a member function of T on click.
template <typename T>
class ClickSprite : public Sprite
{
public:
    explicit ClickSprite(QGraphicsItem *parent)
        : Sprite(parent, false)
    {}

    T *target = nullptr;           // set by the owner
    void (T::*method)() = nullptr; // set by the owner

protected:
    void onClicked() override
    {
        if (target && method)
            (target->*method)();
    }
};

#pragma once
// Two layout items side by side with a narrow handle between them, inside the HUD panels. The
// split is a fraction of the box width, or (factor -1 or less) a kept width of the right part.
// A resizable box's handle drags the split, and a double click on it gives the right item its
// preferred width back. Both an item (the parent of its items) and a layout item, so a
// panel's QGraphicsLinearLayout can hold it. GUI thread only.
#include "items/Sprite.h"

#include <QGraphicsLayoutItem>

class HBox : public QGraphicsItem, public QGraphicsLayoutItem
{
public:
    enum { Type = QGraphicsItem::UserType + 1 }; // code that finds boxes among items tests it

    HBox(qreal factor, bool resizable, QGraphicsItem *parent = nullptr);
    ~HBox() override;

    // Null is ignored; the item's graphics item becomes a child of the box.
    void setFirstItem(QGraphicsLayoutItem *item);
    void setSecondItem(QGraphicsLayoutItem *item);
    // Lays out again in the current geometry (a child whose size hint changed asks for it).
    void relayout();

    int type() const override { return Type; }
    QRectF boundingRect() const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    // Updates the box and activates the layout of the widget that holds it at once.
    void updateGeometry() override;
    void setGeometry(const QRectF &rect) override;

    QGraphicsLayoutItem *firstItem = nullptr;
    QGraphicsLayoutItem *secondItem = nullptr;
    Sprite handle;
    qreal factor;        // handle's left edge over the box width; -1 or less keeps tailWidth
    int pressX = 0;      // where the handle was grasped, in its own coordinates
    int tailWidth = 130; // handle's left edge to the box's right edge, stored by every layout
    bool resizable;

protected:
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    void setUpHandle();
};

#pragma once
// A HUD button with an icon and a label in a rounded frame and, optionally, a menu part at one
// side that opens a popup menu of `menuActions`. A press on the menu part acts at once; a
// slide started on the button toward the menu part opens the menu, vertical slides are left
// to subclasses (the zoom and rotate buttons). The frame grows over the menu part a moment
// after the pointer arrives and shrinks a while after it leaves. GUI thread only.
#include "items/ButtonPair.h"

#include <QLineF>
#include <QList>

class MenuButtonBase : public ButtonPairBase
{
public:
    enum MenuFlag : quint8 {
        Expanded = 0x1, // the frame covers the menu part, which shows the second icon
        Slid = 0x2,     // the current press became a slide
    };

    // AlignLeft: main part left, menu part right; AlignRight: the reverse.
    MenuButtonBase(Qt::Alignment alignment, bool withMenu, QGraphicsItem *parent = nullptr);

    void setPadding(double value);
    // Frame, divider and menu icon for rect; returns the main and the menu part's rectangles.
    void paintFrame(QPainter *painter, QRectF rect, QRectF *mainRect, QRectF *menuRect);
    // The looks of a press held on the menu part and on the main part.
    void pressMenuPart();
    void pressMainPart();

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    QList<QAction *> menuActions; // assigned by the owner; showMenu lists them

protected:
    virtual void onSlideLeft(QGraphicsSceneMouseEvent *event);
    virtual void onSlideRight(QGraphicsSceneMouseEvent *event);
    virtual void onSlideUp(QGraphicsSceneMouseEvent *) {}
    virtual void onSlideDown(QGraphicsSceneMouseEvent *) {}
    // Runs the popup menu modally below the button; returns when it has closed.
    virtual void showMenu();

    void updateHoverPart(QPointF pos) override;
    void clearHoverPart() override;
    void onHoverInside(QGraphicsSceneHoverEvent *event) override;
    void timerEvent(QTimerEvent *e) override;
    void onPress(QGraphicsSceneMouseEvent *event) override;
    void onRelease(QGraphicsSceneMouseEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    void polishEvent() override {}
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;

    quint8 menuFlags = 0;
    QBasicTimer hoverTimer;
    const bool withMenu;
    QLineF divider;
    double menuWidth;
    QPointF pressPos;

private:
    // Runs the menu where a handler may touch nothing afterwards unless the button still lives.
    bool showMenuGuarded();

    bool menuDue = false; // set by onPress: the press on the menu part opens the menu
};

#pragma once
// HUD buttons with up to three actions: a main action, an alternative one that Shift turns a
// main click into, and a second action on a second part right or left of `split`. The base
// tracks the hovered and the pressed part, shows that part's tooltip, repaints when an action
// changes, and can show itself at full opacity for a while over its faded panel.
// `ButtonPair` draws the two parts as halves of one rounded shape with a divider (the back and
// forward buttons). Menu buttons and the zoom button derive from the base. GUI thread only.
#include "items/WidgetBase.h"

#include <QBasicTimer>
#include <QIcon>
#include <QPolygonF>
#include <QStaticText>

class QAction;
class ToParentOpAnimation;

class ButtonPairBase : public WidgetBase
{
public:
    enum PartFlag : quint8 {
        MainHovered = 0x1,
        MainPressed = 0x2, // the current press began on the main part
    };

    explicit ButtonPairBase(QGraphicsItem *parent = nullptr);
    ~ButtonPairBase() override;

    // Each action is added to the widget's actions once, so its changes repaint the button.
    void setAction(QAction *action);
    void setSecondAction(QAction *action);
    void setAltAction(QAction *action);
    void setIcon(const QIcon &value);
    void setSecondIcon(const QIcon &value);
    // Rich text allowed; the geometry is updated only when the text's size changes.
    void setText(const QString &value);
    // While the panel is faded out: full opacity for 2000 ms, then back to the panel's.
    void showOverFade();

    const QIcon &mainIcon() const { return icon; }
    QSize iconSize() const;
    QSize secondIconSize() const;
    bool isMainEnabled() const;
    bool isSecondEnabled() const;
    bool isAltEnabled() const;
    void triggerMain();
    void triggerSecond();
    void triggerAlt();

protected:
    virtual void updateHoverPart(QPointF pos);
    virtual void clearHoverPart();
    virtual void onMainClicked();
    virtual void onSecondClicked();
    virtual void showMainToolTip();
    virtual void showSecondToolTip();
    virtual void onAltClicked();

    // The main part: all of the button without a second part or for an alignment that is
    // neither left nor right.
    bool isOnMainPart(const QPointF &pos) const;

    void onPress(QGraphicsSceneMouseEvent *event) override;
    void onMoveInside(QGraphicsSceneMouseEvent *event) override;
    void onRelease(QGraphicsSceneMouseEvent *event) override;
    void onHoverEnter(QGraphicsSceneHoverEvent *event) override;
    void onHoverLeave(QGraphicsSceneHoverEvent *event) override;
    void onHoverInside(QGraphicsSceneHoverEvent *event) override;
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

    double split = -1; // negative: no second part
    quint8 partFlags = 0;
    QAction *mainAction = nullptr;
    QAction *altAction = nullptr;
    QAction *secondAction = nullptr;
    QIcon icon;
    QStaticText text;
    mutable QSize iconSizeCache{-1, -1};
    QIcon secondIcon;
    mutable QSize secondIconSizeCache{-1, -1};
    double padding = 5;
    QBasicTimer fadeTimer;
    ToParentOpAnimation *fadeBack;
    Qt::Alignment alignment = Qt::AlignLeft; // the side of the main part
};

class ButtonPair : public ButtonPairBase
{
public:
    // style 0: round ends and a gap between the halves; 1: corners of radius 3; others square.
    ButtonPair(int style, QGraphicsItem *parent = nullptr);

    QPainterPath shape() const override;
    void updateGeometry() override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    qreal radius() const;
    void rebuildPolygons();

    bool geometryDirty = true;
    QPolygonF mainPolygon;
    QPolygonF secondPolygon;
    QLineF divider;
    int partSize = 0;
    int gap;
    int style;
};

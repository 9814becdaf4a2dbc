#pragma once
// The two-part button of the HUD: a main action and a second one. This form only keeps the
// actions; its look and input come with the HUD kit.
#include <QGraphicsObject>
#include <QPointer>

class QAction;

class ButtonPairBase : public QGraphicsObject
{
    Q_OBJECT

public:
    explicit ButtonPairBase(QGraphicsItem *parent = nullptr);

    void setAction(QAction *action) { mainAction = action; }
    void setSecondAction(QAction *action) { secondAction = action; }
    QAction *action() const { return mainAction; }
    QAction *second() const { return secondAction; }

    QRectF boundingRect() const override { return QRectF(); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    QPointer<QAction> mainAction;
    QPointer<QAction> secondAction;
};

class ButtonPair : public ButtonPairBase
{
    Q_OBJECT

public:
    ButtonPair(int kind, QGraphicsItem *parent);

    int kind() const { return pairKind; }

private:
    int pairKind;
};

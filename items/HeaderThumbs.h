#pragma once
// The scene widget that carries the thumbnail strip in the top panel: the strip, the previous
// and next arrows (its first two actions), the thin scroll bar with the resize grip, a rounded
// background that grows down with the strip, and a placeholder link (to the third action or a
// folder dialog) while the folder list is empty. The main window makes it once, adds the three
// actions and wires the model's folder lists and index to it. GUI thread only.
#include "app/Fn.h"
#include "db/DbEntryList.h"
#include "items/WheelSteps.h"

#include <QGraphicsWidget>
#include <QPainterPath>
#include <QStaticText>

#include <functional>

class ActionSprite;
class FadeAnimation;
class ISimpleProvider;
class QPropertyAnimation;
class Scroll;
class ThumbsItem;

class HeaderThumbs : public QGraphicsWidget
{
    Q_OBJECT

public:
    // sizeRatio 0 to 1 (clamped) gives strip heights 33 to 96.
    HeaderThumbs(ISimpleProvider *provider, qreal sizeRatio, QGraphicsItem *parent);
    ~HeaderThumbs() override;

    // Brings the selected cell to ratio of the width, animated (while the panel's handle moves).
    void scrollSelectedTo(qreal ratio);
    void setSizeRatio(qreal ratio);
    void saveScrollAnchor();

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void setGeometry(const QRectF &rect) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void updateGeometry() override;

    // The folder dialog behind the placeholder link; tests put an answer here.
    std::function<QString(QGraphicsItem *item, const QString &startFolder, const QString &title)> askFolder;

    ISimpleProvider *provider;
    ThumbsItem *thumbs;
    ActionSprite *prevArrow;
    ActionSprite *nextArrow;
    Scroll *scroll;
    QPropertyAnimation *stripFade;
    FadeAnimation *scrollFade;
    qreal sizeRatio = 0;
    QPointF gripPressPos; // in scroll bar coordinates
    QPainterPath shapePath;
    QStaticText placeholder;
    QString placeholderTip;
    QRectF placeholderRect;
    QRectF textArea; // left of the arrows: hover zone, clip and centring box of the placeholder
    Fn<bool(int)> *selectCallbackSlot; // the strip's selection callback, written by the owner

signals:
    void selectionChanged(int pos);

public slots:
    void setThumbs(const DbEntryList &entries);
    void selectAndScrollInView(int index);
    void selectIndex(int index);

protected:
    bool event(QEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private slots:
    void onVisibleRatioChanged(qreal ratio);

private:
    void updatePlaceholder();
    void placePlaceholder();
    void buildShape(bool plain);
    void setStripFollowsOpacity(bool follows);
    void watchChildren();
    void actionAdded();
    void actionChanged(QAction *action);
    void pointerAt(const QPointF &pos);
    bool arrowEvent(ActionSprite *arrow, QEvent *event);
    bool scrollBarEvent(QEvent *event);
    // Wheel deltas over an arrow add up: each full notch browses once, up back and down on.
    void arrowWheel(int delta);
    int arrowWidth(const ActionSprite *arrow) const;
    void setArrowSize(ActionSprite *arrow, const QSize &size);

    WheelSteps wheel; // wheel deltas over the arrows not yet turned into steps
};

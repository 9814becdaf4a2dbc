#pragma once
// The crop overlay: over the crop it draws the frame with corner marks, the edge and corner
// handles, the move handle, the thirds and centre guides, and hangs the control bar below.
// Handle drags, typed boxes and the bar's buttons reach the crop item only through the callback
// members that the crop controller fills; the overlay never sees the item. GUI thread only.
#include "app/Fn.h"
#include "crop/OverlayControls.h"

#include <QBasicTimer>
#include <QColor>
#include <QGraphicsObject>
#include <QPalette>
#include <QRect>
#include <QVector>

#include <functional>

class PopupMenu;
class QGraphicsProxyWidget;
class QPropertyAnimation;

class OverlayItem : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(QColor color READ color WRITE setColor)

public:
    // palette: frame, handles and guides; controlsPalette: the control bar and its menus.
    OverlayItem(const QPalette &palette, const QPalette &controlsPalette, QGraphicsItem *parent = nullptr);
    ~OverlayItem() override;

    // Shows, refreshes, lays out and activates; takes focus when focus is true. Only
    // setActivated reports the change, so the controller's panels follow its own steps.
    void activate(bool focus);
    void deactivate();
    void setActivated(bool on);

    // The crop in the item's edit space, inclusive corners; a new one is reported.
    void setCropRect(const QRect &r);
    void moveCropTo(const QPoint &topLeft);
    QRect cropRect() const { return QRect(QPoint(x1, y1), QPoint(x2, y2)); }
    // The crop on screen, inclusive corners in scene coordinates.
    void setCropSceneRect(const QRect &r);
    QRectF controlsSceneRect() const;
    // p (overlay coordinates) is on no child and more than 15 pixels outside the frame.
    bool isOutside(const QPointF &p) const;
    // A box is typed into, a handle dragged, or the pointer rests on the guides or the bar.
    bool isInteracting() const;
    void execMenu();
    // The snap feedback: the colour goes green and back.
    void flashColor();
    void hideControls();
    void showControls();
    void refreshControls();
    void setAutocropActive(bool on);
    void unlockRatio();
    void setBackgroundColor(const QColor &colour);
    QColor backgroundColor() const;
    void setBackgroundColorChanged(std::function<void(const QColor &)> callback);
    // Opacity of the guides and the control bar.
    void setFade(double value);
    void showHCenterLine(bool on);
    void showVCenterLine(bool on);
    bool isHCenterLineShown() const { return hCenterLine; }
    bool isVCenterLineShown() const { return vCenterLine; }

    QColor color() const { return lineColor; }
    void setColor(const QColor &value);
    OverlayControls *controls() const { return bar; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Written by the crop controller.
    int x1 = 0;
    int y1 = 0;
    int x2 = -1;
    int y2 = -1;
    bool activated = false;
    QVector<qreal> savedZValues;

    // Callbacks filled by the crop controller; the empty ones are tested before a call.
    std::function<void(const QRect &)> cropRectChanged;
    std::function<void(const QPoint &, double)> cropBeginModifyScene;
    std::function<void(const QPoint &, bool)> cropBeginPosModifyScene;
    std::function<void(const QPoint &)> cropPosModifiedScene;
    std::function<void(const QPoint &, Qt::Alignment, bool, bool, bool)> cropModifiedScene;
    std::function<void()> cropEndModifyScene;
    std::function<void()> revertCrop;
    std::function<void(bool)> activatedChanged;
    std::function<bool()> needsCanvasColor;
    std::function<bool()> isCropModified;
    std::function<Qt::Alignment()> cropAlignment;
    std::function<void(Qt::Alignment)> alignCrop;
    Fn<void()> showItemChrome;
    Fn<void()> fadeItemChromeLater;
    // Runs a menu of the bar at pos (overlay coordinates); tests replace it.
    std::function<void(PopupMenu *menu, const QPointF &pos)> runMenu;

public slots:
    void cancelLiveInteraction();

signals:
    void liveInteractionStarted();
    void liveInteractionFinished();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private:
    class Handle;
    class Guides;
    class BarProxy;

    // From a handle: a drag begins, moves or ends (scene positions).
    void beginHandleDrag(const Handle *handle, const QPointF &pressPos, const QPointF &pos);
    void moveHandleDrag(const Handle *handle, const QPointF &pos, Qt::KeyboardModifiers mods);
    void endHandleDrag();
    void layoutChildren();
    // The active look: handles and bar shown, the guides let presses through.
    void applyActivated(bool on);
    void openBarMenu(PopupMenu *menu, QWidget *button);
    // The button's tip comes back and its hover look ends unless the pointer is on it.
    void onBarMenuClosed(QWidget *button, const QString &tip);
    void execAlignMenu();
    void onBarEdited(bool editing);

    QPalette controlsPalette;
    QColor lineColor;
    QColor baseColor;
    QSizeF frame;
    QVector<Handle *> handles;
    Handle *moveHandle;
    Guides *guides;
    OverlayControls *bar;
    BarProxy *barProxy;
    QPropertyAnimation *flash;
    QBasicTimer barTimer;
    bool dragging = false;
    bool dragCancelled = false;
    bool autocropActive = false;
    bool controlsHidden = false;
    bool hCenterLine = false;
    bool vCenterLine = false;
};

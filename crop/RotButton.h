#pragma once
// The rotate button of the Edit panel: a click turns the picture by 90 degrees through the main
// action once the double-click interval has passed (right button or Shift: the other way), a
// double click runs the second action, a vertical slide or the wheel rotates precisely through
// rotStarted, rotChanged and rotFinished. A marker under the button shows that the picture is
// displayed by its EXIF orientation and offers to apply it to the file. The window creates,
// places and connects it; the crop controller connects the rotation signals. GUI thread only.
#include "items/ClickArea.h"
#include "items/DoubleClickButton.h"

#include <QIcon>
#include <QObject>

#include <functional>

class PopupMenu;

class RotButton : public DoubleClickButton
{
    Q_OBJECT

public:
    // side: the menu part's side, Qt::AlignLeft or Qt::AlignRight.
    RotButton(bool withMenu, int side, QGraphicsItem *parent = nullptr);

    // The EXIF orientation code of the shown picture; 2 to 8 show the marker.
    void setOrientation(int code);
    // Cleared by the crop controller while it runs: the marker then takes no room.
    void setOrientationVisible(bool visible);
    bool isOrientationVisible() const { return orientationVisible; }
    bool isMarkerShown() const;
    // The window's icon while Shift is held, and whether it is.
    void setShiftIcon(const QIcon &value);
    const QIcon &shiftHeldIcon() const { return shiftIcon; }
    void setShiftHeld(bool held);

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The stored automatic-crop mode; set by the window from the settings at start.
    int autocropMode = 0;
    // The main part's tooltip, written by the window.
    QString mainToolTip;
    // Runs the orientation menu modally at pos (item coordinates); tests replace it.
    std::function<void(PopupMenu &menu, QPointF pos)> execMenu;

signals:
    void rotStarted();
    void rotChanged(qreal val);
    void rotFinished();
    void doubleClicked();
    void autocropHasChanged();
    void applayOrientation();

protected:
    bool event(QEvent *e) override;
    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;
    void resizeEvent(QGraphicsSceneResizeEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void onRelease(QGraphicsSceneMouseEvent *event) override;
    void onSingleClick() override;
    void onDoubleClick() override;
    void onHoverEnter(QGraphicsSceneHoverEvent *event) override;
    void clearHoverPart() override;
    void onMainClicked() override {}
    void onSlideLeft(QGraphicsSceneMouseEvent *event) override;
    void onSlideRight(QGraphicsSceneMouseEvent *event) override;
    void onSlideUp(QGraphicsSceneMouseEvent *event) override;
    void onSlideDown(QGraphicsSceneMouseEvent *event) override;
    void showMenu() override {}

private:
    // The button without the marker's room.
    QRectF mainRect() const;
    int markerRoom() const;
    void beginSlide(QGraphicsSceneMouseEvent *event);
    void showOrientationMenu();
    void placeMarker();

    QPointF dragStart;
    bool dragging = false;
    bool pressOnMain = false;
    ClickArea<QRect> orientationArea;
    QIcon markerIcon;
    QIcon shiftIcon;
    bool shiftHeld = false;
    int orientation = -1;
    bool orientationVisible = true;
};

#pragma once
// The pill-shaped bar of the movie controls: the menu button, the frame track and the speed
// label. A click on the label toggles slow motion, a double click double speed; the menu offers
// Autoplay and saving all frames (Cancel while that runs); hovering the track peeks at a frame
// with a button that saves it. It reaches the player only through the functions MovieControls
// fills; frame numbers count from 1. GUI thread.
//   Controls.cpp      construction, layout, painting, the speed label
//   ControlsMenu.cpp  the menu and the frame peek
#include <QBasicTimer>
#include <QFont>
#include <QGraphicsObject>
#include <QPalette>
#include <QPixmap>
#include <QRect>

#include <functional>

class PeekThumb;
class PopupMenu;
class Sprite;
class Track;

class Controls : public QGraphicsObject
{
public:
    Controls(QGraphicsItem *parent, const QPalette &palette, const QFont &font);
    ~Controls() override;

    uint framesCount() const;
    // The size is the sum of the menu button, the track and the label; MovieControls sets it.
    void setSize(qreal w, qreal h);
    void layoutParts();
    qreal menuButtonWidth() const;
    qreal labelWidth() const { return labelRect.width(); }

    // Stores the speed, tells speedChanged and repaints.
    void setSpeed(uint percent);
    // Opens the menu centred above x (bar coordinates); returns when it closes.
    void showMenu(qreal x);
    // Refills the menu from the autoplay and save-all state.
    void updateMenuActions();
    void setInSaveAllFrames(bool on);
    void setSaveAllFramesAvailable(bool on);
    void showPeekThumb();
    void onTrackHover(uint frame, double x);
    void hidePeekThumb();
    void hidePeekThumbLater();
    void refresh();

    // Filled by MovieControls; frame numbers from 1.
    std::function<void(uint)> speedChanged = [](uint) {};
    std::function<QString(uint)> frameLabel;
    std::function<void(uint, std::function<void(const QPixmap &)>)> frameThumb;
    std::function<void(uint)> frameSave;
    std::function<void()> saveAllFrames;
    std::function<void()> cancelSaveAllFrames;
    // Runs the menu modally at a point in bar coordinates; tests replace it.
    std::function<void(PopupMenu *, const QPointF &)> execMenu;

    bool autoplay = false; // the Autoplay entry, read and written by MovieControls
    uint speed = 100;      // percent: 25, 100 or 200
    QRect labelRect;
    Sprite *const menuButton;
    Track *const track;

    PeekThumb *peekThumb() const { return peek; }
    PopupMenu *popupMenu() const { return menu; }
    bool isLabelHovered() const { return labelHovered; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;

private:
    void setLabelHovered(bool on);
    QString labelText() const;
    QRectF peekBounds() const;

    bool labelHovered = false;
    std::function<void()> labelChanged;
    PeekThumb *peek = nullptr;
    qreal width = -1;
    qreal height = -1;
    QPalette palette;
    QFont font;
    QBasicTimer labelTimer;
    QBasicTimer peekTimer;
    uint peekFrame = 0;
    qreal peekX = 0;
    PopupMenu *menu = nullptr;
    bool inSaveAllFrames = false;
    bool saveAllAvailable = false;
};

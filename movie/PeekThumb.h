#pragma once
// A speech-bubble popup in the scene with a thumbnail, its number in a corner box, a title line
// and an arrow at an anchor point. The movie controls show the hovered frame with it (with a
// button that saves the frame, the popup's last action); the main window shows the folder image
// under the Browse handle (setFile). Owners set the content and visibility. GUI thread.
#include "items/ClickArea.h"

#include <QBasicTimer>
#include <QGraphicsWidget>
#include <QPixmap>
#include <QRect>

class QPropertyAnimation;
class ThumbRequests;

class PeekThumb : public QGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal throbRot READ throbRotation WRITE setThrobRotation)

public:
    // gap: distance from the anchor point to the arrow tip. Starts not interactive.
    PeekThumb(QGraphicsItem *parent, int gap);
    ~PeekThumb() override;

    // Left button, hover and enabled, or none of them.
    void setInteractive(bool on);
    // Above the anchor with the arrow at the bottom, else below it; set once by the owner.
    void setAbove(bool on);
    void setNumber(int n);
    void setTitle(const QString &text);
    // anchor in the parent's coordinates (the scene's without a parent), bounds in the scene's;
    // the popup stays inside bounds horizontally, the arrow at the anchor.
    void moveToAnchor(const QPointF &anchor, const QRectF &bounds);
    // The stored 128-pixel thumbnail of a file of the current folder, and for a GIF its frame
    // count (a badge for more than one); a throbber after 200 ms without an answer.
    void setFile(const QString &name);
    void setPixmap(const QPixmap &pm);
    // Only while no thumbnail is shown: the throbber after delayMs (at once below 1).
    void showThrobber(int delayMs);
    void stopThrobber();
    void refresh();
    // The tinted play glyph of the badge.
    QPixmap playIcon();

    qreal throbRotation() const { return throbRot; }
    void setThrobRotation(qreal value);

    int shownNumber() const { return number; }
    QString shownTitle() const { return title; }
    QPixmap shownPixmap() const { return pixmap; }
    QPoint arrowTip() const { return tip; }
    bool throbbing() const { return isThrobbing; }
    int pages() const { return pagesCount; }
    // The save button's rectangle: null until an action is added.
    QRect saveRect() const { return saveArea.region; }
    // The body without the arrow.
    QRectF bodyRect() const;

    // Where setFile asks; tests put a recorder here. Asked to cancel on destruction once used.
    ThumbRequests *thumbRequests;

protected:
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;

private:
    enum Answer { ThumbAnswer = 0, PagesAnswer = 1 };

    QRect imageRect() const;
    int contentBottom() const;
    QRectF titleRect() const;
    // The body united with the arrow, its corners next to the arrow shrunk to make room.
    QPainterPath outline() const;
    void startThrobber();
    void setupSaveArea();
    void onResult(int userValue, const QVariant &value);

    QPixmap pixmap;
    QPixmap throbberPixmap;
    QString title;
    QPoint tip{0, 0};
    int gap;
    int number = 0;
    int pagesCount = 0;
    QPixmap playIconCache;
    QBasicTimer delayTimer;
    QPropertyAnimation *throbAnimation = nullptr;
    qreal throbRot = 0;
    bool isThrobbing = false;
    bool isAbove = false;
    bool isHovered = false;
    bool asked = false; // setFile has asked the database
    ClickArea<QRect> saveArea;
};

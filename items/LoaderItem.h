#pragma once
// The status item at the bottom centre of the view: a short message or nothing in a pill, the
// name of a folder just opened in a box under it for the next few loads, and a throbber that
// turns while a load takes longer than 400 ms and becomes a close button under the pointer.
// The window feeds it the model's load signals and cancels the load on canceled(). The texts
// are plain. GUI thread only.
#include <QBasicTimer>
#include <QGraphicsObject>
#include <QPalette>
#include <QStaticText>

class QGraphicsPixmapItem;
class QPropertyAnimation;

class LoaderItem : public QGraphicsObject
{
    Q_OBJECT
    Q_PROPERTY(qreal throbberAngle READ throbberAngle WRITE setThrobberAngle)

public:
    enum Flag : quint8 {
        Hovered = 0x1,
        ThrobberHot = 0x2, // the pointer is over the shown throbber: the close button is drawn
        Italic = 0x4,      // the main line is a message
        Large = 0x8,       // the main line is drawn 2 pixels larger
    };

    explicit LoaderItem(const QPalette &palette, QGraphicsItem *parent = nullptr);
    ~LoaderItem() override;

    // The throbber's rotation in degrees; 0 and nothing while there is none.
    qreal throbberAngle() const;
    void setThrobberAngle(qreal value);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override;

    // The throbber child, null until a load first wanted it.
    QGraphicsPixmapItem *throbberItem() const { return throbber; }
    quint8 state() const { return flags; }
    // The main line as drawn: the file name or the message.
    QString line() const { return text.text(); }
    // Loads that may still show the folder box; it is drawn while this is 1 or more.
    int dirLoadsLeft() const { return dirCountdown; }

    // The pixmap of a mask tinted with the colour, shared under the key plus the colour's RGBA.
    static QPixmap tintedMask(const QString &mask, const QString &key, const QColor &color);

signals:
    void canceled();

public slots:
    void onLoadStarted(QString filename);
    void onLoadFinished();
    void onLoadCanceled();
    void onDirnameChanged(QString dirname);
    // A delay above 0 leaves a hidden item hidden until it has passed, then fades it in.
    void displayMessage(QString msg, int delay);
    void displayMessage(QString msg);
    // The message goes when it is the one shown, or waits to be: the item hides unless a load
    // shows its throbber.
    void withdrawMessage(const QString &msg);
    void displayFileAndDir(QString filename, QString directory);
    void setTargetRect(QRectF rect);
    // A rectangle of the scene the boxes and the throbber stay above where they would meet it
    // (the window's info box); an empty one for none.
    void setClearOf(const QRectF &rect);
    void supressThrobber(bool suppress);

protected:
    // The throbber lies outside the text's box: its pointer events are handled here.
    bool sceneEventFilter(QGraphicsItem *watched, QEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private:
    void showNow();
    void hideNow();
    void setText(const QString &s, bool large, bool italic);
    void setDirText(const QString &name);
    QFont textFont() const;
    void hideThrobber();
    void updateLayout();
    void updateThrobber();
    bool throbberShown() const;
    bool overThrobber(const QPointF &pos) const;
    void stopTimers();

    QStaticText text;
    QRectF textRect;
    QRectF targetRect;
    QRectF clearOf;
    QPalette palette;
    QGraphicsPixmapItem *throbber = nullptr;
    QPropertyAnimation *throbberAnimation = nullptr;
    QPropertyAnimation *const fadeAnimation;
    QBasicTimer delayTimer;
    QBasicTimer fadeTimer;
    QBasicTimer messageTimer;
    quint8 flags = 0;
    bool suppressed = false;
    bool throbberWanted = false;
    QStaticText dirText;
    QRectF dirRect;
    int dirCountdown = 0;
    qreal minimumWidth = 24;
};

#pragma once
// The round play button of the movie controls: play, small play, pause or stop on a filled
// circle, large while stopped and small once playback has started; the play glyph mirrors for
// backwards play. The controls set its looks and decide what a click (clicked) does. GUI thread.
#include "items/ClickItem.h"

#include <QIcon>
#include <QPainterPath>
#include <QPalette>

#include <functional>

class Play : public ClickItem
{
    Q_OBJECT

public:
    Play(QGraphicsItem *parent, const QPalette &palette);

    // Rounded down to even sides; the small circle stays centred.
    void setSize(int w, int h);
    void setShowPause(bool on);
    void setStopped(bool on);
    void setMirrored(bool on);
    // The small circle and the small play glyph, set by the controls once playback starts.
    void setSmall(bool on);

    QRectF boundingRect() const override;
    // The circle shown: small while pausing is offered or small is set. Also the hit area.
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    std::function<uint()> framesCount; // for the tooltip, set by the bar

    bool isSmall() const { return small; }
    bool showsPause() const { return showPause; }
    bool isStopped() const { return stopped; }
    bool isMirrored() const { return mirrored; }
    QSize size() const { return QSize(width, height); }
    QRectF smallCircle() const { return smallRect; }

protected:
    // The scene hands an item object its tooltip event through QObject::event.
    bool event(QEvent *event) override;

private:
    void setLook(bool &flag, bool on);

    const int smallWidth = 40;
    const int smallHeight = 40;
    const int bigWidth = 60;
    const int bigHeight = 60;
    bool showPause = false;
    bool stopped = false;
    bool mirrored = false;
    bool small = false;
    QPalette palette;
    QIcon playIcon;
    QIcon playSmallIcon;
    QIcon pauseIcon;
    QIcon stopIcon;
    int width = -1;
    int height = -1;
    QRectF bigRect{0, 0, 0, 0};
    QRectF smallRect{0, 0, 40, 40};
    mutable QPainterPath bigPath; // both built on first use
    mutable QPainterPath smallPath;
};

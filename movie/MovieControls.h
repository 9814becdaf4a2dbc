#pragma once
// The in-scene controls of the animation player: the round play button above the bar with the
// menu button, the frame track and the speed label, along the bottom of the view. They fade in
// under the pointer and hide 2 s after it leaves, pop a stop mark for 800 ms when playback stops
// and offer backwards play while Shift is held. Frames here count from 0, as in the player;
// the bar and track count from 1. The main window creates, places and feeds them, and wires
// them to the player with connectMovieControls (MovieWiring.h). GUI thread.
#include <QBasicTimer>
#include <QGraphicsWidget>

#include <functional>

class Controls;
class Play;
class QPropertyAnimation;

class MovieControls : public QGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(qreal playOpacity READ playOpacity WRITE setPlayOpacity)
    Q_PROPERTY(qreal controlsOpacity READ controlsOpacity WRITE setControlsOpacity)

public:
    explicit MovieControls(const QPalette &palette);
    ~MovieControls() override;

    qreal playOpacity() const { return playOpacityValue; }
    void setPlayOpacity(qreal value);
    qreal controlsOpacity() const { return controlsOpacityValue; }
    void setControlsOpacity(qreal value);

    // fn runs after the controls' own layout whenever the track's main strip changes.
    void onneedlayout(const std::function<void()> &fn);
    // The player's functions, by 0-based index; installed into the bar.
    void onFrameLabelNeeded(const std::function<QString(unsigned)> &fn);
    void
    onFrameThumbNeeded(const std::function<void(unsigned, const std::function<void(const QPixmap &)> &)> &fn);
    void onFrameSaveRequest(const std::function<void(unsigned)> &fn);
    void onSaveAllFramesRequest(const std::function<void()> &fn);
    void onCancelSaveAllFramesRequest(const std::function<void()> &fn);
    void setIsInSaveAllFrames(bool on);

    // While held the play button offers the other direction; a click then reverses and plays.
    void setShiftHeld(bool held);
    // Speed steps of the keys: 25, 100, 200 percent.
    void stepFaster();
    void stepSlower();
    bool autoplay() const;
    void setAutoplay(bool on);
    // Hidden while the crop editor runs; ending it brings back what was visible.
    void setSuppressed(bool on);
    // The information of a new image is shown: clear the stop mark, show unless autoplaying.
    void showForNewImage();
    void fadeIn();
    void fadeOut();
    void scheduleHide(int ms);

    QSizeF sizeHint(Qt::SizeHint which, const QSizeF &constraint = QSizeF()) const override;
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    // popStopped acts only while set; the main window writes it around loads.
    bool stopPopEnabled = true;

    Play *const play;
    Controls *const controls;
    bool isStopShown() const { return stopShown; }
    bool isPlaying() const { return playing; }
    bool isReversed() const { return reversed; }

signals:
    void isPlayingChanged(bool playing);
    void isReversedChanged(bool reversed);
    void currentFrameIndexChanged(int index);
    void speedChanged(uint percent);

public slots:
    void setPlaying(bool playing);
    void setReversed(bool on);
    // The player stopped: the stop mark for 800 ms.
    void popStopped();
    void setFramesCount(uint count);
    void setFramesReady(uint count);
    // Only once every frame is ready; clamped to the frames, -1 gives the first.
    void setCurrentFrame(int frame);
    void onNewMovie();
    void onLoadStarted();
    void setIsSaveAllFramesAvailable(bool on);

protected:
    void timerEvent(QTimerEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;

private slots:
    // Passes until the track asks for none, then the window's callback when the strip changed.
    void layoutComponents();
    void onanimPlayFinished();

private:
    void onPlayClicked();
    void onScrubStarted();
    void onScrubFinished();
    void clearStop();
    // Small button, and the auto-hide unless the pointer is over the controls.
    void onPlayingStarted();
    qreal barHeight() const;
    void layoutPass();

    qreal playOpacityValue = -1; // -1: the first write always applies
    qreal controlsOpacityValue = -1;
    QPropertyAnimation *const playAnimation;
    QPropertyAnimation *const controlsAnimation;
    QBasicTimer hideTimer;
    bool hovered = false;
    bool shiftHeld = false;
    bool stopShown = false;
    bool playing = false;
    bool reversed = false;
    int scrubResume = 0; // 1: playback ran when the scrub began, -1: it did not, 0: no scrub
    QBasicTimer stopTimer;
    bool visibleBeforeSuppress = true;
    bool layingOut = false;
    bool layoutAgain = false;
    std::function<void()> stripChanged; // the window's callback, due after the running layout
};

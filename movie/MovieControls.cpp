#include "movie/MovieControls.h"

#include "movie/Controls.h"
#include "movie/Play.h"
#include "movie/Track.h"

#include <QPropertyAnimation>

namespace {

constexpr int showDelay = 150;         // ms the pointer stays before transparent controls show
constexpr int hideDelay = 2000;        // ms after the pointer left
constexpr int playingHideDelay = 2600; // ms after playback started without the pointer
constexpr int stopDelay = 800;         // ms the stop mark stays
constexpr int smallSide = 40;          // of the play button
constexpr int bigSide = 60;
constexpr qreal plainBar = 17;   // one frame per cell
constexpr qreal groupedBar = 24; // frames grouped per cell, two strips

// Starts anim toward direction unless it already rests at that end.
void runToward(QPropertyAnimation *anim, QAbstractAnimation::Direction direction)
{
    anim->setDirection(direction);
    if (anim->state() == QAbstractAnimation::Running)
        return;
    const int end = direction == QAbstractAnimation::Forward ? anim->totalDuration() : 0;
    if (anim->currentTime() == end)
        return;
    anim->start();
}

} // namespace

MovieControls::MovieControls(const QPalette &palette)
    : play(new Play(this, palette))
    , controls(new Controls(this, palette, font()))
    , playAnimation(new QPropertyAnimation(this, "playOpacity", this))
    , controlsAnimation(new QPropertyAnimation(this, "controlsOpacity", this))
{
    setFlag(ItemHasNoContents, true);
    setFlag(ItemSendsGeometryChanges, false);
    setFlag(ItemUsesExtendedStyleOption, false);
    setAcceptHoverEvents(true);

    connect(this, &QGraphicsWidget::geometryChanged, this, &MovieControls::layoutComponents);
    connect(playAnimation, &QAbstractAnimation::finished, this, &MovieControls::onanimPlayFinished);

    setPlayOpacity(0);
    playAnimation->setStartValue(0.0);
    playAnimation->setEndValue(1.0);
    setControlsOpacity(0);
    controlsAnimation->setStartValue(0.0);
    controlsAnimation->setEndValue(1.0);

    setPalette(palette);

    connect(play, &Play::clicked, this, &MovieControls::onPlayClicked);
    Track *track = controls->track;
    track->scrubStarted = [this] { onScrubStarted(); };
    track->scrubFinished = [this] { onScrubFinished(); };
    track->currentChanged = [this](uint n) { emit currentFrameIndexChanged(int(n) - 1); };
    controls->speedChanged = [this](uint s) { emit speedChanged(s); };
    Controls *bar = controls;
    play->framesCount = [bar] { return bar->framesCount(); };
    onneedlayout({});
}

MovieControls::~MovieControls()
{
    hideTimer.stop();
    stopTimer.stop();
}

void MovieControls::setPlayOpacity(qreal value)
{
    if (value == playOpacityValue)
        return;
    playOpacityValue = value;
    play->setOpacity(value);
}

void MovieControls::setControlsOpacity(qreal value)
{
    if (value == controlsOpacityValue)
        return;
    controlsOpacityValue = value;
    controls->setOpacity(value);
}

void MovieControls::onneedlayout(const std::function<void()> &fn)
{
    controls->track->needLayout = [this, fn] {
        stripChanged = fn;
        layoutComponents();
    };
}

void MovieControls::onFrameLabelNeeded(const std::function<QString(unsigned)> &fn)
{
    controls->frameLabel = [fn](uint n) { return fn ? fn(n - 1) : QString(); };
}

void MovieControls::onFrameThumbNeeded(
    const std::function<void(unsigned, const std::function<void(const QPixmap &)> &)> &fn)
{
    controls->frameThumb = [fn](uint n, const std::function<void(const QPixmap &)> &done) {
        if (fn)
            fn(n - 1, done);
    };
}

void MovieControls::onFrameSaveRequest(const std::function<void(unsigned)> &fn)
{
    controls->frameSave = [fn](uint n) {
        if (fn)
            fn(n - 1);
    };
}

void MovieControls::onSaveAllFramesRequest(const std::function<void()> &fn)
{
    controls->saveAllFrames = fn;
}

void MovieControls::onCancelSaveAllFramesRequest(const std::function<void()> &fn)
{
    controls->cancelSaveAllFrames = fn;
}

void MovieControls::setIsInSaveAllFrames(bool on)
{
    controls->setInSaveAllFrames(on);
}

void MovieControls::setIsSaveAllFramesAvailable(bool on)
{
    controls->setSaveAllFramesAvailable(on);
}

void MovieControls::clearStop()
{
    if (!stopShown)
        return;
    stopTimer.stop();
    stopShown = false;
    play->setStopped(false);
}

void MovieControls::onPlayingStarted()
{
    play->setSmall(true);
    if (isUnderMouse())
        return;
    hovered = false;
    if (!hideTimer.isActive())
        hideTimer.start(playingHideDelay, this);
}

void MovieControls::setPlaying(bool p)
{
    clearStop();
    if (p == playing)
        return;
    playing = p;
    if (!shiftHeld && scrubResume == 0)
        play->setShowPause(p);
    if (p)
        onPlayingStarted();
    emit isPlayingChanged(p);
}

void MovieControls::setReversed(bool on)
{
    if (on == reversed)
        return;
    reversed = on;
    emit isReversedChanged(reversed);
    play->setMirrored(reversed != shiftHeld);
}

void MovieControls::onPlayClicked()
{
    if (!shiftHeld) {
        setPlaying(!playing);
        return;
    }
    reversed = !reversed;
    emit isReversedChanged(reversed);
    play->setMirrored(reversed != shiftHeld);
    setPlaying(true);
}

void MovieControls::setShiftHeld(bool held)
{
    shiftHeld = held;
    play->setMirrored(reversed != held);
    play->setShowPause(!held && playing);
}

void MovieControls::popStopped()
{
    if (!stopPopEnabled)
        return;
    play->setStopped(true);
    runToward(playAnimation, QAbstractAnimation::Forward);
    stopShown = true;
    stopTimer.start(stopDelay, this);
    play->setSmall(false);
}

void MovieControls::onanimPlayFinished()
{
    if (!stopShown || playAnimation->direction() != QAbstractAnimation::Backward)
        return;
    stopShown = false;
    play->setStopped(false);
}

void MovieControls::onScrubStarted()
{
    scrubResume = playing ? 1 : -1;
    clearStop();
    if (!playing)
        return;
    playing = false;
    emit isPlayingChanged(false);
}

void MovieControls::onScrubFinished()
{
    const bool wanted = scrubResume > 0;
    clearStop();
    if (wanted != playing) {
        playing = wanted;
        if (wanted)
            onPlayingStarted();
        emit isPlayingChanged(playing);
    }
    scrubResume = 0;
}

void MovieControls::setFramesCount(uint count)
{
    Track *track = controls->track;
    if (count == track->count)
        return;
    track->count = count;
    track->layoutCells();
}

void MovieControls::setFramesReady(uint count)
{
    Track *track = controls->track;
    if (count == track->ready)
        return;
    track->ready = count;
    track->update();
}

void MovieControls::setCurrentFrame(int frame)
{
    controls->track->setCurrent(uint(qMax(frame + 1, 0)));
}

void MovieControls::onNewMovie()
{
    Track *track = controls->track;
    track->current = 0;
    track->ready = 0;
    track->update();
    controls->hide();
}

void MovieControls::onLoadStarted()
{
    controls->show();
}

void MovieControls::stepFaster()
{
    const uint speed = controls->speed;
    if (speed == 200)
        return;
    controls->setSpeed(speed == 25 ? 100 : 200);
}

void MovieControls::stepSlower()
{
    const uint speed = controls->speed;
    if (speed == 25)
        return;
    controls->setSpeed(speed == 200 ? 100 : 25);
}

bool MovieControls::autoplay() const
{
    return controls->autoplay;
}

void MovieControls::setAutoplay(bool on)
{
    if (on != controls->autoplay)
        controls->autoplay = on;
}

void MovieControls::fadeIn()
{
    hideTimer.stop();
    runToward(playAnimation, QAbstractAnimation::Forward);
    runToward(controlsAnimation, QAbstractAnimation::Forward);
}

void MovieControls::fadeOut()
{
    runToward(playAnimation, QAbstractAnimation::Backward);
    runToward(controlsAnimation, QAbstractAnimation::Backward);
}

void MovieControls::scheduleHide(int ms)
{
    hovered = false;
    if (!hideTimer.isActive())
        hideTimer.start(ms, this);
}

void MovieControls::showForNewImage()
{
    stopTimer.stop();
    stopShown = false;
    play->setStopped(false);
    if (!autoplay())
        fadeIn();
}

void MovieControls::setSuppressed(bool on)
{
    if (on) {
        visibleBeforeSuppress = isVisible();
        hide();
        return;
    }
    setVisible(visibleBeforeSuppress);
    if (isUnderMouse())
        return;
    scheduleHide(hideDelay);
}

void MovieControls::timerEvent(QTimerEvent *event)
{
    if (event->timerId() == hideTimer.timerId()) {
        hideTimer.stop();
        if (hovered)
            fadeIn();
        else
            fadeOut();
    } else if (event->timerId() == stopTimer.timerId()) {
        stopTimer.stop();
        if (isUnderMouse())
            clearStop();
        else
            runToward(playAnimation, QAbstractAnimation::Backward);
    } else {
        QGraphicsWidget::timerEvent(event);
    }
}

QVariant MovieControls::itemChange(GraphicsItemChange change, const QVariant &value)
{
    if (change == ItemVisibleHasChanged && value.toBool() && !autoplay())
        fadeIn();
    return QGraphicsWidget::itemChange(change, value);
}

void MovieControls::hoverEnterEvent(QGraphicsSceneHoverEvent *)
{
    hovered = true;
    if (playOpacityValue == 0) {
        hideTimer.start(showDelay, this);
    } else if (playOpacityValue > 0 && playOpacityValue < 1) {
        hideTimer.stop();
        fadeIn();
    }
}

void MovieControls::hoverLeaveEvent(QGraphicsSceneHoverEvent *)
{
    hovered = false;
    if (!hideTimer.isActive())
        hideTimer.start(hideDelay, this);
}

qreal MovieControls::barHeight() const
{
    return controls->track->framesPerCell > 1 ? groupedBar : plainBar;
}

QSizeF MovieControls::sizeHint(Qt::SizeHint which, const QSizeF &) const
{
    switch (which) {
    case Qt::MinimumSize:
        return QSizeF(-1, smallSide + 3 + barHeight());
    case Qt::PreferredSize:
        return QSizeF(-1, bigSide + 10 + 24);
    default:
        return QSizeF(-1, -1);
    }
}

void MovieControls::layoutComponents()
{
    // The track's layout asks for this one from within a pass; that pass then ends on sizes
    // already replaced, so the request only makes one more pass after it.
    layoutAgain = true;
    if (layingOut)
        return;
    layingOut = true;
    while (layoutAgain) {
        layoutAgain = false;
        layoutPass();
    }
    layingOut = false;
    // The window's layout may give the controls another geometry, which lays them out anew.
    const std::function<void()> fn = std::move(stripChanged);
    stripChanged = nullptr;
    if (fn)
        fn();
}

void MovieControls::layoutPass()
{
    const qreal h = size().height();
    const qreal w = size().width();
    const qreal b = barHeight();
    const qreal pref = sizeHint(Qt::PreferredSize).height();
    const qreal min = sizeHint(Qt::MinimumSize).height();
    // The bar's height may have changed the minimum hint the window reads.
    QGraphicsLayoutItem::updateGeometry();

    const qreal d = (h - min) / (pref - min);
    const qreal gap = d > 1 ? 10 : d > 0 ? 7 * d + 3 : 3;
    const int side = qBound(smallSide, int(h - (b + gap)), bigSide);
    play->setSize(side, side);
    play->setPos(w / 2 - play->size().width() / 2.0, 0);

    const qreal parts = controls->menuButtonWidth() + controls->labelWidth();
    const qreal barWidth = controls->track->widthFor(w - 20 - parts) + parts;
    if (qRound(controls->boundingRect().width()) != qRound(barWidth) ||
        qRound(controls->boundingRect().height()) != qRound(b)) {
        controls->setSize(barWidth, b);
        controls->layoutParts();
        // The track regrouped its frames: the next pass lays out the new bar height.
        if (layoutAgain)
            return;
    }
    const qreal x = w / 2 - barWidth / 2;
    controls->setPos(x < 10 ? 10 : int(x), int(play->y() + play->size().height() + gap));
}

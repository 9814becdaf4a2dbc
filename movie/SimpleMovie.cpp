// The player's frames, states and timer: the frame-add protocol, playing, stepping, thumbnails.
#include "movie/SimpleMovie.h"

#include "app/SizeFit.h"
#include "bits/FIresize.h"

#include <QTimerEvent>

#include <climits>
#include <cstring>

namespace {

constexpr int DefaultDelay = 100; // ms, for a frame without a usable "FrameTime"
constexpr int ThumbWidth = 128;
constexpr int ThumbHeight = 96;

// "FrameTime" of the animation metadata, in ms; a missing or unreadable tag and -1 give the
// default, every other value counts as it is.
int frameDelay(FIBITMAP *bitmap)
{
    FITAG *tag = nullptr;
    if (!bitmap || !FreeImage_GetMetadata(FIMD_ANIMATION, bitmap, "FrameTime", &tag) || !tag)
        return DefaultDelay;
    const FREE_IMAGE_MDTYPE type = FreeImage_GetTagType(tag);
    const void *value = FreeImage_GetTagValue(tag);
    if ((type != FIDT_LONG && type != FIDT_SLONG) || FreeImage_GetTagCount(tag) < 1 ||
        FreeImage_GetTagLength(tag) < 4 || !value)
        return DefaultDelay;
    qint32 delay = 0;
    std::memcpy(&delay, value, sizeof delay);
    return delay == -1 ? DefaultDelay : int(delay);
}

} // namespace

SimpleMovie::SimpleMovie(QObject *parent)
    : QObject(parent)
{
    initSaving();
    clock.start();
}

SimpleMovie::~SimpleMovie()
{
    if (saveAllTask) {
        saveAllTask->cancel();
        saveAllTask->waitForFinished(-1);
    }
    frameTimer.stop();
}

int SimpleMovie::frameInterval(int delay, uint speed)
{
    const qint64 interval = qint64(delay) * 100 / qint64(qMax(speed, 1u));
    return int(qBound<qint64>(0, interval, INT_MAX));
}

FImage SimpleMovie::frameImage(int index) const
{
    return index >= 0 && size_t(index) < frames.size() ? frames[size_t(index)].image : FImage();
}

uint SimpleMovie::framesReady() const
{
    if (ready)
        return count;
    return frameIndex < 0 ? 0 : uint(frameIndex);
}

QString SimpleMovie::frameLabel(int n) const
{
    return n >= 0 && size_t(n) < frames.size() ? frames[size_t(n)].label : QString();
}

void SimpleMovie::frameThumb(int n, const std::function<void(const QPixmap &)> &done) const
{
    if (n < 0 || size_t(n) >= frames.size() || !done)
        return;
    const FImage &frame = frames[size_t(n)].image;
    if (frame.isNull()) {
        done(QPixmap());
        return;
    }
    int width = int(frame.width());
    int height = int(frame.height());
    if (width > ThumbWidth || height > ThumbHeight)
        SizeFit(width, height, ThumbWidth, ThumbHeight, SizeFitInside);
    FIBITMAP *source = frame.bitmap();
    FIBITMAP *scaled =
        FI::downscale(source, unsigned(width), unsigned(height), true, false, false, 0, nullptr);
    // The stored frame is never changed: nothing to scale means a private copy.
    if (scaled == source)
        scaled = FreeImage_Clone(source);
    FImage thumb(scaled);
    thumb.ensureRGBTopDown();
    done(QPixmap::fromImage(thumb.qimage()));
}

void SimpleMovie::setFramesCount(uint newCount)
{
    emit newMovie();
    if (backwards) {
        backwards = false;
        emit isBackwardsChanged(false);
    }
    if (newCount != count) {
        count = newCount;
        emit framesCountChanged(newCount);
    }
}

void SimpleMovie::startAddFrames()
{
    if (frames.size() < count)
        frames.resize(count);
    frameIndex = 0;
    labelTime = QTime(0, 0);
    loading = true;
    ready = false;
    emit isReadyChanged(false);
    emit loadStarted();
}

void SimpleMovie::addFrame(FImage frame)
{
    // Also before any start (index -1), and past slots that a raised count did not add.
    if (uint(frameIndex) >= count || size_t(frameIndex) >= frames.size())
        return;
    Frame &slot = frames[size_t(frameIndex)];
    slot.image = frame;
    slot.delay = frameDelay(frame.bitmap());
    slot.label = labelTime.toString(QStringLiteral("mm:ss.zzz"));
    labelTime = labelTime.addMSecs(slot.delay);
    emit framesReadyChanged(uint(frameIndex) + 1);
    ++frameIndex;
}

void SimpleMovie::finishAddFrames(bool ok)
{
    loading = false;
    if (ok && uint(frameIndex) <= count) {
        frameIndex = 0;
        emit loadFinised();
        ready = true;
        emit isReadyChanged(true);
        if (playState == WaitingToPlay)
            play();
        else
            setState(Stopped);
        return;
    }
    setState(Stopped);
}

void SimpleMovie::setPaused(bool on)
{
    if (on)
        pause();
    else
        play();
}

void SimpleMovie::setCurrentFrameIndex(int frame)
{
    if (!ready || frame == frameIndex || !isFrame(frame))
        return;
    frameIndex = frame;
    emit currentFrameIndexChanged(frame);
    emit currentFrameChanged(frames[size_t(frame)].image);
}

void SimpleMovie::setBackwards(bool on)
{
    if (on == backwards)
        return;
    backwards = on;
    emit isBackwardsChanged(on);
}

void SimpleMovie::setSpeed(uint percentSpeed)
{
    if (percentSpeed > 0)
        speed = percentSpeed;
}

void SimpleMovie::play()
{
    if (count == 0 || playState == Playing)
        return;
    if (!ready) {
        requestFrames(true);
        return;
    }
    // The frames just arrived, or the last frame is on screen: start from the first.
    if ((playState == WaitingToPlay || frameIndex == lastFrame()) && frameIndex != firstFrame()) {
        setIndex(firstFrame());
        emitCurrentFrame();
    } else if (playState == WaitingToPlay) {
        emitCurrentFrame();
    }
    startChain();
    setState(Playing);
}

void SimpleMovie::requestFrames(bool play)
{
    if (ready || playState != Stopped)
        return;
    emit needNewFrames();
    setState(play ? WaitingToPlay : WaitingPaused);
}

void SimpleMovie::pause()
{
    if (!isPlaying())
        return;
    frameTimer.stop();
    setState(Paused);
}

void SimpleMovie::stop()
{
    frameTimer.stop();
    // While a load runs the index counts the frames added; resetting it would put the rest of
    // the frames into the wrong slots.
    if (frameIndex != 0 && !loading) {
        const bool show = ready && (isPlaying() || playState == Paused);
        frameIndex = 0;
        emit currentFrameIndexChanged(0);
        if (show)
            emitCurrentFrame();
    }
    setState(Stopped);
}

void SimpleMovie::stepForward()
{
    if (!ready)
        return;
    backwards ? stepIndexBackward() : stepIndexForward();
    pauseIfPlaying();
    emitCurrentFrame();
}

void SimpleMovie::stepBack()
{
    if (!ready)
        return;
    backwards ? stepIndexForward() : stepIndexBackward();
    pauseIfPlaying();
    emitCurrentFrame();
}

void SimpleMovie::goToFirstFrame()
{
    showFrame(0);
}

void SimpleMovie::goToLastFrame()
{
    showFrame(lastIndex());
}

void SimpleMovie::invalidate()
{
    stop();
    ready = false;
    emit isReadyChanged(false);
}

void SimpleMovie::clear()
{
    invalidate();
    frames.clear();
    frames.shrink_to_fit();
    count = 0;
    frameIndex = -1;
}

void SimpleMovie::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != frameTimer.timerId())
        return;
    frameTimer.stop();
    if (isPlaying())
        onFrameTimer();
}

void SimpleMovie::setState(State s)
{
    if (s == playState)
        return;
    playState = s;
    emit isPlayingChanged(isPlaying());
    if (s == Stopped)
        emit stopped();
}

void SimpleMovie::stepIndexForward()
{
    if (!ready)
        return;
    if (frameIndex < lastIndex())
        setIndex(frameIndex + 1);
    else if (looping)
        setIndex(0);
}

void SimpleMovie::stepIndexBackward()
{
    if (!ready)
        return;
    if (frameIndex > 0)
        setIndex(frameIndex - 1);
    else if (looping)
        setIndex(lastIndex());
}

void SimpleMovie::showFrame(int index)
{
    if (!ready)
        return;
    if (index < 0)
        index = frameIndex;
    if (index == frameIndex || !isFrame(index))
        return;
    pauseIfPlaying();
    setIndex(index);
    emitCurrentFrame();
}

void SimpleMovie::onFrameTimer()
{
    if (ready)
        backwards ? stepIndexBackward() : stepIndexForward();
    emitCurrentFrame();
    // A receiver of the frame may have paused, stopped or restarted playback.
    if (!isPlaying() || frameTimer.isActive())
        return;
    if (!looping && frameIndex == lastFrame()) {
        pauseIfPlaying();
        emit finished();
        return;
    }
    // Counted from the last deadline, so the time spent reaching this tick is not added to the
    // frame; a tick later than the whole next frame starts a new chain instead of catching up.
    deadline = qMax(deadline + frameInterval(currentDelay(), speed), clock.elapsed());
    startTimerUntil(deadline);
}

bool SimpleMovie::isFrame(int index) const
{
    return index >= 0 && uint(index) < count && size_t(index) < frames.size();
}

int SimpleMovie::lastIndex() const
{
    const size_t last = qMin(size_t(count), frames.size());
    return last > 0 ? int(last) - 1 : 0;
}

int SimpleMovie::currentDelay() const
{
    return isFrame(frameIndex) ? frames[size_t(frameIndex)].delay : DefaultDelay;
}

void SimpleMovie::setIndex(int index)
{
    if (index == frameIndex)
        return;
    frameIndex = index;
    emit currentFrameIndexChanged(index);
}

void SimpleMovie::emitCurrentFrame()
{
    emit currentFrameChanged(frameImage(frameIndex));
}

void SimpleMovie::pauseIfPlaying()
{
    if (isPlaying()) {
        frameTimer.stop();
        setState(Paused);
    }
}

void SimpleMovie::startChain()
{
    deadline = clock.elapsed() + frameInterval(currentDelay(), speed);
    startTimerUntil(deadline);
}

void SimpleMovie::startTimerUntil(qint64 until)
{
    const qint64 left = qBound<qint64>(0, until - clock.elapsed(), INT_MAX);
    frameTimer.start(int(left), Qt::PreciseTimer, this);
}

#pragma once
// The player of animated images: asks the image model for all frames, keeps them decoded with
// their delays and start-time labels, and steps through them with one precise timer, forwards
// or backwards, at a speed in percent. Each shown frame leaves as currentFrameChanged. It also
// saves one frame or all frames (SimpleMovieSave.cpp). Created by the main window; GUI thread.
#include "app/FImage.h"
#include "interfaces/ITask.h"

#include <QBasicTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPixmap>
#include <QSharedPointer>
#include <QString>
#include <QTime>

#include <functional>
#include <vector>

class QWidget;

class SimpleMovie : public QObject
{
    Q_OBJECT

public:
    struct Frame
    {
        FImage image;  // null while the slot is not filled
        int delay = 0; // ms
        QString label; // start time within the animation, "mm:ss.zzz"
    };

    enum State { Stopped = 0, WaitingPaused = 1, WaitingToPlay = 2, Playing = 3, Paused = 4 };

    explicit SimpleMovie(QObject *parent = nullptr);
    ~SimpleMovie() override;

    // Bound by the main window to the image model; the proposed names of saved frames use them.
    std::function<QString()> currentFilepath;
    std::function<QString()> currentFilename;
    // Bound by the main window to the controls: a save-all task started (true) or ended (false).
    std::function<void(bool)> isInSaveAllFramesChanged = [](bool) {};

    // The modal steps of saving, replaced by tests. getSaveFileName takes (parent, caption,
    // start path, filter) and returns the chosen path (null when canceled) and the selected
    // filter; showWarning shows a plain-text warning box with one OK button; isWritable tells
    // whether a folder takes new files.
    std::function<QString(QWidget *, const QString &, const QString &, const QString &, QString *)>
        getSaveFileName;
    std::function<void(QWidget *, const QString &, const QString &)> showWarning;
    std::function<bool(const QString &)> isWritable;

    uint framesCount() const { return count; }
    bool isReady() const { return ready; }
    State state() const { return playState; }
    bool isPlaying() const { return playState == WaitingToPlay || playState == Playing; }
    bool isBackwards() const { return backwards; }
    // The current frame once ready, else -1.
    int currentFrame() const { return ready ? frameIndex : -1; }
    // Null outside the slots.
    FImage frameImage(int index) const;
    // framesCount once ready, else the frames the running load has added.
    uint framesReady() const;
    // Empty outside the slots.
    QString frameLabel(int n) const;
    // Frame n fitted inside 128 x 96, made now; done gets a null pixmap for an empty slot and is
    // not called for an index outside the slots.
    void frameThumb(int n, const std::function<void(const QPixmap &)> &done) const;

    void play();
    // Asks for the frames without playing; only while not ready and stopped.
    void requestFrames(bool play);
    void pause();
    // Back to frame 0, nothing running.
    void stop();
    // One frame in the playing direction (stepBack: against it), then paused.
    void stepForward();
    void stepBack();
    void goToFirstFrame();
    void goToLastFrame();
    // Stops and forgets that the frames are loaded; the main window calls it for every new file.
    void invalidate();
    // invalidate, then releases every frame.
    void clear();

    // Writes frame index as PNG or GIF after a file dialog, in this thread.
    void saveFrame(int index);
    // Writes every frame into a new folder beside the chosen name, on the thread pool; nothing
    // while a save-all runs or before the frames are loaded.
    void saveAllFrames();
    void cancelSaveAllFrames();
    bool isInSaveAllFrames() const { return !saveAllTask.isNull(); }

    // The timer interval of a frame of delay ms at speed percent, within 0 .. INT_MAX.
    static int frameInterval(int delay, uint speed);

signals:
    void needNewFrames();
    void newMovie();
    void loadStarted();
    void framesCountChanged(uint count);
    void framesReadyChanged(uint frame);
    void loadFinised();
    void isReadyChanged(bool ready);
    void started();
    void finished();
    void isPlayingChanged(bool playing);
    void currentFrameIndexChanged(int index);
    void currentFrameChanged(FImage frame);
    void isBackwardsChanged(bool backwards);
    void isLoopingChanged(bool looping);
    void stopped();

public slots:
    void setFramesCount(uint count);
    void startAddFrames();
    void addFrame(FImage frame);
    // A canceled load leaves the player waiting, with the frames it got.
    void cancelAddFrames() {}
    void finishAddFrames(bool ok);
    void setPaused(bool on);
    void setPlaying(bool playing) { setPaused(!playing); }
    // Jumps without pausing; a running playback goes on from there at its next tick.
    void setCurrentFrameIndex(int frame);
    void setBackwards(bool on);
    // Applies from the next frame; 0 is refused.
    void setSpeed(uint percentSpeed);

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    void setState(State s);
    void stepIndexForward();
    void stepIndexBackward();
    void showFrame(int index);
    void onFrameTimer();
    // A frame of the current movie: below the count and within the slots.
    bool isFrame(int index) const;
    int lastIndex() const;                                         // of the movie, 0 for an empty one
    int firstFrame() const { return backwards ? lastIndex() : 0; } // of the playing direction
    int lastFrame() const { return backwards ? 0 : lastIndex(); }
    int currentDelay() const;
    void setIndex(int index); // with currentFrameIndexChanged on a change
    void emitCurrentFrame();
    void pauseIfPlaying();
    // A new chain of deadlines from now, then the timer for the current frame.
    void startChain();
    void startTimerUntil(qint64 deadline);

    // Frame saving (SimpleMovieSave.cpp).
    void initSaving(); // the modal steps' defaults
    void askFramePath(QString &path, int &format, int index);
    QWidget *parentWidget() const;
    void onSaveAllDone(const QVariant &result);

    std::vector<Frame> frames;
    uint count = 1;
    int frameIndex = -1; // while loading: the next slot to fill; once ready: the current frame
    State playState = Stopped;
    bool ready = false;
    bool loading = false; // between startAddFrames and finishAddFrames
    uint speed = 100;
    bool backwards = false;
    bool looping = true;
    QBasicTimer frameTimer;
    QElapsedTimer clock;
    qint64 deadline = 0; // ms on clock when the current frame's time is up
    QTime labelTime;
    QString lastSaveFolder;
    int lastSaveFormat = -1;
    QSharedPointer<ITask> saveAllTask;
};

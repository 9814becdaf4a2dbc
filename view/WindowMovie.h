#pragma once
// The animation player and its controls in the window: made on the first animated image, fed by
// the image model, emptied between animations, laid out along the bottom, and driven by the
// keys, Escape, first and last, and clicks on the image. The main window makes one in its
// constructor and starts it on its first polish; it sees the window only through IMovieView.
// GUI thread only.
#include "app/FImage.h"

#include <QObject>
#include <QPalette>

#include <vector>

class IMovieView;
class ImageItemGL;
class ImageProvider;
class MovieControls;
class QGraphicsScene;
class QGraphicsSceneMouseEvent;
class QKeyEvent;
class QSettings;
class SimpleMovie;

class WindowMovie : public QObject
{
    Q_OBJECT

public:
    WindowMovie(IMovieView &view, ImageProvider *provider, QGraphicsScene *scene, QObject *parent);

    // The player draws on item and its controls take the HUD's palette; follows the model's
    // animations from now on.
    void start(ImageItemGL *item, const QPalette &hud);
    // The player and its controls, made together on first use after start and kept for the
    // window's life.
    SimpleMovie *player();
    // Showing makes the player first.
    void setControlsVisible(bool visible);
    // Pauses and hides the controls while the crop editor's overlay runs; off brings back the
    // visibility they had.
    void setControlsSuppressed(bool on);
    // The play button's look while Shift is held.
    void setShiftHeld(bool held);
    // The frames are loaded and playback waits to start, runs or is paused.
    bool isPlaying() const;
    // Copies of the frames loaded so far, in order; empty without an animation.
    std::vector<FImage> frames() const;

    // A load starts or ends: the player lets go of the old frames, and autoplay starts the new.
    void loadStarted();
    void loadFinished();
    // Space over an animation without Ctrl pauses, resumes or, with Shift, plays backwards;
    // false when the key is not the player's.
    bool spaceKey(QKeyEvent *e);
    // Minus and plus change the speed of frames ready to step.
    void stepSlower();
    void stepFaster();
    // Left and Right step a paused animation; false when none is paused.
    bool stepBack();
    bool stepForward();
    // Escape pauses a playing animation and stops a paused one; false when none runs.
    bool escape();
    // Home and End over a running animation show its first and last frame.
    bool toFirstFrame();
    bool toLastFrame();
    // The controls along the bottom of the scene.
    void layout();
    void store(QSettings &settings) const;

public slots:
    // A click on the image plays and pauses, a Shift click reverses.
    void onContentClicked(QGraphicsSceneMouseEvent *e);

private:
    void onIsPlayableChanged(bool playable);
    void onInfoUpdated();
    // Frames ready and waiting to play, playing or paused; the keys step only then.
    bool isSteppable() const;
    bool isPaused() const;
    // Reversing flips the direction and plays; otherwise play and pause alternate.
    void toggle(bool reverse);

    IMovieView &view;
    ImageProvider *const provider;
    QGraphicsScene *const scene;
    ImageItemGL *imageItem = nullptr;
    QPalette hudPalette;
    bool shiftHeld = false;
    // Made by the first player() call, owned by the controller and the scene.
    SimpleMovie *simpleMovie = nullptr;
    MovieControls *movieControls = nullptr;
};

// The animation player and its controls in the window: made on the first animated image, fed
// by the image model, emptied between animations, laid out along the bottom, and driven by the
// keys, Escape, first and last, and clicks on the image.
#include "view/WindowMovie.h"

#include "app/Settings.h"
#include "gl/ImageItemGL.h"
#include "loading/ImageProvider.h"
#include "movie/MovieControls.h"
#include "movie/MovieWiring.h"
#include "movie/SimpleMovie.h"
#include "view/IMovieView.h"
#include "view/MovieBand.h"
#include "view/WindowSettings.h"

#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

WindowMovie::WindowMovie(IMovieView &view, ImageProvider *provider, QGraphicsScene *scene, QObject *parent)
    : QObject(parent)
    , view(view)
    , provider(provider)
    , scene(scene)
{}

void WindowMovie::start(ImageItemGL *item, const QPalette &hud)
{
    imageItem = item;
    hudPalette = hud;
    onIsPlayableChanged(provider->isPlayable());
    connect(provider, &ImageProvider::isPlayableChanged, this, &WindowMovie::onIsPlayableChanged);
    connect(provider, &ImageProvider::infoUpdated, this, &WindowMovie::onInfoUpdated);
}

SimpleMovie *WindowMovie::player()
{
    if (simpleMovie)
        return simpleMovie;
    simpleMovie = new SimpleMovie(this);
    ImageProvider *p = provider;
    connect(simpleMovie, &SimpleMovie::needNewFrames, provider, &ImageProvider::startAllFramesLoad);
    simpleMovie->currentFilepath = [p] { return p->filepath(); };
    simpleMovie->currentFilename = [p] { return p->filename(); };

    simpleMovie->setFramesCount(provider->framesCount());
    connect(provider, &ImageProvider::framesCountChanged, simpleMovie, &SimpleMovie::setFramesCount);
    connect(provider, &ImageProvider::allFramesLoadStarted, simpleMovie, &SimpleMovie::startAddFrames);
    connect(provider, &ImageProvider::newFrame, simpleMovie, &SimpleMovie::addFrame);
    connect(provider, &ImageProvider::allFramesLoadFinished, simpleMovie, &SimpleMovie::finishAddFrames);
    connect(provider, &ImageProvider::canceled, simpleMovie, &SimpleMovie::cancelAddFrames);
    connect(simpleMovie, &SimpleMovie::currentFrameChanged, imageItem, &ImageItemGL::renderFrame);

    if (!movieControls) {
        movieControls = new MovieControls(hudPalette);
        movieControls->onneedlayout([this] { view.layoutHud(); });
        movieControls->setAutoplay(readAutoplay(SettingsClass()));
        movieControls->setShiftHeld(shiftHeld);
        scene->addItem(movieControls);
    }
    connectMovieControls(simpleMovie, movieControls);
    view.layoutHud();
    return simpleMovie;
}

void WindowMovie::setControlsVisible(bool visible)
{
    if (visible)
        player();
    if (movieControls)
        movieControls->setVisible(visible);
}

void WindowMovie::setControlsSuppressed(bool on)
{
    if (!movieControls)
        return;
    if (on)
        movieControls->setPlaying(false);
    movieControls->setSuppressed(on);
}

void WindowMovie::setShiftHeld(bool held)
{
    shiftHeld = held;
    if (movieControls)
        movieControls->setShiftHeld(held);
}

bool WindowMovie::isPlaying() const
{
    return isSteppable();
}

std::vector<FImage> WindowMovie::frames() const
{
    std::vector<FImage> frames;
    if (!simpleMovie)
        return frames;
    // While the frames load, those that arrived; a slot never filled ends the copy.
    const int count = int(simpleMovie->framesReady());
    frames.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const FImage frame = simpleMovie->frameImage(i);
        if (frame.isNull())
            break;
        frames.push_back(frame);
    }
    return frames;
}

void WindowMovie::onIsPlayableChanged(bool playable)
{
    if (playable)
        player();
    else if (simpleMovie)
        simpleMovie->clear();
    if (movieControls)
        movieControls->setVisible(playable);
}

void WindowMovie::onInfoUpdated()
{
    if (movieControls)
        movieControls->showForNewImage();
}

void WindowMovie::onContentClicked(QGraphicsSceneMouseEvent *e)
{
    // In the crop overlay a click on the picture belongs to the editor.
    if (provider->isPlayable() && !view.editorTakesClicks())
        toggle(e->modifiers() & Qt::ShiftModifier);
}

void WindowMovie::loadStarted()
{
    if (!simpleMovie)
        return;
    movieControls->stopPopEnabled = !movieControls->autoplay();
    simpleMovie->invalidate();
}

void WindowMovie::loadFinished()
{
    if (!movieControls)
        return;
    movieControls->stopPopEnabled = true;
    if (provider->isPlayable() && movieControls->autoplay())
        player()->play();
}

bool WindowMovie::isSteppable() const
{
    if (!simpleMovie || !simpleMovie->isReady())
        return false;
    const SimpleMovie::State state = simpleMovie->state();
    return state == SimpleMovie::WaitingToPlay || state == SimpleMovie::Playing ||
           state == SimpleMovie::Paused;
}

bool WindowMovie::isPaused() const
{
    return isSteppable() && simpleMovie->state() == SimpleMovie::Paused;
}

bool WindowMovie::spaceKey(QKeyEvent *e)
{
    if (!provider->isPlayable() || (e->modifiers() & Qt::ControlModifier))
        return false;
    toggle(e->modifiers() & Qt::ShiftModifier);
    return true;
}

void WindowMovie::stepSlower()
{
    if (isSteppable())
        movieControls->stepSlower();
}

void WindowMovie::stepFaster()
{
    if (isSteppable())
        movieControls->stepFaster();
}

bool WindowMovie::stepBack()
{
    if (!isPaused())
        return false;
    simpleMovie->stepBack();
    return true;
}

bool WindowMovie::stepForward()
{
    if (!isPaused())
        return false;
    simpleMovie->stepForward();
    return true;
}

void WindowMovie::toggle(bool reverse)
{
    SimpleMovie *movie = player();
    if (reverse) {
        movie->setBackwards(!movie->isBackwards());
        movie->play();
    } else {
        movie->setPaused(movie->isPlaying());
    }
}

bool WindowMovie::escape()
{
    if (!simpleMovie || simpleMovie->state() == SimpleMovie::Stopped)
        return false;
    if (simpleMovie->state() == SimpleMovie::Paused)
        simpleMovie->stop();
    else
        simpleMovie->pause();
    return true;
}

bool WindowMovie::toFirstFrame()
{
    if (!provider->isPlayable() || !simpleMovie || !simpleMovie->isReady() ||
        simpleMovie->state() == SimpleMovie::Stopped)
        return false;
    simpleMovie->goToFirstFrame();
    return true;
}

bool WindowMovie::toLastFrame()
{
    if (!provider->isPlayable() || !simpleMovie || !simpleMovie->isReady() ||
        simpleMovie->state() == SimpleMovie::Stopped)
        return false;
    simpleMovie->goToLastFrame();
    return true;
}

void WindowMovie::layout()
{
    if (!movieControls)
        return;
    const qreal minimum = movieControls->effectiveSizeHint(Qt::MinimumSize).height();
    movieControls->setGeometry(movieControlsBand(scene->sceneRect().size(), minimum));
}

void WindowMovie::store(QSettings &settings) const
{
    if (movieControls)
        storeAutoplay(settings, movieControls->autoplay());
}

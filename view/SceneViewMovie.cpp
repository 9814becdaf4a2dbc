// The animation player and its controls in the window: made on the first animated image, fed
// by the image model, emptied between animations, laid out along the bottom, and driven by the
// keys, Escape, first and last, and clicks on the image.
#include "view/SceneView.h"

#include "app/Settings.h"
#include "crop/CropHelper.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "loading/ImageProvider.h"
#include "movie/MovieControls.h"
#include "movie/MovieWiring.h"
#include "movie/SimpleMovie.h"
#include "view/MovieBand.h"
#include "view/WindowSettings.h"

#include <QDir>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

SimpleMovie *SceneView::movie()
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
        movieControls->onneedlayout([this] { layoutPanels(); });
        movieControls->setAutoplay(readAutoplay(SettingsClass()));
        movieControls->setShiftHeld(shiftLook);
        scene->addItem(movieControls);
    }
    connectMovieControls(simpleMovie, movieControls);
    layoutPanels();
    return simpleMovie;
}

void SceneView::setMovieControlsVisible(bool visible)
{
    if (visible)
        movie();
    if (movieControls)
        movieControls->setVisible(visible);
}

void SceneView::setMovieControlsSuppressed(bool on)
{
    if (!movieControls)
        return;
    if (on)
        movieControls->setPlaying(false);
    movieControls->setSuppressed(on);
}

bool SceneView::isMoviePlaying() const
{
    return isMovieSteppable();
}

std::vector<FImage> SceneView::movieFrames() const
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

void SceneView::connectMovieStatus()
{
    onIsPlayableChanged(provider->isPlayable());
    connect(provider, &ImageProvider::isPlayableChanged, this, &SceneView::onIsPlayableChanged);
    connect(provider, &ImageProvider::infoUpdated, this, &SceneView::onInfoUpdated);
}

void SceneView::onIsPlayableChanged(bool playable)
{
    if (playable)
        movie();
    else if (simpleMovie)
        simpleMovie->clear();
    if (movieControls)
        movieControls->setVisible(playable);
}

void SceneView::onInfoUpdated()
{
    if (movieControls)
        movieControls->showForNewImage();
}

void SceneView::onContentClicked(QGraphicsSceneMouseEvent *e)
{
    // In the crop overlay a click on the picture belongs to the editor.
    if (provider->isPlayable() && !(isCropRunning() && cropHelper->capturesPanClicks()))
        toggleMovie(e->modifiers() & Qt::ShiftModifier);
}

void SceneView::movieLoadStarted()
{
    if (!simpleMovie)
        return;
    movieControls->stopPopEnabled = !movieControls->autoplay();
    simpleMovie->invalidate();
}

void SceneView::movieLoadFinished()
{
    if (!movieControls)
        return;
    movieControls->stopPopEnabled = true;
    if (provider->isPlayable() && movieControls->autoplay())
        movie()->play();
}

bool SceneView::isMovieSteppable() const
{
    if (!simpleMovie || !simpleMovie->isReady())
        return false;
    const SimpleMovie::State state = simpleMovie->state();
    return state == SimpleMovie::WaitingToPlay || state == SimpleMovie::Playing ||
           state == SimpleMovie::Paused;
}

bool SceneView::isMoviePaused() const
{
    return isMovieSteppable() && simpleMovie->state() == SimpleMovie::Paused;
}

bool SceneView::movieSpaceKey(QKeyEvent *e)
{
    if (!provider->isPlayable() || (e->modifiers() & Qt::ControlModifier))
        return false;
    toggleMovie(e->modifiers() & Qt::ShiftModifier);
    return true;
}

void SceneView::toggleMovie(bool reverse)
{
    SimpleMovie *player = movie();
    if (reverse) {
        player->setBackwards(!player->isBackwards());
        player->play();
    } else {
        player->setPaused(player->isPlaying());
    }
}

bool SceneView::escapeMovie()
{
    if (!simpleMovie || simpleMovie->state() == SimpleMovie::Stopped)
        return false;
    if (simpleMovie->state() == SimpleMovie::Paused)
        simpleMovie->stop();
    else
        simpleMovie->pause();
    return true;
}

bool SceneView::movieToFirstFrame()
{
    if (!provider->isPlayable() || !simpleMovie || !simpleMovie->isReady() ||
        simpleMovie->state() == SimpleMovie::Stopped)
        return false;
    simpleMovie->goToFirstFrame();
    return true;
}

bool SceneView::movieToLastFrame()
{
    if (!provider->isPlayable() || !simpleMovie || !simpleMovie->isReady() ||
        simpleMovie->state() == SimpleMovie::Stopped)
        return false;
    simpleMovie->goToLastFrame();
    return true;
}

void SceneView::layoutMovieControls()
{
    if (!movieControls)
        return;
    const qreal minimum = movieControls->effectiveSizeHint(Qt::MinimumSize).height();
    movieControls->setGeometry(movieControlsBand(sceneRect().size(), minimum));
}

void SceneView::storeMovieSettings(QSettings &settings)
{
    if (movieControls)
        storeAutoplay(settings, movieControls->autoplay());
}

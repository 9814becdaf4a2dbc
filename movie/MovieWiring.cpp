#include "movie/MovieWiring.h"

#include "movie/MovieControls.h"
#include "movie/SimpleMovie.h"

#include <QPointer>

void connectMovieControls(SimpleMovie *player, MovieControls *controls)
{
    controls->setIsSaveAllFramesAvailable(player->isReady());
    QObject::connect(player, &SimpleMovie::isReadyChanged, controls,
                     &MovieControls::setIsSaveAllFramesAvailable);
    QObject::connect(player, &SimpleMovie::newMovie, controls, &MovieControls::onNewMovie);
    QObject::connect(player, &SimpleMovie::loadStarted, controls, &MovieControls::onLoadStarted);

    controls->setFramesCount(player->framesCount());
    QObject::connect(player, &SimpleMovie::framesCountChanged, controls, &MovieControls::setFramesCount);
    controls->setFramesReady(player->framesReady());
    QObject::connect(player, &SimpleMovie::framesReadyChanged, controls, &MovieControls::setFramesReady);
    controls->setCurrentFrame(player->currentFrame());
    QObject::connect(player, &SimpleMovie::currentFrameIndexChanged, controls,
                     &MovieControls::setCurrentFrame);
    QObject::connect(controls, &MovieControls::currentFrameIndexChanged, player,
                     &SimpleMovie::setCurrentFrameIndex);

    controls->setPlaying(player->isPlaying());
    QObject::connect(player, &SimpleMovie::isPlayingChanged, controls, &MovieControls::setPlaying);
    QObject::connect(controls, &MovieControls::isPlayingChanged, player, &SimpleMovie::setPlaying);
    controls->setReversed(player->isBackwards());
    QObject::connect(player, &SimpleMovie::isBackwardsChanged, controls, &MovieControls::setReversed);
    QObject::connect(controls, &MovieControls::isReversedChanged, player, &SimpleMovie::setBackwards);

    QObject::connect(player, &SimpleMovie::stopped, controls, &MovieControls::popStopped);
    QObject::connect(controls, &MovieControls::speedChanged, player, &SimpleMovie::setSpeed);

    // The functions outlive neither side: each asks whether the other is still there.
    const QPointer<SimpleMovie> movie(player);
    controls->onFrameLabelNeeded(
        [movie](unsigned n) { return movie ? movie->frameLabel(int(n)) : QString(); });
    controls->onFrameThumbNeeded([movie](unsigned n, const std::function<void(const QPixmap &)> &done) {
        if (movie)
            movie->frameThumb(int(n), done);
    });
    controls->onFrameSaveRequest([movie](unsigned n) {
        if (movie)
            movie->saveFrame(int(n));
    });
    controls->onSaveAllFramesRequest([movie] {
        if (movie)
            movie->saveAllFrames();
    });
    controls->onCancelSaveAllFramesRequest([movie] {
        if (movie)
            movie->cancelSaveAllFrames();
    });
    const QPointer<MovieControls> shown(controls);
    player->isInSaveAllFramesChanged = [shown](bool on) {
        if (shown)
            shown->setIsInSaveAllFrames(on);
    };
}

#pragma once
// The image model feeding the player as the main window wires them, for tests of the player on
// real files. Header only: for tests that link lumo_movie and lumo_loading.
#include "loading/ImageProvider.h"
#include "movie/SimpleMovie.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

namespace ModelPlayer {

inline void connect(ImageProvider *provider, SimpleMovie *movie)
{
    QObject::connect(provider, &ImageProvider::framesCountChanged, movie, &SimpleMovie::setFramesCount);
    QObject::connect(provider, &ImageProvider::allFramesLoadStarted, movie, &SimpleMovie::startAddFrames);
    QObject::connect(provider, &ImageProvider::newFrame, movie, &SimpleMovie::addFrame);
    QObject::connect(provider, &ImageProvider::allFramesLoadFinished, movie, &SimpleMovie::finishAddFrames);
    QObject::connect(provider, &ImageProvider::canceled, movie, &SimpleMovie::cancelAddFrames);
    QObject::connect(movie, &SimpleMovie::needNewFrames, provider, &ImageProvider::startAllFramesLoad);
}

// Opens the file and waits until the image model has shown it: an all-frames load asked for
// while the image itself loads does not start.
inline bool open(ImageProvider *provider, const QString &path, int patience)
{
    QSignalSpy shownImage(provider, &ImageProvider::newImage);
    provider->loadPath(path);
    return QTest::qWaitFor([&] { return shownImage.count() > 0 && !provider->isLoading(); }, patience);
}

} // namespace ModelPlayer

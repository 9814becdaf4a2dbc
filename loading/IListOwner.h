#pragma once
// What the file list (ListLoader) asks of the model that owns it: the steps of a load, the
// model's loading bit, its guard, and the signals the list raises through it. GUI thread only.
#include "app/FImage.h"

#include <QString>

class IListOwner
{
public:
    // A current load starts: previousPath is the path of the load before it.
    virtual void onLoadStarted(const QString &previousPath, const QString &name) = 0;
    // A current load ended; a null image when there is nothing to show.
    virtual void onImageLoaded(const FImage &image) = 0;
    virtual void setInfo(bool playable, unsigned count) = 0;
    // The neighbour in the browsing direction was decoded ahead of its step.
    virtual void onNeighbourPreloaded(const FImage &) {}
    // The shown file changed on disk and is about to reload.
    virtual bool showReloadNotice() = 0;
    virtual void emitCanceled() = 0;
    virtual void reportMissingFile() = 0;
    virtual void clearLoading() = 0;
    // Whether the current image may be left; true without a guard.
    virtual bool guardAllows() const = 0;

    virtual void emitFilepathValidChanged(bool valid) = 0;
    virtual void emitInfoMessage(const QString &text) = 0;
    virtual void emitIndexChanged(int pos) = 0;
    virtual void emitCountChanged(int count) = 0;
    virtual void emitDirIsEmptyChanged(bool empty) = 0;
    virtual void emitNewFrame(const FImage &frame) = 0;
    virtual void emitAllFramesLoadStarted() = 0;
    virtual void emitAllFramesLoadFinished(bool success) = 0;

protected:
    ~IListOwner() = default;
};

#pragma once
// The narrow view of the image model that the editors, the thumbnail strip and the file tab
// use: the current folder, file and image, and opening a path.
#include "app/FImage.h"

#include <QString>

struct PathImage
{
    QString path; // native separators
    FImage image; // null while a load runs or after a failed one
};

class ISimpleProvider
{
public:
    virtual PathImage current() const = 0;
    virtual QString currentDirNative() const = 0;
    virtual QString currentDirName() const = 0;
    virtual int currentIndex() const = 0;
    virtual int count() const = 0;
    virtual QString currentFilePath() const = 0;
    virtual QString pathInCurrentDir(QString const &name) const = 0;
    virtual bool isSupported(QString const &path) const = 0;
    virtual bool isDirReadable() const = 0;
    virtual bool hasDir() const = 0;
    virtual bool isLoading() const = 0;
    // The model holds all frames of an animation, from their load until another load starts.
    virtual bool isAllFramesMode() const = 0;
    virtual void loadPath(QString const &path) = 0;
    // A file was written: a save over the shown image drops it, and the folder is refreshed.
    virtual void fileChanged(QString const &path) = 0;

protected:
    ~ISimpleProvider() = default;
};

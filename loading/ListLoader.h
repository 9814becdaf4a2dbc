#pragma once
// The engine behind the image model: the file names of the current folder, the current
// position and name, the browsing direction, and three decoded images (the current one, the
// preloaded neighbour in the browsing direction and the previously shown one). It owns the
// decoding thread and decides what a step costs: a cached image shows at once, a running
// preload of the requested file is taken over, anything else is decoded. It reports to the
// model through IListOwner. GUI thread only.
#include "app/FImage.h"
#include "interfaces/ITask.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class IListOwner;
class ImageWorker;
class QObject;

class ListLoader
{
public:
    // One decoded image with what its load reported.
    struct Slot
    {
        FImage image;
        int index = -1;  // list position the image belongs to
        QString message; // decoder message of its load
        bool playable = false;
        int count = -1; // frames or pages; -1 when not reported
    };

    // The kind of the last request; whether it still runs is isBusy().
    enum State { Idle, LoadingCurrent, Preloading, LoadingFrames };

    // Images larger than this on a side are neither kept nor followed by a preload.
    static constexpr unsigned CacheLimit = 8192;

    // The decoding thread becomes a QObject child of workerParent, the owner's object.
    ListLoader(IListOwner *owner, QObject *workerParent);
    ~ListLoader();
    ListLoader(const ListLoader &) = delete;
    ListLoader &operator=(const ListLoader &) = delete;

    // The running task that writes a file (native path), so that a load waits for it and a
    // preload skips it. May be empty (no writer); the main window installs the save queue's
    // lookup and takes it away when it goes.
    std::function<ITaskWeak(const QString &)> waitTaskOf;

    void setDir(const QString &folder);
    void setName(const QString &name);
    // Merges a folder listing in the listing's order; keeps the current file or the place
    // where it stood.
    void updateList(const QStringList &newNames, bool clearName, bool keepOrder);
    // Loads what the current name designates; an unchanged file already loaded is left alone.
    void loadCurrent();
    void loadNext();
    void loadPrev();
    // False only when the guard refused the step.
    bool loadPos(int pos);
    void startAllFramesLoad();
    void cancel();
    // Makes the next loadCurrent load the current name even when it is unchanged.
    void clearLastPath() { lastPath.clear(); }
    // The neighbour's preload for an image shown before the folder's first listing came, when
    // there were no names to preload from; nothing while a request runs or one is preloaded.
    void preloadAfterListing();
    // The last current load decoded the current file to nothing, and the file has not changed
    // since: a new decode would fail the same way.
    bool failedUnchanged() const;

    int index() const { return current.index; }
    bool isForward() const { return forward; }
    QString currentName() const { return name; }
    QString folder() const { return dir; }
    QString currentFilepath() const;
    const QStringList &fileNames() const { return names; }
    bool isBusy() const;
    bool isLoadingCurrent() const { return state == LoadingCurrent && isBusy(); }
    bool isPreloading() const { return state == Preloading && isBusy(); }
    bool isLoadingAllFrames() const { return state == LoadingFrames && isBusy(); }
    // The current position is held with an image by the preload or the previous-image slot.
    bool isCurrentPreloaded() const;
    ImageWorker *imageWorker() const { return worker; }

private:
    ITaskWeak writerOf(const QString &path) const;
    // The position the current name would take in the listing, for a name it lacks.
    int unlistedPlace() const;
    void reset(bool clearName);
    void setList(const QStringList &newNames);
    void moveTo(int pos);
    void announce(const Slot &slot);
    void takeInfoOf(const Slot &slot);
    void clearCurrentInfo();
    void reportIndex();
    void finishStep();
    void requestDecode(const QString &path, bool preload, ITaskWeak waitTask);
    void requestPreview(const FImage &image, bool preload);

    void onLoaded(const FImage &image, bool isLast, bool wasCanceled);
    void onPreloaded(const FImage &image, bool isLast, bool wasCanceled);
    void onPreview(const FImage &image, bool wasCanceled, bool preload, unsigned serial);
    void onFrame(const FImage &frame, bool isLast, bool wasCanceled);
    void onCurrentLoaded(const FImage &image);
    void takePreload(const FImage &image);
    void preloadNeighbour(const FImage &shown);
    void onInfo(bool playable, int count);
    void onMessage(const QString &text);
    void cancelLoad();
    void cancelCurrent();

    IListOwner *owner;
    QStringList names;
    QString dir;
    QString name;
    QString lastPath;
    QDateTime lastModified;
    bool lastFailed = false; // the decode of lastPath gave no image
    int lastIndex = -1;
    Slot current;
    bool forward = true;
    int pending = 0; // requests started by the worker whose final result is not handled yet
    State state = Idle;
    bool listReceived = false;
    Slot preloaded;
    Slot previous;
    ImageWorker *worker;
    bool messageSeen = false;
    unsigned requestSerial = 0;  // tells a preview result whether a newer request replaced it
    unsigned canceledSerial = 0; // the request cancelLoad ended last
};

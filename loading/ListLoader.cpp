#include "loading/ListLoader.h"

#include "app/PathUtil.h"
#include "loading/DiffTwoLists.h"
#include "loading/IListOwner.h"
#include "loading/ImageWorker.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ImageProvider", text);
}

bool fitsCache(const FImage &image)
{
    return image.width() <= ListLoader::CacheLimit && image.height() <= ListLoader::CacheLimit;
}

// What the user reads of a decoder message about a file.
QString shownMessage(const QString &text, const QString &fileName)
{
    return text == ImageWorker::unknownFormatMessage() ? fileName + tr(": this format cannot be shown")
                                                       : text;
}

// Counts how far the current position moved: names removed before it minus names inserted
// before it, measured on the old list.
class DiffFilenames : public DiffTwoListsA
{
public:
    DiffFilenames(const QStringList &newNames, const QStringList &oldNames, int position, int &shift)
        : newNames(newNames)
        , oldNames(oldNames)
        , position(position)
        , shift(shift)
    {}

protected:
    int sizeFirst() override { return newNames.size(); }
    int sizeSecond() override { return oldNames.size(); }
    // The walk needs the order the folder database sorts its listing in.
    int compare(int i, int j) override { return PathUtil::listingOrder(newNames.at(i), oldNames.at(j)); }
    bool onlyInFirst(int) override
    {
        if (posSecond < position)
            --shift;
        return true;
    }
    bool onlyInSecond(int) override
    {
        if (posSecond < position)
            ++shift;
        return true;
    }

private:
    const QStringList &newNames;
    const QStringList &oldNames;
    const int position;
    int &shift;
};

} // namespace

ITaskWeak ListLoader::writerOf(const QString &path) const
{
    return waitTaskOf ? waitTaskOf(QDir::toNativeSeparators(path)) : ITaskWeak();
}

ListLoader::ListLoader(IListOwner *owner, QObject *workerParent)
    : owner(owner)
    , worker(new ImageWorker(workerParent))
{
    worker->messageFunc = [this](const QString &text) { onMessage(text); };
}

ListLoader::~ListLoader()
{
    // Joins the thread and drops its posted results before the callbacks' target goes.
    delete worker;
}

QString ListLoader::currentFilepath() const
{
    return PathUtil::join(dir, name);
}

bool ListLoader::isBusy() const
{
    return worker->isBusy() || pending > 0;
}

void ListLoader::preloadAfterListing()
{
    if (!isBusy() && preloaded.index < 0 && !current.image.isNull())
        preloadNeighbour(current.image);
}

bool ListLoader::failedUnchanged() const
{
    return lastFailed && !lastPath.isEmpty() && lastPath == currentFilepath() &&
           QFileInfo(lastPath).lastModified() == lastModified;
}

bool ListLoader::isCurrentPreloaded() const
{
    const int pos = current.index;
    if (pos < 0)
        return false;
    return (preloaded.index == pos && !preloaded.image.isNull()) ||
           (previous.index == pos && !previous.image.isNull());
}

void ListLoader::setDir(const QString &folder)
{
    if (folder == dir)
        return;
    dir = folder;
    names.clear();
    reset(true);
    worker->abortCurrent();
}

void ListLoader::reset(bool clearName)
{
    lastIndex = -1;
    current.index = -1;
    if (clearName && !name.isNull()) {
        name = QString();
        owner->emitFilepathValidChanged(false);
    }
    if (listReceived) {
        preloaded = Slot();
        previous = Slot();
        current.image = FImage();
    }
}

void ListLoader::setName(const QString &newName)
{
    if (newName == name)
        return;
    const int pos = names.indexOf(newName);
    if (pos != current.index) {
        forward = pos > current.index;
        current.index = pos;
    }
    name = newName;
    owner->emitFilepathValidChanged(!name.isEmpty());
}

void ListLoader::setList(const QStringList &newNames)
{
    names = newNames;
    owner->emitDirIsEmptyChanged(names.isEmpty());
    owner->emitCountChanged(names.size());
}

int ListLoader::unlistedPlace() const
{
    const auto before = [](const QString &listed, const QString &named) {
        return PathUtil::listingOrder(listed, named) < 0;
    };
    return int(std::lower_bound(names.begin(), names.end(), name, before) - names.begin());
}

void ListLoader::moveTo(int pos)
{
    forward = current.index >= 0 ? pos > current.index : pos >= unlistedPlace();
    current.index = pos;
    name = names.at(pos);
    owner->emitFilepathValidChanged(!name.isEmpty());
    loadCurrent();
}

void ListLoader::loadNext()
{
    forward = true;
    const int pos = current.index;
    int next = pos + 1;
    if (pos < 0) {
        // A file named but not listed: the next one after its place.
        if (name.isEmpty() || names.isEmpty())
            return;
        next = unlistedPlace();
        if (next >= names.size())
            next = 0;
    } else if (next >= names.size()) {
        if (pos == 0)
            return;
        next = 0;
    }
    if (!owner->guardAllows())
        return;
    moveTo(next);
}

void ListLoader::loadPrev()
{
    forward = false;
    const int pos = current.index;
    int prev = pos - 1;
    if (pos < 0) {
        // A file named but not listed: the one before its place.
        if (name.isEmpty() || names.isEmpty())
            return;
        prev = unlistedPlace() - 1;
        if (prev < 0)
            prev = names.size() - 1;
    } else if (prev < 0) {
        prev = names.size() - 1;
        if (prev == pos)
            return;
    } else if (prev >= names.size()) {
        prev = 0;
    }
    if (prev < 0 || !owner->guardAllows())
        return;
    moveTo(prev);
}

bool ListLoader::loadPos(int pos)
{
    if (pos == current.index || pos < 0 || pos >= names.size())
        return true;
    if (!owner->guardAllows())
        return false;
    moveTo(pos);
    return true;
}

void ListLoader::announce(const Slot &slot)
{
    if (!slot.message.isEmpty())
        owner->emitInfoMessage(slot.message);
    if (slot.count >= 0)
        owner->setInfo(slot.playable, unsigned(slot.count));
}

void ListLoader::takeInfoOf(const Slot &slot)
{
    current.message = slot.message;
    current.playable = slot.playable;
    current.count = slot.count;
}

void ListLoader::clearCurrentInfo()
{
    current.message = QString();
    current.playable = false;
    current.count = -1;
}

void ListLoader::reportIndex()
{
    if (lastIndex != current.index) {
        owner->emitIndexChanged(current.index);
        lastIndex = current.index;
    }
}

void ListLoader::finishStep()
{
    previous.index = lastIndex;
    reportIndex();
}

void ListLoader::loadCurrent()
{
    if (name.isEmpty()) {
        cancel();
        owner->onLoadStarted(lastPath, name);
        previous.image = current.image;
        previous.message = current.message;
        previous.playable = current.playable;
        previous.count = current.count;
        onCurrentLoaded(FImage());
        return;
    }

    const QString path = currentFilepath();
    const QFileInfo info(path);
    if (path == lastPath) {
        if (info.lastModified() == lastModified)
            return;
        owner->showReloadNotice();
    }

    cancel();
    owner->onLoadStarted(lastPath, name);
    lastPath = path;
    lastModified = info.lastModified();
    lastFailed = false;

    const int pos = current.index;
    if (pos >= 0 && pos == preloaded.index && state == Preloading && isBusy() && !worker->isAborted()) {
        // The neighbour is decoding already: its result becomes the current image.
        state = LoadingCurrent;
        announce(preloaded);
        previous = current;
        takeInfoOf(preloaded);
        finishStep();
        return;
    }

    cancelLoad();

    // The preloaded neighbour or the image shown before: no decode.
    for (const Slot *cached : {&preloaded, &previous}) {
        if (pos >= 0 && pos == cached->index && !cached->image.isNull()) {
            const Slot hit = *cached;
            announce(hit);
            previous = current;
            takeInfoOf(hit);
            onCurrentLoaded(hit.image);
            finishStep();
            return;
        }
    }

    if (!info.exists()) {
        owner->reportMissingFile();
        owner->setInfo(false, 0);
        previous = current;
        clearCurrentInfo();
        onCurrentLoaded(FImage());
        finishStep();
        return;
    }

    const ITaskWeak writer = writerOf(path);
    previous = current;
    clearCurrentInfo();
    if (info.isReadable() || !writer.expired()) {
        state = LoadingCurrent;
        requestDecode(path, false, writer);
    } else {
        owner->emitInfoMessage(name + tr(": No permission to read file"));
        onCurrentLoaded(FImage());
    }
    finishStep();
}

void ListLoader::requestDecode(const QString &path, bool preload, ITaskWeak waitTask)
{
    ++requestSerial;
    ImageWorker::ResultFunc result;
    if (preload)
        result = [this](const FImage &img, bool isLast, bool canceled) {
            onPreloaded(img, isLast, canceled);
        };
    else
        result = [this](const FImage &img, bool isLast, bool canceled) { onLoaded(img, isLast, canceled); };
    worker->requestLoad(
        path, result, preload, std::move(waitTask), [this] { ++pending; },
        [this](bool playable, int count) { onInfo(playable, count); });
}

void ListLoader::requestPreview(const FImage &image, bool preload)
{
    // The preview request starts nothing that counts as pending, and a newer request may
    // replace it before the worker takes it; the serial tells its result whether it still
    // belongs to the load that asked for it.
    const unsigned serial = ++requestSerial;
    worker->requestHdrPreview(image, [this, preload, serial](const FImage &img, bool, bool canceled) {
        onPreview(img, canceled, preload, serial);
    });
}

void ListLoader::onLoaded(const FImage &image, bool, bool wasCanceled)
{
    if (worker->isAborted() || wasCanceled || pending == 0) {
        if (pending > 0)
            --pending;
        // A newer request may be running already; its load keeps the bit.
        if (!isBusy())
            owner->clearLoading();
        return;
    }
    --pending;
    lastFailed = image.isNull();
    if (ImageWorker::needsHdrPreview(image)) {
        requestPreview(image, false);
        return;
    }
    if (image.isNull() && current.message.isEmpty()) {
        // The decoder gave up without a word.
        current.message = name + tr(": this format cannot be shown");
        owner->emitInfoMessage(current.message);
    }
    onCurrentLoaded(image);
}

void ListLoader::onPreloaded(const FImage &image, bool, bool wasCanceled)
{
    const bool counted = pending > 0;
    if (counted)
        --pending;
    if (!counted || worker->isAborted() || wasCanceled)
        return;
    if (ImageWorker::needsHdrPreview(image)) {
        // A preload is shown as it is: it needs its 8-bit preview like a current load.
        requestPreview(image, true);
        return;
    }
    takePreload(image);
}

void ListLoader::onPreview(const FImage &image, bool wasCanceled, bool preload, unsigned serial)
{
    if (serial != requestSerial || worker->isAborted() || wasCanceled) {
        if ((!preload || state == LoadingCurrent) && !isBusy())
            owner->clearLoading();
        return;
    }
    if (preload)
        takePreload(image);
    else
        onCurrentLoaded(image);
}

void ListLoader::takePreload(const FImage &image)
{
    if (state == LoadingCurrent) {
        // The preload was taken over as the current load.
        if (!image.isNull()) {
            onCurrentLoaded(image);
        } else {
            // Refused for its size or failed: decode it as a normal load.
            lastPath.clear();
            loadCurrent();
        }
        return;
    }
    preloaded.image = image;
    if (!image.isNull())
        owner->onNeighbourPreloaded(image);
}

void ListLoader::onCurrentLoaded(const FImage &image)
{
    owner->clearLoading();
    owner->onImageLoaded(image);
    if (listReceived && names.size() < 2)
        return;
    current.image = fitsCache(image) ? image : FImage();
    if (!(state == LoadingFrames && isBusy()))
        preloadNeighbour(image);
}

void ListLoader::preloadNeighbour(const FImage &shown)
{
    preloaded = Slot();
    const int pos = current.index;
    if (names.size() < 2 || pos < 0)
        return;
    if ((forward && pos >= names.size() - 1) || (!forward && pos <= 0))
        return;
    if (!fitsCache(shown))
        return;
    const int neighbour = forward ? pos + 1 : pos - 1;
    preloaded.index = neighbour;
    const QString path = PathUtil::join(dir, names.at(neighbour));
    if (!writerOf(path).expired())
        return; // being written
    state = Preloading;
    requestDecode(path, true, ITaskWeak());
}

void ListLoader::onInfo(bool playable, int count)
{
    if (pending == 0 || worker->isAborted())
        return;
    if (state == LoadingCurrent) {
        current.playable = playable;
        current.count = count;
        owner->setInfo(playable, unsigned(qMax(count, 0)));
    } else {
        preloaded.playable = playable;
        preloaded.count = count;
    }
}

void ListLoader::onMessage(const QString &text)
{
    if (!isBusy())
        return;
    switch (state) {
    case LoadingCurrent:
        current.message = shownMessage(text, name);
        owner->emitInfoMessage(current.message);
        break;
    case Preloading:
        preloaded.message = shownMessage(text, names.value(preloaded.index));
        break;
    case LoadingFrames:
        messageSeen = true;
        owner->emitInfoMessage(shownMessage(text, name));
        break;
    case Idle:
        break;
    }
}

void ListLoader::updateList(const QStringList &newNames, bool clearName, bool keepOrder)
{
    if (keepOrder) {
        const int pos = newNames.indexOf(name);
        setList(newNames);
        if (pos != current.index) {
            forward = current.index < pos;
            current.index = pos;
        }
        reportIndex();
        return;
    }
    if (newNames.isEmpty()) {
        setList(newNames);
        reset(clearName);
        listReceived = true;
        reportIndex();
        return;
    }

    if (listReceived) {
        // Positions may have moved.
        preloaded = Slot();
        previous = Slot();
        current.image = FImage();
    }
    const int old = current.index;
    int shift = 0;
    DiffFilenames(newNames, names, old, shift).diff();

    setList(newNames);
    lastIndex = -1;

    int pos = 0;
    if (!name.isNull()) {
        pos = newNames.indexOf(name);
        if (pos < 0 && old >= 0) {
            // The current file vanished: stay at its place in the browsing direction.
            pos = qBound(0, old - shift - (forward ? 0 : 1), newNames.size() - 1);
        }
        // A file named but never listed (missing, or of a format the listing leaves out) stays
        // the current one, with no position.
    }
    if (pos != old) {
        current.index = pos;
        forward = pos > old;
    }
    if (pos >= 0)
        name = newNames.at(pos);
    owner->emitFilepathValidChanged(!name.isEmpty());
    listReceived = true;
    reportIndex();
}

void ListLoader::startAllFramesLoad()
{
    if (current.index < 0 && name.isEmpty())
        return;
    if (isBusy()) {
        if (state == LoadingCurrent)
            return; // the image itself is still loading
        cancelLoad();
    }
    owner->emitAllFramesLoadStarted();
    state = LoadingFrames;
    messageSeen = false;
    ++requestSerial;
    worker->requestAllFrames(
        currentFilepath(),
        [this](const FImage &frame, bool isLast, bool canceled) { onFrame(frame, isLast, canceled); },
        [this] { ++pending; });
}

void ListLoader::onFrame(const FImage &frame, bool isLast, bool wasCanceled)
{
    const bool canceled = wasCanceled || pending == 0 || worker->isAborted();
    if (!canceled)
        owner->emitNewFrame(frame);
    if (!isLast)
        return;
    if (pending > 0)
        --pending;
    owner->clearLoading();
    owner->emitAllFramesLoadFinished(!messageSeen && !canceled);
}

void ListLoader::cancelLoad()
{
    if (!isBusy())
        return;
    canceledSerial = ++requestSerial;
    worker->abortCurrent();
    // Results the aborted request posted already arrive now, and are dropped.
    worker->flushPosted();
}

void ListLoader::cancelCurrent()
{
    if (state != LoadingCurrent || !isBusy())
        return;
    cancelLoad();
    owner->emitCanceled();
    owner->emitInfoMessage(tr("load canceled"));
    current.image = FImage();
    clearCurrentInfo();
}

void ListLoader::cancel()
{
    // A canceled decode may still be finishing: a second cancel of it says nothing again.
    if (canceledSerial == requestSerial)
        return;
    if (state == LoadingCurrent) {
        cancelCurrent();
    } else if (state == LoadingFrames && isBusy()) {
        cancelLoad();
        owner->emitCanceled();
    }
}

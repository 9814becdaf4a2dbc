#include "loading/ImageProvider.h"

#include "app/FilesysAPI.h"
#include "app/Names.h"
#include "app/PathUtil.h"
#include "bits/FIutils.h"
#include "db/DbManager2.h"
#include "db/FilesWatcher.h"
#include "db/FolderAccess.h"
#include "db/ShownImage.h"
#include "loading/ListLoader.h"
#include "loading/WarningWidget.h"

#include <QDir>
#include <QFileInfo>
#include <QReadLocker>
#include <QWidget>
#include <QWriteLocker>

ImageProvider *ImageProvider::instance()
{
    static ImageProvider *provider = [] {
        auto *created = new ImageProvider;
        // The database threads reuse the shown image rather than decode its file again.
        ShownImage::setSource([created] {
            const CurrentImage shown = created->currentImage();
            return ShownImage::Current{shown.path, shown.image};
        });
        return created;
    }();
    return provider;
}

ImageProvider::ImageProvider(QObject *parent)
    : QObject(parent)
    , loader(new ListLoader(this, this))
    , watcher(new FilesWatcher(this))
{
    qRegisterMetaType<FImage>("FImage");
    registerDbEntryList();
    DbManager2 *db = DbManager2::instance();
    connect(db, &DbManager2::updated, this, &ImageProvider::onUpdatedDb);
    connect(db, &DbManager2::dirChanged, this, &ImageProvider::onDbDirChanged);
    connect(watcher, &FilesWatcher::DirModified, this, &ImageProvider::onDirModified);
    connect(this, &ImageProvider::infoMessage, this, [this](const QString &text) { lastMessage = text; });
}

ImageProvider::~ImageProvider()
{
    delete loader;
}

int ImageProvider::count() const
{
    return loader->fileNames().size();
}

int ImageProvider::index() const
{
    return loader->index();
}

QString ImageProvider::filename() const
{
    return loader->currentName();
}

QString ImageProvider::filenameAt(int pos) const
{
    const QStringList &names = loader->fileNames();
    return pos >= 0 && pos < names.size() ? names.at(pos) : QString();
}

QString ImageProvider::filepath() const
{
    return QDir::toNativeSeparators(rawFilepath());
}

QString ImageProvider::rawFilepath() const
{
    return PathUtil::join(folderPath, loader->currentName());
}

QString ImageProvider::filepathOf(const QString &name) const
{
    return PathUtil::join(dirpath(), name);
}

QString ImageProvider::dirpath() const
{
    return QDir::toNativeSeparators(folderPath);
}

bool ImageProvider::isCurrentPreloaded() const
{
    return loader->isCurrentPreloaded();
}

ImageProvider::CurrentImage ImageProvider::currentImage() const
{
    QReadLocker lock(&imageLock);
    return {imagePath, image};
}

bool ImageProvider::canLoad(const QString &path, bool acceptFolders)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    if (info.isDir())
        return acceptFolders;
    if (!info.isFile())
        return false;
    return FI::readableFormat(path) != FIF_UNKNOWN;
}

void ImageProvider::attachWindow(QWidget *view, const Fn<bool()> &closeGuard,
                                 std::function<ITaskWeak(const QString &)> waitTaskOf)
{
    window = view;
    loader->waitTaskOf = std::move(waitTaskOf);
    guard = closeGuard;
}

void ImageProvider::detachWindow(QWidget *view)
{
    guard = Fn<bool()>();
    loader->waitTaskOf = nullptr;
    if (window == view)
        window = nullptr;
}

void ImageProvider::loadPath(const QString &path)
{
    if (path.isEmpty() || !guardAllows())
        return;
    const QFileInfo info(path);
    QString folder;
    QString name;
    if (info.isDir()) {
        // A link to a folder opens the folder it points at.
        folder = info.isSymLink() ? info.symLinkTarget() : path;
    } else {
        // A file, a link to one (opened through the link, in the link's folder) or a missing
        // path, which then reports itself as missing.
        folder = info.absolutePath();
        name = info.fileName();
    }
    // "/" keeps its separator: it is the folder.
    if (folder.size() > 1 && folder.endsWith(QDir::separator()))
        folder.chop(1);

    nav.pushDir(folder);
    openDir(folder, name);
    nav.pushItem(loader->currentName());
    emitHistory();
}

void ImageProvider::openDir(const QString &folder, const QString &name)
{
    const bool changed = setDirPath(folder);
    loader->setDir(folder);
    const bool readable = FolderAccess::isReadable(folder);
    const bool accessChanged = readable != dirReadable;
    dirReadable = readable;
    if (changed || accessChanged) {
        awaitingDbDir = true;
        DbManager2::changeDir(folder);
    }
    if (accessChanged)
        emit dirNoAccessChanged(!readable);
    if (!name.isEmpty() || changed) {
        loader->setName(name);
        loader->loadCurrent();
    }
    if (!readable && name.isEmpty())
        emit infoMessage(tr("No permissions to read directory %1").arg(folderName));
}

bool ImageProvider::setDirPath(const QString &folder)
{
    if (folder == folderPath)
        return false;
    folderPath = folder;
    lastEntries.clear();
    folderName = QDir(folder).dirName();
    if (folderName.isEmpty())
        folderName = folder;
    emitDirChanged(folder);
    emit hasCdUpChanged(!isTopDir(QDir(folder)));
    return true;
}

void ImageProvider::emitDirChanged(const QString &newdir)
{
    emit dirChanged(newdir);
    emit dirnameChanged(folderName);
}

bool ImageProvider::isTopDir(const QDir &dir)
{
    if (dir.isRoot())
        return true;
    const QFileInfoList drives = QDir::drives();
    for (const QFileInfo &drive : drives) {
        if (drive.filePath() == dir.path())
            return true;
    }
    return false;
}

void ImageProvider::emitHistory()
{
    const bool back = nav.hasBack();
    const bool forw = nav.hasForw();
    emit hasBackChanged(back);
    emit hasForwChanged(forw);
    emit hasHistoryChanged(back || forw);
}

void ImageProvider::loadNext()
{
    loader->loadNext();
}

void ImageProvider::loadPrev()
{
    loader->loadPrev();
}

bool ImageProvider::loadPos(int pos)
{
    return loader->loadPos(pos);
}

void ImageProvider::loadFirst()
{
    loadPos(0);
}

void ImageProvider::loadLast()
{
    loadPos(count() - 1);
}

void ImageProvider::back()
{
    if (!nav.hasBack() || !guardAllows())
        return;
    historyStep = true;
    const NavHistory::Place place = nav.back();
    openDir(place.first, place.second);
    emitHistory();
}

void ImageProvider::forw()
{
    if (!nav.hasForw() || !guardAllows())
        return;
    historyStep = true;
    const NavHistory::Place place = nav.forw();
    openDir(place.first, place.second);
    emitHistory();
}

void ImageProvider::cancel()
{
    loader->cancel();
}

void ImageProvider::cdUp()
{
    QDir dir(folderPath);
    if (!isTopDir(dir))
        dir.cdUp();
    const QString parent = dir.absolutePath();
    if (!parent.isEmpty())
        loadPath(parent);
}

void ImageProvider::startAllFramesLoad()
{
    if (!playable)
        return;
    loading = true;
    loader->startAllFramesLoad();
}

void ImageProvider::deleteCurrent()
{
    const QString path = filepath();
    if (loader->currentName().isEmpty() || !QFileInfo::exists(path))
        return;
    const QString failure = FilesysAPI::moveToRecycleBin(path, window ? window->winId() : 0);
    if (failure.isNull()) {
        onImageLoaded(FImage());
        const int pos = loader->index();
        if (pos < 0)
            return;
        const int last = count() - 1;
        const int neighbour = loader->isForward() ? (pos >= last ? 0 : pos + 1) : (pos <= 0 ? last : pos - 1);
        loader->loadPos(neighbour);
    } else if (failure != QLatin1String("canceled")) {
        emit infoMessage(failure);
    }
}

void ImageProvider::fileChanged(const QString &path)
{
    FImage dropped;
    {
        QWriteLocker lock(&imageLock);
        if (path == imagePath)
            dropped.swap(image);
    }
    watcher->fileHasChanged(path);
}

void ImageProvider::onLoadStarted(const QString &previousPath, const QString &name)
{
    if (!historyStep) {
        nav.pushItem(name);
        emitHistory();
    }
    if (imageShown)
        watcher->unwatch(QDir::toNativeSeparators(previousPath));
    FImage dropped; // released outside the lock
    {
        QWriteLocker lock(&imageLock);
        dropped.swap(image);
        imagePath = QDir::toNativeSeparators(loader->currentFilepath());
    }
    loading = true;
    allFramesMode = false;
    emit hasImageReadyChanged(false);
    emit loadStarted(name);
}

void ImageProvider::onImageLoaded(const FImage &img)
{
    const QString path = QDir::toNativeSeparators(loader->currentFilepath());
    FImage dropped = img;
    {
        QWriteLocker lock(&imageLock);
        imagePath = path;
        dropped.swap(image);
    }
    dropped = FImage();
    historyStep = false;
    imageShown = !img.isNull();
    if (imageShown) {
        watcher->watch(path);
        emit hasImageReadyChanged(true);
    }
    emit newImage(img);
}

void ImageProvider::setInfo(bool isPlayable, unsigned count)
{
    infoCount = count;
    if (isPlayable != playable) {
        playable = isPlayable;
        emit isPlayableChanged(playable);
    }
    if (playable)
        emit framesCountChanged(count);
    else
        emit pagesCountChanged(count);
    emit infoUpdated();
}

bool ImageProvider::showReloadNotice()
{
    if (editing) {
        WarningWidget notice(WarningWidget::ReloadNotice, window);
        notice.exec();
    }
    return true;
}

void ImageProvider::emitCanceled()
{
    emit canceled();
    historyStep = false;
    loading = false;
}

void ImageProvider::reportMissingFile()
{
    emit infoMessage(loader->currentName() + tr(": file does not exist"));
}

void ImageProvider::onDbDirChanged()
{
    awaitingDbDir = false;
}

void ImageProvider::onUpdatedDb(const DbEntryList &entries)
{
    if (awaitingDbDir)
        return; // a listing of the folder left before
    lastEntries = entries;
    emit dirUpdated(entries);
    if (entries.isEmpty() && dirReadable)
        emit infoMessage(folderName + tr(" contains no image files"));
    QStringList names;
    names.reserve(entries.size());
    for (const DbEntry &entry : entries)
        names.append(entry.value(EntryKeys::name).toString());
    loader->updateList(names, dirReadable, false);
    if (dirReadable) {
        // A file that failed is loaded anew once it is listed, unless it failed to decode and
        // has not changed since: the listings that follow would each decode it again to the same
        // failure, and one the listing lacks would only fail again.
        if (!imageShown && !loading && loader->index() >= 0 && !loader->failedUnchanged())
            loader->clearLastPath();
        loader->loadCurrent();
        if (imageShown)
            loader->preloadAfterListing();
    }
}

void ImageProvider::onDirModified(const QString &dir)
{
    if (dir == dirpath())
        DbManager2::instance()->updateDb();
}

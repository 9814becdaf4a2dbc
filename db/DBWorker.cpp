#include "db/DBWorker.h"

#include "db/FilesWatcher.h"

#include <QDir>
#include <QMutexLocker>
#include <QStandardPaths>

void registerDbEntryList()
{
    static const int id = qRegisterMetaType<DbEntryList>("DbEntryList");
    Q_UNUSED(id)
}

void registerDbSorting()
{
    static const int id = qRegisterMetaType<DbSorting>("DbSorting");
    Q_UNUSED(id)
}

DBWorker::DBWorker(FilesWatcher *watcher, const QString &dataFolder)
    : watcher(watcher)
    , connection(QStringLiteral("id"))
    , dataFolder(dataFolder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                      : dataFolder)
    , runnable(this, &DBWorker::workOnItem, &DBWorker::onRunnableFinished)
{
    registerDbEntryList();
}

QVariant DBWorker::doWork(QueuedWorker::Work *work)
{
    auto *dbWork = static_cast<DBWork *>(work);
    switch (dbWork->type) {
    case Update:
        return runUpdateWork(dbWork);
    case Entries:
        return runEntriesWork(static_cast<EntriesWork *>(dbWork));
    case DirChange:
        return runDirChangeWork(static_cast<DirChangeWork *>(dbWork));
    case Thumbs:
        return runThumbsWork(static_cast<ThumbsWork *>(dbWork));
    case ScaledPreview:
        return getScaledPreview(static_cast<ScaledPreviewWork *>(dbWork));
    case Flush:
        return runFlushWork();
    }
    return QVariant();
}

void DBWorker::threadFinished()
{
    runnable.cancel();
    runnable.waitForDone();
    flushEntriesQueue(writeQueue);
    // The connection belongs to this thread; it goes with it.
    connection.remove();
}

QString DBWorker::currentDir() const
{
    QMutexLocker lock(&mutex);
    return currentFolder;
}

QString DBWorker::dbFilePath() const
{
    return QDir(dataFolder).absoluteFilePath(QStringLiteral("LumoFiles.db"));
}

void DBWorker::retryLater(const DBWork *work)
{
    submitLater(retryDelayMs, work->clone());
}

QVariant DBWorker::runUpdateWork(DBWork *work)
{
    waitThumbRun(true);
    int result = updateDb();
    if (result == Locked)
        retryLater(work);
    if (result != Done)
        return QVariant();
    DbEntryList entries;
    result = getEntriesBasic(entries);
    if (result == Locked)
        retryLater(work);
    if (result != Done)
        return QVariant();
    return QVariant::fromValue(entries);
}

QVariant DBWorker::runDirChangeWork(DirChangeWork *work)
{
    waitThumbRun(true);
    const QString previous = currentDir();
    if (work->path != previous || !folderReadable) {
        // The watcher lives in the GUI thread; it is re-pointed there.
        if (watcher && !previous.isEmpty())
            QMetaObject::invokeMethod(watcher, "unwatch", Qt::QueuedConnection, Q_ARG(QString, previous));
        {
            QMutexLocker lock(&mutex);
            currentFolder = work->path;
        }
        if (watcher && !work->path.isEmpty())
            QMetaObject::invokeMethod(watcher, "watch", Qt::QueuedConnection, Q_ARG(QString, work->path));
        needsUpdate = true;
    }
    return work->path;
}

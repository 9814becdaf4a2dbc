// The thumbnail step: stored levels from the rows and level files, one missing level made on
// the database thread, several as a background batch on the thread pool.
#include "db/DBWorker.h"

#include "app/LogCategories.h"

#include "app/ImageFormats.h"
#include "app/Names.h"
#include "app/PathUtil.h"
#include "bits/FIutils.h"
#include "db/DbColumns.h"
#include "db/SQLiteExeption.h"
#include "db/ShownImage.h"
#include "db/ThumbLevels.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QSqlError>

namespace {

constexpr int maxRerunsAfterUpdate = 1;

DbEntry thumbResultEntry(const QVariant &key, const FImage &thumb, unsigned width, unsigned height, int level,
                         int formatFlags)
{
    QVariant value;
    if (!thumb.isNull()) {
        const bool topDown = formatFlags & ThumbLevels::AsRGBTopDown;
        if (formatFlags & ThumbLevels::AsFImage)
            value = QVariant::fromValue(topDown ? FImage::toRGBTopDown(thumb) : thumb);
        else
            value = FImage::toRGBTopDown(thumb).qimage().copy();
    }
    return {{EntryKeys::key, key},
            {EntryKeys::thumb, value},
            {EntryKeys::thLevel, level},
            {EntryKeys::width, int(width)},
            {EntryKeys::height, int(height)}};
}

QString sameFolderForm(const QString &path)
{
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

QEvent::Type DBWorker::RoutedEvent::eventType()
{
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

DBWorker::~DBWorker()
{
    runnable.cancel();
    runnable.waitForDone();
}

void DBWorker::cancelBatchOf(QObject *receiver)
{
    QMutexLocker lock(&batchMutex);
    if (!receiver || receiver == batchReceiver) {
        runnable.cancel();
        canceledBatch.store(batchNumber.load());
    }
}

int DBWorker::continueCallback(void *user, double)
{
    return static_cast<DBWorker *>(user)->isCurrentCanceled() ? 0 : 1;
}

int DBWorker::onBGThumbProgress(void *user, double)
{
    auto *worker = static_cast<DBWorker *>(user);
    if (worker->runnable.isStopped()) {
        worker->logBatchCanceled("onBGThumbProgress", "cancel");
        return 0;
    }
    return 1;
}

void DBWorker::logBatchCanceled(const char *label, const char *what)
{
    const int batch = batchNumber.load();
    if (loggedCancelBatch.exchange(batch) != batch)
        qCDebug(lcDb) << label << what;
}

void DBWorker::postToRouter(RoutedEvent *event) const
{
    if (router)
        QCoreApplication::postEvent(router, event);
    else
        delete event;
}

QVariant DBWorker::runThumbsWork(ThumbsWork *work, int reruns)
{
    DbEntryList entries;
    int result = getThumbs(entries, *work);
    if (result == Failed) {
        const int updated = updateDb();
        if (updated == Canceled)
            return QVariant();
        if (!needsUpdate && reruns < maxRerunsAfterUpdate)
            return runThumbsWork(work, reruns + 1);
        result = Locked;
    }
    if (result == Locked) {
        retryLater(work);
        return QVariant();
    }
    if (result != Done)
        return QVariant();
    return QVariant::fromValue(entries);
}

int DBWorker::getThumbs(DbEntryList &entries, const ThumbsWork &work)
{
    if (needsUpdate)
        return Failed;
    const int factor = ThumbLevels::factorOfLevel(work.level);

    enum Form { Ids, Names, Paths } form = Ids;
    QStringList paths;
    if (!work.items.isEmpty() && work.items.first().type() == QVariant::String) {
        form = QFileInfo(work.items.first().toString()).isRelative() ? Names : Paths;
        if (form == Paths) {
            for (const QVariant &item : work.items)
                paths.append(item.toString());
        }
    }
    if (paths.isEmpty() && listingEmpty) {
        if (folderReadable || form != Names)
            return Done;
        // A folder the system lets the viewer open only file by file: its files are named.
        const QString folder = currentDir();
        for (const QVariant &item : work.items)
            paths.append(PathUtil::join(folder, item.toString()));
    }

    bool stopBatch = false;
    if (work.flag) {
        QMutexLocker lock(&batchMutex);
        stopBatch = batchReceiver == currentReceiver();
    }
    waitThumbRun(stopBatch);

    try {
        LockedFileHolder lock;
        if (lockForReading(lock, "_getThumbs") != Done)
            return Locked;

        QList<FileGroup> groups;
        if (!paths.isEmpty()) {
            const int ensured = ensureFilesInDB(lock, paths, groups);
            if (ensured != Done)
                return ensured;
            if (form == Names) {
                for (FileGroup &group : groups)
                    group.keys = group.names;
            }
        } else {
            FileGroup group;
            group.dirID = dirID;
            group.folder = currentDir();
            if (form == Names) {
                for (const QVariant &item : work.items)
                    group.names.append(item.toString());
                group.keys = group.names;
            }
            groups.append(group);
        }

        QList<needThumbItem> missing;
        for (const FileGroup &group : qAsConst(groups)) {
            const int read = readThumbRows(work, group, entries, missing);
            if (read != Done)
                return read;
        }
        // Decoding runs without the database lock; the exclusive one is taken to write.
        lock.release();

        if (missing.isEmpty())
            return Done;
        if (isCurrentCanceled()) {
            qCDebug(lcDb) << "CANCELED"
                          << "_getThumbs";
            return Canceled;
        }
        const int index = ThumbLevels::levelOfFactor(factor) - 1;
        if (missing.size() == 1) {
            const needThumbItem &item = missing.first();
            unsigned width = 0, height = 0;
            const QVector<FImage> levels =
                loadScaledLevels(item.path, item.formatFlags, factor, width, height, continueCallback, true);
            if (isCurrentCanceled()) {
                qCDebug(lcDb) << "CANCELED"
                              << "_getThumbs";
                return Canceled;
            }
            if (!(item.formatFlags & StoreOnly))
                entries.append(thumbResultEntry(item.key, levels.value(index), width, height, index + 1,
                                                item.formatFlags));
            enqueueThumbLevelsForDbWrite(levels, width, height, item.dirID, item.imageID,
                                         [this] { return isCurrentCanceled(); });
            flushThumbRows("_getThumbs");
            return Done;
        }
        qCDebug(lcDb) << "start bg loader for" << missing.size();
        // Under the batch mutex, so a cancel of this receiver either comes before (the work is
        // canceled, nothing starts) or finds the batch to stop.
        QMutexLocker batchLock(&batchMutex);
        if (isCurrentCanceled()) {
            qCDebug(lcDb) << "CANCELED"
                          << "_getThumbs";
            return Canceled;
        }
        batchReceiver = currentReceiver();
        ++batchNumber;
        runnable.start(missing.toVector());
    } catch (const SQLiteExeption &e) {
        qCDebug(lcDb) << e.what();
        // The update that follows a failure then runs on the in-memory rows.
        leaveUnwritableFile(e);
        needsUpdate = true;
        return Failed;
    }
    return Done;
}

int DBWorker::ensureDirpathInDb(QSqlQuery &query, LockedFileHolder &lock, const QString &folder, int &id)
{
    auto select = [&] {
        query.prepare(QStringLiteral("SELECT dirID from dirs where path = ?"));
        query.addBindValue(folder);
        if (!query.exec())
            throw SQLiteExeption(QStringLiteral("ensureDirpathInDb"), query.lastError());
        return query.next();
    };
    if (!select()) {
        if (!lock.lock(LockedFile::WriteLock)) {
            qCDebug(lcDb) << "ensureDirpathInDb"
                          << "writelocked, retry";
            return Locked;
        }
        // OR IGNORE: another process may have added the folder meanwhile; replacing its row
        // would orphan every image row of it.
        query.prepare(QStringLiteral("INSERT OR IGNORE INTO dirs(path) VALUES(?)"));
        query.addBindValue(folder);
        if (!query.exec())
            throw SQLiteExeption(QStringLiteral("ensureDirpathInDb INSERT"), query.lastError());
        if (!select())
            throw SQLiteExeption(QStringLiteral("ensureDirpathInDb: folder row missing"), query.lastError());
    }
    id = query.value(0).toInt();
    query.clear();
    return Done;
}

int DBWorker::ensureFilesInDB(LockedFileHolder &lock, const QStringList &paths, QList<FileGroup> &groups)
{
    const QString current = sameFolderForm(currentDir());
    QHash<QString, int> groupOf;
    QList<QFileInfoList> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        const QString folder = sameFolderForm(info.absolutePath());
        auto it = groupOf.find(folder);
        if (it == groupOf.end()) {
            it = groupOf.insert(folder, groups.size());
            FileGroup group;
            group.folder = info.absolutePath();
            groups.append(group);
            files.append(QFileInfoList());
        }
        groups[*it].names.append(info.fileName());
        groups[*it].keys.append(path);
        files[*it].append(info);
    }

    QSqlDatabase db = connection.database();
    QSqlQuery query(db);
    for (int g = 0; g < groups.size(); ++g) {
        FileGroup &group = groups[g];
        if (sameFolderForm(group.folder) == current && dirID >= 0) {
            group.dirID = dirID;
        } else {
            const int found = ensureDirpathInDb(query, lock, group.folder, group.dirID);
            if (found != Done)
                return found;
        }
        query.prepare(QStringLiteral("SELECT name from images where dirID = ") +
                      QString::number(group.dirID) + QStringLiteral(" and name in(") +
                      DbColumns::placeholders(group.names.size()) + QLatin1Char(')'));
        for (const QString &name : qAsConst(group.names))
            query.addBindValue(name);
        if (!query.exec())
            throw SQLiteExeption(QStringLiteral("ensureFilesInDB"), query.lastError());
        QSet<QString> present;
        while (query.next())
            present.insert(query.value(0).toString());
        query.clear();
        QFileInfoList absent;
        for (const QFileInfo &info : qAsConst(files.at(g))) {
            if (!present.contains(info.fileName()) && info.isFile())
                absent.append(info);
        }
        if (absent.isEmpty())
            continue;
        if (!lock.lock(LockedFile::WriteLock)) {
            qCDebug(lcDb) << "ensureFilesInDB"
                          << "insertFilepaths writelocked, retry";
            return Locked;
        }
        if (!db.transaction())
            throw SQLiteExeption(QStringLiteral("ensureFilesInDB BEGIN"), db.lastError());
        try {
            insertFileRows(query, absent, group.dirID);
            query.clear();
            if (!db.commit())
                throw SQLiteExeption(QStringLiteral("ensureFilesInDB") + QStringLiteral("COMMIT"),
                                     db.lastError());
        } catch (...) {
            db.rollback();
            throw;
        }
    }
    return Done;
}

int DBWorker::readThumbRows(const ThumbsWork &work, const FileGroup &group, DbEntryList &entries,
                            QList<needThumbItem> &missing)
{
    const int folderId = group.dirID;
    const QStringList &names = group.names;
    const int factor = ThumbLevels::factorOfLevel(work.level);
    const int levelNumber = ThumbLevels::levelOfFactor(factor);
    const bool shownCheck = work.formatFlags & (StoreOnly | ShownOnly);

    QStringList columns = {EntryKeys::imageId, EntryKeys::name, EntryKeys::width, EntryKeys::height};
    if (shownCheck) {
        for (int level = 1; level <= levelNumber; ++level)
            columns.append(levelColumn(level));
    } else {
        columns.append(levelColumn(levelNumber));
    }
    DbColumns::require(columns, QStringLiteral("_getThumbs"));

    QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                  QStringLiteral(" from images where dirID = ") + QString::number(folderId);
    const bool byNames = !names.isEmpty();
    if (byNames) {
        sql += QStringLiteral(" and name in(") + DbColumns::placeholders(names.size()) + QLatin1Char(')');
    } else if (!work.items.isEmpty()) {
        sql += QStringLiteral(" and imageID in(") + DbColumns::idList(work.items) + QLatin1Char(')');
    }
    if (isCurrentCanceled()) {
        qCDebug(lcDb) << "CANCELED"
                      << "_getThumbs";
        return Canceled;
    }
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QString &name : names)
        query.addBindValue(name);
    if (!query.exec())
        throw SQLiteExeption(QStringLiteral("_getThumbs: ") + sql, query.lastError());

    QHash<QString, QString> keyOfName;
    for (int i = 0; i < names.size(); ++i)
        keyOfName.insert(names.at(i), group.keys.value(i, names.at(i)));
    const QDir dir(group.folder);
    const ShownImage::Current shown = shownCheck ? ShownImage::current() : ShownImage::Current();
    while (query.next()) {
        const QVariant imageID = query.value(0);
        const QString name = query.value(1).toString();
        const unsigned width = query.value(2).toUInt();
        const unsigned height = query.value(3).toUInt();
        const QString path = dir.filePath(name);
        QVariant key;
        if (byNames)
            key = keyOfName.value(name, name);
        else
            key = imageID.toInt();
        auto markMissing = [&] {
            needThumbItem item;
            item.receiver = work.guardedReceiver;
            item.userValue = work.userValue;
            item.path = path;
            item.formatFlags = work.formatFlags;
            item.factor = factor;
            item.key = key;
            item.dirID = folderId;
            item.imageID = imageID;
            missing.append(item);
        };

        if (shownCheck) {
            if (shown.image.isNull() || shown.path != QDir::toNativeSeparators(path))
                continue;
            const QSize shownSize(int(shown.image.width()), int(shown.image.height()));
            for (int level = 1; level <= levelNumber; ++level) {
                if (level >= 3 && !isLevelUseful(level, shownSize))
                    break;
                if (query.value(3 + level).isNull()) {
                    markMissing();
                    break;
                }
            }
            continue;
        }

        const QVariant stored = query.value(4);
        if (stored.isNull()) {
            markMissing();
            continue;
        }
        const FImage image = readStoredLevel(stored, factor);
        if (isCurrentCanceled()) {
            qCDebug(lcDb) << "CANCELED"
                          << "_getThumbs";
            return Canceled;
        }
        if (image.isNull()) {
            markMissing();
            continue;
        }
        entries.append(thumbResultEntry(key, image, width, height, levelNumber, work.formatFlags));
    }
    return Done;
}

FImage DBWorker::readStoredLevel(const QVariant &value, int factor) const
{
    if (factor <= 2) {
        const QByteArray bytes = value.toByteArray();
        if (bytes.isEmpty())
            return FImage();
        return FImage(FI::loadBytes(bytes, QStringLiteral("a stored thumbnail level"), nullptr, 0));
    }
    const QString path = thumbFilePath(value.toString(), unsigned(factor));
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return FImage();
    return loadFImage(path, [this] { return isCurrentCanceled(); });
}

void DBWorker::workOnItem(const needThumbItem &item)
{
    unsigned width = 0, height = 0;
    const QVector<FImage> levels =
        loadScaledLevels(item.path, item.formatFlags, item.factor, width, height, onBGThumbProgress, false);
    if (runnable.isStopped()) {
        logBatchCanceled("CANCELED", "workOnItem");
        return;
    }
    if (!(item.formatFlags & StoreOnly)) {
        const int index = ThumbLevels::levelOfFactor(item.factor) - 1;
        auto *event = new RoutedEvent;
        event->receiver = item.receiver;
        event->userValue = item.userValue;
        event->batch = batchNumber.load();
        event->result = QVariant::fromValue(DbEntryList{
            thumbResultEntry(item.key, levels.value(index), width, height, index + 1, item.formatFlags)});
        postToRouter(event);
    }
    enqueueThumbLevelsForDbWrite(levels, width, height, item.dirID, item.imageID,
                                 [this] { return runnable.isStopped(); });
}

void DBWorker::onRunnableFinished()
{
    auto *flush = new RoutedEvent;
    flush->isFlush = true;
    postToRouter(flush);
}

void DBWorker::waitThumbRun(bool stop)
{
    if (stop)
        runnable.cancel();
    runnable.waitForDone();
    flushThumbRows("waitThumbRun");
}

QVariant DBWorker::runFlushWork()
{
    qCDebug(lcDb) << "Runnable thumbs finished, rows queued?" << (writeQueue.isEmpty() ? "false" : "true");
    flushThumbRows("runFlushWork");
    return QVariant();
}

bool DBWorker::flushThumbRows(const char *label)
{
    if (writeQueue.isEmpty())
        return true;
    LockedFileHolder lock;
    lock.open(connection.database().databaseName());
    if (!lock.lock(LockedFile::WriteLock)) {
        qCDebug(lcDb) << label << "WRITE LOCKED, flush later";
        auto *later = new RoutedEvent;
        later->isFlush = true;
        later->delayMs = retryDelayMs;
        postToRouter(later);
        return false;
    }
    flushEntriesQueue(writeQueue);
    return true;
}

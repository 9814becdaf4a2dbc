// Keeps the images table in step with the current folder on disk.
#include "db/DBWorker.h"

#include "app/LogCategories.h"

#include "app/ImageFormats.h"
#include "app/Names.h"
#include "app/PathUtil.h"
#include "db/FolderAccess.h"
#include "db/SQLiteExeption.h"
#include "loading/DiffTwoLists.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>

#include <dirent.h>

#include <algorithm>

namespace {

// Stored in UTC: local time without an offset is ambiguous when the clocks go back.
const QString timeFormat = QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz");

QString timeText(const QFileInfo &file)
{
    return file.lastModified().toUTC().toString(timeFormat);
}

// Reads the stored text back; by hand, since QDateTime::fromString with a format dominates the
// time of an update that finds nothing to do.
qint64 storedTime(const QVariant &value)
{
    const QString text = value.toString();
    if (text.size() != 23)
        return -1;
    auto number = [&](int from, int length) { return text.midRef(from, length).toInt(); };
    const QDateTime time(QDate(number(0, 4), number(5, 2), number(8, 2)),
                         QTime(number(11, 2), number(14, 2), number(17, 2), number(20, 3)), Qt::UTC);
    return time.isValid() ? time.toMSecsSinceEpoch() : -1;
}

struct FolderRow
{
    int imageID;
    QString name;
    qint64 lastmod; // ms since the epoch, UTC
    QString thumbx4;
    QString thumbx8;
};

struct ListedFile
{
    QFileInfo info;
    QString name;
    qint64 lastmod;
};

// Names on this platform are case-sensitive: one exact order for both lists and the walk, so
// "A.jpg" and "a.jpg" never stand for each other.
int compareEntries(const QString &nameA, qint64 timeA, const QString &nameB, qint64 timeB)
{
    const int byName = QString::compare(nameA, nameB, Qt::CaseSensitive);
    if (byName != 0)
        return byName;
    return timeA < timeB ? -1 : (timeA > timeB ? 1 : 0);
}

class DiffFilenames : public DiffTwoListsA
{
public:
    DiffFilenames(const QList<ListedFile> &listing, const QList<FolderRow> &rows)
        : listing(listing)
        , rows(rows)
    {}

    QFileInfoList additions;
    QList<const FolderRow *> vanished;

protected:
    int sizeFirst() override { return listing.size(); }
    int sizeSecond() override { return rows.size(); }
    int compare(int i, int j) override
    {
        return compareEntries(listing[i].name, listing[i].lastmod, rows[j].name, rows[j].lastmod);
    }
    bool onlyInFirst(int i) override
    {
        additions.append(listing[i].info);
        return true;
    }
    bool onlyInSecond(int j) override
    {
        vanished.append(&rows[j]);
        return true;
    }

private:
    const QList<ListedFile> &listing;
    const QList<FolderRow> &rows;
};

// The lower-case extensions of the "*.ext" name filters of every readable format.
QSet<QString> imageExtensions()
{
    QSet<QString> extensions;
    for (const QString &filter : FI::allNameFilters()) {
        if (filter.startsWith(QLatin1String("*.")))
            extensions.insert(filter.mid(2).toLower());
    }
    return extensions;
}

} // namespace

int DBWorker::listFolder(const QString &folder, QFileInfoList &listing)
{
    folderReadable = !folder.isEmpty() && QFileInfo(folder).isDir() && FolderAccess::isReadable(folder);
    if (folderReadable) {
        // The folder is read by hand: QDirIterator drops names that do not decode without a
        // word, and such a file must at least show in the log.
        static const QSet<QString> extensions = imageExtensions();
        const QByteArray encodedFolder = QFile::encodeName(folder);
        if (DIR *dir = ::opendir(encodedFolder.constData())) {
            const QDir base(folder);
            while (const dirent *entry = ::readdir(dir)) {
                if (isCurrentCanceled()) {
                    qCDebug(lcDb) << "CANCELED AT" << QFile::decodeName(entry->d_name);
                    ::closedir(dir);
                    return Canceled;
                }
                const QByteArray raw(entry->d_name);
                if (raw.startsWith('.'))
                    continue; // dot entries and hidden files
                const QString name = QFile::decodeName(raw);
                const int dot = name.lastIndexOf(QLatin1Char('.'));
                if (dot < 0 || !extensions.contains(name.mid(dot + 1).toLower()))
                    continue;
                if (QFile::encodeName(name) != raw) {
                    qCDebug(lcDb) << "skipping a file name that does not decode:" << name;
                    continue;
                }
                QFileInfo info(base.filePath(name));
                if (info.isFile())
                    listing.append(info);
            }
            ::closedir(dir);
        }
        // A folder that vanished during the walk gave a partial listing: delete nothing.
        if (!QFileInfo(folder).isDir())
            folderReadable = false;
    }
    if (!folderReadable && !folder.isEmpty())
        qCDebug(lcDb) << "_updateDb"
                      << "folder cannot be read, its rows are kept:" << folder;
    listingEmpty = listing.isEmpty();
    return Done;
}

int DBWorker::updateDb()
{
    const QString folder = currentDir();
    QFileInfoList listed;
    if (listFolder(folder, listed) == Canceled)
        return Canceled;

    if (!ensureOpen())
        return Failed;
    try {
        return syncFolderRows(folder, listed);
    } catch (const SQLiteExeption &e) {
        if (!leaveUnwritableFile(e))
            return handleUpdateFailure(e);
    }
    // The listing already read reaches the model through the in-memory rows.
    try {
        return syncFolderRows(folder, listed);
    } catch (const SQLiteExeption &e) {
        return handleUpdateFailure(e);
    }
}

int DBWorker::syncFolderRows(const QString &folder, const QFileInfoList &listed)
{
    // The lock goes with the stack, before a failure's handling may move the file aside.
    LockedFileHolder lock;
    lock.open(connection.database().databaseName());
    const int schema = prepareSchema(lock);
    if (schema != Done)
        return schema;

    QSqlQuery query(connection.database());
    const int found = ensureDirpathInDb(query, lock, folder, dirID);
    if (found != Done) {
        needsUpdate = true;
        return found;
    }
    query.setForwardOnly(true);
    if (!query.exec(
            QStringLiteral("SELECT imageID, name, lastmod, thumbx4, thumbx8 from images where dirID = %1;")
                .arg(dirID)))
        throw SQLiteExeption(QStringLiteral("SELECT files"), query.lastError());
    QList<FolderRow> rows;
    while (query.next()) {
        rows.append({query.value(0).toInt(), query.value(1).toString(), storedTime(query.value(2)),
                     query.value(3).toString(), query.value(4).toString()});
    }
    query.clear();

    QFileInfoList additions;
    QList<QPair<int, QStringList>> vanished; // image id, its level-4 and level-3 file names
    if (rows.isEmpty()) {
        additions = listed;
    } else {
        if (isCurrentCanceled()) {
            qCDebug(lcDb) << "canceled";
            return Canceled;
        }
        QList<ListedFile> listing;
        listing.reserve(listed.size());
        for (const QFileInfo &info : qAsConst(listed))
            listing.append({info, info.fileName(), info.lastModified().toMSecsSinceEpoch()});
        std::sort(rows.begin(), rows.end(), [](const FolderRow &a, const FolderRow &b) {
            return compareEntries(a.name, a.lastmod, b.name, b.lastmod) < 0;
        });
        std::sort(listing.begin(), listing.end(), [](const ListedFile &a, const ListedFile &b) {
            return compareEntries(a.name, a.lastmod, b.name, b.lastmod) < 0;
        });
        DiffFilenames diff(listing, rows);
        diff.diff();
        additions = diff.additions;
        for (const FolderRow *row : qAsConst(diff.vanished))
            vanished.append({row->imageID, {row->thumbx8, row->thumbx4}});
    }

    if (!additions.isEmpty() || !vanished.isEmpty()) {
        const int written = writeFolderChanges(lock, additions, vanished);
        if (written != Done)
            return written;
    }
    lock.release();
    needsUpdate = false;
    brokenReopens = 0;
    return isCurrentCanceled() ? Canceled : Done;
}

int DBWorker::writeFolderChanges(LockedFileHolder &lock, const QFileInfoList &additions,
                                 const QList<QPair<int, QStringList>> &vanished)
{
    flushEntriesQueue(writeQueue);
    if (!lock.lock(LockedFile::WriteLock)) {
        qCDebug(lcDb) << "_updateDb"
                      << "writelocked, retry";
        needsUpdate = true;
        return Locked;
    }
    QSqlDatabase db = connection.database();
    if (!db.transaction())
        throw SQLiteExeption(QStringLiteral("_updateDb BEGIN"), db.lastError());
    try {
        QSqlQuery query(db);
        int deleted = 0;
        // Rows go before the new ones are written, so a replaced file never loses its new row.
        if (!vanished.isEmpty() && folderReadable) {
            query.prepare(QStringLiteral("DELETE from images where ") + EntryKeys::imageId +
                          QStringLiteral(" == :") + EntryKeys::imageId);
            for (const auto &row : vanished) {
                removeThumbFiles(row.second.at(0), row.second.at(1));
                query.bindValue(QStringLiteral(":") + EntryKeys::imageId, row.first);
                if (!query.exec())
                    throw SQLiteExeption(QStringLiteral("DELETE"), query.lastError());
                ++deleted;
            }
        }
        insertFileRows(query, additions, dirID);
        query.clear();
        if (!db.commit())
            throw SQLiteExeption(QStringLiteral("_updateDb") + QStringLiteral("COMMIT"), db.lastError());
        qCDebug(lcDb) << "COMMIT - done" << additions.size() << deleted;
    } catch (...) {
        db.rollback();
        throw;
    }
    return Done;
}

void DBWorker::insertFileRows(QSqlQuery &query, const QFileInfoList &files, int folderId)
{
    if (files.isEmpty())
        return;
    using namespace EntryKeys;
    const QStringList columns = {name, ext, lastmod, size};
    query.prepare(QStringLiteral("INSERT or REPLACE INTO images (") + columns.join(QLatin1Char(',')) +
                  QStringLiteral(", dirID) VALUES(:") + columns.join(QStringLiteral(",:")) +
                  QStringLiteral(", :dirID);"));
    for (const QFileInfo &file : files) {
        query.bindValue(QStringLiteral(":") + name, file.fileName());
        query.bindValue(QStringLiteral(":") + ext, file.suffix().toLower());
        query.bindValue(QStringLiteral(":") + lastmod, timeText(file));
        query.bindValue(QStringLiteral(":") + size, qint64(file.size()));
        query.bindValue(QStringLiteral(":dirID"), folderId);
        if (!query.exec())
            throw SQLiteExeption(QStringLiteral("INSERT"), query.lastError());
    }
}

int DBWorker::getEntriesBasic(DbEntryList &entries)
{
    if (listingEmpty)
        return Done;
    if (isCurrentCanceled())
        return Canceled;
    try {
        LockedFileHolder lock;
        if (lockForReading(lock, "getEntriesBasic") != Done)
            return Locked;
        QSqlDatabase db = connection.database();
        const QString sql = QStringLiteral("select ") + EntryKeys::imageId + QLatin1Char(',') +
                            EntryKeys::name + QStringLiteral(" from  images where dirID = ") +
                            QString::number(dirID);
        if (isCurrentCanceled()) {
            qCDebug(lcDb) << "CANCELED"
                          << "getEntriesBasic";
            return Canceled;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        if (!query.exec(sql))
            throw SQLiteExeption(QStringLiteral("getEntriesBasic") + QStringLiteral(":") + sql,
                                 query.lastError());
        QList<QPair<QString, QVariant>> pairs;
        while (query.next())
            pairs.append({query.value(1).toString(), query.value(0)});
        std::sort(pairs.begin(), pairs.end(),
                  [](const QPair<QString, QVariant> &a, const QPair<QString, QVariant> &b) {
                      return PathUtil::listingOrder(a.first, b.first) < 0;
                  });
        entries.reserve(pairs.size());
        for (const auto &pair : qAsConst(pairs))
            entries.append({{EntryKeys::imageId, pair.second}, {EntryKeys::name, pair.first}});
    } catch (const SQLiteExeption &e) {
        qCDebug(lcDb) << e.what();
        needsUpdate = true;
        return Failed;
    }
    return Done;
}

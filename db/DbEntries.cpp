// Entry queries of the current folder and the write-back of changed columns.
#include "db/DBWorker.h"

#include "app/LogCategories.h"

#include "app/Names.h"
#include "app/PathUtil.h"
#include "db/DbColumns.h"
#include "db/SQLiteExeption.h"

#include <QDebug>
#include <QImageReader>
#include <QSqlError>

namespace {

// " where dirID = N", narrowed to the given names (bound later, one placeholder each) or ids.
QString whereClauseForItems(int dirID, const QVariantList &items)
{
    const QString clause = QStringLiteral(" where dirID = ") + QString::number(dirID);
    if (items.isEmpty())
        return clause;
    if (items.first().type() == QVariant::String)
        return clause + QStringLiteral(" and name in( ") + DbColumns::placeholders(items.size()) +
               QLatin1Char(')');
    return clause + QStringLiteral(" and imageID in( ") + DbColumns::idList(items) + QLatin1Char(')');
}

} // namespace

QVariant DBWorker::runEntriesWork(EntriesWork *work, bool mayUpdate)
{
    try {
        // Column names go into the statement text: only the table's own names pass.
        DbColumns::require(work->columns, QStringLiteral("_getEntries"));
    } catch (const SQLiteExeption &e) {
        qCDebug(lcDb) << e.what();
        return QVariant();
    }
    DbEntryList entries;
    int result = getEntries(entries, work->items, work->columns);
    if (result == Failed) {
        if (!mayUpdate) {
            // Failing again right after a good update: give up instead of looping.
            qCDebug(lcDb) << "_getEntries"
                          << "failed after update, giving up";
            return QVariant();
        }
        const int updated = updateDb();
        if (updated == Canceled)
            return QVariant();
        if (!needsUpdate)
            return runEntriesWork(work, false);
        if (updated == Failed)
            return QVariant();
        result = Locked;
    }
    if (result == Locked) {
        retryLater(work);
        return QVariant();
    }
    if (result == Done && !entries.isEmpty())
        return QVariant::fromValue(entries);
    return QVariant();
}

int DBWorker::getEntries(DbEntryList &entries, const QVariantList &items, QStringList columns)
{
    if (needsUpdate)
        return Failed;
    const bool byName = !items.isEmpty() && items.first().type() == QVariant::String;
    LockedQueue pagesQueue;
    try {
        if (columns.isEmpty())
            throw SQLiteExeption(QStringLiteral("_getEntries: no column"));
        columns.prepend(EntryKeys::name);
        columns.prepend(EntryKeys::imageId);
        if (isCurrentCanceled())
            return Canceled;

        LockedFileHolder lock;
        if (lockForReading(lock, "_getEntries") != Done)
            return Locked;
        QSqlDatabase db = connection.database();
        const QString sql = QStringLiteral("select ") + columns.join(QLatin1Char(',')) +
                            QStringLiteral(" from  images") + whereClauseForItems(dirID, items);
        if (isCurrentCanceled()) {
            qCDebug(lcDb) << "CANCELED"
                          << "_getEntries";
            return Canceled;
        }
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(sql);
        if (byName) {
            for (const QVariant &item : items)
                query.addBindValue(item.toString());
        }
        if (!query.exec())
            throw SQLiteExeption(QStringLiteral("_getEntries: ") + sql, query.lastError());

        const bool countsPages = columns.at(2) == EntryKeys::pages;
        const QString folder = currentDir();
        while (query.next()) {
            const QVariant id = query.value(0);
            const QString name = query.value(1).toString();
            QVariant value = query.value(2);
            if (countsPages && (value.isNull() || value.toInt() <= 0)) {
                const int count = QImageReader(PathUtil::join(folder, name)).imageCount();
                if (!lock.lock(LockedFile::WriteLock)) {
                    qCDebug(lcDb) << "_getEntries"
                                  << "insert pages writelocked, retry";
                    return Locked;
                }
                pagesQueue.put({dirID, {{EntryKeys::imageId, id}, {EntryKeys::pages, count}}});
                value = count;
            }
            entries.append({{EntryKeys::key, byName ? QVariant(name) : id}, {columns.at(2), value}});
            if (isCurrentCanceled()) {
                flushEntriesQueue(pagesQueue);
                qCDebug(lcDb) << "CANCELED"
                              << "_getEntries";
                return Canceled;
            }
        }
        query.clear();
        flushEntriesQueue(pagesQueue);
    } catch (const SQLiteExeption &e) {
        qCDebug(lcDb) << e.what();
        needsUpdate = true;
        return Failed;
    }
    return Done;
}

void DBWorker::flushEntriesQueue(LockedQueue &queue)
{
    if (queue.isEmpty())
        return;
    QSqlDatabase db = connection.database();
    QList<LockedQueue::Item> taken;
    bool inTransaction = false;
    try {
        if (!db.isOpen())
            throw SQLiteExeption(QStringLiteral("flushEntriesQueue open db"), db.lastError());
        if (!db.transaction())
            throw SQLiteExeption(QStringLiteral("flushEntriesQueue begin"), db.lastError());
        inTransaction = true;
        QSqlQuery query(db);
        while (!queue.isEmpty()) {
            const LockedQueue::Item item = queue.take();
            QStringList columns;
            for (auto it = item.second.cbegin(); it != item.second.cend(); ++it) {
                if (it.key() != EntryKeys::name && it.key() != EntryKeys::imageId)
                    columns.append(it.key());
            }
            // An item naming no real column is a fault of its producer; it is dropped, not kept
            // to fail every later flush.
            try {
                DbColumns::require(columns, QStringLiteral("flushWriteQueue"));
            } catch (const SQLiteExeption &e) {
                qCDebug(lcDb) << e.what() << "- item dropped";
                continue;
            }
            taken.append(item);
            QStringList sets;
            for (const QString &column : qAsConst(columns))
                sets.append(column + QStringLiteral(" = :") + column);
            const QString sql = QStringLiteral("update images set ") + sets.join(QLatin1Char(',')) +
                                QStringLiteral(" where dirID = %1 and imageID = :id").arg(item.first);
            if (!query.prepare(sql))
                throw SQLiteExeption(sql, query.lastError());
            for (const QString &column : qAsConst(columns))
                query.bindValue(QLatin1Char(':') + column, item.second.value(column));
            query.bindValue(QStringLiteral(":id"), item.second.value(EntryKeys::imageId));
            if (!query.exec())
                throw SQLiteExeption(QStringLiteral("flushWriteQueue exec"), query.lastError());
        }
        query.clear();
        if (!db.commit())
            throw SQLiteExeption(QStringLiteral("flushEntriesQueue") + QStringLiteral(": commint"),
                                 db.lastError());
    } catch (const SQLiteExeption &e) {
        qCDebug(lcDb) << e.what();
        // An open transaction would keep SQLite's lock and block the other process.
        if (inTransaction)
            db.rollback();
        if (!isUnwritable(e)) {
            queue.putBack(taken);
        } else if (leaveUnwritableFile(e)) {
            // The in-memory copy of the file's rows takes them now; a local queue would lose them.
            queue.putBack(taken);
            flushEntriesQueue(queue);
        }
    }
}

// The database file, its tables and the recovery of a broken file.
#include "db/DBWorker.h"

#include "app/LogCategories.h"

#include "app/Names.h"
#include "db/DbColumns.h"
#include "db/SQLiteExeption.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace {

constexpr int maxReopensOfBrokenFile = 3;

QString imagesTableStatement()
{
    using namespace EntryKeys;
    return QStringLiteral("CREATE TABLE images (") + imageId +
           QStringLiteral(" integer primary key, dirID integer REFERENCES dirs,") + name +
           QStringLiteral(" text not null,") + ext + QStringLiteral(" text collate nocase,") + lastmod +
           QStringLiteral(" datetime,") + size + QStringLiteral(" integer,") + thumb +
           QStringLiteral(" blob,") + thumbx2 + QStringLiteral(" blob,") + thumbx4 +
           QStringLiteral(" text,") + thumbx8 + QStringLiteral(" text,") + width +
           QStringLiteral(" integer ,") + height + QStringLiteral(" integer ,") + channels +
           QStringLiteral(" integer default -1,") + depth + QStringLiteral(" integer ,") + pages +
           QStringLiteral(" integer , unique(name, dirID));");
}

void exec(QSqlQuery &query, const QString &sql, const char *label)
{
    if (!query.exec(sql))
        throw SQLiteExeption(QString::fromLatin1(label), query.lastError());
}

// Columns a file of this viewer always has; the migration adds the others.
const QStringList dirsColumns = {QStringLiteral("dirID"), QStringLiteral("path")};
QStringList imagesColumns()
{
    using namespace EntryKeys;
    return {imageId, QStringLiteral("dirID"), name, ext, lastmod, size, thumb, width, height, channels,
            depth};
}

QStringList columnsOf(QSqlQuery &query, const QString &table)
{
    QStringList names;
    query.clear();
    if (!query.exec(QStringLiteral("pragma table_info(%1);").arg(table)))
        return names;
    const int nameField = query.record().indexOf(QStringLiteral("name"));
    while (query.next())
        names.append(query.value(nameField).toString());
    query.clear();
    return names;
}

bool tableExists(QSqlQuery &query, const char *table, const char *label)
{
    query.clear();
    exec(query, QStringLiteral("select name from sqlite_master where name='%1'").arg(QLatin1String(table)),
         label);
    return query.next();
}

} // namespace

bool DbColumns::isColumn(const QString &column)
{
    using namespace EntryKeys;
    static const QSet<QString> columns = {imageId, name,    ext,   lastmod, size,     thumb, thumbx2,
                                          thumbx4, thumbx8, width, height,  channels, depth, pages};
    return columns.contains(column);
}

void DbColumns::require(const QStringList &columns, const QString &label)
{
    for (const QString &column : columns) {
        if (!isColumn(column))
            throw SQLiteExeption(label + QStringLiteral(": not a column: ") + column);
    }
}

QString DbColumns::placeholders(int count)
{
    QStringList marks;
    marks.reserve(count);
    for (int i = 0; i < count; ++i)
        marks.append(QStringLiteral("?"));
    return marks.join(QLatin1Char(','));
}

QString DbColumns::idList(const QVariantList &ids)
{
    QStringList numbers;
    numbers.reserve(ids.size());
    for (const QVariant &id : ids)
        numbers.append(QString::number(id.toLongLong()));
    return numbers.join(QLatin1Char(','));
}

bool DBWorker::ensureOpen()
{
    const QString path = dbFilePath();
    if (!connection.isOpenFor(path)) {
        QDir().mkpath(dataFolder);
        if (!connection.open(path))
            return false;
    }
    if (checkedOpen != connection.openCount() && !connection.isInMemory())
        checkFile();
    return true;
}

void DBWorker::checkFile()
{
    QString fault;
    {
        QSqlQuery query(connection.database());
        if (!query.exec(QStringLiteral("PRAGMA quick_check(1);"))) {
            const SQLiteExeption e(QStringLiteral("PRAGMA quick_check"), query.lastError());
            qCDebug(lcDb) << e.what();
            // Busy: checked at the next update; anything else is the update's to handle.
            if (e.code() != 5 && e.code() != 6)
                checkedOpen = connection.openCount();
            return;
        }
        const QString verdict = query.next() ? query.value(0).toString() : QString();
        query.clear();
        fault = verdict == QLatin1String("ok")
                    ? foreignSchema()
                    : QStringLiteral("fails its quick check (%1)").arg(verdict.simplified());
    }
    if (!fault.isEmpty())
        moveBrokenFileAside(fault);
    // A file that could not be moved is used as it is.
    checkedOpen = connection.openCount();
}

QString DBWorker::foreignSchema()
{
    QSqlQuery query(connection.database());
    if (!query.exec(QStringLiteral("select type, name from sqlite_master where type != 'index';")))
        return QString();
    QStringList foreign;
    QStringList tables;
    while (query.next()) {
        const QString type = query.value(0).toString();
        const QString name = query.value(1).toString();
        if (type == QLatin1String("table") &&
            (name == QLatin1String("dirs") || name == QLatin1String("images") ||
             name.startsWith(QLatin1String("sqlite_"))))
            tables.append(name);
        else
            foreign.append(type + QLatin1Char(' ') + name);
    }
    if (!foreign.isEmpty())
        return QStringLiteral("holds another program's schema (%1)").arg(foreign.join(QStringLiteral(", ")));
    // Tables of these names without the columns every statement uses are not this viewer's either;
    // columns beyond them come from a newer version and are kept.
    const QList<QPair<QString, QStringList>> needed = {{QStringLiteral("dirs"), dirsColumns},
                                                       {QStringLiteral("images"), imagesColumns()}};
    for (const auto &table : needed) {
        if (!tables.contains(table.first))
            continue;
        const QStringList present = columnsOf(query, table.first);
        for (const QString &column : table.second) {
            if (!present.contains(column))
                return QStringLiteral("has a table %1 without the column %2").arg(table.first, column);
        }
    }
    return QString();
}

bool DBWorker::isUnwritable(const SQLiteExeption &e)
{
    return e.code() == 8 || e.code() == 13; // SQLITE_READONLY, SQLITE_FULL
}

bool DBWorker::leaveUnwritableFile(const SQLiteExeption &e)
{
    if (!isUnwritable(e) || connection.isInMemory())
        return false;
    const QString path = dbFilePath();
    qCWarning(lcDb).noquote() << QStringLiteral(
                                     "Database file %1 cannot be written (%2); the folders are kept in "
                                     "memory for the rest of the run")
                                     .arg(path, QString::fromLatin1(e.what()));
    connection.closeAndForget();
    if (!connection.openInMemory())
        return false;
    needsUpdate = true;
    if (!copyRowsFrom(path)) {
        // Rows made for the file's ids must not land on other rows of the new database.
        runnable.cancel();
        runnable.waitForDone();
        writeQueue.clear();
    }
    return true;
}

bool DBWorker::copyRowsFrom(const QString &path)
{
    LockedFileHolder lock;
    lock.open(connection.database().databaseName());
    try {
        if (prepareSchema(lock) != Done)
            return false;
        QSqlQuery query(connection.database());
        // Rows of a folder that is gone are copied as they are.
        query.exec(QStringLiteral("PRAGMA foreign_keys = OFF;"));
        query.prepare(QStringLiteral("ATTACH DATABASE ? AS disk;"));
        query.addBindValue(path);
        if (!query.exec())
            throw SQLiteExeption(QStringLiteral("ATTACH"), query.lastError());
        // The ids stay as the model knows them; the stored blobs stay on disk.
        QStringList columns = columnsOf(query, QStringLiteral("disk.images"));
        const QStringList kept =
            imagesColumns() + QStringList{EntryKeys::thumbx4, EntryKeys::thumbx8, EntryKeys::pages};
        columns.erase(
            std::remove_if(columns.begin(), columns.end(),
                           [&](const QString &c) { return !kept.contains(c) || c == EntryKeys::thumb; }),
            columns.end());
        const QString list = columns.join(QLatin1Char(','));
        exec(query, QStringLiteral("INSERT INTO main.dirs(dirID, path) SELECT dirID, path FROM disk.dirs;"),
             "copy dirs");
        if (!columns.isEmpty())
            exec(query, QStringLiteral("INSERT INTO main.images(%1) SELECT %1 FROM disk.images;").arg(list),
                 "copy images");
        query.clear();
        query.exec(QStringLiteral("DETACH DATABASE disk;"));
    } catch (const SQLiteExeption &e) {
        qCDebug(lcDb) << e.what() << "- the in-memory rows start empty";
        QSqlQuery query(connection.database());
        query.exec(QStringLiteral("DETACH DATABASE disk;"));
        query.exec(QStringLiteral("DELETE FROM images;"));
        query.exec(QStringLiteral("DELETE FROM dirs;"));
        return false;
    }
    return true;
}

int DBWorker::lockForReading(LockedFileHolder &lock, const char *label)
{
    const QSqlDatabase db = connection.database();
    if (!db.isOpen())
        throw SQLiteExeption(QLatin1String(label) + QStringLiteral(" open db: "), db.lastError());
    lock.open(db.databaseName());
    if (!lock.lock(LockedFile::ReadLock)) {
        qCDebug(lcDb) << label << "READ LOCKED";
        return Locked;
    }
    return Done;
}

int DBWorker::prepareSchema(LockedFileHolder &lock)
{
    auto writeLocked = [&](const char *what) {
        if (lock.lock(LockedFile::WriteLock))
            return false;
        qCDebug(lcDb) << "_updateDb" << what << "writelocked, retry";
        needsUpdate = true;
        return true;
    };

    if (lock.mode() != LockedFile::WriteLock && !lock.lock(LockedFile::ReadLock)) {
        qCDebug(lcDb) << "_updateDb"
                      << "READ LOCKED, retry";
        needsUpdate = true;
        return Locked;
    }

    QSqlQuery query(connection.database());
    if (!tableExists(query, "dirs", "select dirs from sqlite_master")) {
        if (writeLocked("CREATE TABLE dirs"))
            return Locked;
        exec(query,
             QStringLiteral("CREATE TABLE dirs ( dirID integer primary key , path text not null unique\t);"),
             "CREATE TABLE dirs");
    }

    if (!tableExists(query, "images", "select images from sqlite_master")) {
        if (writeLocked("CREATE TABLE images"))
            return Locked;
        query.exec(QStringLiteral("PRAGMA foreign_keys = ON;"));
        exec(query, imagesTableStatement(), "CREATE TABLE images");
        exec(query, QStringLiteral("create index name_index on images(name);"),
             "CREATE name_index on images");
        exec(query, QStringLiteral("create index dirID_index on images(dirID);"),
             "CREATE dirID_index on images");
        return Done;
    }

    // Older files lack some columns; the test is by presence, so a newer file with extra
    // columns is left alone.
    query.clear();
    exec(query, QStringLiteral("pragma table_info(images);"), "pragma table_info(images)");
    QSet<QString> present;
    const int nameField = query.record().indexOf(QStringLiteral("name"));
    while (query.next())
        present.insert(query.value(nameField).toString());
    using namespace EntryKeys;
    const QList<QPair<QString, const char *>> added = {
        {thumbx2, " blob;"}, {thumbx4, " text;"}, {thumbx8, " text;"}, {pages, " integer;"}};
    for (const auto &column : added) {
        if (present.contains(column.first))
            continue;
        if (writeLocked("alter table images"))
            return Locked;
        query.clear();
        exec(query, QStringLiteral("alter table images add ") + column.first + QLatin1String(column.second),
             "pragma table_info(images)");
    }
    return Done;
}

int DBWorker::handleUpdateFailure(const SQLiteExeption &e)
{
    qCDebug(lcDb) << e.what();
    needsUpdate = true;
    switch (e.code()) {
    case 5: // SQLITE_BUSY
    case 6: // SQLITE_LOCKED
        qCDebug(lcDb) << "_updateDb"
                      << "database busy, retry";
        return Locked;
    case 11: // SQLITE_CORRUPT
    case 26: // SQLITE_NOTADB
        if (++brokenReopens > maxReopensOfBrokenFile) {
            if (moveBrokenFileAside())
                brokenReopens = 0;
            return Locked;
        }
        Q_FALLTHROUGH();
    case 10: // SQLITE_IOERR
    case 14: // SQLITE_CANTOPEN
        qCDebug(lcDb) << "Problem with db file. TRYING TO RECREATE";
        connection.closeAndForget();
        connection.open(dbFilePath());
        return Locked;
    default:
        return Failed;
    }
}

bool DBWorker::moveBrokenFileAside(const QString &reason)
{
    const QString path = dbFilePath();
    LockedFileHolder lock;
    lock.open(path);
    if (!lock.lock(LockedFile::WriteLock)) {
        qCDebug(lcDb) << "_updateDb"
                      << "move broken db aside writelocked, retry";
        return false;
    }
    connection.remove();
    // Nothing is deleted: the broken file and its journals keep one suffix.
    const QString suffix = QStringLiteral(".broken-") +
                           QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-hhmmss-zzz"));
    bool moved = QFile::rename(path, path + suffix);
    for (const char *journal : {"-journal", "-wal", "-shm"}) {
        const QString side = path + QLatin1String(journal);
        if (QFile::exists(side))
            QFile::rename(side, path + suffix + QLatin1String(journal));
    }
    if (moved)
        qCWarning(lcDb).noquote() << QStringLiteral(
                                         "Database file %1 %2; moved aside as %3 and starting a new one")
                                         .arg(path, reason, path + suffix);
    else
        qCWarning(lcDb).noquote()
            << QStringLiteral("Database file %1 %2 and cannot be moved aside").arg(path, reason);
    connection.open(path);
    return moved;
}

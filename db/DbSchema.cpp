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
    if (connection.isOpenFor(path))
        return true;
    QDir().mkpath(dataFolder);
    return connection.open(path);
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

bool DBWorker::moveBrokenFileAside()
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
        qCWarning(lcDb) << "Database file stays corrupt; moved aside as" << path + suffix
                        << "and starting a new one";
    else
        qCWarning(lcDb) << "Database file stays corrupt and cannot be moved aside:" << path;
    connection.open(path);
    return moved;
}

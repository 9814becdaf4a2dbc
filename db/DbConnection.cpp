#include "db/DbConnection.h"

#include "app/LogCategories.h"

#include <QDebug>
#include <QThread>

namespace {
const QString memoryName = QStringLiteral(":memory:");
// A lock held by another process costs milliseconds, not SQLite's default five seconds; the
// step is then retried later.
const QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=200");
} // namespace

bool DbConnectionGuard::openName(const QString &databaseName)
{
    QSqlDatabase db = QSqlDatabase::contains(name)
                          ? QSqlDatabase::database(name, false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.close();
    db.setDatabaseName(databaseName);
    db.setConnectOptions(connectOptions);
    if (db.open()) {
        openedBy = QThread::currentThread();
        ++opens;
        return true;
    }
    openedBy = nullptr;
    return false;
}

bool DbConnectionGuard::open(const QString &path)
{
    if (path.isEmpty())
        return false;
    requestedPath = path;
    if (openName(path))
        return true;
    if (path == memoryName) {
        qCWarning(lcDb) << "Opening in-memory db faild";
        return false;
    }
    qCDebug(lcDb) << "Cannot create db file" << path;
    return openName(memoryName);
}

bool DbConnectionGuard::openInMemory()
{
    if (openName(memoryName))
        return true;
    qCWarning(lcDb) << "Opening in-memory db faild";
    return false;
}

bool DbConnectionGuard::isOpenFor(const QString &path) const
{
    return openedBy == QThread::currentThread() && requestedPath == path && QSqlDatabase::contains(name) &&
           QSqlDatabase::database(name, false).isOpen();
}

bool DbConnectionGuard::isInMemory() const
{
    return QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).databaseName() == memoryName;
}

QSqlDatabase DbConnectionGuard::database() const
{
    return QSqlDatabase::database(name, true);
}

void DbConnectionGuard::close()
{
    // Closing an in-memory database would lose it.
    if (QSqlDatabase::contains(name) && !isInMemory())
        QSqlDatabase::database(name, false).close();
}

void DbConnectionGuard::closeAndForget()
{
    close();
    openedBy = nullptr;
}

void DbConnectionGuard::remove()
{
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
    openedBy = nullptr;
    requestedPath.clear();
}

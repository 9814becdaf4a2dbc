#include "tests/db/DbTestUtil.h"

#include "app/Names.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUuid>
#include <QtTest/QtTest>

#include <utime.h>

namespace DbTest {

bool writeImage(const QString &path, int width, int height)
{
    const QFileInfo file(path);
    return !TestSupport::writeImage(file.path(), file.fileName(), width, height).isEmpty();
}

bool writeGif(const QString &path, int frames)
{
    return TestSupport::writeGif(path, frames, 16, 12);
}

void setModified(const QString &path, const QDateTime &time)
{
    struct utimbuf times;
    times.actime = time.toSecsSinceEpoch();
    times.modtime = time.toSecsSinceEpoch();
    utime(QFile::encodeName(path).constData(), &times);
}

namespace {
template <typename F>
auto withDatabase(const QString &dbPath, F f)
{
    const QString name = QUuid::createUuid().toString();
    decltype(f(std::declval<QSqlDatabase &>())) result{};
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dbPath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        if (db.open())
            result = f(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}
} // namespace

QStringList dirPaths(const QString &dbPath)
{
    return withDatabase(dbPath, [](QSqlDatabase &db) {
        QStringList paths;
        QSqlQuery q(db);
        q.exec(QStringLiteral("select path from dirs"));
        while (q.next())
            paths.append(q.value(0).toString());
        return paths;
    });
}

QList<Row> imageRows(const QString &dbPath, const QString &folder)
{
    return withDatabase(dbPath, [&](QSqlDatabase &db) {
        QList<Row> rows;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select imageID, name, ext, lastmod, size, pages from images "
                                 "join dirs on images.dirID = dirs.dirID where dirs.path = ? order by name"));
        q.addBindValue(folder);
        q.exec();
        while (q.next()) {
            rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toLongLong(), q.value(5)});
        }
        return rows;
    });
}

QStringList columnsOfImages(const QString &dbPath)
{
    return withDatabase(dbPath, [](QSqlDatabase &db) {
        QStringList columns;
        QSqlQuery q(db);
        q.exec(QStringLiteral("pragma table_info(images)"));
        while (q.next())
            columns.append(q.value(1).toString());
        return columns;
    });
}

bool execute(const QString &dbPath, const QString &sql)
{
    return withDatabase(dbPath, [&](QSqlDatabase &db) {
        QSqlQuery q(db);
        return q.exec(sql);
    });
}

QString storedTime(const QString &path)
{
    return QFileInfo(path).lastModified().toUTC().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss.zzz"));
}

QStringList namesOf(const DbEntryList &entries)
{
    QStringList names;
    for (const DbEntry &e : entries)
        names.append(e.value(EntryKeys::name).toString());
    return names;
}

namespace {
QMutex logMutex;
QStringList logLines;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    {
        QMutexLocker lock(&logMutex);
        logLines.append(text);
    }
    if (previousHandler)
        previousHandler(type, context, text);
}
} // namespace

LogCapture::LogCapture()
{
    QMutexLocker lock(&logMutex);
    logLines.clear();
    previousHandler = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(previousHandler);
    previousHandler = nullptr;
}

bool LogCapture::contains(const QString &text) const
{
    QMutexLocker lock(&logMutex);
    for (const QString &line : qAsConst(logLines)) {
        if (line.contains(text))
            return true;
    }
    return false;
}

QStringList LogCapture::lines() const
{
    QMutexLocker lock(&logMutex);
    return logLines;
}

bool waitUntil(const std::function<bool()> &done, int timeout)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeout)
        QTest::qWait(10);
    return done();
}

} // namespace DbTest

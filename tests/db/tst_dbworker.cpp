// The database thread's steps, driven through its own queue with a test receiver: folder
// listing and diff, schema and migration, locks, broken files and entry queries.
#include "app/Names.h"
#include "app/PathUtil.h"
#include "db/DBWorker.h"
#include "db/FilesWatcher.h"
#include "db/FolderAccess.h"
#include "db/LockedFile.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>
#include <optional>

using namespace DbTest;

namespace {

constexpr int updateValue = 0;
constexpr int dirValue = 1;
constexpr int entriesValue = 7;

// One database thread over a data folder of its own.
class Fixture
{
public:
    explicit Fixture(const QString &dataFolder = TestSupport::makeTempDir())
        : dataFolder(dataFolder)
        , worker(new DBWorker(&watcher, dataFolder))
        , queue(worker)
    {
        queue.start();
    }

    QString dbPath() const { return worker->dbFilePath(); }

    void changeDir(const QString &folder)
    {
        queue.stop(false);
        auto *change = new DBWorker::DirChangeWork(folder);
        change->receiver = &receiver;
        change->userValue = dirValue;
        queue.submitWork(change);
        update();
    }
    void update()
    {
        auto *work = new DBWorker::UpdateWork;
        work->receiver = &receiver;
        work->userValue = updateValue;
        queue.submitWork(work);
    }
    void entries(const QVariantList &items, const QStringList &columns)
    {
        auto *work = new DBWorker::EntriesWork(items, columns);
        work->receiver = &receiver;
        work->userValue = entriesValue;
        queue.submitWork(work);
    }
    // Waits for the next update answer and returns its entries.
    bool waitForUpdate(DbEntryList &entries, int timeout = 10000)
    {
        const int before = receiver.countOf(updateValue);
        QElapsedTimer clock;
        clock.start();
        while (receiver.countOf(updateValue) == before && clock.elapsed() < timeout)
            QTest::qWait(10);
        if (receiver.countOf(updateValue) == before)
            return false;
        entries = receiver.lastEntries(updateValue);
        return true;
    }
    DbEntryList sync(const QString &folder)
    {
        changeDir(folder);
        DbEntryList entries;
        if (!waitForUpdate(entries))
            qWarning() << "no update answer for" << folder;
        return entries;
    }

    QString dataFolder;
    FilesWatcher watcher;
    Receiver receiver;
    DBWorker *worker;
    QueuedWorker queue;
};

QStringList rowNames(const QList<Row> &rows)
{
    QStringList names;
    for (const Row &r : rows)
        names.append(r.name);
    std::sort(names.begin(), names.end());
    return names;
}

QStringList sortedNatural(QStringList names)
{
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        if (PathUtil::naturalCompare(a, b) || PathUtil::naturalCompare(b, a))
            return PathUtil::naturalCompare(a, b);
        return a < b;
    });
    return names;
}

QStringList makeImages(const QString &folder, const QStringList &names)
{
    for (const QString &name : names)
        writeImage(QDir(folder).filePath(name));
    return names;
}

} // namespace

class TestDbWorker : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { FolderAccess::setReadableProbe({}); }

    void syncListsFolder_data();
    void syncListsFolder();
    void resyncFollowsDisk_data();
    void resyncFollowsDisk();
    void undecodableNameIsSkipped();
    void lockFileModes();
    void lockHolderWithoutLockFileGrants();
    void unreadableOrVanishingFolderKeepsRows_data();
    void unreadableOrVanishingFolderKeepsRows();
    void migrationAddsOnlyMissingColumns_data();
    void migrationAddsOnlyMissingColumns();
    void lockedDatabaseRetries_data();
    void lockedDatabaseRetries();
    void corruptFileIsMovedAside();
    void unwritableDataFolderWorksInMemory();
    void entriesCountAndStorePages();
    void entriesRejectForeignColumnNames();
    void failedFlushRollsBack();
    void browsingGoesOnWithABadDataFolder_data();
    void browsingGoesOnWithABadDataFolder();
    void readOnlyDatabaseKeepsCountedPagesInMemory();
};

void TestDbWorker::syncListsFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("images");

    const QString generated = TestSupport::makeTempDir(QStringLiteral("generated folder"));
    const QStringList names = makeImages(
        generated, {QStringLiteral("img10.png"), QStringLiteral("img2.png"), QStringLiteral("with space.jpg"),
                    QStringLiteral("Äpfel über.bmp"), QStringLiteral("A.jpg"), QStringLiteral("a.jpg"),
                    QStringLiteral("UPPER.JPG")});
    QFile notes(QDir(generated).filePath(QStringLiteral("notes.txt")));
    notes.open(QIODevice::WriteOnly);
    notes.write("not an image");
    notes.close();
    QDir(generated).mkdir(QStringLiteral("sub.jpg"));
    QTest::newRow("generated") << generated << names;

    const QString orientation =
        TestSupport::corpusFile(QStringLiteral("deb-golang-github-disintegration-imaging-dev/testdata"));
    if (!orientation.isEmpty()) {
        QStringList corpusNames =
            QDir(orientation)
                .entryList({QStringLiteral("*.jpg"), QStringLiteral("*.png"), QStringLiteral("*.gif"),
                            QStringLiteral("*.bmp"), QStringLiteral("*.tif")},
                           QDir::Files);
        QTest::newRow("corpus") << orientation << corpusNames;
    }
}

void TestDbWorker::syncListsFolder()
{
    QFETCH(QString, folder);
    QFETCH(QStringList, images);
    Fixture db;
    const DbEntryList entries = db.sync(folder);

    QCOMPARE(dirPaths(db.dbPath()), QStringList({folder}));
    const QList<Row> rows = imageRows(db.dbPath(), folder);
    QStringList expected = images;
    std::sort(expected.begin(), expected.end());
    QCOMPARE(rowNames(rows), expected);
    for (const Row &row : rows) {
        const QFileInfo file(QDir(folder).filePath(row.name));
        QCOMPARE(row.ext, file.suffix().toLower());
        QCOMPARE(row.lastmod, storedTime(file.filePath()));
        QCOMPARE(row.size, file.size());
    }

    QCOMPARE(namesOf(entries), sortedNatural(images));
    for (const DbEntry &entry : entries) {
        QCOMPARE(entry.size(), 2);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const Row &r) {
            return r.name == entry.value(EntryKeys::name).toString();
        });
        QVERIFY(row != rows.end());
        QCOMPARE(entry.value(EntryKeys::imageId).toLongLong(), row->imageID);
    }
    QCOMPARE(db.receiver.countOf(dirValue), 1);
}

void TestDbWorker::resyncFollowsDisk_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("after");

    const QStringList three = {QStringLiteral("one.png"), QStringLiteral("two.png"),
                               QStringLiteral("three.png")};
    QTest::newRow("add") << three << "add four.png"
                         << QStringList({"four.png", "one.png", "three.png", "two.png"});
    QTest::newRow("remove") << three << "remove two.png" << QStringList({"one.png", "three.png"});
    QTest::newRow("rename") << three << "rename two.png zwei.png"
                            << QStringList({"one.png", "three.png", "zwei.png"});
    QTest::newRow("touch") << three << "touch two.png" << QStringList({"one.png", "three.png", "two.png"});
    QTest::newRow("case-only rename")
        << three << "rename two.png Two.png" << QStringList({"Two.png", "one.png", "three.png"});
    // Same name but for case, same time: deleting one must not take the other's row.
    QTest::newRow("same-time pair, lower removed")
        << QStringList({"A.png", "a.png"}) << "remove a.png" << QStringList({"A.png"});
    QTest::newRow("same-time pair, upper removed")
        << QStringList({"A.png", "a.png"}) << "remove A.png" << QStringList({"a.png"});
}

void TestDbWorker::resyncFollowsDisk()
{
    QFETCH(QStringList, before);
    QFETCH(QString, change);
    QFETCH(QStringList, after);

    const QString folder = TestSupport::makeTempDir();
    makeImages(folder, before);
    const QDateTime sameTime = QDateTime::currentDateTimeUtc().addSecs(-3600);
    for (const QString &name : before)
        setModified(QDir(folder).filePath(name), sameTime);
    Fixture db;
    db.sync(folder);
    const QList<Row> first = imageRows(db.dbPath(), folder);
    QCOMPARE(first.size(), before.size());

    const QStringList words = change.split(' ');
    const QString target = QDir(folder).filePath(words.at(1));
    if (words.at(0) == "add")
        writeImage(target);
    else if (words.at(0) == "remove")
        QVERIFY(QFile::remove(target));
    else if (words.at(0) == "rename")
        QVERIFY(QFile::rename(target, QDir(folder).filePath(words.at(2))));
    else if (words.at(0) == "touch")
        setModified(target, sameTime.addSecs(60));

    db.update();
    DbEntryList entries;
    QVERIFY(db.waitForUpdate(entries));
    const QList<Row> rows = imageRows(db.dbPath(), folder);
    QCOMPARE(rowNames(rows), after);
    QCOMPARE(namesOf(entries), sortedNatural(after));
    for (const Row &row : rows)
        QCOMPARE(row.lastmod, storedTime(QDir(folder).filePath(row.name)));

    // Untouched files keep their rows; a touched file gets a fresh one.
    for (const Row &old : first) {
        const auto now =
            std::find_if(rows.begin(), rows.end(), [&](const Row &r) { return r.name == old.name; });
        if (now == rows.end())
            continue;
        const bool touched = words.at(0) == "touch" && words.at(1) == old.name;
        QCOMPARE(now->imageID != old.imageID, touched);
    }
}

void TestDbWorker::undecodableNameIsSkipped()
{
    const QString folder = TestSupport::makeTempDir();
    makeImages(folder, {QStringLiteral("good.png")});
    // Bytes that are not valid in the file-name encoding.
    const QByteArray raw = QFile::encodeName(folder) + "/bad\xff\xfe.png";
    QFile bad;
    QVERIFY(bad.open(::fopen(raw.constData(), "w"), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    bad.close();

    LogCapture log;
    Fixture db;
    QCOMPARE(namesOf(db.sync(folder)), QStringList({"good.png"}));
    QCOMPARE(rowNames(imageRows(db.dbPath(), folder)), QStringList({"good.png"}));
    QVERIFY(log.contains(QStringLiteral("does not decode")));
}

void TestDbWorker::lockFileModes()
{
    const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("LumoFiles.db.lock"));
    LockedFile a, b;
    QVERIFY(a.open(path));
    QVERIFY(b.open(path));

    QVERIFY(a.lock(LockedFile::ReadLock));
    QVERIFY(b.lock(LockedFile::ReadLock));        // readers share
    QVERIFY(!a.lock(LockedFile::WriteLock));      // no writer beside a reader
    QCOMPARE(a.lockMode(), LockedFile::ReadLock); // the failed upgrade keeps the shared lock
    QVERIFY(b.unlock());
    QVERIFY(a.lock(LockedFile::WriteLock)); // alone: the upgrade succeeds in place
    QVERIFY(!b.lock(LockedFile::ReadLock));
    QVERIFY(a.unlock());
    QVERIFY(b.lock(LockedFile::WriteLock));
    {
        LockedFile c;
        QVERIFY(c.open(path));
        QVERIFY(!c.lock(LockedFile::ReadLock));
    }
    QCOMPARE(b.lockMode(), LockedFile::WriteLock); // closing another descriptor leaves b's lock
    QVERIFY(!a.lock(LockedFile::ReadLock));
}

void TestDbWorker::lockHolderWithoutLockFileGrants()
{
    const QString base = TestSupport::makeTempDir();
    QFile plain(QDir(base).filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    LogCapture log;
    LockedFileHolder first, second;
    first.open(plain.fileName() + QStringLiteral("/LumoFiles.db"));
    second.open(plain.fileName() + QStringLiteral("/LumoFiles.db"));
    QVERIFY(first.lock(LockedFile::WriteLock));
    QVERIFY(second.lock(LockedFile::ReadLock));
    QCOMPARE(first.mode(), LockedFile::WriteLock);
    int warnings = 0;
    for (const QString &line : log.lines())
        warnings += line.contains(QStringLiteral("Cannont open file for locking"));
    QCOMPARE(warnings, 1);
}

void TestDbWorker::unreadableOrVanishingFolderKeepsRows_data()
{
    QTest::addColumn<bool>("vanishDuringSync");
    QTest::newRow("unreadable") << false;
    QTest::newRow("vanishes during the sync") << true;
}

void TestDbWorker::unreadableOrVanishingFolderKeepsRows()
{
    QFETCH(bool, vanishDuringSync);
    const QString folder = TestSupport::makeTempDir();
    const QString other = TestSupport::makeTempDir();
    makeImages(folder, {QStringLiteral("a.png"), QStringLiteral("b.png")});
    makeImages(other, {QStringLiteral("c.png")});
    Fixture db;
    db.sync(other);
    QCOMPARE(db.sync(folder).size(), 2);

    LogCapture log;
    if (vanishDuringSync) {
        // The folder goes away right after it was found readable, before it is walked.
        FolderAccess::setReadableProbe([folder](const QString &path) {
            if (path == folder)
                QDir(folder).removeRecursively();
            return true;
        });
    } else {
        FolderAccess::setReadableProbe([folder](const QString &path) { return path != folder; });
    }
    db.update();
    DbEntryList entries;
    QVERIFY(db.waitForUpdate(entries));
    QVERIFY(entries.isEmpty());
    QVERIFY(log.contains(QStringLiteral("folder cannot be read, its rows are kept")));
    QCOMPARE(imageRows(db.dbPath(), folder).size(), 2);
    QCOMPARE(imageRows(db.dbPath(), other).size(), 1);
}

void TestDbWorker::migrationAddsOnlyMissingColumns_data()
{
    QTest::addColumn<QString>("createImages");
    QTest::addColumn<QStringList>("columns");

    const QString head =
        QStringLiteral("CREATE TABLE images (imageID integer primary key, dirID integer REFERENCES "
                       "dirs, name text not null, ext text collate nocase, lastmod datetime, size "
                       "integer, thumb blob, ");
    const QString tail =
        QStringLiteral("width integer, height integer, channels integer default -1, depth integer");
    const QStringList base = {"imageID", "dirID", "name", "ext", "lastmod", "size", "thumb"};
    const QStringList sizes = {"width", "height", "channels", "depth"};
    const QStringList levels = {"thumbx2", "thumbx4", "thumbx8"};

    QTest::newRow("current") << head + "thumbx2 blob, thumbx4 text, thumbx8 text, " + tail +
                                    ", pages integer, unique(name, dirID));"
                             << base + levels + sizes + QStringList{"pages"};
    QTest::newRow("no levels") << head + tail + ", pages integer, unique(name, dirID));"
                               << base + sizes + QStringList{"pages"} + levels;
    QTest::newRow("no pages") << head + "thumbx2 blob, thumbx4 text, thumbx8 text, " + tail +
                                     ", unique(name, dirID));"
                              << base + levels + sizes + QStringList{"pages"};
    QTest::newRow("newer, extra column after pages")
        << head + "thumbx2 blob, thumbx4 text, thumbx8 text, " + tail +
               ", pages integer, rating integer, unique(name, dirID));"
        << base + levels + sizes + QStringList{"pages", "rating"};
}

void TestDbWorker::migrationAddsOnlyMissingColumns()
{
    QFETCH(QString, createImages);
    QFETCH(QStringList, columns);
    const QString data = TestSupport::makeTempDir();
    const QString dbPath = QDir(data).filePath(QStringLiteral("LumoFiles.db"));
    QVERIFY(execute(
        dbPath,
        QStringLiteral("CREATE TABLE dirs ( dirID integer primary key , path text not null unique);")));
    QVERIFY(execute(dbPath, createImages));

    const QString folder = TestSupport::makeTempDir();
    makeImages(folder, {QStringLiteral("x.png")});
    QVERIFY(writeGif(QDir(folder).filePath(QStringLiteral("y.gif")), 1));
    Fixture db(data);
    QCOMPARE(db.sync(folder).size(), 2);
    QCOMPARE(columnsOfImages(dbPath), columns);

    // The added column is usable: page counts are written back.
    db.entries({QStringLiteral("y.gif")}, {EntryKeys::pages});
    QTRY_COMPARE(db.receiver.countOf(entriesValue), 1);
    QCOMPARE(imageRows(dbPath, folder).at(1).pages.toInt(), 1);
}

void TestDbWorker::lockedDatabaseRetries_data()
{
    QTest::addColumn<bool>("sqliteLevel");
    QTest::newRow("lock file held") << false;
    QTest::newRow("SQLite write transaction held") << true;
}

void TestDbWorker::lockedDatabaseRetries()
{
    QFETCH(bool, sqliteLevel);
    const QString folder = TestSupport::makeTempDir();
    makeImages(folder, {QStringLiteral("a.png"), QStringLiteral("b.png")});
    const QString other = TestSupport::makeTempDir();
    makeImages(other, {QStringLiteral("c.png")});
    Fixture db;
    db.sync(other);

    LogCapture log;
    LockedFile holder;
    const QString blocker = QStringLiteral("blocker");
    std::unique_ptr<QSqlQuery> transaction;
    if (sqliteLevel) {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), blocker);
        conn.setDatabaseName(db.dbPath());
        QVERIFY(conn.open());
        transaction = std::make_unique<QSqlQuery>(conn);
        QVERIFY(transaction->exec(QStringLiteral("BEGIN EXCLUSIVE")));
    } else {
        QVERIFY(holder.open(db.dbPath() + QStringLiteral(".lock")));
        QVERIFY(holder.lock(LockedFile::WriteLock));
    }

    db.changeDir(folder);
    DbEntryList entries;
    QVERIFY(!db.waitForUpdate(entries, 2500));
    QVERIFY2(log.contains(QStringLiteral("retry")), qPrintable(log.lines().join('\n')));

    if (sqliteLevel) {
        QVERIFY(transaction->exec(QStringLiteral("COMMIT")));
        transaction.reset();
        QSqlDatabase::database(blocker, false).close();
        QSqlDatabase::removeDatabase(blocker);
    } else {
        holder.unlock();
    }
    QVERIFY(db.waitForUpdate(entries, 5000));
    QCOMPARE(entries.size(), 2);
    QCOMPARE(imageRows(db.dbPath(), other).size(), 1);
}

void TestDbWorker::corruptFileIsMovedAside()
{
    const QString data = TestSupport::makeTempDir();
    const QString dbPath = QDir(data).filePath(QStringLiteral("LumoFiles.db"));
    QFile junk(dbPath);
    QVERIFY(junk.open(QIODevice::WriteOnly));
    QByteArray bytes(8192, Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(QRandomGenerator::global()->bounded(256));
    junk.write(bytes);
    junk.close();

    const QString folder = TestSupport::makeTempDir();
    makeImages(folder, {QStringLiteral("a.png")});
    LogCapture log;
    Fixture db(data);
    db.changeDir(folder);
    DbEntryList entries;
    QVERIFY(db.waitForUpdate(entries, 15000));
    QCOMPARE(entries.size(), 1);
    QVERIFY(log.contains(QStringLiteral("Problem with db file. TRYING TO RECREATE")));
    QVERIFY(log.contains(QStringLiteral("moved aside")));

    const QStringList aside = QDir(data).entryList({QStringLiteral("LumoFiles.db.broken-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(QDir(data).filePath(aside.first()));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
    QCOMPARE(imageRows(dbPath, folder).size(), 1);
}

void TestDbWorker::unwritableDataFolderWorksInMemory()
{
    // A path below a plain file cannot be made, not even by root.
    const QString base = TestSupport::makeTempDir();
    QFile plain(QDir(base).filePath(QStringLiteral("plain")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString data = plain.fileName() + QStringLiteral("/data");

    const QString folder = TestSupport::makeTempDir();
    makeImages(folder, {QStringLiteral("a.png"), QStringLiteral("b.png")});
    LogCapture log;
    Fixture db(data);
    QCOMPARE(db.sync(folder).size(), 2);
    QVERIFY(log.contains(QStringLiteral("Cannot create db file")));

    // Later updates keep the in-memory rows and follow the disk.
    writeImage(QDir(folder).filePath(QStringLiteral("c.png")));
    db.update();
    DbEntryList entries;
    QVERIFY(db.waitForUpdate(entries));
    QCOMPARE(namesOf(entries), QStringList({"a.png", "b.png", "c.png"}));
}

void TestDbWorker::entriesCountAndStorePages()
{
    const QString folder = TestSupport::makeTempDir();
    QVERIFY(writeGif(QDir(folder).filePath(QStringLiteral("anim.gif")), 12));
    makeImages(folder, {QStringLiteral("still.png")});
    Fixture db;
    const DbEntryList listed = db.sync(folder);
    QCOMPARE(listed.size(), 2);

    db.entries({QStringLiteral("anim.gif"), QStringLiteral("gone.gif")}, {EntryKeys::pages});
    QTRY_COMPARE(db.receiver.countOf(entriesValue), 1);
    DbEntryList byName = db.receiver.lastEntries(entriesValue);
    QCOMPARE(byName.size(), 1);
    QCOMPARE(byName.first().value(EntryKeys::key).toString(), QStringLiteral("anim.gif"));
    QCOMPARE(byName.first().value(EntryKeys::pages).toInt(), 12);
    QCOMPARE(imageRows(db.dbPath(), folder).at(0).pages.toInt(), 12);

    const QVariant stillId = listed.at(1).value(EntryKeys::imageId);
    db.entries({stillId}, {EntryKeys::pages});
    QTRY_COMPARE(db.receiver.countOf(entriesValue), 2);
    DbEntryList byId = db.receiver.lastEntries(entriesValue);
    QCOMPARE(byId.size(), 1);
    QCOMPARE(byId.first().value(EntryKeys::key), stillId);
    QCOMPARE(byId.first().value(EntryKeys::pages).toInt(), 1);

    db.entries({QStringLiteral("gone.gif")}, {EntryKeys::pages});
    QTest::qWait(300);
    QCOMPARE(db.receiver.countOf(entriesValue), 2);
}

void TestDbWorker::entriesRejectForeignColumnNames()
{
    const QString folder = TestSupport::makeTempDir();
    makeImages(folder, {QStringLiteral("a.png")});
    Fixture db;
    db.sync(folder);
    LogCapture log;
    db.entries({QStringLiteral("a.png")}, {QStringLiteral("pages; DROP TABLE images")});
    db.entries({QStringLiteral("a.png")}, {EntryKeys::pages});
    QTRY_COMPARE(db.receiver.countOf(entriesValue), 1);
    QTest::qWait(100);
    QCOMPARE(db.receiver.countOf(entriesValue), 1);
    QVERIFY(log.contains(QStringLiteral("not a column")));
    QCOMPARE(imageRows(db.dbPath(), folder).size(), 1);
}

void TestDbWorker::failedFlushRollsBack()
{
    const QString folder = TestSupport::makeTempDir();
    QVERIFY(writeGif(QDir(folder).filePath(QStringLiteral("anim.gif")), 3));
    Fixture db;
    db.sync(folder);

    // Another writer holds SQLite's reserved lock: reads go on, the page count cannot be written.
    const QString blocker = QStringLiteral("writer");
    {
        QSqlDatabase conn = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), blocker);
        conn.setDatabaseName(db.dbPath());
        QVERIFY(conn.open());
        QSqlQuery q(conn);
        QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
        LogCapture log;
        db.entries({QStringLiteral("anim.gif")}, {EntryKeys::pages});
        QTRY_COMPARE(db.receiver.countOf(entriesValue), 1);
        QCOMPARE(db.receiver.lastEntries(entriesValue).first().value(EntryKeys::pages).toInt(), 3);
        QVERIFY(log.contains(QStringLiteral("flushWriteQueue exec")));
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
        // Nothing of the failed flush holds the database: another writer gets in at once.
        QVERIFY(q.exec(QStringLiteral("PRAGMA busy_timeout = 0")));
        QVERIFY(q.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QVERIFY(q.exec(QStringLiteral("COMMIT")));
    }
    QSqlDatabase::removeDatabase(blocker);
    QVERIFY(imageRows(db.dbPath(), folder).at(0).pages.isNull());

    // The next request counts again and stores the count.
    db.entries({QStringLiteral("anim.gif")}, {EntryKeys::pages});
    QTRY_COMPARE(db.receiver.countOf(entriesValue), 2);
    QCOMPARE(imageRows(db.dbPath(), folder).at(0).pages.toInt(), 3);
}

namespace {
enum class DataFolder { Full, ReadOnly, ForeignTables, ForeignColumns, DamagedPage };

// Overwrites one page in the middle of the file, past the header and the schema.
bool damageAPage(const QString &dbPath)
{
    QFile file(dbPath);
    if (!file.open(QIODevice::ReadWrite) || file.size() < 6 * 4096)
        return false;
    const qint64 page = file.size() / 4096 / 2;
    return file.seek(page * 4096) && file.write(QByteArray(4096, char(0xa5))) == 4096;
}
} // namespace
Q_DECLARE_METATYPE(DataFolder)

void TestDbWorker::browsingGoesOnWithABadDataFolder_data()
{
    QTest::addColumn<DataFolder>("kind");
    QTest::addColumn<bool>("knownFolder");
    QTest::addColumn<QString>("why");
    const QString unwritable = QStringLiteral("cannot be written");
    const QString aside = QStringLiteral("moved aside");
    QTest::newRow("full file system, a new folder") << DataFolder::Full << false << unwritable;
    QTest::newRow("full file system, a known folder with a new file")
        << DataFolder::Full << true << unwritable;
    QTest::newRow("read-only file system, a new folder") << DataFolder::ReadOnly << false << unwritable;
    QTest::newRow("read-only file system, a known folder with a new file")
        << DataFolder::ReadOnly << true << unwritable;
    QTest::newRow("another program's tables, a new folder") << DataFolder::ForeignTables << false << aside;
    QTest::newRow("another program's tables, a known folder") << DataFolder::ForeignTables << true << aside;
    QTest::newRow("an images table of other columns, a new folder")
        << DataFolder::ForeignColumns << false << aside;
    QTest::newRow("an images table of other columns, a known folder")
        << DataFolder::ForeignColumns << true << aside;
    QTest::newRow("a damaged page, a new folder") << DataFolder::DamagedPage << false << aside;
    QTest::newRow("a damaged page, a known folder") << DataFolder::DamagedPage << true << aside;
}

void TestDbWorker::browsingGoesOnWithABadDataFolder()
{
    QFETCH(DataFolder, kind);
    QFETCH(bool, knownFolder);
    QFETCH(QString, why);
    const bool smallDisk = kind == DataFolder::Full || kind == DataFolder::ReadOnly;
    std::optional<TestSupport::SmallFileSystem> disk;
    QString data = TestSupport::makeTempDir();
    if (smallDisk) {
        disk.emplace(1024);
        if (!disk->isMounted())
            QSKIP("mounting a small file system needs root");
        data = disk->path();
    }
    const QString dbPath = QDir(data).filePath(QStringLiteral("LumoFiles.db"));

    const QString known = TestSupport::makeTempDir();
    QStringList knownNames;
    for (int i = 0; i < (kind == DataFolder::DamagedPage ? 400 : 3); ++i)
        knownNames << QStringLiteral("known-%1.png").arg(i, 3, 10, QLatin1Char('0'));
    makeImages(known, knownNames);
    const QString fresh = TestSupport::makeTempDir();
    const QStringList freshNames = makeImages(fresh, {QStringLiteral("a.png"), QStringLiteral("b.png")});

    // The data folder as the earlier runs left it.
    if (kind == DataFolder::ForeignTables) {
        QVERIFY(
            execute(dbPath, QStringLiteral("CREATE TABLE moz_places (id integer primary key, url text);")));
        QVERIFY(execute(dbPath, QStringLiteral("INSERT INTO moz_places(url) VALUES('x');")));
    } else if (kind == DataFolder::ForeignColumns) {
        QVERIFY(execute(dbPath, QStringLiteral("CREATE TABLE dirs (dirID integer primary key, path text);")));
        QVERIFY(execute(dbPath, QStringLiteral("CREATE TABLE images (id integer primary key, title text);")));
    } else {
        Fixture earlier(data);
        QCOMPARE(earlier.sync(known).size(), knownNames.size());
    }
    if (kind == DataFolder::Full)
        QVERIFY(disk->fill());
    if (kind == DataFolder::ReadOnly)
        QVERIFY(disk->makeReadOnly());
    if (kind == DataFolder::DamagedPage)
        QVERIFY(damageAPage(dbPath));
    QFile before(dbPath);
    QVERIFY(before.open(QIODevice::ReadOnly));
    const QByteArray bytesBefore = before.readAll();
    before.close();
    if (knownFolder && smallDisk) {
        knownNames << QStringLiteral("known-new.png");
        makeImages(known, {knownNames.last()});
    }

    LogCapture log;
    Fixture db(data);
    const QString first = knownFolder ? known : fresh;
    const QStringList firstNames = knownFolder ? knownNames : freshNames;
    QCOMPARE(namesOf(db.sync(first)), firstNames);
    // Browsing on: the other folder and back.
    const QString second = knownFolder ? fresh : known;
    const QStringList secondNames = knownFolder ? freshNames : knownNames;
    QCOMPARE(namesOf(db.sync(second)), secondNames);
    QCOMPARE(namesOf(db.sync(first)), firstNames);
    const QStringList lines = log.lines();
    QVERIFY2(lines.filter(why).size() == 1, qPrintable(lines.join('\n')));

    if (smallDisk) {
        // Nothing of the file is lost.
        QFile after(dbPath);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytesBefore);
        QCOMPARE(imageRows(dbPath, known).size(), knownFolder ? knownNames.size() - 1 : knownNames.size());
    } else {
        const QStringList moved = QDir(data).entryList({QStringLiteral("LumoFiles.db.broken-*")});
        QCOMPARE(moved.size(), 1);
        QFile kept(QDir(data).filePath(moved.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytesBefore);
        QCOMPARE(imageRows(dbPath, first).size(), firstNames.size());
    }
}

void TestDbWorker::readOnlyDatabaseKeepsCountedPagesInMemory()
{
    TestSupport::SmallFileSystem disk(1024);
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root");
    const QString folder = TestSupport::makeTempDir();
    QVERIFY(writeGif(QDir(folder).filePath(QStringLiteral("anim.gif")), 4));
    {
        Fixture earlier(disk.path());
        QCOMPARE(earlier.sync(folder).size(), 1);
    }
    QVERIFY(disk.makeReadOnly());

    // The folder is known and unchanged: only the counted pages need a write.
    LogCapture log;
    Fixture db(disk.path());
    QCOMPARE(db.sync(folder).size(), 1);
    db.entries({QStringLiteral("anim.gif")}, {EntryKeys::pages});
    QTRY_COMPARE(db.receiver.countOf(entriesValue), 1);
    QCOMPARE(db.receiver.lastEntries(entriesValue).first().value(EntryKeys::pages).toInt(), 4);
    // Kept in memory: asked again, the same count without another failed write.
    db.entries({QStringLiteral("anim.gif")}, {EntryKeys::pages});
    QTRY_COMPARE(db.receiver.countOf(entriesValue), 2);
    QCOMPARE(db.receiver.lastEntries(entriesValue).first().value(EntryKeys::pages).toInt(), 4);
    QCOMPARE(namesOf(db.sync(folder)), QStringList{"anim.gif"});
    const QStringList lines = log.lines();
    QVERIFY2(lines.filter(QStringLiteral("cannot be written")).size() == 1, qPrintable(lines.join('\n')));
    QVERIFY(imageRows(db.dbPath(), folder).at(0).pages.isNull());
}

QTEST_GUILESS_MAIN(TestDbWorker)
#include "tst_dbworker.moc"

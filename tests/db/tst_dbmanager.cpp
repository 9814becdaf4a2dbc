// The folder database service as the viewer uses it: the singleton, its signals, the folder
// watcher's bursts, cancellation on a folder change, and two processes on one database.
#include "app/Names.h"
#include "db/DbManager2.h"
#include "db/FilesWatcher.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest/QtTest>

#include <algorithm>

using namespace DbTest;

namespace {

QString dataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString dbPath()
{
    return QDir(dataFolder()).filePath(QStringLiteral("LumoFiles.db"));
}

QString helperPath()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumo_dbhelper"));
}

// Waits for the next updated signal and returns its entries.
bool nextUpdate(QSignalSpy &spy, DbEntryList &entries, int timeout = 10000)
{
    const int before = spy.count();
    QElapsedTimer clock;
    clock.start();
    while (spy.count() == before && clock.elapsed() < timeout)
        QTest::qWait(10);
    if (spy.count() == before)
        return false;
    entries = spy.last().at(0).value<DbEntryList>();
    return true;
}

} // namespace

class TestDbManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void watcherBurstFollowsDisk();
    void watcherReportsOncePerBurst();
    void folderChangeDropsOutstandingWorks();
    void reportOfFolderLeftBringsNoUpdate();
    void twoProcessesChangeIntoOneFolder();
    void exclusiveLockOfOtherProcessDelaysUpdate();
};

void TestDbManager::watcherBurstFollowsDisk()
{
    const QString folder = TestSupport::makeTempDir();
    for (const char *name : {"keep.png", "gone.png", "rename me.png", "touch.png", "case.png"})
        QVERIFY(writeImage(QDir(folder).filePath(QString::fromUtf8(name))));
    DbManager2 *db = DbManager2::instance();
    QSignalSpy updated(db, &DbManager2::updated);
    QSignalSpy changed(db, &DbManager2::dirChanged);

    DbManager2::changeDir(folder);
    DbEntryList entries;
    QVERIFY(nextUpdate(updated, entries));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().at(0).toString(), folder);
    QCOMPARE(namesOf(entries),
             QStringList({"case.png", "gone.png", "keep.png", "rename me.png", "touch.png"}));
    QTest::qWait(200); // the watcher is pointed at the folder through the GUI thread

    QVERIFY(writeImage(QDir(folder).filePath(QStringLiteral("new ü.png"))));
    QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("gone.png"))));
    QVERIFY(QFile::rename(QDir(folder).filePath(QStringLiteral("rename me.png")),
                          QDir(folder).filePath(QStringLiteral("renamed.png"))));
    QVERIFY(QFile::rename(QDir(folder).filePath(QStringLiteral("case.png")),
                          QDir(folder).filePath(QStringLiteral("Case.png"))));
    setModified(QDir(folder).filePath(QStringLiteral("touch.png")),
                QDateTime::currentDateTimeUtc().addDays(-1));

    QVERIFY(nextUpdate(updated, entries));
    QTest::qWait(800); // a late notification of the same burst may bring one more update
    entries = updated.last().at(0).value<DbEntryList>();
    QCOMPARE(namesOf(entries),
             QStringList({"Case.png", "keep.png", "new ü.png", "renamed.png", "touch.png"}));
    const QList<Row> rows = imageRows(dbPath(), folder);
    QCOMPARE(rows.size(), 5);
    for (const Row &row : rows)
        QCOMPARE(row.lastmod, storedTime(QDir(folder).filePath(row.name)));
}

void TestDbManager::watcherReportsOncePerBurst()
{
    const QString folder = TestSupport::makeTempDir();
    FilesWatcher watcher;
    watcher.watch(folder);
    watcher.watch(folder);
    QCOMPARE(watcher.directories().size(), 1);
    watcher.watch(folder + QStringLiteral("/missing"));
    QCOMPARE(watcher.directories().size(), 1);

    QSignalSpy modified(&watcher, &FilesWatcher::DirModified);
    for (int i = 0; i < 10; ++i) {
        QVERIFY(writeImage(QDir(folder).filePath(QStringLiteral("f%1.png").arg(i))));
        QTest::qWait(100);
    }
    QTRY_COMPARE(modified.count(), 1);
    QTest::qWait(700);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.first().at(0).toString(), QDir::toNativeSeparators(folder));

    watcher.fileHasChanged(QDir(folder).filePath(QStringLiteral("f1.png")));
    QTRY_COMPARE(modified.count(), 2);
    QCOMPARE(modified.last().at(0).toString(), QDir::toNativeSeparators(folder));

    FilesWatcher idle;
    idle.unwatch(folder); // watches nothing: no warning, nothing happens
    QVERIFY(idle.directories().isEmpty());
}

void TestDbManager::folderChangeDropsOutstandingWorks()
{
    const QString big = TestSupport::makeTempDir();
    for (int i = 0; i < 400; ++i) {
        QFile f(QDir(big).filePath(QStringLiteral("f%1.png").arg(i)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const QString small = TestSupport::makeTempDir();
    QVERIFY(writeImage(QDir(small).filePath(QStringLiteral("only.png"))));

    DbManager2 *db = DbManager2::instance();
    QSignalSpy updated(db, &DbManager2::updated);
    QSignalSpy changed(db, &DbManager2::dirChanged);
    Receiver requester;
    DbManager2::changeDir(big);
    DbManager2::queueEntries(&requester, 3, {QStringLiteral("f1.png")}, {EntryKeys::pages});
    DbManager2::changeDir(small);
    db->updateDb(); // a watcher report while the change is pending brings no extra update

    DbEntryList entries;
    QTRY_VERIFY_WITH_TIMEOUT(!changed.isEmpty() && changed.last().at(0).toString() == small, 10000);
    QVERIFY(nextUpdate(updated, entries) || !updated.isEmpty());
    entries = updated.last().at(0).value<DbEntryList>();
    QCOMPARE(namesOf(entries), QStringList({"only.png"}));
    QTest::qWait(300);
    QCOMPARE(updated.count(), 1);
    QVERIFY(requester.results.isEmpty());
    for (const QList<QVariant> &args : qAsConst(updated))
        QVERIFY(args.at(0).value<DbEntryList>().size() != 400);
}

void TestDbManager::reportOfFolderLeftBringsNoUpdate()
{
    const QString left = TestSupport::makeTempDir();
    const QString shown = TestSupport::makeTempDir();
    QVERIFY(writeImage(QDir(left).filePath(QStringLiteral("a.png"))));
    QVERIFY(writeImage(QDir(shown).filePath(QStringLiteral("b.png"))));
    DbManager2 *db = DbManager2::instance();
    QSignalSpy updated(db, &DbManager2::updated);
    DbEntryList entries;
    DbManager2::changeDir(left);
    QVERIFY(nextUpdate(updated, entries));
    DbManager2::changeDir(shown);
    QVERIFY(nextUpdate(updated, entries));
    QCOMPARE(namesOf(entries), QStringList({"b.png"}));

    // The end of a burst that began in the folder left before.
    db->folderWatcher()->fileHasChanged(QDir(left).filePath(QStringLiteral("a.png")));
    QVERIFY(!nextUpdate(updated, entries, 1200));

    db->folderWatcher()->fileHasChanged(QDir(shown).filePath(QStringLiteral("b.png")));
    QVERIFY(nextUpdate(updated, entries));
    QCOMPARE(namesOf(entries), QStringList({"b.png"}));
}

void TestDbManager::twoProcessesChangeIntoOneFolder()
{
    const QString folder = TestSupport::makeTempDir(QStringLiteral("shared folder"));
    for (int i = 0; i < 50; ++i)
        QVERIFY(writeImage(QDir(folder).filePath(QStringLiteral("p%1.png").arg(i))));
    QDir().mkpath(dataFolder());

    QProcess first, second;
    for (QProcess *p : {&first, &second})
        p->start(helperPath(), {dataFolder(), QStringLiteral("sync"), folder});
    for (QProcess *p : {&first, &second}) {
        QVERIFY2(p->waitForFinished(60000), qPrintable(p->errorString()));
        QCOMPARE(p->exitCode(), 0);
        const QString out = QString::fromUtf8(p->readAllStandardOutput());
        QVERIFY2(out.contains(QStringLiteral("updated 50")), qPrintable(out + p->readAllStandardError()));
    }
    QCOMPARE(dirPaths(dbPath()).count(folder), 1);
    QCOMPARE(imageRows(dbPath(), folder).size(), 50);

    // This process joins on the same file and sees the same rows.
    QSignalSpy updated(DbManager2::instance(), &DbManager2::updated);
    DbManager2::changeDir(folder);
    DbEntryList entries;
    QVERIFY(nextUpdate(updated, entries));
    QCOMPARE(entries.size(), 50);
    QCOMPARE(imageRows(dbPath(), folder).size(), 50);
}

void TestDbManager::exclusiveLockOfOtherProcessDelaysUpdate()
{
    const QString folder = TestSupport::makeTempDir();
    QVERIFY(writeImage(QDir(folder).filePath(QStringLiteral("x.png"))));
    DbManager2 *db = DbManager2::instance();
    QSignalSpy updated(db, &DbManager2::updated);

    QProcess holder;
    holder.start(helperPath(), {dataFolder(), QStringLiteral("hold")});
    QVERIFY(holder.waitForReadyRead(10000));
    QCOMPARE(holder.readLine().trimmed(), QByteArray("held"));

    LogCapture log;
    DbManager2::changeDir(folder);
    DbEntryList entries;
    QVERIFY(!nextUpdate(updated, entries, 2500));
    QVERIFY2(log.contains(QStringLiteral("retry")), qPrintable(log.lines().join('\n')));

    holder.write("go\n");
    QVERIFY(holder.waitForFinished(10000));
    QVERIFY(nextUpdate(updated, entries, 3000));
    QCOMPARE(namesOf(entries), QStringList({"x.png"}));
}

QTEST_GUILESS_MAIN(TestDbManager)
#include "tst_dbmanager.moc"

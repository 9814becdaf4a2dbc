// A thumbnail batch over a folder with a file that makes its decoder process abort: that file
// gets no thumbnail, every other file gets and stores its level, and the batch ends.
#include "app/Names.h"
#include "db/DBWorker.h"
#include "db/DbManager2.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/DecoderSeams.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest/QtTest>

using namespace DbTest;

namespace {

// The names whose first level is stored in the database file.
QStringList storedNames(const QString &dbPath)
{
    QStringList names;
    const QString connection = QStringLiteral("storedlevels");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery query(QStringLiteral("select name from images where thumb is not null order by name"),
                            db);
            while (query.next())
                names << query.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return names;
}

} // namespace

class TestThumbCrash : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void batchStoresTheOtherLevels();

private:
    QString m_data;
    QString m_folder;
    QStringList m_names;
};

void TestThumbCrash::initTestCase()
{
    m_data = TestSupport::makeTempDir();
    m_folder = TestSupport::makeTempDir();
    for (int i = 0; i < 6; ++i) {
        m_names << QStringLiteral("p%1.png").arg(i);
        QVERIFY(writeImage(QDir(m_folder).filePath(m_names.last()), 300, 200));
    }
    TestSupport::DecoderSeams seams;
    seams.abortOn = QDir(m_folder).filePath(QStringLiteral("p2.png"));
    seams.apply();
}

void TestThumbCrash::batchStoresTheOtherLevels()
{
    DbManager2 manager(m_data);
    Receiver receiver;
    QSignalSpy updated(&manager, &DbManager2::updated);
    manager.doChangeDir(m_folder);
    QVERIFY(updated.wait(30000));

    LogCapture log;
    manager.doQueueThumbs(&receiver, 7, QVariantList(m_names.cbegin(), m_names.cend()), 1,
                          DBWorker::AsFImage);
    QStringList expected = m_names;
    expected.removeAll(QStringLiteral("p2.png"));
    const QString dbPath = QDir(m_data).filePath(QStringLiteral("LumoFiles.db"));
    QVERIFY2(waitUntil([&] { return storedNames(dbPath) == expected; }),
             qPrintable(storedNames(dbPath).join(' ')));
    QVERIFY(log.contains(QStringLiteral("Cannot decode %1: the decoder stopped (SIGABRT)")
                             .arg(QDir(m_folder).filePath("p2.png"))));

    // Thumbnails come back for every file but the one that crashed its decoder.
    QStringList answered;
    for (const auto &result : receiver.results)
        for (const DbEntry &entry : result.value.value<DbEntryList>())
            if (entry.value(EntryKeys::thumb).isValid())
                answered << entry.value(EntryKeys::key).toString();
    answered.sort();
    QCOMPARE(answered, expected);
    manager.shutDown();
}

QTEST_MAIN(TestThumbCrash)
#include "tst_thumbcrash.moc"

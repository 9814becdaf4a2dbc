// The strip against the real folder database: a folder of 300 JPEGs and one corrupt file gets
// its thumbnails, a second pass asks for nothing, and the corrupt file is asked for once per
// entry list.
#include "db/DbManager2.h"
#include "tests/support/HudTest.h"
#include "tests/support/StripStage.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QSignalSpy>

namespace {

// Forwards to the database and counts how often each id was asked for a thumbnail.
class CountingRequests : public DbThumbRequests
{
public:
    CountingRequests()
        : DbThumbRequests(nullptr)
    {}

    void requestThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                       int flags) override
    {
        count(keys);
        DbThumbRequests::requestThumbs(receiver, userValue, keys, level, flags);
    }
    void queueThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                     int flags) override
    {
        count(keys);
        DbThumbRequests::queueThumbs(receiver, userValue, keys, level, flags);
    }

    QHash<int, int> asked;
    int total = 0;

private:
    void count(const QVariantList &keys)
    {
        for (const QVariant &key : keys)
            ++asked[key.toInt()];
        total += keys.size();
    }
};

// Counts the answers that reach an object.
class AnswerCounter : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        answers += event->type() == QueuedWorker::ResultEvent::eventType();
        return false;
    }
    int answers = 0;
};

} // namespace

class TestThumbsItemDb : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void folderOfJpegsAndOneCorruptFile()
    {
        const QString folder = TestSupport::makeTempDir(QStringLiteral("strip"));
        for (int i = 0; i < 300; ++i)
            QVERIFY(!TestSupport::writeImage(
                         folder, QStringLiteral("img%1.jpg").arg(i, 3, 10, QLatin1Char('0')), 40, 30)
                         .isEmpty());
        // Sorts first, so it is inside the strip in the first batch.
        QVERIFY(!TestSupport::writeFile(QDir(folder).filePath(QStringLiteral("0broken.jpg")),
                                        QByteArray("\xff\xd8\xff\xe0 this is no picture", 24))
                     .isEmpty());

        CountingRequests requests; // outlives the strip, which cancels its works through it
        StripStage::Stage stage(QSize(500, 34));
        stage.strip->thumbRequests = &requests;
        QSignalSpy updated(DbManager2::instance(), &DbManager2::updated);
        DbManager2::changeDir(folder);
        QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 30000);
        const DbEntryList entries = updated.first().at(0).value<DbEntryList>();
        QCOMPARE(entries.size(), 301);
        stage.strip->setThumbs(entries);

        ThumbsItem *strip = stage.strip;
        AnswerCounter counter;
        strip->installEventFilter(&counter);
        QCOMPARE(strip->visibleCount, 10);
        const Thumb *broken = nullptr;
        for (int i = 0; i < strip->visibleCount; ++i) {
            if (strip->visibleThumbs.at(i)->name == QLatin1String("0broken.jpg"))
                broken = strip->visibleThumbs.at(i);
        }
        QVERIFY2(broken, "the corrupt file is not among the cells inside the strip");
        // The ten cells inside and the thirty ahead of them.
        const auto allAnswered = [strip] {
            for (int i = 0; i < 40; ++i) {
                const Thumb *cell = strip->cells.at(i);
                if (!cell->rendered || (cell->image.isNull() && cell->imageWidth != 0))
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allAnswered(), 60000);
        for (int i = 0; i < strip->visibleCount; ++i) {
            const Thumb *cell = strip->visibleThumbs.at(i);
            if (cell == broken) {
                QVERIFY(cell->image.isNull());
                continue;
            }
            QVERIFY2(!cell->image.isNull(), qPrintable(cell->name));
            QCOMPARE(cell->imageWidth, 40);
            QCOMPARE(cell->imageHeight, 30);
        }
        QCOMPARE(requests.asked.value(int(broken->id)), 1);

        // A second pass over the same cells asks for nothing.
        const int asked = requests.total;
        strip->layoutThumbs();
        strip->requestThumbs();
        QTest::qWait(300);
        QCOMPARE(requests.total, asked);
        QCOMPARE(requests.asked.value(int(broken->id)), 1);

        // The folder's next list asks once more, in case the file was repaired.
        const int answers = counter.answers;
        strip->setThumbs(entries);
        QCOMPARE(requests.asked.value(int(broken->id)), 2);
        QTRY_VERIFY_WITH_TIMEOUT(counter.answers > answers, 30000);
        strip->layoutThumbs();
        strip->requestThumbs();
        QCOMPARE(requests.asked.value(int(broken->id)), 2);
    }
};

LUMO_HUD_TEST_MAIN(TestThumbsItemDb)
#include "tst_thumbsitemdb.moc"

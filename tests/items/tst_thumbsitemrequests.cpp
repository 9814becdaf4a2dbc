// The strip's thumbnail requests against a recorder: which cells a batch asks for and in which
// works, the buffers, the ahead range per scroll direction, the results applied to tracked
// cells, the quiet period after scrolling, and files that give no thumbnail.
#include "db/DbManager2.h"
#include "tests/support/HudTest.h"
#include "tests/support/StripStage.h"

#include <QSignalSpy>

using StripStage::Stage;

namespace {

QString ids(int first, int last)
{
    QStringList list;
    for (int id = first; id <= last; ++id)
        list << QString::number(id);
    return '[' + list.join(',') + ']';
}

QString request(const QString &list)
{
    return "request 0 " + list + " level 1 flags 48";
}

QString queue(const QString &list)
{
    return "queue 0 " + list + " level 1 flags 48";
}

// Thumbnail answers for the ids, each a solid thumbnail of 8 x 6 pixels.
DbEntryList thumbs(const QList<int> &idList, const QColor &colour = Qt::red)
{
    DbEntryList list;
    for (int id : idList)
        list.append(StripStage::thumbAnswer(id, StripStage::solidThumb(8, 6, colour), 80, 60));
    return list;
}

QList<int> range(int first, int last)
{
    QList<int> list;
    for (int id = first; id <= last; ++id)
        list << id;
    return list;
}

} // namespace

class TestThumbsItemRequests : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void firstListAsksForTheVisibleThenQueuesTheCellsAhead()
    {
        Stage stage(QSize(500, 34));
        QStringList names;
        for (int i = 0; i < 60; ++i)
            names << QStringLiteral("a.jpg");
        stage.strip->setThumbs(StripStage::entries(names));
        // Ten cells inside, thirty from the right edge to three widths beyond it.
        QCOMPARE(stage.requests.take(), QStringList({request(ids(1, 10)), queue(ids(11, 40))}));
    }

    void nothingWhileHidden()
    {
        Stage stage(QSize(500, 34));
        stage.strip->hide();
        stage.strip->setThumbs(StripStage::entries({"a.jpg", "b.jpg"}));
        QVERIFY(stage.requests.log.isEmpty());
        stage.strip->show();
        QCOMPARE(stage.requests.take(), QStringList{request(ids(1, 2))});
    }

    void nothingWithNothingInsideOrAhead()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        // Beyond the right edge, but more than three widths away.
        stage.strip->scroll = 2000;
        stage.strip->layoutThumbs();
        stage.strip->requestThumbs();
        QVERIFY(stage.requests.log.isEmpty());
    }

    void buffers_data()
    {
        QTest::addColumn<int>("cells");
        QTest::addColumn<int>("visible");
        QTest::addColumn<int>("ahead");
        QTest::newRow("a 500-wide strip of 50-wide cells") << 60 << 11 << 44;
        QTest::newRow("capped at the number of cells") << 20 << 11 << 20;
        QTest::newRow("fewer cells than fit") << 8 << 8 << 8;
    }
    void buffers()
    {
        QFETCH(int, cells);
        QFETCH(int, visible);
        QFETCH(int, ahead);
        Stage stage(QSize(500, 34));
        stage.fill(cells);
        QVERIFY(!stage.strip->buffersStale);
        QCOMPARE(stage.strip->visibleThumbs.size(), visible);
        QCOMPARE(stage.strip->aheadThumbs.size(), ahead);
    }

    void aheadRangeFollowsTheScrollDirection()
    {
        Stage stage(QSize(500, 34));
        stage.fill(60);
        stage.strip->scroll = -1500;
        // A rightward scroll: the cells still to come are on the left.
        stage.strip->setScroll(-1400);
        QVERIFY(!stage.strip->aheadRight);
        stage.strip->requestThumbs();
        // Inside: cells 28 to 37; ahead: right edges above -1000 and at most 0, cells 8 to 27.
        QCOMPARE(stage.requests.take(), QStringList({request(ids(29, 38)), queue(ids(9, 28))}));

        // A leftward scroll: ahead from the right edge on; nothing on the left.
        stage.strip->setScroll(-1450);
        QVERIFY(stage.strip->aheadRight);
        stage.strip->requestThumbs();
        QCOMPARE(stage.requests.take(), QStringList({request(ids(30, 39)), queue(ids(40, 60))}));
    }

    void animatedCellWithAnImageAsksOnlyForItsFrames()
    {
        Stage stage(QSize(500, 34));
        stage.fill({"a.jpg", "b.jpg", "c.gif"});
        StripStage::answer(stage.strip, 0, thumbs({1, 2, 3}));
        const Thumb *gif = stage.strip->cells.at(2);
        QVERIFY(!gif->image.isNull());
        QVERIFY(gif->rendered);
        QCOMPARE(gif->frameCount, 0);
        stage.strip->layoutThumbs();
        stage.strip->requestThumbs();
        QCOMPARE(stage.requests.take(), QStringList{"entries 1 [3] pages"});

        // The frame count re-renders the cell for its tab.
        const qint64 before = gif->cache.cacheKey();
        StripStage::answer(stage.strip, 1, {StripStage::pagesAnswer(3, 12)});
        QCOMPARE(gif->frameCount, 12);
        QVERIFY(gif->rendered);
        QVERIFY(gif->cache.cacheKey() != before);
        stage.strip->layoutThumbs();
        stage.strip->requestThumbs();
        QVERIFY(stage.requests.log.isEmpty());
    }

    void cellWithAnImageButNotRenderedIsRendered()
    {
        Stage stage(QSize(500, 34));
        stage.fill({"a.jpg", "b.jpg"});
        stage.strip->cells.at(0)->setImage(StripStage::solidThumb(8, 6));
        stage.strip->layoutThumbs();
        stage.strip->requestThumbs();
        QVERIFY(stage.strip->cells.at(0)->rendered);
        QCOMPARE(stage.requests.take(), QStringList{request("[2]")});
    }

    void answersApplyToTrackedCells()
    {
        Stage stage(QSize(500, 34));
        stage.fill({"a.jpg", "b.gif"});
        stage.strip->cells.at(1)->frameCount = 5;
        StripStage::answer(stage.strip, 0, thumbs({2}));
        const Thumb *cell = stage.strip->cells.at(1);
        QVERIFY(!cell->image.isNull());
        QVERIFY(cell->rendered);
        QCOMPARE(cell->imageWidth, 80);
        QCOMPARE(cell->imageHeight, 60);
        // A thumbnail answer without "pages" sets the frame count too.
        QCOMPARE(cell->frameCount, 0);
        QVERIFY(stage.strip->cells.at(0)->image.isNull());
    }

    void duplicateKeysApplyOnce()
    {
        Stage stage(QSize(500, 34));
        stage.fill({"a.jpg"});
        DbEntryList answer = thumbs({1}, Qt::red);
        answer.append(thumbs({1}, Qt::blue));
        StripStage::answer(stage.strip, 0, answer);
        const QImage shown = stage.strip->cells.at(0)->image.qimage();
        QCOMPARE(shown.pixelColor(0, 0), QColor(Qt::red));
    }

    void otherAnswersAndKeysAreIgnored()
    {
        Stage stage(QSize(500, 34));
        stage.fill({"a.jpg"});
        StripStage::answer(stage.strip, 0, thumbs({7}));
        StripStage::answer(stage.strip, 5, thumbs({1}));
        QCoreApplication::postEvent(stage.strip, new QueuedWorker::ResultEvent(QStringLiteral("text"), 0));
        QCoreApplication::sendPostedEvents(stage.strip, QueuedWorker::ResultEvent::eventType());
        QVERIFY(stage.strip->cells.at(0)->image.isNull());
    }

    void mirrorFollowsTheCurrentCellsImage()
    {
        Stage stage(QSize(500, 34));
        stage.fill({"a.jpg", "b.jpg"});
        stage.strip->selectIndex(1);
        StripStage::answer(stage.strip, 0, thumbs({2}));
        QCOMPARE(stage.strip->mirrorCell->image.bitmap(), stage.strip->cells.at(1)->image.bitmap());
        QCOMPARE(stage.strip->mirrorCell->cache.cacheKey(), stage.strip->cells.at(1)->cache.cacheKey());
    }

    void scrollStepDropsAnswersAndTheNextBatchComesOncePerQuietPeriod()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->setScroll(-10);
        // The answer of the batch before the step finds its cells no longer tracked.
        StripStage::answer(stage.strip, 0, thumbs(range(1, 10)));
        QVERIFY(stage.strip->cells.at(1)->image.isNull());
        QTest::qWait(100);
        stage.strip->setScroll(-20);
        QTest::qWait(100);
        stage.strip->setScroll(-30);
        QTest::qWait(150);
        QVERIFY2(stage.requests.log.isEmpty(), qPrintable(stage.requests.log.join('|')));
        QTRY_VERIFY(!stage.requests.log.isEmpty());
        QTest::qWait(300);
        // One batch, whose visible request cancels the outdated works first.
        QCOMPARE(stage.requests.take(), QStringList({request(ids(1, 11)), queue(ids(12, 20))}));
    }

    void unchangedScrollRestartsNothing()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        QSignalSpy scrolled(stage.strip, &ThumbsItem::scrollChanged);
        stage.strip->setScroll(0);
        QVERIFY(!stage.strip->requestTimer.isActive());
        QCOMPARE(scrolled.count(), 0);
    }

    void fileWithoutThumbnailIsAskedAgainOnlyAfterANewList()
    {
        Stage stage(QSize(500, 34));
        const DbEntryList list = StripStage::entries({"a.jpg", "broken.jpg", "c.jpg"});
        stage.strip->setThumbs(list);
        QCOMPARE(stage.requests.take(), QStringList{request(ids(1, 3))});
        DbEntryList answer = thumbs({1, 3});
        answer.append({{EntryKeys::key, 2}, {EntryKeys::thumb, QVariant()}, {EntryKeys::width, 0}});
        StripStage::answer(stage.strip, 0, answer);
        const Thumb *broken = stage.strip->cells.at(1);
        QVERIFY(broken->image.isNull());
        QVERIFY(broken->rendered);

        // Scroll pauses send nothing for it.
        stage.strip->layoutThumbs();
        stage.strip->requestThumbs();
        QVERIFY(stage.requests.log.isEmpty());

        // The folder's next list may bring it repaired.
        stage.strip->setThumbs(list);
        QCOMPARE(stage.requests.take(), QStringList{request("[2]")});
    }

    void destructionCancelsTheStripsWorks()
    {
        StripStage::RecordingRequests requests;
        {
            Stage stage(QSize(500, 34));
            stage.strip->thumbRequests = &requests;
            stage.strip->setThumbs(StripStage::entries({"a.jpg"}));
            requests.take();
        }
        QCOMPARE(requests.take(), QStringList{"cancel"});
    }
};

LUMO_HUD_TEST_MAIN(TestThumbsItemRequests)
#include "tst_thumbsitemrequests.moc"

// Thumbnail previews of the picture item while its image decodes: which levels it asks the
// cache for, when it settles for a scaled preview, and when the throbber is worth showing.
#include <QtTest/QtTest>

#include "app/QueuedWorker.h"
#include "db/DbEntryList.h"
#include "db/DbManager2.h"
#include "gl/ImageItemGL.h"
#include "gl/ThumbRequests.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <memory>

namespace {

const QString name = QStringLiteral("photo.jpg");
const QString path = QStringLiteral("/pictures/photo.jpg");

// Writes every request into a log, one line each.
class ScriptedCache : public ThumbRequests
{
public:
    void cancelRequests(QObject *) override { log << "cancel"; }
    void requestThumbs(QObject *, int userValue, const QVariantList &keys, int level, int flags) override
    {
        log << QStringLiteral("request %1 level %2 flags %3 %4")
                   .arg(userValue)
                   .arg(level)
                   .arg(flags, 0, 16)
                   .arg(keys.value(0).toString());
    }
    void queueThumbs(QObject *, int userValue, const QVariantList &keys, int level, int flags) override
    {
        log << QStringLiteral("queue %1 level %2 flags %3 %4")
                   .arg(userValue)
                   .arg(level)
                   .arg(flags, 0, 16)
                   .arg(keys.value(0).toString());
    }
    void requestScaledPreview(QObject *, int userValue, const QString &file, QSize size) override
    {
        log << QStringLiteral("scaled %1 %2x%3 %4")
                   .arg(userValue)
                   .arg(size.width())
                   .arg(size.height())
                   .arg(file);
    }

    QStringList log;
};

FImage solid(int w, int h)
{
    return FImage(makeBitmap(w, h, [](int, int) { return qRgb(250, 0, 0); }));
}

} // namespace

class TestImagePreview : public QObject
{
    Q_OBJECT

    std::unique_ptr<GLTestView> view;
    std::unique_ptr<ImageItemGL> item;
    ScriptedCache cache;
    bool preloaded = false;

    // The cache's answer to a level request: the image's size and the level's thumbnail, of
    // thumbWidth pixels (0: the cache holds none).
    void answer(int tag, QSize image, int level, int thumbWidth)
    {
        DbEntry entry;
        entry.insert("key", name);
        entry.insert("width", image.width());
        entry.insert("height", image.height());
        entry.insert("thLevel", level);
        const int thumbHeight = qMax(1, thumbWidth * image.height() / image.width());
        entry.insert("thumb", thumbWidth ? QVariant::fromValue(solid(thumbWidth, thumbHeight))
                                         : QVariant::fromValue(FImage()));
        QueuedWorker::ResultEvent e(QVariant::fromValue(DbEntryList{entry}), tag);
        QVERIFY(QCoreApplication::sendEvent(item.get(), &e));
    }
    void answerScaled(QSize size)
    {
        QueuedWorker::ResultEvent e(QVariant::fromValue(solid(size.width(), size.height())), 6);
        QVERIFY(QCoreApplication::sendEvent(item.get(), &e));
    }
    void startLoad(qreal scale)
    {
        item->setScale(scale);
        item->onLoadStarted(name);
    }
    QString request(int tag, int level)
    {
        return QStringLiteral("request %1 level %2 flags 14 %3").arg(tag).arg(level).arg(name);
    }
    QStringList takeLog()
    {
        const QStringList l = cache.log;
        cache.log.clear();
        return l;
    }

private slots:
    void initTestCase()
    {
        view.reset(new GLTestView(QSize(400, 300)));
        if (!view->start())
            QSKIP("no OpenGL 2.1 context");
    }

    void init()
    {
        view->makeCurrent();
        item.reset(new ImageItemGL);
        item->needsPreview = [this] { return !preloaded; };
        item->currentFilePath = [] { return path; };
        item->thumbRequests = &cache;
        view->graphicsScene->addItemGL(item.get());
        cache.log.clear();
        preloaded = false;
    }

    void cleanup()
    {
        view->graphicsScene->removeItemGL(item.get());
        item.reset();
    }

    void cleanupTestCase() { view.reset(); }

    void preloadedImageAsksOnlyToEnsureItsLevel()
    {
        preloaded = true;
        startLoad(0.25);
        QCOMPARE(takeLog(), QStringList{"cancel"});
        QCOMPARE(item->pendingEnsureLevel(), -1);
        // Display 1000 x 750 wants level 4; a quarter of 4000 is below 1024, so level 3.
        item->setImage(FImage(FreeImage_Allocate(4000, 3000, 8)));
        QCOMPARE(takeLog(), QStringList{"queue 5 level 3 flags 1a " + name});
        QCOMPARE(item->pendingEnsureLevel(), 0);
    }

    void levelsAskedInTurnThenAScaledPreview()
    {
        QSignalSpy throbber(item.get(), &ImageItemGL::needsThrobberChanged);
        const QSize image(6000, 4000);
        startLoad(0.2);
        QCOMPARE(takeLog(), (QStringList{"cancel", request(1, 1)}));
        for (int level = 1; level <= 4; ++level) {
            answer(level, image, level, 128 << (level - 1));
            QCOMPARE(item->size, image);
            QCOMPARE(item->previewImageTexture().size.width(), 128 << (level - 1));
            if (level < 4)
                QCOMPARE(takeLog(), QStringList{request(level + 1, level + 1)});
        }
        // 1024 is still narrower than the 1200-pixel display.
        QCOMPARE(takeLog(), QStringList{"scaled 6 1200x800 " + path});
        QVERIFY(!throbber.contains(QVariantList{true}));
    }

    void levelThatCoversTheDisplayEndsTheChain()
    {
        QSignalSpy throbber(item.get(), &ImageItemGL::needsThrobberChanged);
        const QSize image(6000, 4000);
        startLoad(0.125);
        for (int level = 1; level <= 4; ++level)
            answer(level, image, level, 128 << (level - 1));
        QCOMPARE(takeLog(),
                 (QStringList{"cancel", request(1, 1), request(2, 2), request(3, 3), request(4, 4)}));
        QCOMPARE(throbber.count(), 1);
        QCOMPARE(throbber.first(), QVariantList{true});
        QVERIFY(item->previewCoversView());
    }

    void smallImageStopsAtTheLevelAboveIt()
    {
        const QSize image(300, 200);
        startLoad(1.0);
        answer(1, image, 1, 128);
        answer(2, image, 2, 256);
        QCOMPARE(takeLog(), (QStringList{"cancel", request(1, 1), request(2, 2)}));
        QCOMPARE(item->previewImageTexture().size.width(), 256);
        QVERIFY(item->hasPreview());
        QVERIFY(!item->hasImage());

        // The preview is stretched over the image's size and sampled without mip levels.
        item->setPos(10, 10);
        const QImage frame = view->grabFrame();
        QCOMPARE(frame.pixel(12, 12), qRgb(250, 0, 0));
        QCOMPARE(frame.pixel(305, 205), qRgb(250, 0, 0));
        QCOMPARE(frame.pixel(312, 100), view->graphicsScene->bgOpts().bgcol.rgb());
        view->makeCurrent();
        glBindTexture(GL_TEXTURE_2D, item->previewImageTexture().id);
        GLint minFilter = 0;
        GLint magFilter = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        QCOMPARE(minFilter, GL_LINEAR);
        QCOMPARE(magFilter, GL_NEAREST);
    }

    void missingFirstLevelAsksForASmallScaledPreview()
    {
        startLoad(0.4);
        answer(1, QSize(2000, 1500), 1, 0);
        QCOMPARE(item->size, QSize(2000, 1500));
        // Display 800 x 600 wants level 4; a quarter of 2000 is below 1024 and 512.
        QCOMPARE(item->pendingEnsureLevel(), 2);
        QCOMPARE(takeLog(), (QStringList{"cancel", request(1, 1), "scaled 6 128x128 " + path}));
        QVERIFY(!item->hasPreview());

        // The level is ensured once the image is there.
        item->setImage(FImage(FreeImage_Allocate(2000, 1500, 8)));
        QCOMPARE(takeLog(), QStringList{"queue 5 level 2 flags 1a " + name});
    }

    void scaledPreviewThatReachesTheLevelCancelsTheEnsure()
    {
        QSignalSpy throbber(item.get(), &ImageItemGL::needsThrobberChanged);
        const QSize image(4000, 3000);
        startLoad(0.25);
        answer(1, image, 1, 128);
        answer(2, image, 2, 256);
        answer(3, image, 3, 512);
        answer(4, image, 4, 0);
        QCOMPARE(item->pendingEnsureLevel(), 3);
        QCOMPARE(takeLog(), (QStringList{"cancel", request(1, 1), request(2, 2), request(3, 3), request(4, 4),
                                         "scaled 6 1000x750 " + path}));
        QVERIFY(throbber.isEmpty());

        QTest::ignoreMessage(QtDebugMsg, "cancel _pendingEnsureLevel 512 1000");
        answerScaled(QSize(1000, 750));
        QCOMPARE(throbber.count(), 1);
        QCOMPARE(throbber.first(), QVariantList{true});
        QCOMPARE(item->pendingEnsureLevel(), 0);
        item->setImage(FImage(FreeImage_Allocate(4000, 3000, 8)));
        QVERIFY(takeLog().isEmpty());
    }

    void zoomingThePreviewTellsTheThrobber()
    {
        const QSize image(1000, 800);
        startLoad(0.25);
        answer(1, image, 1, 128);
        answer(2, image, 2, 256);
        QSignalSpy throbber(item.get(), &ImageItemGL::needsThrobberChanged);
        item->setScale(0.5);
        item->setScale(0.2);
        item->setScale(0.256);
        QCOMPARE(throbber.count(), 3);
        QCOMPARE(throbber.at(0), QVariantList{false});
        QCOMPARE(throbber.at(1), QVariantList{true});
        QCOMPARE(throbber.at(2), QVariantList{true});

        item->setImage(FImage(FreeImage_Allocate(1000, 800, 8)));
        throbber.clear();
        item->setScale(1.0);
        QVERIFY(throbber.isEmpty());
    }

    void emptyFileNameAsksNothing()
    {
        item->onLoadStarted(QString());
        QVERIFY(cache.log.isEmpty());
    }

    void answersOfTheEarlierLoadAreDropped()
    {
        startLoad(1.0);
        takeLog();
        DbEntry entry{
            {"width", 300}, {"height", 200}, {"thLevel", 1}, {"thumb", QVariant::fromValue(solid(128, 85))}};
        QCoreApplication::postEvent(
            item.get(), new QueuedWorker::ResultEvent(QVariant::fromValue(DbEntryList{entry}), 1));
        item->onLoadStarted(QStringLiteral("other.jpg"));
        QCoreApplication::processEvents();
        QVERIFY(!item->hasPreview());
        QCOMPARE(item->loadingFileName(), QStringLiteral("other.jpg"));
        QCOMPARE(takeLog(), (QStringList{"cancel", "request 1 level 1 flags 14 other.jpg"}));
    }

    void emptyAnswerChangesNothing()
    {
        startLoad(1.0);
        answer(1, QSize(300, 200), 1, 128);
        QTest::ignoreMessage(QtDebugMsg, "virtual bool ImageItemGL::event(QEvent*) entries empty");
        QueuedWorker::ResultEvent e(QVariant::fromValue(DbEntryList()), 2);
        QVERIFY(QCoreApplication::sendEvent(item.get(), &e));
        QVERIFY(item->hasPreview());
        QCOMPARE(item->previewImageTexture().size.width(), 128);
    }

    // The folder database holds no level of a fresh file: the item takes the size from the
    // entry and shows a scaled preview decoded from the file.
    void previewFromTheRealDatabase()
    {
        const QString folder = TestSupport::makeTempDir();
        const QString file = folder + "/big.jpg";
        FIBITMAP *picture = TestSupport::makeGradient(2000, 1500);
        QVERIFY(TestSupport::saveBitmap(picture, file));
        FreeImage_Unload(picture);

        DbManager2 manager(TestSupport::makeTempDir());
        QSignalSpy updated(&manager, &DbManager2::updated);
        manager.doChangeDir(folder);
        QVERIFY(updated.wait(30000));

        DbThumbRequests database(&manager);
        item->thumbRequests = &database;
        item->currentFilePath = [file] { return file; };
        item->setScale(0.25);
        item->onLoadStarted("big.jpg");
        QTRY_VERIFY_WITH_TIMEOUT(item->hasPreview(), 30000);
        QCOMPARE(item->size, QSize(2000, 1500));
        QVERIFY(item->previewImageTexture().size.width() >= 128);
        QVERIFY(!item->hasImage());
        database.cancelRequests(item.get());
        item->thumbRequests = nullptr;
    }

    void missingLevelAfterTheImageIsEnsured()
    {
        startLoad(1.0);
        item->setImage(FImage(FreeImage_Allocate(300, 200, 8)));
        takeLog();
        answer(1, QSize(300, 200), 1, 0);
        // Display 300 x 200 wants level 3, which is no use below 2048; level 2 is.
        QCOMPARE(takeLog(), QStringList{"queue 5 level 2 flags 1a " + name});
        QVERIFY(!item->hasPreview());
    }
};

QTEST_MAIN(TestImagePreview)
#include "tst_imagepreview.moc"

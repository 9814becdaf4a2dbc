#include "loading/ImageWorker.h"
#include "app/PixelBudget.h"
#include "tests/support/HeaderBombs.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QImageReader>
#include <QMutex>
#include <QSemaphore>
#include <QWaitCondition>
#include <QtTest/QtTest>

#include <memory>

namespace {

constexpr int Patience = 60000; // ms; decodes run slowly under the sanitizers

struct Got
{
    FImage img;
    bool isLast;
    bool wasCanceled;
};

// Records what one request's callbacks received.
struct Recorder
{
    QVector<Got> results;
    int started = 0;
    QVector<QPair<bool, int>> infos;
    bool busyAtResult = false;
    ImageWorker *worker = nullptr;

    ImageWorker::ResultFunc result()
    {
        return [this](const FImage &img, bool isLast, bool wasCanceled) {
            results.push_back({img, isLast, wasCanceled});
            if (worker)
                busyAtResult = worker->isBusy();
        };
    }
    ImageWorker::VoidFunc onStarted()
    {
        return [this] { ++started; };
    }
    ImageWorker::InfoFunc onInfo()
    {
        return [this](bool playable, int pages) { infos.push_back({playable, pages}); };
    }
    bool done() const { return !results.isEmpty() && results.last().isLast; }
    bool untouched() const { return results.isEmpty() && started == 0 && infos.isEmpty(); }
};

// Holds decodes at their start until the test lets them go.
struct Gate
{
    QSemaphore entered;
    QSemaphore release;
    QMutex mutex;
    QStringList paths;
    bool blocking = true;

    ImageWorker::DecodeHook hook()
    {
        return [this](const QString &path) {
            bool block;
            {
                QMutexLocker lock(&mutex);
                paths << path;
                block = blocking;
            }
            entered.release();
            if (block)
                release.acquire();
        };
    }
    QStringList seen()
    {
        QMutexLocker lock(&mutex);
        return paths;
    }
};

// A save that runs until the test finishes it.
class FakeSave : public ITask
{
public:
    void cancel() override {}
    bool isCanceled() const override { return false; }
    bool waitForFinished(int msecs) override
    {
        QMutexLocker lock(&mutex);
        ++waits;
        if (!finished)
            changed.wait(&mutex, ulong(msecs));
        return finished;
    }
    void finish()
    {
        QMutexLocker lock(&mutex);
        finished = true;
        changed.wakeAll();
    }
    int waitCount()
    {
        QMutexLocker lock(&mutex);
        return waits;
    }

private:
    QMutex mutex;
    QWaitCondition changed;
    bool finished = false;
    int waits = 0;
};

QString writeImage(const QString &name, int width, int height, int bpp = 24)
{
    return TestSupport::writeImage(TestSupport::makeTempDir(), name, width, height, bpp);
}

DWORD frameTime(const FImage &img)
{
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_ANIMATION, img.bitmap(), "FrameTime", &tag) || !tag)
        return DWORD(-1);
    return *static_cast<const DWORD *>(FreeImage_GetTagValue(tag));
}

} // namespace

class TestImageWorker : public QObject
{
    Q_OBJECT

    QString small; // a quick decode

private slots:
    void initTestCase()
    {
        small = writeImage(QStringLiteral("small.png"), 40, 30);
        QVERIFY(!small.isEmpty());
    }

    void loadsFile()
    {
        ImageWorker worker;
        Recorder rec;
        worker.requestLoad(small, rec.result(), false, ITaskWeak(), rec.onStarted(), rec.onInfo());
        QVERIFY(worker.isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        QCOMPARE(rec.results.size(), 1);
        QVERIFY(!rec.results[0].wasCanceled);
        QCOMPARE(rec.results[0].img.width(), 40u);
        QCOMPARE(rec.results[0].img.height(), 30u);
        QVERIFY(!rec.results[0].img.qimage().isNull());
        QCOMPARE(rec.started, 1);
        QCOMPARE(rec.infos, (QVector<QPair<bool, int>>{{false, 1}}));
        QVERIFY(!worker.isBusy());
        QCOMPARE(worker.decodeCount(), 1);
    }

    void supersededRequestIsDropped()
    {
        ImageWorker worker;
        Gate gate;
        worker.setDecodeHook(gate.hook());
        Recorder running, first, second;
        const QString other = writeImage(QStringLiteral("other.png"), 20, 10);

        // Keep the thread in a decode so that the next two requests both wait.
        worker.requestLoad(small, running.result(), false, ITaskWeak(), {}, {});
        QVERIFY(gate.entered.tryAcquire(1, Patience));
        worker.requestLoad(small, first.result(), false, ITaskWeak(), first.onStarted(), first.onInfo());
        worker.requestLoad(other, second.result(), false, ITaskWeak(), second.onStarted(), second.onInfo());
        {
            QMutexLocker lock(&gate.mutex);
            gate.blocking = false;
        }
        gate.release.release();

        QTRY_VERIFY_WITH_TIMEOUT(second.done(), Patience);
        QCOMPARE(running.results.size(), 1);
        QVERIFY(running.results[0].wasCanceled);
        QVERIFY(first.untouched());
        QCOMPARE(second.results.size(), 1);
        QVERIFY(!second.results[0].wasCanceled);
        QCOMPARE(second.results[0].img.width(), 20u);
        QCOMPARE(second.started, 1);
        QCOMPARE(worker.decodeCount(), 2);
        QCOMPARE(gate.seen(), (QStringList{small, other}));
        QVERIFY(!worker.isBusy());
    }

    void requestDuringDecodeCancelsIt()
    {
        LUMO_CORPUS_FILE(big, QStringLiteral("deb-lomiri-wallpapers-20.04/Infinite-Sea_by_Aury88.jpg"));
        ImageWorker worker;
        Gate gate;
        worker.setDecodeHook(gate.hook());
        Recorder old, fresh;
        old.worker = &worker;

        worker.requestLoad(big, old.result(), false, ITaskWeak(), {}, {});
        QVERIFY(gate.entered.tryAcquire(1, Patience));
        {
            QMutexLocker lock(&gate.mutex);
            gate.blocking = false;
        }
        worker.requestLoad(small, fresh.result(), false, ITaskWeak(), {}, {});
        gate.release.release();

        QTRY_VERIFY_WITH_TIMEOUT(fresh.done(), Patience);
        QCOMPARE(old.results.size(), 1);
        QVERIFY(old.results[0].isLast);
        QVERIFY(old.results[0].wasCanceled);
        QVERIFY(old.busyAtResult); // the new request keeps the worker busy
        QVERIFY(!fresh.results[0].wasCanceled);
        QCOMPARE(fresh.results[0].img.width(), 40u);
    }

    void preloadLimit_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("decoded");
        QTest::newRow("too wide") << QStringLiteral("wide.png") << 9000 << 100 << false;
        QTest::newRow("too high") << QStringLiteral("high.tif") << 4 << 8193 << false;
        QTest::newRow("at the limit") << QStringLiteral("limit.png") << 8192 << 4 << true;
        QTest::newRow("gif measured from its header") << QStringLiteral("small.gif") << 30 << 20 << true;
        // FreeImage has no header-only read for WBMP: the size is unknown, so it is not preloaded.
        QTest::newRow("no header-only read") << QStringLiteral("small.wbmp") << 30 << 20 << false;
    }

    void preloadLimit()
    {
        QFETCH(QString, name);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(bool, decoded);
        const int bpp = name.endsWith(QLatin1String(".wbmp"))  ? 1
                        : name.endsWith(QLatin1String(".gif")) ? 8
                                                               : 24;
        QString path;
        if (bpp == 24) {
            path = writeImage(name, width, height);
        } else {
            path = TestSupport::makeTempDir() + QLatin1Char('/') + name;
            FIBITMAP *dib = FreeImage_Allocate(width, height, bpp);
            QVERIFY(TestSupport::saveBitmap(dib, path));
            FreeImage_Unload(dib);
        }
        QVERIFY(!path.isEmpty());
        if (bpp == 1)
            QVERIFY(!FreeImage_FIFSupportsNoPixels(FIF_WBMP));

        ImageWorker worker;
        Recorder preload;
        worker.requestLoad(path, preload.result(), true, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(preload.done(), Patience);
        QCOMPARE(preload.results.size(), 1);
        QVERIFY(!preload.results[0].wasCanceled);
        QCOMPARE(preload.results[0].img.isNull(), !decoded);
        QCOMPARE(worker.decodeCount(), decoded ? 1 : 0);
        if (decoded)
            QCOMPARE(preload.results[0].img.width(), unsigned(width));

        // Loading it as the current image has no limit.
        Recorder current;
        worker.requestLoad(path, current.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(current.done(), Patience);
        QCOMPARE(current.results[0].img.width(), unsigned(width));
        QCOMPARE(current.results[0].img.height(), unsigned(height));
    }

    void corpusFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("bpp");
        QTest::addColumn<QSize>("size");

        QTest::newRow("jpeg turned by its orientation")
            << QStringLiteral("deb-golang-github-disintegration-imaging-dev/testdata/orientation_6.jpg")
            << int(FIT_BITMAP) << 24 << QSize(50, 70);
        QTest::newRow("ico with alpha") << QStringLiteral("deb-nsis-common/Icons/arrow-install.ico")
                                        << int(FIT_BITMAP) << 32 << QSize(16, 16);
        QTest::newRow("48-bit tiff") << QStringLiteral(
                                            "deb-golang-golang-x-image-dev/testdata/video-001-16bit.tiff")
                                     << int(FIT_RGB16) << 48 << QSize(150, 103);
        QTest::newRow("16-bit grey tiff")
            << QStringLiteral("deb-golang-golang-x-image-dev/testdata/video-001-gray-16bit.tiff")
            << int(FIT_UINT16) << 16 << QSize(150, 103);
        QTest::newRow("radiance hdr")
            << QStringLiteral("npm-three-envmap-helper/px.hdr") << int(FIT_RGBF) << 96 << QSize();
        QTest::newRow("paletted tiff made displayable")
            << QStringLiteral("deb-golang-golang-x-image-dev/testdata/video-001-paletted.tiff")
            << int(FIT_BITMAP) << -1 << QSize(150, 103);
    }

    void corpusFormats()
    {
        QFETCH(QString, file);
        QFETCH(int, type);
        QFETCH(int, bpp);
        QFETCH(QSize, size);
        LUMO_CORPUS_FILE(path, file);

        ImageWorker worker;
        Recorder rec;
        worker.requestLoad(path, rec.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        const FImage img = rec.results[0].img;
        QVERIFY(!img.isNull());
        QCOMPARE(int(FreeImage_GetImageType(img.bitmap())), type);
        if (bpp > 0)
            QCOMPARE(int(FreeImage_GetBPP(img.bitmap())), bpp);
        if (size.isValid())
            QCOMPARE(QSize(int(img.width()), int(img.height())), size);
        if (type == FIT_BITMAP)
            QVERIFY(!img.qimage().isNull());
    }

    void orientationMatchesUpright()
    {
        LUMO_CORPUS_FILE(
            turned,
            QStringLiteral("deb-golang-github-disintegration-imaging-dev/testdata/orientation_6.jpg"));
        LUMO_CORPUS_FILE(
            upright,
            QStringLiteral("deb-golang-github-disintegration-imaging-dev/testdata/orientation_0.jpg"));
        ImageWorker worker;
        Recorder a, b;
        worker.requestLoad(turned, a.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(a.done(), Patience);
        worker.requestLoad(upright, b.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(b.done(), Patience);
        const QImage x = a.results[0].img.qimage().convertToFormat(QImage::Format_RGB32);
        const QImage y = b.results[0].img.qimage().convertToFormat(QImage::Format_RGB32);
        QCOMPARE(x.size(), y.size());
        qint64 diff = 0;
        for (int row = 0; row < x.height(); ++row) {
            for (int col = 0; col < x.width(); ++col)
                diff += qAbs(qGray(x.pixel(col, row)) - qGray(y.pixel(col, row)));
        }
        QVERIFY2(diff / (x.width() * x.height()) < 16, qPrintable(QString::number(diff)));
    }

    void iconAlphaComesFromMask()
    {
        LUMO_CORPUS_FILE(path, QStringLiteral("deb-nsis-common/Icons/arrow-install.ico"));
        ImageWorker worker;
        Recorder rec;
        worker.requestLoad(path, rec.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        const QImage img = rec.results[0].img.qimage();
        int clear = 0, opaque = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const int alpha = qAlpha(img.pixel(x, y));
                clear += alpha == 0;
                opaque += alpha == 255;
            }
        }
        QVERIFY(clear > 0);
        QVERIFY(opaque > 0);
    }

    void hdrPreview_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("radiance") << QStringLiteral("npm-three-envmap-helper/px.hdr");
        QTest::newRow("openexr") << QStringLiteral("deb-blender-data/world/city.exr");
        QTest::newRow("48-bit tiff") << QStringLiteral(
            "deb-golang-golang-x-image-dev/testdata/video-001-16bit.tiff");
    }

    void hdrPreview()
    {
        QFETCH(QString, file);
        LUMO_CORPUS_FILE(path, file);
        ImageWorker worker;
        Recorder load, preview;
        worker.requestLoad(path, load.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(load.done(), Patience);
        const FImage source = load.results[0].img;
        QVERIFY(!source.isNull());
        QVERIFY(FreeImage_GetImageType(source.bitmap()) != FIT_BITMAP);

        worker.requestHdrPreview(source, preview.result());
        QTRY_VERIFY_WITH_TIMEOUT(preview.done(), Patience);
        const FImage img = preview.results[0].img;
        QVERIFY(!preview.results[0].wasCanceled);
        QCOMPARE(int(FreeImage_GetImageType(img.bitmap())), int(FIT_BITMAP));
        QCOMPARE(img.width(), source.width());
        QCOMPARE(img.height(), source.height());
        QVERIFY(!img.qimage().isNull());
    }

    void allFrames_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QVector<int>>("delays");
        QTest::newRow("three frames")
            << QStringLiteral("npm-gifwrap/threeFrameMonoTrans.gif") << QVector<int>{250, 250, 250};
        QTest::newRow("increasing delays")
            << QStringLiteral("npm-gifwrap/countIncreasingDelay.gif") << QVector<int>{250, 500, 750, 1000};
        QTest::newRow("single frame")
            << QStringLiteral("npm-gifwrap/singleFrameMultiOpaque.gif") << QVector<int>{-1};
    }

    void allFrames()
    {
        QFETCH(QString, file);
        QFETCH(QVector<int>, delays);
        LUMO_CORPUS_FILE(path, file);
        const QSize size = QImageReader(path, "gif").size();

        ImageWorker worker;
        Recorder info, rec;
        worker.requestLoad(path, info.result(), false, ITaskWeak(), {}, info.onInfo());
        QTRY_VERIFY_WITH_TIMEOUT(info.done(), Patience);
        QCOMPARE(info.infos, (QVector<QPair<bool, int>>{{delays.size() > 1, delays.size()}}));

        worker.requestAllFrames(path, rec.result(), rec.onStarted());
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        QCOMPARE(rec.started, 1);
        QCOMPARE(rec.results.size(), delays.size());
        for (int i = 0; i < delays.size(); ++i) {
            const Got &got = rec.results[i];
            QCOMPARE(got.isLast, i == delays.size() - 1);
            QVERIFY(!got.wasCanceled);
            QCOMPARE(QSize(int(got.img.width()), int(got.img.height())), size);
            QCOMPARE(int(FreeImage_GetBPP(got.img.bitmap())), 32);
            if (delays[i] >= 0)
                QCOMPARE(int(frameTime(got.img)), delays[i]);
        }
        // Each frame is its own bitmap.
        if (delays.size() > 1)
            QVERIFY(rec.results[0].img.bitmap() != rec.results[1].img.bitmap());
    }

    void allFramesOfNonGif()
    {
        ImageWorker worker;
        QStringList messages;
        worker.messageFunc = [&](const QString &m) { messages << m; };
        Recorder rec;
        worker.requestAllFrames(small, rec.result(), {});
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        QCOMPARE(rec.results.size(), 1);
        QVERIFY(rec.results[0].img.isNull());
        QVERIFY(!rec.results[0].wasCanceled);
        QCOMPARE(messages.size(), 1);
        QVERIFY(!messages[0].isEmpty());
    }

    void allFramesCanceled()
    {
        LUMO_CORPUS_FILE(path, QStringLiteral("npm-gifwrap/countIncreasingDelay.gif"));
        ImageWorker worker;
        Gate gate;
        worker.setDecodeHook(gate.hook());
        Recorder rec;
        worker.requestAllFrames(path, rec.result(), {});
        QVERIFY(gate.entered.tryAcquire(1, Patience));
        worker.abortCurrent();
        QVERIFY(worker.isAborted());
        gate.release.release();
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        QCOMPARE(rec.results.size(), 1);
        QVERIFY(rec.results[0].isLast);
        QVERIFY(rec.results[0].wasCanceled);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("decodes");
        const QString dir = TestSupport::makeTempDir();
        QFile junk(dir + QStringLiteral("/notes.xyz"));
        junk.open(QIODevice::WriteOnly);
        junk.write("these are not the pixels you are looking for\n");
        junk.close();
        QTest::newRow("unknown format")
            << junk.fileName() << QStringLiteral("ImageWorker::_load: Unknown file format") << 0;
        QTest::newRow("empty path") << QString() << QStringLiteral("ImageWorker::_load: Unknown file format")
                                    << 0;
        QTest::newRow("missing file")
            << dir + QStringLiteral("/missing.jpg") << QStringLiteral("Failed to open.\n") << 1;
    }

    void failures()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        QFETCH(int, decodes);
        ImageWorker worker;
        QStringList messages;
        worker.messageFunc = [&](const QString &m) { messages << m; };
        Recorder rec;
        worker.requestLoad(path, rec.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        QVERIFY(rec.results[0].img.isNull());
        QVERIFY(!rec.results[0].wasCanceled);
        QCOMPARE(messages, QStringList{message});
        QCOMPARE(worker.decodeCount(), decodes);
    }

    void headerBombIsRefusedWithTheModelsMessage_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("message");
        const QString dir = TestSupport::makeTempDir();
        for (const HeaderBombs::Bomb &bomb : HeaderBombs::all()) {
            const QString path = HeaderBombs::write(dir, bomb);
            QTest::newRow(bomb.name) << path << HeaderBombs::refusal(path, bomb) + QLatin1Char('\n');
        }
    }

    void headerBombIsRefusedWithTheModelsMessage()
    {
        QFETCH(QString, path);
        QFETCH(QString, message);
        PixelBudget::setBytes(64 * 1024 * 1024);
        ImageWorker worker;
        QStringList messages;
        worker.messageFunc = [&](const QString &m) { messages << m; };
        Recorder rec;
        worker.requestLoad(path, rec.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        PixelBudget::setBytes(0);
        QVERIFY(rec.results[0].img.isNull());
        QCOMPARE(messages, QStringList{message});
    }

    void corruptFileExplainsItself()
    {
        LUMO_CORPUS_FILE(path, QStringLiteral("deb-golang-1.19-src/png/testdata/invalid-trunc.png"));
        ImageWorker worker;
        QStringList messages;
        worker.messageFunc = [&](const QString &m) { messages << m; };
        Recorder rec;
        worker.requestLoad(path, rec.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        QVERIFY(rec.results[0].img.isNull());
        QVERIFY(!rec.results[0].wasCanceled);
        QVERIFY(!messages.isEmpty());
        for (const QString &m : messages)
            QVERIFY2(m.size() > 1 && m.endsWith(QLatin1Char('\n')), qPrintable(m));
    }

    // The reader fills the rows past the cut with grey: the picture is shown and the model told.
    void truncatedJpegShowsWhatDecoded()
    {
        const QString dir = TestSupport::makeTempDir();
        FIBITMAP *gradient = TestSupport::makeGradient(320, 240, 24);
        QVERIFY(TestSupport::saveBitmap(gradient, dir + "/whole.jpg"));
        FreeImage_Unload(gradient);
        QFile whole(dir + "/whole.jpg");
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile cut(dir + "/cut.jpg");
        QVERIFY(cut.open(QIODevice::WriteOnly));
        cut.write(bytes.left(bytes.size() * 99 / 100));
        cut.close();
        ImageWorker worker;
        QStringList messages;
        worker.messageFunc = [&](const QString &m) { messages << m; };
        Recorder rec;
        worker.requestLoad(cut.fileName(), rec.result(), false, ITaskWeak(), {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(rec.done(), Patience);
        QVERIFY(!rec.results[0].img.isNull());
        QCOMPARE(rec.results[0].img.width(), 320u);
        QCOMPARE(rec.results[0].img.height(), 240u);
        QVERIFY2(messages.contains("The file is truncated: cut.jpg\n"), qPrintable(messages.join('|')));
    }

    void waitsForSaveAndStaysCancelable()
    {
        ImageWorker worker;
        auto save = std::make_shared<FakeSave>();
        Recorder canceled;
        worker.requestLoad(small, canceled.result(), false, save, {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(save->waitCount() >= 1, Patience);
        worker.abortCurrent();
        QTRY_VERIFY_WITH_TIMEOUT(canceled.done(), Patience);
        QVERIFY(canceled.results[0].wasCanceled);
        QVERIFY(canceled.results[0].img.isNull());
        QCOMPARE(worker.decodeCount(), 0);

        // Once the save is done the file is decoded.
        Recorder loaded;
        worker.requestLoad(small, loaded.result(), false, save, {}, {});
        QTRY_VERIFY_WITH_TIMEOUT(save->waitCount() >= 2, Patience);
        save->finish();
        QTRY_VERIFY_WITH_TIMEOUT(loaded.done(), Patience);
        QVERIFY(!loaded.results[0].wasCanceled);
        QCOMPARE(loaded.results[0].img.width(), 40u);
    }

    void destroyMidDecodeJoins()
    {
        LUMO_CORPUS_FILE(big, QStringLiteral("deb-lomiri-wallpapers-20.04/Infinite-Sea_by_Aury88.jpg"));
        auto *worker = new ImageWorker;
        Gate gate;
        gate.blocking = false;
        worker->setDecodeHook(gate.hook());
        Recorder rec;
        worker->requestLoad(big, rec.result(), false, ITaskWeak(), {}, {});
        QVERIFY(gate.entered.tryAcquire(1, Patience));
        QThread::msleep(100); // let FreeImage get into the file
        delete worker;        // stops the decode and joins the thread
        QCoreApplication::processEvents();
        QVERIFY(rec.results.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestImageWorker)
#include "tst_imageworker.moc"

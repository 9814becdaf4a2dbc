// The player fed by the real image model: all frames of a written GIF and of a corpus GIF arrive
// in order, and playing forwards and backwards keeps each frame's time on real timers.
#include "db/DbManager2.h"
#include "loading/ImageProvider.h"
#include "movie/SimpleMovie.h"
#include "tests/support/ModelPlayer.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down

void setTag(FIBITMAP *dib, const char *key, FREE_IMAGE_MDTYPE type, const void *value, int length)
{
    FITAG *tag = FreeImage_CreateTag();
    FreeImage_SetTagKey(tag, key);
    FreeImage_SetTagType(tag, type);
    FreeImage_SetTagCount(tag, 1);
    FreeImage_SetTagLength(tag, DWORD(length));
    FreeImage_SetTagValue(tag, value);
    FreeImage_SetMetadata(FIMD_ANIMATION, dib, key, tag);
    FreeImage_DeleteTag(tag);
}

// Three frames of 40, 100 and 250 ms; the second covers only part of the picture.
bool writeTimedGif(const QString &path)
{
    struct Page
    {
        int width, height, left, top, delay;
    };
    const Page pages[] = {{40, 30, 0, 0, 40}, {20, 10, 5, 8, 100}, {40, 30, 0, 0, 250}};
    FIMULTIBITMAP *gif =
        FreeImage_OpenMultiBitmap(FIF_GIF, QFile::encodeName(path).constData(), TRUE, FALSE, TRUE);
    if (!gif)
        return false;
    for (const Page &page : pages) {
        FIBITMAP *rgb = TestSupport::makeGradient(page.width, page.height, 24);
        FIBITMAP *indexed = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
        const qint32 delay = page.delay;
        const WORD left = WORD(page.left), top = WORD(page.top);
        setTag(indexed, "FrameTime", FIDT_LONG, &delay, 4);
        setTag(indexed, "FrameLeft", FIDT_SHORT, &left, 2);
        setTag(indexed, "FrameTop", FIDT_SHORT, &top, 2);
        FreeImage_AppendPage(gif, indexed);
        FreeImage_Unload(indexed);
        FreeImage_Unload(rgb);
    }
    return FreeImage_CloseMultiBitmap(gif, 0);
}

// "FrameTime" of a frame as the player reads it.
int delayOf(const FImage &frame)
{
    FITAG *tag = nullptr;
    if (!FreeImage_GetMetadata(FIMD_ANIMATION, frame.bitmap(), "FrameTime", &tag) || !tag)
        return 100;
    qint32 value = 0;
    memcpy(&value, FreeImage_GetTagValue(tag), sizeof value);
    return value == -1 ? 100 : value;
}

// The model and the player wired as the main window wires them.
struct Stage
{
    std::unique_ptr<ImageProvider> provider{new ImageProvider};
    SimpleMovie movie;
    QList<QPair<qint64, int>> shown; // ns since the play, index
    QElapsedTimer clock;

    Stage()
    {
        ModelPlayer::connect(provider.get(), &movie);
        QObject::connect(&movie, &SimpleMovie::currentFrameIndexChanged, [this](int index) {
            shown.append({clock.nsecsElapsed(), index});
        });
    }

    // Opens the file and waits until the image model has shown it: an all-frames load asked
    // for while the image itself loads does not start.
    bool open(const QString &path) { return ModelPlayer::open(provider.get(), path, Patience); }

    // Plays from the first frame of the direction until `ticks` frames have followed.
    bool play(int ticks)
    {
        shown.clear();
        clock.start();
        movie.play();
        if (shown.isEmpty() || shown.first().second != movie.currentFrame())
            shown.prepend({0, movie.currentFrame()});
        // An event loop of its own: QTest::qWaitFor sleeps between its rounds and so delays ticks.
        QEventLoop loop;
        QTimer::singleShot(Patience, &loop, &QEventLoop::quit);
        QObject::connect(&movie, &SimpleMovie::currentFrameIndexChanged, &loop, [&] {
            if (shown.size() > ticks)
                loop.quit();
        });
        if (shown.size() <= ticks)
            loop.exec();
        movie.pause();
        return shown.size() > ticks;
    }

    QList<int> indices() const
    {
        QList<int> out;
        for (const auto &entry : shown)
            out << entry.second;
        return out;
    }
};

} // namespace

class TestSimpleMovieModel : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }
    void writtenGifLoadsInOrder();
    void playsForwardsAndBackwards_data();
    void playsForwardsAndBackwards();
    void corpusGifKeepsItsDelays();
};

void TestSimpleMovieModel::writtenGifLoadsInOrder()
{
    const QString path = QDir(TestSupport::makeTempDir()).filePath("anim.gif");
    QVERIFY(writeTimedGif(path));
    Stage stage;
    QVERIFY(stage.open(path));
    QCOMPARE(stage.movie.framesCount(), 3u);
    QSignalSpy readyCounts(&stage.movie, &SimpleMovie::framesReadyChanged);
    QSignalSpy ready(&stage.movie, &SimpleMovie::isReadyChanged);
    stage.movie.requestFrames(false);
    QTRY_VERIFY_WITH_TIMEOUT(stage.movie.isReady(), Patience);
    QCOMPARE(readyCounts.count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(readyCounts.at(i).at(0).toUInt(), uint(i + 1));
    int readyTrue = 0;
    for (const QList<QVariant> &args : ready)
        readyTrue += args.at(0).toBool() ? 1 : 0;
    QCOMPARE(readyTrue, 1);
    // In file order: the labels add up the written delays.
    QCOMPARE(stage.movie.frameLabel(0), QStringLiteral("00:00.000"));
    QCOMPARE(stage.movie.frameLabel(1), QStringLiteral("00:00.040"));
    QCOMPARE(stage.movie.frameLabel(2), QStringLiteral("00:00.140"));
    // Every frame comes as a whole 32-bit picture, the partial one too.
    for (int i = 0; i < 3; ++i) {
        const FImage frame = stage.movie.frameImage(i);
        QCOMPARE(FreeImage_GetBPP(frame.bitmap()), 32u);
        QCOMPARE(frame.width(), 40u);
        QCOMPARE(frame.height(), 30u);
    }
    QCOMPARE(stage.movie.state(), SimpleMovie::Stopped);
}

void TestSimpleMovieModel::playsForwardsAndBackwards_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::addColumn<uint>("speed");
    QTest::newRow("forwards at natural speed") << false << 100u;
    QTest::newRow("backwards at double speed") << true << 200u;
    QTest::newRow("forwards in slow motion") << false << 25u;
}

void TestSimpleMovieModel::playsForwardsAndBackwards()
{
    QFETCH(bool, backwards);
    QFETCH(uint, speed);
    const QString path = QDir(TestSupport::makeTempDir()).filePath("anim.gif");
    QVERIFY(writeTimedGif(path));
    Stage stage;
    QVERIFY(stage.open(path));
    stage.movie.setBackwards(backwards);
    stage.movie.setSpeed(speed);
    QSignalSpy asked(&stage.movie, &SimpleMovie::needNewFrames);
    stage.movie.play();
    QCOMPARE(asked.count(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(stage.movie.state() == SimpleMovie::Playing, Patience);
    stage.movie.stop();

    const int loops = speed == 25 ? 2 : 10;
    QVERIFY(stage.play(3 * loops));
    const QList<int> order = backwards ? QList<int>{2, 1, 0} : QList<int>{0, 1, 2};
    const QList<int> got = stage.indices();
    for (int i = 0; i <= 3 * loops; ++i)
        QCOMPARE(got.at(i), order.at(i % 3));

#ifdef LUMO_SANITIZED
    QSKIP("frame times are checked in the plain build only");
#endif
    const int delays[] = {40, 100, 250};
    QVector<double> errors;
    for (int i = 1; i <= 3 * loops; ++i) {
        const double interval = (stage.shown.at(i).first - stage.shown.at(i - 1).first) / 1e6;
        errors << qAbs(interval - SimpleMovie::frameInterval(delays[stage.shown.at(i - 1).second], speed));
    }
    std::sort(errors.begin(), errors.end());
    QVERIFY2(errors.at(errors.size() / 2) <= 2.0, qPrintable(QString::number(errors.at(errors.size() / 2))));
    const double total = stage.shown.at(3 * loops).first / 1e6;
    const double expected = loops * SimpleMovie::frameInterval(390, speed);
    QVERIFY2(qAbs(total - expected) <= expected / 100,
             qPrintable(QStringLiteral("%1 ms for %2 ms").arg(total).arg(expected)));
}

void TestSimpleMovieModel::corpusGifKeepsItsDelays()
{
    LUMO_CORPUS_FILE(path, "npm-gifwrap/countIncreasingDelay.gif");
    Stage stage;
    QVERIFY(stage.open(path));
    const uint count = stage.movie.framesCount();
    QVERIFY(count > 1);
    QSignalSpy readyCounts(&stage.movie, &SimpleMovie::framesReadyChanged);
    stage.movie.requestFrames(false);
    QTRY_VERIFY_WITH_TIMEOUT(stage.movie.isReady(), Patience);
    QCOMPARE(uint(readyCounts.count()), count);
    QVector<int> delays;
    for (uint i = 0; i < count; ++i)
        delays << delayOf(stage.movie.frameImage(int(i)));
    // Increasing delays: the labels come in file order.
    for (uint i = 1; i < count; ++i)
        QVERIFY(delays.at(int(i)) >= delays.at(int(i) - 1));

    stage.movie.setSpeed(200);
    QVERIFY(stage.play(int(count)));
    const QList<int> got = stage.indices();
    for (uint i = 0; i <= count; ++i)
        QCOMPARE(got.at(int(i)), int(i % count));
#ifdef LUMO_SANITIZED
    QSKIP("frame times are checked in the plain build only");
#endif
    QVector<double> errors;
    for (uint i = 1; i <= count; ++i) {
        const double interval = (stage.shown.at(int(i)).first - stage.shown.at(int(i) - 1).first) / 1e6;
        errors << qAbs(interval -
                       SimpleMovie::frameInterval(delays.at(stage.shown.at(int(i) - 1).second), 200));
    }
    std::sort(errors.begin(), errors.end());
    QVERIFY2(errors.at(errors.size() / 2) <= 2.0, qPrintable(QString::number(errors.at(errors.size() / 2))));
}

QTEST_MAIN(TestSimpleMovieModel)
#include "tst_simplemoviemodel.moc"

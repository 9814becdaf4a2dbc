// The player with frames fed directly: delays and labels, the frame-add protocol, the states,
// stepping and jumps, refused indices, the timer's intervals and the thumbnails.
#include "movie/SimpleMovie.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <climits>

namespace {

constexpr int NoTag = INT_MIN;

// A w x h 24-bit frame with "FrameTime" = delay (no tag for NoTag).
FImage makeFrame(int delay, int w = 8, int h = 6)
{
    FIBITMAP *dib = TestSupport::makeGradient(w, h, 24);
    if (delay != NoTag)
        TestSupport::setFrameTime(dib, delay);
    return FImage(dib);
}

// Announces, adds and finishes frames of these delays.
void feed(SimpleMovie &movie, const QVector<int> &delays, bool ok = true)
{
    movie.setFramesCount(uint(delays.size()));
    movie.startAddFrames();
    for (int delay : delays)
        movie.addFrame(makeFrame(delay));
    movie.finishAddFrames(ok);
}

QList<int> ints(const QSignalSpy &spy)
{
    QList<int> out;
    for (const QList<QVariant> &args : spy)
        out << args.at(0).toInt();
    return out;
}

} // namespace

class TestSimpleMovie : public QObject
{
    Q_OBJECT

private slots:
    void labels();
    void delays_data();
    void delays();
    void intervals_data();
    void intervals();
    void framesReadyCounts();
    void addFrameOutsideTheLoadIgnored();
    void unchangedCountStillStartsANewMovie();
    void twoPlaysAskForFramesOnce();
    void framesArrivingWhilePlayWaits();
    void finishInWaitingPausedStops();
    void failedLoadStops();
    void canceledLoadKeepsWaiting();
    void stopDuringLoadKeepsFramesInOrder();
    void playOnLastFrameStartsOver_data();
    void playOnLastFrameStartsOver();
    void stepForwardWrapsAndPauses();
    void stepBackAgainstTheDirection();
    void goToFirstFrameOnFrameZeroKeepsPlaying();
    void goToLastFramePauses();
    void setCurrentFrameIndexWhilePlaying();
    void stopResetsToFrameZero();
    void refusedIndices();
    void zeroSpeedRefused();
    void thumbnails_data();
    void thumbnails();
    void clearReleasesFrames();
};

void TestSimpleMovie::labels()
{
    SimpleMovie movie;
    feed(movie, {100, 100, 250, 100});
    QCOMPARE(movie.frameLabel(0), QStringLiteral("00:00.000"));
    QCOMPARE(movie.frameLabel(1), QStringLiteral("00:00.100"));
    QCOMPARE(movie.frameLabel(2), QStringLiteral("00:00.200"));
    QCOMPARE(movie.frameLabel(3), QStringLiteral("00:00.450"));
}

void TestSimpleMovie::delays_data()
{
    QTest::addColumn<int>("tag");
    QTest::addColumn<QString>("nextLabel");
    QTest::newRow("a frame without the tag lasts 100 ms") << NoTag << "00:00.100";
    QTest::newRow("the value -1 lasts 100 ms") << -1 << "00:00.100";
    QTest::newRow("the value 0 lasts 0 ms") << 0 << "00:00.000";
    QTest::newRow("other values count as they are") << 1234 << "00:01.234";
}

// The second frame's label is where the first frame's delay ends.
void TestSimpleMovie::delays()
{
    QFETCH(int, tag);
    QFETCH(QString, nextLabel);
    SimpleMovie movie;
    movie.setFramesCount(2);
    movie.startAddFrames();
    movie.addFrame(makeFrame(tag));
    movie.addFrame(makeFrame(100));
    movie.finishAddFrames(true);
    QCOMPARE(movie.frameLabel(1), nextLabel);
}

void TestSimpleMovie::intervals_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<uint>("speed");
    QTest::addColumn<int>("interval");
    QTest::newRow("100 ms at 25 % stays 400 ms") << 100 << 25u << 400;
    QTest::newRow("100 ms at 200 % stays 50 ms") << 100 << 200u << 50;
    QTest::newRow("100 ms at 100 %") << 100 << 100u << 100;
    QTest::newRow("a 0 ms frame gives the next tick at once") << 0 << 100u << 0;
    QTest::newRow("the division truncates") << 45 << 200u << 22;
    QTest::newRow("a negative delay waits for nothing") << -50 << 100u << 0;
    QTest::newRow("a huge delay stays within a timer's range") << INT_MAX << 25u << INT_MAX;
}

void TestSimpleMovie::intervals()
{
    QFETCH(int, delay);
    QFETCH(uint, speed);
    QFETCH(int, interval);
    QCOMPARE(SimpleMovie::frameInterval(delay, speed), interval);
}

void TestSimpleMovie::framesReadyCounts()
{
    SimpleMovie movie;
    QCOMPARE(movie.framesReady(), 0u);
    movie.setFramesCount(3);
    movie.startAddFrames();
    QSignalSpy readyCounts(&movie, &SimpleMovie::framesReadyChanged);
    movie.addFrame(makeFrame(10));
    movie.addFrame(makeFrame(10));
    QCOMPARE(movie.framesReady(), 2u);
    movie.addFrame(makeFrame(10));
    movie.finishAddFrames(true);
    QCOMPARE(movie.framesReady(), 3u);
    QCOMPARE(ints(readyCounts), QList<int>({1, 2, 3}));
}

void TestSimpleMovie::addFrameOutsideTheLoadIgnored()
{
    SimpleMovie movie;
    movie.setFramesCount(2);
    QSignalSpy readyCounts(&movie, &SimpleMovie::framesReadyChanged);
    movie.addFrame(makeFrame(10)); // before the start
    QCOMPARE(readyCounts.count(), 0);
    movie.startAddFrames();
    for (int i = 0; i < 4; ++i)
        movie.addFrame(makeFrame(10 * (i + 1)));
    QCOMPARE(ints(readyCounts), QList<int>({1, 2}));
    movie.finishAddFrames(true);
    QVERIFY(movie.isReady());
    QVERIFY(movie.frameImage(2).isNull());
    QCOMPARE(movie.frameLabel(1), QStringLiteral("00:00.010"));
}

void TestSimpleMovie::unchangedCountStillStartsANewMovie()
{
    SimpleMovie movie;
    feed(movie, {10, 10, 10});
    movie.setBackwards(true);
    QSignalSpy newMovie(&movie, &SimpleMovie::newMovie);
    QSignalSpy backwards(&movie, &SimpleMovie::isBackwardsChanged);
    QSignalSpy counts(&movie, &SimpleMovie::framesCountChanged);
    movie.setFramesCount(3);
    QCOMPARE(newMovie.count(), 1);
    QCOMPARE(backwards.count(), 1);
    QCOMPARE(backwards.at(0).at(0).toBool(), false);
    QVERIFY(!movie.isBackwards());
    QCOMPARE(counts.count(), 0);
}

void TestSimpleMovie::twoPlaysAskForFramesOnce()
{
    SimpleMovie movie;
    movie.setFramesCount(3);
    QSignalSpy asked(&movie, &SimpleMovie::needNewFrames);
    QSignalSpy playing(&movie, &SimpleMovie::isPlayingChanged);
    movie.play();
    movie.play();
    QCOMPARE(asked.count(), 1);
    QCOMPARE(movie.state(), SimpleMovie::WaitingToPlay);
    QCOMPARE(playing.count(), 1);
    QVERIFY(movie.isPlaying());
}

void TestSimpleMovie::framesArrivingWhilePlayWaits()
{
    SimpleMovie movie;
    movie.setFramesCount(2);
    movie.play();
    QSignalSpy shown(&movie, &SimpleMovie::currentFrameChanged);
    movie.startAddFrames();
    movie.addFrame(makeFrame(20));
    movie.addFrame(makeFrame(20));
    QCOMPARE(shown.count(), 0);
    movie.finishAddFrames(true);
    QCOMPARE(movie.state(), SimpleMovie::Playing);
    QCOMPARE(movie.currentFrame(), 0);
    QCOMPARE(shown.count(), 1);
}

void TestSimpleMovie::finishInWaitingPausedStops()
{
    SimpleMovie movie;
    movie.setFramesCount(2);
    movie.requestFrames(false);
    QCOMPARE(movie.state(), SimpleMovie::WaitingPaused);
    QVERIFY(!movie.isPlaying());
    QSignalSpy stopped(&movie, &SimpleMovie::stopped);
    QSignalSpy ready(&movie, &SimpleMovie::isReadyChanged);
    movie.startAddFrames();
    movie.addFrame(makeFrame(10));
    movie.addFrame(makeFrame(10));
    movie.finishAddFrames(true);
    QCOMPARE(movie.state(), SimpleMovie::Stopped);
    QCOMPARE(movie.currentFrame(), 0);
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(ready.count(), 2);
    QCOMPARE(ready.at(1).at(0).toBool(), true);
}

void TestSimpleMovie::failedLoadStops()
{
    SimpleMovie movie;
    movie.setFramesCount(2);
    movie.play();
    QSignalSpy stopped(&movie, &SimpleMovie::stopped);
    movie.startAddFrames();
    movie.addFrame(makeFrame(10));
    movie.finishAddFrames(false);
    QCOMPARE(movie.state(), SimpleMovie::Stopped);
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!movie.isReady());
    // The next play asks again.
    QSignalSpy asked(&movie, &SimpleMovie::needNewFrames);
    movie.play();
    QCOMPARE(asked.count(), 1);
}

void TestSimpleMovie::canceledLoadKeepsWaiting()
{
    SimpleMovie movie;
    movie.setFramesCount(2);
    movie.play();
    movie.startAddFrames();
    movie.addFrame(makeFrame(10));
    movie.cancelAddFrames();
    QCOMPARE(movie.state(), SimpleMovie::WaitingToPlay);
    QVERIFY(!movie.isReady());
    QCOMPARE(movie.framesReady(), 1u);
    QSignalSpy asked(&movie, &SimpleMovie::needNewFrames);
    movie.play();
    QCOMPARE(asked.count(), 0);
}

// A stop while frames arrive must not put the later frames into the first slots.
void TestSimpleMovie::stopDuringLoadKeepsFramesInOrder()
{
    SimpleMovie movie;
    movie.setFramesCount(3);
    movie.play();
    movie.startAddFrames();
    const FImage first = makeFrame(10);
    movie.addFrame(first);
    movie.addFrame(makeFrame(20));
    movie.stop();
    QCOMPARE(movie.state(), SimpleMovie::Stopped);
    const FImage third = makeFrame(30);
    movie.addFrame(third);
    movie.finishAddFrames(true);
    QVERIFY(movie.isReady());
    QCOMPARE(movie.frameImage(0).bitmap(), first.bitmap());
    QCOMPARE(movie.frameImage(2).bitmap(), third.bitmap());
    QCOMPARE(movie.frameLabel(2), QStringLiteral("00:00.030"));
}

void TestSimpleMovie::playOnLastFrameStartsOver_data()
{
    QTest::addColumn<bool>("backwards");
    QTest::newRow("forwards from the last frame to frame 0") << false;
    QTest::newRow("backwards from frame 0 to the last frame") << true;
}

void TestSimpleMovie::playOnLastFrameStartsOver()
{
    QFETCH(bool, backwards);
    SimpleMovie movie;
    feed(movie, {30, 30, 30});
    movie.setBackwards(backwards);
    const int last = backwards ? 0 : 2;
    const int first = backwards ? 2 : 0;
    const int second = backwards ? 1 : 1;
    movie.setCurrentFrameIndex(last);
    QSignalSpy indices(&movie, &SimpleMovie::currentFrameIndexChanged);
    QSignalSpy shown(&movie, &SimpleMovie::currentFrameChanged);
    movie.play();
    QCOMPARE(ints(indices), QList<int>({first}));
    QCOMPARE(shown.count(), 1);
    QCOMPARE(shown.at(0).at(0).value<FImage>().bitmap(), movie.frameImage(first).bitmap());
    QCOMPARE(movie.state(), SimpleMovie::Playing);
    QTRY_COMPARE(movie.currentFrame(), second);
}

void TestSimpleMovie::stepForwardWrapsAndPauses()
{
    SimpleMovie movie;
    feed(movie, {1000, 1000, 1000});
    movie.setCurrentFrameIndex(2);
    movie.play(); // starts over from frame 0
    movie.setCurrentFrameIndex(2);
    QSignalSpy shown(&movie, &SimpleMovie::currentFrameChanged);
    movie.stepForward();
    QCOMPARE(movie.currentFrame(), 0);
    QCOMPARE(movie.state(), SimpleMovie::Paused);
    QCOMPARE(shown.count(), 1);
    // Once more, forwards from frame 0.
    movie.stepForward();
    QCOMPARE(movie.currentFrame(), 1);
}

void TestSimpleMovie::stepBackAgainstTheDirection()
{
    SimpleMovie movie;
    feed(movie, {10, 10, 10});
    movie.stepBack();
    QCOMPARE(movie.currentFrame(), 2);
    movie.setBackwards(true);
    movie.stepBack();
    QCOMPARE(movie.currentFrame(), 0);
    movie.stepForward();
    QCOMPARE(movie.currentFrame(), 2);
}

void TestSimpleMovie::goToFirstFrameOnFrameZeroKeepsPlaying()
{
    SimpleMovie movie;
    feed(movie, {1000, 1000, 1000});
    movie.play();
    QCOMPARE(movie.currentFrame(), 0);
    QSignalSpy shown(&movie, &SimpleMovie::currentFrameChanged);
    movie.goToFirstFrame();
    QCOMPARE(movie.state(), SimpleMovie::Playing);
    QCOMPARE(shown.count(), 0);
}

void TestSimpleMovie::goToLastFramePauses()
{
    SimpleMovie movie;
    feed(movie, {1000, 1000, 1000});
    movie.play();
    movie.goToLastFrame();
    QCOMPARE(movie.currentFrame(), 2);
    QCOMPARE(movie.state(), SimpleMovie::Paused);
    movie.goToFirstFrame();
    QCOMPARE(movie.currentFrame(), 0);
}

void TestSimpleMovie::setCurrentFrameIndexWhilePlaying()
{
    SimpleMovie movie;
    feed(movie, {40, 40, 40, 40});
    movie.play();
    QSignalSpy indices(&movie, &SimpleMovie::currentFrameIndexChanged);
    movie.setCurrentFrameIndex(2);
    QCOMPARE(movie.state(), SimpleMovie::Playing);
    // Frames come every 40 ms, faster than the wait polls: look at the first two only.
    QTRY_VERIFY(indices.size() >= 2);
    QCOMPARE(ints(indices).mid(0, 2), QList<int>({2, 3}));
}

void TestSimpleMovie::stopResetsToFrameZero()
{
    SimpleMovie movie;
    feed(movie, {10, 10, 10});
    movie.stepForward();
    movie.stepForward();
    QCOMPARE(movie.state(), SimpleMovie::Stopped); // a step while stopped does not pause
    movie.play();
    movie.pause();
    movie.setCurrentFrameIndex(2);
    QSignalSpy shown(&movie, &SimpleMovie::currentFrameChanged);
    QSignalSpy stopped(&movie, &SimpleMovie::stopped);
    movie.stop();
    QCOMPARE(movie.currentFrame(), 0);
    QCOMPARE(movie.state(), SimpleMovie::Stopped);
    QCOMPARE(shown.count(), 1);
    QCOMPARE(stopped.count(), 1);
}

void TestSimpleMovie::refusedIndices()
{
    SimpleMovie movie;
    feed(movie, {10, 10});
    QSignalSpy indices(&movie, &SimpleMovie::currentFrameIndexChanged);
    movie.setCurrentFrameIndex(2);
    movie.setCurrentFrameIndex(-1);
    QCOMPARE(indices.count(), 0);
    QCOMPARE(movie.currentFrame(), 0);
    QVERIFY(movie.frameLabel(2).isNull());
    QVERIFY(movie.frameLabel(-1).isNull());
    bool called = false;
    movie.frameThumb(2, [&](const QPixmap &) { called = true; });
    QVERIFY(!called);
    int dialogs = 0;
    movie.getSaveFileName = [&](QWidget *, const QString &, const QString &, const QString &, QString *) {
        ++dialogs;
        return QString();
    };
    movie.saveFrame(2);
    QCOMPARE(dialogs, 0);
}

void TestSimpleMovie::zeroSpeedRefused()
{
    SimpleMovie movie;
    feed(movie, {20, 20, 20});
    movie.setSpeed(0);
    movie.play();
    QTRY_COMPARE(movie.currentFrame(), 1);
}

void TestSimpleMovie::thumbnails_data()
{
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QSize>("thumb");
    QTest::newRow("4:3 fills 128 x 96") << QSize(640, 480) << QSize(128, 96);
    QTest::newRow("a wide frame is limited by its width") << QSize(300, 100) << QSize(128, 42);
    QTest::newRow("a tall frame is limited by its height") << QSize(100, 300) << QSize(32, 96);
    QTest::newRow("a small frame keeps its size") << QSize(50, 40) << QSize(50, 40);
}

void TestSimpleMovie::thumbnails()
{
    QFETCH(QSize, frame);
    QFETCH(QSize, thumb);
    SimpleMovie movie;
    movie.setFramesCount(1);
    movie.startAddFrames();
    movie.addFrame(makeFrame(10, frame.width(), frame.height()));
    movie.finishAddFrames(true);
    const QByteArray before = TestSupport::pixels(movie.frameImage(0).bitmap());
    QPixmap got;
    movie.frameThumb(0, [&](const QPixmap &pixmap) { got = pixmap; });
    QCOMPARE(got.size(), thumb);
    QCOMPARE(TestSupport::pixels(movie.frameImage(0).bitmap()), before);
    // Top-down RGB: the gradient's left column is dark, its right column bright.
    const QImage image = got.toImage();
    QVERIFY(qGray(image.pixel(0, 0)) < qGray(image.pixel(image.width() - 1, 0)));
}

void TestSimpleMovie::clearReleasesFrames()
{
    SimpleMovie movie;
    feed(movie, {10, 10, 10});
    QSignalSpy ready(&movie, &SimpleMovie::isReadyChanged);
    movie.clear();
    QCOMPARE(ready.count(), 1);
    QCOMPARE(movie.framesCount(), 0u);
    QCOMPARE(movie.framesReady(), 0u);
    QCOMPARE(movie.currentFrame(), -1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(movie.frameImage(i).isNull());
}

QTEST_MAIN(TestSimpleMovie)
#include "tst_simplemovie.moc"

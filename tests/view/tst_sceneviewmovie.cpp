// Animated images in the window under a real GL viewport: the player and its controls made once
// and wired once, the keys, Escape, Home and End, clicks on the image, a still image between
// animations, the remembered autoplay, the controls' band, suppression by the crop editor, the
// frames handed to it, and the shown frame reaching the screen.
#include "app/Settings.h"
#include "gl/GraphicsScene.h"
#include "gl/PanZoom.h"
#include "loading/ImageProvider.h"
#include "movie/MovieControls.h"
#include "movie/Play.h"
#include "movie/SimpleMovie.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/SceneView.h"
#include "view/WindowMovie.h"

#include <FreeImage.h>
#include <QDir>
#include <QGLWidget>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow
const QRgb red = qRgb(255, 0, 0);
const QRgb green = qRgb(0, 255, 0);
const QRgb blue = qRgb(0, 0, 255);

// The centre pixel of a frame, whatever its depth.
QRgb colourOf(const FImage &frame)
{
    if (frame.isNull())
        return 0;
    FIBITMAP *rgb = FreeImage_ConvertTo24Bits(frame.bitmap());
    RGBQUAD c{};
    FreeImage_GetPixelColor(rgb, FreeImage_GetWidth(rgb) / 2, FreeImage_GetHeight(rgb) / 2, &c);
    FreeImage_Unload(rgb);
    return qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
}

// QObject::receivers, reachable from outside for any object.
struct Receivers : QObject
{
    using QObject::receivers;
};
int receiversOf(const QObject *sender, const char *signal)
{
    return (sender->*(&Receivers::receivers))(signal);
}

void setAutoplaySetting(const QVariant &value)
{
    SettingsClass settings;
    if (value.isValid())
        settings.setValue(QStringLiteral("doAutoplay"), value);
    else
        settings.remove(QStringLiteral("doAutoplay"));
}

// A shown window over the program's model.
struct Window : TestSupport::WindowStage
{
    bool show(QSize size = QSize(800, 600))
    {
        view = std::make_unique<SceneView>(provider, size.width(), size.height(), &options, &background);
        view->setFixedSize(size);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    WindowMovie *movie() const { return view->findChild<WindowMovie *>(); }
    SimpleMovie *player() const { return view->findChild<SimpleMovie *>(); }
    int playerCount() const { return view->findChildren<SimpleMovie *>().size(); }
    QList<MovieControls *> allControls() const
    {
        QList<MovieControls *> found;
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *c = qobject_cast<MovieControls *>(item->toGraphicsObject()))
                found << c;
        }
        return found;
    }
    MovieControls *controls() const
    {
        const QList<MovieControls *> found = allControls();
        return found.isEmpty() ? nullptr : found.first();
    }
    PanZoom *panZoom() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *pz = qobject_cast<PanZoom *>(item->toGraphicsObject()))
                return pz;
        }
        return nullptr;
    }

    // Opens the animation and waits until its controls are up.
    bool openMovie(const QString &path)
    {
        return load(path) &&
               QTest::qWaitFor([this] { return controls() && controls()->isVisible(); }, Patience);
    }
    bool waitState(SimpleMovie::State state)
    {
        return QTest::qWaitFor([this, state] { return player() && player()->state() == state; }, Patience);
    }
    // Opens the animation and plays it once its frames are in.
    bool playMovie(const QString &path)
    {
        if (!openMovie(path))
            return false;
        key(Qt::Key_Space);
        return waitState(SimpleMovie::Playing);
    }
    bool pauseMovie(const QString &path)
    {
        if (!playMovie(path))
            return false;
        key(Qt::Key_Space);
        return waitState(SimpleMovie::Paused);
    }

    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), Qt::Key(key), modifiers);
    }
    void clickImage(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPoint centre = view->viewport()->rect().center();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, centre);
    }
    QImage grabFrame() { return readFrame(qobject_cast<QGLWidget *>(view->viewport())); }
};

} // namespace

class TestSceneViewMovie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void playerAndControlsAreMadeAndWiredOnce();
    void spaceTogglesPlayAndPause();
    void shiftSpacePlaysBackwards();
    void speedKeys_data();
    void speedKeys();
    void arrowsStepWhilePausedAndBrowseWhilePlaying();
    void shiftGivesThePlayButtonItsReverseLook();
    void escapePausesThenStops();
    void homeAndEndShowFirstAndLastFrame();
    void homeOnAStoppedAnimationLoadsTheFirstFile();
    void clickTogglesPlay();
    void shiftClickReversesAndKeepsPlaying();
    void stillImageHidesControlsAndEmptiesThePlayer();
    void autoplayPlaysOnArrival();
    void autoplayIsWrittenOnlyWhenChanged_data();
    void autoplayIsWrittenOnlyWhenChanged();
    void controlsBand_data();
    void controlsBand();
    void suppressionPausesAndHides();
    void isMoviePlayingOnlyWhileRunning();
    void movieFramesFollowTheLoad();
    void pausedFrameReachesTheScreen();

private:
    QString folder;
    QString gif;
    QString still;
};

void TestSceneViewMovie::initTestCase()
{
    folder = TestSupport::makeTempDir();
    // The still image sorts first: the first file of the folder is not the animation.
    still = TestSupport::writeImage(folder, QStringLiteral("a.jpg"), 320, 240);
    QVERIFY(!still.isEmpty());
    gif = QDir(folder).filePath(QStringLiteral("b.gif"));
    QVERIFY(TestSupport::writeColourGif(gif, {red, green, blue}, 100, 320, 240));
}

void TestSceneViewMovie::init()
{
    setAutoplaySetting(QVariant());
}

void TestSceneViewMovie::playerAndControlsAreMadeAndWiredOnce()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.openMovie(gif));
    SimpleMovie *player = w.movie()->player();
    MovieControls *controls = w.controls();
    QVERIFY(player);
    const int frameReceivers = receiversOf(player, SIGNAL(currentFrameChanged(FImage)));
    const int indexReceivers = receiversOf(player, SIGNAL(currentFrameIndexChanged(int)));
    const int speedReceivers = receiversOf(controls, SIGNAL(speedChanged(uint)));
    const int playingReceivers = receiversOf(controls, SIGNAL(isPlayingChanged(bool)));
    const int modelReceivers = receiversOf(w.provider, SIGNAL(newFrame(FImage)));
    QVERIFY(frameReceivers > 0 && indexReceivers > 0 && speedReceivers > 0 && playingReceivers > 0 &&
            modelReceivers > 0);

    QCOMPARE(w.movie()->player(), player);
    QVERIFY(w.load(still));
    QVERIFY(w.openMovie(gif));
    QCOMPARE(w.movie()->player(), player);
    QCOMPARE(w.playerCount(), 1);
    QCOMPARE(w.allControls().size(), 1);
    QCOMPARE(receiversOf(player, SIGNAL(currentFrameChanged(FImage))), frameReceivers);
    QCOMPARE(receiversOf(player, SIGNAL(currentFrameIndexChanged(int))), indexReceivers);
    QCOMPARE(receiversOf(controls, SIGNAL(speedChanged(uint))), speedReceivers);
    QCOMPARE(receiversOf(controls, SIGNAL(isPlayingChanged(bool))), playingReceivers);
    QCOMPARE(receiversOf(w.provider, SIGNAL(newFrame(FImage))), modelReceivers);

    // One step of the controls reaches the player once.
    QVERIFY(w.pauseMovie(gif));
    QSignalSpy indexes(player, &SimpleMovie::currentFrameIndexChanged);
    QSignalSpy frames(player, &SimpleMovie::currentFrameChanged);
    emit controls->currentFrameIndexChanged((player->currentFrame() + 1) % 3);
    QCOMPARE(indexes.count(), 1);
    QCOMPARE(frames.count(), 1);
}

void TestSceneViewMovie::spaceTogglesPlayAndPause()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.playMovie(gif));
    w.key(Qt::Key_Space);
    QCOMPARE(w.player()->state(), SimpleMovie::Paused);
    w.key(Qt::Key_Space);
    QCOMPARE(w.player()->state(), SimpleMovie::Playing);
    QCOMPARE(w.provider->filepath(), QDir::toNativeSeparators(gif));
}

void TestSceneViewMovie::shiftSpacePlaysBackwards()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.pauseMovie(gif));
    SimpleMovie *player = w.player();
    QSignalSpy frames(player, &SimpleMovie::currentFrameChanged);
    w.key(Qt::Key_Space, Qt::ShiftModifier);
    QVERIFY(player->isBackwards());
    QTRY_VERIFY_WITH_TIMEOUT(frames.count() >= 4, Patience);
    w.key(Qt::Key_Space);
    const QVector<QRgb> forwards{red, green, blue};
    for (int i = 1; i < frames.count(); ++i) {
        const int before = forwards.indexOf(colourOf(frames.at(i - 1).at(0).value<FImage>()));
        const int after = forwards.indexOf(colourOf(frames.at(i).at(0).value<FImage>()));
        QVERIFY2(before >= 0 && after >= 0, "every frame shown is one of the animation's");
        QCOMPARE(after, (before + 2) % 3);
    }
}

void TestSceneViewMovie::speedKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<uint>("speed");
    QTest::newRow("minus slows from 100 to 25") << int(Qt::Key_Minus) << 25u;
    QTest::newRow("plus speeds from 100 to 200") << int(Qt::Key_Plus) << 200u;
    QTest::newRow("equals speeds from 100 to 200") << int(Qt::Key_Equal) << 200u;
}

void TestSceneViewMovie::speedKeys()
{
    QFETCH(int, key);
    QFETCH(uint, speed);
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.playMovie(gif));
    QSignalSpy speeds(w.controls(), &MovieControls::speedChanged);
    w.key(key);
    QCOMPARE(speeds.count(), 1);
    QCOMPARE(speeds.at(0).at(0).toUInt(), speed);
}

void TestSceneViewMovie::arrowsStepWhilePausedAndBrowseWhilePlaying()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.pauseMovie(gif));
    SimpleMovie *player = w.player();
    const int at = player->currentFrame();
    w.key(Qt::Key_Right);
    QCOMPARE(player->currentFrame(), (at + 1) % 3);
    QCOMPARE(player->state(), SimpleMovie::Paused);
    w.key(Qt::Key_Left);
    QCOMPARE(player->currentFrame(), at);
    QCOMPARE(player->state(), SimpleMovie::Paused);
    QCOMPARE(w.provider->filepath(), QDir::toNativeSeparators(gif));

    w.key(Qt::Key_Space);
    QVERIFY(w.waitState(SimpleMovie::Playing));
    w.key(Qt::Key_Left);
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->filepath(), QDir::toNativeSeparators(still), Patience);
}

void TestSceneViewMovie::shiftGivesThePlayButtonItsReverseLook()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.openMovie(gif));
    Play *play = w.controls()->play;
    QVERIFY(!play->isMirrored());
    QTest::keyPress(w.view.get(), Qt::Key_Shift, Qt::ShiftModifier);
    QVERIFY(play->isMirrored());
    QTest::keyRelease(w.view.get(), Qt::Key_Shift);
    QVERIFY(!play->isMirrored());
}

void TestSceneViewMovie::escapePausesThenStops()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.playMovie(gif));
    w.key(Qt::Key_Escape);
    QCOMPARE(w.player()->state(), SimpleMovie::Paused);
    QVERIFY(w.view->isVisible());
    w.key(Qt::Key_Escape);
    QCOMPARE(w.player()->state(), SimpleMovie::Stopped);
    QCOMPARE(w.player()->currentFrame(), 0);
    QVERIFY(w.view->isVisible());
}

void TestSceneViewMovie::homeAndEndShowFirstAndLastFrame()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.pauseMovie(gif));
    SimpleMovie *player = w.player();
    if (player->currentFrame() == 0)
        w.key(Qt::Key_Right);
    QSignalSpy frames(player, &SimpleMovie::currentFrameChanged);
    w.key(Qt::Key_Home);
    QCOMPARE(player->currentFrame(), 0);
    QCOMPARE(player->state(), SimpleMovie::Paused);
    QCOMPARE(frames.count(), 1);
    QCOMPARE(colourOf(frames.at(0).at(0).value<FImage>()), red);
    w.key(Qt::Key_End);
    QCOMPARE(player->currentFrame(), 2);
    QCOMPARE(player->state(), SimpleMovie::Paused);
    QCOMPARE(colourOf(frames.last().at(0).value<FImage>()), blue);
    QCOMPARE(w.provider->filepath(), QDir::toNativeSeparators(gif));
}

void TestSceneViewMovie::homeOnAStoppedAnimationLoadsTheFirstFile()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.playMovie(gif));
    w.key(Qt::Key_Escape);
    w.key(Qt::Key_Escape);
    QCOMPARE(w.player()->state(), SimpleMovie::Stopped);
    w.key(Qt::Key_Home);
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->filepath(), QDir::toNativeSeparators(still), Patience);
}

void TestSceneViewMovie::clickTogglesPlay()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.openMovie(gif));
    QTRY_VERIFY_WITH_TIMEOUT(w.panZoom()->isInteractive(), Patience);
    w.clickImage();
    QVERIFY(w.waitState(SimpleMovie::Playing));
    w.clickImage();
    QCOMPARE(w.player()->state(), SimpleMovie::Paused);
    w.clickImage();
    QCOMPARE(w.player()->state(), SimpleMovie::Playing);
}

void TestSceneViewMovie::shiftClickReversesAndKeepsPlaying()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.playMovie(gif));
    QTRY_VERIFY_WITH_TIMEOUT(w.panZoom()->isInteractive(), Patience);
    QVERIFY(!w.player()->isBackwards());
    w.clickImage(Qt::ShiftModifier);
    QVERIFY(w.player()->isBackwards());
    QCOMPARE(w.player()->state(), SimpleMovie::Playing);
}

void TestSceneViewMovie::stillImageHidesControlsAndEmptiesThePlayer()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.playMovie(gif));
    SimpleMovie *player = w.player();
    QVERIFY(w.load(still));
    QTRY_VERIFY_WITH_TIMEOUT(!w.controls()->isVisible(), Patience);
    QCOMPARE(w.player(), player);
    QCOMPARE(player->framesCount(), 0u);
    QCOMPARE(player->currentFrame(), -1);
    QVERIFY(!player->isReady());
    QCOMPARE(player->state(), SimpleMovie::Stopped);
    QVERIFY(w.view->movieFrames().empty());

    QVERIFY(w.openMovie(gif));
    QCOMPARE(w.player(), player);
    QCOMPARE(w.playerCount(), 1);
    QCOMPARE(player->framesCount(), 3u);
}

void TestSceneViewMovie::autoplayPlaysOnArrival()
{
    setAutoplaySetting(true);
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.load(still));
    QVERIFY(w.load(gif));
    QVERIFY(w.waitState(SimpleMovie::Playing));
    QVERIFY(w.controls()->autoplay());
}

void TestSceneViewMovie::autoplayIsWrittenOnlyWhenChanged_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("a missing key stays missing without a change") << QVariant() << false << QVariant();
    QTest::newRow("switching it on writes true") << QVariant() << true << QVariant(true);
    QTest::newRow("switching it off writes false") << QVariant(true) << true << QVariant(false);
    QTest::newRow("a stored value stays without a change") << QVariant(true) << false << QVariant(true);
}

void TestSceneViewMovie::autoplayIsWrittenOnlyWhenChanged()
{
    QFETCH(QVariant, stored);
    QFETCH(bool, toggle);
    QFETCH(QVariant, expected);
    setAutoplaySetting(stored);
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.openMovie(gif));
    MovieControls *controls = w.controls();
    QCOMPARE(controls->autoplay(), stored.toBool());
    if (toggle)
        controls->setAutoplay(!controls->autoplay());
    w.view->close();
    SettingsClass fresh;
    QCOMPARE(fresh.contains(QStringLiteral("doAutoplay")), expected.isValid());
    if (expected.isValid())
        QCOMPARE(fresh.value(QStringLiteral("doAutoplay")).toBool(), expected.toBool());
}

void TestSceneViewMovie::controlsBand_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("band");
    QTest::newRow("300 px high gives the controls their minimum of 80") << 300 << 80;
    QTest::newRow("600 px high gives a fifth, 120") << 600 << 120;
}

void TestSceneViewMovie::controlsBand()
{
    QFETCH(int, height);
    QFETCH(int, band);
    Window w;
    QVERIFY(w.show(QSize(700, height)));
    QVERIFY(w.openMovie(gif));
    MovieControls *controls = w.controls();
    controls->setMinimumHeight(80);
    w.movie()->layout();
    QCOMPARE(controls->geometry(), QRectF(0, height - band, 700, band));
}

void TestSceneViewMovie::suppressionPausesAndHides()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.playMovie(gif));
    MovieControls *controls = w.controls();
    w.view->setMovieControlsSuppressed(true);
    QCOMPARE(w.player()->state(), SimpleMovie::Paused);
    QVERIFY(!controls->isVisible());
    w.view->setMovieControlsSuppressed(false);
    QVERIFY(controls->isVisible());

    w.movie()->setControlsVisible(false);
    w.view->setMovieControlsSuppressed(true);
    w.view->setMovieControlsSuppressed(false);
    QVERIFY(!controls->isVisible());
}

void TestSceneViewMovie::isMoviePlayingOnlyWhileRunning()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.openMovie(gif));
    QVERIFY(!w.movie()->isPlaying());
    w.key(Qt::Key_Space);
    QVERIFY(w.waitState(SimpleMovie::Playing));
    QVERIFY(w.movie()->isPlaying());
    w.key(Qt::Key_Space);
    QCOMPARE(w.player()->state(), SimpleMovie::Paused);
    QVERIFY(w.movie()->isPlaying());
    w.key(Qt::Key_Escape);
    QCOMPARE(w.player()->state(), SimpleMovie::Stopped);
    QVERIFY(!w.movie()->isPlaying());
}

void TestSceneViewMovie::movieFramesFollowTheLoad()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.openMovie(gif));
    SimpleMovie *player = w.player();
    QVERIFY(w.view->movieFrames().empty());
    // Asked after the player took each frame from the model.
    std::vector<std::size_t> seen;
    QObject::connect(w.provider, &ImageProvider::newFrame, player,
                     [&] { seen.push_back(w.view->movieFrames().size()); });
    w.key(Qt::Key_Space);
    QVERIFY(w.waitState(SimpleMovie::Playing));
    QCOMPARE(seen, (std::vector<std::size_t>{1, 2, 3}));
    const std::vector<FImage> frames = w.view->movieFrames();
    QCOMPARE(frames.size(), std::size_t(3));
    QCOMPARE(colourOf(frames[0]), red);
    QCOMPARE(colourOf(frames[1]), green);
    QCOMPARE(colourOf(frames[2]), blue);

    QVERIFY(w.load(still));
    QVERIFY(w.view->movieFrames().empty());
}

void TestSceneViewMovie::pausedFrameReachesTheScreen()
{
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.pauseMovie(gif));
    SimpleMovie *player = w.player();
    if (player->currentFrame() != 1) {
        w.key(Qt::Key_Home);
        w.key(Qt::Key_Right);
    }
    QCOMPARE(player->currentFrame(), 1);
    const QPoint centre = w.view->viewport()->rect().center();
    QTRY_VERIFY_WITH_TIMEOUT(TestSupport::near(w.grabFrame().pixel(centre), green, 24), Patience);
}

QTEST_MAIN(TestSceneViewMovie)
#include "tst_sceneviewmovie.moc"

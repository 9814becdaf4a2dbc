// The player on a written GIF joined to its controls by the shared wiring: the state handed
// over first, then play, pause, reverse, scrub, jumps and speed from either side reaching the
// other once and settling, the stop mark, the frame functions and the save-all entry.
#include "db/DbManager2.h"
#include "items/PopupMenu.h"
#include "movie/Controls.h"
#include "movie/MovieControls.h"
#include "movie/MovieWiring.h"
#include "movie/Play.h"
#include "movie/Track.h"
#include "tests/support/HudTest.h"
#include "tests/support/ModelPlayer.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QGraphicsScene>
#include <QSignalSpy>

#include <memory>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down
constexpr uint Frames = 6;

struct Stage
{
    Stage()
    {
        ModelPlayer::connect(provider.get(), &movie);
        scene.setSceneRect(0, 0, 400, 300);
        scene.addItem(controls);
        controls->setGeometry(0, 206, 400, 94);
    }
    ~Stage() { delete controls; }

    // Opens a written GIF and loads all its frames without playing.
    bool load()
    {
        const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("anim.gif"));
        if (!TestSupport::writeGif(path, int(Frames), 40, 30) ||
            !ModelPlayer::open(provider.get(), path, Patience))
            return false;
        movie.requestFrames(false);
        return QTest::qWaitFor([this] { return movie.isReady(); }, Patience);
    }

    Track *track() const { return controls->controls->track; }
    QPointF cell(uint n) const
    {
        return QPointF(
            track()->mainRect.left() + int(track()->cellWidth) * int(n) - int(track()->cellWidth) / 2.0, 8);
    }
    void clickPlay()
    {
        const QPointF centre = controls->play->boundingRect().center();
        SceneEvents::hoverEnter(controls->play, centre);
        SceneEvents::press(controls->play, centre);
        SceneEvents::release(controls->play, centre);
    }

    std::unique_ptr<ImageProvider> provider{new ImageProvider};
    SimpleMovie movie;
    QGraphicsScene scene;
    MovieControls *controls = new MovieControls(QPalette());
};

// Both sides' spies for one pair of signals.
struct Pair
{
    template <typename PlayerSignal, typename ControlsSignal>
    Pair(Stage &stage, PlayerSignal player, ControlsSignal controls)
        : player(&stage.movie, player)
        , controls(stage.controls, controls)
    {}
    QSignalSpy player;
    QSignalSpy controls;
};

} // namespace

class TestMovieWiring : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void stateHandedOverFirst()
    {
        Stage stage;
        QVERIFY(stage.load());
        stage.movie.setCurrentFrameIndex(2);
        stage.movie.setBackwards(true);
        connectMovieControls(&stage.movie, stage.controls);
        QCOMPARE(stage.track()->count, Frames);
        QCOMPARE(stage.track()->ready, Frames);
        QCOMPARE(stage.track()->current, 3u);
        QVERIFY(stage.controls->isReversed());
        QVERIFY(!stage.controls->isPlaying());
    }

    void framesArriveOnTheTrack()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        QCOMPARE(stage.track()->count, Frames);
        QCOMPARE(stage.track()->ready, Frames);
        QVERIFY(stage.controls->controls->isVisible());
    }

    void playAndPauseFromEitherSide()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        Pair playing(stage, &SimpleMovie::isPlayingChanged, &MovieControls::isPlayingChanged);
        stage.movie.play();
        QCOMPARE(playing.player.count(), 1);
        QCOMPARE(playing.controls.count(), 1);
        QVERIFY(stage.controls->play->showsPause());
        stage.clickPlay();
        QCOMPARE(playing.controls.count(), 2);
        QCOMPARE(playing.player.count(), 2);
        QVERIFY(!stage.movie.isPlaying());
        stage.clickPlay();
        QCOMPARE(playing.controls.count(), 3);
        QCOMPARE(playing.player.count(), 3);
        QVERIFY(stage.movie.isPlaying());
        stage.movie.pause();
        QCOMPARE(playing.player.count(), 4);
        QCOMPARE(playing.controls.count(), 4);
        QVERIFY(!stage.controls->isPlaying());
    }

    void reverseFromEitherSide()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        stage.movie.play();
        Pair reversed(stage, &SimpleMovie::isBackwardsChanged, &MovieControls::isReversedChanged);
        Pair playing(stage, &SimpleMovie::isPlayingChanged, &MovieControls::isPlayingChanged);
        stage.controls->setShiftHeld(true);
        stage.clickPlay();
        stage.controls->setShiftHeld(false);
        QCOMPARE(reversed.controls.count(), 1);
        QCOMPARE(reversed.player.count(), 1);
        QVERIFY(stage.movie.isBackwards());
        QVERIFY(stage.movie.isPlaying());
        QCOMPARE(playing.player.count(), 0);
        stage.movie.setBackwards(false);
        QCOMPARE(reversed.player.count(), 2);
        QCOMPARE(reversed.controls.count(), 2);
        QVERIFY(!stage.controls->isReversed());
        QVERIFY(!stage.controls->play->isMirrored());
        stage.movie.pause();
    }

    void scrubAndJumpFromEitherSide()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        Pair frames(stage, &SimpleMovie::currentFrameIndexChanged, &MovieControls::currentFrameIndexChanged);
        SceneEvents::hoverEnter(stage.track(), stage.cell(4));
        SceneEvents::press(stage.track(), stage.cell(4));
        SceneEvents::release(stage.track(), stage.cell(4));
        QCOMPARE(frames.controls.count(), 1);
        QCOMPARE(frames.player.count(), 1);
        QCOMPARE(stage.movie.currentFrame(), 3);
        stage.movie.setCurrentFrameIndex(1);
        QCOMPARE(frames.player.count(), 2);
        QCOMPARE(frames.controls.count(), 2);
        QCOMPARE(stage.track()->current, 2u);
        QVERIFY(!stage.movie.isPlaying());
    }

    void scrubWhilePlayingPausesAndResumes()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        stage.movie.play();
        Pair playing(stage, &SimpleMovie::isPlayingChanged, &MovieControls::isPlayingChanged);
        SceneEvents::hoverEnter(stage.track(), stage.cell(2));
        SceneEvents::press(stage.track(), stage.cell(2));
        QVERIFY(!stage.movie.isPlaying());
        SceneEvents::release(stage.track(), stage.cell(2));
        QVERIFY(stage.movie.isPlaying());
        QCOMPARE(playing.controls.count(), 2);
        QCOMPARE(playing.player.count(), 2);
        stage.movie.pause();
    }

    void speedStepsReachThePlayer()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        QSignalSpy speed(stage.controls, &MovieControls::speedChanged);
        stage.controls->stepFaster();
        stage.controls->stepFaster();
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.first().at(0).toUInt(), 200u);
        // At double speed a frame of 100 ms lasts 50.
        QCOMPARE(SimpleMovie::frameInterval(100, stage.controls->controls->speed), 50);
    }

    void stopPopsTheStopMark()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        stage.movie.play();
        stage.movie.stop();
        QVERIFY(stage.controls->isStopShown());
        QVERIFY(stage.controls->play->isStopped());
    }

    void frameFunctionsReachThePlayer()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        QVERIFY(stage.load());
        Controls *bar = stage.controls->controls;
        QCOMPARE(bar->frameLabel(2), stage.movie.frameLabel(1));
        QPixmap thumb;
        bar->frameThumb(2, [&thumb](const QPixmap &pm) { thumb = pm; });
        QVERIFY(!thumb.isNull());
        QVERIFY(thumb.width() <= 128 && thumb.height() <= 96);
    }

    void saveAllEntryFollowsThePlayer()
    {
        Stage stage;
        connectMovieControls(&stage.movie, stage.controls);
        Controls *bar = stage.controls->controls;
        QStringList seen;
        bar->execMenu = [&seen](PopupMenu *menu, const QPointF &) {
            const QAction *entry = menu->actions().at(1);
            seen << entry->text() + (entry->isEnabled() ? " enabled" : " disabled");
        };
        bar->showMenu(8);
        QVERIFY(stage.load());
        bar->showMenu(8);
        stage.movie.isInSaveAllFramesChanged(true);
        bar->showMenu(8);
        stage.movie.isInSaveAllFramesChanged(false);
        bar->showMenu(8);
        QCOMPARE(seen, QStringList({"Save all frames... disabled", "Save all frames... enabled",
                                    "Cancel enabled", "Save all frames... enabled"}));
    }
};

LUMO_HUD_TEST_MAIN(TestMovieWiring)
#include "tst_moviewiring.moc"

// The movie controls: frame numbers across the boundary, the playing, reversed and Shift looks
// of the play button, the stop mark, speed steps, showing and hiding under the pointer and
// around the crop editor's suppression, scrubbing, and the layout of button and bar, also the
// first one under the window's layout callback.
#include "movie/Controls.h"
#include "movie/MovieControls.h"
#include "movie/Play.h"
#include "movie/Track.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"
#include "view/MovieBand.h"

#include <QGraphicsScene>
#include <QSignalSpy>

namespace {

QPalette hudPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(30, 30, 40));
    return palette;
}

struct Stage
{
    explicit Stage(uint frames = 10, qreal width = 400, qreal height = 94)
    {
        scene.setSceneRect(0, 0, width, 300);
        scene.addItem(controls);
        controls->setFramesCount(frames);
        controls->setFramesReady(frames);
        controls->setGeometry(0, 300 - height, width, height);
        // Shown without Autoplay they fade in; the tests start from transparent controls.
        QCoreApplication::processEvents();
        controls->fadeOut();
        QTRY_COMPARE(controls->playOpacity(), 0.0);
    }
    ~Stage() { delete controls; }

    Track *track() const { return controls->controls->track; }
    void clickPlay()
    {
        const QPointF centre = controls->play->boundingRect().center();
        SceneEvents::hoverEnter(controls->play, centre);
        SceneEvents::press(controls->play, centre);
        SceneEvents::release(controls->play, centre);
    }
    QPointF cell(uint n) const
    {
        return QPointF(
            track()->mainRect.left() + int(track()->cellWidth) * int(n) - int(track()->cellWidth) / 2.0, 8);
    }

    QGraphicsScene scene;
    MovieControls *controls = new MovieControls(hudPalette());
};

} // namespace

class TestMovieControls : public QObject
{
    Q_OBJECT

private slots:
    void currentFrameWaitsForEveryFrame()
    {
        Stage stage(5);
        stage.controls->onNewMovie();
        stage.controls->setFramesReady(2);
        QSignalSpy reported(stage.controls, &MovieControls::currentFrameIndexChanged);
        stage.controls->setCurrentFrame(1);
        QCOMPARE(stage.track()->current, 0u);
        QCOMPARE(reported.count(), 0);
        stage.controls->setFramesReady(5);
        stage.controls->setCurrentFrame(3);
        QCOMPARE(stage.track()->current, 4u);
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first().at(0).toInt(), 3);
    }

    void currentFrameMinusOneSelectsTheFirst()
    {
        Stage stage(5);
        stage.controls->onNewMovie();
        stage.controls->setFramesReady(5);
        QSignalSpy reported(stage.controls, &MovieControls::currentFrameIndexChanged);
        stage.controls->setCurrentFrame(-1);
        QCOMPARE(stage.track()->current, 1u);
        QCOMPARE(reported.count(), 1);
        QCOMPARE(reported.first().at(0).toInt(), 0);
        stage.controls->setCurrentFrame(9);
        QCOMPARE(reported.last().at(0).toInt(), 4);
    }

    void samePlayingStateEmitsNothingButClearsTheStopMark()
    {
        Stage stage;
        QSignalSpy playing(stage.controls, &MovieControls::isPlayingChanged);
        stage.controls->popStopped();
        QVERIFY(stage.controls->isStopShown());
        QVERIFY(stage.controls->play->isStopped());
        stage.controls->setPlaying(false);
        QVERIFY(!stage.controls->isStopShown());
        QVERIFY(!stage.controls->play->isStopped());
        QCOMPARE(playing.count(), 0);
        stage.controls->setPlaying(true);
        QCOMPARE(playing.count(), 1);
        QVERIFY(stage.controls->play->showsPause());
        QVERIFY(stage.controls->play->isSmall());
    }

    void clickTogglesPlaying()
    {
        Stage stage;
        QSignalSpy playing(stage.controls, &MovieControls::isPlayingChanged);
        stage.clickPlay();
        QCOMPARE(playing.count(), 1);
        QVERIFY(stage.controls->isPlaying());
        stage.clickPlay();
        QCOMPARE(playing.count(), 2);
        QVERIFY(!stage.controls->isPlaying());
    }

    void shiftClickWhilePlayingForwardReversesAndPlaysOn()
    {
        Stage stage;
        stage.controls->setPlaying(true);
        QSignalSpy playing(stage.controls, &MovieControls::isPlayingChanged);
        QSignalSpy reversed(stage.controls, &MovieControls::isReversedChanged);
        Play *play = stage.controls->play;
        stage.controls->setShiftHeld(true);
        QVERIFY(!play->showsPause());
        QVERIFY(play->isMirrored()); // backwards offered
        stage.clickPlay();
        QCOMPARE(reversed.count(), 1);
        QCOMPARE(reversed.first().at(0).toBool(), true);
        QCOMPARE(playing.count(), 0);
        QVERIFY(stage.controls->isPlaying());
        QVERIFY(!play->isMirrored()); // forwards offered while Shift stays held
        QVERIFY(!play->showsPause());
        stage.controls->setShiftHeld(false);
        QVERIFY(play->isMirrored());
        QVERIFY(play->showsPause());
    }

    void reversedFromThePlayer()
    {
        Stage stage;
        QSignalSpy reversed(stage.controls, &MovieControls::isReversedChanged);
        stage.controls->setReversed(true);
        stage.controls->setReversed(true);
        QCOMPARE(reversed.count(), 1);
        QVERIFY(stage.controls->play->isMirrored());
    }

    void speedSteps_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<bool>("faster");
        QTest::addColumn<uint>("to");
        QTest::newRow("faster from slow motion gives normal speed") << 25u << true << 100u;
        QTest::newRow("faster from normal gives double speed") << 100u << true << 200u;
        QTest::newRow("faster at double speed does nothing") << 200u << true << 0u;
        QTest::newRow("faster from another speed gives double speed") << 50u << true << 200u;
        QTest::newRow("slower from double speed gives normal speed") << 200u << false << 100u;
        QTest::newRow("slower from normal gives slow motion") << 100u << false << 25u;
        QTest::newRow("slower in slow motion does nothing") << 25u << false << 0u;
        QTest::newRow("slower from another speed gives slow motion") << 50u << false << 25u;
    }
    void speedSteps()
    {
        QFETCH(uint, from);
        QFETCH(bool, faster);
        QFETCH(uint, to);
        Stage stage;
        stage.controls->controls->speed = from;
        QSignalSpy speed(stage.controls, &MovieControls::speedChanged);
        if (faster)
            stage.controls->stepFaster();
        else
            stage.controls->stepSlower();
        if (to == 0) {
            QCOMPARE(speed.count(), 0);
            QCOMPARE(stage.controls->controls->speed, from);
            return;
        }
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.first().at(0).toUInt(), to);
        QCOMPARE(stage.controls->controls->speed, to);
    }

    void stopMarkOnlyWhenEnabled()
    {
        Stage stage;
        stage.controls->stopPopEnabled = false;
        stage.controls->popStopped();
        QVERIFY(!stage.controls->isStopShown());
        QVERIFY(!stage.controls->play->isStopped());
        QCOMPARE(stage.controls->playOpacity(), 0.0);
    }

    void stopMarkPopsForAWhile()
    {
        Stage stage;
        stage.controls->setPlaying(true);
        stage.controls->popStopped();
        QVERIFY(!stage.controls->play->isSmall());
        QTRY_COMPARE(stage.controls->playOpacity(), 1.0);
        QCOMPARE(stage.controls->controlsOpacity(), 0.0);
        QVERIFY(stage.controls->isStopShown());
        // 800 ms, then the fade out takes the mark with it.
        QTRY_VERIFY_WITH_TIMEOUT(!stage.controls->isStopShown(), 3000);
        QCOMPARE(stage.controls->playOpacity(), 0.0);
        QVERIFY(!stage.controls->play->isStopped());
    }

    void hoverWhileTransparent_data()
    {
        QTest::addColumn<bool>("stays");
        QTest::newRow("a pointer that stays 150 ms shows the controls") << true;
        QTest::newRow("a pointer that passes by shows nothing") << false;
    }
    void hoverWhileTransparent()
    {
        QFETCH(bool, stays);
        Stage stage;
        SceneEvents::hoverEnter(stage.controls, QPointF(20, 20));
        QTest::qWait(80);
        if (!stays)
            SceneEvents::hoverLeave(stage.controls, QPointF(20, -20));
        QTest::qWait(500);
        QCOMPARE(stage.controls->playOpacity(), stays ? 1.0 : 0.0);
        QCOMPARE(stage.controls->controlsOpacity(), stays ? 1.0 : 0.0);
    }

    void leaveHidesTwoSecondsLater()
    {
        Stage stage;
        SceneEvents::hoverEnter(stage.controls, QPointF(20, 20));
        QTRY_COMPARE(stage.controls->controlsOpacity(), 1.0);
        SceneEvents::hoverLeave(stage.controls, QPointF(20, -20));
        QTest::qWait(1500);
        QCOMPARE(stage.controls->controlsOpacity(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(stage.controls->controlsOpacity(), 0.0, 2000);
        QCOMPARE(stage.controls->playOpacity(), 0.0);
    }

    void scrub_data()
    {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<QList<bool>>("told");
        QTest::newRow("a playing animation pauses and resumes on release")
            << true << QList<bool>{false, true};
        QTest::newRow("a paused one stays paused") << false << QList<bool>{};
    }
    void scrub()
    {
        QFETCH(bool, playing);
        QFETCH(QList<bool>, told);
        Stage stage;
        stage.controls->setPlaying(playing);
        QSignalSpy spy(stage.controls, &MovieControls::isPlayingChanged);
        QSignalSpy frames(stage.controls, &MovieControls::currentFrameIndexChanged);
        SceneEvents::hoverEnter(stage.track(), stage.cell(4));
        SceneEvents::press(stage.track(), stage.cell(4));
        QCOMPARE(stage.controls->isPlaying(), false);
        QCOMPARE(stage.controls->play->showsPause(), playing);
        SceneEvents::move(stage.track(), stage.cell(6));
        SceneEvents::release(stage.track(), stage.cell(6));
        QList<bool> seen;
        for (const QList<QVariant> &args : spy)
            seen << args.at(0).toBool();
        QCOMPARE(seen, told);
        QCOMPARE(stage.controls->isPlaying(), playing);
        QCOMPARE(frames.last().at(0).toInt(), 5);
    }

    void layout_data()
    {
        QTest::addColumn<qreal>("height");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("barY");
        QTest::newRow("at the preferred height: the big button, a gap of 10") << 94.0 << 60 << 70;
        QTest::newRow("taller: the same") << 140.0 << 60 << 70;
        QTest::newRow("at the minimum height: the small button, a gap of 3") << 60.0 << 40 << 43;
        QTest::newRow("halfway: the gap grows with the height") << 77.0 << 53 << 58;
    }
    void layout()
    {
        QFETCH(qreal, height);
        QFETCH(int, side);
        QFETCH(int, barY);
        Stage stage(10, 400, height);
        QCOMPARE(stage.controls->minimumHeight(), 60.0);
        QCOMPARE(stage.controls->preferredHeight(), 94.0);
        Play *play = stage.controls->play;
        QCOMPARE(play->size(), QSize(side - side % 2, side - side % 2));
        QCOMPARE(play->pos(), QPointF(200 - play->size().width() / 2, 0));
        Controls *bar = stage.controls->controls;
        QCOMPARE(bar->boundingRect().height(), 17.0);
        QCOMPARE(int(bar->y()), barY);
        const qreal width = bar->boundingRect().width();
        QCOMPARE(width, bar->menuButtonWidth() + stage.track()->width + bar->labelWidth());
        QCOMPARE(bar->x(), qreal(int(200 - width / 2)));
    }

    void narrowViewPutsAWideBarAtTen()
    {
        Stage stage(100, 100, 94);
        Controls *bar = stage.controls->controls;
        QVERIFY(bar->boundingRect().width() > 100 - 20);
        QCOMPARE(bar->x(), 10.0);
    }

    void groupedFramesMakeTheBarTaller()
    {
        Stage stage(400, 400, 94);
        QVERIFY(stage.track()->framesPerCell > 1);
        QCOMPARE(stage.controls->controls->boundingRect().height(), 24.0);
        QCOMPARE(stage.controls->minimumHeight(), 40.0 + 3 + 24);
    }

    void firstLayoutUnderTheWindowsCallback_data()
    {
        QTest::addColumn<bool>("framesFirst");
        QTest::addColumn<QSizeF>("view");
        QTest::addColumn<uint>("frames");
        for (const bool framesFirst : {true, false}) {
            for (const QSizeF &view : {QSizeF(850, 600), QSizeF(1720, 1000)}) {
                for (const uint frames : {5u, 57u, 300u}) {
                    QTest::addRow("%u frames set %s the geometry of a view %d px wide centre the bar", frames,
                                  framesFirst ? "before" : "after", int(view.width()))
                        << framesFirst << view << frames;
                }
            }
        }
    }
    void firstLayoutUnderTheWindowsCallback()
    {
        QFETCH(bool, framesFirst);
        QFETCH(QSizeF, view);
        QFETCH(uint, frames);
        QGraphicsScene scene(QRectF(QPointF(), view));
        auto *controls = new MovieControls(hudPalette());
        scene.addItem(controls);
        // What the window does on the callback: the band along the bottom for the minimum height.
        const auto windowLayout = [controls, view] {
            controls->setGeometry(
                movieControlsBand(view, controls->effectiveSizeHint(Qt::MinimumSize).height()));
        };
        controls->onneedlayout(windowLayout);
        if (framesFirst) {
            controls->setFramesCount(frames);
            windowLayout();
        } else {
            windowLayout();
            controls->setFramesCount(frames);
        }

        Controls *bar = controls->controls;
        Track *track = bar->track;
        QCOMPARE(controls->geometry(),
                 movieControlsBand(view, controls->effectiveSizeHint(Qt::MinimumSize).height()));
        const qreal parts = bar->menuButtonWidth() + bar->labelWidth();
        const qreal width = bar->boundingRect().width();
        QCOMPARE(width, parts + track->widthFor(view.width() - 20 - parts));
        QCOMPARE(track->width, width - parts);
        QCOMPARE(bar->boundingRect().height(), track->framesPerCell > 1 ? 24.0 : 17.0);
        QCOMPARE(bar->x(), qreal(int(view.width() / 2 - width / 2)));
        Play *play = controls->play;
        QCOMPARE(play->x(), view.width() / 2 - play->size().width() / 2.0);
        QCOMPARE(int(bar->y()), play->size().height() + 10);
    }

    void layoutCallbackAfterEveryMainStripChange()
    {
        Stage stage(10);
        int layouts = 0;
        stage.controls->onneedlayout([&layouts] { ++layouts; });
        const auto changes = [&layouts](const std::function<void()> &step) {
            const int before = layouts;
            step();
            return layouts > before;
        };
        QVERIFY(changes([&stage] { stage.controls->setFramesCount(20); }));
        QVERIFY(!changes([&stage] { stage.controls->setFramesCount(20); }));
        QVERIFY(changes([&stage] { stage.controls->setFramesCount(5); }));
        // Five frames fit either way: the strip stays.
        QVERIFY(!changes([&stage] { stage.controls->resize(300, 94); }));
        QVERIFY(changes([&stage] { stage.controls->setFramesCount(300); }));
        QVERIFY(changes([&stage] { stage.controls->resize(200, 94); }));
    }

    void endingTheSuppression_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::newRow("visible controls come back, fade in and hide 2 s later") << true;
        QTest::newRow("hidden ones stay hidden") << false;
    }
    void endingTheSuppression()
    {
        QFETCH(bool, visible);
        Stage stage;
        stage.controls->setVisible(visible);
        QTest::qWait(400);
        stage.controls->fadeOut();
        QTRY_COMPARE(stage.controls->playOpacity(), 0.0);
        stage.controls->setPlaying(false);
        stage.controls->setSuppressed(true);
        QVERIFY(!stage.controls->isVisible());
        stage.controls->setSuppressed(false);
        QCOMPARE(stage.controls->isVisible(), visible);
        if (!visible)
            return;
        QTRY_COMPARE(stage.controls->playOpacity(), 1.0);
        QTest::qWait(1000);
        QCOMPARE(stage.controls->playOpacity(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(stage.controls->playOpacity(), 0.0, 2000);
    }

    void showingTheControlsFadesInUnlessAutoplaying_data()
    {
        QTest::addColumn<bool>("autoplay");
        QTest::newRow("without Autoplay they fade in") << false;
        QTest::newRow("with Autoplay they stay transparent") << true;
    }
    void showingTheControlsFadesInUnlessAutoplaying()
    {
        QFETCH(bool, autoplay);
        Stage stage;
        stage.controls->hide();
        stage.controls->setAutoplay(autoplay);
        QCOMPARE(stage.controls->autoplay(), autoplay);
        stage.controls->show();
        QTest::qWait(400);
        QCOMPARE(stage.controls->controlsOpacity(), autoplay ? 0.0 : 1.0);
    }

    void newMovieHidesTheBarUntilItLoads()
    {
        Stage stage;
        stage.controls->onNewMovie();
        QVERIFY(!stage.controls->controls->isVisible());
        QCOMPARE(stage.track()->ready, 0u);
        stage.controls->onLoadStarted();
        QVERIFY(stage.controls->controls->isVisible());
    }

    void frameFunctionsSpeakIndices()
    {
        Stage stage;
        QList<unsigned> asked;
        stage.controls->onFrameLabelNeeded([&asked](unsigned i) {
            asked << i;
            return QString::number(i);
        });
        stage.controls->onFrameSaveRequest([&asked](unsigned i) { asked << i; });
        stage.controls->onFrameThumbNeeded(
            [&asked](unsigned i, const std::function<void(const QPixmap &)> &) { asked << i; });
        Controls *bar = stage.controls->controls;
        QCOMPARE(bar->frameLabel(1), QStringLiteral("0"));
        bar->frameSave(3);
        bar->frameThumb(5, [](const QPixmap &) {});
        QCOMPARE(asked, QList<unsigned>({0, 2, 4}));
    }
};

LUMO_HUD_TEST_MAIN(TestMovieControls)
#include "tst_moviecontrols.moc"

// The window's animation player outside the window, over a stub of what it asks of the window:
// player and controls made once for the first animation and emptied by a still image, the
// layout it asks for and the band it takes, Space, Escape, the steps and Home and End, clicks on
// the picture that the crop editor may keep, and the frames it copies.
#include "app/Settings.h"
#include "db/DbManager2.h"
#include "gl/ImageItemGL.h"
#include "movie/MovieControls.h"
#include "movie/SimpleMovie.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/IMovieView.h"
#include "view/MovieBand.h"
#include "view/WindowMovie.h"

#include <QDir>
#include <QFile>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QtTest/QtTest>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow

class StubView : public IMovieView
{
public:
    void layoutHud() override { ++layouts; }
    bool editorTakesClicks() const override { return editorClicks; }

    int layouts = 0;
    bool editorClicks = false;
};

// The player's controller over a fresh model, started as the window starts it.
struct Stage
{
    Stage()
    {
        scene.setSceneRect(0, 0, 700, 500);
        movie.start(&item, QPalette());
    }

    MovieControls *controls() const
    {
        for (QGraphicsItem *i : scene.items()) {
            if (auto *c = qobject_cast<MovieControls *>(i->toGraphicsObject()))
                return c;
        }
        return nullptr;
    }
    int controlsCount() const
    {
        int n = 0;
        for (QGraphicsItem *i : scene.items())
            n += qobject_cast<MovieControls *>(i->toGraphicsObject()) ? 1 : 0;
        return n;
    }
    SimpleMovie *player() const { return movie.findChild<SimpleMovie *>(); }
    bool waitState(SimpleMovie::State state)
    {
        return QTest::qWaitFor([this, state] { return player() && player()->state() == state; }, Patience);
    }
    bool space(Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, Qt::Key_Space, modifiers);
        return movie.spaceKey(&e);
    }
    // Opens the animation and plays it once its frames are in.
    bool play(const QString &gif) { return model.load(gif) && space() && waitState(SimpleMovie::Playing); }

    TestSupport::WindowStage model{true};
    QGraphicsScene scene;
    ImageItemGL item;
    StubView view;
    WindowMovie movie{view, model.provider, &scene, nullptr};
};

} // namespace

class TestWindowMovie : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }
    void init() { QFile::remove(settingsFilePath()); }
    void madeOnceForAnimations();
    void spaceKey_data();
    void spaceKey();
    void escapePausesThenStops();
    void stepsOnlyWhilePaused();
    void homeAndEndOnlyWhileRunning();
    void clicksTheEditorKeeps_data();
    void clicksTheEditorKeeps();
    void controlsTakeTheirBand();
    void framesCopiedInOrder();

private:
    QString gif;
    QString still;
};

void TestWindowMovie::initTestCase()
{
    const QString folder = TestSupport::makeTempDir();
    still = TestSupport::writeImage(folder, QStringLiteral("a.jpg"), 320, 240);
    QVERIFY(!still.isEmpty());
    gif = QDir(folder).filePath(QStringLiteral("b.gif"));
    QVERIFY(
        TestSupport::writeColourGif(gif, {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)}, 100, 320, 240));
}

void TestWindowMovie::madeOnceForAnimations()
{
    Stage s;
    QVERIFY(s.model.load(still));
    QVERIFY(!s.player());
    QVERIFY(!s.controls());
    QVERIFY(s.model.load(gif));
    SimpleMovie *player = s.player();
    QVERIFY(player);
    QCOMPARE(s.movie.player(), player);
    QVERIFY(s.controls() && s.controls()->isVisible());
    QVERIFY(s.view.layouts > 0);
    // A still image hides the controls and empties the player; the next animation reuses both.
    QVERIFY(s.model.load(still));
    QVERIFY(!s.controls()->isVisible());
    QVERIFY(s.movie.frames().empty());
    QVERIFY(s.model.load(gif));
    QCOMPARE(s.movie.player(), player);
    QCOMPARE(s.controlsCount(), 1);
    QVERIFY(s.controls()->isVisible());
}

void TestWindowMovie::spaceKey_data()
{
    QTest::addColumn<bool>("animation");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<bool>("backwards");
    QTest::newRow("Space over an animation plays it") << true << int(Qt::NoModifier) << true << false;
    QTest::newRow("Shift+Space plays it backwards") << true << int(Qt::ShiftModifier) << true << true;
    QTest::newRow("Ctrl+Space is not the player's") << true << int(Qt::ControlModifier) << false << false;
    QTest::newRow("Space over a still image is not the player's")
        << false << int(Qt::NoModifier) << false << false;
}

void TestWindowMovie::spaceKey()
{
    QFETCH(bool, animation);
    QFETCH(int, modifiers);
    QFETCH(bool, taken);
    QFETCH(bool, backwards);
    Stage s;
    QVERIFY(s.model.load(animation ? gif : still));
    QCOMPARE(s.space(Qt::KeyboardModifiers(modifiers)), taken);
    if (!taken)
        return;
    QVERIFY(s.waitState(SimpleMovie::Playing));
    QCOMPARE(s.player()->isBackwards(), backwards);
}

void TestWindowMovie::escapePausesThenStops()
{
    Stage s;
    QVERIFY(!s.movie.escape());
    QVERIFY(s.play(gif));
    QVERIFY(s.movie.isPlaying());
    QVERIFY(s.movie.escape());
    QCOMPARE(s.player()->state(), SimpleMovie::Paused);
    QVERIFY(s.movie.isPlaying());
    QVERIFY(s.movie.escape());
    QCOMPARE(s.player()->state(), SimpleMovie::Stopped);
    QVERIFY(!s.movie.isPlaying());
    QVERIFY(!s.movie.escape());
}

void TestWindowMovie::stepsOnlyWhilePaused()
{
    Stage s;
    QVERIFY(s.play(gif));
    QVERIFY(!s.movie.stepForward());
    QVERIFY(!s.movie.stepBack());
    QVERIFY(s.space());
    QVERIFY(s.waitState(SimpleMovie::Paused));
    const int frame = s.player()->currentFrame();
    QVERIFY(s.movie.stepForward());
    QCOMPARE(s.player()->currentFrame(), (frame + 1) % 3);
    QVERIFY(s.movie.stepBack());
    QCOMPARE(s.player()->currentFrame(), frame);
}

void TestWindowMovie::homeAndEndOnlyWhileRunning()
{
    Stage s;
    QVERIFY(!s.movie.toFirstFrame());
    QVERIFY(s.play(gif));
    QVERIFY(s.space());
    QVERIFY(s.waitState(SimpleMovie::Paused));
    QVERIFY(s.movie.toLastFrame());
    QCOMPARE(s.player()->currentFrame(), 2);
    QVERIFY(s.movie.toFirstFrame());
    QCOMPARE(s.player()->currentFrame(), 0);
    QVERIFY(s.movie.escape());
    QCOMPARE(s.player()->state(), SimpleMovie::Stopped);
    QVERIFY(!s.movie.toLastFrame());
}

void TestWindowMovie::clicksTheEditorKeeps_data()
{
    QTest::addColumn<bool>("editorClicks");
    QTest::newRow("a click on the picture plays") << false;
    QTest::newRow("a click the crop editor takes does not") << true;
}

void TestWindowMovie::clicksTheEditorKeeps()
{
    QFETCH(bool, editorClicks);
    Stage s;
    QVERIFY(s.model.load(gif));
    s.view.editorClicks = editorClicks;
    QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMouseRelease);
    s.movie.onContentClicked(&click);
    if (editorClicks) {
        QVERIFY(!s.player()->isPlaying());
        return;
    }
    QVERIFY(s.waitState(SimpleMovie::Playing));
}

void TestWindowMovie::controlsTakeTheirBand()
{
    Stage s;
    QVERIFY(s.model.load(gif));
    MovieControls *controls = s.controls();
    controls->setMinimumHeight(80);
    s.movie.layout();
    QCOMPARE(controls->geometry(), movieControlsBand(QSizeF(700, 500), 80));
    QCOMPARE(controls->geometry(), QRectF(0, 400, 700, 100));
}

void TestWindowMovie::framesCopiedInOrder()
{
    Stage s;
    QVERIFY(s.movie.frames().empty());
    QVERIFY(s.play(gif));
    QTRY_COMPARE_WITH_TIMEOUT(s.movie.frames().size(), std::size_t(3), Patience);
    for (const FImage &frame : s.movie.frames())
        QCOMPARE(frame.width(), 320u);
    QVERIFY(s.model.load(still));
    QVERIFY(s.movie.frames().empty());
}

QTEST_MAIN(TestWindowMovie)
#include "tst_windowmovie.moc"

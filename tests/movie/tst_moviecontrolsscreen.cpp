// The movie controls over a playing GIF in a view on a real X display: under the pointer the
// play circle, the pill, its track cells and the speed label show where the layout puts them;
// two seconds after the pointer left they are gone.
#include "db/DbManager2.h"
#include "movie/Controls.h"
#include "movie/MovieControls.h"
#include "movie/MovieWiring.h"
#include "movie/Play.h"
#include "movie/Track.h"
#include "tests/support/HudTest.h"
#include "tests/support/ModelPlayer.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <memory>

namespace {

constexpr int Patience = 30000;
const QColor Backdrop(0, 80, 0);
const QColor Button(40, 60, 200);   // circle and pill
const QColor Window(250, 250, 250); // glyphs and played cells
const QColor ButtonText(250, 220, 60);

QPalette hudPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Window);
    palette.setColor(QPalette::Button, Button);
    palette.setColor(QPalette::ButtonText, ButtonText);
    palette.setColor(QPalette::Dark, Qt::darkGray);
    return palette;
}

bool near(QRgb a, const QColor &b)
{
    return TestSupport::near(a, b.rgb(), 12);
}

// How many pixels of the rectangle are near the colour.
int count(const QImage &shot, const QRect &rect, const QColor &colour)
{
    int n = 0;
    const QRect r = rect & shot.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += near(shot.pixel(x, y), colour);
    return n;
}

} // namespace

class TestMovieControlsScreen : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void controlsOverAPlayingGif()
    {
        const QString path = QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("anim.gif"));
        QVERIFY(TestSupport::writeGif(path, 12, 40, 30));
        std::unique_ptr<ImageProvider> provider(new ImageProvider);
        SimpleMovie movie;
        ModelPlayer::connect(provider.get(), &movie);

        QGraphicsScene scene;
        scene.setBackgroundBrush(Backdrop);
        QGraphicsView view(&scene);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setGeometry(40, 40, 480, 320);
        scene.setSceneRect(0, 0, 480, 320);
        auto *controls = new MovieControls(hudPalette());
        scene.addItem(controls);
        // As the window's panel layout places them: the bottom band, a fifth of the height.
        const int h = qMax(int(0.2 * 320), int(controls->minimumHeight()));
        controls->setGeometry(0, 320 - h, 480, h);
        connectMovieControls(&movie, controls);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QTest::mouseMove(view.viewport(), QPoint(240, 20));

        QVERIFY(ModelPlayer::open(provider.get(), path, Patience));
        movie.play();
        QTRY_VERIFY_WITH_TIMEOUT(movie.isReady() && movie.isPlaying(), Patience);

        const Play *play = controls->play;
        QTest::mouseMove(view.viewport(), play->mapToScene(play->smallCircle().center()).toPoint());
        QTRY_COMPARE(controls->controlsOpacity(), 1.0);
        QTRY_COMPARE(controls->playOpacity(), 1.0);
        QTest::qWait(100);
        const QImage shot = view.viewport()->grab().toImage();
        shot.save(QDir(TestSupport::makeTempDir()).filePath(QStringLiteral("controls.png")));

        // The small circle, left of its pause glyph.
        const QRectF circle = play->mapRectToScene(play->smallCircle());
        QVERIFY2(near(shot.pixel(QPointF(circle.left() + 6, circle.center().y()).toPoint()), Button),
                 qPrintable(TestSupport::describe(shot.pixel(circle.center().toPoint()))));
        QVERIFY(count(shot, circle.toRect(), Window) > 20);
        // The pill: above the cells of its track, and at both rounded ends nothing outside.
        const Controls *bar = controls->controls;
        const Track *track = bar->track;
        const QRectF pill = bar->mapRectToScene(bar->boundingRect());
        const QPointF aboveCells = track->mapToScene(QPointF(track->mainRect.left() + 10, 2));
        QVERIFY(near(shot.pixel(aboveCells.toPoint()), Button));
        QVERIFY(near(shot.pixel(QPoint(int(pill.left()) - 2, int(pill.center().y()))), Backdrop));
        QVERIFY(near(shot.pixel(QPoint(int(pill.right()) + 2, int(pill.center().y()))), Backdrop));
        // The track's cells: the played ones in the window colour, inside the strip only.
        const QRect cells = track->mapRectToScene(QRectF(track->mainRect)).toRect();
        QVERIFY(count(shot, cells, Window) > 0);
        QCOMPARE(count(shot, cells, Backdrop), 0);
        // The speed label "x1" in its own rectangle at the right end.
        const QRect label = bar->mapRectToScene(QRectF(bar->labelRect)).toRect();
        QVERIFY(label.left() >= cells.right());
        int text = 0;
        for (int y = label.top(); y <= label.bottom(); ++y)
            for (int x = label.left(); x <= label.right(); ++x)
                text += qRed(shot.pixel(x, y)) > 150 && qGreen(shot.pixel(x, y)) > 120 &&
                        qBlue(shot.pixel(x, y)) < 160;
        QVERIFY2(text > 5, "no label text");

        // Away from the band: two seconds later the controls are gone.
        QTest::mouseMove(view.viewport(), QPoint(240, 20));
        QTest::qWait(1500);
        QCOMPARE(controls->controlsOpacity(), 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(controls->controlsOpacity(), 0.0, 3000);
        QTRY_COMPARE(controls->playOpacity(), 0.0);
        QTest::qWait(100);
        const QImage after = view.viewport()->grab().toImage();
        const QRect band(0, 320 - h, 480, h);
        QCOMPARE(count(after, band, Backdrop), band.width() * band.height());
        movie.pause();
        delete controls;
    }
};

LUMO_HUD_TEST_MAIN(TestMovieControlsScreen)
#include "tst_moviecontrolsscreen.moc"

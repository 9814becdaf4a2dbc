// The peek popup: its geometry above the anchor, clamping at the bounds with the corner beside
// the arrow, the cut title, the animation badge, the throbber's delay against scripted database
// answers, the save button's press, click and tooltip, and a thumbnail from the real database.
#include "app/FImage.h"
#include "app/Names.h"
#include "db/DbManager2.h"
#include "items/ToolTipEvent.h"
#include "movie/PeekThumb.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/TestSupport.h"
#include "tests/support/ThumbAnswers.h"

#include <FreeImage.h>
#include <QAction>
#include <QGraphicsScene>
#include <QPainter>
#include <QSignalSpy>
#include <QTimer>

using ThumbAnswers::RecordingRequests;

namespace {

const QColor Base(20, 20, 30);        // the body
const QColor Button(200, 60, 40);     // number box and badge
const QColor ButtonText(90, 230, 90); // number and title
const QColor Backdrop(255, 255, 255);

QPalette peekPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Base, Base);
    palette.setColor(QPalette::Button, Button);
    palette.setColor(QPalette::ButtonText, ButtonText);
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    return palette;
}

struct Stage
{
    explicit Stage(int gap = 5)
        : peek(new PeekThumb(nullptr, gap))
    {
        peek->setPalette(peekPalette());
        peek->thumbRequests = &requests;
        scene.addItem(peek);
        scene.setSceneRect(0, 0, 400, 300);
    }
    ~Stage() { delete peek; }

    QImage render()
    {
        QImage image(400, 300, QImage::Format_ARGB32_Premultiplied);
        image.fill(Backdrop);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), scene.sceneRect());
        return image;
    }
    // The popup's pixel at p in its own coordinates.
    QRgb at(const QImage &image, QPoint p) const { return image.pixel(p + peek->pos().toPoint()); }

    RecordingRequests requests; // outlives the popup, which cancels through it
    QGraphicsScene scene;
    PeekThumb *peek;
};

DbEntry thumbAnswer(const QString &name, int width, int height)
{
    return {{EntryKeys::key, name},
            {EntryKeys::thumb, QVariant::fromValue(FImage(TestSupport::makeGradient(width, height, 24)))},
            {EntryKeys::width, width * 4},
            {EntryKeys::height, height * 4}};
}

bool isText(QRgb pixel)
{
    return qGreen(pixel) > 150 && qRed(pixel) < 160 && qBlue(pixel) < 160;
}

} // namespace

class TestPeekThumb : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void aboveItsAnchorAtTheConstructorsSize()
    {
        Stage stage;
        stage.peek->setAbove(true);
        QCOMPARE(stage.peek->size(), QSizeF(139, 136));
        QCOMPARE(stage.peek->bodyRect().height(), 126.0);
        QCOMPARE(stage.peek->bodyRect().top(), 0.0);
        QVERIFY(stage.peek->saveRect().isNull());
        stage.peek->addAction(new QAction(QStringLiteral("save"), stage.peek));
        const QRect save = stage.peek->saveRect();
        QCOMPARE(save.left(), 0);
        QCOMPARE(save.right(), 25);
        QCOMPARE(save.top(), 101);
        QCOMPARE(save.bottom(), 126);
    }

    void belowItsAnchorTheButtonSitsUnderTheImage()
    {
        Stage stage(0);
        stage.peek->addAction(new QAction(QStringLiteral("save"), stage.peek));
        QCOMPARE(stage.peek->bodyRect(), QRectF(0, 5, 139, 126));
        QCOMPARE(stage.peek->saveRect(), QRect(0, 106, 26, 26));
    }

    void startsNotInteractiveWithNumberZero()
    {
        Stage stage;
        QCOMPARE(stage.peek->acceptedMouseButtons(), Qt::NoButton);
        QVERIFY(!stage.peek->acceptHoverEvents());
        QVERIFY(!stage.peek->isEnabled());
        QCOMPARE(stage.peek->shownNumber(), 0);
        stage.peek->setInteractive(true);
        QCOMPARE(stage.peek->acceptedMouseButtons(), Qt::LeftButton);
        QVERIFY(stage.peek->isEnabled());
    }

    void placing_data()
    {
        QTest::addColumn<QPointF>("anchor");
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("tip");
        QTest::newRow("an anchor in the middle centres the popup over it")
            << QPointF(200, 200) << QPoint(131, 64) << QPoint(69, 131);
        QTest::newRow("an anchor near the left bound clamps the popup inside")
            << QPointF(5, 200) << QPoint(2, 64) << QPoint(3, 131);
        QTest::newRow("an anchor near the right bound clamps it at the right")
            << QPointF(395, 200) << QPoint(259, 64) << QPoint(136, 131);
    }
    void placing()
    {
        QFETCH(QPointF, anchor);
        QFETCH(QPoint, pos);
        QFETCH(QPoint, tip);
        Stage stage;
        stage.peek->setAbove(true);
        stage.peek->moveToAnchor(anchor, QRectF(2, 0, 396, 300));
        QCOMPARE(stage.peek->pos().toPoint(), pos);
        QCOMPARE(stage.peek->arrowTip(), tip);
    }

    void cornerBesideAnArrowAtTheEdgeTurnsSquare()
    {
        Stage stage;
        stage.peek->setAbove(true);
        const QPoint corner(0, 125); // the body's bottom-left pixel
        stage.peek->moveToAnchor(QPointF(200, 200), QRectF(2, 0, 396, 300));
        QCOMPARE(stage.at(stage.render(), corner), Backdrop.rgb());
        stage.peek->moveToAnchor(QPointF(5, 200), QRectF(2, 0, 396, 300));
        const QImage image = stage.render();
        QCOMPARE(stage.at(image, corner), Base.rgb());
        // The arrow still points at the anchor, just below the body.
        QCOMPARE(image.pixel(2 + 3, 64 + 128), Base.rgb());
    }

    void wideTitleIsCutAtTheTitleRectangle()
    {
        Stage stage;
        stage.peek->setAbove(true);
        stage.peek->moveToAnchor(QPointF(200, 200), QRectF(2, 0, 396, 300));
        stage.peek->setTitle(QStringLiteral("a_file_name_much_too_wide_for_the_popup_to_show.gif"));
        const QImage image = stage.render();
        int leftmost = 1000;
        for (int y = 103; y < 128; ++y)
            for (int x = 0; x < 139; ++x)
                if (isText(stage.at(image, QPoint(x, y)))) {
                    leftmost = qMin(leftmost, x);
                    QVERIFY2(x <= 132, qPrintable(QStringLiteral("text at x %1").arg(x)));
                }
        QVERIFY2(leftmost < 12, "the title is not left-aligned");
    }

    void badgeForMoreThanOnePage_data()
    {
        QTest::addColumn<int>("pages");
        QTest::addColumn<bool>("badge");
        QTest::newRow("a GIF of one page has no badge") << 1 << false;
        QTest::newRow("a GIF of two pages has one") << 2 << true;
    }
    void badgeForMoreThanOnePage()
    {
        QFETCH(int, pages);
        QFETCH(bool, badge);
        Stage stage;
        stage.peek->setAbove(true);
        stage.peek->moveToAnchor(QPointF(200, 200), QRectF(2, 0, 396, 300));
        stage.peek->setFile(QStringLiteral("movie.GIF"));
        QCOMPARE(stage.requests.take(), QStringList({QStringLiteral("request 0 [movie.GIF] level 1 flags 48"),
                                                     QStringLiteral("entries 1 [movie.GIF] pages")}));
        const DbEntry entry{{EntryKeys::key, QStringLiteral("movie.GIF")}, {EntryKeys::pages, pages}};
        ThumbAnswers::answer(stage.peek, 1, DbEntryList{entry});
        QCOMPARE(stage.peek->pages(), pages);
        // Inside the badge box, off its play glyph.
        const QRgb pixel = stage.at(stage.render(), QPoint(8, 5 + 82));
        QCOMPARE(pixel == Button.rgb(), badge);
    }

    void otherFilesNeverAskForPages()
    {
        Stage stage;
        stage.peek->setFile(QStringLiteral("gif"));
        stage.peek->setFile(QStringLiteral("photo.jpg"));
        QCOMPARE(stage.requests.take(),
                 QStringList({QStringLiteral("request 0 [gif] level 1 flags 48"),
                              QStringLiteral("request 0 [photo.jpg] level 1 flags 48")}));
    }

    void throbberDelay_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("withThumb");
        QTest::addColumn<bool>("throbbing");
        QTest::newRow("a thumbnail after 50 ms never shows the throbber") << true << true << false;
        QTest::newRow("an empty answer after 50 ms never shows it either") << true << false << false;
        QTest::newRow("no answer leaves it spinning") << false << false << true;
    }
    void throbberDelay()
    {
        QFETCH(bool, answered);
        QFETCH(bool, withThumb);
        QFETCH(bool, throbbing);
        Stage stage;
        stage.peek->setFile(QStringLiteral("a.jpg"));
        PeekThumb *peek = stage.peek;
        if (answered) {
            const DbEntryList list = withThumb ? DbEntryList{thumbAnswer("a.jpg", 32, 24)} : DbEntryList{};
            QTimer::singleShot(50, peek, [peek, list] { ThumbAnswers::answer(peek, 0, list); });
        }
        QTest::qWait(350);
        QCOMPARE(peek->throbbing(), throbbing);
        QCOMPARE(peek->shownPixmap().isNull(), !withThumb);
        if (withThumb)
            QCOMPARE(peek->shownPixmap().size(), QSize(32, 24));
        if (!throbbing)
            return;
        const qreal angle = peek->throbRotation();
        QTRY_VERIFY(peek->throbRotation() != angle);
        peek->setPixmap(QPixmap(8, 8));
        QVERIFY(!peek->throbbing());
    }

    void throbberOnlyWhileNoThumbnailIsShown()
    {
        Stage stage;
        stage.peek->setPixmap(QPixmap(8, 8));
        stage.peek->showThrobber(0);
        QVERIFY(!stage.peek->throbbing());
        stage.peek->setPixmap(QPixmap());
        stage.peek->showThrobber(0);
        QVERIFY(stage.peek->throbbing());
    }

    void pressOutsideTheSaveButtonHidesThePopup()
    {
        Stage stage;
        stage.peek->setAbove(true);
        stage.peek->setInteractive(true);
        auto *save = new QAction(QStringLiteral("save"), stage.peek);
        stage.peek->addAction(save);
        QSignalSpy triggered(save, &QAction::triggered);
        SceneEvents::hoverEnter(stage.peek, QPointF(70, 50));
        SceneEvents::press(stage.peek, QPointF(70, 50));
        QVERIFY(!stage.peek->isVisible());
        QCOMPARE(triggered.count(), 0);
    }

    void clickOnTheSaveButtonTriggersAndStaysOpen()
    {
        Stage stage;
        stage.peek->setAbove(true);
        stage.peek->setInteractive(true);
        auto *save = new QAction(QStringLiteral("save"), stage.peek);
        stage.peek->addAction(save);
        QSignalSpy triggered(save, &QAction::triggered);
        SceneEvents::hoverEnter(stage.peek, QPointF(10, 110));
        SceneEvents::press(stage.peek, QPointF(10, 110));
        SceneEvents::release(stage.peek, QPointF(10, 110));
        QVERIFY(stage.peek->isVisible());
        QCOMPARE(triggered.count(), 1);
    }

    void tooltipOnlyOverTheSaveButton()
    {
        Stage stage;
        stage.peek->setAbove(true);
        stage.peek->setInteractive(true);
        stage.peek->addAction(new QAction(QStringLiteral("save"), stage.peek));
        const auto tipAt = [&stage](const QPointF &pos) {
            SceneEvents::hoverMove(stage.peek, pos);
            ToolTipEvent event(pos.toPoint(), pos.toPoint());
            stage.scene.sendEvent(stage.peek, &event);
            return stage.peek->toolTip();
        };
        SceneEvents::hoverEnter(stage.peek, QPointF(70, 50));
        QCOMPARE(tipAt(QPointF(12, 112)), QStringLiteral("<b>Save</b> frame..."));
        QCOMPARE(tipAt(QPointF(70, 50)), QString());
    }

    void destructionCancelsOnlyAfterAsking()
    {
        RecordingRequests requests;
        {
            PeekThumb quiet(nullptr, 0);
            quiet.thumbRequests = &requests;
        }
        QVERIFY(requests.log.isEmpty());
        {
            PeekThumb asking(nullptr, 0);
            asking.thumbRequests = &requests;
            asking.setFile(QStringLiteral("a.jpg"));
        }
        QCOMPARE(requests.log.last(), QStringLiteral("cancel"));
    }

    void fileOfARealFolderShowsItsStoredThumbnail()
    {
        const QString folder = TestSupport::makeTempDir(QStringLiteral("peek"));
        QVERIFY(!TestSupport::writeImage(folder, QStringLiteral("wide.jpg"), 400, 200).isEmpty());
        QSignalSpy updated(DbManager2::instance(), &DbManager2::updated);
        DbManager2::changeDir(folder);
        QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 30000);

        PeekThumb peek(nullptr, 0);
        peek.setFile(QStringLiteral("wide.jpg"));
        QCOMPARE(peek.shownTitle(), QStringLiteral("wide.jpg"));
        QTRY_VERIFY_WITH_TIMEOUT(!peek.shownPixmap().isNull(), 30000);
        QCOMPARE(peek.shownPixmap().size(), QSize(128, 64));
        QVERIFY(!peek.throbbing());
    }
};

LUMO_HUD_TEST_MAIN(TestPeekThumb)
#include "tst_peekthumb.moc"

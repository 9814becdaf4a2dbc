// The play button alone: its size and circles, which glyph each look shows, the hit area of a
// press, the mirrored glyphs and the tooltip, rendered offscreen.
#include "items/ToolTipEvent.h"
#include "movie/Play.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/TestSupport.h"

#include <QGraphicsScene>
#include <QPainter>

namespace {

const QColor Window(250, 250, 250); // the glyphs' tint
const QColor Button(40, 60, 200);   // the circle

QPalette hudPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, Window);
    palette.setColor(QPalette::Button, Button);
    palette.setColor(QPalette::Dark, Qt::darkGray);
    return palette;
}

struct Stage
{
    QGraphicsScene scene;
    Play *play = new Play(nullptr, hudPalette());

    Stage() { scene.addItem(play); }

    QImage render()
    {
        const QSize size = play->size();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(image.rect()), QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }
};

bool isGlyph(QRgb pixel)
{
    return qRed(pixel) > 150 && qGreen(pixel) > 150;
}

// The box of the glyph's bright pixels.
QRect glyphBox(const QImage &image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isGlyph(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

bool isCircle(QRgb pixel)
{
    return TestSupport::near(pixel, Button.rgb(), 8);
}

} // namespace

class TestPlay : public QObject
{
    Q_OBJECT

private slots:
    void sizesAreEven();
    void glyphForTheSize_data();
    void glyphForTheSize();
    void fourLooks_data();
    void fourLooks();
    void pausedAfterPlayingKeepsTheSmallCircle();
    void cornerPressArmsNothing();
    void clickInsideTheCircle();
    void mirroredPlayGlyph();
    void mirroredStopIsDrawnUnmirrored();
    void tooltipNamesTheFrames();
};

void TestPlay::sizesAreEven()
{
    Stage stage;
    QCOMPARE(stage.play->size(), QSize(60, 60));
    stage.play->setSize(55, 55);
    QCOMPARE(stage.play->size(), QSize(54, 54));
    QCOMPARE(stage.play->boundingRect(), QRectF(0, 0, 54, 54));
    QCOMPARE(stage.play->smallCircle(), QRectF(7, 7, 40, 40));
}

void TestPlay::glyphForTheSize_data()
{
    QTest::addColumn<int>("side");
    QTest::addColumn<int>("glyphHeight");
    QTest::newRow("46 pixels are within 10 of the small circle: the small glyph") << 46 << 13;
    QTest::newRow("52 pixels show the large glyph") << 52 << 18;
    QTest::newRow("the 60-pixel button shows the large glyph") << 60 << 18;
}

void TestPlay::glyphForTheSize()
{
    QFETCH(int, side);
    QFETCH(int, glyphHeight);
    Stage stage;
    stage.play->setSize(side, side);
    const QRect glyph = glyphBox(stage.render());
    QVERIFY2(qAbs(glyph.height() - glyphHeight) <= 1, qPrintable(QString::number(glyph.height())));
    // Centred on the button.
    QVERIFY(qAbs(glyph.center().y() - side / 2) <= 1);
}

void TestPlay::fourLooks_data()
{
    QTest::addColumn<bool>("small");
    QTest::addColumn<bool>("pause");
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<bool>("bigCircle");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<bool>("splitGlyph");
    QTest::newRow("play on the large circle") << false << false << false << true << QSize(14, 18) << false;
    QTest::newRow("small play on the small circle")
        << true << false << false << false << QSize(10, 13) << false;
    QTest::newRow("pause on the small circle") << false << true << false << false << QSize(10, 13) << true;
    QTest::newRow("stop on the large circle") << false << false << true << true << QSize(11, 11) << false;
}

void TestPlay::fourLooks()
{
    QFETCH(bool, small);
    QFETCH(bool, pause);
    QFETCH(bool, stopped);
    QFETCH(bool, bigCircle);
    QFETCH(QSize, glyph);
    QFETCH(bool, splitGlyph);
    Stage stage;
    stage.play->setSmall(small);
    stage.play->setShowPause(pause);
    stage.play->setStopped(stopped);
    const QImage image = stage.render();
    // The large circle reaches 5 pixels from the edge, the small one starts at 10.
    QCOMPARE(isCircle(image.pixel(5, 30)), bigCircle);
    QVERIFY(isCircle(image.pixel(13, 30)));
    QVERIFY(!isCircle(image.pixel(1, 1)));
    const QRect box = glyphBox(image);
    QVERIFY2(qAbs(box.width() - glyph.width()) <= 1 && qAbs(box.height() - glyph.height()) <= 1,
             qPrintable(QStringLiteral("%1 x %2").arg(box.width()).arg(box.height())));
    // The pause bars leave a gap in the middle.
    QCOMPARE(!isGlyph(image.pixel(box.center().x(), box.center().y())), splitGlyph);
}

void TestPlay::pausedAfterPlayingKeepsTheSmallCircle()
{
    Stage stage;
    stage.play->setSmall(true);
    stage.play->setShowPause(true);
    stage.play->setShowPause(false);
    QVERIFY(stage.play->shape().boundingRect().width() <= 40.5);
    QImage image = stage.render();
    QVERIFY(!isCircle(image.pixel(5, 30)));
    QVERIFY(qAbs(glyphBox(image).height() - 13) <= 1);
    // The stop pop returns to the large circle.
    stage.play->setSmall(false);
    stage.play->setStopped(true);
    image = stage.render();
    QVERIFY(isCircle(image.pixel(5, 30)));
}

void TestPlay::cornerPressArmsNothing()
{
    Stage stage;
    int clicks = 0;
    QObject::connect(stage.play, &Play::clicked, [&] { ++clicks; });
    SceneEvents::press(stage.play, QPointF(2, 2));
    SceneEvents::move(stage.play, QPointF(30, 30));
    SceneEvents::release(stage.play, QPointF(30, 30));
    QCOMPARE(clicks, 0);
    // Routed by the scene the corner is not the button's at all.
    SceneEvents::press(&stage.scene, QPointF(2, 2));
    SceneEvents::release(&stage.scene, QPointF(2, 2));
    QCOMPARE(clicks, 0);
}

void TestPlay::clickInsideTheCircle()
{
    Stage stage;
    int clicks = 0;
    QObject::connect(stage.play, &Play::clicked, [&] { ++clicks; });
    SceneEvents::move(&stage.scene, QPointF(30, 30));
    SceneEvents::press(&stage.scene, QPointF(30, 30));
    QImage image = stage.render();
    QVERIFY(TestSupport::near(image.pixel(13, 30), QColor(Qt::darkGray).rgb(), 8)); // pressed and hovered
    SceneEvents::release(&stage.scene, QPointF(30, 30));
    QCOMPARE(clicks, 1);
    // A press that leaves the circle and comes back still clicks.
    SceneEvents::press(&stage.scene, QPointF(30, 30));
    SceneEvents::move(&stage.scene, QPointF(2, 2), Qt::LeftButton);
    SceneEvents::move(&stage.scene, QPointF(31, 30), Qt::LeftButton);
    SceneEvents::release(&stage.scene, QPointF(31, 30));
    QCOMPARE(clicks, 2);
}

void TestPlay::mirroredPlayGlyph()
{
    Stage stage;
    const QImage plain = stage.render();
    stage.play->setMirrored(true);
    const QImage mirrored = stage.render();
    QVERIFY(mirrored != plain);
    QCOMPARE(glyphBox(mirrored), glyphBox(plain.mirrored(true, false)));
    int differing = 0;
    const QImage flipped = plain.mirrored(true, false);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 60; ++x)
            differing += TestSupport::near(mirrored.pixel(x, y), flipped.pixel(x, y), 3) ? 0 : 1;
    QCOMPARE(differing, 0);
}

void TestPlay::mirroredStopIsDrawnUnmirrored()
{
    Stage stage;
    stage.play->setStopped(true);
    const QImage plain = stage.render();
    stage.play->setMirrored(true);
    QCOMPARE(stage.render(), plain);
    // Also on the small circle with pause shown.
    stage.play->setShowPause(true);
    const QImage small = stage.render();
    stage.play->setMirrored(false);
    QCOMPARE(stage.render(), small);
}

void TestPlay::tooltipNamesTheFrames()
{
    Stage stage;
    stage.play->framesCount = [] { return 7u; };
    ToolTipEvent event(QPoint(30, 30), QPoint(30, 30));
    stage.scene.sendEvent(stage.play, &event);
    const QString tip = stage.play->toolTip();
    QVERIFY(tip.contains(QStringLiteral("<b>Play Animation</b> (7 frames)")));
    QVERIFY(tip.contains(QStringLiteral("Shift+Space")));
    QVERIFY(tip.contains(QStringLiteral("<b>Pause/Stop</b>")));
}

LUMO_HUD_TEST_MAIN(TestPlay)
#include "tst_play.moc"

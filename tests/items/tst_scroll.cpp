// The strip's scroll bar: the slider's width from the visible ratio, jumps and drags on the
// track and past its ends, a track too short to move in, the slider cut at the track, the bar
// that shows only its grip while the strip does not overflow, values set from outside, and an
// empty range.
#include "items/Scroll.h"
#include "items/Sprite.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/StripStage.h"

#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

namespace {

// A bar whose track runs from 17 (right of the 20-wide grip mask, less 3) to 317: 300 units.
struct BarStage
{
    BarStage()
    {
        host->setPalette(StripStage::palette());
        scene.addItem(host);
        bar = new Scroll(host);
        bar->applyPalette(StripStage::palette());
        bar->setBarHeight(12);
        bar->setBarWidth(320);
        bar->setRange(0, 240);
    }
    ~BarStage() { delete host; }

    void show(qreal visibility = 1)
    {
        bar->show();
        bar->setOpacity(1);
        bar->setScrollVisiblity(visibility);
    }
    QImage render()
    {
        QImage image(330, 12, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        scene.render(&painter, QRectF(0, 0, 320, 12), bar->sceneBoundingRect());
        return image;
    }

    QGraphicsScene scene;
    QGraphicsWidget *host = new QGraphicsWidget;
    Scroll *bar = nullptr;
};

} // namespace

class TestScroll : public QObject
{
    Q_OBJECT

private slots:
    void theTrackLiesRightOfTheGrip()
    {
        BarStage stage;
        QCOMPARE(stage.bar->grip->size, QSize(17, 12));
        QCOMPARE(stage.bar->trackStart(), 17);
        QCOMPARE(stage.bar->trackEnd(), 317);
        QCOMPARE(stage.bar->slider.top(), 5);
        QCOMPARE(stage.bar->slider.height(), 4);
    }

    void sliderWidths_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("width");
        QTest::newRow("a tenth of the track") << 0.1 << 30;
        QTest::newRow("a hundredth still gives 10") << 0.01 << 10;
        QTest::newRow("an empty strip's endless ratio gives the whole track") << qInf() << 300;
    }
    void sliderWidths()
    {
        QFETCH(double, ratio);
        QFETCH(int, width);
        BarStage stage;
        stage.bar->setVisibleRatio(ratio);
        QCOMPARE(stage.bar->slider.width(), width);
    }

    void aTrackNoLongerThanTheSliderIgnoresPressesAndDrags()
    {
        BarStage stage;
        stage.show();
        stage.bar->setVisibleRatio(1);
        QSignalSpy values(stage.bar, &Scroll::valueChanged);
        const QRect before = stage.bar->slider;
        SceneEvents::press(stage.bar, QPointF(200, 6));
        SceneEvents::move(stage.bar, QPointF(100, 6));
        QCOMPARE(values.count(), 0);
        QCOMPARE(stage.bar->slider, before);
    }

    void aPressLeftOfTheSliderCentresItThereAndFollows()
    {
        BarStage stage;
        stage.show();
        stage.bar->setVisibleRatio(0.2); // 60 wide
        stage.bar->setValue(120);        // left at 137
        QCOMPARE(stage.bar->slider.left(), 137);
        QSignalSpy values(stage.bar, &Scroll::valueChanged);
        SceneEvents::press(stage.bar, QPointF(50, 6));
        QCOMPARE(stage.bar->slider.left(), 20);
        QCOMPARE(values.takeLast().at(0).toInt(), 3);
        SceneEvents::move(stage.bar, QPointF(100, 6));
        QCOMPARE(stage.bar->slider.left(), 70);
        QCOMPARE(values.takeLast().at(0).toInt(), 53);
        // Not past the track's start.
        SceneEvents::move(stage.bar, QPointF(-100, 6));
        QCOMPARE(stage.bar->slider.left(), 17);
        QCOMPARE(values.takeLast().at(0).toInt(), 0);
        QSignalSpy released(stage.bar, &Scroll::sliderReleased);
        SceneEvents::release(stage.bar, QPointF(-100, 6));
        QCOMPARE(released.count(), 1);
    }

    void aPressInsideDragsWithItsOffsetPastTheEnds()
    {
        BarStage stage;
        stage.show();
        stage.bar->setVisibleRatio(0.2);
        stage.bar->setValue(120);
        QSignalSpy values(stage.bar, &Scroll::valueChanged);
        SceneEvents::press(stage.bar, QPointF(150, 6));
        QCOMPARE(values.count(), 0);
        QCOMPARE(stage.bar->dragOffset, 13);
        SceneEvents::move(stage.bar, QPointF(0, 6));
        QCOMPARE(stage.bar->slider.left(), -13);
        QCOMPARE(values.takeLast().at(0).toInt(), -30);
        SceneEvents::move(stage.bar, QPointF(400, 6));
        QCOMPARE(stage.bar->slider.left(), 387);
        QCOMPARE(values.takeLast().at(0).toInt(), 370);
    }

    void theSliderIsCutAtTheTrack_data()
    {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("inside"); // an x expected in the slider's colour, -1: none
        QTest::newRow("partly beyond the end: drawn up to the track's end") << 296 << 305;
        QTest::newRow("fully beyond the end: not drawn") << 330 << -1;
        QTest::newRow("partly before the start: drawn from the track's start") << -19 << 20;
    }
    void theSliderIsCutAtTheTrack()
    {
        QFETCH(int, left);
        QFETCH(int, inside);
        BarStage stage;
        stage.show();
        stage.bar->setVisibleRatio(0.2);
        stage.bar->slider.moveLeft(left);
        const QImage image = stage.render();
        const QRgb button = StripStage::buttonColour.rgb();
        // Past the track's end the bar has its own colour.
        QCOMPARE(QColor(image.pixel(318, 6)).rgb(), button);
        // Inside the slider's rounded ends.
        for (int x = 18; x < 316; ++x) {
            const bool slider = x >= qMax(left, 17) + 2 && x <= qMin(left + 59, 316) - 2;
            if (!slider)
                continue;
            QVERIFY2(QColor(image.pixel(x, 6)).rgb() != button, qPrintable(QString::number(x)));
        }
        if (inside < 0) {
            for (int x = 18; x < 316; ++x)
                QCOMPARE(QColor(image.pixel(x, 6)).rgb(), button);
        }
    }

    void withoutVisibilityOnlyTheGripShowsAndPressesFallThrough()
    {
        BarStage stage;
        stage.show(0);
        stage.bar->setVisibleRatio(0.2);
        const QImage image = stage.render();
        QCOMPARE(qAlpha(image.pixel(100, 6)), 0);
        QVERIFY(qAlpha(image.pixel(5, 6)) > 0);
        QSignalSpy values(stage.bar, &Scroll::valueChanged);
        QVERIFY(!SceneEvents::press(stage.bar, QPointF(100, 6)));
        QVERIFY(SceneEvents::press(stage.bar, QPointF(5, 6)));
        QCOMPARE(values.count(), 0);
        QVERIFY(!(stage.bar->state & Scroll::Dragging));
    }

    void theShownValueChangesNothing()
    {
        BarStage stage;
        stage.bar->setRange(0, 99);
        stage.bar->position = 0.505; // shows 49
        stage.bar->updateSlider();
        stage.bar->setValue(49);
        QCOMPARE(stage.bar->position, 0.505);
        stage.bar->setValue(50);
        QCOMPARE(stage.bar->position, 50.0 / 99);
    }

    void theRangeKeepsTheValue()
    {
        BarStage stage;
        stage.bar->setValue(60); // a quarter
        stage.bar->setRange(0, 120);
        QCOMPARE(stage.bar->position, 0.5);
        // A strip range: from a quarter of W down to three quarters of W minus the content.
        stage.bar->setRange(125, -625);
        stage.bar->setValue(125);
        QCOMPARE(stage.bar->position, 0.0);
        stage.bar->setValue(-625);
        QCOMPARE(stage.bar->position, 1.0);
    }

    void anEmptyRangeKeepsTheSliderAndEmitsNothing()
    {
        // W 400 with four 50-unit cells: from 100 to 300 - 200.
        BarStage stage;
        stage.bar->setValue(60);
        const QRect before = stage.bar->slider;
        QSignalSpy values(stage.bar, &Scroll::valueChanged);
        stage.bar->setRange(100, 100);
        QCOMPARE(stage.bar->position, 0.25);
        stage.bar->setValue(30);
        QCOMPARE(stage.bar->position, 0.25);
        QCOMPARE(stage.bar->slider, before);
        QCOMPARE(values.count(), 0);
    }
};

QTEST_MAIN(TestScroll)
#include "tst_scroll.moc"

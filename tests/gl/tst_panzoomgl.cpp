// The pan and zoom controller over a real GL scene: the content lands where the fit puts it,
// a swapped content replaces the old one in the draw list, and the bounds bands paint over it.
#include <QPropertyAnimation>
#include <QtTest/QtTest>

#include "gl/ColorItem.h"
#include "gl/PanZoom.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/TestSupport.h"

namespace {

bool near(QRgb a, QColor b)
{
    return TestSupport::near(a, b.rgb(), 2);
}

ColorItem *colourItem(QColor colour, QSize size)
{
    auto *item = new ColorItem;
    item->colour = colour;
    item->setSize(size);
    return item;
}

void settle(PanZoom *pz)
{
    const auto animations = pz->findChildren<QPropertyAnimation *>();
    QTRY_VERIFY_WITH_TIMEOUT(
        std::none_of(animations.begin(), animations.end(),
                     [](QPropertyAnimation *a) { return a->state() == QAbstractAnimation::Running; }),
        5000);
}

const QColor background(48, 48, 48);

} // namespace

class TestPanZoomGL : public QObject
{
    Q_OBJECT

private slots:
    void fittedContentDrawnInPlace()
    {
        GLTestView view(QSize(400, 300));
        QVERIFY(view.start());
        ColorItem *red = colourItem(Qt::red, QSize(800, 300));
        auto *pz = new PanZoom(red);
        pz->setZValue(-2);
        view.graphicsScene->addItem(pz);
        pz->setMode(PanZoom::ModeFit);
        pz->setGeometry(view.graphicsScene->sceneRect());
        view.graphicsScene->addItemGL(red);
        settle(pz);
        QTRY_COMPARE(pz->boundsOpacity(), 0.0);

        // Fit to the width less 2 pixels a side: x 2 to 398, y 75.75 to 224.25.
        QImage frame = view.grabFrame();
        QVERIFY(near(frame.pixel(1, 150), background));
        QVERIFY(near(frame.pixel(2, 150), Qt::red));
        QVERIFY(near(frame.pixel(397, 150), Qt::red));
        QVERIFY(near(frame.pixel(398, 150), background));
        QVERIFY(near(frame.pixel(200, 74), background));
        QVERIFY(near(frame.pixel(200, 77), Qt::red));
        QVERIFY(near(frame.pixel(200, 223), Qt::red));
        QVERIFY(near(frame.pixel(200, 226), background));

        // A pan shows the bands over the content's left and right ends.
        pz->scrollByFraction(0, 0);
        QCOMPARE(pz->boundsOpacity(), 1.0);
        frame = view.grabFrame();
        const QColor band = frame.pixelColor(1, 150);
        QVERIFY2(band.blue() > 150 && band.red() < 100, qPrintable(band.name()));
        QVERIFY(near(frame.pixel(1, 60), background)); // only along the content
        // Beside the centre mark that the bands come with.
        QVERIFY(near(frame.pixel(150, 150), Qt::red));
    }

    void swappedContentReplacesTheOld()
    {
        GLTestView view(QSize(400, 300));
        QVERIFY(view.start());
        ColorItem *red = colourItem(Qt::red, QSize(100, 100));
        auto *pz = new PanZoom(red);
        view.graphicsScene->addItem(pz);
        pz->setMode(PanZoom::ModeFit);
        pz->setGeometry(view.graphicsScene->sceneRect());
        view.graphicsScene->addItemGL(red);

        ColorItem *green = colourItem(Qt::green, QSize(50, 50));
        pz->setContent(green);
        QCOMPARE(green->parent(), pz);
        QCOMPARE(red->parent(), nullptr);
        QCOMPARE(view.graphicsScene->itemsGL(), QList<SimpleItemGL *>({green}));
        settle(pz);
        QTRY_COMPARE(pz->boundsOpacity(), 0.0);

        // The new content, centred unscaled; nothing of the old one.
        const QImage frame = view.grabFrame();
        QVERIFY(near(frame.pixel(200, 150), Qt::green));
        QVERIFY(near(frame.pixel(175, 125), Qt::green));
        QVERIFY(near(frame.pixel(173, 150), background));
        QVERIFY(near(frame.pixel(160, 110), background));
        delete red;
    }
};

QTEST_MAIN(TestPanZoomGL)
#include "tst_panzoomgl.moc"

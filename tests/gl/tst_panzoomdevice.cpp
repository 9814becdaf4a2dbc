// 100 % on a screen of any device pixel ratio: the picture item placed by the pan and zoom
// controller on a real GL viewport shows one picture pixel per device pixel at 100 %, fits and
// fills by the view's device pixels, and reports its zoom in them, as the View panel shows it.
// Registered twice, at ratios 1 and 2 (QT_SCALE_FACTOR).
#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "items/ZoomButton.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/TestSupport.h"

#include <QGLWidget>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Single black and white pixels: any scaling shows as runs of equal pixels or as grey.
QRgb checker(int x, int y)
{
    return (x + y) % 2 ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
}

// Where the picture lands, in device pixels, and its zoom: the model of the placement. Fit
// scales down only what is larger than the view's device pixels; both keep 2 pixels of the
// view (scene pixels) free at the tied sides; everything is centred.
struct Placement
{
    QRectF rect;
    qreal zoom;
};

Placement expectedPlacement(QSize picture, PanZoom::Mode mode, bool at100, QSizeF view, qreal ratio)
{
    const qreal w = picture.width();
    const qreal h = picture.height();
    const QSizeF device = view * ratio;
    const bool wider = w / h >= view.width() / view.height();
    qreal zoom = 1;
    if (!at100 && mode == PanZoom::ModeFill)
        zoom = wider ? (view.height() - 4) * ratio / h : (view.width() - 4) * ratio / w;
    else if (!at100 && wider && w > device.width())
        zoom = (view.width() - 4) * ratio / w;
    else if (!at100 && !wider && h > device.height())
        zoom = (view.height() - 4) * ratio / h;
    const QSizeF shown(w * zoom, h * zoom);
    return {
        QRectF(QPointF((device.width() - shown.width()) / 2, (device.height() - shown.height()) / 2), shown),
        zoom};
}

// The box of the pixels that differ from the background.
QRect pictureBox(const QImage &frame, QRgb background)
{
    QRect box;
    for (int y = 0; y < frame.height(); ++y) {
        for (int x = 0; x < frame.width(); ++x) {
            if (!TestSupport::near(frame.pixel(x, y), background, 24))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

bool near(const QRectF &a, const QRect &b)
{
    return qAbs(a.left() - b.left()) <= 1.5 && qAbs(a.top() - b.top()) <= 1.5 &&
           qAbs(a.right() - (b.right() + 1)) <= 1.5 && qAbs(a.bottom() - (b.bottom() + 1)) <= 1.5;
}

// The picture item under the controller in the view's scenes, as the window makes them, taken
// out of them again at the end.
struct Stage
{
    GLTestView *view;
    ImageItemGL *item = new ImageItemGL;
    std::unique_ptr<PanZoom> pz{new PanZoom(item)};

    explicit Stage(GLTestView *view)
        : view(view)
    {
        view->makeCurrent();
        item->thumbRequests = nullptr;
        item->fitFirst = true;
        item->scaleForSize = [zoom = pz.get()](QSize size) { return zoom->scaleForSize(size); };
        view->graphicsScene->addItemGL(item);
        view->graphicsScene->addItem(pz.get());
    }
    ~Stage()
    {
        view->graphicsScene->removeItem(pz.get());
        view->graphicsScene->removeItemGL(item);
    }
};

} // namespace

class TestPanZoomDevice : public QObject
{
    Q_OBJECT

    std::unique_ptr<GLTestView> view;
    qreal ratio = 1;

private slots:
    void initTestCase()
    {
        view.reset(new GLTestView(QSize(400, 300)));
        if (!view->start())
            QSKIP("no OpenGL 2.1 context");
        ratio = view->glWidget->devicePixelRatioF();
        const qreal asked = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                : 1.0;
        QCOMPARE(ratio, asked);
    }

    void cleanupTestCase() { view.reset(); }

    void placedByDevicePixels_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<PanZoom::Mode>("mode");
        QTest::addColumn<bool>("at100");
        QTest::newRow("a small picture fitted shows at 100 %") << QSize(120, 80) << PanZoom::ModeFit << false;
        QTest::newRow("a picture wider than the view's device pixels is fitted to them")
            << QSize(1000, 200) << PanZoom::ModeFit << false;
        QTest::newRow("a picture wider than the view, narrower than its device pixels")
            << QSize(600, 150) << PanZoom::ModeFit << false;
        QTest::newRow("a taller one the same way") << QSize(150, 500) << PanZoom::ModeFit << false;
        QTest::newRow("a small picture filling the view") << QSize(120, 80) << PanZoom::ModeFill << false;
        QTest::newRow("a fitted picture zoomed to 100 %") << QSize(1000, 200) << PanZoom::ModeFit << true;
    }
    void placedByDevicePixels()
    {
        QFETCH(QSize, picture);
        QFETCH(PanZoom::Mode, mode);
        QFETCH(bool, at100);
        view->makeCurrent();
        const QRgb background = view->grabFrame().pixel(0, 0);

        Stage stage(view.get());
        ImageItemGL *item = stage.item;
        PanZoom *pz = stage.pz.get();
        pz->setDevicePixelRatio(view->glWidget->devicePixelRatioF());
        pz->setMode(mode);
        pz->setGeometry(view->graphicsScene->sceneRect());
        ZoomButton zoomButton(Qt::AlignLeft);
        connect(pz, &PanZoom::contentZoomChanged, &zoomButton, &ZoomButton::showZoomLevel);
        item->setImage(FImage(makeBitmap(picture.width(), picture.height(), checker)));
        zoomButton.showZoomLevel(pz->contentZoom());
        if (at100)
            pz->toggleZoomTo100();

        const Placement expected = expectedPlacement(picture, mode, at100, view->size(), ratio);
        QTRY_VERIFY2(qAbs(pz->contentZoom() - expected.zoom) < 1e-9 && pz->isInteractive(),
                     qPrintable(QString::number(pz->contentZoom())));
        QTRY_COMPARE(pz->boundsOpacity(), 0.0);
        QCOMPARE(zoomButton.zoomLevel(), int(std::floor(expected.zoom * 100 + 0.5)));
        // The first frame starts the uploads that follow it; a smaller picture on screen is drawn
        // first from a copy of its size in device pixels.
        view->grabFrame();
        if (expected.zoom < 1)
            QCOMPARE(item->fittedImageTexture().size, QSize(qRound(picture.width() * expected.zoom),
                                                            qRound(picture.height() * expected.zoom)));
        QTRY_VERIFY(!item->hasPendingUpload());
        const QImage frame = view->grabFrame();
        QCOMPARE(frame.size(), view->size() * ratio);
        const QRect box = pictureBox(frame, background);
        const QRectF shown = expected.rect.intersected(QRectF(frame.rect()));
        QVERIFY2(near(shown, box), qPrintable(QStringLiteral("drawn at %1,%2 %3x%4")
                                                  .arg(box.x())
                                                  .arg(box.y())
                                                  .arg(box.width())
                                                  .arg(box.height())));

        if (expected.zoom == 1) {
            // One picture pixel per device pixel: neighbours alternate, in full black and white.
            const QPoint middle = box.center();
            for (int x = middle.x(); x < middle.x() + 8; ++x) {
                const int here = qGray(frame.pixel(x, middle.y()));
                const int next = qGray(frame.pixel(x + 1, middle.y()));
                QVERIFY2((here < 20 && next > 235) || (here > 235 && next < 20),
                         qPrintable(QStringLiteral("%1 then %2 at x %3").arg(here).arg(next).arg(x)));
            }
        }
    }

    // Moved to a screen of another ratio, the view keeps its mode and the picture its zoom.
    void anotherRatioKeepsTheZoom()
    {
        Stage stage(view.get());
        PanZoom &pz = *stage.pz;
        pz.setMode(PanZoom::ModeFit);
        pz.setGeometry(view->graphicsScene->sceneRect());
        stage.item->setImage(FImage(makeBitmap(120, 80, checker)));
        QCOMPARE(pz.contentZoom(), 1.0);
        pz.setDevicePixelRatio(2);
        QCOMPARE(pz.contentZoom(), 1.0);
        QCOMPARE(pz.contentScale(), 0.5);
        QCOMPARE(pz.contentX(), 200 - 30.0);
        pz.setDevicePixelRatio(1);
        pz.zoomIn();
        const qreal zoomed = pz.contentZoom();
        pz.setDevicePixelRatio(2);
        QCOMPARE(pz.mode(), PanZoom::ModeFree);
        QCOMPARE(pz.contentZoom(), zoomed);
    }
};

QTEST_MAIN(TestPanZoomDevice)
#include "tst_panzoomdevice.moc"

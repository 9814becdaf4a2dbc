// The crop and rotate edit mode in the real window: its transitions on keys, buttons, signals and
// right clicks, entering and leaving with the image item and the window's services, the save
// action's visibility, the preview rule and the rotated preview on screen, lossless snapping of generated JPEGs through the EXIF
// plug-in, the lossless orientation codes and what can be saved.
#include "app/Metadata.h"
#include "crop/CropButton.h"
#include "crop/CropHelper.h"
#include "crop/CropRotateItemGL.h"
#include "crop/OverlayItem.h"
#include "crop/RotButton.h"
#include "db/DbManager2.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "items/EdgePanel.h"
#include "items/PopupMenu.h"
#include "loading/ImageProvider.h"
#include "tests/support/CropModeStage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/SceneView.h"

#include <FreeImage.h>
#include <QAction>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QGraphicsProxyWidget>
#include <QPropertyAnimation>
#include <QSpinBox>
#include <QToolButton>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QKeyEvent>
#include <QMutex>
#include <QShortcut>
#include <QStateMachine>
#include <QtTest/QtTest>

#include <atomic>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using namespace CropModeStage;

// A palette PNG whose index 0 is transparent.
QString writePalettePng(const QString &dir)
{
    const QString path = dir + QStringLiteral("/palette.png");
    FIBITMAP *dib = FreeImage_Allocate(40, 30, 8);
    RGBQUAD *pal = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i)
        pal[i].rgbRed = pal[i].rgbGreen = pal[i].rgbBlue = BYTE(i);
    BYTE table[256];
    std::fill(table, table + 256, BYTE(255));
    table[0] = 0;
    FreeImage_SetTransparencyTable(dib, table, 256);
    const bool ok = FreeImage_Save(FIF_PNG, dib, path.toLocal8Bit().constData(), 0);
    FreeImage_Unload(dib);
    return ok ? path : QString();
}

// A 24-bit PNG of waves in red and green, so that a picture moved by a pixel differs clearly.
QString writeWaves(const QString &dir, int w, int h)
{
    const double pi = 3.14159265358979323846;
    TestSupport::Bitmap dib(FreeImage_Allocate(w, h, 24));
    for (int y = 0; y < h; ++y) {
        BYTE *p = FreeImage_GetScanLine(dib.get(), y);
        for (int x = 0; x < w; ++x, p += 3) {
            p[FI_RGBA_RED] = BYTE(std::lround(128 + 100 * std::sin(2 * pi * x / 16)));
            p[FI_RGBA_GREEN] = BYTE(std::lround(128 + 100 * std::sin(2 * pi * y / 20)));
            p[FI_RGBA_BLUE] = BYTE((x + y) / 4 % 200);
        }
    }
    const QString path = dir + QStringLiteral("/waves.png");
    return TestSupport::saveBitmap(dib.get(), path) ? path : QString();
}

// The window's GL picture as it is drawn now.
QImage frame(Stage &s)
{
    s.view->viewport()->repaint();
    return qobject_cast<QGLWidget *>(s.view->viewport())
        ->grabFrameBuffer()
        .convertToFormat(QImage::Format_RGB32);
}

// The crop's rectangle in the window.
QRect cropOnScreen(Stage &s)
{
    const ColorItem &quad = s.helper->item()->cropQuad;
    const QRectF scene(quad.pos, QSizeF(quad.size) * quad.scale);
    return s.view->mapFromScene(scene).boundingRect();
}

// The mean difference of red, green and blue between a's pixels in rect and b's moved by shift,
// over the pixels that keep says to count.
double meanDifference(const QImage &a, const QImage &b, const QRect &rect, const QPoint &shift = QPoint(),
                      const std::function<bool(QPoint)> &keep = {})
{
    double sum = 0;
    int count = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (keep && !keep(QPoint(x, y)))
                continue;
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x + shift.x(), y + shift.y());
            sum +=
                std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
            ++count;
        }
    }
    return count ? sum / (3.0 * count) : 0;
}

// How many of the 49 pixels within three of p in the frame have the colour, within one step.
int nearby(const QImage &frame, const QPoint &p, const QColor &colour)
{
    int count = 0;
    for (int dy = -3; dy <= 3; ++dy) {
        for (int dx = -3; dx <= 3; ++dx)
            count += TestSupport::near(frame.pixel(p.x() + dx, p.y() + dy), colour.rgb(), 1) ? 1 : 0;
    }
    return count;
}

using Step = std::function<void(Stage &)>;
using Check = std::function<bool(Stage &)>;

} // namespace

Q_DECLARE_METATYPE(Step)
Q_DECLARE_METATYPE(Check)

class TestCropMode : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void transitions_data();
    void transitions();
    void startStates();
    void escapeRejectsInSimpleRotate();
    void enterWithAChangePreviewsOnce();
    void cropKeyTapAndHold();
    void entryAndExit();
    void saveActionOfAnOpaqueJpeg();
    void saveActionOfATransparentPalettePng();
    void previewRule();
    void aRotatedPreviewIsReusedWhileItsEditHolds();
    void theRotatedPreviewTakesTheLivePicturesPlace();
    void acceptedCropOnScreenThenTheWholeImage();
    void fileChangeResetsTheFileState();
    void lossless_data();
    void lossless();
    void losslessOffAndOn();
    void losslessNotPossible();
    void fixupTransform_data();
    void fixupTransform();
    void canSave_data();
    void canSave();
    void overlayBindings_data();
    void overlayBindings();
    void overlayIsMadeOnceAndKept();
    void arrowKeys_data();
    void arrowKeys();
    void arrowKeysWithoutOverlayOrImage();
    void clickOutsideLetsGo_data();
    void clickOutsideLetsGo();
    void panelOverlap_data();
    void panelOverlap();
    void editPanelAfterACropChange();
    void spacePan();
    void spaceReleaseWithoutSavedZ();
    void firstEntryShowsCentreLine();
    void rightClickOpensPresets();
    void overlayOnScreenOverATurnedMask();
    void theCanvasShowsInTheEditorsColour();
    void theFrameStaysWithTheCropStates();
    void theLosslessLabelTakesTheBarsTextColour();

private:
    QString dir;
    QString jpeg;
};

void TestCropMode::initTestCase()
{
    dir = TestSupport::makeTempDir(QStringLiteral("cropmode"));
    jpeg = writeJpeg(dir, QStringLiteral("a.jpg"), JPEG_QUALITYGOOD | JPEG_SUBSAMPLING_420);
    QVERIFY(!jpeg.isEmpty());
}

void TestCropMode::transitions_data()
{
    QTest::addColumn<bool>("inOverlay");
    QTest::addColumn<Step>("setup");
    QTest::addColumn<Step>("trigger");
    QTest::addColumn<QString>("expected");

    const Step none = [](Stage &) {};
    const Step button = [](Stage &s) { emit s.cropButton.clicked(); };
    const Step cropKey = [](Stage &s) { emit s.view->cropPress(); };
    const Step drag = [](Stage &s) { emit s.helper->item()->liveInteractionStarted(); };
    const Step dragEnd = [](Stage &s) { emit s.helper->item()->liveInteractionFinished(); };
    const Step escape = [](Stage &s) { s.key(Qt::Key_Escape); };
    const Step toPreview = [](Stage &s) { emit s.helper->gotoPreview(); };
    const Step toManual = [button](Stage &s) {
        button(s);
        s.waitIn(QStringLiteral("ManualIdle"));
    };
    const Step toPreviewWaited = [toPreview](Stage &s) {
        toPreview(s);
        s.waitIn(QStringLiteral("PreviewCrop"));
    };

    QTest::newRow("the crop button while rotating opens the overlay")
        << false << none << button << "DrawIdle";
    QTest::newRow("C while rotating draws a crop") << false << none << cropKey << "DrawIdle";
    QTest::newRow("the crop button while drawing adjusts") << true << none << button << "ManualIdle";
    QTest::newRow("C while drawing adjusts") << true << none << cropKey << "ManualIdle";
    QTest::newRow("the crop button while adjusting draws") << true << toManual << button << "DrawIdle";
    QTest::newRow("C while adjusting draws") << true << toManual << cropKey << "DrawIdle";
    QTest::newRow("a held C's release while drawing adjusts")
        << true << none << Step([](Stage &s) { emit s.view->cropRelease(); }) << "ManualIdle";
    QTest::newRow("a drag while rotating adjusts live") << false << none << drag << "ManualLive";
    QTest::newRow("a drag while adjusting goes live") << true << toManual << drag << "ManualLive";
    QTest::newRow("a drag while drawing goes live") << true << none << drag << "DrawLive";
    QTest::newRow("the end of a drag while adjusting")
        << true << Step([toManual, drag](Stage &s) { toManual(s), drag(s), s.waitIn("ManualLive"); })
        << dragEnd << "ManualIdle";
    QTest::newRow("the end of a drag while drawing")
        << true << Step([drag](Stage &s) { drag(s), s.waitIn("DrawLive"); }) << dragEnd << "DrawIdle";
    QTest::newRow("Escape during a drag cancels the drag")
        << true << Step([drag](Stage &s) { drag(s), s.waitIn("DrawLive"); }) << escape << "DrawIdle";
    QTest::newRow("Escape while drawing adjusts") << true << none << escape << "ManualIdle";
    QTest::newRow("the preview from the overlay") << true << none << toPreview << "PreviewCrop";
    QTest::newRow("the preview from rotating") << false << none << toPreview << "PreviewCrop";
    QTest::newRow("a crop off the bounds while rotating previews")
        << false << none << Step([](Stage &s) { emit s.helper->item()->currCropRectModifedFromBounds(); })
        << "PreviewCrop";
    QTest::newRow("a rotation in the preview rotates")
        << false << toPreviewWaited << Step([](Stage &s) { emit s.helper->item()->rotationStarted(); })
        << "SimpleRotate";
    QTest::newRow("canvas showing in the preview adjusts")
        << false << toPreviewWaited << Step([](Stage &s) { emit s.helper->item()->backgroundIsNowVisible(); })
        << "ManualIdle";
    QTest::newRow("a right click while drawing adjusts")
        << true << none << Step([](Stage &s) { s.rightClick(); }) << "ManualIdle";
    QTest::newRow("a right click while adjusting stays")
        << true << toManual << Step([](Stage &s) { s.rightClick(); }) << "ManualIdle";
    QTest::newRow("a request ends edit mode")
        << false << none << Step([](Stage &s) { s.helper->deactivate(); }) << "";
    QTest::newRow("Escape in the preview ends edit mode") << false << toPreviewWaited << escape << "";
    QTest::newRow("Enter without a change ends edit mode")
        << false << none << Step([](Stage &s) { s.key(Qt::Key_Enter); }) << "";
    QTest::newRow("Return without a change ends edit mode")
        << true << none << Step([](Stage &s) { s.key(Qt::Key_Return); }) << "";
}

void TestCropMode::transitions()
{
    QFETCH(bool, inOverlay);
    QFETCH(Step, setup);
    QFETCH(Step, trigger);
    QFETCH(QString, expected);
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(inOverlay);
    QVERIFY(s.helper->isRunning());
    setup(s);
    trigger(s);
    if (expected.isEmpty())
        QVERIFY(s.ended());
    else
        QVERIFY2(s.waitIn(expected), qPrintable(s.states().join(QLatin1Char(','))));
}

void TestCropMode::startStates()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(false);
    QVERIFY(s.in(QStringLiteral("SimpleRotate")));
    QCOMPARE(s.panZoom->content(), static_cast<SimpleItemGL *>(s.helper->item()));
    QCOMPARE(s.helper->item()->image, static_cast<SimpleItemGL *>(s.image));
    s.helper->activate(true); // running: nothing
    QVERIFY(s.in(QStringLiteral("SimpleRotate")));
    s.helper->deactivate();
    QVERIFY(s.ended());

    s.helper->activate(true);
    QVERIFY(s.in(QStringLiteral("DrawIdle")));
    s.changeCrop(QRect(100, 100, 400, 300));
    s.helper->deactivate();
    QVERIFY(s.ended());
    QCOMPARE(s.helper->item()->crop, s.image->rect());
    // Editing the same file again starts where it stopped, in the overlay.
    s.helper->activate(false);
    QVERIFY(s.in(QStringLiteral("OverlayCrop")));
    QCOMPARE(s.helper->item()->crop, QRect(100, 100, 400, 300));
    s.helper->deactivate();
    QVERIFY(s.ended());
    // A turn made earlier in the same activation starts the preview.
    s.helper->setFilePath(QString());
    s.helper->setFilePath(s.provider->filepath());
    s.helper->activate(false);
    QVERIFY(s.in(QStringLiteral("SimpleRotate")));
    s.helper->rotate90(false);
    QTRY_VERIFY_WITH_TIMEOUT(s.helper->item()->targetAngle != 0, Patience);
    QTest::qWait(400);
    s.helper->item()->accept();
    QVERIFY(s.waitIn(QStringLiteral("PreviewCrop")));
}

void TestCropMode::escapeRejectsInSimpleRotate()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(false);
    QSignalSpy rejected(s.helper->item(), &CropRotateItemGL::rejected);
    s.key(Qt::Key_Escape);
    QTRY_COMPARE(rejected.count(), 1);
    // Nothing was changed, so the reject ends edit mode.
    QVERIFY(s.ended());
}

void TestCropMode::enterWithAChangePreviewsOnce()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    s.changeCrop(QRect(50, 60, 500, 300));
    QSignalSpy previews(s.helper.get(), &CropHelper::gotoPreview);
    s.key(Qt::Key_Enter);
    QVERIFY(s.waitIn(QStringLiteral("PreviewCrop")));
    QCOMPARE(previews.count(), 1);
    QVERIFY(s.helper->isRunning());
    s.key(Qt::Key_Escape);
    QVERIFY(s.ended());
}

void TestCropMode::cropKeyTapAndHold()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    QVERIFY(s.in(QStringLiteral("DrawIdle")));
    // A tap toggles.
    emit s.view->cropPress();
    emit s.view->cropRelease();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    emit s.view->cropPress();
    emit s.view->cropRelease();
    QVERIFY(s.waitIn(QStringLiteral("DrawIdle")));
    // Held over 500 ms: back to adjusting on release.
    emit s.view->cropPress();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    emit s.view->cropPress();
    QVERIFY(s.waitIn(QStringLiteral("DrawIdle")));
    QTest::qWait(600);
    emit s.view->cropRelease();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    // A crop change while the key is down makes it a hold too.
    emit s.view->cropPress();
    QVERIFY(s.waitIn(QStringLiteral("DrawIdle")));
    s.changeCrop(QRect(10, 10, 300, 200));
    emit s.view->cropRelease();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
}

void TestCropMode::entryAndExit()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    QTest::qWait(500); // the first placement settles
    const QPointF pos = s.image->pos;
    const qreal scale = s.image->scale;
    QObject *parent = s.image->parent();
    QShortcut *up = nullptr;
    for (QShortcut *k : s.view->findChildren<QShortcut *>()) {
        if (k->key() == QKeySequence(Qt::ALT | Qt::Key_Up))
            up = k;
    }
    QVERIFY(up);

    s.helper->activate(true);
    QVERIFY(s.panZoom->editing);
    QVERIFY(s.panZoom->contentMouse);
    QVERIFY(s.helper->inOverlayCrop());
    QVERIFY(s.helper->capturesPanClicks());
    QVERIFY(s.helper->routesSpaceKey());
    QVERIFY(s.helper->drawingCrop());
    QVERIFY(!up->isEnabled());
    QVERIFY(s.provider->editing);
    QVERIFY(!s.view->browsePanel()->isEnabled());
    QCOMPARE(s.view->browsePanel()->zValue(), -3.0);
    QVERIFY(!s.view->editPanel()->isEnabled());
    QCOMPARE(s.view->editPanel()->zValue(), 0.0);
    QVERIFY(static_cast<QGraphicsItem &>(s.cropButton).flags() & QGraphicsItem::ItemIgnoresParentOpacity);
    QVERIFY(!s.rotButton.isOrientationVisible());

    s.helper->deactivate();
    // Until the centring has settled the image stays borrowed and a new start does nothing.
    if (s.helper->isRunning()) {
        s.helper->activate(true);
        QVERIFY(!s.helper->inOverlayCrop());
    }
    QVERIFY(s.ended());
    QCOMPARE(s.panZoom->content(), static_cast<SimpleItemGL *>(s.image));
    QCOMPARE(s.image->parent(), parent);
    QCOMPARE(s.image->scale, scale);
    QCOMPARE(s.image->pos, pos);
    QCOMPARE(s.helper->item()->parent(), static_cast<QObject *>(s.helper.get()));
    QVERIFY(!s.panZoom->editing);
    QVERIFY(!s.panZoom->contentMouse);
    QVERIFY(!s.helper->inOverlayCrop() && !s.helper->capturesPanClicks() && !s.helper->drawingCrop());
    QVERIFY(up->isEnabled());
    QVERIFY(!s.provider->editing);
    QVERIFY(s.view->browsePanel()->isEnabled());
    QCOMPARE(s.view->browsePanel()->zValue(), 0.0);
    QVERIFY(!(static_cast<QGraphicsItem &>(s.cropButton).flags() & QGraphicsItem::ItemIgnoresParentOpacity));
    QVERIFY(s.rotButton.isOrientationVisible());
}

void TestCropMode::saveActionOfAnOpaqueJpeg()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    QAction *save = s.action("saveAction");
    s.helper->activate(true);
    QCOMPARE(s.helper->hasAlpha(), QVariant(false));
    QVERIFY(!save->isVisible());
    s.changeCrop(QRect(20, 20, 300, 200));
    QVERIFY(save->isVisible());
    QVERIFY(save->isEnabled());
    s.changeCrop(s.image->rect());
    QVERIFY(!save->isVisible());
    s.helper->deactivate();
    QVERIFY(s.ended());
    QVERIFY(!save->isVisible());
}

void TestCropMode::saveActionOfATransparentPalettePng()
{
    const QString png = writePalettePng(dir);
    QVERIFY(!png.isEmpty());
    Stage s;
    QVERIFY(s.open(png));
    QAction *save = s.action("saveAction");
    s.helper->activate(false);
    QCOMPARE(s.helper->hasAlpha(), QVariant(true));
    QVERIFY(save->isVisible());
    s.changeCrop(QRect(2, 2, 20, 20));
    s.changeCrop(s.image->rect());
    QVERIFY(save->isVisible());
}

void TestCropMode::previewRule()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    CropRotateItemGL *item = s.helper->item();
    // A free angle at zoom above 1: one request after 500 ms of rest.
    item->setAngle(10);
    item->setScale(2.0);
    const int before = s.helper->previewRequests;
    item->zoomChanged();
    QTest::qWait(200);
    item->zoomChanged();
    QTest::qWait(300);
    QCOMPARE(s.helper->previewRequests, before);
    QTRY_COMPARE_WITH_TIMEOUT(s.helper->previewRequests, before + 1, 2000);
    // At zoom 1 and at a right angle nothing.
    item->setScale(1.0);
    item->zoomChanged();
    item->setScale(2.0);
    item->setAngle(90);
    item->zoomChanged();
    QTest::qWait(800);
    QCOMPARE(s.helper->previewRequests, before + 1);
}

void TestCropMode::aRotatedPreviewIsReusedWhileItsEditHolds()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    CropRotateItemGL *item = s.helper->item();
    item->setAngle(30);
    item->setScale(2.0);
    const int before = s.helper->previewRequests;
    item->zoomChanged();
    QTRY_VERIFY_WITH_TIMEOUT(item->isPreviewCurrent(), Patience);
    QCOMPARE(s.helper->previewRequests, before + 1);
    // The same edit again: the finished bitmap, no new work.
    s.helper->updateRotatedPreview();
    QCOMPARE(s.helper->previewRequests, before + 1);
    QVERIFY(item->isPreviewCurrent());
    // Another canvas colour shows the live picture until its own preview is there.
    item->setBackgroundColor(QColor(10, 200, 10));
    QVERIFY(!item->isPreviewCurrent());
    QTRY_VERIFY_WITH_TIMEOUT(item->isPreviewCurrent(), Patience);
    QCOMPARE(s.helper->previewRequests, before + 2);
}

void TestCropMode::theRotatedPreviewTakesTheLivePicturesPlace()
{
    // Small enough that the turned picture stays in the window at zoom 2.
    const QString png = writeWaves(dir, 301, 201);
    QVERIFY(!png.isEmpty());
    Stage s;
    QVERIFY(s.open(png));
    s.helper->activate(true);
    CropRotateItemGL *item = s.helper->item();
    item->setAngle(30);
    item->finishRotation();
    const int before = s.helper->previewRequests;
    s.panZoom->setModeFree(true);
    for (int i = 0; i < 4 && std::abs(item->scale - 2.0) > 1e-9; ++i) {
        s.panZoom->startZoom();
        s.panZoom->zooming(2.0 / s.panZoom->contentScale());
        s.panZoom->endZoom();
    }
    QVERIFY(std::abs(item->scale - 2.0) <= 1e-9);

    // A drag over the picture's top-left corner, so that the canvas shows: no work while it runs.
    const QPoint corner = item->imageCorners[0].toPoint();
    emit item->liveInteractionStarted();
    item->beginModifyCrop(true, true);
    for (int step = 0; step < 6; ++step) {
        item->setCropRect(QRect(corner - QPoint(60, 0), QSize(100 + 20 * step, 80 + 10 * step)));
        QTest::qWait(150);
        QCOMPARE(s.helper->previewRequests, before);
    }
    QElapsedTimer rest;
    rest.start();
    item->endModifyCrop();
    emit item->liveInteractionFinished();
    QVERIFY(item->isBackgroundVisible());
    const QImage live = frame(s);
    QVERIFY(!item->isPreviewCurrent());

    // One work after half a second of rest; its bitmap replaces the live picture in place.
    QVERIFY(QTest::qWaitFor([&] { return s.helper->previewRequests != before; }, Patience));
    QVERIFY2(rest.elapsed() >= 450, qPrintable(QString::number(rest.elapsed())));
    QCOMPARE(s.helper->previewRequests, before + 1);
    QTRY_VERIFY_WITH_TIMEOUT(item->isPreviewCurrent(), Patience);
    const QImage shown = frame(s);
    const QRect crop = cropOnScreen(s);
    QVERIFY(live.rect().contains(crop));
    // Away from the frame's handles and lines.
    const QRect inside = crop.adjusted(16, 16, -16, -16);
    const double aligned = meanDifference(live, shown, inside);
    QVERIFY2(aligned < 4, qPrintable(QString::number(aligned)));
    // A picture two pixels off differs far more than the two ways of drawing it.
    for (const QPoint &shift : {QPoint(4, 0), QPoint(0, 4), QPoint(-4, 0), QPoint(0, -4)}) {
        const double moved = meanDifference(live, shown, inside, shift);
        QVERIFY2(moved > 2 * aligned, qPrintable(QStringLiteral("%1 against %2").arg(moved).arg(aligned)));
    }
    const QColor canvas = item->cropQuad.colour;
    const auto onCanvas = [&](QPoint p) { return nearby(live, p, canvas) == 49; };
    const auto onPicture = [&](QPoint p) { return nearby(live, p, canvas) == 0; };
    int canvasPixels = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            canvasPixels += onCanvas(QPoint(x, y)) ? 1 : 0;
    }
    QVERIFY(canvasPixels > 100);
    QCOMPARE(meanDifference(live, shown, inside, QPoint(), onCanvas), 0.0);
    QTest::qWait(1000);
    QCOMPARE(s.helper->previewRequests, before + 1);

    // Another canvas colour: the live picture with it at once, until the preview in that colour.
    const QColor green(10, 200, 10);
    item->setBackgroundColor(green);
    QVERIFY(!item->isPreviewCurrent());
    const QImage recoloured = frame(s);
    QCOMPARE(meanDifference(live, recoloured, inside, QPoint(), onPicture), 0.0);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (onCanvas(QPoint(x, y)))
                QVERIFY2(TestSupport::near(recoloured.pixel(x, y), green.rgb(), 1),
                         qPrintable(TestSupport::describe(recoloured.pixel(x, y))));
        }
    }
    QTRY_VERIFY_WITH_TIMEOUT(item->isPreviewCurrent(), Patience);
    QCOMPARE(s.helper->previewRequests, before + 2);
    const QImage reshown = frame(s);
    const double again = meanDifference(recoloured, reshown, inside);
    QVERIFY2(again < 4, qPrintable(QString::number(again)));
    QCOMPARE(meanDifference(recoloured, reshown, inside, QPoint(), onCanvas), 0.0);
}

namespace {

// The largest difference of one channel between two pixels.
int channelSpread(QRgb a, QRgb b)
{
    return qMax(qMax(std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b))),
                std::abs(qBlue(a) - qBlue(b)));
}

// Whether the pixels of rect are one colour, give or take a level.
bool isPlain(const QImage &image, const QRect &rect)
{
    const QRgb first = image.pixel(rect.topLeft());
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            if (channelSpread(image.pixel(x, y), first) > 1)
                return false;
        }
    }
    return true;
}

// The frame once placement animations have ended: two frames 150 ms apart alike.
QImage settledFrame(Stage &s)
{
    QImage last = frame(s);
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(150);
        QImage next = frame(s);
        if (next == last)
            break;
        last = std::move(next);
    }
    return last;
}

} // namespace

void TestCropMode::acceptedCropOnScreenThenTheWholeImage()
{
    const QString png = writeWaves(dir, 301, 201);
    QVERIFY(!png.isEmpty());
    Stage s;
    QVERIFY(s.open(png));
    const QRect picture =
        s.view->mapFromScene(s.image->mapRectToScene(QRectF(s.image->rect()))).boundingRect();
    // The picture fades in.
    QTRY_VERIFY_WITH_TIMEOUT(!isPlain(frame(s), picture.adjusted(8, 8, -8, -8)), Patience);
    const QImage before = settledFrame(s);

    s.helper->activate(true);
    s.changeCrop(QRect(80, 50, 120, 90));
    s.key(Qt::Key_Enter);
    QVERIFY(s.waitIn(QStringLiteral("PreviewCrop")));
    // The accepted crop alone: the picture inside, plain background beside and above it (the
    // folder's name may sit below).
    const QImage accepted = settledFrame(s);
    const QRect crop = cropOnScreen(s);
    QVERIFY(accepted.rect().contains(crop.adjusted(-12, -12, 12, 12)));
    QVERIFY(!isPlain(accepted, crop.adjusted(4, 4, -4, -4)));
    for (const QRect &band : {QRect(crop.left() - 12, crop.top(), 8, crop.height()),
                              QRect(crop.right() + 5, crop.top(), 8, crop.height()),
                              QRect(crop.left(), crop.top() - 12, crop.width(), 8)}) {
        QVERIFY2(isPlain(accepted, band), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                         .arg(band.x())
                                                         .arg(band.y())
                                                         .arg(band.width())
                                                         .arg(band.height())));
    }

    // Escape: the whole image again, as before the edit.
    s.key(Qt::Key_Escape);
    QVERIFY(s.ended());
    const QRect inside = picture.adjusted(2, 2, -2, -2);
    QTRY_VERIFY_WITH_TIMEOUT(meanDifference(before, frame(s), inside) < 1, Patience);
    const double same = meanDifference(before, settledFrame(s), inside);
    QVERIFY2(same < 1, qPrintable(QString::number(same)));
}

void TestCropMode::fileChangeResetsTheFileState()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    s.changeCrop(QRect(20, 20, 300, 200));
    const QRect changed = s.helper->item()->crop;
    s.helper->setFilePath(s.provider->filepath()); // the same path: nothing
    QCOMPARE(s.helper->item()->crop, changed);
    s.helper->setFilePath(dir + QStringLiteral("/other.jpg"));
    QCOMPARE(s.helper->item()->crop, s.image->rect());
}

void TestCropMode::lossless_data()
{
    QTest::addColumn<int>("subsampling");
    QTest::addColumn<int>("mcu");
    QTest::addColumn<bool>("turned");
    QTest::newRow("4:2:0 upright") << int(JPEG_SUBSAMPLING_420) << 16 << false;
    QTest::newRow("4:2:0 turned a quarter") << int(JPEG_SUBSAMPLING_420) << 16 << true;
    QTest::newRow("4:4:4 upright") << int(JPEG_SUBSAMPLING_444) << 8 << false;
    QTest::newRow("4:4:4 turned a quarter") << int(JPEG_SUBSAMPLING_444) << 8 << true;
}

void TestCropMode::lossless()
{
    QFETCH(int, subsampling);
    QFETCH(int, mcu);
    QFETCH(bool, turned);
    const QString path =
        writeJpeg(dir, QStringLiteral("snap%1%2.jpg").arg(mcu).arg(turned), JPEG_QUALITYGOOD | subsampling);
    Stage s;
    QVERIFY(s.open(path));
    s.helper->activate(true);
    CropRotateItemGL *item = s.helper->item();
    if (turned) {
        s.helper->rotate90(false);
        QTRY_VERIFY_WITH_TIMEOUT(item->angle() == 90 || item->angle() == 270, Patience);
        QTRY_VERIFY_WITH_TIMEOUT(s.exif.count() == 1, 3000); // the turn's own change snaps once
        QTest::qWait(300);
        s.flashes = 0;
        // The rectangles below are the user's own, not shifted by the turn's snap.
        std::fill(item->losslessOffsets, item->losslessOffsets + 4, 0);
    }
    QVERIFY(s.helper->isLosslessActive());
    QVERIFY(s.helper->isLosslessPossible());
    const int callsBefore = s.exif.count();
    const QRect b = item->bounds;
    QRect wanted;
    qint64 last = 0;
    for (int i = 0; i < 5; ++i) {
        wanted =
            QRect(QPoint(b.left() + 37 + i, b.top() + 23 + i), QPoint(b.left() + 400 + i, b.top() + 300 + i));
        s.changeCrop(wanted);
        last = s.exif.clock.elapsed();
        QTest::qWait(100);
    }
    QTRY_COMPARE_WITH_TIMEOUT(s.exif.count(), callsBefore + 1, 5000);
    const qint64 delay = s.exif.lastCall() - last;
    QVERIFY2(delay >= 950 && delay <= 1300, qPrintable(QString::number(delay)));
    QTRY_COMPARE_WITH_TIMEOUT(s.flashes, 1, 3000);
    const QRect snapped = item->crop;
    QCOMPARE(snapped.right(), wanted.right());
    QCOMPARE(snapped.bottom(), wanted.bottom());
    const QString where = QStringLiteral("snapped %1,%2 wanted %3,%4 bounds %5,%6 %7x%8")
                              .arg(snapped.left())
                              .arg(snapped.top())
                              .arg(wanted.left())
                              .arg(wanted.top())
                              .arg(b.left())
                              .arg(b.top())
                              .arg(b.width())
                              .arg(b.height());
    QVERIFY2(snapped.left() <= wanted.left() && snapped.left() > wanted.left() - mcu, qPrintable(where));
    QVERIFY(snapped.top() <= wanted.top() && snapped.top() > wanted.top() - mcu);
    if (!turned) {
        QCOMPARE((snapped.left() - b.left()) % mcu, 0);
        QCOMPARE((snapped.top() - b.top()) % mcu, 0);
    }
    // The snap's own change snaps to the same rectangle: nothing changes, no flash.
    QTRY_COMPARE_WITH_TIMEOUT(s.exif.count(), callsBefore + 2, 3000);
    QTest::qWait(200);
    QCOMPARE(item->crop, snapped);
    QCOMPARE(s.flashes, 1);
}

void TestCropMode::losslessOffAndOn()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    CropRotateItemGL *item = s.helper->item();
    const QRect wanted(QPoint(37, 23), QPoint(400, 300));
    s.changeCrop(wanted);
    QTRY_COMPARE_WITH_TIMEOUT(s.flashes, 1, 5000);
    QVERIFY(item->crop != wanted);
    s.helper->onLosslessToggled(false);
    QCOMPARE(item->crop, wanted);
    QCOMPARE(s.flashes, 2);
    QVERIFY(!s.helper->isLosslessActive());
    s.helper->onLosslessToggled(true);
    QTRY_COMPARE_WITH_TIMEOUT(s.flashes, 3, 5000);
    QVERIFY(item->crop != wanted);

    // A change during a slow answer drops the late answer.
    s.exif.delayMs = 800;
    const QRect second(QPoint(53, 41), QPoint(500, 400));
    s.changeCrop(second);
    QTRY_VERIFY_WITH_TIMEOUT(s.exif.count() == 3, 5000);
    const QRect third(QPoint(61, 45), QPoint(520, 410));
    s.changeCrop(third); // cancels the running fix-up
    QTest::qWait(900);
    QCOMPARE(item->crop, third);
    s.exif.delayMs = 0;
    QTRY_COMPARE_WITH_TIMEOUT(s.exif.count(), 4, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(item->crop != third, 5000);
    QCOMPARE(item->crop.right(), third.right());
}

void TestCropMode::losslessNotPossible()
{
    const QString png = TestSupport::writeImage(dir, QStringLiteral("plain.png"), 300, 200);
    {
        Stage s;
        QVERIFY(s.open(png));
        s.helper->activate(true);
        QVERIFY(!s.helper->isLosslessPossible());
        s.changeCrop(QRect(13, 17, 100, 100));
        QTest::qWait(1300);
        QCOMPARE(s.exif.count(), 0);
    }
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    CropRotateItemGL *item = s.helper->item();
    item->setAngle(10); // a free angle
    QVERIFY(!s.helper->isLosslessPossible());
    s.changeCrop(QRect(13, 17, 100, 100));
    item->setAngle(0);
    item->imageScale = 1.5; // a scale other than 1
    QVERIFY(!s.helper->isLosslessPossible());
    s.changeCrop(QRect(14, 17, 100, 100));
    item->imageScale = 1.0;
    item->setAngle(0);
    s.changeCrop(QRect(-20, 17, 100, 100)); // the canvas shows
    QVERIFY(item->isBackgroundVisible());
    QVERIFY(!s.helper->isLosslessPossible());
    QTest::qWait(1300);
    QCOMPARE(s.exif.count(), 0);
}

void TestCropMode::fixupTransform_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("angle");
    QTest::addColumn<int>("expected");
    QTest::newRow("6 upright stays 6") << 6 << 0.0 << 6;
    QTest::newRow("6 turned 90 is 3") << 6 << 90.0 << 3;
    QTest::newRow("6 turned 270 is 1") << 6 << 270.0 << 1;
    QTest::newRow("3 turned 180 is 1") << 3 << 180.0 << 1;
    QTest::newRow("8 turned 180 is 6") << 8 << 180.0 << 6;
    QTest::newRow("mirrored 2 turned 90 is 6") << 2 << 90.0 << 6;
    QTest::newRow("tag 9 counts as 1") << 9 << 0.0 << 1;
    QTest::newRow("no image is 1") << -1 << 0.0 << 1;
}

void TestCropMode::fixupTransform()
{
    QFETCH(int, orientation);
    QFETCH(double, angle);
    QFETCH(int, expected);
    FImage image;
    if (orientation >= 0) {
        FIBITMAP *dib = FreeImage_Allocate(8, 8, 24);
        FITAG *tag = FreeImage_CreateTag();
        const WORD value = WORD(orientation);
        FreeImage_SetTagKey(tag, "Orientation");
        FreeImage_SetTagType(tag, FIDT_SHORT);
        FreeImage_SetTagCount(tag, 1);
        FreeImage_SetTagLength(tag, 2);
        FreeImage_SetTagValue(tag, &value);
        FreeImage_SetMetadata(FIMD_EXIF_MAIN, dib, "Orientation", tag);
        FreeImage_DeleteTag(tag);
        image = dib;
    }
    QCOMPARE(CropHelper::makeFixupTransform(image, angle), expected);
}

void TestCropMode::canSave_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("expected");
    QTest::addColumn<QString>("reason");
    const QString later = QStringLiteral("<br><br><img src=\":/bulb.png\"> <i>Future versions will remove "
                                         "this limitation</i>");
    QTest::newRow("EXR is refused") << int(FIF_EXR) << 0 << false
                                    << QStringLiteral("<b>Can't Save</b> image as <b>EXR</b>") + later;
    QTest::newRow("a multipage TIFF is refused")
        << int(FIF_TIFF) << 2 << false << QStringLiteral("<b>Can't Save</b> multipage TIFF") + later;
    QTest::newRow("a single-page TIFF is writable") << int(FIF_TIFF) << 1 << true << QString();
    QTest::newRow("an unknown file is unreadable")
        << int(FIF_UNKNOWN) << 0 << false << QStringLiteral("<i>Unable to read source file</i>");
    QTest::newRow("an unwritable format is named")
        << int(FIF_RAW) << 0 << false
        << QStringLiteral(
               "<b>Can't Save</b> image as <b>RAW</b><br><br><img src=\":/bulb.png\"> <i>Future "
               "versions will enable you to choose a different format,<br>for now however no edits "
               "can be saved for this image</i>");
}

void TestCropMode::canSave()
{
    QFETCH(int, format);
    QFETCH(int, pages);
    QFETCH(bool, expected);
    QFETCH(QString, reason);
    Stage s;
    QVERIFY(s.open(jpeg));
    if (pages > 0) {
        const QString tiff = dir + QStringLiteral("/pages%1.tif").arg(pages);
        FIMULTIBITMAP *out =
            FreeImage_OpenMultiBitmap(FIF_TIFF, tiff.toLocal8Bit().constData(), TRUE, FALSE, TRUE, 0);
        QVERIFY(out);
        FIBITMAP *page = TestSupport::makeGradient(10, 6);
        for (int i = 0; i < pages; ++i)
            FreeImage_AppendPage(out, page);
        FreeImage_Unload(page);
        FreeImage_CloseMultiBitmap(out, 0);
        s.helper->setFilePath(tiff);
    }
    QString text;
    QCOMPARE(s.helper->canSave(format, text), expected);
    if (reason.isEmpty()) {
        QAction *save = s.action("saveAction");
        QStringList keys;
        for (const QKeySequence &k : save->shortcuts())
            keys << k.toString(QKeySequence::NativeText);
        QVERIFY(text.contains(QStringLiteral("<b>Save</b> image...")));
        QVERIFY(text.contains(keys.join(QLatin1Char(','))));
        QVERIFY(text.contains(QStringLiteral("padding-left:24px")));
    } else {
        QCOMPARE(text, reason);
    }
}

namespace {

OverlayItem *overlayOf(Stage &s)
{
    return s.helper->overlayItem();
}

OverlayControls *barOf(Stage &s)
{
    return s.helper->overlayItem()->controls();
}

const QRect smallCrop(100, 100, 400, 300);

// The crop's top-left corner on screen, where the overlay sits.
QPoint cornerOf(Stage &s)
{
    return overlayOf(s)->pos().toPoint();
}

} // namespace

void TestCropMode::overlayBindings_data()
{
    QTest::addColumn<Step>("before");
    QTest::addColumn<Step>("act");
    QTest::addColumn<Check>("check");

    const Step none = [](Stage &) {};
    const Step small = [](Stage &s) { s.changeCrop(smallCrop); };
    auto row = [none](const char *name, const Step &act, const Check &check, const Step &before = {}) {
        QTest::newRow(name) << (before ? before : none) << act << check;
    };

    row(
        "the item's ratio unlock releases the bar's lock",
        [](Stage &s) {
            barOf(s)->lockButton->setChecked(true);
            s.helper->item()->ratioUnlockRequested();
        },
        [](Stage &s) { return !barOf(s)->lockButton->isChecked(); });
    row(
        "the item's scene rectangle places the overlay",
        [](Stage &s) { s.helper->item()->cropSceneRectChanged(QRect(10, 20, 100, 50)); },
        [](Stage &s) { return overlayOf(s)->pos() == QPointF(10, 20); });
    row("an item change moves the overlay", small,
        [](Stage &s) { return overlayOf(s)->cropRect() == smallCrop && barOf(s)->widthBox->value() == 400; });
    row(
        "an overlay rectangle reaches the item",
        [](Stage &s) { overlayOf(s)->cropRectChanged(QRect(50, 60, 200, 100)); },
        [](Stage &s) { return s.helper->item()->crop == QRect(50, 60, 200, 100); });
    row(
        "a handle drag's start begins the item's drag",
        [](Stage &s) { overlayOf(s)->cropBeginModifyScene(cornerOf(s), 0); },
        [](Stage &s) { return !s.helper->item()->isAutocropOn(); });
    row(
        "a move drag's start begins the item's move",
        [](Stage &s) { overlayOf(s)->cropBeginPosModifyScene(cornerOf(s) + QPoint(50, 50), false); },
        [](Stage &s) { return !s.helper->item()->isAutocropOn(); });
    row(
        "a move drag moves the item's crop",
        [small](Stage &s) {
            small(s);
            OverlayItem *o = overlayOf(s);
            const QPoint at = cornerOf(s) + QPoint(50, 50);
            o->cropBeginPosModifyScene(at, false);
            o->cropPosModifiedScene(at + QPoint(-40, 30));
            o->cropEndModifyScene();
        },
        [](Stage &s) {
            const QRect c = s.helper->item()->crop;
            return c.size() == smallCrop.size() && c.left() < smallCrop.left() && c.top() > smallCrop.top();
        });
    row(
        "an overlay handle drag moves the item's crop",
        [small](Stage &s) {
            small(s);
            OverlayItem *o = overlayOf(s);
            const QPoint at = cornerOf(s);
            o->cropBeginModifyScene(at, 0);
            o->cropModifiedScene(at + QPoint(40, 30), Qt::AlignRight | Qt::AlignBottom, false, false, false);
            o->cropEndModifyScene();
        },
        [](Stage &s) {
            const QRect c = s.helper->item()->crop;
            return c.bottomRight() == smallCrop.bottomRight() && c.left() > smallCrop.left() &&
                   c.top() > smallCrop.top() && overlayOf(s)->cropRect() == c;
        });
    row(
        "a drag's end ends the item's change",
        [](Stage &s) {
            QSignalSpy changed(s.helper->item(), &CropRotateItemGL::modifiedFromOriginalChanged);
            overlayOf(s)->cropBeginModifyScene(cornerOf(s), 0);
            overlayOf(s)->cropEndModifyScene();
            s.counted = changed.count();
        },
        [](Stage &s) { return s.counted == 1; });
    row(
        "the overlay's revert undoes the item's last change",
        [small](Stage &s) {
            small(s);
            overlayOf(s)->revertCrop();
        },
        [](Stage &s) { return s.helper->item()->crop != smallCrop; });
    row(
        "the overlay's activation reaches the controller",
        [](Stage &s) {
            s.view->setPanelDimmed(s.panel(Qt::AlignTop), true);
            overlayOf(s)->setActivated(false);
        },
        [](Stage &s) { return s.panel(Qt::AlignTop)->opacity() == 1.0; });
    row(
        "a picked canvas colour reaches the item",
        [](Stage &s) {
            s.helper->item()->cropQuad.colour = Qt::white;
            barOf(s)->askColour = [](const QColor &, QWidget *) { return QColor(1, 2, 3); };
            barOf(s)->canvasButton->click();
        },
        [](Stage &s) { return s.helper->item()->cropQuad.colour == QColor(1, 2, 3); });
    row("an opaque picture needs the canvas only where it shows", none,
        [](Stage &s) { return overlayOf(s)->needsCanvasColor() == s.helper->item()->isBackgroundVisible(); });
    row(
        "the item hides the overlay", [](Stage &s) { s.helper->item()->overlayVisibleChanged(false); },
        [](Stage &s) { return !overlayOf(s)->isVisible(); });
    row(
        "the item's horizontal centre line reaches the overlay",
        [](Stage &s) {
            overlayOf(s)->showHCenterLine(false);
            s.helper->item()->hCenterLineChanged(true);
        },
        [](Stage &s) { return overlayOf(s)->isHCenterLineShown(); });
    row(
        "the item's vertical centre line reaches the overlay",
        [](Stage &s) {
            overlayOf(s)->showVCenterLine(false);
            s.helper->item()->vCenterLineChanged(true);
        },
        [](Stage &s) { return overlayOf(s)->isVCenterLineShown(); });
    row("the overlay asks the item whether the crop left the bounds", small,
        [](Stage &s) { return overlayOf(s)->isCropModified(); });
    row("the bar asks the item for the image size", none,
        [](Stage &s) { return barOf(s)->imageSize() == QSize(1001, 601); });
    row("the overlay asks the item for the alignment", small,
        [](Stage &s) { return overlayOf(s)->cropAlignment() == s.helper->item()->cropAlignment(); });
    row(
        "Quick Align aligns the item's crop",
        [small](Stage &s) {
            small(s);
            overlayOf(s)->alignCrop(Qt::AlignLeft | Qt::AlignTop);
        },
        [](Stage &s) { return s.helper->item()->crop.topLeft() == s.helper->item()->bounds.topLeft(); });
    row(
        "automatic crop switched on drops the ratio lock",
        [](Stage &s) {
            s.helper->item()->autocropActiveChanged(false);
            barOf(s)->lockButton->setChecked(true);
            s.helper->item()->autocropActiveChanged(true);
        },
        [](Stage &s) { return !barOf(s)->lockButton->isChecked(); });
    row("the bar asks the item whether automatic crop is on", none,
        [](Stage &s) { return barOf(s)->isAutocropOn() == s.helper->item()->isAutocropOn(); });
    row(
        "a mode from the presets reaches the item",
        [](Stage &s) { barOf(s)->autocropModeChosen(Autocrop::BoundingBox); },
        [](Stage &s) { return s.helper->item()->autocrop() == Autocrop::BoundingBox; });
    row(
        "the Auto-crop toggle reaches the item", [](Stage &s) { barOf(s)->autocropToggled(false); },
        [](Stage &s) { return !s.helper->item()->isAutocropOn(); });
    row("the bar asks the item for its mode", none,
        [](Stage &s) { return barOf(s)->autocropMode() == s.helper->item()->autocrop(); });
    row("the bar asks the item whether the ratio may change", none,
        [](Stage &s) { return barOf(s)->isRatioEditable() == s.helper->item()->isRatioEditable(); });
    row(
        "the portrait switch turns the item's crop",
        [small](Stage &s) {
            small(s);
            barOf(s)->portraitButton->click();
        },
        [](Stage &s) { return s.helper->item()->crop.height() > s.helper->item()->crop.width(); });
    row("the bar asks whether the crop left the accepted one", small, [](Stage &s) {
        return barOf(s)->isModifiedFromAccepted() == s.helper->item()->isModifiedFromAccepted();
    });
    row("the bar asks whether the picture was edited", small,
        [](Stage &s) { return barOf(s)->isModifiedFromOriginal(); });
    row("the bar asks whether the accepted edit differs", small,
        [](Stage &s) { return barOf(s)->isAcceptedModified() == s.helper->item()->isAcceptedModified(); });
    row(
        "reset goes back to the original",
        [small](Stage &s) {
            small(s);
            barOf(s)->resetButton->setEnabled(true);
            barOf(s)->resetButton->click();
        },
        [](Stage &s) { return s.helper->item()->crop == s.image->rect(); });
    row(
        "restore goes back to the accepted edit",
        [small](Stage &s) {
            small(s);
            barOf(s)->restoreRequested();
        },
        [](Stage &s) { return s.helper->item()->crop == s.helper->item()->acceptedCrop; });
    row(
        "a snap flashes the overlay", [](Stage &s) { s.helper->item()->flashCrop(); },
        [](Stage &s) {
            return overlayOf(s)->findChild<QPropertyAnimation *>()->state() == QAbstractAnimation::Running;
        },
        [](Stage &s) { s.helper->item()->flashCrop = {}; });
    row(
        "accept reaches the item's slot",
        [](Stage &s) {
            QSignalSpy accepted(s.helper->item(), &CropRotateItemGL::accepted);
            barOf(s)->acceptButton->click();
            s.counted = accepted.count();
        },
        [](Stage &s) { return s.counted == 1; });
    row(
        "discard reaches the item's slot",
        [](Stage &s) {
            QSignalSpy rejected(s.helper->item(), &CropRotateItemGL::rejected);
            barOf(s)->discardButton->click();
            s.counted = rejected.count();
        },
        [](Stage &s) { return s.counted == 1; });
    row(
        "the item's fade fades guides and bar", [](Stage &s) { s.helper->item()->fadeChanged(0.3); },
        [](Stage &s) { return qFuzzyCompare(barOf(s)->graphicsProxyWidget()->opacity(), 0.3); });
    row("the bar asks whether lossless is possible", none,
        [](Stage &s) { return barOf(s)->isLosslessPossible() == s.helper->isLosslessPossible(); });
    row("the bar asks whether lossless is on", none,
        [](Stage &s) { return barOf(s)->isLosslessActive() && s.helper->isLosslessActive(); });
    row(
        "Use Lossless Jpeg reaches the controller", [](Stage &s) { barOf(s)->losslessToggled(false); },
        [](Stage &s) { return !s.helper->isLosslessActive(); });
    row(
        "the overlay's chrome call stops a pending fade",
        [](Stage &s) {
            s.helper->item()->scheduleFadeOut();
            overlayOf(s)->showItemChrome();
        },
        [](Stage &s) {
            QTest::qWait(3500);
            return s.helper->item()->fade == 1.0;
        });
    row(
        "typing in a box keeps the item's chrome", [](Stage &s) { barOf(s)->widthBox->setValue(30); },
        [](Stage &s) { return s.helper->item()->isOverlayBusy(); });
    row(
        "the overlay lets the item's chrome fade", [](Stage &s) { overlayOf(s)->fadeItemChromeLater(); },
        [](Stage &s) { return QTest::qWaitFor([&s] { return s.helper->item()->fade < 1.0; }, 6000); });
}

void TestCropMode::overlayBindings()
{
    QFETCH(Step, before);
    QFETCH(Step, act);
    QFETCH(Check, check);
    Stage s;
    QVERIFY(s.open(jpeg));
    before(s);
    s.helper->activate(true);
    QVERIFY(s.waitIn(QStringLiteral("DrawIdle")));
    QVERIFY(overlayOf(s));
    act(s);
    QVERIFY(check(s));
}

void TestCropMode::overlayIsMadeOnceAndKept()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    QVERIFY(!s.helper->overlayItem());
    s.helper->activate(true);
    OverlayItem *first = overlayOf(s);
    QVERIFY(first && first->isVisible() && first->activated);
    QCOMPARE(first->scene(), s.view->graphicsScene());
    QCOMPARE(first->zValue(), -1.0);
    s.helper->deactivate();
    QVERIFY(s.ended());
    QVERIFY(!first->isVisible());
    s.helper->activate(true);
    QCOMPARE(overlayOf(s), first);
    QVERIFY(first->isVisible());
    QCOMPARE(first->cropRect(), s.helper->item()->crop);
}

void TestCropMode::arrowKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QRect>("expected");
    const QRect c = smallCrop;
    QTest::newRow("Shift+Left moves 10 left")
        << int(Qt::Key_Left) << int(Qt::ShiftModifier) << c.translated(-10, 0);
    QTest::newRow("Right moves 1 right") << int(Qt::Key_Right) << int(Qt::NoModifier) << c.translated(1, 0);
    QTest::newRow("Up moves 1 up") << int(Qt::Key_Up) << int(Qt::NoModifier) << c.translated(0, -1);
    QTest::newRow("Shift+Down moves 10 down")
        << int(Qt::Key_Down) << int(Qt::ShiftModifier) << c.translated(0, 10);
    QTest::newRow("Alt+Down makes it 1 taller")
        << int(Qt::Key_Down) << int(Qt::AltModifier) << c.adjusted(0, 0, 0, 1);
    QTest::newRow("Alt+Shift+Up makes it 10 shorter")
        << int(Qt::Key_Up) << int(Qt::AltModifier | Qt::ShiftModifier) << c.adjusted(0, 0, 0, -10);
    QTest::newRow("Alt+Left makes it 1 narrower")
        << int(Qt::Key_Left) << int(Qt::AltModifier) << c.adjusted(0, 0, -1, 0);
    QTest::newRow("Alt+Shift+Right makes it 10 wider")
        << int(Qt::Key_Right) << int(Qt::AltModifier | Qt::ShiftModifier) << c.adjusted(0, 0, 10, 0);
}

void TestCropMode::arrowKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QRect, expected);
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    s.changeCrop(smallCrop);
    QKeyEvent e(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    s.helper->moveCropByKey(&e);
    QCOMPARE(s.helper->item()->crop, expected);
    QCOMPARE(overlayOf(s)->cropRect(), expected);
}

void TestCropMode::arrowKeysWithoutOverlayOrImage()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    s.helper->moveCropByKey(&left); // no overlay yet
    s.helper->activate(true);
    s.changeCrop(smallCrop);
    overlayOf(s)->hide();
    s.helper->moveCropByKey(&left);
    QCOMPARE(s.helper->item()->crop, smallCrop);
    overlayOf(s)->show();
    s.helper->item()->releaseImage();
    s.helper->moveCropByKey(&left);
    QCOMPARE(overlayOf(s)->cropRect(), smallCrop);
    s.helper->item()->acquireImage(s.image);
}

void TestCropMode::clickOutsideLetsGo_data()
{
    QTest::addColumn<QPoint>("offset"); // from the crop's top-left corner on screen
    QTest::addColumn<bool>("letsGo");
    QTest::newRow("a click inside does nothing") << QPoint(60, 60) << false;
    QTest::newRow("a click 15 pixels left of the crop does nothing") << QPoint(-15, 60) << false;
    QTest::newRow("a click 16 pixels left of the crop lets go") << QPoint(-16, 60) << true;
}

void TestCropMode::clickOutsideLetsGo()
{
    QFETCH(QPoint, offset);
    QFETCH(bool, letsGo);
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    s.changeCrop(smallCrop);
    emit s.cropButton.clicked();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    QVERIFY(overlayOf(s)->activated);
    QGraphicsSceneMouseEvent click(QEvent::GraphicsSceneMouseRelease);
    click.setScenePos(QPointF(cornerOf(s) + offset));
    emit s.panZoom->clicked(&click);
    QCoreApplication::processEvents();
    QCOMPARE(overlayOf(s)->activated, !letsGo);
    QVERIFY(overlayOf(s)->isVisible());
    QVERIFY(s.in(QStringLiteral("ManualIdle")));
    // A request about something else than the overlay lets go of nothing.
    overlayOf(s)->setActivated(true);
    emit s.helper->deactivateOverlayRequest(&s.cropButton, QPointF(0, 0));
    QCoreApplication::processEvents();
    QVERIFY(overlayOf(s)->activated);
}

void TestCropMode::panelOverlap_data()
{
    QTest::addColumn<QRect>("crop");
    QTest::addColumn<bool>("browseDimmed");
    // The crop in image pixels; the picture fills the window, its top under the top panel.
    QTest::newRow("a crop away from the top panel leaves it") << QRect(300, 250, 300, 200) << false;
    QTest::newRow("a crop whose edge zone touches the top panel dims it") << QRect(0, 0, 1001, 601) << true;
}

void TestCropMode::panelOverlap()
{
    QFETCH(QRect, crop);
    QFETCH(bool, browseDimmed);
    const QString filling =
        writeJpeg(TestSupport::makeTempDir(), QStringLiteral("filling.jpg"), JPEG_QUALITYGOOD, 2048, 1536);
    Stage s;
    QVERIFY(s.open(filling));
    s.helper->activate(true);
    emit s.cropButton.clicked();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    s.changeCrop(crop);
    EdgePanel *top = s.panel(Qt::AlignTop);
    QVERIFY(top);
    const QRectF r = overlayOf(s)->sceneBoundingRect().adjusted(-15, -15, 15, 15);
    const QPolygonF area = s.view->panelSceneArea(top);
    const bool touches = !area.intersected(QPolygonF(r)).isEmpty() ||
                         !area.intersected(QPolygonF(overlayOf(s)->controlsSceneRect())).isEmpty();
    QCOMPARE(touches, browseDimmed);
    QCOMPARE(top->opacity(), browseDimmed ? 0.15 : 1.0);
    QCOMPARE(top->zValue() == -3.0, browseDimmed);
}

void TestCropMode::editPanelAfterACropChange()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    emit s.cropButton.clicked();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    EdgePanel *edit = s.panel(Qt::AlignRight);
    QVERIFY(edit);
    s.changeCrop(QRect(300, 250, 300, 200));
    QCOMPARE(edit->opacity(), 1.0);
    // The crop reaches the right edge: a crop change never newly dims the Edit panel ...
    s.changeCrop(QRect(0, 0, 1001, 601));
    QCOMPARE(edit->opacity(), 1.0);
    // ... a pan's end may.
    const QPolygonF area = s.view->panelSceneArea(edit);
    const QRectF r = overlayOf(s)->sceneBoundingRect().adjusted(-15, -15, 15, 15);
    QVERIFY(!area.intersected(QPolygonF(r)).isEmpty());
    emit s.panZoom->panEnded();
    QCOMPARE(edit->opacity(), 0.15);
    QCOMPARE(edit->zValue(), -3.0);
    // Brought back when the crop leaves it again.
    s.changeCrop(QRect(300, 250, 300, 200));
    QCOMPARE(edit->opacity(), 1.0);
}

void TestCropMode::spacePan()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    QVERIFY(s.in(QStringLiteral("DrawIdle")));
    OverlayItem *o = overlayOf(s);
    s.view->graphicsView()->setCursor(Qt::CrossCursor);
    // A drag pan runs: the press was far from where the cursor is now.
    s.panZoom->beginPan(QPointF(5, 5), false, nullptr);
    QVERIFY(s.panZoom->isPanning());
    const QPointF contentBefore = QPointF(s.panZoom->contentX(), s.panZoom->contentY());
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(s.helper.get(), &press);
    QCoreApplication::processEvents();
    QVERIFY(s.panZoom->spacePan);
    QCOMPARE(o->savedZValues, QVector<qreal>({-1.0}));
    QCOMPARE(o->zValue(), s.panZoom->zValue() - 1);
    QVERIFY(!o->controls()->graphicsProxyWidget()->isVisible());
    // Restarted at the cursor: the content stays where it was.
    QCOMPARE(QPointF(s.panZoom->contentX(), s.panZoom->contentY()), contentBefore);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(s.helper.get(), &release);
    QCoreApplication::processEvents();
    QVERIFY(!s.panZoom->spacePan);
    QCOMPARE(o->zValue(), -1.0);
    QVERIFY(o->savedZValues.isEmpty());
    QVERIFY(o->controls()->graphicsProxyWidget()->isVisible());
    QCOMPARE(s.view->graphicsView()->cursor().shape(), Qt::CrossCursor);
}

void TestCropMode::spaceReleaseWithoutSavedZ()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    OverlayItem *o = overlayOf(s);
    o->setZValue(4);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(s.helper.get(), &release);
    QCoreApplication::processEvents();
    QCOMPARE(o->zValue(), 4.0);
    QVERIFY(o->controls()->graphicsProxyWidget()->isVisible());
}

void TestCropMode::firstEntryShowsCentreLine()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(false);
    CropRotateItemGL *item = s.helper->item();
    // Centred vertically on the picture's centre, touching neither the top nor the bottom.
    const int height = 201;
    const int top = qRound(item->imageCentre.y() - height * 0.5);
    s.changeCrop(QRect(0, top, 500, height));
    emit s.cropButton.clicked();
    QVERIFY(s.waitIn(QStringLiteral("OverlayCrop")));
    QVERIFY(overlayOf(s)->isHCenterLineShown());
    QVERIFY(!overlayOf(s)->isVCenterLineShown());
}

void TestCropMode::rightClickOpensPresets()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    emit s.cropButton.clicked();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    int opened = 0;
    overlayOf(s)->runMenu = [&opened](PopupMenu *menu, const QPointF &) {
        ++opened;
        delete menu;
    };
    // The pointer over the picture's middle.
    QCursor::setPos(s.view->mapToGlobal(s.view->rect().center()));
    QVERIFY(QTest::qWaitFor([&s] { return s.panZoom->isMouseOverContent(); }, 2000));
    s.rightClick();
    QCOMPARE(opened, 1);
    QVERIFY(s.in(QStringLiteral("ManualIdle")));
}

void TestCropMode::overlayOnScreenOverATurnedMask()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    CropRotateItemGL *item = s.helper->item();
    item->setAngle(30);
    s.changeCrop(QRect(250, 150, 400, 250));
    emit s.cropButton.clicked();
    QVERIFY(s.waitIn(QStringLiteral("ManualIdle")));
    OverlayItem *o = overlayOf(s);
    auto *gl = qobject_cast<QGLWidget *>(s.view->viewport());
    QVERIFY(gl);
    auto grab = [&] {
        QTest::qWait(300);
        return gl->grabFrameBuffer().convertToFormat(QImage::Format_RGB32);
    };
    const QImage shown = grab();
    const QString shot = qEnvironmentVariable("LUMO_SCREENSHOT");
    if (!shot.isEmpty())
        shown.save(shot);
    const QColor line = o->color();
    const QRect frame = o->mapRectToScene(QRectF(o->boundingRect()).adjusted(4, 4, -4, -4)).toRect();
    const auto at = [&](const QImage &image, QPointF scenePos) {
        return QColor(image.pixel(s.view->mapFromScene(scenePos)));
    };
    // The frame's top line between the handles (on the row the GL frame puts it, which may be
    // one off the scene's), and the middle of each corner handle.
    int onLine = 0;
    int row = 0;
    for (int dy : {-1, 0, 1}) {
        int count = 0;
        for (int x = frame.left() + 20; x < frame.left() + 80; ++x)
            count += at(shown, QPointF(x + 0.5, frame.top() + dy + 0.5)) == line;
        if (count > onLine) {
            onLine = count;
            row = dy;
        }
    }
    QVERIFY2(onLine >= 55, qPrintable(QString::number(onLine)));
    for (const QPoint &corner : {frame.topLeft(), frame.topRight() + QPoint(1, 0),
                                 frame.bottomLeft() + QPoint(0, 1), frame.bottomRight() + QPoint(1, 1)})
        QCOMPARE(at(shown, QPointF(corner) + QPointF(0.5, row + 0.5)), line);
    // The bar draws its boxes, icons and texts: hidden, most of its area changes back.
    const QRectF bar = o->controlsSceneRect();
    o->hideControls();
    const QImage hidden = grab();
    o->showControls();
    int differing = 0;
    int total = 0;
    for (int y = int(bar.top()); y < int(bar.bottom()); y += 2) {
        for (int x = int(bar.left()); x < int(bar.right()); x += 2) {
            ++total;
            differing += at(shown, QPointF(x, y)) != at(hidden, QPointF(x, y));
        }
    }
    QVERIFY2(total > 0 && differing * 10 > total,
             qPrintable(QStringLiteral("%1 of %2").arg(differing).arg(total)));
}

void TestCropMode::theCanvasShowsInTheEditorsColour()
{
    const QString png = writeWaves(dir, 301, 201);
    QVERIFY(!png.isEmpty());
    Stage s;
    QVERIFY(s.open(png));
    s.helper->activate(true);
    // A hundred pixels of canvas right of the picture.
    s.changeCrop(QRect(0, 0, 401, 201));
    auto canvasPoint = [&s] {
        const QRect crop = cropOnScreen(s);
        return QPoint(crop.right() - 12, crop.top() + crop.height() / 4);
    };
    const QImage adjusting = settledFrame(s);
    QVERIFY2(nearby(adjusting, canvasPoint(), Qt::white) > 40,
             qPrintable(QColor(adjusting.pixel(canvasPoint())).name()));
    s.key(Qt::Key_Enter);
    QVERIFY(s.waitIn(QStringLiteral("PreviewCrop")));
    const QImage preview = settledFrame(s);
    QVERIFY2(nearby(preview, canvasPoint(), Qt::white) > 40,
             qPrintable(QColor(preview.pixel(canvasPoint())).name()));
}

void TestCropMode::theFrameStaysWithTheCropStates()
{
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    s.changeCrop(QRect(100, 80, 400, 300));
    s.key(Qt::Key_Enter);
    QVERIFY(s.waitIn(QStringLiteral("PreviewCrop")));
    OverlayItem *overlay = s.helper->overlayItem();
    QVERIFY(!overlay->isVisible());
    // The picture fades out and back, as it does for the background panel.
    s.panZoom->setOpacity(0);
    s.panZoom->setOpacity(1);
    QVERIFY(!overlay->isVisible());
    s.key(Qt::Key_Escape);
    QVERIFY(s.ended());
    QVERIFY(!overlay->isVisible());
}

// Under the program's style sheet, as the window has it.
void TestCropMode::theLosslessLabelTakesTheBarsTextColour()
{
    qApp->setStyleSheet(QStringLiteral("QMenu {font-size: 13px;}"));
    Stage s;
    QVERIFY(s.open(jpeg));
    s.helper->activate(true);
    s.changeCrop(QRect(96, 64, 512, 320));
    OverlayItem *overlay = s.helper->overlayItem();
    overlay->refreshControls();
    QCheckBox *box = overlay->controls()->losslessBox;
    QVERIFY(box->isVisible());
    const QImage shown = settledFrame(s);
    qApp->setStyleSheet(QString());
    // The label, right of the check mark.
    const QRect onBar = box->geometry().adjusted(box->height(), 2, 0, -2);
    const QRect label(s.view->mapFromScene(overlay->controlsSceneRect().topLeft() + QPointF(onBar.topLeft())),
                      onBar.size());
    int brightest = 0;
    for (int y = label.top(); y < label.top() + onBar.height(); ++y) {
        for (int x = label.left(); x < label.left() + onBar.width(); ++x)
            brightest = qMax(brightest, qGray(shown.pixel(x, y)));
    }
    QVERIFY2(brightest > 180, qPrintable(QString::number(brightest)));
}

QTEST_MAIN(TestCropMode)
#include "tst_cropmode.moc"

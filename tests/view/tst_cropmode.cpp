// The crop and rotate edit mode in the real window: its transitions on keys, buttons, signals and
// right clicks, entering and leaving with the image item and the window's services, the save
// action's visibility, the preview rule, lossless snapping of generated JPEGs through the EXIF
// plug-in, the lossless orientation codes and what can be saved.
#include "app/Metadata.h"
#include "crop/CropButton.h"
#include "crop/CropHelper.h"
#include "crop/CropRotateItemGL.h"
#include "crop/RotButton.h"
#include "db/DbManager2.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "items/EdgePanel.h"
#include "loading/ImageProvider.h"
#include "tests/support/CropModeStage.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/SceneView.h"

#include <FreeImage.h>
#include <QAction>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMutex>
#include <QShortcut>
#include <QStateMachine>
#include <QtTest/QtTest>

#include <atomic>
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

using Step = std::function<void(Stage &)>;

} // namespace

Q_DECLARE_METATYPE(Step)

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
    void fileChangeResetsTheFileState();
    void lossless_data();
    void lossless();
    void losslessOffAndOn();
    void losslessNotPossible();
    void fixupTransform_data();
    void fixupTransform();
    void canSave_data();
    void canSave();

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
    // The exit resets the crop; a turn made earlier in the same file's editing starts in the overlay.
    s.helper->activate(false);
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

QTEST_MAIN(TestCropMode)
#include "tst_cropmode.moc"

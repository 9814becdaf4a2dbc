// The crop item without GL: borrowing and returning the image item, the background test, the
// rotation zone and the pointer, the idle fade of the crop frame and the crop operations.
#include "tests/support/CropStage.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

// Counts the events posted to it once they are delivered.
class Receiver : public QObject
{
public:
    int delivered = 0;
    bool event(QEvent *e) override
    {
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++delivered;
        return true;
    }
};

struct Busy
{
    bool busy = false;
    bool isBusy() { return busy; }
};

// The smallest cross product of the crop's corners against the outline's edges, untruncated.
double smallestCross(const QRect &crop, const QPointF *corners)
{
    const QPointF points[4] = {QPointF(crop.left(), crop.top()), QPointF(crop.right() + 1, crop.top()),
                               QPointF(crop.right() + 1, crop.bottom() + 1),
                               QPointF(crop.left(), crop.bottom() + 1)};
    double smallest = 1e300;
    for (int i = 0; i < 4; ++i) {
        const QPointF p = corners[i];
        const QPointF q = corners[(i + 1) % 4];
        for (const QPointF &c : points)
            smallest =
                std::min(smallest, (q.x() - p.x()) * (c.y() - p.y()) - (q.y() - p.y()) * (c.x() - p.x()));
    }
    return smallest;
}

} // namespace

using namespace CropStage;

class TestCropOperations : public QObject
{
    Q_OBJECT

private slots:
    // Borrowing and returning.
    void borrowingTwiceChangesNothing();
    void thePictureStaysWhereItWasOnScreen();
    void theSameSizeKeepsTheEditAnotherSizeResetsIt();
    void returningDuringAQuarterTurnLeavesTheEndAngle();
    void theReturnedItemHasItsOwnLookAndPlace();
    void endingATurnDeliversOnlyTheItemsOwnEvents_data();
    void endingATurnDeliversOnlyTheItemsOwnEvents();

    // Background test.
    void rightAnglesTestContainment_data();
    void rightAnglesTestContainment();
    void atFortyFiveDegreesTheBoundsShowBackground();
    void lessThanOneCrossUnitOutsideCountsAsInside();

    // Rotation zone and pointer.
    void rotationZone_data();
    void rotationZone();
    void thePicturesBorderIsOnTheZoneWhereverItTurned();
    void theBorderBandFollowsTheImageScale();
    void sixPixelsStartTheDragFiveDoNot();
    void aDrawDragDrawsACropWithACrossCursor();
    void cursorSectors_data();
    void cursorSectors();
    void doubleClickOnTheZoneSwapsTheAngle();

    // Idle fade.
    void theFrameFadesAfterRest();
    void aBusyOverlayVetoesTheFade();
    void theFrameReturnsOnLeaveAndOverTheZone();
    void overlayModeOffHidesTheOutsideAtOnce();
    void opacityShowsAndHidesTheOverlay();

    // Crop operations.
    void theSameRectangleEmitsNothing();
    void aCropTouchingTheLeftIsNeverCentred();
    void aHorizontalMoveLeavesTheStartingEdge();
    void aVerticalMoveStaysOnTheLeftEdge();
    void zoomedInTheToleranceIsZero();
    void aligningACentredCropDoesNothing();
    void aCropEqualToTheBounds();
    void everyAlignmentRoundTrips_data();
    void everyAlignmentRoundTrips();
    void portraitSwapsAboutTheCentre();
    void revertingTwiceReturns();
    void rejectAfterAcceptChangesNothing();
    void resetToOriginalOfAnUntouchedCrop();
    void autocropOffDropsTheZoom();
    void imageSizeWithoutAnImage();
    void losslessOffsetsAreClearedByResetRejectAndRestores();
    void theBracketsEndSignals();
};

// ---- borrowing and returning -----------------------------------------------------------------

void TestCropOperations::borrowingTwiceChangesNothing()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(10, 20, 100, 80));
    const QPointF pos = s.item.pos;
    QSignalSpy changes(&s.item, &CropRotateItemGL::modifiedFromOriginalChanged);
    s.item.acquireImage(s.image);
    QCOMPARE(s.item.crop, QRect(10, 20, 100, 80));
    QCOMPARE(s.item.pos, pos);
    QCOMPARE(s.image->parent(), &s.item);
    QCOMPARE(changes.count(), 0);
}

void TestCropOperations::thePictureStaysWhereItWasOnScreen()
{
    Stage s(QSize(400, 300), QPointF(31, 17), 2.0);
    const QPointF before = QPointF(31, 17) + 2.0 * QPointF(123, 45);
    QCOMPARE(s.image->transform(true).map(QPointF(123, 45)), before);
    // A crop moves the item's geometry but not the picture.
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(100, 50, 120, 90));
    QCOMPARE(s.item.pos, QPointF(31 + 200, 17 + 100));
    QCOMPARE(s.item.size, QSize(120, 90));
    QCOMPARE(s.image->transform(true).map(QPointF(123, 45)), before);
}

void TestCropOperations::theSameSizeKeepsTheEditAnotherSizeResetsIt()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(10, 20, 100, 80));
    s.item.setAngle(30);
    s.item.finishRotation();
    s.item.accept();
    s.item.releaseImage();
    s.item.acquireImage(s.image);
    QCOMPARE(s.item.crop, QRect(10, 20, 100, 80));
    QCOMPARE(s.item.targetAngle, 30.0);
    QCOMPARE(s.item.acceptedCrop, QRect(10, 20, 100, 80));
    QCOMPARE(s.item.acceptedAngle, 30.0);

    s.item.releaseImage();
    s.image->setSize(QSize(500, 300));
    s.item.acquireImage(s.image);
    QCOMPARE(s.item.crop, QRect(0, 0, 500, 300));
    QCOMPARE(s.item.targetAngle, 0.0);
    QCOMPARE(s.item.acceptedCrop, QRect(0, 0, 500, 300));
    QCOMPARE(s.item.acceptedAngle, 0.0);
}

void TestCropOperations::returningDuringAQuarterTurnLeavesTheEndAngle()
{
    Stage s;
    s.item.rotate90(false, [](QSize) { return 1.0; });
    QTest::qWait(60);
    QVERIFY(s.item.targetAngle > 0 && s.item.targetAngle < 90);
    s.item.releaseImage();
    QCOMPARE(s.item.targetAngle, 90.0);
    QCOMPARE(s.item.angle(), 90.0);
}

void TestCropOperations::theReturnedItemHasItsOwnLookAndPlace()
{
    Stage s(QSize(400, 300), QPointF(50, 40), 0.5);
    QVERIFY(s.image->updatesSuppressed);
    QVERIFY(s.image->updateRequest);
    // A connection the controller made from the image to the item goes with the return.
    QSignalSpy rejected(&s.item, &CropRotateItemGL::rejected);
    connect(s.image, &SimpleItemGL::sizeChanged, &s.item, &CropRotateItemGL::reject);
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(40, 60, 100, 80));
    s.item.setScale(0.75);
    s.item.releaseImage();

    QVERIFY(!s.item.image);
    QCOMPARE(s.image->parent(), &s.owner);
    QVERIFY(!s.image->updatesSuppressed);
    QVERIFY(!s.image->updateRequest);
    QCOMPARE(s.image->scale, 0.75);
    QCOMPARE(s.image->pos, s.item.pos - 0.75 * QPointF(40, 60));
    QMatrix4x4 plain;
    plain.translate(float(s.image->pos.x()), float(s.image->pos.y()));
    plain.scale(0.75f, 0.75f);
    QCOMPARE(s.image->transform(true), plain);
    s.image->setSize(QSize(10, 10));
    QCOMPARE(rejected.count(), 0);
    QCOMPARE(s.item.lastImageSize, QSize(400, 300));
}

void TestCropOperations::endingATurnDeliversOnlyTheItemsOwnEvents_data()
{
    QTest::addColumn<QString>("ending");
    QTest::newRow("returning the image") << "release";
    QTest::newRow("accepting") << "accept";
    QTest::newRow("rejecting") << "reject";
}

void TestCropOperations::endingATurnDeliversOnlyTheItemsOwnEvents()
{
    QFETCH(QString, ending);
    Stage s;
    s.item.rotate90(false, [](QSize) { return 1.0; });
    QTest::qWait(60);
    // A queued save or a database answer waiting for the event loop.
    Receiver elsewhere;
    QCoreApplication::postEvent(&elsewhere, new QEvent(QEvent::User));
    if (ending == "release")
        s.item.releaseImage();
    else if (ending == "accept")
        s.item.accept();
    else
        s.item.reject();
    QCOMPARE(s.item.angle(), ending == "reject" ? 0.0 : 90.0);
    QCOMPARE(elsewhere.delivered, 0);
    QCoreApplication::processEvents();
    QCOMPARE(elsewhere.delivered, 1);
}

// ---- background test -------------------------------------------------------------------------

void TestCropOperations::rightAnglesTestContainment_data()
{
    QTest::addColumn<double>("angle");
    QTest::newRow("at 0 degrees") << 0.0;
    QTest::newRow("at 90 degrees") << 90.0;
    QTest::newRow("at 180 degrees") << 180.0;
    QTest::newRow("at 270 degrees") << 270.0;
}

void TestCropOperations::rightAnglesTestContainment()
{
    QFETCH(double, angle);
    Stage s;
    s.item.setAutocropOn(false);
    s.item.setAngle(angle);
    const QRect bounds = s.item.bounds;
    s.item.applyCropRect(bounds);
    QVERIFY(!s.item.isBackgroundVisible());
    s.item.applyCropRect(bounds.adjusted(10, 10, -10, -10));
    QVERIFY(!s.item.isBackgroundVisible());
    for (const QRect &past : {bounds.adjusted(-1, 0, 0, 0), bounds.adjusted(0, -1, 0, 0),
                              bounds.adjusted(0, 0, 1, 0), bounds.adjusted(0, 0, 0, 1)}) {
        s.item.applyCropRect(past);
        QVERIFY2(s.item.isBackgroundVisible(), qPrintable(QString("%1 %2").arg(past.x()).arg(past.y())));
    }
}

void TestCropOperations::atFortyFiveDegreesTheBoundsShowBackground()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.setAngle(45);
    s.item.applyCropRect(s.item.bounds);
    QVERIFY(s.item.isBackgroundVisible());
    s.item.applyCropRect(QRect(150, 100, 100, 100));
    QVERIFY(!s.item.isBackgroundVisible());
}

void TestCropOperations::lessThanOneCrossUnitOutsideCountsAsInside()
{
    // A fixed crop under a slowly turning picture: find angles where a corner pokes out by a
    // fraction of a cross-product unit, and by more.
    Stage s(QSize(20, 20));
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(2, 2, 16, 16));
    bool sawFraction = false;
    bool sawOutside = false;
    for (int step = 1; step < 4500; ++step) {
        const double angle = step * 0.01;
        s.item.setAngle(angle);
        const double cross = smallestCross(s.item.crop, s.item.imageCorners);
        if (cross < 0 && cross > -1) {
            sawFraction = true;
            QVERIFY2(!s.item.isBackgroundVisible(), qPrintable(QString::number(angle)));
        } else if (cross <= -1) {
            sawOutside = true;
            QVERIFY2(s.item.isBackgroundVisible(), qPrintable(QString::number(angle)));
        }
    }
    QVERIFY(sawFraction);
    QVERIFY(sawOutside);
}

// ---- rotation zone and pointer ---------------------------------------------------------------

void TestCropOperations::rotationZone_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<bool>("onZone");
    // The crop is the whole picture: scene (50, 40) to (449, 339).
    QTest::newRow("9 pixels inside the left border belongs to the handles") << QPoint(59, 150) << false;
    QTest::newRow("on the left border belongs to the handles") << QPoint(50, 150) << false;
    QTest::newRow("9 pixels outside the left border belongs to the handles") << QPoint(41, 150) << false;
    QTest::newRow("10 pixels outside the left border rotates") << QPoint(40, 150) << true;
    QTest::newRow("20 pixels outside the left border rotates") << QPoint(30, 150) << true;
    QTest::newRow("10 pixels below the bottom border rotates") << QPoint(200, 349) << true;
    QTest::newRow("21 pixels outside the right border does not") << QPoint(470, 150) << false;
    QTest::newRow("the middle of the picture does not") << QPoint(250, 190) << false;
}

void TestCropOperations::rotationZone()
{
    QFETCH(QPoint, point);
    QFETCH(bool, onZone);
    Stage s;
    QCOMPARE(s.item.hitTest(point), onZone);
}

void TestCropOperations::thePicturesBorderIsOnTheZoneWhereverItTurned()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(150, 100, 100, 80));
    s.item.setAngle(30);
    s.item.finishRotation();
    // Far from the small crop, on the turned picture's left and top borders.
    QVERIFY(s.item.hitTest(s.sceneOf(QPointF(0, 150))));
    QVERIFY(s.item.hitTest(s.sceneOf(QPointF(3, 150))));
    QVERIFY(s.item.hitTest(s.sceneOf(QPointF(200, -4))));
    QVERIFY(!s.item.hitTest(s.sceneOf(QPointF(12, 150))));
    QVERIFY(!s.item.hitTest(s.sceneOf(QPointF(-12, 150))));
}

void TestCropOperations::theBorderBandFollowsTheImageScale()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(150, 100, 100, 80));
    // 5 screen pixels are 5 image pixels at scale 1 and 10 at scale 0.5.
    const QPointF outside(-8, 150);
    QVERIFY(!s.item.hitTest(s.sceneOf(outside)));
    s.item.setScale(0.5);
    QCOMPARE(s.image->scale, 0.5);
    QVERIFY(s.item.hitTest(s.sceneOf(outside)));
}

void TestCropOperations::sixPixelsStartTheDragFiveDoNot()
{
    Stage s;
    QSignalSpy started(&s.item, &CropRotateItemGL::liveInteractionStarted);
    QSignalSpy rotation(&s.item, &CropRotateItemGL::rotationStarted);
    const QPoint zone(35, 150);
    press(s.item, zone);
    QVERIFY(move(s.item, zone + QPoint(3, 2)));
    QCOMPARE(s.item.interaction, 0);
    QCOMPARE(started.count(), 0);
    QVERIFY(move(s.item, zone + QPoint(3, 3)));
    QCOMPARE(s.item.interaction, 2);
    QCOMPARE(started.count(), 1);
    QCOMPARE(rotation.count(), 1);
    QSignalSpy finished(&s.item, &CropRotateItemGL::liveInteractionFinished);
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, zone + QPoint(3, 3));
    s.item.mouseReleaseEvent(&release);
    QCOMPARE(s.item.interaction, 0);
    QCOMPARE(finished.count(), 1);

    // A press on the picture leaves the gesture to the pan.
    press(s.item, QPoint(200, 150));
    QVERIFY(!move(s.item, QPoint(220, 150)));
    QCOMPARE(s.item.interaction, 0);
}

void TestCropOperations::aDrawDragDrawsACropWithACrossCursor()
{
    Stage s;
    s.item.enterDrawCropMode();
    QCOMPARE(s.view.cursor().shape(), Qt::CrossCursor);
    s.view.unsetCursor();
    QSignalSpy changes(&s.item, &CropRotateItemGL::currCropChange);
    press(s.item, QPoint(100, 90));
    QVERIFY(move(s.item, QPoint(103, 92)));
    QCOMPARE(s.item.interaction, 0);
    QMouseEvent hoverEvent(QEvent::MouseMove, QPointF(110, 95), QPointF(110, 95), Qt::NoButton, Qt::NoButton,
                           Qt::NoModifier);
    s.item.hoverMoveEvent(&hoverEvent);
    QCOMPARE(s.view.cursor().shape(), Qt::CrossCursor);
    QVERIFY(move(s.item, QPoint(200, 190)));
    QCOMPARE(s.item.interaction, 1);
    QVERIFY(!s.item.isAutocropOn());
    QVERIFY(changes.count() > 0);
    QCOMPARE(s.item.crop.topLeft(), QPoint(50, 50));
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, QPoint(200, 190));
    s.item.mouseReleaseEvent(&release);
    QCOMPARE(s.item.interaction, 0);
    QCOMPARE(s.view.cursor().shape(), Qt::CrossCursor);
}

void TestCropOperations::cursorSectors_data()
{
    QTest::addColumn<double>("direction"); // clockwise on screen from 3 o'clock
    QTest::addColumn<int>("sector");
    QTest::newRow("to the right is sector 0") << 0.0 << 0;
    QTest::newRow("10 degrees below the right is still sector 0") << 10.0 << 0;
    QTest::newRow("down to the right is sector 1") << 45.0 << 1;
    QTest::newRow("down is sector 2") << 90.0 << 2;
    QTest::newRow("down to the left is sector 3") << 135.0 << 3;
    QTest::newRow("to the left is sector 4") << 180.0 << 4;
    QTest::newRow("up to the left is sector 5") << 225.0 << 5;
    QTest::newRow("up is sector 6") << 270.0 << 6;
    QTest::newRow("up to the right is sector 7") << 315.0 << 7;
    QTest::newRow("15 degrees above the right is sector 0 again") << 345.0 << 0;
}

void TestCropOperations::cursorSectors()
{
    QFETCH(double, direction);
    QFETCH(int, sector);
    Stage s;
    s.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.view));
    const double radians = direction * M_PI / 180;
    const QPointF centre = s.item.pos + s.item.boundsCentre - s.item.origin;
    const QPointF scenePos = centre + 120 * QPointF(std::cos(radians), std::sin(radians));
    QCursor::setPos(s.view.viewport()->mapToGlobal(s.view.mapFromScene(scenePos)));
    QCOMPARE(s.item.rotateCursorIndex(), sector);
}

void TestCropOperations::doubleClickOnTheZoneSwapsTheAngle()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.setAngle(30);
    s.item.finishRotation();
    QCOMPARE(s.item.restoreAngle, 0.0);

    QMouseEvent elsewhere = mouse(QEvent::MouseButtonDblClick, s.sceneOf(QPointF(200, 150)));
    s.item.mouseDoubleClickEvent(&elsewhere);
    QVERIFY(!elsewhere.isAccepted());
    QCOMPARE(s.item.targetAngle, 30.0);

    QMouseEvent onZone = mouse(QEvent::MouseButtonDblClick, s.sceneOf(QPointF(0, 150)));
    s.item.mouseDoubleClickEvent(&onZone);
    QVERIFY(onZone.isAccepted());
    QCOMPARE(s.item.targetAngle, 0.0);
    QCOMPARE(s.item.restoreAngle, 30.0);
}

// ---- idle fade -------------------------------------------------------------------------------

void TestCropOperations::theFrameFadesAfterRest()
{
    Stage s;
    QVector<double> fades;
    s.item.fadeChanged = [&fades](double v) { fades << v; };
    hover(s.item, QPoint(200, 150));
    QTest::qWait(2000);
    QCOMPARE(s.item.fade, 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(s.item.fade, 0.0, 3000);
    QVERIFY(fades.size() > 2);
    QCOMPARE(s.item.outsideOpacity, 0.0);
}

void TestCropOperations::aBusyOverlayVetoesTheFade()
{
    Stage s;
    Busy busy;
    busy.busy = true;
    s.item.isOverlayBusy = Fn<bool()>::bind<&Busy::isBusy>(&busy);
    hover(s.item, QPoint(200, 150));
    QTest::qWait(3000);
    QCOMPARE(s.item.fade, 1.0);

    // Busy when the timer fires is a veto as well.
    busy.busy = false;
    hover(s.item, QPoint(201, 150));
    busy.busy = true;
    QTest::qWait(3000);
    QCOMPARE(s.item.fade, 1.0);
}

void TestCropOperations::theFrameReturnsOnLeaveAndOverTheZone()
{
    Stage s;
    hover(s.item, QPoint(200, 150));
    QTRY_COMPARE_WITH_TIMEOUT(s.item.fade, 0.0, 4000);
    s.item.hoverLeaveEvent();
    QTRY_COMPARE(s.item.fade, 1.0);
    QCOMPARE(s.item.outsideOpacity, 0.4);

    hover(s.item, QPoint(200, 150));
    QTRY_COMPARE_WITH_TIMEOUT(s.item.fade, 0.0, 4000);
    hover(s.item, QPoint(35, 150));
    QTRY_COMPARE(s.item.fade, 1.0);
}

void TestCropOperations::overlayModeOffHidesTheOutsideAtOnce()
{
    Stage s;
    QVector<double> fades;
    s.item.fadeChanged = [&fades](double v) { fades << v; };
    hover(s.item, QPoint(200, 150));
    s.item.setOverlayMode(false);
    QCOMPARE(s.item.fade, 0.0);
    QCOMPARE(s.item.outsideOpacity, 0.0);
    QCOMPARE(fades, QVector<double>{0.0});
    s.item.setOverlayMode(true);
    QCOMPARE(s.item.fade, 1.0);
    QCOMPARE(s.item.outsideOpacity, 0.4);
    // The idle timer stopped with the switch.
    QTest::qWait(3000);
    QCOMPARE(s.item.fade, 1.0);
    QCOMPARE(fades, (QVector<double>{0.0, 1.0}));
}

void TestCropOperations::opacityShowsAndHidesTheOverlay()
{
    Stage s;
    QVector<bool> shown;
    s.item.overlayVisibleChanged = [&shown](bool v) { shown << v; };
    s.item.setOpacity(0.5);
    s.item.setOpacity(1.0);
    QCOMPARE(shown, (QVector<bool>{false, true}));
    QCOMPARE(s.item.cropQuad.opacity, 1.0);
}

// ---- crop operations -------------------------------------------------------------------------

void TestCropOperations::theSameRectangleEmitsNothing()
{
    Stage s;
    QSignalSpy changes(&s.item, &CropRotateItemGL::currCropChange);
    int reported = 0;
    s.item.cropChanged = [&reported](const QRect &) { ++reported; };
    s.item.setCropRect(s.item.crop);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(reported, 0);
    s.item.setCropRect(QRect(1, 2, 30, 40));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toRect(), QRect(1, 2, 30, 40));
    QCOMPARE(reported, 1);
}

void TestCropOperations::aCropTouchingTheLeftIsNeverCentred()
{
    Stage s;
    QVector<bool> vertical;
    s.item.vCenterLineChanged = [&vertical](bool v) { vertical << v; };
    // Full width: both centred and on the left side.
    s.item.setCropRect(QRect(0, 50, 400, 100));
    QCOMPARE(vertical.last(), false);
    s.item.setCropRect(QRect(100, 50, 200, 100));
    QCOMPARE(vertical.last(), true);
    s.item.setCropRect(QRect(101, 50, 200, 100));
    QCOMPARE(vertical.last(), false);
}

void TestCropOperations::aHorizontalMoveLeavesTheStartingEdge()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(0, 3, 100, 80));
    const QPoint grip = s.item.pos.toPoint() + QPoint(50, 40);
    s.item.beginMoveCrop(grip, false);
    s.item.dragCrop(grip + QPoint(3, -2));
    QCOMPARE(s.item.crop, QRect(3, 0, 100, 80));
}

void TestCropOperations::aVerticalMoveStaysOnTheLeftEdge()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(0, 3, 100, 80));
    const QPoint grip = s.item.pos.toPoint() + QPoint(50, 40);
    s.item.beginMoveCrop(grip, true);
    s.item.dragCrop(grip + QPoint(3, -2));
    QCOMPARE(s.item.crop, QRect(0, 0, 100, 80));
    // Along the axis it mainly follows it leaves the centre line it started on.
    s.item.endModifyCrop();
    s.item.applyCropRect(QRect(0, 110, 100, 80));
    const QPoint grip2 = s.item.pos.toPoint() + QPoint(50, 40);
    s.item.beginMoveCrop(grip2, true);
    s.item.dragCrop(grip2 + QPoint(0, 2));
    QCOMPARE(s.item.crop, QRect(0, 112, 100, 80));
}

void TestCropOperations::zoomedInTheToleranceIsZero()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(20, 20, 100, 80));
    s.item.setScale(10);
    const QPoint grip = s.item.pos.toPoint() + QPoint(500, 400);
    s.item.beginMoveCrop(grip, false);
    s.item.dragCrop(grip + QPoint(0, -190)); // 19 edit-space pixels up: top at 1
    QCOMPARE(s.item.crop.top(), 1);
    s.item.dragCrop(grip + QPoint(0, -200));
    QCOMPARE(s.item.crop.top(), 0);

    s.item.setScale(1);
    s.item.endModifyCrop();
    s.item.applyCropRect(QRect(20, 20, 100, 80));
    const QPoint grip1 = s.item.pos.toPoint() + QPoint(50, 40);
    s.item.beginMoveCrop(grip1, false);
    s.item.dragCrop(grip1 + QPoint(0, -19));
    QCOMPARE(s.item.crop.top(), 0);
}

void TestCropOperations::aligningACentredCropDoesNothing()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(100, 75, 200, 150));
    QSignalSpy changes(&s.item, &CropRotateItemGL::currCropChange);
    QSignalSpy modified(&s.item, &CropRotateItemGL::modifiedFromOriginalChanged);
    s.item.alignCrop(Qt::AlignCenter);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(modified.count(), 0);
    QCOMPARE(s.item.cropAlignment(), Qt::Alignment(Qt::AlignCenter));
    s.item.alignCrop(Qt::AlignJustify);
    QCOMPARE(changes.count(), 0);
}

void TestCropOperations::aCropEqualToTheBounds()
{
    Stage s;
    s.item.setAutocropOn(false);
    QCOMPARE(s.item.crop, s.item.bounds);
    QCOMPARE(s.item.cropAlignment(), Qt::Alignment(Qt::AlignCenter));

    // Bounds off the centred position on one axis or both: no alignment.
    for (const QRect &offCentre : {QRect(1, 1, 400, 300), QRect(0, 1, 400, 300), QRect(1, 0, 400, 300)}) {
        s.item.bounds = offCentre;
        s.item.setCropRect(offCentre);
        QCOMPARE(s.item.cropAlignment(), Qt::Alignment(Qt::AlignAbsolute));
    }
}

void TestCropOperations::everyAlignmentRoundTrips_data()
{
    QTest::addColumn<int>("alignment");
    QTest::newRow("left") << int(Qt::AlignLeft);
    QTest::newRow("right") << int(Qt::AlignRight);
    QTest::newRow("top") << int(Qt::AlignTop);
    QTest::newRow("top left") << int(Qt::AlignTop | Qt::AlignLeft);
    QTest::newRow("top right") << int(Qt::AlignTop | Qt::AlignRight);
    QTest::newRow("bottom") << int(Qt::AlignBottom);
    QTest::newRow("bottom left") << int(Qt::AlignBottom | Qt::AlignLeft);
    QTest::newRow("bottom right") << int(Qt::AlignBottom | Qt::AlignRight);
    QTest::newRow("centre") << int(Qt::AlignCenter);
}

void TestCropOperations::everyAlignmentRoundTrips()
{
    QFETCH(int, alignment);
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(37, 51, 100, 80));
    QCOMPARE(s.item.cropAlignment(), Qt::Alignment(Qt::AlignAbsolute));
    s.item.alignCrop(Qt::Alignment(alignment));
    QCOMPARE(s.item.crop.size(), QSize(100, 80));
    QVERIFY(s.item.bounds.contains(s.item.crop));
    QCOMPARE(s.item.cropAlignment(), Qt::Alignment(alignment));
}

void TestCropOperations::portraitSwapsAboutTheCentre()
{
    Stage s(QSize(600, 500));
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(100, 100, 300, 200));
    s.item.setCropPortrait(true);
    QCOMPARE(s.item.crop, QRect(150, 50, 200, 300));
    QSignalSpy changes(&s.item, &CropRotateItemGL::currCropChange);
    s.item.setCropPortrait(true);
    QCOMPARE(changes.count(), 0);

    // With automatic crop in a ratio mode the orientation asks for a new automatic rectangle.
    Stage a(QSize(400, 300));
    a.item.setAutocrop(Autocrop::PreserveRatio);
    a.item.setCropPortrait(true);
    QVERIFY(a.item.isAutocropOn());
    QCOMPARE(a.item.crop, QRect(88, 0, 225, 300));
    // Max area cannot turn portrait: automatic crop goes off and the rectangle swaps.
    Stage m(QSize(400, 300));
    m.item.setAutocrop(Autocrop::MaxArea);
    m.item.setCropPortrait(true);
    QVERIFY(!m.item.isAutocropOn());
    QCOMPARE(m.item.crop, QRect(50, -50, 300, 400));
}

void TestCropOperations::revertingTwiceReturns()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(10, 10, 100, 100));
    s.item.revertCropChange();
    QCOMPARE(s.item.crop, QRect(0, 0, 400, 300));
    s.item.revertCropChange();
    QCOMPARE(s.item.crop, QRect(10, 10, 100, 100));
    s.item.revertCropChange();
    QCOMPARE(s.item.crop, QRect(0, 0, 400, 300));
}

void TestCropOperations::rejectAfterAcceptChangesNothing()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.applyCropRect(QRect(10, 10, 100, 100));
    s.item.setAngle(12);
    s.item.finishRotation();
    QSignalSpy accepted(&s.item, &CropRotateItemGL::accepted);
    s.item.accept();
    QCOMPARE(accepted.count(), 1);
    QSignalSpy rejected(&s.item, &CropRotateItemGL::rejected);
    QSignalSpy changes(&s.item, &CropRotateItemGL::currCropChange);
    s.item.reject();
    QCOMPARE(rejected.count(), 1);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(s.item.crop, QRect(10, 10, 100, 100));
    QCOMPARE(s.item.targetAngle, 12.0);

    // A change after the accept goes back.
    s.item.applyCropRect(QRect(20, 20, 50, 50));
    s.item.setAngle(40);
    s.item.reject();
    QCOMPARE(s.item.crop, QRect(10, 10, 100, 100));
    QCOMPARE(s.item.targetAngle, 12.0);
    QCOMPARE(rejected.count(), 2);
}

void TestCropOperations::resetToOriginalOfAnUntouchedCrop()
{
    Stage s;
    s.item.setAutocropOn(false);
    QSignalSpy modified(&s.item, &CropRotateItemGL::modifiedFromOriginalChanged);
    s.item.resetToOriginal();
    QVERIFY(!s.item.isAutocropOn());
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.first().first().toBool(), false);

    // A touched one comes back whole, with automatic crop on again.
    s.item.applyCropRect(QRect(20, 20, 50, 50));
    s.item.setAngle(20);
    s.item.resetToOriginal();
    QCOMPARE(s.item.targetAngle, 0.0);
    QCOMPARE(s.item.crop, QRect(0, 0, 400, 300));
    QVERIFY(s.item.isAutocropOn());
    QVERIFY(!s.item.isModifiedFromOriginal());
}

void TestCropOperations::autocropOffDropsTheZoom()
{
    Stage s;
    s.item.setAutocrop(Autocrop::PreserveSize);
    s.item.setAngle(90);
    QVERIFY(std::abs(s.item.imageScale - 4.0 / 3) < 1e-9);
    const QRect crop = s.item.crop;
    QVector<bool> active;
    s.item.autocropActiveChanged = [&active](bool on) { active << on; };
    s.item.setAutocropOn(false);
    QCOMPARE(s.item.imageScale, 1.0);
    QCOMPARE(s.item.crop, crop);
    QCOMPARE(active, QVector<bool>{false});
    QVERIFY(s.item.isRatioEditable());
}

void TestCropOperations::imageSizeWithoutAnImage()
{
    CropRotateItemGL item;
    QCOMPARE(item.imageSize(), QSize(-1, -1));
    QVERIFY(!item.isModifiedFromOriginal());
    item.reset();
    QCOMPARE(item.lastImageSize, QSize(-1, -1));
    Stage s(QSize(123, 45));
    QCOMPARE(s.item.imageSize(), QSize(123, 45));
}

void TestCropOperations::losslessOffsetsAreClearedByResetRejectAndRestores()
{
    Stage s;
    s.item.setAutocropOn(false);
    const auto dirty = [&s] {
        for (int &v : s.item.losslessOffsets)
            v = 3;
    };
    const auto clear = [&s] {
        return std::all_of(std::begin(s.item.losslessOffsets), std::end(s.item.losslessOffsets),
                           [](int v) { return v == 0; });
    };
    s.item.applyCropRect(QRect(10, 10, 100, 100));
    dirty();
    s.item.reject();
    QVERIFY(clear());

    s.item.applyCropRect(QRect(10, 10, 100, 100));
    dirty();
    s.item.restoreAccepted();
    QVERIFY(clear());

    s.item.applyCropRect(QRect(10, 10, 100, 100));
    dirty();
    s.item.resetToOriginal();
    QVERIFY(clear());

    dirty();
    s.item.reset();
    QVERIFY(clear());
}

void TestCropOperations::theBracketsEndSignals()
{
    Stage s;
    s.item.setAutocropOn(false);
    int started = 0;
    int finished = 0;
    s.item.cropModifyStarted = [&started] { ++started; };
    s.item.cropModifyFinished = [&finished] { ++finished; };
    QSignalSpy fromBounds(&s.item, &CropRotateItemGL::currCropRectModifedFromBounds);
    QSignalSpy modified(&s.item, &CropRotateItemGL::modifiedFromOriginalChanged);
    s.item.applyCropRect(QRect(10, 10, 100, 100));
    QCOMPARE(started, 1);
    QCOMPARE(finished, 1);
    QCOMPARE(fromBounds.count(), 1);
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.last().first().toBool(), true);
    QVERIFY(s.item.isModifiedFromAccepted());
    QVERIFY(s.item.isCropModifiedFromBounds());

    s.item.applyCropRect(QRect(0, 0, 400, 300));
    QCOMPARE(fromBounds.count(), 1);
    QCOMPARE(modified.last().first().toBool(), false);
}

QTEST_MAIN(TestCropOperations)
#include "tst_cropoperations.moc"

// The crop item's rotation: the sticky right angles, the animated quarter turn with its zoom,
// precise rotation, drag rotation with Shift, cancelling, finishing and toggling back.
#include "tests/support/CropStage.h"

#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>

using namespace CropStage;

class TestCropRotation : public QObject
{
    Q_OBJECT

private slots:
    void angleRule_data();
    void angleRule();
    void quarterTurns_data();
    void quarterTurns();
    void aSecondTurnContinuesFromTheFirstOnesEnd();
    void theCropsCentreStaysDuringTheTurn();
    void preciseRotation();
    void shiftSnapsADragTo45Degrees_data();
    void shiftSnapsADragTo45Degrees();
    void cancellingADragReturnsAngleAndCrop();
    void automaticCropFollowsEveryAngle();
    void finishingReportsVisibleBackgroundOnly();
    void toggleRestoreAngle();
};

void TestCropRotation::angleRule_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("raw");
    QTest::addColumn<double>("stored");
    QTest::newRow("89.5 from 0 holds at 90") << 0.0 << 89.5 << 90.0;
    QTest::newRow("90.5 from 0 holds at 90") << 0.0 << 90.5 << 90.0;
    QTest::newRow("back to 89.5 from a start of 90 leaves it") << 90.0 << 89.5 << 89.5;
    QTest::newRow("90.5 from a start of 90 leaves it") << 90.0 << 90.5 << 90.5;
    QTest::newRow("359.5 from 10 is stored as 0") << 10.0 << 359.5 << 0.0;
    QTest::newRow("359.5 from 0 leaves the start's right angle freely") << 0.0 << 359.5 << 359.5;
    QTest::newRow("a free angle stays") << 0.0 << 30.25 << 30.25;
    QTest::newRow("past 360 wraps") << 10.0 << 400.5 << 40.5;
    QTest::newRow("past 360 near a right angle holds") << 10.0 << 450.5 << 90.0;
}

void TestCropRotation::angleRule()
{
    QFETCH(double, start);
    QFETCH(double, raw);
    QFETCH(double, stored);
    Stage s;
    s.item.setAutocropOn(false);
    s.item.setAngle(start);
    s.item.beginRotatePrecise(); // the rotation starts from here
    s.item.setAngle(raw);
    QCOMPARE(s.item.targetAngle, stored);
}

void TestCropRotation::quarterTurns_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("counterClockwise");
    QTest::addColumn<double>("to");
    QTest::addColumn<double>("low"); // the angles the turn passes
    QTest::addColumn<double>("high");
    QTest::newRow("clockwise from 0 to 90") << 0.0 << false << 90.0 << 0.0 << 90.0;
    QTest::newRow("clockwise from 30 to 90") << 30.0 << false << 90.0 << 30.0 << 90.0;
    QTest::newRow("clockwise from 270 to 360, stored as 0") << 270.0 << false << 0.0 << 270.0 << 360.0;
    QTest::newRow("counter-clockwise from 0 runs from 360 down to 270")
        << 0.0 << true << 270.0 << 270.0 << 360.0;
    QTest::newRow("counter-clockwise from 100 down to 90") << 100.0 << true << 90.0 << 90.0 << 100.0;
}

void TestCropRotation::quarterTurns()
{
    QFETCH(double, from);
    QFETCH(bool, counterClockwise);
    QFETCH(double, to);
    QFETCH(double, low);
    QFETCH(double, high);
    Stage s;
    s.item.setAutocropOn(false);
    s.item.setAngle(from);
    s.item.finishRotation();
    QSignalSpy started(&s.item, &CropRotateItemGL::rotationStarted);
    s.item.rotate90(counterClockwise, [](QSize) { return 1.0; });
    QCOMPARE(started.count(), 1);
    QCOMPARE(s.item.angle(), to == 0.0 ? 360.0 : to);
    QTest::qWait(80);
    const double passing = s.item.targetAngle == 0 ? 360 : s.item.targetAngle;
    QVERIFY2(passing >= low && passing <= high, qPrintable(QString::number(passing)));
    QTRY_COMPARE(s.item.targetAngle, to);
    QTRY_VERIFY(s.item.angle() == to);
}

void TestCropRotation::aSecondTurnContinuesFromTheFirstOnesEnd()
{
    Stage s;
    s.item.setAutocropOn(false);
    QVector<QSize> asked;
    s.item.rotate90(false, [&asked](QSize size) {
        asked << size;
        return 2.0;
    });
    QTest::qWait(60);
    s.item.rotate90(false, [&asked](QSize size) {
        asked << size;
        return 0.5;
    });
    QCOMPARE(s.item.angle(), 180.0);
    QTRY_COMPARE(s.item.targetAngle, 180.0);
    QTRY_COMPARE(s.item.scale, 0.5);
    QCOMPARE(asked, (QVector<QSize>{QSize(400, 300), QSize(400, 300)}));
}

void TestCropRotation::theCropsCentreStaysDuringTheTurn()
{
    Stage s;
    QSize asked;
    s.item.rotate90(false, [&asked](QSize size) {
        asked = size;
        return 0.8;
    });
    // Automatic crop is on: the view fits the turned crop.
    QCOMPARE(asked, QSize(300, 400));
    const QPointF centre = s.item.pos + s.item.scale * QPointF(s.item.size.width(), s.item.size.height()) / 2;
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(40);
        if (s.item.angle() != s.item.targetAngle) {
            const QPointF now =
                s.item.pos + s.item.scale * QPointF(s.item.size.width(), s.item.size.height()) / 2;
            QVERIFY(QLineF(now, centre).length() < 1e-6);
        }
    }
    QTRY_COMPARE(s.item.scale, 0.8);
}

void TestCropRotation::preciseRotation()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.rotatePrecise(0.5); // outside a precise rotation
    QCOMPARE(s.item.targetAngle, 0.0);
    s.item.setAngle(10);
    QSignalSpy live(&s.item, &CropRotateItemGL::liveInteractionStarted);
    QSignalSpy done(&s.item, &CropRotateItemGL::liveInteractionFinished);
    s.item.beginRotatePrecise();
    QCOMPARE(live.count(), 1);
    QCOMPARE(s.item.interaction, 3);
    s.item.rotatePrecise(0.5);
    QCOMPARE(s.item.targetAngle, 32.5);
    s.item.rotatePrecise(-0.5);
    QCOMPARE(s.item.targetAngle, 347.5);
    s.item.endRotatePrecise();
    QCOMPARE(done.count(), 1);
    QCOMPARE(s.item.interaction, 0);
    s.item.rotatePrecise(0.5);
    QCOMPARE(s.item.targetAngle, 347.5);
}

void TestCropRotation::shiftSnapsADragTo45Degrees_data()
{
    QTest::addColumn<double>("turn"); // clockwise degrees of the pointer around the centre
    QTest::addColumn<double>("angle");
    QTest::newRow("10 degrees clockwise turns by 45") << 10.0 << 45.0;
    QTest::newRow("10 degrees counter-clockwise stays at the start angle") << -10.0 << 0.0;
    QTest::newRow("50 degrees counter-clockwise turns back by 45") << -50.0 << 315.0;
}

void TestCropRotation::shiftSnapsADragTo45Degrees()
{
    QFETCH(double, turn);
    QFETCH(double, angle);
    Stage s;
    s.item.setAutocropOn(false);
    const QPointF centre = s.item.pos + s.item.boundsCentre - s.item.origin;
    const QPoint pressAt = (centre + QPointF(250, 0)).toPoint();
    const double radians = turn * M_PI / 180;
    const QPoint to = (centre + 250 * QPointF(std::cos(radians), std::sin(radians))).toPoint();
    s.item.beginDragRotate(pressAt);
    s.item.dragRotate(to, true);
    QCOMPARE(s.item.targetAngle, angle);
}

void TestCropRotation::cancellingADragReturnsAngleAndCrop()
{
    Stage s;
    s.item.setAutocrop(Autocrop::MaxArea);
    const QRect crop = s.item.crop;
    QSignalSpy finished(&s.item, &CropRotateItemGL::liveInteractionFinished);
    const QPoint zone(35, 150);
    press(s.item, zone);
    move(s.item, zone + QPoint(0, 6));
    move(s.item, zone + QPoint(0, 60));
    QCOMPARE(s.item.interaction, 2);
    QVERIFY(s.item.targetAngle != 0);
    QVERIFY(s.item.crop != crop);
    s.item.cancelLiveInteraction();
    QCOMPARE(s.item.targetAngle, 0.0);
    QCOMPARE(s.item.crop, crop);
    QCOMPARE(finished.count(), 1);
    move(s.item, zone + QPoint(0, 90)); // ignored after the cancel
    QCOMPARE(s.item.targetAngle, 0.0);
    QMouseEvent release = mouse(QEvent::MouseButtonRelease, zone + QPoint(0, 90));
    s.item.mouseReleaseEvent(&release);
    QCOMPARE(finished.count(), 2);
    QCOMPARE(s.item.interaction, 0);
}

void TestCropRotation::automaticCropFollowsEveryAngle()
{
    Stage s;
    s.item.setAutocrop(Autocrop::MaxArea);
    QSignalSpy changes(&s.item, &CropRotateItemGL::currCropChange);
    QRect last = s.item.crop;
    int moved = 0;
    for (double a : {5.0, 10.0, 10.005, 20.0, 45.0}) {
        s.item.setAngle(a);
        if (s.item.crop != last)
            ++moved;
        last = s.item.crop;
        QCOMPARE(s.item.crop, s.item.autocropRect(s.item.targetAngle, nullptr));
    }
    QVERIFY(moved >= 4);
    QCOMPARE(changes.count(), moved);
}

void TestCropRotation::finishingReportsVisibleBackgroundOnly()
{
    Stage s;
    s.item.setAutocrop(Autocrop::MaxArea);
    QSignalSpy background(&s.item, &CropRotateItemGL::backgroundIsNowVisible);
    QSignalSpy modified(&s.item, &CropRotateItemGL::modifiedFromOriginalChanged);
    s.item.setAngle(30);
    s.item.finishRotation();
    QCOMPARE(background.count(), 0);
    QCOMPARE(modified.last().first().toBool(), true);
    s.item.setAutocropOn(false);
    s.item.applyCropRect(s.item.bounds);
    s.item.finishRotation();
    QCOMPARE(background.count(), 1);
}

void TestCropRotation::toggleRestoreAngle()
{
    Stage s;
    s.item.setAutocropOn(false);
    s.item.beginRotatePrecise();
    s.item.rotatePrecise(0.5);
    s.item.endRotatePrecise();
    QCOMPARE(s.item.targetAngle, 22.5);
    s.item.toggleRestoreAngle();
    QCOMPARE(s.item.targetAngle, 0.0);
    QCOMPARE(s.item.restoreAngle, 22.5);
    s.item.toggleRestoreAngle();
    QCOMPARE(s.item.targetAngle, 22.5);

    // Ignored while a quarter turn runs.
    s.item.rotate90(false, [](QSize) { return 1.0; });
    const double before = s.item.targetAngle;
    s.item.toggleRestoreAngle();
    QCOMPARE(s.item.targetAngle, before);
    QTRY_COMPARE(s.item.targetAngle, 90.0);
}

QTEST_MAIN(TestCropRotation)
#include "tst_croprotation.moc"

// The strip's scrolling: the offset change and its request timer, the wheel, the rule that pulls
// an overscrolled strip back, a cell brought to a fraction of the width with and without the
// animation, the animation bending toward a new target, and drag-scrolling at twice the pace.
#include "items/AnimateScroll.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/StripStage.h"

#include <QGraphicsSceneMouseEvent>
#include <QSignalSpy>
#include <QTest>

using StripStage::Stage;

namespace {

// A strip 500 wide with 20 cells 50 wide: content 1000.
void fillTwenty(Stage &stage)
{
    stage.fill(20);
    QCOMPARE(stage.strip->cellWidth(), 50);
}

void setScrollQuietly(ThumbsItem *strip, int value)
{
    strip->scroll = value;
    strip->layoutThumbs();
}

} // namespace

class TestThumbsItemScroll : public QObject
{
    Q_OBJECT

private slots:
    void theCurrentValueEmitsNothingAndRestartsNoTimer()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        stage.strip->setScroll(40);
        stage.strip->requestTimer.stop();
        QSignalSpy changes(stage.strip, &ThumbsItem::scrollChanged);
        stage.strip->setScroll(40);
        QCOMPARE(changes.count(), 0);
        QVERIFY(!stage.strip->requestTimer.isActive());
        stage.strip->setScroll(30);
        QCOMPARE(changes.count(), 1);
        QVERIFY(stage.strip->requestTimer.isActive());
        QVERIFY(stage.strip->aheadRight);
    }

    void wheelNotchesMoveByHalfCellsAndSettleNothingInside()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        QVERIFY(SceneEvents::wheel(stage.strip, QPointF(100, 10), 120));
        QCOMPARE(stage.strip->scroll, 25);
        for (int i = 0; i < 4; ++i)
            SceneEvents::wheel(stage.strip, QPointF(100, 10), 120);
        QCOMPARE(stage.strip->scroll, 125);
        QCOMPARE(stage.strip->scrollAnimation->state(), QAbstractAnimation::Stopped);
        SceneEvents::wheel(stage.strip, QPointF(100, 10), -120);
        QCOMPARE(stage.strip->scroll, 100);
    }

    void theWheelOverAnEmptyStripIsOnlyTaken()
    {
        Stage stage(QSize(500, 34));
        QVERIFY(SceneEvents::wheel(stage.strip, QPointF(100, 10), 120));
        QCOMPARE(stage.strip->scroll, 0);
        QVERIFY(!stage.strip->isBeyondEnds(nullptr));
    }

    void overscrolledStripsSettle_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("target");
        QTest::newRow("the first cell's centre at 505 brings it to three quarters") << 480 << 337;
        QTest::newRow("the last cell's centre at -5 brings it to a quarter, starting at 113") << -980 << -837;
    }
    void overscrolledStripsSettle()
    {
        QFETCH(int, scroll);
        QFETCH(int, target);
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        setScrollQuietly(stage.strip, scroll);
        stage.strip->scrollThumbsInView();
        QCOMPARE(stage.strip->scrollAnimation->state(), QAbstractAnimation::Running);
        QCOMPARE(stage.strip->scrollAnimation->endValue().toInt(), target);
        QTRY_COMPARE(stage.strip->scroll, target);
        // The rounded scroll may reach the target a step before the animation's end.
        QTRY_COMPARE(stage.strip->scrollAnimation->state(), QAbstractAnimation::Stopped);
        if (scroll < 0)
            QCOMPARE(stage.strip->cells.last()->x(), 113.0);
    }

    void theMirrorNarrowsTheUsableWidth_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("beyond");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("a first-cell centre at 460 is beyond 450") << 435 << true << false;
        QTest::newRow("a first-cell centre at 440 is inside") << 415 << false << false;
        QTest::newRow("a last-cell centre at 40 is beyond 50") << -935 << true << true;
        QTest::newRow("a last-cell centre at 60 is inside") << -915 << false << false;
    }
    void theMirrorNarrowsTheUsableWidth()
    {
        QFETCH(int, scroll);
        QFETCH(bool, beyond);
        QFETCH(bool, atEnd);
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        // The current cell is one scrolled out of view, so its mirror is pinned.
        stage.strip->selectIndex(scroll > 0 ? 19 : 0);
        setScrollQuietly(stage.strip, scroll);
        QVERIFY(stage.strip->mirrorCell->isVisible());
        QCOMPARE(int(stage.strip->mirrorCell->boundingRect().width()), 50);
        bool end = false;
        QCOMPARE(stage.strip->isBeyondEnds(&end), beyond);
        QCOMPARE(end, atEnd);
    }

    void ratiosPlaceTheCellEdges_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<int>("left"); // of the cell afterwards
        QTest::newRow("ratio 1 puts the right edge at W - 1") << 12 << 1.0 << 449;
        QTest::newRow("ratio 0 puts the left edge at 0") << 12 << 0.0 << 0;
        QTest::newRow("ratio 0.5 centres the cell") << 3 << 0.5 << 225;
    }
    void ratiosPlaceTheCellEdges()
    {
        QFETCH(int, index);
        QFETCH(double, ratio);
        QFETCH(int, left);
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        setScrollQuietly(stage.strip, -120);
        stage.strip->scrollIndexToRatio(index, ratio, false);
        QCOMPARE(stage.strip->scrollAnimation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(int(stage.strip->cells.at(index)->x()), left);
    }

    void aNewTargetWhileRunningKeepsTheStart()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        stage.strip->scrollIndexToRatio(10, 0, true);
        AnimateScroll *animation = stage.strip->scrollAnimation;
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->startValue().toInt(), 0);
        QTRY_VERIFY(stage.strip->scroll < 0);
        stage.strip->scrollIndexToRatio(4, 0, true);
        QCOMPARE(animation->state(), QAbstractAnimation::Running);
        QCOMPARE(animation->startValue().toInt(), 0);
        QCOMPARE(animation->endValue().toInt(), -200);
        QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(stage.strip->scroll, -200);
    }

    void settingTheEndOfAStoppedAnimationMovesNothing()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        QSignalSpy changes(stage.strip, &ThumbsItem::scrollChanged);
        stage.strip->scrollAnimation->setEndValue(-300);
        QCOMPARE(stage.strip->scroll, 0);
        QCOMPARE(changes.count(), 0);
    }

    void theEndOfTheAnimationSavesTheAnchor()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        stage.strip->scrollIndexToRatio(10, 0.5, true);
        QTRY_COMPARE(stage.strip->scrollAnimation->state(), QAbstractAnimation::Stopped);
        // Cell 10 is centred: the middle lies in it.
        QCOMPARE(stage.strip->anchorIndex, (stage.strip->scroll - 250) / 50);
        QCOMPARE(stage.strip->anchorIndex, -10);
    }

    void nothingWhileTheFolderIsNew()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        setScrollQuietly(stage.strip, 480);
        stage.strip->newDir = true;
        stage.strip->scrollThumbsInView();
        stage.strip->scrollIndexToRatio(3, 0.5, false);
        QCOMPARE(stage.strip->scroll, 480);
        QCOMPARE(stage.strip->scrollAnimation->state(), QAbstractAnimation::Stopped);
    }

    void anIndexNamingNoCellDoesNothing()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        stage.strip->scrollIndexToRatio(-1, 0.5, false);
        stage.strip->scrollIndexToRatio(20, 0.5, false);
        QCOMPARE(stage.strip->scroll, 0);
    }

    void aTenUnitDragMovesTwenty()
    {
        Stage stage(QSize(500, 34));
        fillTwenty(stage);
        setScrollQuietly(stage.strip, -200);
        stage.strip->selectIndex(0);
        SceneEvents::press(stage.strip, QPointF(300, 15));
        // Past the start distance, then ten more units to the right.
        QGraphicsSceneMouseEvent start(QEvent::GraphicsSceneMouseMove);
        start.setPos(QPointF(340, 15));
        start.setLastPos(QPointF(340, 15));
        start.setButtons(Qt::LeftButton);
        stage.scene.sendEvent(stage.strip, &start);
        QVERIFY(stage.strip->dragScrolling);
        const int before = stage.strip->scroll;
        QGraphicsSceneMouseEvent step(QEvent::GraphicsSceneMouseMove);
        step.setPos(QPointF(350, 15));
        step.setLastPos(QPointF(340, 15));
        step.setButtons(Qt::LeftButton);
        stage.scene.sendEvent(stage.strip, &step);
        QCOMPARE(stage.strip->scroll, before + 20);
    }
};

QTEST_MAIN(TestThumbsItemScroll)
#include "tst_thumbsitemscroll.moc"

// The gesture events: registered types, and the state a fresh event reports.
#include <QtTest/QtTest>

#include "app/GestureEvents.h"

class TestGestureEvents : public QObject
{
    Q_OBJECT

private slots:
    void typesAreDistinctUserTypes()
    {
        const QList<int> types = {GestureScrollEvent::eventType(), GestureDoubleTapEvent::eventType(),
                                  GestureSwipeEvent::eventType()};
        for (int t : types) {
            QVERIFY(t >= QEvent::User);
            QVERIFY(t <= QEvent::MaxUser);
        }
        QCOMPARE(QSet<int>(types.begin(), types.end()).size(), 3);
    }

    void freshScrollEventIsIgnoredWithoutBackChannel()
    {
        GestureScrollEvent e(QPointF(1, 2), QPointF(3, 4), QPointF(5, 6), QPointF(7, 8),
                             GestureScrollEvent::ScrollUpdate, Qt::ShiftModifier, 9);
        QVERIFY(!e.isAccepted());
        QVERIFY(!e.positiveAllowed);
        QVERIFY(!e.negativeAllowed);
        QVERIFY(!e.handler);
        QCOMPARE(e.type(), GestureScrollEvent::eventType());
        QCOMPARE(e.pos, QPointF(1, 2));
        QCOMPARE(e.delta, QPointF(3, 4));
        QCOMPARE(e.offset, QPointF(5, 6));
        QCOMPARE(e.extra, QPointF(7, 8));
        QCOMPARE(e.state, GestureScrollEvent::ScrollUpdate);
        QCOMPARE(e.modifiers, int(Qt::ShiftModifier));
        QCOMPARE(e.flags, 9);
    }

    void swipeAndDoubleTapKeepQtsAcceptedState()
    {
        GestureSwipeEvent swipe(QPointF(1, 1), QPointF(-1, 0), Qt::ControlModifier, 0);
        QCOMPARE(swipe.type(), GestureSwipeEvent::eventType());
        QVERIFY(swipe.isAccepted());
        QCOMPARE(swipe.direction, QPointF(-1, 0));
        GestureDoubleTapEvent tap(QPointF(4, 5));
        QCOMPARE(tap.type(), GestureDoubleTapEvent::eventType());
        QVERIFY(tap.isAccepted());
        QCOMPARE(tap.pos, QPointF(4, 5));
    }
};

QTEST_GUILESS_MAIN(TestGestureEvents)
#include "tst_gestureevents.moc"

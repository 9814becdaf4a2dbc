#include "app/EventTypes.h"

#include <QSet>
#include <QtTest/QtTest>

class TestEventTypes : public QObject
{
    Q_OBJECT
    int firstAfterStart = -1;

private slots:
    void initTestCase()
    {
        // Taken before this test touches the program's types, so a lazy registration would
        // come after it.
        firstAfterStart = QEvent::registerEventType();
        QVERIFY(firstAfterStart != -1);
    }

    void fiveDistinctUserTypes()
    {
        const QList<QEvent::Type> types = {EventTypes::gestureScroll(), EventTypes::gestureDoubleTap(),
                                           EventTypes::gestureSwipe(), EventTypes::queuedWorkerResult(),
                                           EventTypes::toolTip()};
        QSet<int> seen;
        for (QEvent::Type type : types) {
            QVERIFY(type >= QEvent::User);
            QVERIFY(type <= QEvent::MaxUser);
            seen.insert(type);
        }
        QCOMPARE(seen.size(), types.size());
    }

    void registeredBeforeMain()
    {
        // Qt hands out numbers from MaxUser downwards: earlier registrations are larger.
        for (QEvent::Type type :
             {EventTypes::gestureScroll(), EventTypes::gestureDoubleTap(), EventTypes::gestureSwipe(),
              EventTypes::queuedWorkerResult(), EventTypes::toolTip()})
            QVERIFY(type > firstAfterStart);
    }
};

QTEST_GUILESS_MAIN(TestEventTypes)
#include "tst_eventtypes.moc"

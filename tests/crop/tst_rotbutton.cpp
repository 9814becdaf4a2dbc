// The rotate button: the orientation marker and its room, clicks after the double-click
// interval, double clicks, the turn direction of right and Shift clicks, slides and the wheel
// as precise rotation, slides that rotate nothing, and the marker's menu.
#include "crop/RotButton.h"
#include "items/PopupMenu.h"
#include "items/ToolTipEvent.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QGraphicsScene>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>
#include <QtTest/QtTest>

namespace {

struct ButtonStage
{
    ButtonStage()
        : button(new RotButton(false, Qt::AlignRight, nullptr))
    {
        QPixmap pixmap(20, 20);
        pixmap.fill(Qt::white);
        button->setIcon(QIcon(pixmap));
        button->setAction(&main);
        button->setSecondAction(&second);
        scene.addItem(button);
        fit();
        QObject::connect(button, &RotButton::rotStarted, [this] { seen << "started"; });
        QObject::connect(button, &RotButton::rotChanged, [this](qreal v) { seen << QString::number(v); });
        QObject::connect(button, &RotButton::rotFinished, [this] { seen << "finished"; });
    }

    void fit() { button->resize(button->preferredWidth(), button->preferredHeight()); }

    QString toolTipAt(QPointF pos)
    {
        ToolTipEvent event(pos.toPoint(), pos.toPoint());
        QCoreApplication::sendEvent(button, &event);
        return button->toolTip();
    }

    QAction main;
    QAction second;
    QGraphicsScene scene;
    RotButton *button;
    QStringList seen;
};

int interval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}

} // namespace

class TestRotButton : public QObject
{
    Q_OBJECT

private slots:
    void theMarkerTakesRoomOnlyWhenShown();
    void aClickTurnsAfterTheDoubleClickInterval();
    void aDoubleClickRunsTheSecondAction();
    void rightAndShiftClicksTurnTheOtherWay();
    void slidesRotatePrecisely_data();
    void slidesRotatePrecisely();
    void theWheelRotatesByWholeSteps();
    void rightAndShiftSlidesRotateNothing_data();
    void rightAndShiftSlidesRotateNothing();
    void theMarkersMenuAppliesTheOrientation();
};

void TestRotButton::theMarkerTakesRoomOnlyWhenShown()
{
    ButtonStage s;
    QCOMPARE(s.button->preferredHeight(), 30.0);
    QVERIFY(!s.button->isMarkerShown());
    s.button->setOrientation(1);
    QCOMPARE(s.button->preferredHeight(), 30.0);
    s.button->setOrientation(6);
    QVERIFY(s.button->isMarkerShown());
    QCOMPARE(s.button->preferredHeight(), 44.0);
    s.fit();
    const QPointF marker(s.button->size().width() - 6, 38);
    QVERIFY2(s.toolTipAt(marker).endsWith("Rotate 90&#xb0"), qPrintable(s.button->toolTip()));
    QVERIFY(
        s.toolTipAt(marker).startsWith("Image is displayed with respect to it's <b>Orientation</b> flag"));
    s.button->setOrientationVisible(false);
    QVERIFY(!s.button->isMarkerShown());
    QCOMPARE(s.button->preferredHeight(), 30.0);
    s.button->setOrientationVisible(true);
    s.button->setOrientation(0);
    QCOMPARE(s.button->preferredHeight(), 30.0);
}

void TestRotButton::aClickTurnsAfterTheDoubleClickInterval()
{
    ButtonStage s;
    QSignalSpy triggered(&s.main, &QAction::triggered);
    SceneEvents::press(&s.scene, QPointF(10, 10));
    SceneEvents::release(&s.scene, QPointF(10, 10));
    QCOMPARE(triggered.count(), 0);
    QTest::qWait(interval() / 2);
    QCOMPARE(triggered.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(triggered.count(), 1, 3 * interval());
    QCOMPARE(s.main.data().toBool(), false);
}

void TestRotButton::aDoubleClickRunsTheSecondAction()
{
    ButtonStage s;
    QSignalSpy main(&s.main, &QAction::triggered);
    QSignalSpy second(&s.second, &QAction::triggered);
    QSignalSpy doubled(s.button, &RotButton::doubleClicked);
    SceneEvents::press(&s.scene, QPointF(10, 10));
    SceneEvents::release(&s.scene, QPointF(10, 10));
    SceneEvents::doubleClick(&s.scene, QPointF(10, 10));
    SceneEvents::release(&s.scene, QPointF(10, 10));
    QCOMPARE(second.count(), 1);
    QCOMPARE(doubled.count(), 1);
    QTest::qWait(2 * interval());
    QCOMPARE(main.count(), 0);
}

void TestRotButton::rightAndShiftClicksTurnTheOtherWay()
{
    ButtonStage s;
    SceneEvents::press(&s.scene, QPointF(10, 10), Qt::RightButton);
    QCOMPARE(s.main.data().toBool(), true);
    SceneEvents::release(&s.scene, QPointF(10, 10), Qt::RightButton);
    SceneEvents::press(&s.scene, QPointF(10, 10), Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(s.main.data().toBool(), true);
    SceneEvents::release(&s.scene, QPointF(10, 10), Qt::LeftButton, Qt::ShiftModifier);
    SceneEvents::press(&s.scene, QPointF(10, 10));
    QCOMPARE(s.main.data().toBool(), false);
    SceneEvents::release(&s.scene, QPointF(10, 10));
}

void TestRotButton::slidesRotatePrecisely_data()
{
    QTest::addColumn<int>("distance"); // upward from the slide's start
    QTest::addColumn<QString>("value");
    QTest::newRow("128 pixels up turns by half a step") << 128 << "0.5";
    QTest::newRow("300 pixels down turns by a whole step back") << -300 << "-1";
    QTest::newRow("600 pixels up is clamped to a whole step") << 600 << "1";
}

void TestRotButton::slidesRotatePrecisely()
{
    QFETCH(int, distance);
    QFETCH(QString, value);
    ButtonStage s;
    QSignalSpy triggered(&s.main, &QAction::triggered);
    SceneEvents::press(&s.scene, QPointF(15, 20));
    SceneEvents::move(&s.scene, QPointF(15, 8), Qt::LeftButton); // 12 pixels: the slide begins here
    SceneEvents::move(&s.scene, QPointF(15, 8 - distance), Qt::LeftButton);
    SceneEvents::release(&s.scene, QPointF(15, 8 - distance));
    QCOMPARE(s.seen.first(), QString("started"));
    QCOMPARE(s.seen.last(), QString("finished"));
    QCOMPARE(s.seen.at(s.seen.size() - 2), value);
    QTest::qWait(2 * interval());
    QCOMPARE(triggered.count(), 0);
}

void TestRotButton::theWheelRotatesByWholeSteps()
{
    ButtonStage s;
    SceneEvents::wheel(&s.scene, QPointF(10, 10), -120);
    QCOMPARE(s.seen, (QStringList{"started", "1", "finished"}));
    s.seen.clear();
    SceneEvents::wheel(&s.scene, QPointF(10, 10), 120);
    QCOMPARE(s.seen, (QStringList{"started", "-1", "finished"}));
    s.seen.clear();
    s.main.setEnabled(false);
    SceneEvents::wheel(&s.scene, QPointF(10, 10), 120);
    QVERIFY(s.seen.isEmpty());
}

void TestRotButton::rightAndShiftSlidesRotateNothing_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("a right-button slide") << int(Qt::RightButton) << int(Qt::NoModifier);
    QTest::newRow("a Shift slide") << int(Qt::LeftButton) << int(Qt::ShiftModifier);
}

void TestRotButton::rightAndShiftSlidesRotateNothing()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    ButtonStage s;
    QSignalSpy triggered(&s.main, &QAction::triggered);
    const auto b = Qt::MouseButton(button);
    const auto m = Qt::KeyboardModifiers(modifiers);
    SceneEvents::press(&s.scene, QPointF(15, 20), b, m);
    SceneEvents::move(&s.scene, QPointF(15, 8), b, m);
    SceneEvents::move(&s.scene, QPointF(15, -100), b, m);
    SceneEvents::release(&s.scene, QPointF(15, -100), b, m);
    QVERIFY2(s.seen.isEmpty(), qPrintable(s.seen.join(' ')));
    QTest::qWait(2 * interval());
    QCOMPARE(triggered.count(), 0);
    // The next plain slide rotates as ever.
    SceneEvents::press(&s.scene, QPointF(15, 20));
    SceneEvents::move(&s.scene, QPointF(15, 8), Qt::LeftButton);
    SceneEvents::release(&s.scene, QPointF(15, 8));
    QCOMPARE(s.seen.first(), QString("started"));
    QCOMPARE(s.seen.last(), QString("finished"));
}

void TestRotButton::theMarkersMenuAppliesTheOrientation()
{
    ButtonStage s;
    s.button->setOrientation(8);
    s.fit();
    QSignalSpy apply(s.button, &RotButton::applayOrientation);
    QStringList entries;
    s.button->execMenu = [&entries](PopupMenu &menu, QPointF) {
        for (QAction *a : menu.actions())
            entries << a->text();
        menu.actions().first()->trigger();
    };
    const QPointF marker(s.button->size().width() - 6, 38);
    SceneEvents::press(&s.scene, marker);
    SceneEvents::release(&s.scene, marker);
    QCOMPARE(entries, QStringList{"Apply Orientation"});
    QCOMPARE(apply.count(), 1);
}

QTEST_MAIN(TestRotButton)
#include "tst_rotbutton.moc"

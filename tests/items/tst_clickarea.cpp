// Click areas over a rectangle and over a path: refused presses, clicks with and without a
// checked state, releases outside the region, flag changes and their reports, moving an area.
#include "items/ClickArea.h"

#include <QGraphicsSceneMouseEvent>
#include <QtTest/QtTest>

namespace {

enum Scenario {
    DisabledPress,
    HiddenPress,
    RightPressWhileHovered,
    PressOutside,
    ToggleClick,
    ClickWithoutToggled,
    ReleaseOutsideAfterMoves,
    ReleaseOutsideWithoutMoves,
    SetSameFlags,
    PressOnLastPixel,
    PressPastLastPixel,
};

const QRect box(10, 10, 40, 20); // pixels 10..49 by 10..29
const QPoint in(20, 15);
const QPoint out(70, 15);

struct Result
{
    bool pressed = false; // what the last press returned
    unsigned flags = 0;
    int changed = 0;
    int clicked = 0;
    QList<bool> toggled;
};

QPainterPath pathOf(const QRect &r)
{
    QPainterPath path;
    path.addRect(QRectF(r));
    return path;
}

bool press(ClickArea<QRect> &a, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, pos, button, button, Qt::NoModifier);
    return a.mousePress(&e);
}

bool press(ClickArea<QPainterPath> &a, QPoint pos, Qt::MouseButton button = Qt::LeftButton)
{
    QMouseEvent e(QEvent::MouseButtonPress, pos, button, button, Qt::NoModifier);
    return a.mousePress(&e);
}

template <typename Region>
Result run(Scenario scenario, const Region &region)
{
    Result r;
    ClickArea<Region> a;
    a.region = region;
    a.changed = [&r] { ++r.changed; };
    a.clicked = [&r] { ++r.clicked; };
    if (scenario == ToggleClick)
        a.toggled = [&r](bool on) { r.toggled << on; };

    switch (scenario) {
    case DisabledPress:
        a.flags = ClickArea<Region>::Disabled;
        r.pressed = press(a, in);
        break;
    case HiddenPress:
        a.flags = ClickArea<Region>::Hidden;
        r.pressed = press(a, in);
        break;
    case RightPressWhileHovered:
        a.flags = ClickArea<Region>::Hovered;
        r.pressed = press(a, in, Qt::RightButton);
        break;
    case PressOutside:
        r.pressed = press(a, out);
        break;
    case ToggleClick:
    case ClickWithoutToggled:
        r.pressed = press(a, in);
        a.mouseRelease(in);
        break;
    case ReleaseOutsideAfterMoves:
        r.pressed = press(a, in);
        a.mouseMove(in + QPoint(1, 0));
        a.mouseMove(out);
        a.mouseRelease(out);
        break;
    case ReleaseOutsideWithoutMoves:
        r.pressed = press(a, in);
        a.mouseRelease(out);
        break;
    case SetSameFlags:
        a.setFlags(a.flags);
        break;
    case PressOnLastPixel:
        r.pressed = press(a, QPoint(49, 29));
        break;
    case PressPastLastPixel:
        r.pressed = press(a, QPoint(50, 29));
        break;
    }
    r.flags = a.flags;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(Scenario)

class TestClickArea : public QObject
{
    Q_OBJECT

private slots:
    void behaviour_data();
    void behaviour();
    void checkedWithoutToggled();
    void scenePressRoundsAndLeavesHover_data();
    void scenePressRoundsAndLeavesHover();
    void moveAssignment();
};

void TestClickArea::behaviour_data()
{
    QTest::addColumn<bool>("path");
    QTest::addColumn<Scenario>("scenario");
    QTest::addColumn<bool>("pressed");
    QTest::addColumn<unsigned>("flags");
    QTest::addColumn<int>("changed");
    QTest::addColumn<int>("clicked");
    QTest::addColumn<QList<bool>>("toggled");

    const unsigned H = ClickArea<QRect>::Hovered;
    const unsigned C = ClickArea<QRect>::Checked;
    for (bool path : {false, true}) {
        const QByteArray kind = path ? " (path)" : " (rectangle)";
        auto row = [&](const char *name) -> QTestData & { return QTest::newRow(QByteArray(name) + kind); };
        row("a disabled area refuses a press and keeps its hover")
            << path << DisabledPress << false << unsigned(ClickArea<QRect>::Disabled) << 0 << 0
            << QList<bool>();
        row("a hidden area refuses a press")
            << path << HiddenPress << false << unsigned(ClickArea<QRect>::Hidden) << 0 << 0 << QList<bool>();
        row("a right press on a hovered area changes nothing")
            << path << RightPressWhileHovered << false << H << 0 << 0 << QList<bool>();
        row("a press outside is refused") << path << PressOutside << false << 0u << 0 << 0 << QList<bool>();
        // Press: hovered, then pressed; release: toggled and changed, then changed again.
        row("a toggling click reports changed twice on release")
            << path << ToggleClick << true << (H | C) << 4 << 1 << QList<bool>{true};
        row("without toggled a click never checks")
            << path << ClickWithoutToggled << true << H << 3 << 1 << QList<bool>();
        row("a release outside after reported moves is no click and one change")
            << path << ReleaseOutsideAfterMoves << true << 0u << 4 << 0 << QList<bool>();
        row("a release outside without reported moves still clicks")
            << path << ReleaseOutsideWithoutMoves << true << 0u << 3 << 1 << QList<bool>();
        row("setFlags with the same flags still reports a change")
            << path << SetSameFlags << false << 0u << 1 << 0 << QList<bool>();
    }
    QTest::newRow("a rectangle's last pixel row and column belong to it")
        << false << PressOnLastPixel << true << (H | ClickArea<QRect>::Pressed) << 2 << 0 << QList<bool>();
    QTest::newRow("the pixel past it does not")
        << false << PressPastLastPixel << false << 0u << 0 << 0 << QList<bool>();
}

void TestClickArea::behaviour()
{
    QFETCH(bool, path);
    QFETCH(Scenario, scenario);
    QFETCH(bool, pressed);
    QFETCH(unsigned, flags);
    QFETCH(int, changed);
    QFETCH(int, clicked);
    QFETCH(QList<bool>, toggled);
    const Result r = path ? run(scenario, pathOf(box)) : run(scenario, box);
    QCOMPARE(r.pressed, pressed);
    QCOMPARE(r.flags, flags);
    QCOMPARE(r.changed, changed);
    QCOMPARE(r.clicked, clicked);
    QCOMPARE(r.toggled, toggled);
}

void TestClickArea::checkedWithoutToggled()
{
    ClickArea<QRect> a;
    a.region = box;
    int changed = 0;
    a.changed = [&changed] { ++changed; };
    a.setChecked(true);
    QCOMPARE(a.flags, unsigned(ClickArea<QRect>::Checked));
    QCOMPARE(changed, 1);
    a.setChecked(true);
    QCOMPARE(changed, 1);
}

void TestClickArea::scenePressRoundsAndLeavesHover_data()
{
    QTest::addColumn<bool>("path");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<bool>("pressed");
    QTest::newRow("49.4 rounds onto the last column") << false << QPointF(49.4, 20) << true;
    QTest::newRow("49.5 rounds up past it") << false << QPointF(49.5, 20) << false;
    QTest::newRow("9.5 rounds up into the first column") << false << QPointF(9.5, 20) << true;
    QTest::newRow("a press inside a path presses") << true << QPointF(20.4, 15) << true;
    QTest::newRow("a press beside a path is refused") << true << QPointF(60, 15) << false;
}

void TestClickArea::scenePressRoundsAndLeavesHover()
{
    QFETCH(bool, path);
    QFETCH(QPointF, pos);
    QFETCH(bool, pressed);
    QGraphicsSceneMouseEvent e(QEvent::GraphicsSceneMousePress);
    e.setPos(pos);
    e.setButton(Qt::LeftButton);
    // Hover is the owner's, from its hover moves.
    const unsigned flags = pressed ? unsigned(ClickArea<QRect>::Pressed) : 0u;
    if (path) {
        ClickArea<QPainterPath> a;
        a.region = pathOf(box);
        QCOMPARE(a.mousePress(&e), pressed);
        QCOMPARE(a.flags, flags);
    } else {
        ClickArea<QRect> a;
        a.region = box;
        QCOMPARE(a.mousePress(&e), pressed);
        QCOMPARE(a.flags, flags);
    }
}

void TestClickArea::moveAssignment()
{
    int calls = 0;
    ClickArea<QPainterPath> source;
    source.region = pathOf(box);
    source.flags = ClickArea<QPainterPath>::Checked;
    source.toggled = [&calls](bool) { ++calls; };
    source.clicked = [&calls] { ++calls; };
    source.changed = [&calls] { ++calls; };
    ClickArea<QPainterPath> target;
    bool oldDestroyed = false;
    {
        auto token = std::shared_ptr<int>(new int, [&oldDestroyed](int *p) {
            delete p;
            oldDestroyed = true;
        });
        target.changed = [token] {};
    }
    target = std::move(source);
    QVERIFY(oldDestroyed);
    QCOMPARE(target.region, pathOf(box));
    QCOMPARE(target.flags, unsigned(ClickArea<QPainterPath>::Checked));
    QVERIFY(target.toggled && target.clicked && target.changed);
    QVERIFY(!source.toggled && !source.clicked && !source.changed);
    target.setChecked(false);
    QCOMPARE(calls, 2);
}

QTEST_GUILESS_MAIN(TestClickArea)
#include "tst_clickarea.moc"

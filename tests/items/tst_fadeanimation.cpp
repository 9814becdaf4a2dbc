// Fades and value animations: the fade operations over every resting and running state, with
// and without delay and force; the visibility rules of the two fades; the return to the
// parent's opacity; values fed to callbacks; the first view of an item's scene.
#include "items/FadeAnimation.h"
#include "tests/support/HudTest.h"

#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>

namespace {

constexpr int Duration = 100000; // ms: a running fade barely moves while a row runs

enum Start { JustBuilt, FullyFaded, FadingIn, FadingOut, ShownAfterFadeIn };
enum Call { FadeIn, FadeOut };
enum Then { Leave, Finish, StopHalfWay }; // what the owner does after the call

const char *startName(Start s)
{
    static const char *names[] = {"just built", "fully faded", "fading in", "fading out",
                                  "shown after a fade-in"};
    return names[s];
}

// Puts a fade into one of the states that the fade operations tell apart.
template <typename Fade, typename InOut>
void bring(Fade &fade, Start start, InOut fadeIn, InOut fadeOut)
{
    if (start == JustBuilt)
        return;
    (fade.*fadeOut)();
    if (start == FadingOut) {
        fade.setCurrentTime(Duration / 2);
        return;
    }
    finishAnimation(&fade);
    if (start == FullyFaded)
        return;
    (fade.*fadeIn)();
    if (start == FadingIn)
        fade.setCurrentTime(Duration / 2);
    else
        finishAnimation(&fade);
}

struct DelayedFade : FadeAnimation
{
    using FadeAnimation::FadeAnimation;
    void in() { fadeIn(0); }
    void out() { fadeOut(0); }
};

struct BasicFade : FadeAnimationBasic
{
    using FadeAnimationBasic::FadeAnimationBasic;
    void in() { fadeIn(); }
    void out() { fadeOut(); }
};

struct Outcome
{
    QAbstractAnimation::Direction direction;
    bool running;
    qreal opacity;
};

constexpr auto Fwd = QAbstractAnimation::Forward;
constexpr auto Bwd = QAbstractAnimation::Backward;

// Indexed by start state: what a call that acts at once leaves.
const Outcome inNow[] = {
    {Bwd, false, 1}, {Bwd, true, 0}, {Bwd, true, 0.5}, {Bwd, true, 0.5}, {Bwd, false, 1}};
const Outcome inNowForced[] = {
    {Bwd, true, 0}, {Bwd, true, 0}, {Bwd, true, 0.5}, {Bwd, true, 0.5}, {Bwd, true, 0}};
const Outcome outNow[] = {
    {Fwd, true, 1}, {Fwd, false, 0}, {Fwd, true, 0.5}, {Fwd, true, 0.5}, {Fwd, true, 1}};
const Outcome outNowForced[] = {
    {Fwd, true, 1}, {Fwd, true, 1}, {Fwd, true, 0.5}, {Fwd, true, 0.5}, {Fwd, true, 1}};
// What a delayed call leaves once its timer has fired (force is not kept).
const Outcome inLater[] = {
    {Fwd, false, 1}, {Bwd, true, 0}, {Bwd, true, 0.5}, {Bwd, true, 0.5}, {Bwd, false, 1}};
const Outcome outLater[] = {
    {Fwd, false, 1}, {Fwd, false, 0}, {Fwd, true, 0.5}, {Fwd, true, 0.5}, {Fwd, true, 1}};

} // namespace

Q_DECLARE_METATYPE(Start)
Q_DECLARE_METATYPE(Call)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(Then)

class TestFadeAnimation : public QObject
{
    Q_OBJECT

private slots:
    void fades_data();
    void fades();
    void delayedFadeOutOvertakenByFadeIn_data();
    void delayedFadeOutOvertakenByFadeIn();
    void fadeInKeepsAHiddenItemHidden();
    void basicFadeVisibility_data();
    void basicFadeVisibility();
    void finishReportsARealRun();
    void basicFadeWithoutTarget();
    void toParentOpacityStoppedEarly_data();
    void toParentOpacityStoppedEarly();
    void fnAnimationFeedsItsSink_data();
    void fnAnimationFeedsItsSink();
    void fnAnimationWithEmptySink();
    void viewOfItem_data();
    void viewOfItem();
};

void TestFadeAnimation::fades_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<Call>("call");
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("outcome"); // -1: nothing yet, else the index of the outcome table
    QTest::addColumn<Outcome>("expected");

    for (Start s : {JustBuilt, FullyFaded, FadingIn, FadingOut, ShownAfterFadeIn}) {
        for (Call c : {FadeIn, FadeOut}) {
            for (int delay : {-1, 0, 1, 500}) {
                for (bool force : {false, true}) {
                    const Outcome *table =
                        c == FadeIn ? (force ? inNowForced : inNow) : (force ? outNowForced : outNow);
                    if (delay > 0)
                        table = c == FadeIn ? inLater : outLater;
                    const Outcome o = table[s];
                    const QByteArray name = QByteArray(startName(s)) + ", " +
                                            (c == FadeIn ? "fadeIn(" : "fadeOut(") +
                                            QByteArray::number(delay) + ")" + (force ? " forced" : "");
                    QTest::newRow(name) << s << c << delay << force << (delay == 500 ? -1 : 0) << o;
                }
            }
        }
    }
}

void TestFadeAnimation::fades()
{
    QFETCH(Start, start);
    QFETCH(Call, call);
    QFETCH(int, delay);
    QFETCH(bool, force);
    QFETCH(int, outcome);
    QFETCH(Outcome, expected);

    QGraphicsRectItem item(0, 0, 10, 10);
    DelayedFade fade(&item, nullptr);
    fade.setDuration(Duration);
    bring(fade, start, &DelayedFade::in, &DelayedFade::out);
    const Outcome before{fade.direction(), fade.state() == QAbstractAnimation::Running, item.opacity()};

    if (call == FadeIn)
        fade.fadeIn(delay, force);
    else
        fade.fadeOut(delay, force);

    if (outcome < 0) {
        // The delay has not passed: nothing moved yet.
        expected = before;
    } else if (delay > 0) {
        QTest::qWait(20);
        QTRY_COMPARE(fade.direction(), expected.direction);
    }
    QCOMPARE(fade.direction(), expected.direction);
    QCOMPARE(fade.state() == QAbstractAnimation::Running, expected.running);
    QVERIFY2(qAbs(item.opacity() - expected.opacity) < 0.02, qPrintable(QString::number(item.opacity())));
    QCOMPARE(fade.isFadingIn(), expected.running && expected.direction == Bwd);
    QCOMPARE(fade.isFadingOut(), expected.running && expected.direction == Fwd);
    // This fade changes only the opacity.
    QVERIFY(item.isVisible());
}

void TestFadeAnimation::delayedFadeOutOvertakenByFadeIn_data()
{
    QTest::addColumn<bool>("overtaken");
    QTest::newRow("a fade-in at once drops the waiting fade-out") << true;
    QTest::newRow("without it the fade-out comes") << false;
}

void TestFadeAnimation::delayedFadeOutOvertakenByFadeIn()
{
    QFETCH(bool, overtaken);
    QGraphicsRectItem item(0, 0, 10, 10);
    DelayedFade fade(&item, nullptr);
    fade.setDuration(Duration);
    bring(fade, ShownAfterFadeIn, &DelayedFade::in, &DelayedFade::out);

    fade.fadeOut(500);
    if (overtaken)
        fade.fadeIn(0);
    QTest::qWait(700);
    QCOMPARE(fade.isFadingOut(), !overtaken);
    QCOMPARE(fade.direction(), overtaken ? Bwd : Fwd);
}

void TestFadeAnimation::fadeInKeepsAHiddenItemHidden()
{
    QGraphicsRectItem item(0, 0, 10, 10);
    FadeAnimation fade(&item, nullptr);
    fade.setDuration(100);
    fade.fadeOut(0);
    finishAnimation(&fade);
    QVERIFY(item.isVisible()); // faded out by this fade: still visible at 0
    QCOMPARE(item.opacity(), 0.0);
    item.hide();
    fade.fadeIn(0);
    finishAnimation(&fade);
    QCOMPARE(item.opacity(), 1.0);
    QVERIFY(!item.isVisible());
}

void TestFadeAnimation::basicFadeVisibility_data()
{
    QTest::addColumn<Start>("start");
    QTest::addColumn<bool>("hiddenBefore");
    QTest::addColumn<Call>("call");
    QTest::addColumn<bool>("force");
    QTest::addColumn<Then>("then");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("visible");

    QTest::newRow("an unforced fade-in of a new fade does nothing")
        << JustBuilt << true << FadeIn << false << Leave << false << 1.0 << false;
    QTest::newRow("a forced fade-in of a new fade shows it and rises from 0")
        << JustBuilt << true << FadeIn << true << Finish << true << 1.0 << true;
    QTest::newRow("a fade-out that ends at 0 hides the item")
        << JustBuilt << false << FadeOut << false << Finish << true << 0.0 << false;
    QTest::newRow("a fade-out stopped half-way leaves the item visible")
        << JustBuilt << false << FadeOut << false << StopHalfWay << true << 0.5 << true;
    QTest::newRow("a fade-in of a faded item shows it")
        << FullyFaded << true << FadeIn << false << Finish << true << 1.0 << true;
    QTest::newRow("an unforced fade-out of a faded item does nothing")
        << FullyFaded << true << FadeOut << false << Leave << false << 0.0 << false;
    QTest::newRow("a reversed fade-in ends hidden at 0")
        << FadingIn << false << FadeOut << false << Finish << true << 0.0 << false;
    QTest::newRow("a reversed fade-out ends shown at 1")
        << FadingOut << false << FadeIn << false << Finish << true << 1.0 << true;
}

void TestFadeAnimation::basicFadeVisibility()
{
    QFETCH(Start, start);
    QFETCH(bool, hiddenBefore);
    QFETCH(Call, call);
    QFETCH(bool, force);
    QFETCH(Then, then);
    QFETCH(bool, runs);
    QFETCH(qreal, opacity);
    QFETCH(bool, visible);

    QGraphicsRectItem item(0, 0, 10, 10);
    BasicFade fade(&item, nullptr);
    fade.setDuration(Duration);
    bring(fade, start, &BasicFade::in, &BasicFade::out);
    item.setVisible(!hiddenBefore);
    const qreal from = item.opacity();

    if (call == FadeIn)
        fade.fadeIn(force);
    else
        fade.fadeOut(force);
    QCOMPARE(fade.state() == QAbstractAnimation::Running, runs);
    if (runs && start != FadingIn && start != FadingOut) {
        // A stopped fade starts from its end of the time line.
        QCOMPARE(item.opacity(), call == FadeIn ? 0.0 : 1.0);
        QVERIFY(item.isVisible());
    } else if (runs) {
        QVERIFY(qAbs(item.opacity() - from) < 0.02); // a reversal does not jump
    }
    if (then == Finish) {
        finishAnimation(&fade);
    } else if (then == StopHalfWay) {
        fade.setCurrentTime(Duration / 2);
        fade.stop();
    }
    QVERIFY2(qAbs(item.opacity() - opacity) < 0.02, qPrintable(QString::number(item.opacity())));
    QCOMPARE(item.isVisible(), visible);
}

void TestFadeAnimation::finishReportsARealRun()
{
    QGraphicsRectItem parent(0, 0, 10, 10);
    auto *item = new QGraphicsTextItem(&parent);
    item->hide();
    FadeAnimationBasic fade(item, nullptr);
    qRegisterMetaType<QAbstractAnimation::State>();
    QSignalSpy states(&fade, &QAbstractAnimation::stateChanged);
    QSignalSpy visibility(item, &QGraphicsObject::visibleChanged);
    fade.setDirection(QAbstractAnimation::Forward);
    finishAnimation(&fade);
    QCOMPARE(states.count(), 2);
    QCOMPARE(states.at(0).at(0).value<QAbstractAnimation::State>(), QAbstractAnimation::Running);
    QCOMPARE(states.at(1).at(0).value<QAbstractAnimation::State>(), QAbstractAnimation::Stopped);
    // Shown when the run started, hidden again when it ended at 0.
    QCOMPARE(visibility.count(), 2);
    QVERIFY(!item->isVisible());
    QCOMPARE(item->opacity(), 0.0);
    QVERIFY(animationAtEnd(&fade));
    QVERIFY(!animationAtStart(&fade));
}

void TestFadeAnimation::basicFadeWithoutTarget()
{
    FadeAnimationBasic fade(nullptr, nullptr);
    fade.fadeIn(true);
    fade.fadeOut(true);
    QCOMPARE(fade.state(), QAbstractAnimation::Stopped);
    // Started past the fade operations, a run without a target has nothing to show or hide.
    finishAnimation(&fade);
    QVERIFY(animationAtEnd(&fade));
    FadeAnimation delayed(nullptr, nullptr);
    delayed.fadeOut(0);
    finishAnimation(&delayed);
    QVERIFY(animationAtEnd(&delayed));
}

void TestFadeAnimation::toParentOpacityStoppedEarly_data()
{
    QTest::addColumn<bool>("early");
    QTest::newRow("stopped half-way") << true;
    QTest::newRow("run to its end") << false;
}

void TestFadeAnimation::toParentOpacityStoppedEarly()
{
    QFETCH(bool, early);
    QGraphicsRectItem parent(0, 0, 10, 10);
    parent.setOpacity(0.5);
    auto *item = new QGraphicsRectItem(0, 0, 5, 5, &parent);
    item->setFlag(QGraphicsItem::ItemIgnoresParentOpacity);
    ToParentOpAnimation back(item, nullptr);
    back.setStartValue(1.0);
    back.setEndValue(0.5);
    back.setDuration(1000);
    back.start();
    back.setCurrentTime(500);
    QVERIFY(qAbs(item->opacity() - 0.75) < 0.01);
    if (early)
        back.stop();
    else
        finishAnimation(&back);
    QVERIFY(!(item->flags() & QGraphicsItem::ItemIgnoresParentOpacity));
    QCOMPARE(item->opacity(), 1.0);
    QCOMPARE(item->effectiveOpacity(), 0.5);
}

void TestFadeAnimation::fnAnimationFeedsItsSink_data()
{
    QTest::addColumn<QVariant>("from");
    QTest::addColumn<QVariant>("to");
    QTest::addColumn<QList<double>>("values");
    QTest::newRow("double values") << QVariant(0.0) << QVariant(360.0) << QList<double>{0, 90, 180, 360};
    // Interpolated ints arrive as ints and are converted.
    QTest::newRow("an int QVariant converts") << QVariant(0) << QVariant(10) << QList<double>{0, 2, 5, 10};
}

namespace {
struct Collector
{
    QList<double> values;
    void take(double v) { values << v; }
};
} // namespace

void TestFadeAnimation::fnAnimationFeedsItsSink()
{
    QFETCH(QVariant, from);
    QFETCH(QVariant, to);
    QFETCH(QList<double>, values);
    Collector collector;
    FnAnimation<double> animation;
    animation.valueSink = Fn<void(double)>::bind<&Collector::take>(&collector);
    animation.setStartValue(from);
    animation.setEndValue(to);
    animation.setDuration(1000);
    collector.values.clear(); // setting the values reports the start value already
    animation.start();
    animation.setCurrentTime(250);
    animation.setCurrentTime(500);
    animation.setCurrentTime(1000);
    QCOMPARE(animation.state(), QAbstractAnimation::Stopped);
    QCOMPARE(collector.values, values);
}

void TestFadeAnimation::fnAnimationWithEmptySink()
{
    FnAnimation<double> animation;
    animation.setStartValue(0.0);
    animation.setEndValue(1.0);
    animation.setDuration(100);
    finishAnimation(&animation);
    QCOMPARE(animation.currentValue().toDouble(), 1.0);
}

void TestFadeAnimation::viewOfItem_data()
{
    QTest::addColumn<bool>("inScene");
    QTest::addColumn<int>("views");
    QTest::newRow("an item in no scene has no view") << false << 0;
    QTest::newRow("a scene without a view gives none") << true << 0;
    QTest::newRow("the first of two views") << true << 2;
}

void TestFadeAnimation::viewOfItem()
{
    QFETCH(bool, inScene);
    QFETCH(int, views);
    QGraphicsScene scene;
    auto *item = new QGraphicsRectItem(0, 0, 10, 10);
    if (inScene)
        scene.addItem(item);
    QGraphicsView first(&scene);
    QGraphicsView second;
    if (views == 2)
        second.setScene(&scene);
    else
        first.setScene(nullptr);
    QCOMPARE(::viewOfItem(item), views ? &first : nullptr);
    QCOMPARE(::viewOfItem(nullptr), nullptr);
    if (!inScene)
        delete item;
}

LUMO_HUD_TEST_MAIN(TestFadeAnimation)
#include "tst_fadeanimation.moc"

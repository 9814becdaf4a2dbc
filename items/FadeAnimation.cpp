#include "items/FadeAnimation.h"

#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTimerEvent>

FadeAnimationBasic::FadeAnimationBasic(QGraphicsItem *target, QObject *parent)
    : QVariantAnimation(parent)
    , target(target)
{
    setStartValue(1.0);
    setEndValue(0.0);
}

void FadeAnimationBasic::fadeIn(bool force)
{
    if (!target)
        return;
    setDirection(Backward);
    if (force || !animationAtStart(this))
        start();
}

void FadeAnimationBasic::fadeOut(bool force)
{
    if (!target)
        return;
    setDirection(Forward);
    if (force || !animationAtEnd(this))
        start();
}

bool FadeAnimationBasic::isFadingIn() const
{
    return state() == Running && direction() == Backward;
}

bool FadeAnimationBasic::isFadingOut() const
{
    return state() == Running && direction() == Forward;
}

void FadeAnimationBasic::updateCurrentValue(const QVariant &value)
{
    if (target)
        target->setOpacity(value.toDouble());
}

void FadeAnimationBasic::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    // A run may be started directly through QAbstractAnimation, past the fade operations.
    if (!target)
        return;
    if (oldState == Stopped && newState == Running)
        target->setVisible(true);
    else if (oldState == Running && newState == Stopped)
        target->setVisible(target->opacity() != 0.0);
}

FadeAnimation::FadeAnimation(QGraphicsItem *target, QObject *parent)
    : FadeAnimationBasic(target, parent)
{}

void FadeAnimation::fadeIn(int delay, bool force)
{
    delayTimer.stop();
    pendingFadeOut = false;
    if (delay > 0) {
        delayTimer.start(delay, this);
        return;
    }
    setDirection(Backward);
    if (force || !animationAtStart(this))
        start();
}

void FadeAnimation::fadeOut(int delay, bool force)
{
    delayTimer.stop();
    pendingFadeOut = true;
    if (delay > 0) {
        delayTimer.start(delay, this);
        return;
    }
    setDirection(Forward);
    if (force || !animationAtEnd(this))
        start();
}

void FadeAnimation::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != delayTimer.timerId())
        return;
    delayTimer.stop();
    // A delayed fade never restarts a fade that already heads for its end or rests there.
    if (pendingFadeOut) {
        if (animationAtEnd(this) || direction() == Forward)
            return;
        setDirection(Forward);
    } else {
        if (animationAtStart(this) || direction() == Backward)
            return;
        setDirection(Backward);
    }
    start();
}

ToParentOpAnimation::ToParentOpAnimation(QGraphicsItem *target, QObject *parent)
    : QVariantAnimation(parent)
    , target(target)
{}

void ToParentOpAnimation::updateCurrentValue(const QVariant &value)
{
    target->setOpacity(value.toDouble());
}

void ToParentOpAnimation::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    // The item multiplies its own opacity with its parent's again: no jump from an own 1.0.
    if (oldState == Running && newState == Stopped) {
        target->setFlag(QGraphicsItem::ItemIgnoresParentOpacity, false);
        target->setOpacity(startValue().toDouble());
    }
}

bool animationAtEnd(const QAbstractAnimation *a)
{
    return a->state() == QAbstractAnimation::Stopped && a->currentTime() == a->totalDuration();
}

bool animationAtStart(const QAbstractAnimation *a)
{
    return a->state() == QAbstractAnimation::Stopped && a->currentTime() == 0;
}

void finishAnimation(QAbstractAnimation *a)
{
    a->start();
    a->setCurrentTime(a->direction() == QAbstractAnimation::Forward ? a->totalDuration() : 0);
    a->stop();
}

QGraphicsView *viewOfItem(const QGraphicsItem *item)
{
    if (!item || !item->scene())
        return nullptr;
    const QList<QGraphicsView *> views = item->scene()->views();
    return views.isEmpty() ? nullptr : views.first();
}

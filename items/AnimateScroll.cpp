#include "items/AnimateScroll.h"

#include "items/ThumbsItem.h"

AnimateScroll::AnimateScroll(ThumbsItem *strip)
    : QVariantAnimation(strip)
    , strip(strip)
{}

void AnimateScroll::updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState)
{
    QVariantAnimation::updateState(newState, oldState);
    if (oldState == Stopped && newState == Running)
        setStartValue(strip->scroll);
    else if (oldState == Running && newState == Stopped)
        strip->saveScrollAnchor();
}

void AnimateScroll::updateCurrentValue(const QVariant &value)
{
    if (state() == Stopped)
        return;
    strip->setScroll(value.toInt());
}

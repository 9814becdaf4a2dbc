#pragma once
// The strip's animated move of its scroll offset toward a target: 250 ms, linear, whole units.
// Started again while it runs, it keeps its start and bends toward the new end value. When it
// stops, the strip remembers the cell it brought to the middle. GUI thread only.
#include <QVariantAnimation>

class ThumbsItem;

class AnimateScroll : public QVariantAnimation
{
public:
    // A child of the strip it drives.
    explicit AnimateScroll(ThumbsItem *strip);

    ThumbsItem *const strip;

protected:
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;
    // Qt reports a value when the end value of a stopped animation is set: not a move.
    void updateCurrentValue(const QVariant &value) override;
};

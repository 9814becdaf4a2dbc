#pragma once
// Fades and value animations of the HUD: items fade out and back in, return to their parent's
// opacity after being drawn on their own, and feed animated values to callbacks. Every fade runs
// from 1.0 to 0.0, so Forward fades out and Backward fades in. GUI thread only.
#include "app/Fn.h"

#include <QBasicTimer>
#include <QVariantAnimation>

class QGraphicsItem;
class QGraphicsView;

// The opacity of one item; shows the item when a run starts and hides it when a run ends at 0.
// A null target (an item part that may not exist) makes every operation do nothing.
class FadeAnimationBasic : public QVariantAnimation
{
public:
    FadeAnimationBasic(QGraphicsItem *target, QObject *parent);

    // Not forced, a fade toward the end where the animation rests does nothing; a running fade
    // only turns round and goes on from its current opacity.
    void fadeIn(bool force = false);
    void fadeOut(bool force = false);
    bool isFadingIn() const;
    bool isFadingOut() const;

protected:
    void updateCurrentValue(const QVariant &value) override;
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;

    QGraphicsItem *const target;
};

// A fade that may wait before it starts and never shows or hides its item.
class FadeAnimation : public FadeAnimationBasic
{
public:
    FadeAnimation(QGraphicsItem *target, QObject *parent);

    // Every call drops a pending delayed fade; a delay above 0 waits (without force), else the
    // fade acts at once.
    void fadeIn(int delay, bool force = false);
    void fadeOut(int delay, bool force = false);

protected:
    void updateState(QAbstractAnimation::State, QAbstractAnimation::State) override {}
    void timerEvent(QTimerEvent *event) override;

private:
    bool pendingFadeOut = false;
    QBasicTimer delayTimer;
};

// Brings an item drawn with ItemIgnoresParentOpacity back to its parent's opacity: the owner
// sets the start (the item's own opacity) and end (the parent's effective opacity) values. When
// the run stops, even early, the flag is cleared and the start opacity restored.
class ToParentOpAnimation : public QVariantAnimation
{
public:
    ToParentOpAnimation(QGraphicsItem *target, QObject *parent);

protected:
    void updateCurrentValue(const QVariant &value) override;
    void updateState(QAbstractAnimation::State newState, QAbstractAnimation::State oldState) override;

private:
    QGraphicsItem *const target;
};

// Hands every current value, converted to T, to valueSink; nothing while the sink is empty.
template <typename T>
class FnAnimation : public QVariantAnimation
{
public:
    explicit FnAnimation(QObject *parent = nullptr)
        : QVariantAnimation(parent)
    {}

    Fn<void(T)> valueSink; // set by the owner

protected:
    void updateCurrentValue(const QVariant &value) override
    {
        if (!adapter.isEmpty())
            adapter(value);
    }

private:
    const FnVariant adapter = variantAdapter(&valueSink);
};

// Stopped at the end (current time equals the total duration) or at the start (time 0).
bool animationAtEnd(const QAbstractAnimation *a);
bool animationAtStart(const QAbstractAnimation *a);
// Runs a to the end of its current direction at once, reporting the state changes of a run.
void finishAnimation(QAbstractAnimation *a);
// The first view of the item's scene; null without a scene or a view.
QGraphicsView *viewOfItem(const QGraphicsItem *item);

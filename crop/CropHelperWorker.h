#pragma once
// The crop editor's background thread: one pending work at a time, run once on the thread, its
// values handed back to their handlers in the GUI thread. A newer work cancels the pending
// one, whose late values are dropped. The object lives in the GUI thread; post, cancel and
// shut down from there.
#include "app/Fn.h"

#include <QMutex>
#include <QSharedPointer>
#include <QThread>
#include <QVariant>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class CropHelperWorker : public QThread
{
    Q_OBJECT

public:
    // Hands one value to its handler in the GUI thread.
    using Sink = std::function<void(const QVariant &value, const FnVariant &handler)>;

    class Work
    {
    public:
        virtual ~Work() = default;
        // On the worker thread.
        virtual void run(const Sink &sink) = 0;
        // In the GUI thread after run, unless canceled.
        virtual void finished() {}
        std::atomic<bool> canceled{false};
    };
    using SharedPtrWork = QSharedPointer<Work>;
    using WeakPtrWork = QWeakPointer<Work>;

    CropHelperWorker() = default;

    // Takes ownership; the pending work, if any, is canceled.
    void post(Work *work);
    void cancelCurrent();
    // Ends the loop after its running work and waits up to waitMs for the thread. The object
    // deletes itself once the thread has ended, even when that is after the wait.
    bool shutDown(int waitMs);

protected:
    void run() override;

private:
    void finishWork(const SharedPtrWork &work);
    void sendValue(const WeakPtrWork &work, const QVariant &value, const FnVariant &handler);

    SharedPtrWork pending;
    // The loop has taken the pending work; it stays in the slot until finishWork.
    bool pendingTaken = false;
    bool stop = false;
    QWaitCondition wake;
    QMutex mutex;
};

#pragma once
// The task base of editing and orientation works. Its body runs on the global pool (or right
// here through runHere), can wait for a predecessor task, can be waited for with a time-out,
// and can send values, each with its own handler, to the owner's thread.
#include "app/Fn.h"
#include "interfaces/ITask.h"

#include <QMutex>
#include <QPointer>
#include <QRunnable>
#include <QWaitCondition>

#include <memory>
#include <utility>
#include <vector>

class SimpleRunnable : public ITask, public QRunnable
{
    Q_OBJECT
public:
    // Sends a value and its handler to the owner's thread; dropped once the task is canceled.
    using Poster = Fn<void(const QVariant &, const FnVariant &)>;

    SimpleRunnable();
    ~SimpleRunnable() override;

    void cancel() override;
    bool isCanceled() const override;
    bool isStarted() const override;
    bool isFinished() const override;
    bool waitForFinished(int msecs) override;

    // The body starts only after this task is done. Set before the task is started.
    void setPredecessor(const ITaskWeak &task);

    // The task deletes itself after its finished() signal.
    static QPointer<SimpleRunnable> startGuarded(SimpleRunnable *task);
    // The caller's pointer owns the task; make it with makeShared so that dropping it never
    // deletes a running task.
    template <typename T>
    static void start(const std::shared_ptr<T> &task)
    {
        task->startPooled(false);
    }
    // ITask's start stays callable beside the one above; these tasks start only through the
    // statics, so through ITask it does nothing, as before.
    using ITask::start;
    // The returned pointer owns the task; its last release deletes it once the run has ended.
    // Values still queued when the last owner lets go are dropped: their handlers may be gone.
    static std::shared_ptr<SimpleRunnable> startShared(SimpleRunnable *task);
    // Runs the body synchronously in the calling thread.
    template <typename T>
    static void runHere(const std::shared_ptr<T> &task)
    {
        task->runInThisThread();
    }
    template <typename T, typename... Args>
    static std::shared_ptr<T> makeShared(Args &&...args)
    {
        return std::shared_ptr<T>(new T(std::forward<Args>(args)...), &releaseShared);
    }

    static bool waitForPool(int msecs);

    void run() override;

signals:
    void finished();

protected:
    virtual void execute(const Poster &poster) = 0;
    virtual void startedHook() {}
    virtual void finishedHook() {}

private:
    Q_INVOKABLE void sendValue(QVariant val, FnVariant handler);
    Q_INVOKABLE void _started();
    Q_INVOKABLE void _finished();

    static void post(void *task, const QVariant &value, const FnVariant &handler);
    static void releaseShared(SimpleRunnable *task);
    // Marks the task started and in its run; with deleteItself it goes once the run has ended.
    void markStarted(bool deleteItself);
    void startPooled(bool deleteItself);
    void runInThisThread();
    bool runAfterThis(SimpleRunnable *follower);

    mutable QMutex mutex;
    QWaitCondition doneCondition;
    bool canceled = false;
    bool done = false;
    bool started = false;
    bool deleteWhenFinished = false;
    ITaskWeak predecessor;
    // From the start until run() has returned; deletion waits for it.
    bool inRun = false;
    // No owner holds the task any more: values still queued have nobody to go to.
    bool released = false;
    // Tasks that wait for this one; they get a pool thread only when this one is done, so a
    // chain of saves never blocks pool threads while its head still needs one.
    std::vector<SimpleRunnable *> followers;
};

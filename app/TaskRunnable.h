#pragma once
// A task whose body runs on the global thread pool and whose result or error reaches its
// callable in the owner's thread. A result that arrives after a cancel is dropped.
#include "interfaces/ITask.h"

#include <QMutex>
#include <QWaitCondition>
#include <QRunnable>
#include <QSharedPointer>
#include <QVariant>

#include <functional>

class TaskRunnable : public ITask, public QRunnable
{
    Q_OBJECT
public:
    using ResultFunc = std::function<void(const QVariant &)>;
    using ErrorFunc = std::function<void(const QString &)>;

    TaskRunnable(ResultFunc resultFunc, ErrorFunc errorFunc);

    // Hands the task to the pool unless it is running already; does not clear a cancel.
    void start() override;
    void cancel() override;
    bool isCanceled() const override;

    // Deletes the task (later, in its thread) once its run has ended.
    void deleteWhenDone();
    // Owners hold tasks through this, so dropping the last reference never deletes a running task.
    template <typename T>
    static QSharedPointer<T> makeShared(T *task)
    {
        return QSharedPointer<T>(task, [](T *t) { t->deleteWhenDone(); });
    }

    // Waits for the whole global pool; owners call it after cancel() in their destructors.
    static void waitForPool();
    // Cancels the task and makes sure its body no longer runs: a queued task is taken back
    // from the pool and never runs, a running one is waited for, alone.
    void stop();

    void run() override;

protected:
    // The body, on a pool thread; reports through postResult or postError.
    virtual void execute() = 0;
    void postResult(const QVariant &result);
    void postError(const QString &error);
    // A result that arrived after a cancel, in the owner's thread; frees what it holds.
    virtual void discardResult(const QVariant &result) { Q_UNUSED(result) }

private:
    Q_INVOKABLE void returnError(QString error);
    Q_INVOKABLE void returnResult(QVariant result);

    const ResultFunc resultFunc;
    const ErrorFunc errorFunc;
    bool running = false;
    bool deleteWhenDoneFlag = false;
    mutable QMutex mutex;
    QWaitCondition runEnded;
    bool canceled = false;
};

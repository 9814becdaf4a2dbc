#include "app/SimpleRunnable.h"

#include <QThreadPool>

SimpleRunnable::SimpleRunnable()
{
    setAutoDelete(false);
}

SimpleRunnable::~SimpleRunnable()
{
    // Only a task that never ran can have followers here; they stop waiting for it.
    for (SimpleRunnable *follower : followers)
        QThreadPool::globalInstance()->start(follower, 0);
}

void SimpleRunnable::cancel()
{
    QMutexLocker lock(&mutex);
    canceled = true;
}

bool SimpleRunnable::isCanceled() const
{
    QMutexLocker lock(&mutex);
    return canceled;
}

bool SimpleRunnable::isStarted() const
{
    return started;
}

bool SimpleRunnable::isFinished() const
{
    QMutexLocker lock(&mutex);
    return done;
}

bool SimpleRunnable::waitForFinished(int msecs)
{
    QMutexLocker lock(&mutex);
    const unsigned long limit = msecs < 0 ? ULONG_MAX : static_cast<unsigned long>(msecs);
    bool timedOut = false;
    while (!done && !timedOut)
        timedOut = !doneCondition.wait(&mutex, limit);
    return done;
}

void SimpleRunnable::setPredecessor(const ITaskWeak &task)
{
    predecessor = task;
}

QPointer<SimpleRunnable> SimpleRunnable::startGuarded(SimpleRunnable *task)
{
    QPointer<SimpleRunnable> guard(task);
    task->startPooled(true);
    return guard;
}

std::shared_ptr<SimpleRunnable> SimpleRunnable::startShared(SimpleRunnable *task)
{
    // When the shared state cannot be allocated, the deleter disposes of the task and the
    // exception goes on.
    std::shared_ptr<SimpleRunnable> shared(task, &releaseShared);
    task->startPooled(false);
    return shared;
}

bool SimpleRunnable::waitForPool(int msecs)
{
    return QThreadPool::globalInstance()->waitForDone(msecs);
}

void SimpleRunnable::markStarted(bool deleteItself)
{
    setAutoDelete(false);
    started = true;
    QMutexLocker lock(&mutex);
    inRun = true;
    if (deleteItself)
        deleteWhenFinished = true;
}

void SimpleRunnable::startPooled(bool deleteItself)
{
    registerFnVariantType();
    markStarted(deleteItself);
    if (const auto previous = std::dynamic_pointer_cast<SimpleRunnable>(predecessor.lock())) {
        if (previous->runAfterThis(this))
            return;
    }
    QThreadPool::globalInstance()->start(this, 0);
}

bool SimpleRunnable::runAfterThis(SimpleRunnable *follower)
{
    QMutexLocker lock(&mutex);
    if (done)
        return false;
    followers.push_back(follower);
    return true;
}

void SimpleRunnable::runInThisThread()
{
    markStarted(false);
    run();
}

void SimpleRunnable::run()
{
    // A pooled successor of a SimpleRunnable gets here only after it is done; other
    // predecessors are waited for.
    if (auto previous = predecessor.lock()) {
        previous->waitForFinished(-1);
        previous.reset();
    }
    QMetaObject::invokeMethod(this, "_started");
    execute(Poster(this, &SimpleRunnable::post));

    std::vector<SimpleRunnable *> next;
    {
        QMutexLocker lock(&mutex);
        done = true;
        doneCondition.wakeAll();
        next.swap(followers);
    }
    for (SimpleRunnable *follower : next)
        QThreadPool::globalInstance()->start(follower, 0);
    QMetaObject::invokeMethod(this, "_finished");

    bool deleteNow;
    {
        QMutexLocker lock(&mutex);
        inRun = false;
        deleteNow = deleteWhenFinished;
    }
    // Posted after _finished, so the owner's thread runs _finished first.
    if (deleteNow)
        deleteLater();
}

void SimpleRunnable::post(void *task, const QVariant &value, const FnVariant &handler)
{
    auto *self = static_cast<SimpleRunnable *>(task);
    if (self->isCanceled())
        return;
    QMetaObject::invokeMethod(self, "sendValue", Q_ARG(QVariant, value), Q_ARG(FnVariant, handler));
}

void SimpleRunnable::releaseShared(SimpleRunnable *task)
{
    {
        QMutexLocker lock(&task->mutex);
        task->released = true;
        if (task->inRun) {
            task->deleteWhenFinished = true;
            return;
        }
    }
    task->deleteLater();
}

void SimpleRunnable::sendValue(QVariant val, FnVariant handler)
{
    {
        // A handler usually points into an owner; once the task is canceled or let go, the
        // owner may be gone.
        QMutexLocker lock(&mutex);
        if (canceled || released)
            return;
    }
    handler(val);
}

void SimpleRunnable::_started()
{
    startedHook();
}

void SimpleRunnable::_finished()
{
    finishedHook();
    emit finished();
}

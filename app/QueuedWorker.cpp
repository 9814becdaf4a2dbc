#include "app/QueuedWorker.h"

#include "app/LogCategories.h"

#include "app/EventTypes.h"

#include <QCoreApplication>
#include <QDebug>
#include <QList>
#include <QWaitCondition>

// Everything the queue thread touches. It outlives the QueuedWorker when a shut-down times
// out, so that a still running work never reaches freed memory.
struct QueuedWorker::Core
{
    Worker *worker = nullptr;

    mutable QMutex mutex; // guards queue, current, quitRequested and the canceled flags
    QWaitCondition wakeUp;
    QList<Work *> queue;
    Work *current = nullptr;
    bool quitRequested = false;

    QMutex ownerMutex; // guards owner, runEnded and orphaned
    QueuedWorker *owner = nullptr;
    bool runEnded = false;
    bool orphaned = false;

    void run();
    Work *takeNext();
};

class QueuedWorker::Thread : public QThread
{
public:
    explicit Thread(Core *core)
        : core(core)
    {}

protected:
    void run() override
    {
        core->run();
        bool orphaned;
        {
            QMutexLocker lock(&core->ownerMutex);
            core->runEnded = true;
            orphaned = core->orphaned;
        }
        if (orphaned) {
            // The queue object is gone; nobody else can reach these any more.
            delete core->worker;
            delete core;
            connect(this, &QThread::finished, this, &QObject::deleteLater);
        }
    }

private:
    Core *core;
};

QueuedWorker::Work *QueuedWorker::Core::takeNext()
{
    QList<Work *> dropped;
    Work *next = nullptr;
    {
        QMutexLocker lock(&mutex);
        while (!queue.isEmpty()) {
            Work *w = queue.takeFirst();
            if (!w->canceled) {
                next = w;
                break;
            }
            dropped.append(w);
        }
        current = next;
    }
    qDeleteAll(dropped);
    return next;
}

void QueuedWorker::Core::run()
{
    for (;;) {
        if (Work *work = takeNext()) {
            const QVariant result = worker->doWork(work);
            {
                // Posting under the mutex is what lets cancelWorksOf promise that no result
                // follows it.
                QMutexLocker lock(&mutex);
                if (work->receiver && !work->canceled && result.isValid())
                    QCoreApplication::postEvent(work->receiver, new ResultEvent(result, work->userValue));
                current = nullptr;
            }
            delete work;
        }
        QMutexLocker lock(&mutex);
        while (queue.isEmpty() && !quitRequested)
            wakeUp.wait(&mutex);
        if (quitRequested)
            break;
    }
    worker->threadFinished();
}

bool QueuedWorker::Worker::isCurrentCanceled() const
{
    QMutexLocker lock(&core->mutex);
    return core->current && core->current->canceled;
}

QObject *QueuedWorker::Worker::currentReceiver() const
{
    QMutexLocker lock(&core->mutex);
    return core->current ? core->current->receiver : nullptr;
}

void QueuedWorker::Worker::submitLater(int timeout, Work *work)
{
    QMutexLocker lock(&core->ownerMutex);
    if (!core->owner) {
        delete work;
        return;
    }
    core->owner->setTimedWorkQueued(timeout, work);
}

QueuedWorker::ResultEvent::ResultEvent(const QVariant &result, int userValue)
    : QEvent(eventType())
    , result(result)
    , userValue(userValue)
{}

QEvent::Type QueuedWorker::ResultEvent::eventType()
{
    return EventTypes::queuedWorkerResult();
}

QueuedWorker::QueuedWorker(Worker *worker, QObject *parent)
    : QObject(parent)
    , core(new Core)
    , queueThread(new Thread(core))
{
    qRegisterMetaType<QueuedWorker::Work *>("QueuedWorker::Work*");
    core->worker = worker;
    core->owner = this;
    worker->core = core;
}

QueuedWorker::~QueuedWorker()
{
    const bool ended = shutDown();
    bool orphaned;
    {
        QMutexLocker lock(&core->ownerMutex);
        core->owner = nullptr;
        orphaned = core->orphaned = !ended && !core->runEnded;
    }
    dropTimedWork();
    if (orphaned) {
        qCWarning(lcCore)
            << "QueuedWorker: thread still busy after shut-down; worker and thread left running";
        return;
    }
    queueThread->wait();
    delete queueThread;
    delete core->worker;
    delete core;
}

void QueuedWorker::start(QThread::Priority priority)
{
    queueThread->start(priority);
}

bool QueuedWorker::isRunning() const
{
    return queueThread->isRunning();
}

void QueuedWorker::submitWork(QueuedWorker::Work *work)
{
    {
        QMutexLocker lock(&core->mutex);
        if (!core->quitRequested) {
            core->queue.append(work);
            core->wakeUp.wakeOne();
            return;
        }
    }
    delete work;
}

void QueuedWorker::dropTimedWork(QObject *receiver)
{
    Work *dropped = nullptr;
    {
        QMutexLocker lock(&timedMutex);
        if (receiver && (!timedWork || timedWork->receiver != receiver))
            return;
        dropped = timedWork;
        timedWork = nullptr;
        armPending = false;
        timer.stop();
    }
    delete dropped;
}

void QueuedWorker::stop(bool quit)
{
    dropTimedWork();
    QList<Work *> dropped;
    {
        QMutexLocker lock(&core->mutex);
        if (core->current)
            core->current->canceled = true;
        dropped.swap(core->queue);
        if (quit) {
            core->quitRequested = true;
            core->wakeUp.wakeAll();
        }
    }
    qDeleteAll(dropped);
}

void QueuedWorker::cancelWorksOf(QObject *receiver)
{
    if (!receiver) {
        stop(false);
        return;
    }
    dropTimedWork(receiver);

    QMutexLocker lock(&core->mutex);
    if (core->current && core->current->receiver == receiver)
        core->current->canceled = true;
    for (Work *w : qAsConst(core->queue)) {
        if (w->receiver == receiver)
            w->canceled = true;
    }
}

bool QueuedWorker::isCurrentCanceled() const
{
    QMutexLocker lock(&core->mutex);
    return core->current && core->current->canceled;
}

QObject *QueuedWorker::currentReceiver() const
{
    QMutexLocker lock(&core->mutex);
    return core->current ? core->current->receiver : nullptr;
}

bool QueuedWorker::shutDown()
{
    stop(true);
    if (queueThread->wait(shutDownTimeout))
        return true;
    qCDebug(lcCore) << "QueuedWorker::shutDown timed out...";
    return false;
}

void QueuedWorker::setTimedWork(int timeout, QueuedWorker::Work *work)
{
    storeTimedWork(timeout, work, true);
}

void QueuedWorker::setTimedWorkQueued(int timeout, QueuedWorker::Work *work)
{
    if (QThread::currentThread() == thread()) {
        setTimedWork(timeout, work);
        return;
    }
    // The work is stored at once, so that a stop or cancel before the timer is armed drops
    // it; the timer itself can only be started in this object's thread.
    storeTimedWork(timeout, work, false);
    QMetaObject::invokeMethod(this, "armTimer", Qt::QueuedConnection);
}

void QueuedWorker::storeTimedWork(int timeout, Work *work, bool startTimer)
{
    Work *replaced;
    {
        QMutexLocker lock(&timedMutex);
        replaced = timedWork;
        timedWork = work;
        timedTimeout = timeout;
        armPending = !startTimer;
        if (startTimer)
            timer.start(timeout, this);
    }
    if (replaced != work)
        delete replaced;
}

void QueuedWorker::armTimer()
{
    QMutexLocker lock(&timedMutex);
    if (!armPending)
        return;
    armPending = false;
    if (timedWork)
        timer.start(timedTimeout, this);
}

void QueuedWorker::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    QMutexLocker lock(&timedMutex);
    timer.stop();
    if (armPending)
        return; // a newer timed work waits for its own timer
    Work *work = timedWork;
    timedWork = nullptr;
    if (work)
        submitWork(work);
}

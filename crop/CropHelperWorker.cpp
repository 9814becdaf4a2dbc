// The crop editor's background thread: its loop, posting and the delivery in the GUI thread.
#include "crop/CropHelperWorker.h"

#include <QMutexLocker>

void CropHelperWorker::post(Work *work)
{
    QMutexLocker lock(&mutex);
    if (pending)
        pending->canceled = true;
    pending = SharedPtrWork(work);
    pendingTaken = false;
    wake.wakeOne();
}

void CropHelperWorker::cancelCurrent()
{
    QMutexLocker lock(&mutex);
    if (pending)
        pending->canceled = true;
}

bool CropHelperWorker::shutDown(int waitMs)
{
    cancelCurrent();
    connect(this, &QThread::finished, this, &QObject::deleteLater, Qt::UniqueConnection);
    {
        QMutexLocker lock(&mutex);
        stop = true;
        wake.wakeOne();
    }
    if (!isRunning() && !isFinished()) // never started: no finished() will come
        deleteLater();
    return wait(waitMs);
}

void CropHelperWorker::run()
{
    for (;;) {
        SharedPtrWork work;
        {
            QMutexLocker lock(&mutex);
            while (!stop && (!pending || pendingTaken))
                wake.wait(&mutex);
            if (stop)
                return;
            work = pending;
            pendingTaken = true;
        }
        const WeakPtrWork weak = work;
        work->run([this, weak](const QVariant &value, const FnVariant &handler) {
            QMetaObject::invokeMethod(
                this, [this, weak, value, handler] { sendValue(weak, value, handler); },
                Qt::QueuedConnection);
        });
        // Queued after the values, so they arrive first; the copy keeps the work alive till then.
        QMetaObject::invokeMethod(
            this, [this, work] { finishWork(work); }, Qt::QueuedConnection);
    }
}

void CropHelperWorker::finishWork(const SharedPtrWork &work)
{
    if (!work->canceled)
        work->finished();
    QMutexLocker lock(&mutex);
    if (pending == work)
        pending.reset();
}

void CropHelperWorker::sendValue(const WeakPtrWork &work, const QVariant &value, const FnVariant &handler)
{
    const SharedPtrWork alive = work.toStrongRef();
    if (alive && !alive->canceled && handler)
        handler(value);
}

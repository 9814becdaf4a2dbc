#include "app/TaskRunnable.h"

#include <QThreadPool>

TaskRunnable::TaskRunnable(ResultFunc resultFunc, ErrorFunc errorFunc)
    : resultFunc(std::move(resultFunc))
    , errorFunc(std::move(errorFunc))
{
    setAutoDelete(false);
}

void TaskRunnable::start()
{
    {
        QMutexLocker lock(&mutex);
        if (running)
            return;
        running = true;
    }
    QThreadPool::globalInstance()->start(this, 0);
}

void TaskRunnable::cancel()
{
    QMutexLocker lock(&mutex);
    canceled = true;
}

bool TaskRunnable::isCanceled() const
{
    QMutexLocker lock(&mutex);
    return canceled;
}

void TaskRunnable::deleteWhenDone()
{
    {
        QMutexLocker lock(&mutex);
        if (running) {
            deleteWhenDoneFlag = true;
            return;
        }
    }
    deleteLater();
}

void TaskRunnable::waitForPool()
{
    QThreadPool::globalInstance()->waitForDone();
}

void TaskRunnable::stop()
{
    cancel();
    QMutexLocker lock(&mutex);
    if (!running)
        return;
    // Taken back before a pool thread picked it up: no body will run.
    if (QThreadPool::globalInstance()->tryTake(this)) {
        running = false;
        return;
    }
    while (running)
        runEnded.wait(&mutex);
}

void TaskRunnable::postResult(const QVariant &result)
{
    QMetaObject::invokeMethod(this, "returnResult", Q_ARG(QVariant, result));
}

void TaskRunnable::postError(const QString &error)
{
    QMetaObject::invokeMethod(this, "returnError", Q_ARG(QString, error));
}

void TaskRunnable::run()
{
    execute();
    bool deleteNow;
    {
        QMutexLocker lock(&mutex);
        running = false;
        deleteNow = deleteWhenDoneFlag;
        runEnded.wakeAll();
    }
    // Queued after every call the body made, so those run first.
    if (deleteNow)
        deleteLater();
}

// A delivered result does not end the run: `running` stays set until run() returns, so a
// release in the meantime cannot delete the task under its body.
void TaskRunnable::returnResult(QVariant result)
{
    if (isCanceled())
        discardResult(result);
    else if (resultFunc)
        resultFunc(result);
}

void TaskRunnable::returnError(QString error)
{
    if (errorFunc && !isCanceled())
        errorFunc(error);
}

#include "app/SimpleTask.h"

#include "app/LogCategories.h"

#include <QThreadPool>

QPointer<SimpleTask> SimpleTask::create(Work work, ValueSink valueCallback, MessageSink messageCallback,
                                        Notify startedCallback, Notify finishedCallback)
{
    auto *task = new SimpleTask(std::move(work), std::move(valueCallback), std::move(messageCallback),
                                std::move(startedCallback), std::move(finishedCallback));
    QPointer<SimpleTask> guard(task);
    QThreadPool::globalInstance()->start(task, 0);
    return guard;
}

SimpleTask::SimpleTask(Work work, ValueSink valueCallback, MessageSink messageCallback,
                       Notify startedCallback, Notify finishedCallback)
    : work(std::move(work))
    , valueCallback(std::move(valueCallback))
    , messageCallback(std::move(messageCallback))
    , startedCallback(std::move(startedCallback))
    , finishedCallback(std::move(finishedCallback))
{
    setAutoDelete(false);
}

SimpleTask::~SimpleTask()
{
    qCDebug(lcCore, "~SimpleRunnable");
}

void SimpleTask::cancel()
{
    QMutexLocker lock(&mutex);
    canceled = true;
}

bool SimpleTask::isCanceled() const
{
    QMutexLocker lock(&mutex);
    return canceled;
}

bool SimpleTask::waitForFinished(int msecs)
{
    QThreadPool::globalInstance()->waitForDone(msecs);
    return true;
}

void SimpleTask::run()
{
    QMetaObject::invokeMethod(this, "started");
    const ValueSink valueSink = [this](const QVariant &value) {
        QMetaObject::invokeMethod(this, "returnValue", Q_ARG(QVariant, value));
    };
    const MessageSink messageSink = [this](const QString &message) {
        QMetaObject::invokeMethod(this, "returnMessage", Q_ARG(QString, message));
    };
    const CanceledTest canceledTest = [this] { return isCanceled(); };
    if (work)
        work(valueSink, messageSink, canceledTest);
    // The last touch of this object on the pool thread: finished() deletes it.
    QMetaObject::invokeMethod(this, "finished");
}

void SimpleTask::returnValue(QVariant val)
{
    if (valueCallback && !isCanceled())
        valueCallback(val);
}

void SimpleTask::returnMessage(QString msg)
{
    if (messageCallback && !isCanceled())
        messageCallback(msg);
}

void SimpleTask::started()
{
    if (startedCallback && !isCanceled())
        startedCallback();
}

void SimpleTask::finished()
{
    if (finishedCallback && !isCanceled())
        finishedCallback();
    deleteLater();
}

#pragma once
// A self-contained pool task built from callables: the work gets sinks for values and messages
// and a cancel test; the callbacks run in the owner's thread unless the task was canceled.
// The task deletes itself after its finished callback.
#include "interfaces/ITask.h"

#include <QMutex>
#include <QPointer>
#include <QRunnable>
#include <QVariant>

#include <functional>

class SimpleTask : public ITask, public QRunnable
{
    Q_OBJECT
public:
    using ValueSink = std::function<void(const QVariant &)>;
    using MessageSink = std::function<void(const QString &)>;
    using CanceledTest = std::function<bool()>;
    using Work = std::function<void(const ValueSink &, const MessageSink &, const CanceledTest &)>;
    using Notify = std::function<void()>;

    // Builds the task and starts it on the global pool; the pointer turns null once it is gone.
    static QPointer<SimpleTask> create(Work work, ValueSink valueCallback, MessageSink messageCallback,
                                       Notify startedCallback, Notify finishedCallback);
    ~SimpleTask() override;

    void cancel() override;
    bool isCanceled() const override;
    // Waits for the whole global pool to be idle, up to msecs; meant for destruction only.
    bool waitForFinished(int msecs) override;

    void run() override;

private:
    SimpleTask(Work work, ValueSink valueCallback, MessageSink messageCallback, Notify startedCallback,
               Notify finishedCallback);

    Q_INVOKABLE void returnValue(QVariant val);
    Q_INVOKABLE void returnMessage(QString msg);
    Q_INVOKABLE void started();
    Q_INVOKABLE void finished();

    const Work work;
    const ValueSink valueCallback;
    const MessageSink messageCallback;
    const Notify startedCallback;
    const Notify finishedCallback;
    mutable QMutex mutex;
    bool canceled = false;
};

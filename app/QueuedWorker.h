#pragma once
// One thread that runs the works of one worker strictly in submission order and posts each
// result as a ResultEvent to the object that asked for it.
#include <QBasicTimer>
#include <QEvent>
#include <QMutex>
#include <QObject>
#include <QThread>
#include <QVariant>

class QueuedWorker : public QObject
{
    Q_OBJECT
    struct Core;

public:
    class Work
    {
    public:
        Work() = default;
        // A copy is a new, uncanceled work for the same receiver and user value.
        Work(const Work &other)
            : receiver(other.receiver)
            , userValue(other.userValue)
        {}
        Work &operator=(const Work &) = delete;
        virtual ~Work() = default;

        QObject *receiver = nullptr;
        int userValue = 0;

    private:
        friend class QueuedWorker;
        friend struct Core;
        bool canceled = false; // guarded by the queue's mutex
    };

    class Worker
    {
    public:
        virtual ~Worker() = default;
        // Runs on the queue thread without any lock held; an invalid result posts nothing.
        virtual QVariant doWork(Work *work) = 0;
        // Runs on the queue thread after its loop ended.
        virtual void threadFinished() {}

        bool isCurrentCanceled() const;
        QObject *currentReceiver() const;
        // Schedules work to be submitted after timeout ms, replacing a pending timed work.
        // Safe from the queue thread even while the queue object is being destroyed.
        void submitLater(int timeout, Work *work);

    private:
        friend class QueuedWorker;
        Core *core = nullptr;
    };

    class ResultEvent : public QEvent
    {
    public:
        ResultEvent(const QVariant &result, int userValue);
        static QEvent::Type eventType();

        QVariant result;
        int userValue;
    };

    // Takes ownership of worker. The thread does not run until start().
    explicit QueuedWorker(Worker *worker, QObject *parent = nullptr);
    // Shuts down; when the thread is still busy after the shut-down time-out, the worker and
    // the thread are left alive on purpose and clean up after themselves when the work ends.
    ~QueuedWorker() override;

    void start(QThread::Priority priority = QThread::InheritPriority);
    bool isRunning() const;

    // Drops the timed work, cancels the running work, deletes every queued work; with quit
    // the thread also ends after the running work.
    void stop(bool quit);
    // Cancels the running, queued and timed works of receiver, or everything when it is null.
    // Never waits for a running work; no final result for receiver is posted after it returns.
    void cancelWorksOf(QObject *receiver);
    bool isCurrentCanceled() const;
    QObject *currentReceiver() const;

    // Same as setTimedWork, callable from any thread.
    void setTimedWorkQueued(int timeout, QueuedWorker::Work *work);

    // Time shutDown() waits for the thread; 60 s unless changed.
    void setShutDownTimeout(int msecs) { shutDownTimeout = msecs; }

public slots:
    void submitWork(QueuedWorker::Work *work);
    // stop(true) and wait for the thread; false when it did not end in time.
    bool shutDown();

protected:
    void timerEvent(QTimerEvent *event) override;

private:
    class Thread;

    Q_INVOKABLE void setTimedWork(int timeout, QueuedWorker::Work *work);
    Q_INVOKABLE void armTimer();
    // Replaces the timed work; without startTimer, armTimer starts the timer later.
    void storeTimedWork(int timeout, Work *work, bool startTimer);
    // Deletes the timed work, with a receiver only when it is that receiver's.
    void dropTimedWork(QObject *receiver = nullptr);

    Core *core;
    Thread *queueThread;
    int shutDownTimeout = 60000;

    QMutex timedMutex; // guards timer, timedWork, timedTimeout and armPending
    QBasicTimer timer;
    Work *timedWork = nullptr;
    int timedTimeout = 0;
    bool armPending = false;
};

Q_DECLARE_METATYPE(QueuedWorker::Work *)

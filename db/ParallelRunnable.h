#pragma once
// One runnable that works a batch of items on the thread pool: every run takes items until none
// is left and offers one more run to the pool each time, so a batch spreads over every free
// thread. The last run to end calls the owner's finish hook once. Reused for every batch.
#include <QMutex>
#include <QMutexLocker>
#include <QRunnable>
#include <QThreadPool>
#include <QVector>
#include <QWaitCondition>

template <class Owner, class Item>
class ParallelRunnable : public QRunnable
{
public:
    using WorkFn = void (Owner::*)(const Item &);
    using FinishFn = void (Owner::*)();

    ParallelRunnable(Owner *owner, WorkFn work, FinishFn finished)
        : owner(owner)
        , work(work)
        , finished(finished)
    {
        setAutoDelete(false);
    }

    void start(const QVector<Item> &batch)
    {
        {
            QMutexLocker lock(&mutex);
            stop = false;
            items = batch;
            current = 0;
            runCount = 2; // the batch itself and the run started here
        }
        pool->start(this);
    }

    void run() override
    {
        for (;;) {
            Item item;
            {
                QMutexLocker lock(&mutex);
                if (stop || current >= items.size())
                    break;
                item = items.at(current++);
                ++runCount; // counted before the pool may start it, so waiters never miss it
            }
            if (!pool->tryStart(this)) {
                QMutexLocker lock(&mutex);
                --runCount;
            }
            (owner->*work)(item);
        }
        bool last = false;
        {
            QMutexLocker lock(&mutex);
            last = runCount == 2;
            if (!last)
                --runCount;
        }
        if (!last)
            return;
        (owner->*finished)();
        QMutexLocker lock(&mutex);
        items.clear();
        runCount = 0;
        done.wakeAll();
    }

    // Runs finish their current item; decodes stop at their next progress question.
    void cancel()
    {
        QMutexLocker lock(&mutex);
        stop = true;
    }
    bool isStopped() const
    {
        QMutexLocker lock(&mutex);
        return stop;
    }
    void waitForDone()
    {
        QMutexLocker lock(&mutex);
        while (runCount > 0)
            done.wait(&mutex);
    }

private:
    Owner *const owner;
    const WorkFn work;
    const FinishFn finished;
    QVector<Item> items;
    int current = 0;
    bool stop = false;
    int runCount = 0; // 0 idle; else 1 plus the runs started or running
    QThreadPool *const pool = QThreadPool::globalInstance();
    mutable QMutex mutex;
    QWaitCondition done;
};

#include "app/SavingQueue.h"
#include "app/SimpleRunnable.h"
#include "tests/support/Gate.h"

#include <QMutex>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>
#include <QThreadPool>
#include <QtTest/QtTest>

#include <atomic>
#include <functional>
#include <thread>

namespace {

// Shared record of what the save bodies did, in the order they did it.
struct Journal
{
    QMutex mutex;
    QStringList events;
    std::atomic<int> active{0};
    std::atomic<int> mostActive{0};
    void add(const QString &event)
    {
        QMutexLocker lock(&mutex);
        events << event;
    }
    QStringList read()
    {
        QMutexLocker lock(&mutex);
        return events;
    }
};

class SaveWork : public SimpleRunnable
{
public:
    SaveWork(QString name, Journal &journal, std::function<void(SaveWork &)> body = {})
        : name(std::move(name))
        , journal(journal)
        , body(std::move(body))
    {}
    ~SaveWork() override { destroyedIn = QThread::currentThread(); }
    static inline QThread *destroyedIn = nullptr;
    const QString name;

protected:
    void execute(const Poster &) override
    {
        const int now = ++journal.active;
        int seen = journal.mostActive;
        while (now > seen && !journal.mostActive.compare_exchange_weak(seen, now)) {
        }
        journal.add(QStringLiteral("start ") + name);
        if (body)
            body(*this);
        journal.add(QStringLiteral("end ") + name);
        --journal.active;
    }

private:
    Journal &journal;
    std::function<void(SaveWork &)> body;
};

using TestSupport::Gate;

} // namespace

class TestSavingQueue : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        QThreadPool::globalInstance()->waitForDone();
        QThreadPool::globalInstance()->setMaxThreadCount(QThread::idealThreadCount());
    }

    void secondSaveOfAPathWaitsForTheFirst()
    {
        Journal journal;
        Gate gate;
        SavingQueue queue;
        QSignalSpy started(&queue, &SavingQueue::taskStarted);
        QSignalSpy finished(&queue, &SavingQueue::taskFinished);
        const QString path = QStringLiteral("/photos/a.jpg");

        auto *first = new SaveWork(QStringLiteral("1"), journal, [&gate](SaveWork &) { gate.pass(); });
        auto *second = new SaveWork(QStringLiteral("2"), journal);
        queue.add(first, path);
        gate.entered.acquire();
        queue.add(second, path);
        QCOMPARE(started.count(), 2);
        QVERIFY(first->isCanceled());
        QVERIFY(!second->isCanceled());
        QCOMPARE(queue.find(path).get(), static_cast<ITask *>(second));
        QCOMPARE(queue.paths(), QStringList({path, path}));
        QCOMPARE(queue.find(QStringLiteral("/photos/A.jpg")), nullptr);

        QTest::qWait(50);
        QCOMPARE(journal.read(), QStringList({"start 1"}));
        gate.go.release();

        QTRY_COMPARE(finished.count(), 2);
        QCOMPARE(journal.read(), QStringList({"start 1", "end 1", "start 2", "end 2"}));
        QCOMPARE(queue.find(path), nullptr);
        QVERIFY(queue.paths().isEmpty());
        QTest::qWait(20);
        QCOMPARE(finished.count(), 2);
    }

    void differentPathsRunTogether()
    {
        Journal journal;
        Gate gate;
        SavingQueue queue;
        QSignalSpy finished(&queue, &SavingQueue::taskFinished);
        queue.add(new SaveWork(QStringLiteral("a"), journal, [&gate](SaveWork &) { gate.pass(); }),
                  QStringLiteral("/a.png"));
        queue.add(new SaveWork(QStringLiteral("b"), journal, [&gate](SaveWork &) { gate.pass(); }),
                  QStringLiteral("/b.png"));
        // Both bodies are inside at once; neither waits for the other.
        gate.entered.acquire(2);
        QCOMPARE(journal.active.load(), 2);
        QVERIFY(!queue.find(QStringLiteral("/a.png"))->isCanceled());
        gate.go.release(2);
        QTRY_COMPARE(finished.count(), 2);
    }

    void tenChainedSavesFinishOnASmallPool()
    {
        // Each save hands part of its work to the pool and waits for it, as the resize and
        // encoder steps do. Saves that held pool threads while waiting for their predecessor
        // would leave that part no thread.
        QThreadPool *pool = QThreadPool::globalInstance();
        pool->setMaxThreadCount(2);
        Journal journal;
        SavingQueue queue;
        QSignalSpy finished(&queue, &SavingQueue::taskFinished);
        std::atomic<int> otherWork{0};
        for (int i = 0; i < 4; ++i)
            pool->start(QRunnable::create([&otherWork] {
                QThread::msleep(10);
                ++otherWork;
            }));

        const QString path = QStringLiteral("/photos/edited.jpg");
        QList<SaveWork *> saves;
        for (int i = 0; i < 10; ++i) {
            auto *save = new SaveWork(QString::number(i), journal, [pool](SaveWork &) {
                QSemaphore part;
                pool->start(QRunnable::create([&part] { part.release(); }));
                part.acquire();
            });
            saves << save;
            queue.add(save, path);
        }
        QCOMPARE(queue.find(path).get(), static_cast<ITask *>(saves.last()));
        for (int i = 0; i < 9; ++i)
            QVERIFY(saves[i]->isCanceled());
        QVERIFY(!saves.last()->isCanceled());

        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 10, 60000);
        QCOMPARE(journal.mostActive.load(), 1);
        QStringList expected;
        for (int i = 0; i < 10; ++i)
            expected << QStringLiteral("start %1").arg(i) << QStringLiteral("end %1").arg(i);
        QCOMPARE(journal.read(), expected);
        QCOMPARE(otherWork.load(), 4);
        QCOMPARE(queue.find(path), nullptr);
    }

    void timedWaitOnARunningSave()
    {
        Journal journal;
        Gate gate;
        SavingQueue queue;
        QSignalSpy finished(&queue, &SavingQueue::taskFinished);
        queue.add(new SaveWork(QStringLiteral("long"), journal, [&gate](SaveWork &) { gate.pass(); }),
                  QStringLiteral("/long.tif"));
        gate.entered.acquire();
        const std::shared_ptr<ITask> running = queue.find(QStringLiteral("/long.tif"));
        QVERIFY(!running->waitForFinished(1000));
        gate.go.release();
        QVERIFY(running->waitForFinished(-1));
        QVERIFY(running->waitForFinished(1000));
        QTRY_COMPARE(finished.count(), 1);
    }

    void lastReferenceOnAnotherThreadDeletesInOwnThread()
    {
        // The decoding thread may hold the last reference to a save that has left the queue.
        Journal journal;
        SavingQueue queue;
        QSignalSpy finished(&queue, &SavingQueue::taskFinished);
        auto *save = new SaveWork(QStringLiteral("x"), journal);
        QPointer<SimpleRunnable> alive(save);
        queue.add(save, QStringLiteral("/x.png"));
        std::shared_ptr<ITask> held = queue.find(QStringLiteral("/x.png"));
        QTRY_COMPARE(finished.count(), 1);
        QVERIFY(alive);
        SaveWork::destroyedIn = nullptr;
        std::thread other([held = std::move(held)]() mutable { held.reset(); });
        other.join();
        QTRY_VERIFY(!alive);
        QCOMPARE(SaveWork::destroyedIn, QThread::currentThread());
    }

    void queueDestroyedWhileSaving()
    {
        Journal journal;
        Gate gate;
        QPointer<SimpleRunnable> alive;
        {
            SavingQueue queue;
            auto *save = new SaveWork(QStringLiteral("y"), journal, [&gate](SaveWork &) { gate.pass(); });
            alive = save;
            queue.add(save, QStringLiteral("/y.png"));
            gate.entered.acquire();
        }
        QTest::qWait(20);
        QVERIFY(alive); // still running: not deleted under its body
        gate.go.release();
        QTRY_VERIFY(!alive);
        QCOMPARE(journal.read(), QStringList({"start y", "end y"}));
    }
};

QTEST_GUILESS_MAIN(TestSavingQueue)
#include "tst_savingqueue.moc"

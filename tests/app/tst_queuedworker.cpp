#include "app/QueuedWorker.h"
#include "tests/support/ResultReceiver.h"

#include <QAtomicInt>
#include <QHash>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QSet>
#include <QtTest/QtTest>

namespace {

// What happened to the works, shared by the test and the queue thread.
struct Journal
{
    QMutex mutex;
    QList<int> started;         // work ids in the order doWork began
    QHash<int, int> startStamp; // work id -> stamp when doWork began
    QSet<int> deleted;
    QAtomicInt stamp;
    int created = 0;

    int nextStamp() { return stamp.fetchAndAddOrdered(1); }
};

class TestWork : public QueuedWorker::Work
{
public:
    TestWork(Journal *journal, int id, QObject *receiver, QVariant result = QVariant())
        : journal(journal)
        , id(id)
        , result(result.isValid() ? result : QVariant(id))
    {
        this->receiver = receiver;
        userValue = id;
        QMutexLocker lock(&journal->mutex);
        ++journal->created;
    }
    ~TestWork() override
    {
        QMutexLocker lock(&journal->mutex);
        journal->deleted.insert(id);
    }

    Journal *journal;
    int id;
    QVariant result;
    QSemaphore *gate = nullptr;    // doWork waits here when set
    QSemaphore *entered = nullptr; // released when doWork begins
    int followUp = 0;              // a timed work with this id is scheduled from doWork
    bool returnInvalid = false;
};

class TestWorker : public QueuedWorker::Worker
{
public:
    TestWorker(Journal *journal, QAtomicInt *destroyed = nullptr)
        : journal(journal)
        , destroyed(destroyed)
    {}
    ~TestWorker() override
    {
        if (destroyed)
            destroyed->storeRelease(1);
    }

    QVariant doWork(QueuedWorker::Work *work) override
    {
        auto *w = static_cast<TestWork *>(work);
        {
            QMutexLocker lock(&journal->mutex);
            journal->started.append(w->id);
            journal->startStamp.insert(w->id, journal->nextStamp());
        }
        if (w->entered)
            w->entered->release();
        if (w->gate)
            w->gate->acquire();
        if (w->followUp)
            submitLater(1000, new TestWork(journal, w->followUp, w->receiver));
        ++runs; // touches the worker after the gate, to catch a worker freed too early
        return w->returnInvalid ? QVariant() : w->result;
    }
    void threadFinished() override { finished = true; }

    Journal *journal;
    QAtomicInt *destroyed;
    int runs = 0;
    bool finished = false;
};

// Keeps the user values alone too, and those that came after their works were canceled.
class Receiver : public TestSupport::ResultReceiver
{
public:
    QList<int> values;
    int fence = -1; // results of works up to this id must not arrive any more
    QList<int> lateResults;

protected:
    void received(int userValue) override
    {
        values.append(userValue);
        if (userValue <= fence)
            lateResults.append(userValue);
    }
};

} // namespace

class TestQueuedWorker : public QObject
{
    Q_OBJECT

private slots:
    void runsInSubmissionOrder();
    void cancelOfQueuedAndRunningWorks();
    void invalidResultPostsNothing();
    void timedWorkReplacesPending_data();
    void timedWorkReplacesPending();
    void cancelAllKeepsThreadRunning();
    void submitAfterShutDownDeletes();
    void idleShutDownIsQuiet();
    void timedOutShutDownKeepsBusyWorkerAlive();
    void stressSubmitAndCancel();
};

void TestQueuedWorker::runsInSubmissionOrder()
{
    Journal journal;
    Receiver receiver;
    {
        QueuedWorker queue(new TestWorker(&journal));
        queue.start();
        for (int id = 1; id <= 3; ++id)
            queue.submitWork(new TestWork(&journal, id, &receiver));
        QTRY_COMPARE(receiver.values.size(), 3);
    }
    QCOMPARE(journal.started, QList<int>({1, 2, 3}));
    QCOMPARE(receiver.values, QList<int>({1, 2, 3}));
    QCOMPARE(journal.deleted.size(), 3);
}

void TestQueuedWorker::cancelOfQueuedAndRunningWorks()
{
    Journal journal;
    Receiver canceled, other;
    QSemaphore gate, entered;
    {
        QueuedWorker queue(new TestWorker(&journal));
        queue.start();
        auto *running = new TestWork(&journal, 1, &canceled);
        running->gate = &gate;
        running->entered = &entered;
        queue.submitWork(running);
        queue.submitWork(new TestWork(&journal, 2, &canceled));
        queue.submitWork(new TestWork(&journal, 3, &other));
        QVERIFY(entered.tryAcquire(1, 10000));

        // Returns while work 1 is still blocked in doWork: no waiting for a running work.
        queue.cancelWorksOf(&canceled);
        QVERIFY(queue.isCurrentCanceled());
        QCOMPARE(queue.currentReceiver(), &canceled);
        gate.release();

        QTRY_COMPARE(other.values, QList<int>({3}));
        QTest::qWait(50);
    }
    QCOMPARE(journal.started, QList<int>({1, 3}));
    QVERIFY(canceled.values.isEmpty());
    QVERIFY(journal.deleted.contains(2));
}

void TestQueuedWorker::invalidResultPostsNothing()
{
    Journal journal;
    Receiver receiver;
    QueuedWorker queue(new TestWorker(&journal));
    queue.start();
    auto *silent = new TestWork(&journal, 1, &receiver);
    silent->returnInvalid = true;
    queue.submitWork(silent);
    queue.submitWork(new TestWork(&journal, 2, &receiver));
    QTRY_COMPARE(receiver.values, QList<int>({2}));
    QCOMPARE(journal.started, QList<int>({1, 2}));
}

void TestQueuedWorker::timedWorkReplacesPending_data()
{
    QTest::addColumn<bool>("fromQueueThread");
    QTest::newRow("from the GUI thread") << false;
    QTest::newRow("from the queue thread") << true;
}

void TestQueuedWorker::timedWorkReplacesPending()
{
    QFETCH(bool, fromQueueThread);
    Journal journal;
    Receiver receiver;
    QueuedWorker queue(new TestWorker(&journal));
    queue.start();

    auto schedule = [&](int id) {
        if (fromQueueThread) {
            auto *w = new TestWork(&journal, id * 10, &receiver);
            w->followUp = id;
            queue.submitWork(w);
        } else {
            queue.setTimedWorkQueued(1000, new TestWork(&journal, id, &receiver));
        }
    };
    schedule(1);
    QTest::qWait(500);
    schedule(2);

    QTRY_VERIFY_WITH_TIMEOUT(receiver.values.contains(2), 5000);
    QTest::qWait(1200);
    QVERIFY(!journal.started.contains(1));
    QVERIFY(journal.deleted.contains(1));
    QCOMPARE(journal.started.count(2), 1);
}

void TestQueuedWorker::cancelAllKeepsThreadRunning()
{
    Journal journal;
    Receiver a, b;
    QSemaphore gate, entered;
    QueuedWorker queue(new TestWorker(&journal));
    queue.start();
    auto *running = new TestWork(&journal, 1, &a);
    running->gate = &gate;
    running->entered = &entered;
    queue.submitWork(running);
    queue.submitWork(new TestWork(&journal, 2, &b));
    queue.setTimedWorkQueued(100, new TestWork(&journal, 3, &b));
    QVERIFY(entered.tryAcquire(1, 10000));

    queue.cancelWorksOf(nullptr);
    QVERIFY(queue.isCurrentCanceled());
    QVERIFY(journal.deleted.contains(2));
    QVERIFY(journal.deleted.contains(3));
    gate.release();

    queue.submitWork(new TestWork(&journal, 4, &b));
    QTRY_COMPARE(b.values, QList<int>({4}));
    QVERIFY(a.values.isEmpty());
    QCOMPARE(journal.started, QList<int>({1, 4}));
}

void TestQueuedWorker::submitAfterShutDownDeletes()
{
    Journal journal;
    Receiver receiver;
    auto *worker = new TestWorker(&journal);
    QueuedWorker queue(worker);
    queue.start();
    QVERIFY(queue.shutDown());
    QVERIFY(worker->finished);
    queue.submitWork(new TestWork(&journal, 1, &receiver));
    QVERIFY(journal.deleted.contains(1));
    QTest::qWait(20);
    QVERIFY(journal.started.isEmpty());
    QVERIFY(receiver.values.isEmpty());
}

static QStringList capturedMessages;
static void captureMessage(QtMsgType, const QMessageLogContext &, const QString &text)
{
    capturedMessages.append(text);
}

void TestQueuedWorker::idleShutDownIsQuiet()
{
    Journal journal;
    QueuedWorker queue(new TestWorker(&journal));
    queue.start();
    capturedMessages.clear();
    QtMessageHandler previous = qInstallMessageHandler(captureMessage);
    const bool ended = queue.shutDown();
    qInstallMessageHandler(previous);
    QVERIFY(ended);
    QVERIFY(!queue.isRunning());
    QVERIFY2(capturedMessages.isEmpty(), qPrintable(capturedMessages.join('\n')));
}

void TestQueuedWorker::timedOutShutDownKeepsBusyWorkerAlive()
{
    Journal journal;
    Receiver receiver;
    QAtomicInt workerDestroyed;
    QSemaphore gate, entered;
    auto *worker = new TestWorker(&journal, &workerDestroyed);
    auto *queue = new QueuedWorker(worker);
    queue->setShutDownTimeout(100);
    queue->start();
    auto *busy = new TestWork(&journal, 1, &receiver);
    busy->gate = &gate;
    busy->entered = &entered;
    busy->followUp = 2; // the busy work schedules a retry after the queue is gone
    queue->submitWork(busy);
    QVERIFY(entered.tryAcquire(1, 10000));

    QTest::ignoreMessage(QtDebugMsg, "QueuedWorker::shutDown timed out...");
    QTest::ignoreMessage(QtWarningMsg,
                         "QueuedWorker: thread still busy after shut-down; worker and thread left running");
    delete queue;
    QVERIFY(!workerDestroyed.loadAcquire());

    gate.release(); // the work goes on with its worker, which must still exist
    QTRY_VERIFY(workerDestroyed.loadAcquire());
    QTest::qWait(50); // lets the finished thread object delete itself
    QVERIFY(journal.deleted.contains(1));
    QVERIFY(journal.deleted.contains(2));
    QVERIFY(receiver.values.isEmpty());
}

void TestQueuedWorker::stressSubmitAndCancel()
{
    constexpr int receiverCount = 4;
    constexpr int cycles = 4000;
    Journal journal;
    Receiver receivers[receiverCount];
    QHash<int, int> receiverOfWork;
    struct Cancel
    {
        int receiver;
        int fence;
        int stamp;
    };
    QList<Cancel> cancels;
    QRandomGenerator rng(20261227);
    int nextId = 1;
    int lastIdOf[receiverCount] = {};

    auto *queue = new QueuedWorker(new TestWorker(&journal));
    queue->start();
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const int burst = 1 + rng.bounded(3);
        for (int k = 0; k < burst; ++k) {
            const int r = rng.bounded(receiverCount);
            const int id = nextId++;
            receiverOfWork.insert(id, r);
            lastIdOf[r] = id;
            queue->submitWork(new TestWork(&journal, id, &receivers[r]));
        }
        if (rng.bounded(3) == 0) {
            const int r = rng.bounded(receiverCount);
            queue->cancelWorksOf(&receivers[r]);
            const int stamp = journal.nextStamp();
            // Results posted before the cancel may still arrive; nothing posted after it.
            QCoreApplication::sendPostedEvents(&receivers[r], QueuedWorker::ResultEvent::eventType());
            receivers[r].fence = lastIdOf[r];
            cancels.append({r, lastIdOf[r], stamp});
        }
        if (cycle % 50 == 0)
            QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(([&] {
                                 QMutexLocker lock(&journal.mutex);
                                 return journal.deleted.size() == journal.created;
                             }()),
                             60000);
    delete queue;
    QCoreApplication::sendPostedEvents();

    // FIFO: works began in submission order, and each receiver got its results in order.
    for (int i = 1; i < journal.started.size(); ++i)
        QVERIFY(journal.started.at(i - 1) < journal.started.at(i));
    for (const Receiver &r : receivers) {
        QVERIFY2(r.lateResults.isEmpty(), "a result of a canceled work arrived after cancelWorksOf");
        for (int i = 1; i < r.values.size(); ++i)
            QVERIFY(r.values.at(i - 1) < r.values.at(i));
    }
    // A canceled work may finish only when it was the running one: at most one per cancel.
    for (const Cancel &c : qAsConst(cancels)) {
        int startedLater = 0;
        for (auto it = journal.startStamp.cbegin(); it != journal.startStamp.cend(); ++it) {
            if (it.key() <= c.fence && receiverOfWork.value(it.key()) == c.receiver && it.value() > c.stamp)
                ++startedLater;
        }
        QVERIFY2(startedLater <= 1, "a canceled queued work ran");
    }
    QVERIFY(journal.started.size() < journal.created); // cancels did drop works
}

QTEST_GUILESS_MAIN(TestQueuedWorker)
#include "tst_queuedworker.moc"

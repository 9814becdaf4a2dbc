// The crop editor's background thread: a newer work cancels the pending one, canceling drops
// late values, stopping with a pending work, a work blocked past the wait, and values whose
// work is gone.
#include "crop/CropHelperWorker.h"

#include <QPointer>
#include <QSemaphore>
#include <QtTest/QtTest>

#include <functional>
#include <memory>

namespace {

constexpr int Patience = 10000;

// Records what reached the GUI thread.
struct Outcome
{
    QVariantList values;
    int finished = 0;
    Fn<void(const QVariant &)> handler = Fn<void(const QVariant &)>::bind<&Outcome::take>(this);
    void take(const QVariant &v) { values << v; }
};

// A work that optionally waits for a gate, then posts value and may keep its sink for later.
class TestWork : public CropHelperWorker::Work
{
public:
    TestWork(Outcome *outcome, int value, QSemaphore *gate = nullptr, QSemaphore *started = nullptr)
        : outcome(outcome)
        , value(value)
        , gate(gate)
        , started(started)
    {}
    void run(const CropHelperWorker::Sink &sink) override
    {
        if (started)
            started->release();
        if (gate)
            gate->acquire();
        sink(value, outcome->handler);
        if (keep)
            *keep = sink;
    }
    void finished() override { ++outcome->finished; }

    Outcome *outcome;
    int value;
    QSemaphore *gate;
    QSemaphore *started;
    CropHelperWorker::Sink *keep = nullptr;
};

} // namespace

class TestCropHelperWorker : public QObject
{
    Q_OBJECT

private slots:
    void aWorkRunsOnceAndDelivers();
    void postCancelsThePendingWork();
    void cancelCurrentDropsTheValues();
    void stopWithAPendingWork();
    void aWorkBlockedPastTheWaitIsDeletedAfterItsThread();
    void valuesOfAGoneWorkAreDropped();
};

void TestCropHelperWorker::aWorkRunsOnceAndDelivers()
{
    Outcome outcome;
    QPointer<CropHelperWorker> worker = new CropHelperWorker;
    worker->start();
    worker->post(new TestWork(&outcome, 7));
    QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, Patience);
    QCOMPARE(outcome.values, QVariantList{7});
    QTest::qWait(50); // the loop must not run it again
    QCOMPARE(outcome.finished, 1);
    QVERIFY(worker->shutDown(Patience));
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), Patience);
}

void TestCropHelperWorker::postCancelsThePendingWork()
{
    Outcome outcome;
    QSemaphore gate, started;
    auto *worker = new CropHelperWorker;
    worker->start();
    worker->post(new TestWork(&outcome, 1, &gate, &started));
    QVERIFY(started.tryAcquire(1, Patience));
    worker->post(new TestWork(&outcome, 2)); // the running first one is still pending: canceled
    worker->post(new TestWork(&outcome, 3)); // the second never ran: canceled, never runs
    gate.release();
    QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, Patience);
    QCOMPARE(outcome.values, QVariantList{3});
    QVERIFY(worker->shutDown(Patience));
}

void TestCropHelperWorker::cancelCurrentDropsTheValues()
{
    Outcome outcome;
    QSemaphore gate, started;
    auto *worker = new CropHelperWorker;
    worker->start();
    worker->post(new TestWork(&outcome, 1, &gate, &started));
    QVERIFY(started.tryAcquire(1, Patience));
    worker->cancelCurrent();
    gate.release();
    QTest::qWait(100);
    QVERIFY(outcome.values.isEmpty());
    QCOMPARE(outcome.finished, 0);
    // The worker goes on with the next work.
    worker->post(new TestWork(&outcome, 2));
    QTRY_COMPARE_WITH_TIMEOUT(outcome.values, QVariantList{2}, Patience);
    QVERIFY(worker->shutDown(Patience));
}

void TestCropHelperWorker::stopWithAPendingWork()
{
    Outcome outcome;
    QSemaphore gate, started;
    QPointer<CropHelperWorker> worker = new CropHelperWorker;
    worker->start();
    worker->post(new TestWork(&outcome, 1, &gate, &started));
    QVERIFY(started.tryAcquire(1, Patience));
    worker->post(new TestWork(&outcome, 2));
    gate.release();
    QVERIFY(worker->shutDown(Patience));
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), Patience);
    QVERIFY(outcome.values.isEmpty());
    QCOMPARE(outcome.finished, 0);
}

void TestCropHelperWorker::aWorkBlockedPastTheWaitIsDeletedAfterItsThread()
{
    Outcome outcome;
    QSemaphore gate, started;
    QPointer<CropHelperWorker> worker = new CropHelperWorker;
    worker->start();
    worker->post(new TestWork(&outcome, 1, &gate, &started));
    QVERIFY(started.tryAcquire(1, Patience));
    QVERIFY(!worker->shutDown(50));
    QTest::qWait(50);
    QVERIFY2(worker, "deleted while its thread still ran");
    gate.release();
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), Patience);
    QVERIFY(outcome.values.isEmpty());
}

void TestCropHelperWorker::valuesOfAGoneWorkAreDropped()
{
    Outcome outcome;
    CropHelperWorker::Sink kept;
    auto *worker = new CropHelperWorker;
    worker->start();
    auto *work = new TestWork(&outcome, 1);
    work->keep = &kept;
    worker->post(work);
    QTRY_COMPARE_WITH_TIMEOUT(outcome.finished, 1, Patience);
    QCOMPARE(outcome.values, QVariantList{1});
    // The work has left the slot and its last reference went with finishWork.
    kept(QVariant(99), outcome.handler);
    QTest::qWait(50);
    QCOMPARE(outcome.values, QVariantList{1});
    QVERIFY(worker->shutDown(Patience));
}

QTEST_GUILESS_MAIN(TestCropHelperWorker)
#include "tst_crophelperworker.moc"

#include "app/SimpleRunnable.h"
#include "app/SimpleTask.h"
#include "app/Sys.h"
#include "app/TaskRunnable.h"
#include "tests/support/Gate.h"

#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <QtTest/QtTest>

#include <algorithm>
#include <atomic>
#include <functional>

namespace {

using TestSupport::Gate;

class ProbeTask : public TaskRunnable
{
public:
    ProbeTask(std::function<void(ProbeTask &)> body, ResultFunc result, ErrorFunc error = {})
        : TaskRunnable(std::move(result), std::move(error))
        , body(std::move(body))
    {}
    ~ProbeTask() override { destroyedIn = QThread::currentThread(); }
    using TaskRunnable::postError;
    using TaskRunnable::postResult;
    std::atomic<int> runs{0};
    static inline QThread *destroyedIn = nullptr;

protected:
    void execute() override
    {
        ++runs;
        body(*this);
    }

private:
    std::function<void(ProbeTask &)> body;
};

class ProbeRunnable : public SimpleRunnable
{
public:
    explicit ProbeRunnable(std::function<void(const Poster &)> body)
        : body(std::move(body))
    {}
    QStringList log; // written in the owner's thread only
    QThread *startedHookThread = nullptr;
    QThread *finishedHookThread = nullptr;

protected:
    void execute(const Poster &poster) override { body(poster); }
    void startedHook() override
    {
        log << QStringLiteral("started");
        startedHookThread = QThread::currentThread();
    }
    void finishedHook() override
    {
        log << QStringLiteral("finished");
        finishedHookThread = QThread::currentThread();
    }

private:
    std::function<void(const Poster &)> body;
};

struct IntSink
{
    QList<int> values;
    void add(int v) { values << v; }
};

} // namespace

class TestTasks : public QObject
{
    Q_OBJECT
private slots:
    void taskRunnableDelivers_data()
    {
        QTest::addColumn<bool>("asError");
        QTest::newRow("result") << false;
        QTest::newRow("error") << true;
    }

    void taskRunnableDelivers()
    {
        QFETCH(bool, asError);
        QVariant result;
        QString error;
        QThread *deliveredIn = nullptr;
        auto task = TaskRunnable::makeShared(new ProbeTask(
            [asError](ProbeTask &t) {
                if (asError)
                    t.postError(QStringLiteral("broken"));
                else
                    t.postResult(42);
            },
            [&](const QVariant &r) { result = r, deliveredIn = QThread::currentThread(); },
            [&](const QString &e) { error = e, deliveredIn = QThread::currentThread(); }));
        task->start();
        QTRY_VERIFY(deliveredIn != nullptr);
        QCOMPARE(deliveredIn, QThread::currentThread());
        QCOMPARE(result, asError ? QVariant() : QVariant(42));
        QCOMPARE(error, asError ? QStringLiteral("broken") : QString());
    }

    void taskRunnableCanceledWhileRunningDropsResult()
    {
        Gate gate;
        int results = 0;
        auto task = TaskRunnable::makeShared(new ProbeTask(
            [&gate](ProbeTask &t) {
                gate.pass();
                t.postResult(1);
            },
            [&results](const QVariant &) { ++results; }));
        task->start();
        gate.entered.acquire();
        task->cancel();
        gate.go.release();
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
        QCOMPARE(results, 0);
        QVERIFY(task->isCanceled());
    }

    void taskRunnableDeletionWaitsForTheRun()
    {
        Gate gate;
        bool delivered = false;
        ProbeTask::destroyedIn = nullptr;
        auto task = TaskRunnable::makeShared(new ProbeTask(
            [&gate](ProbeTask &t) {
                t.postResult(1); // delivered while the body still runs
                gate.pass();
                t.postResult(2); // touches the task after its owner let go
            },
            [&delivered](const QVariant &) { delivered = true; }));
        QPointer<TaskRunnable> alive(task.data());
        task->start();
        gate.entered.acquire();
        QTRY_VERIFY(delivered);
        task.reset();
        QTest::qWait(20); // runs deferred deletions
        QVERIFY(alive);
        gate.go.release();
        QTRY_VERIFY(!alive);
        QCOMPARE(ProbeTask::destroyedIn, QThread::currentThread());
    }

    void taskRunnableIdleReleaseDeletes()
    {
        auto task = TaskRunnable::makeShared(new ProbeTask([](ProbeTask &) {}, {}));
        QPointer<TaskRunnable> alive(task.data());
        task.reset();
        QTRY_VERIFY(!alive);
    }

    void taskRunnableDoubleStartRunsOnce()
    {
        Gate gate;
        auto task = TaskRunnable::makeShared(new ProbeTask([&gate](ProbeTask &) { gate.pass(); }, {}));
        auto *probe = static_cast<ProbeTask *>(task.data());
        task->start();
        task->start();
        gate.entered.acquire();
        task->start();
        gate.go.release();
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(probe->runs.load(), 1);
        QVERIFY(!gate.entered.tryAcquire());

        // A finished task can run again.
        task->start();
        gate.entered.acquire();
        gate.go.release();
        QThreadPool::globalInstance()->waitForDone();
        QCOMPARE(probe->runs.load(), 2);
    }

    void taskRunnableDefaultWait()
    {
        auto task = TaskRunnable::makeShared(new ProbeTask([](ProbeTask &) {}, {}));
        QTest::ignoreMessage(QtDebugMsg, "waitForFinished unimplemented!");
        QVERIFY(task->waitForFinished(5000));
    }

    void simpleTaskDeliversInOrder()
    {
        QStringList log;
        QList<QThread *> threads;
        auto record = [&](const QString &entry) {
            log << entry;
            threads << QThread::currentThread();
        };
        QThread *workThread = nullptr;
        QPointer<SimpleTask> task = SimpleTask::create(
            [&workThread](const SimpleTask::ValueSink &value, const SimpleTask::MessageSink &message,
                          const SimpleTask::CanceledTest &canceled) {
                workThread = QThread::currentThread();
                if (!canceled()) {
                    value(7);
                    message(QStringLiteral("half"));
                }
            },
            [&](const QVariant &v) { record(QStringLiteral("value %1").arg(v.toInt())); },
            [&](const QString &m) { record(QStringLiteral("message ") + m); },
            [&] { record(QStringLiteral("started")); }, [&] { record(QStringLiteral("finished")); });
        QVERIFY(task);
        QTRY_VERIFY(!task);
        QCOMPARE(log, QStringList({"started", "value 7", "message half", "finished"}));
        for (QThread *thread : threads)
            QCOMPARE(thread, QThread::currentThread());
        QVERIFY(workThread != QThread::currentThread());
    }

    void simpleTaskCanceledDropsEverythingAndIsDeleted()
    {
        Gate gate;
        QStringList log;
        QPointer<SimpleTask> task = SimpleTask::create(
            [&gate](const SimpleTask::ValueSink &value, const SimpleTask::MessageSink &message,
                    const SimpleTask::CanceledTest &) {
                gate.pass();
                value(1);
                message(QStringLiteral("late"));
            },
            [&](const QVariant &) { log << QStringLiteral("value"); },
            [&](const QString &) { log << QStringLiteral("message"); }, {},
            [&] { log << QStringLiteral("finished"); });
        gate.entered.acquire();
        task->cancel();
        gate.go.release();
        QTRY_VERIFY(!task);
        QCOMPARE(log, QStringList());
    }

    void runHereInGuiThreadIsSynchronous()
    {
        IntSink sink;
        const auto typed = Fn<void(int)>::bind<&IntSink::add>(&sink);
        const FnVariant handler = variantAdapter(&typed);
        QThread *bodyThread = nullptr;
        auto task = SimpleRunnable::makeShared<ProbeRunnable>([&](const SimpleRunnable::Poster &post) {
            bodyThread = QThread::currentThread();
            post(5, handler);
        });
        int finishedSignals = 0;
        connect(task.get(), &SimpleRunnable::finished, this, [&] { ++finishedSignals; });
        SimpleRunnable::runHere(task);
        QCOMPARE(task->log, QStringList({"started", "finished"}));
        QCOMPARE(sink.values, QList<int>({5}));
        QCOMPARE(finishedSignals, 1);
        QCOMPARE(bodyThread, QThread::currentThread());
        QVERIFY(task->isStarted());
        QVERIFY(task->isFinished());
        QVERIFY(task->waitForFinished(0));
    }

    void runHereOnPoolThreadDeliversLater()
    {
        auto task = SimpleRunnable::makeShared<ProbeRunnable>([](const SimpleRunnable::Poster &) {});
        QSemaphore ran;
        QThreadPool::globalInstance()->start(QRunnable::create([task, &ran] {
            SimpleRunnable::runHere(task);
            ran.release();
        }));
        ran.acquire();
        QVERIFY(task->isFinished());
        QCOMPARE(task->log, QStringList());
        QTRY_COMPARE(task->log, QStringList({"started", "finished"}));
        QCOMPARE(task->startedHookThread, QThread::currentThread());
        QCOMPARE(task->finishedHookThread, QThread::currentThread());
        QThreadPool::globalInstance()->waitForDone();
    }

    void timedWaits()
    {
        Gate gate;
        auto task = SimpleRunnable::makeShared<ProbeRunnable>(
            [&gate](const SimpleRunnable::Poster &) { gate.pass(); });
        QVERIFY(!task->isStarted());
        SimpleRunnable::start(task);
        QVERIFY(task->isStarted());
        gate.entered.acquire();
        QVERIFY(!task->waitForFinished(100));
        QVERIFY(!task->isFinished());
        gate.go.release();
        QVERIFY(task->waitForFinished(-1));
        QVERIFY(task->waitForFinished(1000));
        QVERIFY(task->isFinished());
        QTRY_COMPARE(task->log, QStringList({"started", "finished"}));
    }

    void valuesAfterCancelAreDropped()
    {
        Gate gate;
        IntSink sink;
        const auto typed = Fn<void(int)>::bind<&IntSink::add>(&sink);
        const FnVariant handler = variantAdapter(&typed);
        auto task = SimpleRunnable::makeShared<ProbeRunnable>([&](const SimpleRunnable::Poster &post) {
            post(1, handler); // queued before the cancel, dropped on arrival
            gate.pass();
            post(2, handler); // dropped at once
        });
        SimpleRunnable::start(task);
        gate.entered.acquire();
        task->cancel();
        gate.go.release();
        QVERIFY(task->waitForFinished(-1));
        QTRY_COMPARE(task->log, QStringList({"started", "finished"}));
        QCOMPARE(sink.values, QList<int>());
    }

    void valuesForAReleasedTaskAreDropped()
    {
        // The typed callback dies with its owner; a value still queued must not reach it.
        Gate gate;
        auto *sink = new IntSink;
        auto *typed = new Fn<void(int)>(Fn<void(int)>::bind<&IntSink::add>(sink));
        const FnVariant handler = variantAdapter(typed);
        auto *raw = new ProbeRunnable([&gate, handler](const SimpleRunnable::Poster &post) {
            post(1, handler);
            gate.pass();
        });
        QPointer<SimpleRunnable> alive(raw);
        std::shared_ptr<SimpleRunnable> task = SimpleRunnable::startShared(raw);
        gate.entered.acquire();
        task.reset();
        delete typed;
        delete sink;
        gate.go.release();
        QTRY_VERIFY(!alive); // ASan reports any call through the freed callback
    }

    void guardedTaskDeletesItselfAfterFinished()
    {
        auto *raw = new ProbeRunnable([](const SimpleRunnable::Poster &) {});
        int finishedSignals = 0;
        connect(raw, &SimpleRunnable::finished, this, [&] { ++finishedSignals; });
        QPointer<SimpleRunnable> task = SimpleRunnable::startGuarded(raw);
        QVERIFY(task);
        QTRY_VERIFY(!task);
        QCOMPARE(finishedSignals, 1);
    }

    void sharedReleaseWhileRunningDefersDeletion()
    {
        Gate gate;
        auto *raw = new ProbeRunnable([&gate](const SimpleRunnable::Poster &) { gate.pass(); });
        QPointer<SimpleRunnable> alive(raw);
        std::shared_ptr<SimpleRunnable> task = SimpleRunnable::startShared(raw);
        gate.entered.acquire();
        task.reset();
        QTest::qWait(20);
        QVERIFY(alive);
        gate.go.release();
        QTRY_VERIFY(!alive);
    }

    void manyReleasesAtRandomPoints()
    {
        // Owners let go before, during and after the runs; every task is deleted once, in the
        // owner's thread, and no value reaches a handler after its task was let go.
        IntSink sink;
        const auto typed = Fn<void(int)>::bind<&IntSink::add>(&sink);
        const FnVariant handler = variantAdapter(&typed);
        QList<QPointer<SimpleRunnable>> all;
        std::vector<std::shared_ptr<SimpleRunnable>> held;
        for (int i = 0; i < 300; ++i) {
            auto *raw = new ProbeRunnable([handler, i](const SimpleRunnable::Poster &post) {
                for (int k = 0; k < 3; ++k)
                    post(i, handler);
            });
            all << raw;
            auto shared = SimpleRunnable::startShared(raw);
            if (i % 3 == 0)
                continue; // released at once
            if (i % 3 == 1)
                raw->cancel();
            held.push_back(std::move(shared));
            if (i % 7 == 0)
                QCoreApplication::processEvents();
            if (i % 5 == 0)
                held.erase(held.begin());
        }
        QVERIFY(SimpleRunnable::waitForPool(60000));
        QCoreApplication::processEvents();
        QVERIFY(!sink.values.isEmpty());
        held.clear();
        QTRY_VERIFY(std::all_of(all.begin(), all.end(), [](const auto &p) { return p.isNull(); }));
        for (int value : sink.values)
            QVERIFY2(value % 3 == 2, qPrintable(QString::number(value)));
    }

    void noVistaHere() { QVERIFY(!Sys::isVistaOrLater()); }
};

QTEST_GUILESS_MAIN(TestTasks)
#include "tst_tasks.moc"

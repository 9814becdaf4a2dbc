// The reply task against the fake web server: retries, cancel, restart and overlapping replies.
#include "interfaces/AccessManager.h"
#include "interfaces/ReplyTask.h"
#include "tests/support/FakeWebServer.h"

#include <QNetworkRequest>
#include <QtTest/QtTest>

using TestSupport::FakeAnswer;
using TestSupport::FakeWebServer;

// Retries every failure; "done" when the server answers 200.
class RetryingTask : public Network::ReplyTask
{
public:
    RetryingTask(QNetworkAccessManager *manager, const QUrl &url,
                 std::function<void(const QString &)> onError)
        : Network::ReplyTask(std::move(onError))
        , manager(manager)
        , url(url)
    {}

    bool rearm = true;  // arm again on every failure, not only on the first
    int madeLimit = -1; // createReply fails after this many replies (-1: never)
    int submissions = 0;
    QStringList handled; // bodies of the replies handed to handleReply
    QList<QPointer<QNetworkReply>> made;

    int interval() const { return retryInterval; }
    void setInterval(int ms) { retryInterval = ms; }
    bool retrying() const { return retryTimer.isActive(); }

protected:
    QNetworkReply *createReply() override
    {
        ++submissions;
        if (madeLimit >= 0 && made.size() >= madeLimit)
            return nullptr;
        QNetworkReply *next = manager->get(QNetworkRequest(url));
        made << next;
        return next;
    }
    void handleReply() override
    {
        reply->deleteLater();
        handled << QString::fromLatin1(reply->readAll());
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            retryTimer.stop();
            return;
        }
        if (rearm || !retryTimer.isActive())
            armRetry();
    }

private:
    QNetworkAccessManager *manager;
    QUrl url;
};

class TestReplyTask : public QObject
{
    Q_OBJECT

    QStringList errors;
    std::function<void(const QString &)> collect()
    {
        return [this](const QString &message) { errors << message; };
    }

private slots:
    void initTestCase() { qputenv("LUMO_RETRY_INTERVAL_MS", "20"); }
    void init() { errors.clear(); }

    void readsTheIntervalOnce()
    {
        Network::AccessManager manager;
        RetryingTask task(&manager, QUrl(), {});
        QCOMPARE(task.interval(), 20);
    }

    void retries_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<bool>("rearm");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("submissions");
        QTest::addColumn<QStringList>("expectedErrors");
        const QStringList timedOut{QStringLiteral("Request timed out")};
        QTest::newRow("always failing, armed once: ten resubmissions, then a time-out")
            << QList<int>{500} << false << 20 << 11 << timedOut;
        QTest::newRow("always failing, re-armed on every failure: the count is kept")
            << QList<int>{500} << true << 20 << 11 << timedOut;
        // A longer interval, so that every reply is back before the next tick.
        QTest::newRow("success on the third request stops the retries")
            << QList<int>{500, 503, 200} << true << 150 << 3 << QStringList();
        QTest::newRow("success on the first request never retries")
            << QList<int>{200} << true << 150 << 1 << QStringList();
    }
    void retries()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(bool, rearm);
        QFETCH(int, interval);
        QFETCH(int, submissions);
        QFETCH(QStringList, expectedErrors);
        FakeWebServer server;
        QList<FakeAnswer> answers;
        for (int status : statuses)
            answers << (status == 200 ? FakeAnswer::ok("done") : FakeAnswer::error(status, "Failing"));
        server.script(QStringLiteral("/r"), answers);
        Network::AccessManager manager;
        RetryingTask task(&manager, server.url(QStringLiteral("/r")), collect());
        task.rearm = rearm;
        task.setInterval(interval);
        task.start();
        QTRY_VERIFY_WITH_TIMEOUT(task.submissions == submissions && !task.retrying() &&
                                     !task.handled.isEmpty(),
                                 15 * interval + 5000);
        QTest::qWait(3 * interval);
        QCOMPARE(task.submissions, submissions);
        QCOMPARE(errors, expectedErrors);
        if (expectedErrors.isEmpty())
            QCOMPARE(task.handled.last(), QStringLiteral("done"));
    }

    void emptyErrorCallbackStaysSilent()
    {
        FakeWebServer server;
        server.script(QStringLiteral("/r"), {FakeAnswer::error(500, "Failing")});
        Network::AccessManager manager;
        RetryingTask task(&manager, server.url(QStringLiteral("/r")), {});
        task.start();
        QTRY_VERIFY(task.submissions == 11 && !task.retrying());
        QTest::qWait(3 * task.interval());
        QCOMPARE(task.submissions, 11);
    }

    void cancelBeforeTheReplyReportsNothing()
    {
        FakeWebServer server;
        FakeAnswer slow = FakeAnswer::ok("late");
        slow.delayMs = 200;
        server.script(QStringLiteral("/r"), {slow});
        Network::AccessManager manager;
        RetryingTask task(&manager, server.url(QStringLiteral("/r")), collect());
        task.start();
        QTRY_COMPARE(server.requests().size(), 1);
        task.cancel();
        QVERIFY(task.isCanceled());
        QTRY_VERIFY(task.made.value(0).isNull());
        QTest::qWait(300);
        QVERIFY(task.handled.isEmpty());
        QVERIFY(errors.isEmpty());
    }

    void startOnARunningTaskHandlesOnlyTheNewReply()
    {
        FakeWebServer server;
        FakeAnswer first = FakeAnswer::ok("first");
        first.delayMs = 150;
        server.script(QStringLiteral("/r"), {first, FakeAnswer::ok("second")});
        Network::AccessManager manager;
        RetryingTask task(&manager, server.url(QStringLiteral("/r")), collect());
        task.start();
        QTRY_COMPARE(server.requests().size(), 1);
        task.start();
        QTRY_COMPARE(task.handled, QStringList{QStringLiteral("second")});
        QTest::qWait(300);
        QCOMPARE(task.handled, QStringList{QStringLiteral("second")});
        QVERIFY(task.made.value(0).isNull());
        QVERIFY(errors.isEmpty());
    }

    void replySlowerThanTheIntervalReportsOnce()
    {
        FakeWebServer server;
        FakeAnswer slow = FakeAnswer::ok("slow");
        slow.delayMs = 100; // five retry ticks
        server.script(QStringLiteral("/r"), {FakeAnswer::error(500, "Failing"), slow});
        Network::AccessManager manager;
        RetryingTask task(&manager, server.url(QStringLiteral("/r")), collect());
        task.start();
        QTRY_COMPARE(errors.size() + task.handled.filter(QStringLiteral("slow")).size(), 1);
        QTest::qWait(300);
        QCOMPARE(errors.size() + task.handled.filter(QStringLiteral("slow")).size(), 1);
        // Every resubmission replaced a reply that was still waiting: only the first failure
        // was ever handed over.
        QCOMPARE(task.handled.size(), 1);
        QCOMPARE(errors, QStringList{QStringLiteral("Request timed out")});
        QCOMPARE(task.submissions, 11);
    }

    void replyThatCannotBeMadeEndsTheRetries()
    {
        FakeWebServer server;
        server.script(QStringLiteral("/r"), {FakeAnswer::error(500, "Failing")});
        Network::AccessManager manager;
        RetryingTask task(&manager, server.url(QStringLiteral("/r")), collect());
        task.madeLimit = 1;
        task.start();
        QTRY_COMPARE(task.submissions, 2);
        QVERIFY(!task.retrying());
        QTest::qWait(5 * task.interval());
        QCOMPARE(task.submissions, 2);
        QVERIFY(errors.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestReplyTask)
#include "tst_replytask.moc"

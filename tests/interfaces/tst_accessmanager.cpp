// The one gate of every request: https, http to this machine and data: pass; nothing else
// gets a connection, and redirects are not followed.
#include "interfaces/AccessManager.h"
#include "tests/support/FakeWebServer.h"

#include <QNetworkReply>
#include <QtTest/QtTest>

using TestSupport::FakeAnswer;
using TestSupport::FakeWebServer;

class TestAccessManager : public QObject
{
    Q_OBJECT

    static QNetworkReply *finished(QNetworkReply *reply)
    {
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(10000);
        return reply;
    }

private slots:
    void initTestCase() { FakeWebServer::trustTestCa(); }

    void refused_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::newRow("a local file") << QUrl(QStringLiteral("file:///etc/passwd"));
        QTest::newRow("ftp, even to this machine") << QUrl(QStringLiteral("ftp://127.0.0.1/x"));
        QTest::newRow("plain http to another host") << QUrl(QStringLiteral("http://x.invalid/"));
        QTest::newRow("plain http to a host that only looks local")
            << QUrl(QStringLiteral("http://127.0.0.1.invalid/"));
        QTest::newRow("a scheme nobody knows") << QUrl(QStringLiteral("qrc:/icon.png"));
    }
    void refused()
    {
        QFETCH(QUrl, url);
        FakeWebServer server;
        const int before = FakeWebServer::proxyConnections();
        Network::AccessManager manager;
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QSignalSpy errors(reply, &QNetworkReply::errorOccurred);
        finished(reply);
        QCOMPARE(reply->error(), QNetworkReply::ProtocolUnknownError);
        QCOMPARE(errors.size(), 1);
        QVERIFY(reply->readAll().isEmpty());
        QTest::qWait(50);
        QCOMPARE(FakeWebServer::proxyConnections(), before);
        QVERIFY(server.requests().isEmpty());
        delete reply;
    }

    void allowed_data()
    {
        QTest::addColumn<int>("certificate");
        QTest::addColumn<QString>("host");
        QTest::newRow("http to 127.0.0.1") << int(FakeWebServer::Plain) << "127.0.0.1";
        QTest::newRow("http to localhost") << int(FakeWebServer::Plain) << "localhost";
        QTest::newRow("https to the fake") << int(FakeWebServer::TrustedCa) << "127.0.0.1";
    }
    void allowed()
    {
        QFETCH(int, certificate);
        QFETCH(QString, host);
        FakeWebServer server{FakeWebServer::Certificate(certificate)};
        server.script(QStringLiteral("/ok"), {FakeAnswer::ok("fine", "text/plain")});
        Network::AccessManager manager;
        QUrl url = server.url(QStringLiteral("/ok"));
        url.setHost(host);
        QScopedPointer<QNetworkReply> reply(finished(manager.get(QNetworkRequest(url))));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("fine"));
        QCOMPARE(server.requestCount(QStringLiteral("/ok")), 1);
    }

    void dataAddressesAreRead()
    {
        Network::AccessManager manager;
        QScopedPointer<QNetworkReply> reply(
            finished(manager.get(QNetworkRequest(QUrl(QStringLiteral("data:text/plain,hello"))))));
        QCOMPARE(reply->error(), QNetworkReply::NoError);
        QCOMPARE(reply->readAll(), QByteArray("hello"));
    }

    void redirectsAreNotFollowed()
    {
        FakeWebServer server;
        FakeAnswer moved = FakeAnswer::error(302, "Found");
        moved.headers << qMakePair(QByteArray("Location"), QByteArray("http://x.invalid/elsewhere"));
        server.script(QStringLiteral("/moved"), {moved});
        const int before = FakeWebServer::proxyConnections();
        Network::AccessManager manager;
        QNetworkRequest request(server.url(QStringLiteral("/moved")));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::NoLessSafeRedirectPolicy);
        QScopedPointer<QNetworkReply> reply(finished(manager.get(request)));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 302);
        QTest::qWait(50);
        QCOMPARE(FakeWebServer::proxyConnections(), before);
    }

    void isAllowed_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("https anywhere") << QUrl(QStringLiteral("https://graph.invalid/me")) << true;
        QTest::newRow("http to ::1") << QUrl(QStringLiteral("http://[::1]:8080/")) << true;
        QTest::newRow("http to 127.8.9.10") << QUrl(QStringLiteral("http://127.8.9.10/")) << true;
        QTest::newRow("http to a private address") << QUrl(QStringLiteral("http://192.168.1.1/")) << false;
        QTest::newRow("an address without scheme") << QUrl(QStringLiteral("//graph.invalid/")) << false;
    }
    void isAllowed()
    {
        QFETCH(QUrl, url);
        QFETCH(bool, allowed);
        QCOMPARE(Network::AccessManager::isAllowed(url), allowed);
    }
};

QTEST_GUILESS_MAIN(TestAccessManager)
#include "tst_accessmanager.moc"

// The upload plug-in as the viewer loads it, against the fake web server: its interface answers,
// the login in its web window with the four outcomes, the protected token, the cookies saved from
// the plug-in's own copy of the jar, the request builders and the window's refused navigations.
// The plug-in is reached through its QObject, as a host without its headers would.
#include "app/Settings.h"
#include "interfaces/CookieJar.h"
#include "interfaces/Protect.h"
#include "share/NetworkInstance.h"
#include "tests/support/FakeWebServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OstrevanStage.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>
#include <QUrlQuery>
#include <QWebFrame>
#include <QWebView>
#include <QtTest/QtTest>

using TestSupport::FakeAnswer;
using TestSupport::FakeWebServer;

static const QString token = QStringLiteral("TOK-5e3c7a");
static const int webTimeout = 20000;

// Collects the login codes one receiver hears; then may act on each.
class AuthReceiver : public QObject
{
    Q_OBJECT

public:
    QByteArray codes;

public slots:
    void onAuthFinished(char code) { codes += code; }
};

static QByteArray settingsText()
{
    QFile file(settingsFilePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

static QUrlQuery queryOf(const TestSupport::FakeRequest &request)
{
    return QUrlQuery(QUrl::fromEncoded(request.target).query());
}

class TestOstrevan : public QObject
{
    Q_OBJECT

    FakeWebServer *server = nullptr;
    QScopedPointer<TestSupport::OstrevanStage> stage;
    QObject *plugin = nullptr;
    IPhotoUpload *uploader = nullptr;

    QString redirect() const { return stage->redirect(); }
    void scriptDialog(const QString &script) { stage->scriptDialog(script); }
    void scriptRedirect(const QString &suffix) { stage->scriptRedirect(suffix); }
    static QWebView *loginWindow() { return TestSupport::OstrevanStage::loginWindow(); }
    static int loginWindowCount() { return TestSupport::OstrevanStage::loginWindowCount(); }
    static QStringList storedCookieNames() { return TestSupport::OstrevanStage::storedCookieNames(); }

    void requestAuth(const QString &scope, QObject *receiver)
    {
        QVERIFY(QMetaObject::invokeMethod(plugin, "requestAuth", Qt::DirectConnection, Q_ARG(QString, scope),
                                          Q_ARG(QObject *, receiver),
                                          Q_ARG(const char *, SLOT(onAuthFinished(char)))));
    }

    QNetworkReply *getRequest(const QString &path)
    {
        QNetworkReply *reply = nullptr;
        QMetaObject::invokeMethod(plugin, "getRequest", Qt::DirectConnection,
                                  Q_RETURN_ARG(QNetworkReply *, reply), Q_ARG(QString, path));
        return reply;
    }

    // The query of the last request the fake took for path, after the reply finished.
    QUrlQuery sentQuery(QNetworkReply *reply, const QString &path)
    {
        if (!reply || !QTest::qWaitFor([reply] { return reply->isFinished(); }, webTimeout))
            return QUrlQuery(QStringLiteral("unfinished=1"));
        reply->deleteLater();
        for (int i = server->requests().size() - 1; i >= 0; --i) {
            if (server->requests()[i].target.startsWith(path.toUtf8()))
                return queryOf(server->requests()[i]);
        }
        return QUrlQuery();
    }

    void logIn()
    {
        scriptRedirect(QStringLiteral("#access_token=") + token + QStringLiteral("&expires_in=3600"));
        AuthReceiver receiver;
        requestAuth(QString(), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.codes, QByteArray("y"), webTimeout);
    }

private slots:
    void initTestCase()
    {
        server = new FakeWebServer(FakeWebServer::Plain, this);
        stage.reset(new TestSupport::OstrevanStage(server));
        plugin = stage->plugin;
        uploader = stage->uploader;
        QVERIFY(plugin);
        QVERIFY(uploader);
    }

    void cleanupTestCase() { QCOMPARE(FakeWebServer::proxyConnections(), 0); }

    void init() { QVERIFY(!loginWindow()); }
    void cleanup()
    {
        if (QWebView *window = loginWindow())
            window->close();
        QTRY_VERIFY(!loginWindow());
    }

    void answersAsTheServicesPlugin()
    {
        QCOMPARE(uploader->name(), QStringLiteral("Facebook"));
        QCOMPARE(uploader->supportedMimeTypes(),
                 QStringList({QStringLiteral("image/jpeg"), QStringLiteral("image/png"),
                              QStringLiteral("image/gif"), QStringLiteral("image/bmp")}));
        QCOMPARE(uploader->maxImageSize(), QSize(2048, 2048));
        QCOMPARE(uploader->icon(QSize(16, 16)).size(), QSize(16, 16));
        QCOMPARE(uploader->icon(QSize(24, 24)).size(), QSize(24, 24));
        TestSupport::LogCapture log;
        QVERIFY(uploader->icon(QSize(32, 32)).isNull());
        QCOMPARE(log.count(QStringLiteral("Unimplemented picture size")), 1);
    }

    void loginStoresTheProtectedTokenAndThePersistentCookies()
    {
        QFile::remove(Network::CookieJar::filePath());
        TestSupport::LogCapture log;
        scriptRedirect(QStringLiteral("#access_token=") + token + QStringLiteral("&expires_in=3600"));
        const int dialogsBefore = server->requestCount(QStringLiteral("/dialog/oauth"));
        AuthReceiver receiver;
        requestAuth(QStringLiteral("user_photos"), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.codes, QByteArray("y"), webTimeout);
        QCOMPARE(server->requestCount(QStringLiteral("/dialog/oauth")), dialogsBefore + 1);

        // The window closed itself after the redirect: no "c", and the cookies were saved.
        QTRY_VERIFY(!loginWindow());
        QTest::qWait(100);
        QCOMPARE(receiver.codes, QByteArray("y"));
        QCOMPARE(storedCookieNames(), QStringList{QStringLiteral("keep")});

        const TestSupport::FakeRequest *dialog = nullptr;
        for (const TestSupport::FakeRequest &request : server->requests()) {
            if (request.target.startsWith("/dialog/oauth"))
                dialog = &request;
        }
        QVERIFY(dialog);
        const QUrlQuery query = queryOf(*dialog);
        QCOMPARE(query.queryItemValue(QStringLiteral("client_id")), QStringLiteral("123456789012345"));
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded), redirect());
        QCOMPARE(query.queryItemValue(QStringLiteral("scope")), QStringLiteral("user_photos"));
        QCOMPARE(query.queryItemValue(QStringLiteral("response_type")), QStringLiteral("token"));

        QVERIFY(settingsText().contains("fbtoken=lvp1:"));
        QVERIFY(!settingsText().contains(token.toUtf8()));
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    void failedLogins_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("breakage");
        QTest::addColumn<QString>("logged");
        QTest::newRow("a refused dialog: an error query and no fragment")
            << "?error=access_denied&error_reason=user_denied"
            << ""
            << "";
        QTest::newRow("an empty access token") << "#access_token=&expires_in=3600"
                                               << ""
                                               << "Auth ui error:";
        QTest::newRow("a token the credential store cannot keep") << "#access_token=" + token << "secrets"
                                                                  << "Failed to store token";
        QTest::newRow("a settings file that cannot be written") << "#access_token=" + token << "settings"
                                                                << "Failed to store token";
    }
    void failedLogins()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, breakage);
        QFETCH(QString, logged);
        // A regular file where a folder must be (and the other way round) fails even for root.
        const QString secrets = QFileInfo(Protect::secretFilePath(QStringLiteral("fbtoken"))).absolutePath();
        const QString settingsFile = settingsFilePath();
        if (breakage == QLatin1String("secrets")) {
            QDir(secrets).removeRecursively();
            QFile blocker(secrets);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else if (breakage == QLatin1String("settings")) {
            QVERIFY(QFile::rename(settingsFile, settingsFile + QStringLiteral(".kept")));
            QVERIFY(QDir().mkdir(settingsFile));
        }
        scriptRedirect(suffix);
        TestSupport::LogCapture log;
        AuthReceiver receiver;
        requestAuth(QString(), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.codes, QByteArray("n"), webTimeout);
        QTRY_VERIFY(!loginWindow());

        if (breakage == QLatin1String("secrets")) {
            QVERIFY(QFile::remove(secrets));
        } else if (breakage == QLatin1String("settings")) {
            QVERIFY(QDir().rmdir(settingsFile));
            QVERIFY(QFile::rename(settingsFile + QStringLiteral(".kept"), settingsFile));
        }
        if (logged.isEmpty()) {
            QCOMPARE(log.count(QStringLiteral("Auth ui error:")), 0);
            QCOMPARE(log.count(QStringLiteral("Failed to store token")), 0);
        } else {
            QCOMPARE(log.count(logged), 1);
        }
        for (const QString &line : log.lines())
            QVERIFY2(!line.contains(token), qPrintable(line));
        QTest::qWait(100);
        QCOMPARE(receiver.codes, QByteArray("n"));
    }

    void closingTheWindowCancelsAndSavesTheCookies()
    {
        QFile::remove(Network::CookieJar::filePath());
        scriptDialog(QString());
        const int dialogsBefore = server->requestCount(QStringLiteral("/dialog/oauth"));
        AuthReceiver receiver;
        requestAuth(QStringLiteral("user_photos"), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(QStringLiteral("/dialog/oauth")), dialogsBefore + 1,
                                  webTimeout);
        QVERIFY(loginWindow());
        QTRY_VERIFY_WITH_TIMEOUT(loginWindow()->page()->mainFrame()->toPlainText().contains("Log in"),
                                 webTimeout);
        loginWindow()->close();
        QCOMPARE(receiver.codes, QByteArray("c"));
        QCOMPARE(storedCookieNames(), QStringList{QStringLiteral("keep")});
    }

    void aLoginAskedRightAfterACloseGetsAWindowOfItsOwn()
    {
        scriptDialog(QString());
        AuthReceiver closed, next;
        requestAuth(QString(), &closed);
        QTRY_VERIFY_WITH_TIMEOUT(loginWindow(), webTimeout);
        loginWindow()->close();
        QCOMPARE(closed.codes, QByteArray("c"));
        // Before the closed window is deleted.
        scriptRedirect(QStringLiteral("#access_token=") + token);
        requestAuth(QString(), &next);
        QTRY_COMPARE_WITH_TIMEOUT(next.codes, QByteArray("y"), webTimeout);
        QCOMPARE(closed.codes, QByteArray("c"));
    }

    void anotherScopeHearsBusyAndEveryoneTheOutcomeOnce()
    {
        scriptDialog(QString());
        const int dialogsBefore = server->requestCount(QStringLiteral("/dialog/oauth"));
        AuthReceiver first, joining, other, later;
        requestAuth(QStringLiteral("user_photos"), &first);
        QTRY_VERIFY_WITH_TIMEOUT(loginWindow(), webTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(QStringLiteral("/dialog/oauth")), dialogsBefore + 1,
                                  webTimeout);
        requestAuth(QStringLiteral("user_photos"), &joining);
        requestAuth(QStringLiteral("user_photos"), &first);
        QCOMPARE(first.codes + joining.codes, QByteArray());
        requestAuth(QStringLiteral("photo_upload"), &other);
        QCOMPARE(first.codes, QByteArray("b"));
        QCOMPARE(joining.codes, QByteArray("b"));
        QCOMPARE(other.codes, QByteArray("b"));

        // Joining opened no second window and loaded nothing.
        QTest::qWait(300);
        QCOMPARE(loginWindowCount(), 1);
        QCOMPARE(server->requestCount(QStringLiteral("/dialog/oauth")), dialogsBefore + 1);

        loginWindow()->load(QUrl(redirect() + QStringLiteral("#access_token=") + token));
        QTRY_COMPARE_WITH_TIMEOUT(first.codes, QByteArray("by"), webTimeout);
        QCOMPARE(joining.codes, QByteArray("by"));
        QCOMPARE(other.codes, QByteArray("by"));
        QTRY_VERIFY(!loginWindow());

        // A later login reaches only its own receiver.
        requestAuth(QStringLiteral("user_photos"), &later);
        QTRY_VERIFY_WITH_TIMEOUT(loginWindow(), webTimeout);
        loginWindow()->close();
        QCOMPARE(later.codes, QByteArray("c"));
        QCOMPARE(first.codes + joining.codes + other.codes, QByteArray("bybyby"));
    }

    void requestsCarryTheStoredTokenAnewEachTime()
    {
        logIn();
        QUrlQuery query =
            sentQuery(getRequest(QStringLiteral("/me/picture?redirect=false&width=32&height=32")),
                      QStringLiteral("/me/picture"));
        QCOMPARE(query.queryItemValue(QStringLiteral("redirect")), QStringLiteral("false"));
        QCOMPARE(query.queryItemValue(QStringLiteral("width")), QStringLiteral("32"));
        QCOMPARE(query.queryItemValue(QStringLiteral("height")), QStringLiteral("32"));
        QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), token);

        SettingsClass().remove(QStringLiteral("fbtoken"));
        query = sentQuery(getRequest(QStringLiteral("/me")), QStringLiteral("/me"));
        QVERIFY(query.hasQueryItem(QStringLiteral("access_token")));
        QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), QString());

        const QString newer = QStringLiteral("TOK-newer-91");
        scriptRedirect(QStringLiteral("#expires_in=3600&access_token=") + newer);
        AuthReceiver receiver;
        requestAuth(QString(), &receiver);
        QTRY_COMPARE_WITH_TIMEOUT(receiver.codes, QByteArray("y"), webTimeout);
        query = sentQuery(getRequest(QStringLiteral("/me")), QStringLiteral("/me"));
        QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), newer);
    }

    void multipartPostSetsThePathTheQueryAndTheBoundary()
    {
        logIn();
        auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"message\""));
        part.setBody("hello");
        multiPart->append(part);
        QNetworkReply *reply = nullptr;
        QVERIFY(QMetaObject::invokeMethod(plugin, "postMultipart", Qt::DirectConnection,
                                          Q_RETURN_ARG(QNetworkReply *, reply), Q_ARG(QString, "/me/photos"),
                                          Q_ARG(QHttpMultiPart *, multiPart)));
        QVERIFY(reply);
        multiPart->setParent(reply);
        const QUrlQuery query = sentQuery(reply, QStringLiteral("/me/photos"));
        QCOMPARE(query.queryItemValue(QStringLiteral("access_token")), token);
        const TestSupport::FakeRequest &sent = server->requests().last();
        QCOMPARE(sent.method, QByteArray("POST"));
        QVERIFY(sent.target.startsWith("/me/photos?"));
        QVERIFY2(sent.headers.value("content-type").startsWith("multipart/form-data; boundary="),
                 sent.headers.value("content-type").constData());
        QCOMPARE(sent.parts.size(), 1);
        QCOMPARE(sent.parts[0].name, QByteArray("message"));
        QCOMPARE(sent.parts[0].body, QByteArray("hello"));
    }

    void theWindowRefusesOtherSchemes_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("byThePage");
        QTest::newRow("the page goes to a local file") << "file:///etc/hostname" << true;
        QTest::newRow("the page goes to a data address") << "data:text/html,<p>elsewhere</p>" << true;
        QTest::newRow("the window is told to load a local file") << "file:///etc/hostname" << false;
    }
    void theWindowRefusesOtherSchemes()
    {
        QFETCH(QString, target);
        QFETCH(bool, byThePage);
        scriptDialog(byThePage
                         ? QStringLiteral("setTimeout(function() { location.href = '%1'; }, 50);").arg(target)
                         : QString());
        AuthReceiver receiver;
        requestAuth(QString(), &receiver);
        QTRY_VERIFY_WITH_TIMEOUT(loginWindow() &&
                                     loginWindow()->page()->mainFrame()->toPlainText().contains("Log in"),
                                 webTimeout);
        if (!byThePage)
            loginWindow()->load(QUrl(target));
        QTest::qWait(500);
        QVERIFY(loginWindow());
        QCOMPARE(loginWindow()->url().path(), QStringLiteral("/dialog/oauth"));
        QVERIFY(loginWindow()->page()->mainFrame()->toPlainText().contains("Log in"));
        QCOMPARE(receiver.codes, QByteArray());
        loginWindow()->close();
        QCOMPARE(receiver.codes, QByteArray("c"));
    }
};

QTEST_MAIN(TestOstrevan)
#include "tst_ostrevan.moc"

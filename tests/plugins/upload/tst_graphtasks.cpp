// The plug-in's Graph API tasks against the fake web server: the four operations, permission
// checks, retries on the service's codes, logins on its OAuth codes, the upload's multipart body,
// and one clear message for every failure, never with the token in it.
#include "app/Settings.h"
#include "tests/support/FakeWebServer.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OstrevanStage.h"

#include <QtTest/QtTest>

using TestSupport::FakeAnswer;
using TestSupport::FakeWebServer;

static const QString token = QStringLiteral("TOK-46b1d0");
static const int webTimeout = 20000;

static FakeAnswer json(const QByteArray &body, int status = 200, const QByteArray &reason = "OK")
{
    FakeAnswer answer = FakeAnswer::ok(body, "application/json; charset=UTF-8");
    answer.status = status;
    answer.reason = reason;
    return answer;
}
static FakeAnswer serviceError(int code, const QByteArray &type, const QByteArray &message = "Something")
{
    return json("{\"error\":{\"message\":\"" + message + "\",\"type\":\"" + type +
                    "\",\"code\":" + QByteArray::number(code) + ",\"sub_code\":3}}",
                400, "Bad Request");
}
static FakeAnswer granted(const QByteArray &permission)
{
    return json("{\"data\":[{\"" + permission + "\":1}]}");
}

// What one task reported.
struct Outcome
{
    int results = 0;
    QVariant value;
    QStringList errors;
};

class TestGraphTasks : public QObject
{
    Q_OBJECT

    FakeWebServer *server = nullptr;
    QScopedPointer<TestSupport::OstrevanStage> stage;
    QScopedPointer<TestSupport::LogCapture> log;
    QStringList messages; // every error message of the run: none may hold the token

    IPhotoUpload *uploader() const { return stage->uploader; }
    std::function<void(const QString &)> onError(Outcome &outcome)
    {
        return [this, &outcome](const QString &message) {
            outcome.errors << message;
            messages << message;
        };
    }
    QSharedPointer<ITask> userName(Outcome &outcome)
    {
        return QSharedPointer<ITask>(uploader()->getUserName(
                                         [&outcome](const QString &name) {
                                             ++outcome.results;
                                             outcome.value = name;
                                         },
                                         onError(outcome)),
                                     &QObject::deleteLater);
    }
    QSharedPointer<ITask> albums(Outcome &outcome)
    {
        return QSharedPointer<ITask>(uploader()->getAlbums(
                                         [&outcome](const QList<QPair<QString, bool>> &albums) {
                                             ++outcome.results;
                                             QStringList names;
                                             for (const auto &album : albums)
                                                 names << album.first + (album.second ? "+" : "-");
                                             outcome.value = names;
                                         },
                                         onError(outcome)),
                                     &QObject::deleteLater);
    }
    QSharedPointer<ITask> upload(const QString &path, const QString &album, const QString &message,
                                 Outcome &outcome)
    {
        return QSharedPointer<ITask>(
            uploader()->upload(
                path, album, message, [&outcome] { ++outcome.results; }, onError(outcome)),
            &QObject::deleteLater);
    }
    void storeToken(const QString &value) { SettingsClass().setValue(QStringLiteral("fbtoken"), value); }
    // A file of the test folder with bytes.
    QString writeFile(const QString &relative, const QByteArray &bytes)
    {
        const QString path =
            QDir(QString::fromLocal8Bit(qgetenv("LUMO_TEST_ROOT"))).absoluteFilePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write the test file");
        return path;
    }
    const TestSupport::FakeRequest *lastRequest(const QByteArray &pathStart) const
    {
        for (int i = server->requests().size() - 1; i >= 0; --i) {
            if (server->requests()[i].target.startsWith(pathStart))
                return &server->requests()[i];
        }
        return nullptr;
    }

private slots:
    void initTestCase()
    {
        server = new FakeWebServer(FakeWebServer::Plain, this);
        stage.reset(new TestSupport::OstrevanStage(server));
        QVERIFY(stage->uploader);
        log.reset(new TestSupport::LogCapture());
    }
    void init()
    {
        storeToken(token);
        for (const char *path : {"/me", "/me/permissions", "/me/albums", "/me/photos", "/me/picture"})
            server->script(QString::fromLatin1(path), {});
        stage->scriptRedirect(QStringLiteral("#access_token=") + token);
    }
    void cleanup()
    {
        if (QWebView *window = stage->loginWindow())
            window->close();
    }
    void cleanupTestCase()
    {
        for (const QString &line : log->lines() + messages)
            QVERIFY2(!line.contains(token), qPrintable(line));
        QCOMPARE(FakeWebServer::proxyConnections(), 0);
    }

    void userNameArrivesAsUtf8WithoutAPermissionCheck()
    {
        server->script(QStringLiteral("/me"), {json("{\"name\":\"T\xc3\xabst User\",\"id\":\"4\"}")});
        Outcome outcome;
        auto task = userName(outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.results, 1, webTimeout);
        QCOMPARE(outcome.value.toString(), QStringLiteral("T\u00ebst User"));
        QCOMPARE(server->requestCount(QStringLiteral("/me/permissions")), 0);
        QVERIFY(outcome.errors.isEmpty());
        QCOMPARE(QUrlQuery(QUrl::fromEncoded(lastRequest("/me?")->target).query())
                     .queryItemValue(QStringLiteral("access_token")),
                 token);
    }

    void profilePictureArrivesWithoutAPermissionCheck()
    {
        server->script(
            QStringLiteral("/me/picture"),
            {json("{\"data\":{\"url\":\"https://pictures.invalid/me.jpg\",\"is_silhouette\":false}}")});
        Outcome outcome;
        QSharedPointer<ITask> task(uploader()->getProfilePicture(
                                       [&outcome](const QUrl &url) {
                                           ++outcome.results;
                                           outcome.value = url;
                                       },
                                       onError(outcome)),
                                   &QObject::deleteLater);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.results, 1, webTimeout);
        QCOMPARE(outcome.value.toUrl(), QUrl(QStringLiteral("https://pictures.invalid/me.jpg")));
        QCOMPARE(server->requestCount(QStringLiteral("/me/permissions")), 0);
        QVERIFY(lastRequest("/me/picture?redirect=false&width=32&height=32&access_token="));
    }

    void albumsAreCheckedOnceAndSameNamesToldApart()
    {
        server->script(QStringLiteral("/me/permissions"), {granted("user_photos")});
        server->script(QStringLiteral("/me/albums"),
                       {json("{\"data\":[{\"name\":\"Trip\",\"id\":\"111\",\"can_upload\":true},"
                             "{\"name\":\"Home\",\"id\":\"222\",\"can_upload\":false},"
                             "{\"name\":\"Trip\",\"id\":\"333\",\"can_upload\":true}]}")});
        Outcome outcome;
        auto task = albums(outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.results, 1, webTimeout);
        QCOMPARE(outcome.value.toStringList(), QStringList({"Trip+", "Home-", "Trip (2)+"}));
        QCOMPARE(server->requestCount(QStringLiteral("/me/permissions")), 1);
        QCOMPARE(server->requestCount(QStringLiteral("/me/albums")), 1);

        // The delivered names pick their own albums; an unknown one goes to the application's.
        const QString photo = writeFile(QStringLiteral("pictures/one.jpg"), "jpeg bytes");
        server->script(QStringLiteral("/333/photos"), {json("{\"id\":\"9\"}")});
        server->script(QStringLiteral("/me/photos"), {json("{\"id\":\"10\"}")});
        server->script(QStringLiteral("/me/permissions"), {granted("photo_upload")});
        Outcome second, unknown;
        auto toSecond = upload(photo, QStringLiteral("Trip (2)"), QString(), second);
        QTRY_COMPARE_WITH_TIMEOUT(second.results, 1, webTimeout);
        QCOMPARE(server->requestCount(QStringLiteral("/333/photos")), 1);
        auto toUnknown = upload(photo, QStringLiteral("Nowhere"), QString(), unknown);
        QTRY_COMPARE_WITH_TIMEOUT(unknown.results, 1, webTimeout);
        QCOMPARE(server->requestCount(QStringLiteral("/me/photos")), 1);
    }

    void uploadSendsTheCaptionAndTheFile_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("fileName");
        QTest::newRow("a caption with umlauts and a JPEG")
            << "up/photo.jpg" << QStringLiteral("Gr\u00fc\u00dfe") << QByteArray("image/jpeg")
            << QByteArray("photo.jpg");
        QTest::newRow("an empty caption and a JPG in capitals")
            << "up/PHOTO.JPG" << QString() << QByteArray("image/jpeg") << QByteArray("PHOTO.JPG");
        QTest::newRow("a PNG in a folder with a quote in its name")
            << "up/say \"cheese\"/p.png" << QStringLiteral("x") << QByteArray("image/png")
            << QByteArray("p.png");
        QTest::newRow("a file name with umlauts")
            << QStringLiteral("up/Gr\u00fc\u00dfe.jpg") << QStringLiteral("hi") << QByteArray("image/jpeg")
            << QByteArray("Gr\xc3\xbc\xc3\x9f"
                          "e.jpg");
    }
    void uploadSendsTheCaptionAndTheFile()
    {
        QFETCH(QString, relative);
        QFETCH(QString, message);
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, fileName);
        QByteArray bytes(3000, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char(i * 7);
        const QString path = writeFile(relative, bytes);
        server->script(QStringLiteral("/me/permissions"), {granted("photo_upload")});
        server->script(QStringLiteral("/me/photos"), {json("{\"id\":\"5\"}")});
        Outcome outcome;
        auto task = upload(path, QString(), message, outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.results, 1, webTimeout);
        QCOMPARE(server->requestCount(QStringLiteral("/me/permissions")), 1);
        const TestSupport::FakeRequest *sent = lastRequest("/me/photos?");
        QVERIFY(sent);
        QCOMPARE(sent->parts.size(), 2);
        QCOMPARE(sent->parts[0].name, QByteArray("message"));
        QCOMPARE(sent->parts[0].headers.value("content-type"), QByteArray("text/plain; charset=UTF-8"));
        QCOMPARE(sent->parts[0].body, message.toUtf8());
        QCOMPARE(sent->parts[1].name, QByteArray("source"));
        QCOMPARE(sent->parts[1].headers.value("content-type"), type);
        QCOMPARE(sent->parts[1].fileName, fileName);
        QCOMPARE(sent->parts[1].body, bytes);
    }

    void uploadsThatCannotBeBuiltSendNothing_data()
    {
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("start");
        QTest::newRow("a TIFF") << true << "up/scan.tif"
                                << "Facebook does not support .tif images";
        QTest::newRow("a missing file") << false << "up/gone.jpg"
                                        << "Can't find ";
    }
    void uploadsThatCannotBeBuiltSendNothing()
    {
        QFETCH(bool, exists);
        QFETCH(QString, relative);
        QFETCH(QString, start);
        const QString path =
            exists ? writeFile(relative, "bytes")
                   : QDir(QString::fromLocal8Bit(qgetenv("LUMO_TEST_ROOT"))).absoluteFilePath(relative);
        server->script(QStringLiteral("/me/permissions"), {granted("photo_upload")});
        Outcome outcome;
        auto task = upload(path, QString(), QString(), outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.errors.size(), 1, webTimeout);
        QVERIFY2(outcome.errors[0].startsWith(start), qPrintable(outcome.errors[0]));
        QTest::qWait(300);
        QCOMPARE(outcome.errors.size(), 1);
        QCOMPARE(outcome.results, 0);
        QCOMPARE(server->requestCount(QStringLiteral("/me/photos")), 0);
    }

    void anEmptyTokenLogsInAndSendsOnce()
    {
        storeToken(QString());
        server->script(QStringLiteral("/me/permissions"), {granted("user_photos")});
        server->script(
            QStringLiteral("/me/albums"),
            {serviceError(190, "OAuthException", "Invalid OAuth access token."), json("{\"data\":[]}")});
        Outcome outcome;
        auto task = albums(outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.results, 1, webTimeout);
        QCOMPARE(server->requestCount(QStringLiteral("/dialog/oauth")) > 0, true);
        QCOMPARE(server->requestCount(QStringLiteral("/me/permissions")), 1);
        QCOMPARE(server->requestCount(QStringLiteral("/me/albums")), 2);
        QCOMPARE(QUrlQuery(QUrl::fromEncoded(lastRequest("/me/albums")->target).query())
                     .queryItemValue(QStringLiteral("access_token")),
                 token);
        QVERIFY(outcome.errors.isEmpty());
    }

    void scriptedReplies_data()
    {
        QTest::addColumn<QList<FakeAnswer>>("answers");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("results");
        QTest::addColumn<QString>("error"); // the start of the one message
        QTest::newRow("code 2 then success: one result, no more requests")
            << QList<FakeAnswer>{serviceError(2, "OAuthException"), json("{\"name\":\"N\"}")} << 2 << 1 << "";
        QTest::newRow("code 1 for ever: eleven requests, then a time-out")
            << QList<FakeAnswer>{serviceError(1, "ApiException")} << 11 << 0 << "Request timed out";
        QTest::newRow("code 17 with an OAuth type is retried")
            << QList<FakeAnswer>{serviceError(17, "OAuthException"), json("{\"name\":\"N\"}")} << 2 << 1
            << "";
        QTest::newRow("code 100 with an OAuth type is an API error")
            << QList<FakeAnswer>{serviceError(100, "OAuthException", "Bad parameter")} << 1 << 0
            << "Facebook API error: Bad parameter";
        QTest::newRow("code 190 with another type is an API error")
            << QList<FakeAnswer>{serviceError(190, "GraphMethodException", "Other")} << 1 << 0
            << "Facebook API error: Other";
        QTest::newRow("a server message with markup arrives escaped")
            << QList<FakeAnswer>{serviceError(100, "OAuthException", "<b>bold</b>")} << 1 << 0
            << "Facebook API error: &lt;b&gt;bold&lt;/b&gt;";
        QTest::newRow("500 with an HTML body")
            << QList<FakeAnswer>{FakeAnswer::error(500, "Internal Server Error")} << 1 << 0
            << "Http #500(Internal Server Error)<br>Error: ";
        FakeAnswer moved = FakeAnswer::error(302, "Found");
        moved.headers << qMakePair(QByteArray("Location"),
                                   QByteArray("https://elsewhere.invalid/?access_token=x"));
        QTest::newRow("a redirect is reported, not followed")
            << QList<FakeAnswer>{moved} << 1 << 0 << "Http #302(Found)";
        // Qt itself sends a GET once more on a connection closed unanswered: the row does not count.
        QTest::newRow("a closed connection")
            << QList<FakeAnswer>{FakeAnswer::failing(FakeAnswer::CloseWithoutAnswer)} << -1 << 0
            << "Http #0<br>Error: ";
    }
    void scriptedReplies()
    {
        QFETCH(QList<FakeAnswer>, answers);
        QFETCH(int, requests);
        QFETCH(int, results);
        QFETCH(QString, error);
        server->script(QStringLiteral("/me"), answers);
        Outcome outcome;
        auto task = userName(outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.results + outcome.errors.size(), 1, webTimeout);
        QTest::qWait(300);
        if (requests >= 0)
            QCOMPARE(server->requestCount(QStringLiteral("/me")), requests);
        QCOMPARE(outcome.results, results);
        QCOMPARE(outcome.errors.size(), error.isEmpty() ? 0 : 1);
        if (!error.isEmpty())
            QVERIFY2(outcome.errors[0].startsWith(error), qPrintable(outcome.errors[0]));
        QVERIFY(!stage->loginWindow());
    }

    void missingPermissionsLogIn_data()
    {
        QTest::addColumn<FakeAnswer>("permissions");
        QTest::newRow("the value 0") << json("{\"data\":[{\"user_photos\":0}]}");
        QTest::newRow("the member missing") << json("{\"data\":[{\"public_profile\":1}]}");
        QTest::newRow("an empty data list") << json("{\"data\":[]}");
        QTest::newRow("a body that is no JSON") << FakeAnswer::ok("<html></html>", "text/html");
    }
    void missingPermissionsLogIn()
    {
        QFETCH(FakeAnswer, permissions);
        server->script(QStringLiteral("/me/permissions"), {permissions, granted("user_photos")});
        server->script(QStringLiteral("/me/albums"), {json("{\"data\":[]}")});
        const int dialogs = server->requestCount(QStringLiteral("/dialog/oauth"));
        Outcome outcome;
        auto task = albums(outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.results, 1, webTimeout);
        QCOMPARE(server->requestCount(QStringLiteral("/dialog/oauth")), dialogs + 1);
        QCOMPARE(server->requestCount(QStringLiteral("/me/permissions")), 1);
    }

    void aYesThatDoesNotGrantFailsWithoutASecondWindow()
    {
        server->script(QStringLiteral("/me/permissions"), {granted("user_photos")});
        server->script(QStringLiteral("/me/albums"),
                       {serviceError(200, "OAuthException", "Requires permission")});
        const int dialogs = server->requestCount(QStringLiteral("/dialog/oauth"));
        Outcome outcome;
        auto task = albums(outcome);
        QTRY_COMPARE_WITH_TIMEOUT(outcome.errors, QStringList{QStringLiteral("Authorisation failed")},
                                  webTimeout);
        QTest::qWait(300);
        QCOMPARE(server->requestCount(QStringLiteral("/dialog/oauth")), dialogs + 1);
        QCOMPARE(server->requestCount(QStringLiteral("/me/albums")), 2);
        QVERIFY(!stage->loginWindow());
    }

    void loginOutcomes()
    {
        server->script(QStringLiteral("/me/permissions"), {json("{\"data\":[]}")});
        // "n": the dialog refused.
        stage->scriptRedirect(QStringLiteral("?error=access_denied"));
        Outcome refused;
        auto first = albums(refused);
        QTRY_COMPARE_WITH_TIMEOUT(refused.errors, QStringList{QStringLiteral("Authorisation failed")},
                                  webTimeout);

        // "c": the window closed; the task cancels itself first.
        stage->scriptDialog(QString());
        Outcome closed;
        auto second = albums(closed);
        QTRY_VERIFY_WITH_TIMEOUT(stage->loginWindow(), webTimeout);
        stage->loginWindow()->close();
        QCOMPARE(closed.errors, QStringList{QStringLiteral("Authorisation canceled")});
        QVERIFY(second->isCanceled());

        // "b": a login for another scope runs; the task tries again after the interval.
        Outcome photos, busy;
        server->script(QStringLiteral("/me/permissions"), {json("{\"data\":[]}")});
        const QString photo = writeFile(QStringLiteral("b/one.jpg"), "x");
        auto running = upload(photo, QString(), QString(), photos);
        QTRY_VERIFY_WITH_TIMEOUT(stage->loginWindow(), webTimeout);
        const int checks = server->requestCount(QStringLiteral("/me/permissions"));
        auto waiting = albums(busy);
        QTRY_VERIFY_WITH_TIMEOUT(server->requestCount(QStringLiteral("/me/permissions")) >= checks + 3,
                                 webTimeout);
        QVERIFY(busy.errors.isEmpty());
        // A task canceled while it waits ignores the outcome; the other hears it.
        running->cancel();
        stage->loginWindow()->close();
        QTest::qWait(100);
        QVERIFY(photos.errors.isEmpty());
        QCOMPARE(photos.results, 0);
        waiting->cancel();
    }

    void aCanceledTaskCallsNothing()
    {
        server->script(QStringLiteral("/me"), {json("{\"name\":\"N\"}")});
        Outcome outcome;
        auto task = userName(outcome);
        task->cancel();
        QTest::qWait(300);
        QCOMPARE(outcome.results, 0);
        QVERIFY(outcome.errors.isEmpty());
    }
};

QTEST_MAIN(TestGraphTasks)
#include "tst_graphtasks.moc"

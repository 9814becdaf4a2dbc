// The options panel's megaphone through the real upload plug-in against the fake web server: the
// feed dialog's address as the fake reads it, the post that checks the megaphone and is
// remembered, the endings that change nothing, the reused window, a login that takes it over,
// and a click while a login runs.
#include "app/Settings.h"
#include "options/LogoWidget.h"
#include "options/PanelButtons.h"
#include "tests/support/FakeWebServer.h"
#include "tests/support/FeatureOrder.h"
#include "tests/support/OstrevanStage.h"
#include "tests/support/WidgetFind.h"

#include <QWebFrame>
#include <QWebView>
#include <QtTest/QtTest>

#include <cstdlib>
#include <memory>

using TestSupport::FakeWebServer;
using TestSupport::OstrevanStage;

static const int webTimeout = 20000;
// The site has a query and a fragment: both must reach the fake whole.
static const QString sitePath = QStringLiteral("/site?from=feed&via=dialog#top");

// Collects the login codes one receiver hears.
class AuthReceiver : public QObject
{
    Q_OBJECT

public:
    QByteArray codes;

public slots:
    void onAuthFinished(char code) { codes += code; }
};

// The query of a request as a server that decodes forms reads it: keys and values in order.
static QList<QPair<QString, QString>> formQuery(const QByteArray &target)
{
    QList<QPair<QString, QString>> items;
    const int mark = target.indexOf('?');
    if (mark < 0)
        return items;
    for (QByteArray item : target.mid(mark + 1).split('&')) {
        item.replace('+', ' ');
        const int equals = item.indexOf('=');
        items << qMakePair(QString::fromUtf8(QByteArray::fromPercentEncoding(item.left(equals))),
                           QString::fromUtf8(QByteArray::fromPercentEncoding(item.mid(equals + 1))));
    }
    return items;
}

static bool toldFriends()
{
    return SettingsClass().value(QStringLiteral("toldFriends"), false).toBool();
}

static MegaphoneButton *megaphoneOf(LogoWidget *panel)
{
    return TestSupport::findWidget<MegaphoneButton>(panel);
}

class TestFeedDialog : public QObject
{
    Q_OBJECT

    FakeWebServer *server = nullptr;
    QScopedPointer<OstrevanStage> stage;
    int clicks = 0; // the position of the panels' rotation

    static QWebView *window() { return OstrevanStage::loginWindow(); }
    int feedRequests() const { return server->requestCount(QStringLiteral("/dialog/feed")); }
    QByteArray lastFeedTarget() const
    {
        for (int i = server->requests().size() - 1; i >= 0; --i) {
            if (server->requests()[i].target.startsWith("/dialog/feed"))
                return server->requests()[i].target;
        }
        return QByteArray();
    }

    // Clicks the panel's megaphone with rand() seeded so that the click offers entry index.
    void offer(LogoWidget *panel, int index)
    {
        unsigned seed = 1;
        while (TestSupport::featureOrder(seed).at(clicks % 9) != index)
            ++seed;
        std::srand(seed);
        ++clicks;
        megaphoneOf(panel)->click();
    }
    // Clicks and waits until the dialog page has loaded.
    void openDialog(LogoWidget *panel, int index = 3)
    {
        const int before = feedRequests();
        offer(panel, index);
        QTRY_COMPARE_WITH_TIMEOUT(feedRequests(), before + 1, webTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(window() && window()->page()->mainFrame()->toPlainText().contains("Log in"),
                                 webTimeout);
    }
    void requestAuth(AuthReceiver *receiver)
    {
        QVERIFY(QMetaObject::invokeMethod(stage->plugin, "requestAuth", Qt::DirectConnection,
                                          Q_ARG(QString, QString()), Q_ARG(QObject *, receiver),
                                          Q_ARG(const char *, SLOT(onAuthFinished(char)))));
    }

private slots:
    void initTestCase()
    {
        // The panel's smaller fonts are made from the program's pixel size.
        QFont font = QApplication::font();
        font.setPixelSize(15);
        QApplication::setFont(font);
        server = new FakeWebServer(FakeWebServer::Plain, this);
        stage.reset(new OstrevanStage(server, sitePath));
        QVERIFY(stage->plugin);
    }

    void cleanupTestCase() { QCOMPARE(FakeWebServer::proxyConnections(), 0); }

    void init()
    {
        QVERIFY(!window());
        SettingsClass().remove(QStringLiteral("toldFriends"));
        QFile::remove(Network::CookieJar::filePath());
        stage->scriptDialog(QString(), QStringLiteral("/dialog/feed"));
        stage->scriptDialog(QString());
    }
    void cleanup()
    {
        if (QWebView *open = window())
            open->close();
        QTRY_VERIFY(!window());
    }

    void theDialogAddressAsTheFakeReadsIt()
    {
        LogoWidget panel(nullptr);
        openDialog(&panel, 8);
        const QByteArray target = lastFeedTarget();
        QVERIFY2(target.contains("&name=Lumovira%201.4.3%2B&"), target.constData());

        const QString site = stage->site;
        const QString pictureSite = site.endsWith('/') ? site.chopped(1) : site;
        const QList<QPair<QString, QString>> expected = {
            {"app_id", "123456789012345"},
            {"link", server->url(QStringLiteral("/lumovira")).toString()},
            {"picture", pictureSite + "/share/feature-8.png"},
            {"name", "Lumovira 1.4.3+"},
            {"caption", "Peek and Skim"},
            {"properties", "{\"More\":{text:\"127.0.0.1\",\"href\":\"" + site + "\"}}"},
            {"description",
             "Quickly Peek into any location in the folder, drag the handle around to skim over all files."},
            {"redirect_uri", stage->redirect()}};
        QCOMPARE(formQuery(target), expected);
    }

    void theDialogEndsAtTheRedirectPage_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("posted");
        QTest::newRow("a post id checks the megaphone and is remembered") << "?post_id=1_2" << true;
        QTest::newRow("a post id before a fragment counts as well") << "?post_id=1_2#_=_" << true;
        QTest::newRow("a canceled post changes nothing")
            << "?error_code=4201&error_msg=User+canceled" << false;
        QTest::newRow("no query at all changes nothing") << "" << false;
    }
    void theDialogEndsAtTheRedirectPage()
    {
        QFETCH(QString, suffix);
        QFETCH(bool, posted);
        stage->scriptRedirect(suffix, QStringLiteral("/dialog/feed"));
        LogoWidget panel(nullptr);
        const int before = feedRequests();
        offer(&panel, 0);
        QTRY_COMPARE_WITH_TIMEOUT(feedRequests(), before + 1, webTimeout);
        // The window closes itself at the redirect page and saves the dialog's cookies.
        QTRY_VERIFY_WITH_TIMEOUT(!window(), webTimeout);
        QCOMPARE(OstrevanStage::storedCookieNames(), QStringList{QStringLiteral("keep")});
        QCOMPARE(megaphoneOf(&panel)->isChecked(), posted);
        QCOMPARE(toldFriends(), posted);

        LogoWidget later(nullptr);
        QCOMPARE(megaphoneOf(&later)->isChecked(), posted);
    }

    void closingTheDialogChangesNothingButTheCookies()
    {
        LogoWidget panel(nullptr);
        openDialog(&panel);
        window()->close();
        QCOMPARE(OstrevanStage::storedCookieNames(), QStringList{QStringLiteral("keep")});
        QTest::qWait(100);
        QVERIFY(!megaphoneOf(&panel)->isChecked());
        QVERIFY(!toldFriends());
    }

    void aPostAfterThePanelClosedStoresOnlyTheSetting()
    {
        auto panel = std::make_unique<LogoWidget>(nullptr);
        openDialog(panel.get());
        panel.reset();
        window()->load(QUrl(stage->redirect() + QStringLiteral("?post_id=1_2")));
        QTRY_VERIFY_WITH_TIMEOUT(!window(), webTimeout);
        QVERIFY(toldFriends());
    }

    void aSecondClickReusesTheWindowAndOnlyTheNewCallbackFires()
    {
        LogoWidget first(nullptr), second(nullptr);
        openDialog(&first);
        QPointer<QWebView> opened = window();
        openDialog(&second, 5);
        QCOMPARE(window(), opened.data());
        QCOMPARE(OstrevanStage::loginWindowCount(), 1);
        QVERIFY(formQuery(lastFeedTarget())
                    .contains(qMakePair(QStringLiteral("caption"), QStringLiteral("Animated GIFs"))));

        window()->load(QUrl(stage->redirect() + QStringLiteral("?post_id=1_2")));
        QTRY_VERIFY_WITH_TIMEOUT(!window(), webTimeout);
        QVERIFY(megaphoneOf(&second)->isChecked());
        QVERIFY(!megaphoneOf(&first)->isChecked());
        QVERIFY(toldFriends());
    }

    void aLoginTakingTheWindowOverDropsTheCallback()
    {
        LogoWidget panel(nullptr);
        openDialog(&panel);
        QPointer<QWebView> opened = window();
        const int logins = server->requestCount(QStringLiteral("/dialog/oauth"));
        AuthReceiver receiver;
        requestAuth(&receiver);
        QTRY_COMPARE_WITH_TIMEOUT(server->requestCount(QStringLiteral("/dialog/oauth")), logins + 1,
                                  webTimeout);
        QCOMPARE(window(), opened.data());

        // The redirect now ends the login, which has no token in it.
        window()->load(QUrl(stage->redirect() + QStringLiteral("?post_id=1_2")));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.codes, QByteArray("n"), webTimeout);
        QTRY_VERIFY(!window());
        QVERIFY(!megaphoneOf(&panel)->isChecked());
        QVERIFY(!toldFriends());
    }

    void aClickWhileALoginRunsShowsNothing()
    {
        AuthReceiver receiver;
        requestAuth(&receiver);
        QTRY_VERIFY_WITH_TIMEOUT(window() && window()->page()->mainFrame()->toPlainText().contains("Log in"),
                                 webTimeout);
        LogoWidget panel(nullptr);
        const int before = feedRequests();
        offer(&panel, 2);
        QTest::qWait(300);
        QCOMPARE(feedRequests(), before);
        QCOMPARE(window()->url().path(), QStringLiteral("/dialog/oauth"));

        // Nothing of the click is left to fire when the login's window reaches the redirect page.
        window()->load(QUrl(stage->redirect() + QStringLiteral("?post_id=1_2")));
        QTRY_COMPARE_WITH_TIMEOUT(receiver.codes, QByteArray("n"), webTimeout);
        QTRY_VERIFY(!window());
        QVERIFY(!megaphoneOf(&panel)->isChecked());
        QVERIFY(!toldFriends());
    }

    void aMapWithoutAPictureStillOpensTheDialog()
    {
        const int before = feedRequests();
        auto calls = std::make_shared<int>(0);
        stage->uploader->tellFriends({{QStringLiteral("name"), QStringLiteral("Only%20a%20name")}},
                                     [calls] { ++*calls; });
        QTRY_COMPARE_WITH_TIMEOUT(feedRequests(), before + 1, webTimeout);
        const QList<QPair<QString, QString>> query = formQuery(lastFeedTarget());
        QVERIFY(query.contains(qMakePair(QStringLiteral("picture"), QString())));
        QVERIFY(query.contains(qMakePair(QStringLiteral("name"), QStringLiteral("Only a name"))));
        QVERIFY(query.contains(qMakePair(QStringLiteral("caption"), QString())));

        window()->load(QUrl(stage->redirect() + QStringLiteral("?post_id=1_2&post_id=3_4")));
        QTRY_VERIFY_WITH_TIMEOUT(!window(), webTimeout);
        QCOMPARE(*calls, 1);
    }
};

QTEST_MAIN(TestFeedDialog)
#include "tst_feeddialog.moc"

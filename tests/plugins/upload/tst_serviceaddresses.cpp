// The upload plug-in's service addresses: defaults for missing keys, loopback http taken, other
// schemes and hosts refused with a warning, and which addresses are the login-success page.
#include "plugins/upload/ServiceAddresses.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <QSettings>
#include <QtTest/QtTest>

using Upload::ServiceAddresses;

class TestServiceAddresses : public QObject
{
    Q_OBJECT

private slots:
    void addresses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value"); // null: the key is missing
        QTest::addColumn<bool>("taken");
        QTest::newRow("a missing Graph API key keeps the service's own address")
            << "graphUrl" << QString() << false;
        QTest::newRow("a missing web key keeps the service's own address") << "webUrl" << QString() << false;
        QTest::newRow("plain http to 127.0.0.1 with a port is taken") << "graphUrl"
                                                                      << "http://127.0.0.1:8123" << true;
        QTest::newRow("plain http to another loopback address is taken") << "webUrl"
                                                                         << "http://127.4.5.6" << true;
        QTest::newRow("plain http to localhost is taken") << "appPage"
                                                          << "http://localhost:99/page" << true;
        QTest::newRow("plain http to ::1 is taken") << "siteUrl"
                                                    << "http://[::1]:8000" << true;
        QTest::newRow("https to another host is taken") << "webUrl"
                                                        << "https://login.example.invalid" << true;
        QTest::newRow("plain http to another host is refused") << "graphUrl"
                                                               << "http://example.invalid" << false;
        QTest::newRow("ftp to this machine is refused") << "webUrl"
                                                        << "ftp://127.0.0.1/dialog" << false;
        QTest::newRow("an address without a host is refused") << "siteUrl"
                                                              << "https:///nowhere" << false;
    }
    void addresses()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(bool, taken);
        QSettings settings(TestSupport::makeTempDir() + QStringLiteral("/settings.ini"),
                           QSettings::IniFormat);
        if (!value.isNull())
            settings.setValue(QStringLiteral("Ostrevan/") + key, value);
        TestSupport::LogCapture log;
        const ServiceAddresses read = ServiceAddresses::read(settings);
        const ServiceAddresses defaults = ServiceAddresses::defaults();
        const QHash<QString, QPair<QString, QString>> byKey{
            {QStringLiteral("graphUrl"), {read.graphUrl, defaults.graphUrl}},
            {QStringLiteral("webUrl"), {read.webUrl, defaults.webUrl}},
            {QStringLiteral("appPage"), {read.appPage, defaults.appPage}},
            {QStringLiteral("siteUrl"), {read.siteUrl, defaults.siteUrl}}};
        QCOMPARE(byKey.value(key).first, taken ? value : byKey.value(key).second);
        const bool warned = log.count(QStringLiteral("Ostrevan/") + key) == 1;
        QCOMPARE(warned, !taken && !value.isNull());
    }

    void defaultsAreTheServicesHttpsHosts()
    {
        const ServiceAddresses defaults = ServiceAddresses::defaults();
        QCOMPARE(QUrl(defaults.graphUrl).scheme(), QStringLiteral("https"));
        QCOMPARE(QUrl(defaults.webUrl).scheme(), QStringLiteral("https"));
        QCOMPARE(defaults.redirectUrl(), defaults.webUrl + QStringLiteral("/connect/login_success.html"));
        QCOMPARE(defaults.oauthDialog(), defaults.webUrl + QStringLiteral("/dialog/oauth"));
        QCOMPARE(defaults.feedDialog(), defaults.webUrl + QStringLiteral("/dialog/feed"));
    }

    void redirectPage_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isRedirect");
        const QString page = QStringLiteral("http://127.0.0.1:8123/connect/login_success.html");
        QTest::newRow("the page itself") << page << true;
        QTest::newRow("the page with a trailing slash") << page + QLatin1Char('/') << true;
        QTest::newRow("the page with a query") << page + QStringLiteral("?error=access_denied") << true;
        QTest::newRow("the page with a fragment")
            << page + QStringLiteral("#access_token=T&expires_in=1") << true;
        QTest::newRow("another path on the same host")
            << QStringLiteral("http://127.0.0.1:8123/connect/login_failure.html") << false;
        QTest::newRow("the same path on another host")
            << QStringLiteral("http://127.0.0.2:8123/connect/login_success.html") << false;
        QTest::newRow("the same path on another port")
            << QStringLiteral("http://127.0.0.1:8124/connect/login_success.html") << false;
    }
    void redirectPage()
    {
        QFETCH(QString, address);
        QFETCH(bool, isRedirect);
        QSettings settings(TestSupport::makeTempDir() + QStringLiteral("/settings.ini"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Ostrevan/webUrl"), QStringLiteral("http://127.0.0.1:8123"));
        QCOMPARE(ServiceAddresses::read(settings).isRedirectUrl(QUrl(address)), isRedirect);
    }
};

QTEST_MAIN(TestServiceAddresses)
#include "tst_serviceaddresses.moc"

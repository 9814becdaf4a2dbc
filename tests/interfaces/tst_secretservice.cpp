// The credential store in a Secret Service: a private session bus with its own unlocked keyring.
#include "interfaces/CookieJar.h"
#include "interfaces/Protect.h"
#include "tests/support/PrivateBus.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest/QtTest>

class TestSecretService : public QObject
{
    Q_OBJECT

    QProcess bus;
    QProcess keyring;

    static void stop(QProcess &process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
        }
    }

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        const QString keyringDaemon = QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon"));
        if (daemon.isEmpty() || keyringDaemon.isEmpty())
            QSKIP("gnome-keyring-daemon or dbus-daemon is not installed: the Secret Service path is not "
                  "tested");
        // Only the keyring started below offers the service; nothing is activated on demand.
        const QByteArray address = TestSupport::startPrivateBus(bus, daemon);
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qunsetenv("LUMO_SECRETS");

        // The keyring lives in the test's own data folder and is unlocked with a password on stdin.
        keyring.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        keyring.start(keyringDaemon, {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                                      QStringLiteral("--components=secrets")});
        QVERIFY(keyring.waitForStarted());
        keyring.write("test-password");
        keyring.closeWriteChannel();
        QDBusConnection watcher =
            QDBusConnection::connectToBus(QString::fromLatin1(address), QStringLiteral("watch"));
        QVERIFY(watcher.isConnected());
        QTRY_VERIFY_WITH_TIMEOUT(
            watcher.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets")), 10000);
        QDBusConnection::disconnectFromBus(QStringLiteral("watch"));
    }

    void cleanupTestCase()
    {
        stop(keyring);
        stop(bus);
    }

    void sealsIntoTheKeyring()
    {
        const QByteArray secret("binary\0secret\xff", 14);
        QCOMPARE(Protect::seal(QStringLiteral("fbtoken"), secret), QStringLiteral("lvp1:keyring"));
        QVERIFY(!QFileInfo::exists(Protect::secretFilePath(QStringLiteral("fbtoken"))));
        QCOMPARE(Protect::open(QStringLiteral("fbtoken"), QStringLiteral("lvp1:keyring")), secret);
        QCOMPARE(Protect::open(QStringLiteral("other"), QStringLiteral("lvp1:keyring")), QByteArray());
    }

    void replacesAnOlderFileCopy()
    {
        qputenv("LUMO_SECRETS", "file");
        QCOMPARE(Protect::seal(QStringLiteral("cookies"), "old"), QStringLiteral("lvp1:file"));
        qunsetenv("LUMO_SECRETS");
        QCOMPARE(Protect::seal(QStringLiteral("cookies"), "new"), QStringLiteral("lvp1:keyring"));
        QVERIFY(!QFileInfo::exists(Protect::secretFilePath(QStringLiteral("cookies"))));
    }

    void cookieJarKeepsOnlyTheMarker()
    {
        const QUrl site(QStringLiteral("https://login.invalid/"));
        QNetworkCookie cookie("sid", "keyring-secret-value");
        cookie.setDomain(QStringLiteral("login.invalid"));
        cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(1));
        {
            Network::CookieJar jar;
            jar.setCookiesFromUrl({cookie}, site);
            jar.save();
        }
        QFile file(Network::CookieJar::filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(text.contains("lvp1:keyring"));
        QVERIFY(!text.contains("keyring-secret-value"));
        Network::CookieJar jar;
        const QList<QNetworkCookie> read = jar.cookiesForUrl(site);
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().value(), QByteArray("keyring-secret-value"));
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"

// The credential store's file backend, the older plain form, and the fall-back when the session
// bus has no Secret Service.
#include "interfaces/Protect.h"
#include "tests/support/LogCapture.h"
#include "tests/support/PrivateBus.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest/QtTest>

class TestProtect : public QObject
{
    Q_OBJECT

    QProcess bus;

private slots:
    void cleanupTestCase()
    {
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished();
        }
    }

    void fileBackendIsForTheUserOnly()
    {
        qputenv("LUMO_SECRETS", "file");
        const QString path = Protect::secretFilePath(QStringLiteral("fbtoken"));
        // A folder left with wider permissions is narrowed.
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile::setPermissions(QFileInfo(path).absolutePath(), QFileDevice::Permissions(0x7755));
        QCOMPARE(Protect::seal(QStringLiteral("fbtoken"), "token-value"), QStringLiteral("lvp1:file"));
        QCOMPARE(QFileInfo(path).absolutePath(),
                 QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                     QStringLiteral("/secrets"));
        QCOMPARE(QFile::permissions(path),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
        QCOMPARE(QFile::permissions(QFileInfo(path).absolutePath()), QFile::ReadOwner | QFile::WriteOwner |
                                                                         QFile::ExeOwner | QFile::ReadUser |
                                                                         QFile::WriteUser | QFile::ExeUser);
        QCOMPARE(Protect::open(QStringLiteral("fbtoken"), QStringLiteral("lvp1:file")),
                 QByteArray("token-value"));
        QVERIFY(QFile::remove(path));
        QCOMPARE(Protect::open(QStringLiteral("fbtoken"), QStringLiteral("lvp1:file")), QByteArray());
    }

    void open_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("a value without the prefix is the older plain form")
            << "plain-token" << QByteArray("plain-token");
        QTest::newRow("an empty value is empty") << "" << QByteArray();
        QTest::newRow("an unknown store gives nothing") << "lvp1:elsewhere" << QByteArray();
    }
    void open()
    {
        QFETCH(QString, value);
        QFETCH(QByteArray, expected);
        QCOMPARE(Protect::open(QStringLiteral("fbtoken"), value), expected);
    }

    void busWithoutSecretServiceFallsBack()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        // A bus that activates no services, so no keyring starts on demand.
        const QByteArray address = TestSupport::startPrivateBus(bus, daemon);
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        qunsetenv("LUMO_SECRETS");

        TestSupport::LogCapture log;
        QCOMPARE(Protect::seal(QStringLiteral("cookies"), "first"), QStringLiteral("lvp1:file"));
        QCOMPARE(Protect::seal(QStringLiteral("fbtoken"), "second"), QStringLiteral("lvp1:file"));
        QCOMPARE(log.count(QStringLiteral("No Secret Service")), 1);
        QCOMPARE(Protect::open(QStringLiteral("cookies"), QStringLiteral("lvp1:file")), QByteArray("first"));
        QCOMPARE(QFile::permissions(Protect::secretFilePath(QStringLiteral("cookies"))),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }
};

QTEST_GUILESS_MAIN(TestProtect)
#include "tst_protect.moc"

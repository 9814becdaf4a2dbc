#include "app/FilesysAPI.h"
#include "tests/app/UrlSink.h"
#include "tests/support/TestSupport.h"

#include <QDBusConnection>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest/QtTest>

// Stands in for the desktop's file manager on a private session bus.
class FakeFileManager : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    QStringList shown;
public slots:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId);
        shown += uris;
    }
};

class TestReveal : public QObject
{
    Q_OBJECT

    QProcess bus;
    QString address;
    UrlSink sink;
    QString file;

private slots:
    void initTestCase()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            QSKIP("dbus-daemon is not installed");
        bus.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
        QVERIFY(bus.waitForStarted());
        QTRY_VERIFY(bus.canReadLine());
        address = QString::fromLatin1(bus.readLine().trimmed());
        // Set before the first use of the session bus, which Qt connects once.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLatin1());
        QVERIFY(QDBusConnection::sessionBus().isConnected());

        QDesktopServices::setUrlHandler(QStringLiteral("file"), &sink, "open");
        file = TestSupport::makeTempDir() + QStringLiteral("/-n dir/#1 photo.jpg");
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile(file).open(QIODevice::WriteOnly);
    }

    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished();
        }
    }

    void init() { sink.opened.clear(); }

    void opensFolderWhenNoFileManagerAnswers()
    {
        FilesysAPI::revealInExplorer(file);
        QTRY_COMPARE(sink.opened.size(), 1);
        QCOMPARE(sink.opened.first(), QUrl::fromLocalFile(QFileInfo(file).absolutePath()));
    }

    void asksFileManagerToShowItem()
    {
        FakeFileManager manager;
        QDBusConnection fm = QDBusConnection::connectToBus(address, QStringLiteral("fm"));
        QVERIFY(fm.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                  QDBusConnection::ExportAllSlots));
        QVERIFY(fm.registerService(QStringLiteral("org.freedesktop.FileManager1")));

        FilesysAPI::revealInExplorer(file);
        QTRY_COMPARE(manager.shown.size(), 1);
        QCOMPARE(manager.shown.first(), QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded()));
        QVERIFY(manager.shown.first().startsWith(QLatin1String("file:///")));
        QVERIFY(manager.shown.first().contains(QLatin1String("%231%20photo.jpg")));
        QTest::qWait(100); // let the reply arrive: an answered call opens no folder
        QVERIFY(sink.opened.isEmpty());

        fm.unregisterService(QStringLiteral("org.freedesktop.FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fm"));
    }
};

QTEST_GUILESS_MAIN(TestReveal)
#include "tst_reveal.moc"

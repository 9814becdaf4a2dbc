#pragma once
// A private session bus for the tests of the credential store. Header only.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest/QtTest>

namespace TestSupport {

// Starts daemon (a dbus-daemon) in bus as a session bus that activates no services, so nothing,
// such as a keyring, starts on demand: its address, or an empty array when it did not start.
inline QByteArray startPrivateBus(QProcess &bus, const QString &daemon)
{
    const QString config =
        QDir(qEnvironmentVariable("LUMO_TEST_ROOT", QDir::tempPath())).filePath("bus.conf");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        qWarning() << "cannot write" << config;
        return QByteArray();
    }
    file.write("<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    file.close();
    bus.start(daemon, {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
    if (!bus.waitForStarted() || !QTest::qWaitFor([&bus] { return bus.canReadLine(); })) {
        qWarning() << "the session bus did not start:" << bus.errorString();
        return QByteArray();
    }
    return bus.readLine().trimmed();
}

} // namespace TestSupport

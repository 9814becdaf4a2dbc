// Two processes: with reuseWindow=1 a second start of the viewer hands its path to the running
// instance and exits 0; when the running instance does not answer, it opens the path itself.
// This test process plays the running instance on the viewer's own channel.
#include "app/InstanceChannel.h"
#include "app/Settings.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <fcntl.h>
#include <unistd.h>

class TestHandOver : public QObject
{
    Q_OBJECT

    QString viewer;
    QString folder;

    void startViewer(QProcess &child, const QStringList &args)
    {
        child.setWorkingDirectory(folder);
        child.start(viewer, args);
        QVERIFY(child.waitForStarted(10000));
    }

private slots:
    void initTestCase()
    {
        viewer = QDir(qEnvironmentVariable("LUMO_BIN_DIR")).filePath("Lumovira");
        QVERIFY2(QFileInfo(viewer).isExecutable(), qPrintable(viewer));
        QSettings s(settingsFilePath(), settingsFormat());
        s.setValue("reuseWindow", 1);
        folder = TestSupport::makeTempDir("pictures");
    }

    void relativePathReachesTheRunningInstance()
    {
        InstanceChannel running(InstanceChannel::defaultId());
        QVERIFY(!running.isRunning());
        QSignalSpy received(&running, &InstanceChannel::messageReceived);
        QProcess second;
        startViewer(second, {"photo.jpg"});
        QVERIFY(received.wait(30000));
        QCOMPARE(received.first().first().toString(), QDir(folder).filePath("photo.jpg"));
        QVERIFY(second.waitForFinished(5000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    void hungInstanceLetsTheSecondOpenThePath()
    {
        InstanceChannel running(InstanceChannel::defaultId());
        QVERIFY(!running.isRunning());
        QProcess second;
        second.setProcessChannelMode(QProcess::SeparateChannels);
        startViewer(second, {QDir(folder).filePath("late.jpg")});
        // Blocking waits keep this process from answering: it is hung for the viewer.
        QByteArray log;
        while (!log.contains("opening") && second.state() == QProcess::Running) {
            second.waitForReadyRead(30000);
            log += second.readAllStandardError();
        }
        QVERIFY2(log.contains("did not answer; opening"), log.constData());
        QVERIFY(log.contains(QDir(folder).filePath("late.jpg").toUtf8()));
        // It went on to open its own window instead of exiting.
        QVERIFY(!second.waitForFinished(2000));
        QCOMPARE(second.state(), QProcess::Running);
        second.kill();
        second.waitForFinished(10000);
    }

    void undecodableNameIsNeitherHandedOverNorOpened()
    {
        // Two files whose names differ only in bytes that are not UTF-8 decode alike.
        for (const char *name : {"/a\xff.jpg", "/a\xfe.jpg"}) {
            const int fd =
                ::open(QFile::encodeName(folder).append(name).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
        }
        InstanceChannel running(InstanceChannel::defaultId());
        QVERIFY(!running.isRunning());
        QSignalSpy received(&running, &InstanceChannel::messageReceived);
        QProcess second;
        second.setProcessChannelMode(QProcess::SeparateChannels);
        // QProcess encodes its arguments; the shell passes the raw byte.
        second.setWorkingDirectory(folder);
        second.start("/bin/sh", {"-c", "exec \"$0\" \"$(printf 'a\\377.jpg')\"", viewer});
        QVERIFY(second.waitForStarted(10000));
        QByteArray log;
        while (!log.contains("cannot be opened") && second.state() == QProcess::Running) {
            second.waitForReadyRead(30000);
            log += second.readAllStandardError();
        }
        QVERIFY2(log.contains("cannot be opened: its name is not valid UTF-8"), log.constData());
        // Its own window shows the message; the running instance got nothing.
        QVERIFY(!second.waitForFinished(1000));
        QVERIFY(received.isEmpty());
        second.kill();
        second.waitForFinished(10000);
    }
};

QTEST_GUILESS_MAIN(TestHandOver)
#include "tst_handover.moc"

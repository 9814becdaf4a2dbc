// The first decoder started by the launcher and taken over by the viewer's pool: taken only
// when it is this process's own child on a socket this process made, with the settings' limit;
// else let go (or left alone) and one started as before. Each pool case runs in a child process
// of its own, the pool being one per process. The launcher itself runs with a stand-in viewer.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "decoder/DecoderStart.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *ChildSwitch = "--pool-case";

DecoderStart::Started startForHandOver(unsigned long limitMb)
{
    const DecoderStart::Started started =
        DecoderStart::spawn(DecoderStart::programPath(), limitMb, DecoderStart::environment());
    if (started.pid > 0) {
        fcntl(started.sock, F_SETFD, 0);
        setenv(DecoderStart::HandOverVariable, DecoderStart::handOverText(started, limitMb).c_str(), 1);
    }
    return started;
}

bool decodes()
{
    const QString dir = TestSupport::makeTempDir();
    const QString picture = TestSupport::writeImage(dir, QStringLiteral("picture.png"), 64, 48);
    FImage image(FreeImage_LoadCBU(FIF_PNG, picture, nullptr, 0));
    return image.bitmap() && FreeImage_GetWidth(image.bitmap()) == 64;
}

bool isGone(pid_t pid)
{
    return ::kill(pid, 0) != 0;
}

// One pool case; prints what the parent checks and returns the exit code.
int poolCase(const QByteArray &name)
{
    pid_t handed = -1;
    int fd = -1;
    if (name == "taken" || name == "otherLimit" || name == "dead") {
        const DecoderStart::Started started =
            startForHandOver(name == "otherLimit" ? 1234 : DecoderStart::DefaultLimitMb);
        if (started.pid <= 0)
            return 2;
        handed = started.pid;
        if (name == "dead") {
            ::kill(handed, SIGKILL);
            waitpid(handed, nullptr, 0);
        }
    } else if (name == "notOurs") {
        // A pid that is no child of this process (the test's own: were it taken and let go, the
        // test would end), on a descriptor that is no socket of its own.
        fd = open("/dev/null", O_RDONLY);
        setenv(DecoderStart::HandOverVariable,
               (std::to_string(getppid()) + ":" + std::to_string(fd) + ":4096").c_str(), 1);
    }
    DecoderPool::takeHandedOver();
    if (std::getenv(DecoderStart::HandOverVariable))
        return 3;
    DecoderPool::start();
    if (!decodes())
        return 4;
    const QList<qint64> ids = DecoderPool::instance().processIds();
    const bool took = ids.contains(handed);
    std::printf("took=%d gone=%d fd=%d count=%d\n", took, handed > 0 && isGone(handed),
                fd >= 0 && fcntl(fd, F_GETFD) != -1, int(ids.size()));
    return 0;
}

} // namespace

class TestDecoderHandOver : public QObject
{
    Q_OBJECT

    static QByteArray runPoolCase(const QString &name)
    {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(ChildSwitch), name});
        if (!child.waitForFinished(60000) || child.exitStatus() != QProcess::NormalExit)
            return "crashed";
        if (child.exitCode() != 0)
            return "exit " + QByteArray::number(child.exitCode()) + ": " + child.readAllStandardError();
        return child.readAllStandardOutput().trimmed();
    }

private slots:
    void pool_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("taken") << "taken" << QByteArray("took=1 gone=0 fd=0 count=1");
        QTest::newRow("started with another limit")
            << "otherLimit" << QByteArray("took=0 gone=1 fd=0 count=1");
        QTest::newRow("dead before the pool asked") << "dead" << QByteArray("took=0 gone=1 fd=0 count=1");
        QTest::newRow("not this process's own") << "notOurs" << QByteArray("took=0 gone=0 fd=1 count=1");
    }

    void pool()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QCOMPARE(runPoolCase(name), expected);
    }

    // The launcher starts the decoder, names it and becomes the program beside it, with the
    // arguments it was given; a stand-in viewer reports what it found.
    void launcher()
    {
        QTemporaryDir dir;
        const QString launcher = dir.filePath(QStringLiteral("Lumovira"));
        QVERIFY(QFile::copy(QDir(qEnvironmentVariable("LUMO_BIN_DIR")).filePath(QStringLiteral("Lumovira")),
                            launcher));
        QFile::setPermissions(launcher, QFile::ReadOwner | QFile::ExeOwner);
        const QString viewer = dir.filePath(QStringLiteral("lumo_viewer"));
        // One line each: the decoder's parent, the viewer's own pid, what the named descriptor
        // is, the limit, then the arguments.
        QVERIFY(!TestSupport::writeFile(viewer,
                                        "#!/bin/sh\n"
                                        "v=\"$LUMO_STARTED_DECODER\"\n"
                                        "[ -n \"$v\" ] || { echo none; printf '%s\\n' \"$@\"; exit 0; }\n"
                                        "pid=${v%%:*}; rest=${v#*:}; fd=${rest%%:*}\n"
                                        "awk '/^PPid/ {print $2}' /proc/$pid/status\n"
                                        "echo $$\n"
                                        "readlink /proc/$$/fd/$fd | cut -c1-7\n"
                                        "echo ${rest#*:}\n"
                                        "printf '%s\\n' \"$@\"\n")
                     .isEmpty());
        QFile::setPermissions(viewer, QFile::ReadOwner | QFile::ExeOwner);

        QProcess run;
        run.start(launcher, {QStringLiteral("a b.jpg"), QStringLiteral("--x")});
        QVERIFY(run.waitForFinished(30000));
        const QList<QByteArray> lines = run.readAllStandardOutput().trimmed().split('\n');
        QCOMPARE(lines.size(), 6);
        QCOMPARE(lines[0], lines[1]); // the decoder is the viewer's own child
        QCOMPARE(lines[2], QByteArray("socket:"));
        QCOMPARE(lines[3], QByteArray("4096"));
        QCOMPARE(lines.mid(4), QList<QByteArray>({"a b.jpg", "--x"}));

        // Decoding in-process, there is none to start.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LUMO_DECODE_INPROCESS"), QStringLiteral("1"));
        run.setProcessEnvironment(env);
        run.start(launcher, {QStringLiteral("x.png")});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.readAllStandardOutput().trimmed(), QByteArray("none\nx.png"));

        // No viewer beside it: it says so and fails.
        QVERIFY(QFile::remove(viewer));
        run.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        run.start(launcher, QStringList());
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.exitCode(), 127);
        QVERIFY(run.readAllStandardError().contains("cannot start"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], ChildSwitch) == 0) {
        QCoreApplication app(argc, argv);
        return poolCase(argv[2]);
    }
    QCoreApplication app(argc, argv);
    TestDecoderHandOver test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_decoderhandover.moc"

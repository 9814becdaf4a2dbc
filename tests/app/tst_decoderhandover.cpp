// The first decoder started by the launcher and taken over by the viewer's pool: taken only
// when it is this process's own child on a socket this process made, with the settings' limit;
// else let go (or left alone) and one started as before. The decode the launcher asked of it is
// the first decode's when that is the same, else the decoder is replaced; no answer is read twice
// or left behind. Each pool case runs in a child process of its own, the pool being one per
// process. The launcher itself runs with a stand-in viewer.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "app/PixelBudget.h"
#include "app/Settings.h"
#include "decoder/DecodeWire.h"
#include "decoder/DecoderStart.h"
#include "tests/support/HeaderBombs.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest/QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char *ChildSwitch = "--pool-case";

// A picture of that width, in a folder of its own: a PNG or, by suffix, a JPEG.
QString picture(int width, const QString &suffix = QStringLiteral("png"))
{
    return TestSupport::writeImage(TestSupport::makeTempDir(), QStringLiteral("picture.") + suffix, width,
                                   48);
}

// Started as the launcher starts it; asks it for the picture at path as the launcher does.
DecoderStart::Started startForHandOver(unsigned long limitMb, const QString &path = QString())
{
    const DecoderStart::Started started =
        DecoderStart::spawn(DecoderStart::programPath(), limitMb, DecoderStart::environment());
    if (started.pid > 0) {
        fcntl(started.sock, F_SETFD, 0);
        const DecoderStart::Asked asked =
            path.isEmpty()
                ? DecoderStart::Asked()
                : DecoderStart::ask(started, QFile::encodeName(path).constData(), DecodeWire::InPlace);
        setenv(DecoderStart::HandOverVariable, DecoderStart::handOverText(started, limitMb, asked).c_str(),
               1);
    }
    return started;
}

// Decoded with the flags of the start's decode, which the launcher asks; null when it fails.
QImage decoded(const QString &path)
{
    const FREE_IMAGE_FORMAT format = path.endsWith(QLatin1String(".jpg")) ? FIF_JPEG : FIF_PNG;
    const FImage image(FreeImage_LoadCBU(format, path, nullptr, DecoderStart::loadFlagsFor(format)));
    return image.qimage().copy();
}

bool decodes(const QString &path, int width)
{
    return decoded(path).width() == width;
}

// A gradient, or its inverse, as a PNG without compression: both are of one size.
QByteArray storedPng(bool inverted)
{
    FIBITMAP *dib = TestSupport::makeGradient(64, 48, 24);
    if (inverted)
        FreeImage_Invert(dib);
    FIMEMORY *memory = FreeImage_OpenMemory();
    QByteArray bytes;
    BYTE *data = nullptr;
    DWORD size = 0;
    if (FreeImage_SaveToMemory(FIF_PNG, dib, memory, PNG_Z_NO_COMPRESSION) &&
        FreeImage_AcquireMemory(memory, &data, &size))
        bytes = QByteArray(reinterpret_cast<const char *>(data), int(size));
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(dib);
    return bytes;
}

// Writes the inverse over the picture in place, its size and modification time kept: to the
// pool it is still the file the launcher asked for, so that only that answer shows the first
// pixels.
bool rewriteKeepingIdentity(const QString &path)
{
    struct stat before = {};
    const QByteArray inverse = storedPng(true);
    QFile file(path);
    if (stat(QFile::encodeName(path).constData(), &before) != 0 || inverse.size() != before.st_size ||
        !file.open(QIODevice::WriteOnly) || file.write(inverse) != inverse.size())
        return false;
    file.close();
    const timespec times[2] = {before.st_atim, before.st_mtim};
    return utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool isGone(pid_t pid)
{
    return ::kill(pid, 0) != 0;
}

// Killed, whether it is still dying, is dead and not reaped yet, or is gone.
bool isKilled(pid_t pid)
{
    const QByteArray status = TestSupport::readFile(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.isEmpty())
        return true;
    for (const QByteArray &line : status.split('\n')) {
        if (line.startsWith("State:") && line.contains("zombie"))
            return true;
        if ((line.startsWith("SigPnd:") || line.startsWith("ShdPnd:")) &&
            (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGKILL - 1))))
            return true;
    }
    return false;
}

// One pool case; prints what the parent checks and returns the exit code.
int poolCase(const QByteArray &name)
{
    pid_t handed = -1;
    int fd = -1;
    const bool reduced = name == "askedReduced";
    const QString suffix = name == "askedJpeg" || reduced ? QStringLiteral("jpg") : QStringLiteral("png");
    const QString first = picture(64, suffix);
    const QString second = picture(32, suffix);
    const bool rewritten = name == "asked" || name == "askedOtherFlags";
    if (rewritten && TestSupport::writeFile(first, storedPng(false)).isEmpty())
        return 5;
    if (rewritten || name == "askedJpeg" || name == "askedAnother" || reduced) {
        // Asked for the first picture, or for the second while the first is decoded first.
        const DecoderStart::Started started =
            startForHandOver(DecoderStart::DefaultLimitMb, name == "askedAnother" ? second : first);
        if (started.pid <= 0)
            return 2;
        handed = started.pid;
        if (rewritten) {
            // The asked decode is over well before this (a picture of a few kilobytes).
            QThread::msleep(1000);
            if (!rewriteKeepingIdentity(first))
                return 6;
        }
    } else if (name == "taken" || name == "otherLimit" || name == "dead") {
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
    // The same file read with other flags first (as the early look reads it) is decoded anew,
    // and leaves the launcher's answer to the decode it was asked for.
    QImage otherFlags;
    if (name == "askedOtherFlags") {
        otherFlags = FImage(FreeImage_LoadCBU(FIF_PNG, first, nullptr,
                                              DecoderStart::loadFlagsFor(FIF_PNG) ^ PNG_IGNOREGAMMA))
                         .qimage()
                         .copy();
        if (otherFlags.isNull())
            return 8;
    }
    // A budget the picture does not fit whole: decoded reduced, the launcher's full decode goes.
    if (reduced)
        PixelBudget::setBytes(8 * 1024);
    // The first decode is the launcher's: its pixels are the picture's before it was rewritten.
    const QImage firstDecoded = decoded(first);
    PixelBudget::setBytes(0);
    // Let go at once: no later decode of another file is needed to free what it holds.
    for (int i = 0; i < 1000 && reduced && !isKilled(handed); ++i)
        QThread::msleep(10);
    if (reduced && !isKilled(handed))
        return 10;
    if (rewritten && firstDecoded.pixel(0, 0) == decoded(first).pixel(0, 0))
        return 7;
    if (!otherFlags.isNull() && otherFlags.pixel(0, 0) == firstDecoded.pixel(0, 0))
        return 9;
    // Each decode gets its own picture: an answer read twice, or one left unread, would give
    // the next decode on that decoder the picture before.
    if (firstDecoded.width() != (reduced ? 32 : 64) || !decodes(second, 32) || !decodes(first, 64))
        return 4;
    // An asked decoder the first decode let go is reaped, forgotten and replaced on the pool's
    // starter thread, shortly after (the header reads' decoder is the other one).
    const auto replacing = [handed] {
        const QList<qint64> ids = DecoderPool::instance().processIds();
        return isKilled(handed) && (ids.contains(handed) || ids.size() < 2);
    };
    for (int i = 0; i < 1000 && name.startsWith("asked") && replacing(); ++i)
        QThread::msleep(10);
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
        // The first decode's header read goes to a second decoder meanwhile.
        QTest::newRow("asked for the first decode") << "asked" << QByteArray("took=1 gone=0 fd=0 count=2");
        // Its header read comes as a stand-in from a memory file.
        QTest::newRow("asked for the first decode, a JPEG")
            << "askedJpeg" << QByteArray("took=1 gone=0 fd=0 count=2");
        QTest::newRow("asked for the first decode, the file read otherwise before")
            << "askedOtherFlags" << QByteArray("took=1 gone=0 fd=0 count=2");
        QTest::newRow("asked for another picture")
            << "askedAnother" << QByteArray("took=0 gone=1 fd=0 count=2");
        QTest::newRow("asked for the first decode, which is reduced")
            << "askedReduced" << QByteArray("took=0 gone=1 fd=0 count=2");
    }

    void pool()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, expected);
        QCOMPARE(runPoolCase(name), expected);
    }

    // What the launcher writes the viewer reads back; anything else in the variable is refused.
    void handOverText_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("parsed");
        QTest::addColumn<int>("format");
        QTest::newRow("a decoder") << QByteArray("12:5:4096") << true << -1;
        QTest::newRow("a decoder asked a decode")
            << QByteArray("12:5:4096:64769:131:2000:1700000000123456789:2:4096:1") << true << 2;
        QTest::newRow("half an asked decode") << QByteArray("12:5:4096:64769:131") << false << -1;
        QTest::newRow("no format") << QByteArray("12:5:4096:1:2:3:4:-1:0:1") << false << -1;
        QTest::newRow("something after it") << QByteArray("12:5:4096:1:2:3:4:13:0:1x") << false << -1;
        QTest::newRow("no limit") << QByteArray("12:5") << false << -1;
    }

    void handOverText()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, parsed);
        QFETCH(int, format);
        DecoderStart::Started started;
        unsigned long limitMb = 0;
        DecoderStart::Asked asked;
        QCOMPARE(DecoderStart::parseHandOver(text.constData(), &started, &limitMb, &asked), parsed);
        if (!parsed)
            return;
        QCOMPARE(asked.format, format);
        QCOMPARE(QByteArray::fromStdString(DecoderStart::handOverText(started, limitMb, asked)), text);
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

        // The first path that names a PNG or a JPEG is asked of the decoder: the file and the
        // request travel along, the pixels read across unless they are to come by memfd.
        const QString png = picture(40);
        for (const bool byMemfd : {false, true}) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            if (byMemfd)
                env.insert(QStringLiteral("LUMO_DECODE_BY_MEMFD"), QStringLiteral("1"));
            run.setProcessEnvironment(env);
            run.start(launcher, {QStringLiteral("--x"), png, QStringLiteral("a b.jpg")});
            QVERIFY(run.waitForFinished(30000));
            const QList<QByteArray> shown = run.readAllStandardOutput().trimmed().split('\n');
            QCOMPARE(shown.size(), 7);
            const QList<QByteArray> fields = shown[3].split(':');
            QCOMPARE(fields.size(), 8);
            QCOMPARE(fields[0], QByteArray("4096"));
            QCOMPARE(fields[3], QByteArray::number(QFileInfo(png).size()));
            QCOMPARE(fields.mid(5), QList<QByteArray>({"13", "0", byMemfd ? "0" : "1"}));
        }
        run.setProcessEnvironment(QProcessEnvironment::systemEnvironment());

        // A picture the viewer may not decode whole is not asked.
        const QString huge = TestSupport::writeFile(TestSupport::makeTempDir() + QStringLiteral("/huge.png"),
                                                    HeaderBombs::png(20000, 20000));
        run.start(launcher, {huge});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.readAllStandardOutput().trimmed().split('\n').value(3), QByteArray("4096"));

        // Decoding in-process as the settings file asks: none either.
        QVERIFY(!TestSupport::writeFile(settingsFilePath(), "[General]\ndecodeSandbox=false\n").isEmpty());
        QProcessEnvironment asSet = QProcessEnvironment::systemEnvironment();
        asSet.remove(QStringLiteral("LUMO_DECODE_SANDBOX"));
        run.setProcessEnvironment(asSet);
        run.start(launcher, {QStringLiteral("x.png")});
        QVERIFY(run.waitForFinished(30000));
        QCOMPARE(run.readAllStandardOutput().trimmed(), QByteArray("none\nx.png"));
        QVERIFY(QFile::remove(settingsFilePath()));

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

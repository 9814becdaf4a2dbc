// The built viewer started as a user starts it, in a user's environment (no logging rules): it
// says nothing on stderr through a run on a good, a broken and a multi-page picture; its command
// line answers; in a Wayland session it takes the X display or says in one line that there is none.
#include "decoder/TiffMessages.h"
#include "tests/support/TestSupport.h"
#include "tests/support/XWindows.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

namespace {

constexpr int Patience = 60000; // ms; a sanitized viewer starts slowly

// A user's shell: none of the variables that turn logs on, and no platform or session but the
// test's X display.
QProcessEnvironment userEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"QT_LOGGING_RULES", "LUMO_DEBUG", "LUMO_TRACE", "QT_QPA_PLATFORM",
                             "WAYLAND_DISPLAY", "XDG_SESSION_TYPE"})
        env.remove(QString::fromLatin1(name));
    return env;
}

// Reads the child's stderr into log until a line after offset holds text or the child ends.
bool readUntil(QProcess &child, QByteArray &log, const QByteArray &text, int offset = 0)
{
    QElapsedTimer clock;
    clock.start();
    while (log.indexOf(text, offset) < 0 && clock.elapsed() < Patience) {
        if (child.state() != QProcess::Running)
            break;
        child.waitForReadyRead(1000);
        log += child.readAllStandardError();
    }
    log += child.readAllStandardError();
    return log.indexOf(text, offset) >= 0;
}

// The lines that are not the start trace's.
QByteArray withoutTrace(const QByteArray &log)
{
    QByteArray rest;
    for (const QByteArray &line : log.split('\n')) {
        if (!line.isEmpty() && !line.startsWith("lumo.trace:"))
            rest += line + '\n';
    }
    return rest;
}

// A JPEG whose scan data holds stray markers: the reader gives up on it.
bool writeBrokenJpeg(const QString &path)
{
    if (TestSupport::writeImage(QFileInfo(path).path(), QFileInfo(path).fileName(), 640, 480).isEmpty())
        return false;
    QByteArray bytes = TestSupport::readFile(path);
    for (int i = bytes.size() / 3; i < bytes.size() - 2; i += 97)
        bytes[i] = char(0xff);
    return !TestSupport::writeFile(path, bytes).isEmpty();
}

bool writeCutJpeg(const QString &path)
{
    if (TestSupport::writeImage(QFileInfo(path).path(), QFileInfo(path).fileName(), 640, 480).isEmpty())
        return false;
    const QByteArray bytes = TestSupport::readFile(path);
    return !TestSupport::writeFile(path, bytes.left(bytes.size() / 2)).isEmpty();
}

} // namespace

class TestViewerStart : public QObject
{
    Q_OBJECT

    QString viewer;

    void start(QProcess &child, const QStringList &args, const QProcessEnvironment &env,
               const QString &dir = QString())
    {
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.setReadChannel(QProcess::StandardError);
        if (!dir.isEmpty())
            child.setWorkingDirectory(dir);
        child.start(viewer, args);
        QVERIFY(child.waitForStarted(10000));
    }

    // Asks the viewer's window to close, as its close button does, and waits for the end.
    static void closeWindow(QProcess &child, QByteArray &log)
    {
        const unsigned long window = XWindows::findWindow(child.processId(), QString(), Patience);
        QVERIFY2(window, "the viewer shows no window");
        XWindows::close(window);
        QVERIFY(child.waitForFinished(Patience));
        log += child.readAllStandardError();
    }

private slots:
    void initTestCase()
    {
        viewer = QDir(qEnvironmentVariable("LUMO_BIN_DIR")).filePath("Lumovira");
        QVERIFY2(QFileInfo(viewer).isExecutable(), qPrintable(viewer));
        TiffMessages::route(); // this process's TIFF writes talk as much as the reads
    }

    void quietRun_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a good JPEG and its preloaded neighbour") << "good";
        QTest::newRow("a JPEG that does not decode") << "broken";
        QTest::newRow("a JPEG cut short") << "cut";
        QTest::newRow("a TIFF of three pages") << "tiff";
    }
    void quietRun()
    {
        QFETCH(QString, kind);
        const QString folder = TestSupport::makeTempDir(kind);
        QString path = QDir(folder).filePath("a.jpg");
        if (kind == "good")
            QVERIFY(!TestSupport::writeImage(folder, "a.jpg", 640, 480).isEmpty());
        else if (kind == "broken")
            QVERIFY(writeBrokenJpeg(path));
        else if (kind == "cut")
            QVERIFY(writeCutJpeg(path));
        else {
            path = QDir(folder).filePath("a.tif");
            QVERIFY(TestSupport::writeTiff(path, 3, 320, 240));
        }
        // The neighbour the good picture preloads.
        QVERIFY(!TestSupport::writeImage(folder, "b.jpg", 320, 240).isEmpty());

        QProcessEnvironment env = userEnvironment();
        env.insert("LUMO_TRACE", "1"); // says when the first frame is on the window
        QProcess child;
        start(child, {path}, env);
        QByteArray log;
        QVERIFY2(readUntil(child, log, "frame swapped"), log.constData());
        if (kind == "good") {
            const QByteArray preload = "decode start " + QFile::encodeName(QDir(folder).filePath("b.jpg"));
            QVERIFY2(readUntil(child, log, preload), log.constData());
            QVERIFY2(readUntil(child, log, "decode end", log.indexOf(preload)), log.constData());
        }
        closeWindow(child, log);
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(withoutTrace(log)), QString());
    }

    // Asked for, the debug lines come, and libtiff's notes about tags among them.
    void debugLinesWhenAsked()
    {
        const QString folder = TestSupport::makeTempDir("debug");
        const QString path = QDir(folder).filePath("a.tif");
        QVERIFY(TestSupport::writeTiff(path, 3, 320, 240));
        QProcessEnvironment env = userEnvironment();
        env.insert("LUMO_DEBUG", "1");
        QProcess child;
        start(child, {path}, env);
        QByteArray log;
        QVERIFY2(readUntil(child, log, "GL_RENDERER"), log.constData());
        closeWindow(child, log);
        QVERIFY2(log.contains("lumo.app: First window size"), log.constData());
        // libtiff's notes about the tags it does not know are among them, and nowhere else.
        int routed = 0;
        for (const QByteArray &line : log.split('\n')) {
            QVERIFY2(!line.startsWith("TIFF"), line.constData());
            routed += line.startsWith("lumo.core:") && line.contains("libtiff: TIFFFieldWithTag");
        }
        QVERIFY2(routed > 0, log.constData());
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("--help prints the usage")
            << QStringList{"--help"} << 0 << "Usage: Lumovira" << QString();
        QTest::newRow("-h prints it too") << QStringList{"-h"} << 0 << "Usage: Lumovira" << QString();
        QTest::newRow("--version prints the project's version")
            << QStringList{"--version"} << 0 << "Lumovira Image Viewer " LUMO_VERSION "\n"
            << QString();
        QTest::newRow("an unknown option prints the usage on stderr")
            << QStringList{"--bogus", "a.jpg"} << 2 << QString() << "Usage: Lumovira";
    }
    void commandLine()
    {
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QString, out);
        QFETCH(QString, err);
        QProcess child;
        start(child, args, userEnvironment());
        QVERIFY(child.waitForFinished(Patience));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), exitCode);
        const QString stdOut = QString::fromLocal8Bit(child.readAllStandardOutput());
        const QString stdErr = QString::fromLocal8Bit(child.readAllStandardError());
        QVERIFY2(out.isEmpty() ? stdOut.isEmpty() : stdOut.startsWith(out), qPrintable(stdOut));
        QVERIFY2(err.isEmpty() ? stdErr.isEmpty() : stdErr.startsWith(err), qPrintable(stdErr));
        if (!out.isEmpty() && out.startsWith("Usage"))
            QVERIFY(stdOut.contains("--version"));
    }

    // Names that begin with dashes open: after "--", and as they are when the file exists.
    void dashedNamesOpen_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("name");
        QTest::newRow("after two dashes") << QStringList{"--", "-dash.jpg"} << "-dash.jpg";
        QTest::newRow("a long-option name that exists") << QStringList{"--odd.jpg"} << "--odd.jpg";
        QTest::newRow("--help after two dashes") << QStringList{"--", "--help"} << "--help";
    }
    void dashedNamesOpen()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, name);
        const QString folder = TestSupport::makeTempDir();
        // Written as a JPEG, then named; the viewer tells the format from the content.
        const QString written = TestSupport::writeImage(folder, "picture.jpg", 320, 240);
        QVERIFY(!written.isEmpty());
        QVERIFY(QFile::rename(written, QDir(folder).filePath(name)));
        QProcessEnvironment env = userEnvironment();
        env.insert("LUMO_TRACE", "1");
        QProcess child;
        start(child, args, env, folder);
        QByteArray log;
        const QByteArray shown = "decode start " + QFile::encodeName(QDir(folder).filePath(name));
        QVERIFY2(readUntil(child, log, shown), log.constData());
        closeWindow(child, log);
        QCOMPARE(child.exitCode(), 0);
    }

    // Plasma sets QT_QPA_PLATFORM=wayland; the window goes to XWayland's display instead.
    void waylandSessionTakesTheXDisplay()
    {
        const QString folder = TestSupport::makeTempDir("wayland");
        const QString path = TestSupport::writeImage(folder, "a.jpg", 320, 240);
        QProcessEnvironment env = userEnvironment();
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("WAYLAND_DISPLAY", "wayland-x");
        env.insert("XDG_SESSION_TYPE", "wayland");
        QProcess child;
        start(child, {path}, env);
        QByteArray log;
        closeWindow(child, log);
        QCOMPARE(child.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(log), QString());
    }

    void waylandSessionWithoutXEnds()
    {
        QProcessEnvironment env = userEnvironment();
        env.insert("QT_QPA_PLATFORM", "wayland");
        env.insert("WAYLAND_DISPLAY", "wayland-x");
        env.remove("DISPLAY");
        QProcess child;
        start(child, {"a.jpg"}, env);
        QVERIFY(child.waitForFinished(Patience));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        const QByteArray err = child.readAllStandardError();
        QVERIFY2(err.endsWith('\n') && err.count('\n') == 1, err.constData());
        QVERIFY2(err.contains("no X display is reachable (DISPLAY is not set)"), err.constData());
        QVERIFY(child.readAllStandardOutput().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestViewerStart)
#include "tst_viewerstart.moc"

// Start-up decisions: single-instance mode, the path this process opens and the copies it
// starts, and the first window size from the image header.
#include "app/Settings.h"
#include "app/Startup.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QtTest>

#include <dlfcn.h>

class TestStartup : public QObject
{
    Q_OBJECT

    struct Start
    {
        QString program;
        QStringList args;
        QString dir;
    };
    QList<Start> starts;

    static void setReuseWindow(const QVariant &value)
    {
        QSettings s(settingsFilePath(), settingsFormat());
        if (value.isValid())
            s.setValue(QStringLiteral("reuseWindow"), value);
        else
            s.remove(QStringLiteral("reuseWindow"));
    }

private slots:
    void init()
    {
        starts.clear();
        Startup::setLauncher([this](const QString &p, const QStringList &a, const QString &d) {
            starts.append({p, a, d});
            return true;
        });
    }

    void singleInstance_data()
    {
        QTest::addColumn<QVariant>("reuse");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("single");
        const QStringList none;
        QTest::newRow("absent") << QVariant() << none << false;
        QTest::newRow("absent, -spawn") << QVariant() << QStringList{"-spawn"} << false;
        QTest::newRow("0") << QVariant(0) << none << false;
        QTest::newRow("text") << QVariant("yes") << none << false;
        QTest::newRow("1") << QVariant(1) << none << true;
        QTest::newRow("1, path") << QVariant(1) << QStringList{"/a.jpg"} << true;
        QTest::newRow("1, -spawn") << QVariant(1) << QStringList{"-spawn", "/a.jpg"} << false;
        QTest::newRow("1, other switch") << QVariant(1) << QStringList{"-x", "/a.jpg"} << true;
        QTest::newRow("1, -spawn later") << QVariant(1) << QStringList{"/a.jpg", "-spawn"} << true;
        QTest::newRow("1, -Spawn") << QVariant(1) << QStringList{"-Spawn"} << true;
    }
    void singleInstance()
    {
        QFETCH(QVariant, reuse);
        QFETCH(QStringList, args);
        QFETCH(bool, single);
        setReuseWindow(reuse);
        QList<QByteArray> bytes{"/usr/bin/Lumovira"};
        for (const QString &a : args)
            bytes << a.toUtf8();
        std::vector<char *> argv;
        for (QByteArray &b : bytes)
            argv.push_back(b.data());
        QCOMPARE(Startup::isSingleInstance(int(argv.size()), argv.data()), single);
    }

    void path_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("spawned");
        const QString prog = "/opt/lumo/Lumovira";
        QTest::newRow("nothing") << QStringList{prog} << QString() << QStringList();
        QTest::newRow("absolute") << QStringList{prog, "/pics/a.jpg"} << "/pics/a.jpg" << QStringList();
        QTest::newRow("relative") << QStringList{prog, "a.jpg"} << "/work/dir/a.jpg" << QStringList();
        QTest::newRow("relative with folder")
            << QStringList{prog, "../up/b.png"} << "/work/up/b.png" << QStringList();
        QTest::newRow("file url") << QStringList{prog, "file:///pics/a%20b.jpg"} << "/pics/a b.jpg"
                                  << QStringList();
        QTest::newRow("web url dropped")
            << QStringList{prog, "http://example.com/a.jpg", "/pics/b.jpg"} << "/pics/b.jpg" << QStringList();
        QTest::newRow("switches dropped")
            << QStringList{prog, "-spawn", "-x", "/pics/a.jpg"} << "/pics/a.jpg" << QStringList();
        // A start through a symlinked launcher: the first argument is never a path to open.
        QTest::newRow("program path dropped always")
            << QStringList{"/usr/bin/lumovira-link"} << QString() << QStringList();
        QTest::newRow("program's own file as a later path")
            << QStringList{prog, prog} << prog << QStringList();
        QTest::newRow("three paths") << QStringList{prog, "/p/a.jpg", "b.jpg", "/p/c.jpg"} << "/p/a.jpg"
                                     << QStringList{"/work/dir/b.jpg", "/p/c.jpg"};
    }
    void path()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, path);
        QFETCH(QStringList, spawned);
        setReuseWindow(QVariant());
        QCOMPARE(Startup::pathFromArguments(args, "/work/dir"), path);
        QStringList got;
        for (const Start &s : starts) {
            QCOMPARE(s.program, QCoreApplication::applicationFilePath());
            QCOMPARE(s.dir, QCoreApplication::applicationDirPath());
            QCOMPARE(s.args.size(), 1);
            got << s.args.first();
        }
        QCOMPARE(got, spawned);
    }

    // File names that look like switches, in a real folder: a switch is only what names no file.
    void dashedNames_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("path");
        const QString prog = "/opt/lumo/Lumovira";
        QTest::newRow("after two dashes") << QStringList{prog, "--", "-dash.jpg"} << "-dash.jpg";
        QTest::newRow("through the current folder") << QStringList{prog, "./-dash.jpg"} << "-dash.jpg";
        QTest::newRow("an existing file alone") << QStringList{prog, "-dash.jpg"} << "-dash.jpg";
        QTest::newRow("a switch that names no file") << QStringList{prog, "-x", "plain.jpg"} << "plain.jpg";
        QTest::newRow("after two dashes even when missing")
            << QStringList{prog, "--", "-missing.jpg"} << "-missing.jpg";
        QTest::newRow("a second pair of dashes is a path") << QStringList{prog, "--", "--"} << "--";
        QTest::newRow("a url after two dashes is a relative path")
            << QStringList{prog, "--", "file:///pics/a.jpg"} << "file:/pics/a.jpg";
    }
    void dashedNames()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, path);
        setReuseWindow(QVariant());
        const QString dir = TestSupport::makeTempDir();
        for (const char *name : {"-dash.jpg", "plain.jpg"}) {
            QFile f(dir + "/" + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QCOMPARE(Startup::pathFromArguments(args, dir), QDir::cleanPath(dir + "/" + path));
        QVERIFY(starts.isEmpty());
    }

    // What the command line asks before anything starts, in a folder holding "--odd.jpg".
    void request_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("request");
        const int start = int(Startup::Request::Start), help = int(Startup::Request::Help),
                  version = int(Startup::Request::Version), unknown = int(Startup::Request::UnknownOption);
        QTest::newRow("no arguments start") << QStringList() << start;
        QTest::newRow("a path starts") << QStringList{"a.jpg"} << start;
        QTest::newRow("--help asks for the usage") << QStringList{"--help"} << help;
        QTest::newRow("-h asks for the usage") << QStringList{"-h"} << help;
        QTest::newRow("--help after a path still does") << QStringList{"a.jpg", "--help"} << help;
        QTest::newRow("--version asks for the version") << QStringList{"--version"} << version;
        QTest::newRow("the first answer wins") << QStringList{"--version", "--help"} << version;
        QTest::newRow("an unknown long option") << QStringList{"--bogus", "a.jpg"} << unknown;
        QTest::newRow("an unknown option with a value") << QStringList{"--zoom=2"} << unknown;
        QTest::newRow("an unknown option before --help") << QStringList{"--bogus", "--help"} << unknown;
        QTest::newRow("a long option that names a file opens it") << QStringList{"--odd.jpg"} << start;
        QTest::newRow("after -- everything is a path")
            << QStringList{"--", "--help", "--version", "--bogus"} << start;
        QTest::newRow("-- alone starts") << QStringList{"--"} << start;
        QTest::newRow("single-dash switches are the start's")
            << QStringList{"-spawn", "-x", "a.jpg"} << start;
        QTest::newRow("Qt's own switches too") << QStringList{"-platform", "xcb", "a.jpg"} << start;
        QTest::newRow("-help is no usage") << QStringList{"-help"} << start;
    }
    void request()
    {
        QFETCH(QStringList, args);
        QFETCH(int, request);
        const QString dir = TestSupport::makeTempDir();
        QFile odd(dir + "/--odd.jpg");
        QVERIFY(odd.open(QIODevice::WriteOnly));
        QCOMPARE(int(Startup::requestOf(QStringList{"/opt/lumo/Lumovira"} + args, dir)), request);
    }

    // The usage names what a user needs to know; the version is the project's.
    void usageAndVersion()
    {
        const QString usage = Startup::usageText();
        for (const QString &needed :
             {QStringLiteral("Usage: Lumovira [PATH]"), QStringLiteral("--help"), QStringLiteral("--version"),
              QStringLiteral("--"), settingsFilePath(), QStringLiteral("reuseWindow=1"),
              QStringLiteral("LUMO_DEBUG=1"), QStringLiteral("QT_LOGGING_RULES"),
              QStringLiteral("LUMO_TRACE=1"), QStringLiteral("QT_QPA_PLATFORM")})
            QVERIFY2(usage.contains(needed), qPrintable(needed));
        QVERIFY(usage.endsWith('\n'));
        QCOMPARE(Startup::versionText(), QStringLiteral("Lumovira Image Viewer " LUMO_VERSION));
    }

    // The platform a start takes: X11 through XWayland in a Wayland session, and where no X
    // display answers the start ends; X is asked only for Wayland.
    void platform_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("waylandDisplay");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::addColumn<bool>("xAnswers");
        QTest::addColumn<int>("taken");
        QTest::addColumn<bool>("xAsked");
        const int asSet = int(Startup::Platform::AsSet), x11 = int(Startup::Platform::X11),
                  none = int(Startup::Platform::NoXDisplay);
        const QByteArray empty;
        QTest::newRow("an X11 session is left as it is")
            << empty << empty << QByteArray("x11") << true << asSet << false;
        QTest::newRow("no session at all is left too") << empty << empty << empty << false << asSet << false;
        QTest::newRow("Wayland asked for with XWayland takes X11")
            << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland") << true << x11
            << true;
        QTest::newRow("Wayland asked for without an X display ends")
            << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland") << false << none
            << true;
        QTest::newRow("a list that tries Wayland first")
            << QByteArray("wayland;xcb") << empty << empty << true << x11 << true;
        QTest::newRow("another Wayland plug-in")
            << QByteArray("wayland-egl") << empty << empty << true << x11 << true;
        QTest::newRow("a Wayland session by its display, nothing asked")
            << empty << QByteArray("wayland-0") << empty << true << x11 << true;
        QTest::newRow("a Wayland session by its type, nothing asked")
            << empty << empty << QByteArray("wayland") << true << x11 << true;
        QTest::newRow("a Wayland session without an X display ends")
            << empty << QByteArray("wayland-0") << QByteArray("wayland") << false << none << true;
        QTest::newRow("xcb asked for in a Wayland session stays")
            << QByteArray("xcb") << QByteArray("wayland-0") << QByteArray("wayland") << false << asSet
            << false;
        QTest::newRow("offscreen stays, Wayland or not")
            << QByteArray("offscreen") << QByteArray("wayland-0") << empty << false << asSet << false;
    }
    void platform()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, waylandDisplay);
        QFETCH(QByteArray, sessionType);
        QFETCH(bool, xAnswers);
        QFETCH(int, taken);
        QFETCH(bool, xAsked);
        bool asked = false;
        const Startup::Platform got =
            Startup::platformFor({platform, waylandDisplay, sessionType}, [&asked, xAnswers] {
                asked = true;
                return xAnswers;
            });
        QCOMPARE(int(got), taken);
        QCOMPARE(asked, xAsked);
    }

    void spawnWithReuse()
    {
        setReuseWindow(1);
        QCOMPARE(Startup::pathFromArguments({"/x/Lumovira", "/p/A", "/p/B", "/p/C"}, "/"), QString("/p/A"));
        QCOMPARE(starts.size(), 2);
        QCOMPARE(starts.at(0).args, QStringList({"-spawn", "/p/B"}));
        QCOMPARE(starts.at(1).args, QStringList({"-spawn", "/p/C"}));
    }

    // The tuning leaves what the user chose, and the environment as it was once restored.
    void softwareGLTuning()
    {
        qunsetenv("DRAW_USE_LLVM");
        qputenv("GALLIVM_PERF", "nopt,no_filter_hacks");
        Startup::SoftwareGLTuning tuning;
        QCOMPARE(qgetenv("DRAW_USE_LLVM"), QByteArray("0"));
        QCOMPARE(qgetenv("GALLIVM_PERF"), QByteArray("nopt,no_filter_hacks"));
        tuning.restore();
        QVERIFY(!qEnvironmentVariableIsSet("DRAW_USE_LLVM"));
        QCOMPARE(qgetenv("GALLIVM_PERF"), QByteArray("nopt,no_filter_hacks"));
        qunsetenv("GALLIVM_PERF");
    }

    void glDriverPreload()
    {
        void *vendor = dlopen("libGLX_mesa.so.0", RTLD_LAZY | RTLD_LOCAL);
        char origin[4096] = {};
        if (!vendor || dlinfo(vendor, RTLD_DI_ORIGIN, origin) != 0)
            QSKIP("Mesa's GLX library is not installed");
        const QByteArray driver = QByteArray(origin) + "/dri/swrast_dri.so";
        qunsetenv("LIBGL_DRIVERS_PATH");
        {
            Startup::GLDriverPreload preload;
            preload.wait();
        }
        // Loaded and kept for the window's context.
        QVERIFY(dlopen(driver.constData(), RTLD_LAZY | RTLD_NOLOAD));
    }

    // An X server of its own with these screens; its display name, empty when it did not start.
    static QByteArray startXvfb(QProcess &xvfb, const QStringList &screens)
    {
        QStringList args{QStringLiteral("-displayfd"), QStringLiteral("1")};
        for (int i = 0; i < screens.size(); ++i)
            args << QStringLiteral("-screen") << QString::number(i) << screens.at(i);
        xvfb.start(QStringLiteral("Xvfb"), args << QStringLiteral("-nolisten") << QStringLiteral("tcp"));
        if (!xvfb.waitForReadyRead(10000))
            return QByteArray();
        return ':' + xvfb.readLine().trimmed();
    }

    // In a Wayland session the application object is made on X11; the programs the window
    // starts see the session's own value again.
    void x11PlatformForTheApplicationObjectOnly_data()
    {
        QTest::addColumn<QByteArray>("platform");
        QTest::addColumn<QByteArray>("sessionType");
        QTest::newRow("Wayland asked for") << QByteArray("wayland") << QByteArray("wayland");
        QTest::newRow("nothing asked in a Wayland session") << QByteArray() << QByteArray("wayland");
    }
    void x11PlatformForTheApplicationObjectOnly()
    {
        QFETCH(QByteArray, platform);
        QFETCH(QByteArray, sessionType);
        QProcess xvfb;
        const QByteArray display = startXvfb(xvfb, {QStringLiteral("640x480x24")});
        QVERIFY(!display.isEmpty());
        const QByteArray before = qgetenv("DISPLAY");
        const QByteArray testPlatform = qgetenv("QT_QPA_PLATFORM");
        qputenv("DISPLAY", display);
        qputenv("XDG_SESSION_TYPE", sessionType);
        if (platform.isEmpty())
            qunsetenv("QT_QPA_PLATFORM");
        else
            qputenv("QT_QPA_PLATFORM", platform);
        bool ok = false;
        QByteArray taken, restored;
        bool stillSet = false;
        {
            Startup::X11Platform x11;
            ok = x11.ok();
            taken = qgetenv("QT_QPA_PLATFORM");
            x11.restore();
            restored = qgetenv("QT_QPA_PLATFORM");
            stillSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
        }
        qputenv("DISPLAY", before);
        qputenv("QT_QPA_PLATFORM", testPlatform);
        qunsetenv("XDG_SESSION_TYPE");
        xvfb.terminate();
        xvfb.waitForFinished(5000);
        QVERIFY(ok);
        QCOMPARE(taken, QByteArray("xcb"));
        QCOMPARE(restored, platform);
        QCOMPARE(stillSet, !platform.isEmpty());
    }

    // A server of two screens of their own sizes, and one that does not answer.
    void primaryScreenSize()
    {
        QProcess xvfb;
        const QByteArray display =
            startXvfb(xvfb, {QStringLiteral("1234x567x24"), QStringLiteral("640x960x24")});
        QVERIFY(!display.isEmpty());
        const QByteArray before = qgetenv("DISPLAY");
        qputenv("DISPLAY", display);
        const QSize first = Startup::primaryScreenSize();
        qputenv("DISPLAY", display + ".1");
        const QSize second = Startup::primaryScreenSize();
        xvfb.terminate();
        xvfb.waitForFinished(5000);
        qputenv("DISPLAY", display);
        const QSize gone = Startup::primaryScreenSize();
        qputenv("DISPLAY", before);
        QCOMPARE(first, QSize(1234, 567));
        QCOMPARE(second, QSize(640, 960));
        QCOMPARE(gone, QSize());
    }

    void firstSize_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("image");
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::newRow("empty path") << "none" << QSize() << 0 << QSize(800, 600);
        QTest::newRow("missing file") << "missing" << QSize() << 0 << QSize(800, 600);
        QTest::newRow("not an image") << "text" << QSize() << 0 << QSize(800, 600);
        QTest::newRow("small") << "jpg" << QSize(640, 480) << -1 << QSize(800, 600);
        QTest::newRow("tall") << "jpg" << QSize(300, 900) << -1 << QSize(800, 900);
        QTest::newRow("large") << "jpg" << QSize(4000, 3000) << 1 << QSize(4000, 3000);
        QTest::newRow("rotated 90") << "jpg" << QSize(4000, 3000) << 6 << QSize(3000, 4000);
        QTest::newRow("rotated 180") << "jpg" << QSize(4000, 3000) << 3 << QSize(4000, 3000);
        QTest::newRow("transposed") << "jpg" << QSize(1200, 900) << 5 << QSize(900, 1200);
        QTest::newRow("rotated 270") << "jpg" << QSize(1200, 900) << 8 << QSize(900, 1200);
        QTest::newRow("orientation 0") << "jpg" << QSize(1200, 900) << 0 << QSize(1200, 900);
        QTest::newRow("orientation 9") << "jpg" << QSize(1200, 900) << 9 << QSize(1200, 900);
        QTest::newRow("png") << "png" << QSize(1000, 700) << 0 << QSize(1000, 700);
        QTest::newRow("gif") << "gif" << QSize(1000, 700) << 0 << QSize(1000, 700);
    }
    void firstSize()
    {
        QFETCH(QString, kind);
        QFETCH(QSize, image);
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        const QString dir = TestSupport::makeTempDir();
        QString path;
        if (kind == "missing") {
            path = dir + "/none.jpg";
        } else if (kind == "text") {
            path = dir + "/notes.jpg";
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("not a picture at all\n");
        } else if (kind == "jpg") {
            path = dir + "/a.jpg";
            QVERIFY(ExifJpeg::write(path, image.width(), image.height(), orientation));
        } else if (kind == "png" || kind == "gif") {
            // FreeImage reads no GIF header alone: the size has to come from a decode.
            path = dir + "/a." + kind;
            FIBITMAP *dib = FreeImage_Allocate(image.width(), image.height(), 8);
            const bool saved = TestSupport::saveBitmap(dib, path);
            FreeImage_Unload(dib);
            QVERIFY(saved);
        }
        QCOMPARE(Startup::firstWindowSize(path), size);
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"

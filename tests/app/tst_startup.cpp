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

    // A server of two screens of their own sizes, and one that does not answer.
    void primaryScreenSize()
    {
        QProcess xvfb;
        xvfb.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1234x567x24"), QStringLiteral("-screen"),
                    QStringLiteral("1"), QStringLiteral("640x960x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
        QVERIFY(xvfb.waitForReadyRead(10000));
        const QByteArray display = ':' + xvfb.readLine().trimmed();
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

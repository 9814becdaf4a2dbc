// Plug-in lookup through the Edit and Metadata proxies: the built plug-ins are found, an
// impostor under the EXIF name is refused, and a missing edit plug-in quits the program.
#include "app/Edit.h"
#include "app/Metadata.h"
#include "app/PluginLoader.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>

#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QMatrix4x4>
#include <QProcess>
#include <QSemaphore>
#include <QSize>
#include <QThreadPool>
#include <QtTest/QtTest>

#include <atomic>
#include <cstring>

namespace {

// --- Child modes: run in a fresh process, since each proxy looks its plug-in up once. ---

std::atomic<int> impostorsCreated{0};
std::atomic<int> impostorsDestroyed{0};

void countImpostors(QtMsgType type, QMessageLogContext const &, QString const &message)
{
    if (message == QLatin1String("impostor created"))
        ++impostorsCreated;
    if (message == QLatin1String("impostor destroyed"))
        ++impostorsDestroyed;
    fprintf(stderr, "%s\n", qPrintable(message));
    (void)type;
}

// The edit plug-in is missing: the asking pool thread gets null, the loop quits with 1.
int childMissingEdit(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QThreadPool::globalInstance()->start([] {
        FIBITMAP *dib = FreeImage_Allocate(4, 4, 24);
        FIBITMAP *out = Edit().resized(dib, QSize(2, 2), 1);
        fprintf(stdout, "%s\n", out ? "result" : "null result");
        fflush(stdout);
        FreeImage_Unload(out);
        FreeImage_Unload(dib);
    });
    return app.exec();
}

// An IEdit-only library named as the EXIF plug-in; two pool threads ask at once.
int childImpostor(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(countImpostors);
    QSemaphore ready, go;
    std::atomic<int> succeeded{0};
    for (int i = 0; i < 2; ++i)
        QThreadPool::globalInstance()->start([&] {
            ready.release();
            go.acquire();
            if (Metadata().rotateLossless(QStringLiteral("a.jpg"), QStringLiteral("b.jpg"), 6))
                ++succeeded;
        });
    ready.acquire(2);
    go.release(2);
    QThreadPool::globalInstance()->waitForDone();

    Metadata exif;
    int l = 0, t = 0, r = 16, b = 16;
    const ExifBlock raw{reinterpret_cast<uchar *>(const_cast<char *>("Exif\0\0")), 6};
    const ExifBlock block = exif.rebuildExif(raw, 4, 4, nullptr);
    if (exif.cropLossless("a.jpg", "b.jpg", l, t, r, b, 1) || exif.fixupRect("a.jpg", l, t, r, b, 1) ||
        block.data || block.size)
        ++succeeded;
    const QString path = Plugins::pluginFolder() + QStringLiteral("/libQuillomar.so");
    QFile maps(QStringLiteral("/proc/self/maps"));
    maps.open(QIODevice::ReadOnly);
    const bool mapped = maps.readAll().contains(QFile::encodeName(path));
    fprintf(stdout, "created=%d destroyed=%d succeeded=%d loaded=%d mapped=%d\n", impostorsCreated.load(),
            impostorsDestroyed.load(), succeeded.load(), int(QPluginLoader(path).isLoaded()), int(mapped));
    return 0;
}

struct ChildResult
{
    int exitCode = -1;
    QByteArray out, err;
};

ChildResult runChild(QString const &mode, QString const &pluginDir)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LUMO_PLUGIN_DIR"), pluginDir);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    child.waitForFinished(120000);
    ChildResult r;
    r.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    r.out = child.readAllStandardOutput();
    r.err = child.readAllStandardError();
    return r;
}

} // namespace

class TestPlugins : public QObject
{
    Q_OBJECT

private slots:
    void findsBuiltPlugins()
    {
        QVERIFY(QFile::exists(QDir(Plugins::pluginFolder()).filePath("libTindrel.so")));
        FIBITMAP *dib = FreeImage_Allocate(20, 10, 24);
        FIBITMAP *small = Edit().resized(dib, QSize(7, 3), 1);
        QVERIFY(small);
        QCOMPARE(FreeImage_GetWidth(small), 7u);
        QCOMPARE(FreeImage_GetHeight(small), 3u);
        FreeImage_Unload(small);
        FreeImage_Unload(dib);

        // The EXIF plug-in answers (a missing file fails inside it, not in the lookup).
        int l = 0, t = 0, r = 8, b = 8;
        QVERIFY(!Metadata().fixupRect(QStringLiteral("/nonexistent.jpg"), l, t, r, b, 1));
        QVERIFY(Plugins::loadPlugins<IExif>(QStringLiteral("Quillomar")));
    }

    // Without a "plugins" folder beside the program the program's own folder is searched.
    void folderFallsBackToProgramFolder()
    {
        const QString programDir = QCoreApplication::applicationDirPath();
        if (QDir(programDir).exists(QStringLiteral("plugins")))
            QSKIP("the test program's folder has a plugins folder");
        const QByteArray saved = qgetenv("LUMO_PLUGIN_DIR");
        qunsetenv("LUMO_PLUGIN_DIR");
        const QString folder = Plugins::pluginFolder();
        qputenv("LUMO_PLUGIN_DIR", saved);
        QCOMPARE(folder, QDir(programDir).absolutePath());
    }

    void impostorUnderExifNameIsRefused()
    {
        const QString dir = TestSupport::makeTempDir(QStringLiteral("impostor"));
        QVERIFY(QFile::copy(QStringLiteral(LUMO_IMPOSTOR_PLUGIN), dir + "/libQuillomar.so"));
        const ChildResult r = runChild(QStringLiteral("impostor"), dir);
        QCOMPARE(r.exitCode, 0);
        // One lookup for both threads, every call failed softly, the library is gone again.
        QCOMPARE(r.out.trimmed(), QByteArray("created=1 destroyed=1 succeeded=0 loaded=0 mapped=0"));
    }

    void missingEditPluginQuitsWithCodeOne()
    {
        const QString dir = TestSupport::makeTempDir(QStringLiteral("noplugins"));
        const ChildResult r = runChild(QStringLiteral("missing-edit"), dir);
        QCOMPARE(r.exitCode, 1);
        QVERIFY2(r.err.contains("Edit plug-in not found! The application will now exit!"), r.err.constData());
        QCOMPARE(r.out.trimmed(), QByteArray("null result"));
    }
};

int main(int argc, char **argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) {
        if (std::strcmp(argv[2], "missing-edit") == 0)
            return childMissingEdit(argc, argv);
        if (std::strcmp(argv[2], "impostor") == 0)
            return childImpostor(argc, argv);
        return 2;
    }
    QCoreApplication app(argc, argv);
    TestPlugins test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plugins.moc"

// The main window on a real X display without a window manager, where moves and resizes are
// exact: first placement, full screen and Escape, titles of loads, what a close stores and when
// it waits, and the browsing commands.
#include "app/SavingQueue.h"
#include "app/Settings.h"
#include "app/SimpleRunnable.h"
#include "background/BgOpts.h"
#include "db/FolderAccess.h"
#include "gl/GraphicsScene.h"
#include "loading/ImageProvider.h"
#include "loading/ImageWorker.h"
#include "loading/ListLoader.h"
#include "tests/support/DecodeGate.h"
#include "tests/support/TestSupport.h"
#include "view/SceneView.h"
#include "view/WindowNavigation.h"

#include <FreeImage.h>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QScreen>
#include <QSemaphore>
#include <QtTest/QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down

const QColor windowColour(10, 20, 30);
const QColor fullScreenColour(200, 100, 50);

using TestSupport::writeImage;

// A save that writes its file in two halves and waits between them until released.
class BlockedSave : public SimpleRunnable
{
public:
    BlockedSave(const QString &path, QSemaphore *entered, QSemaphore *release)
        : path(path)
        , entered(entered)
        , release(release)
    {}

protected:
    void execute(const Poster &) override
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QByteArray(1000, 'a'));
        file.flush();
        entered->release();
        release->acquire();
        file.write(QByteArray(1000, 'b'));
    }

private:
    QString path;
    QSemaphore *entered;
    QSemaphore *release;
};

// One model and one window per test; the model outlives the window.
struct Fixture
{
    std::unique_ptr<ImageProvider> provider{new ImageProvider};
    std::shared_ptr<TestSupport::DecodeGate> gate{new TestSupport::DecodeGate};
    QAction options{"Options..."};
    QAction background{"Background..."};
    std::unique_ptr<SceneView> view;

    explicit Fixture(QSize firstSize = QSize(800, 600))
    {
        provider->loader->imageWorker()->setDecodeHook(TestSupport::DecodeGate::hook(gate));
        view.reset(
            new SceneView(provider.get(), firstSize.width(), firstSize.height(), &options, &background));
    }
    ~Fixture()
    {
        gate->open();
        view.reset();
    }

    bool show()
    {
        view->show();
        return QTest::qWaitForWindowExposed(view.get());
    }
    QAction *action(const char *name) const { return view->findChild<QAction *>(name); }
    void invoke(const char *slot, bool arg) { QMetaObject::invokeMethod(view.get(), slot, Q_ARG(bool, arg)); }
    void invoke(const char *slot) { QMetaObject::invokeMethod(view.get(), slot); }
    void navigate(const char *slot)
    {
        QMetaObject::invokeMethod(view->findChild<WindowNavigation *>(), slot);
    }
    void escape() { QTest::keyClick(view.get(), Qt::Key_Escape); }
    bool open(const QString &path)
    {
        provider->loadPath(path);
        return QTest::qWaitFor(
            [&] { return !provider->isLoading() && provider->filepath() == QDir::toNativeSeparators(path); },
            Patience);
    }
};

QSettings *storedSettings()
{
    return new QSettings(settingsFilePath(), settingsFormat());
}

} // namespace

class TestSceneWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstImageCentred();
    void fullScreenThenDoubleEscape();
    void escapeInWindowCloses();
    void toggleRestoresMaximized();
    void fitWindowFromFullScreen();
    void startsInFullScreen();
    void escapeCancelsSlowLoad();
    void titles();
    void reloadKeepsFocusElsewhere();
    void closeStoresWindowState();
    void closeWaitsForSave();
    void navigationWraps();
    void singleImageDisablesSteps();
    void unreadableFolderKeepsSteps();
};

void TestSceneWindow::initTestCase()
{
    QVERIFY(QGuiApplication::primaryScreen());
}

void TestSceneWindow::init()
{
    QFile::remove(settingsFilePath());
    // Distinct backgrounds tell the two window modes apart.
    QScopedPointer<QSettings> settings(storedSettings());
    BgOpts window, fullscreen;
    window.bgcol = windowColour;
    fullscreen.bgcol = fullScreenColour;
    fullscreen.logotype = LogoNone;
    saveBgOpts(*settings, window, fullscreen);
}

void TestSceneWindow::cleanup()
{
    FolderAccess::setReadableProbe({});
}

void TestSceneWindow::firstImageCentred()
{
    Fixture f(QSize(4000, 3000));
    QVERIFY(f.show());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect frame = f.view->frameGeometry();
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    QVERIFY(qAbs(frame.center().x() - area.center().x()) <= 1);
    if (area == QRect(0, 0, 1920, 1080)) {
        // 100 pixels free left and right; the height of the screen holds 1720 x 1290 by aspect.
        QCOMPARE(frame, QRect(100, 0, 1720, 1080));
    }
    QCOMPARE(f.view->graphicsScene()->sceneRect(), QRectF(QPointF(0, 0), f.view->size()));
}

void TestSceneWindow::fullScreenThenDoubleEscape()
{
    Fixture f;
    QVERIFY(f.show());
    GraphicsScene *scene = f.view->graphicsScene();
    QCOMPARE(scene->bgOpts().bgcol, windowColour);

    f.invoke("toggleFullScreen");
    QVERIFY(f.view->windowState() & Qt::WindowFullScreen);
    // One pixel is left free at the bottom in full screen.
    QCOMPARE(f.view->viewport()->geometry(), f.view->rect().adjusted(0, 0, 0, -1));
    QCOMPARE(scene->bgOpts().bgcol, fullScreenColour);

    f.escape();
    QVERIFY(!(f.view->windowState() & Qt::WindowFullScreen));
    QCOMPARE(f.view->viewport()->geometry(), f.view->rect());
    QCOMPARE(scene->bgOpts().bgcol, windowColour);
    QVERIFY(f.view->isVisible());

    f.escape();
    QVERIFY(!f.view->isVisible());
    // Left by the first Escape of a double Escape: the next run starts in full screen.
    QScopedPointer<QSettings> stored(storedSettings());
    QCOMPARE(stored->value("fullscreen").toBool(), true);
}

void TestSceneWindow::escapeInWindowCloses()
{
    Fixture f;
    QVERIFY(f.show());
    // Full screen left with Escape, and the next Escape only after the interval ends.
    f.invoke("toggleFullScreen");
    f.escape();
    QTest::qWait(800);
    QVERIFY(f.view->isVisible());
    f.escape();
    QVERIFY(!f.view->isVisible());
    QScopedPointer<QSettings> stored(storedSettings());
    QCOMPARE(stored->value("fullscreen").toBool(), false);
}

void TestSceneWindow::toggleRestoresMaximized()
{
    Fixture f;
    QVERIFY(f.show());
    f.view->setWindowState(Qt::WindowMaximized);
    // A double click on the background of a maximized window only restores it.
    f.invoke("onDblCicked");
    QCOMPARE(f.view->windowState(), Qt::WindowNoState);
    f.invoke("onDblCicked");
    QCOMPARE(f.view->windowState(), Qt::WindowFullScreen);
    f.invoke("onDblCicked");
    QCOMPARE(f.view->windowState(), Qt::WindowNoState);
    QCOMPARE(f.view->viewport()->geometry(), f.view->rect());
}

void TestSceneWindow::fitWindowFromFullScreen()
{
    const QString folder = TestSupport::makeTempDir();
    const QString a = writeImage(folder, "a.png", 400, 300);
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.open(a));
    QTRY_VERIFY(f.action("fitWindowAction")->isEnabled());
    const QRect before = f.view->geometry();
    f.invoke("toggleFullScreen");
    f.invoke("fitWindowToImage");
    QCOMPARE(f.view->windowState(), Qt::WindowNoState);
    QCOMPARE(f.view->viewport()->geometry(), f.view->rect());
    // Placed once the state change settled: the image at its pixel size with 25-pixel pads,
    // around the old centre.
    QTRY_COMPARE(f.view->size(), QSize(450, 350));
    QCOMPARE(f.view->geometry().center(), before.center());
}

void TestSceneWindow::startsInFullScreen()
{
    {
        QScopedPointer<QSettings> settings(storedSettings());
        settings->setValue("fullscreen", true);
    }
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.view->windowState() & Qt::WindowFullScreen);
    QCOMPARE(f.view->viewport()->geometry(), f.view->rect().adjusted(0, 0, 0, -1));
    QCOMPARE(f.view->graphicsScene()->bgOpts().bgcol, fullScreenColour);
}

void TestSceneWindow::escapeCancelsSlowLoad()
{
    // b in a folder of its own: as a's neighbour it could be preloaded before the gate closes.
    const QString a = writeImage(TestSupport::makeTempDir(), "a.png", 64, 48);
    const QString b = writeImage(TestSupport::makeTempDir(), "b.png", 80, 48);
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.open(a));
    {
        QMutexLocker lock(&f.gate->mutex);
        f.gate->blocked = "b.png";
    }
    f.provider->loadPath(b);
    QVERIFY(f.gate->entered.tryAcquire(1, Patience));
    QTRY_COMPARE(f.view->windowTitle(), QStringLiteral("Loading: b.png"));

    f.escape();
    QTRY_COMPARE_WITH_TIMEOUT(f.view->windowTitle(), QStringLiteral("Canceled: b.png"), Patience);
    QVERIFY(f.view->isVisible());
    QVERIFY(!f.provider->isLoading());
}

void TestSceneWindow::titles()
{
    const QString folder = TestSupport::makeTempDir("Photos");
    const QString a = writeImage(folder, "a.png", 64, 48);
    const QString bad = QDir(folder).filePath("bad.png");
    {
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(200, '\0'));
    }
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.open(a));
    QTRY_COMPARE(f.view->windowTitle(), QStringLiteral("a.png (64x48) in Photos"));
    QVERIFY(f.open(bad));
    QTRY_COMPARE(f.view->windowTitle(), QStringLiteral("bad.png"));
}

void TestSceneWindow::reloadKeepsFocusElsewhere()
{
    const QString folder = TestSupport::makeTempDir("Shots");
    const QString a = writeImage(folder, "a.png", 64, 48);
    const QString b = writeImage(folder, "b.png", 80, 48);
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.open(a));
    QTRY_COMPARE(f.view->windowTitle(), QStringLiteral("a.png (64x48) in Shots"));

    QWidget elsewhere;
    elsewhere.setGeometry(0, 0, 200, 100);
    elsewhere.show();
    elsewhere.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&elsewhere));

    // Another program rewrites the shown file: it is shown again, the focus stays.
    QVERIFY(!writeImage(folder, "a.png", 70, 48).isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(f.view->windowTitle(), QStringLiteral("a.png (70x48) in Shots"), Patience);
    QTest::qWait(100);
    QCOMPARE(QApplication::activeWindow(), &elsewhere);

    // A load the user asks for brings the window up.
    f.provider->loadPath(b);
    QTRY_COMPARE_WITH_TIMEOUT(f.view->windowTitle(), QStringLiteral("b.png (80x48) in Shots"), Patience);
    QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget *>(f.view.get()));
}

void TestSceneWindow::closeStoresWindowState()
{
    {
        QScopedPointer<QSettings> settings(storedSettings());
        settings->setValue("leftClosed", true);
    }
    Fixture f;
    QVERIFY(f.show());
    QAction *alwaysFit = f.action("alwaysFitAction");
    QVERIFY(alwaysFit);
    alwaysFit->setCheckable(true);
    alwaysFit->setChecked(true);
    QVERIFY(f.view->close());

    QScopedPointer<QSettings> stored(storedSettings());
    QCOMPARE(stored->value("screenId").toInt(),
             QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
    QCOMPARE(stored->value("fullscreen").toBool(), false);
    // No panel was opened in this run: their stored state stays.
    QCOMPARE(stored->value("leftClosed").toBool(), true);
    QCOMPARE(stored->value("rightClosed").toBool(), false);
    QVERIFY(stored->contains("rightClosed"));
    QCOMPARE(stored->value("doAwaysFit").toBool(), true);
}

void TestSceneWindow::closeWaitsForSave()
{
    const QString target = QDir(TestSupport::makeTempDir()).filePath("saved.bin");
    Fixture f;
    QVERIFY(f.show());
    auto *queue = qobject_cast<SavingQueue *>(f.action("saveAction")->data().value<QObject *>());
    QVERIFY(queue);
    QSemaphore entered, release;
    queue->add(new BlockedSave(target, &entered, &release), target);
    QVERIFY(entered.tryAcquire(1, Patience));

    // The close is held while the save runs and writes nothing yet.
    QVERIFY(!f.view->close());
    QVERIFY(f.view->isVisible());
    {
        QScopedPointer<QSettings> stored(storedSettings());
        QVERIFY(!stored->contains("screenId"));
    }

    release.release();
    QTRY_VERIFY_WITH_TIMEOUT(!f.view->isVisible(), Patience);
    QCOMPARE(QFileInfo(target).size(), qint64(2000));
    QScopedPointer<QSettings> stored(storedSettings());
    QVERIFY(stored->contains("screenId"));
}

void TestSceneWindow::navigationWraps()
{
    const QString folder = TestSupport::makeTempDir();
    for (const char *name : {"a1.png", "a2.png", "a3.png"})
        QVERIFY(!writeImage(folder, name, 40, 30).isEmpty());
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.open(QDir(folder).filePath("a1.png")));
    QTRY_COMPARE_WITH_TIMEOUT(f.provider->count(), 3, Patience);
    QVERIFY(f.action("nextAction")->isEnabled());
    QVERIFY(f.action("prevAction")->isEnabled());

    auto step = [&](const char *slot, const QString &expected) {
        f.navigate(slot);
        return QTest::qWaitFor([&] { return !f.provider->isLoading() && f.provider->filename() == expected; },
                               Patience);
    };
    QVERIFY(step("loadPrev", "a3.png"));
    QVERIFY(step("loadNext", "a1.png"));
    QVERIFY(step("loadNext", "a2.png"));
    QVERIFY(step("gotoLast", "a3.png"));
    QVERIFY(step("loadNext", "a1.png"));
    QVERIFY(step("gotoLast", "a3.png"));
    QVERIFY(step("gotoFirst", "a1.png"));
}

void TestSceneWindow::singleImageDisablesSteps()
{
    const QString folder = TestSupport::makeTempDir();
    const QString only = writeImage(folder, "only.png", 40, 30);
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.open(only));
    QTRY_COMPARE_WITH_TIMEOUT(f.provider->count(), 1, Patience);
    QTRY_VERIFY(!f.action("nextAction")->isEnabled());
    QVERIFY(!f.action("prevAction")->isEnabled());
}

void TestSceneWindow::unreadableFolderKeepsSteps()
{
    const QString folder = TestSupport::makeTempDir();
    const QString only = writeImage(folder, "only.png", 40, 30);
    // Tests run as root, where every folder reads.
    FolderAccess::setReadableProbe([folder](const QString &path) { return QDir(path) != QDir(folder); });
    Fixture f;
    QVERIFY(f.show());
    QVERIFY(f.open(only));
    QVERIFY(!f.provider->isDirReadable());
    QTRY_VERIFY(f.action("nextAction")->isEnabled());
    QVERIFY(f.action("prevAction")->isEnabled());
    // The steps do not load anything in a folder that cannot be listed.
    f.navigate("loadNext");
    QVERIFY(!f.provider->isLoading());
    QCOMPARE(f.provider->filename(), QStringLiteral("only.png"));
}

QTEST_MAIN(TestSceneWindow)
#include "tst_scenewindow.moc"

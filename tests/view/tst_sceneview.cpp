// The main window's core under a real X display with OpenGL: its viewport, the event
// dispatcher (wheel fallback, Tab, gestures, activation, the background of full screen), the
// window's context menu, the plain background on screen, and the OpenGL check failing in a
// child process.
#include "app/Application.h"
#include "app/GestureEvents.h"
#include "app/Settings.h"
#include "background/BgOpts.h"
#include "db/DbManager2.h"
#include "gl/GraphicsScene.h"
#include "loading/ImageProvider.h"
#include "loading/ListLoader.h"
#include "app/ImageFormats.h"
#include "items/InfoItem.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/TestSupport.h"
#include "view/GLCheck.h"
#include "view/TaskAutoRot.h"
#include "view/ISimpleProvider.h"
#include "view/SceneView.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGLWidget>
#include <QGraphicsRectItem>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <cstdio>

namespace {

class Recorder : public QObject
{
public:
    QList<QEvent::Type> types;
    bool eventFilter(QObject *, QEvent *e) override
    {
        types << e->type();
        return false;
    }
};

// Reads the texts of the popup menu that opens next and closes it.
QStringList menuTexts(const std::function<void()> &open)
{
    QStringList texts;
    QObject scope; // the check dies with this call when no menu ran
    QTimer::singleShot(200, &scope, [&texts] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return;
        for (QAction *a : menu->actions())
            texts << (a->isSeparator() ? QStringLiteral("|") : a->text());
        menu->close();
    });
    open();
    return texts;
}

} // namespace

class TestSceneView : public QObject
{
    Q_OBJECT

    QAction *options = nullptr;
    QAction *background = nullptr;
    SceneView *view = nullptr;

    QAction *action(const char *name) { return view->findChild<QAction *>(QLatin1String(name)); }

    // Opens path in the shared image model and waits for its image.
    void showImage(const QString &path)
    {
        ImageProvider *p = ImageProvider::instance();
        QSignalSpy images(p, &ImageProvider::newImage);
        p->loadPath(path);
        QTRY_VERIFY_WITH_TIMEOUT(images.count() > 0, 30000);
        QCOMPARE(p->currentImage().path, path);
    }

private slots:
    void initTestCase()
    {
        QSettings s(settingsFilePath(), settingsFormat());
        BgOpts window;
        BgOpts full;
        full.bgcol = QColor(10, 20, 30);
        saveBgOpts(s, window, full);
    }

    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void init()
    {
        options = new QAction("Options...", qApp);
        background = new QAction("Background...", qApp);
        view = new SceneView(ImageProvider::instance(), 800, 600, options, background);
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view));
    }
    void cleanup()
    {
        delete view;
        delete options;
        delete background;
    }

    void viewportIsGLWithoutDepth()
    {
        auto *gl = qobject_cast<QGLWidget *>(view->viewport());
        QVERIFY(gl);
        // What was asked for: the driver may add a depth buffer to the visual anyway.
        QVERIFY(!gl->context()->requestedFormat().depth());
        QVERIFY(gl->isValid());
        QCOMPARE(view->viewportUpdateMode(), QGraphicsView::FullViewportUpdate);
        QCOMPARE(static_cast<QGraphicsView *>(view)->scene(), view->graphicsScene());
        QCOMPARE(view->graphicsScene()->itemIndexMethod(), QGraphicsScene::NoIndex);
        QVERIFY(view->graphicsScene()->stickyFocus());
        QCOMPARE(view->windowTitle(), QCoreApplication::applicationName());
    }

    void providerHooksInstalled()
    {
        ImageProvider *p = ImageProvider::instance();
        QCOMPARE(p->window, static_cast<QWidget *>(view));
        QVERIFY(!p->guard.isEmpty());
        QVERIFY(p->guard());
        QVERIFY(p->loader->waitTaskOf);
        QVERIFY(p->loader->waitTaskOf("/nothing/saved.jpg").expired());
    }

    void wheelBrowses_data()
    {
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("inside");
        QTest::addColumn<int>("nexts");
        QTest::addColumn<int>("prevs");
        QTest::newRow("down") << -120 << true << 1 << 0;
        QTest::newRow("zero") << 0 << true << 0 << 0;
        QTest::newRow("up") << 120 << true << 0 << 1;
        QTest::newRow("outside") << -120 << false << 0 << 0;
    }
    void wheelBrowses()
    {
        QFETCH(int, delta);
        QFETCH(bool, inside);
        QFETCH(int, nexts);
        QFETCH(int, prevs);
        QSignalSpy next(action("nextAction"), &QAction::triggered);
        QSignalSpy prev(action("prevAction"), &QAction::triggered);
        const QPoint pos = inside ? QPoint(100, 100) : QPoint(-5, 100);
        QWheelEvent wheel(pos, view->mapToGlobal(pos), QPoint(), QPoint(0, delta), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view, &wheel);
        QCOMPARE(next.count(), nexts);
        QCOMPARE(prev.count(), prevs);
    }

    void tabNeverMovesFocus()
    {
        QVERIFY(!view->isTabHeld());
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QString(), true);
        QVERIFY(QApplication::sendEvent(view, &repeat));
        QVERIFY(!view->isTabHeld());
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QVERIFY(QApplication::sendEvent(view, &tab));
        QVERIFY(view->isTabHeld());
    }

    void tabWithFocusItemIsLeftToQt()
    {
        auto *item = new QGraphicsRectItem(0, 0, 10, 10);
        item->setFlag(QGraphicsItem::ItemIsFocusable);
        view->graphicsScene()->addItem(item);
        view->activateWindow();
        view->graphicsScene()->setFocusItem(item);
        QVERIFY(view->graphicsScene()->focusItem());
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(view, &tab);
        QVERIFY(!view->isTabHeld());
        delete item;
    }

    void gesturesGoToTheScene()
    {
        Recorder recorder;
        view->graphicsScene()->installEventFilter(&recorder);
        GestureScrollEvent scroll(QPointF(5, 5), QPointF(), QPointF(), QPointF(),
                                  GestureScrollEvent::ScrollBegin, 0, 0);
        QVERIFY(QApplication::sendEvent(view, &scroll));
        GestureSwipeEvent swipe(QPointF(5, 5), QPointF(1, 0), 0, 0);
        QVERIFY(QApplication::sendEvent(view, &swipe));
        GestureDoubleTapEvent tap(QPointF(5, 5));
        QVERIFY(QApplication::sendEvent(view, &tap));
        QVERIFY(recorder.types.contains(GestureScrollEvent::eventType()));
        QVERIFY(recorder.types.contains(GestureSwipeEvent::eventType()));
        QVERIFY(recorder.types.contains(GestureDoubleTapEvent::eventType()));
    }

    void activationRegistersTheView()
    {
        auto *app = static_cast<StandardApp *>(qApp);
        app->setActiveView(nullptr);
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(view, &activate);
        QCOMPARE(app->view(), static_cast<QWidget *>(view));
        app->setActiveView(nullptr);
    }

    void fullScreenHasItsOwnBackground()
    {
        auto *scene = view->graphicsScene();
        QCOMPARE(scene->bgOpts().bgcol, QColor(48, 48, 48));
        view->showFullScreen();
        QCOMPARE(scene->bgOpts().bgcol, QColor(10, 20, 30));
        view->showNormal();
        QCOMPARE(scene->bgOpts().bgcol, QColor(48, 48, 48));
    }

    void windowMenu_data()
    {
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("window") << false << QStringList{"Background...", "Options..."};
        QTest::newRow("full screen") << true
                                     << QStringList{"Background...", "Options...", "|", "Close Lumovira"};
    }
    void windowMenu()
    {
        QFETCH(bool, fullScreen);
        QFETCH(QStringList, texts);
        if (fullScreen)
            view->showFullScreen();
        // Over the background, away from the logo in the middle.
        const QPoint pos(30, 30);
        QCursor::setPos(view->viewport()->mapToGlobal(pos));
        QTest::qWait(100);
        bool openWhileShown = false;
        QObject scope;
        QTimer::singleShot(100, &scope, [&] { openWhileShown = view->isContextMenuOpen(); });
        const QStringList shown = menuTexts([this, pos] {
            QContextMenuEvent e(QContextMenuEvent::Mouse, pos, view->mapToGlobal(pos));
            QApplication::sendEvent(view, &e);
        });
        QCOMPARE(shown, texts);
        QVERIFY(openWhileShown);
        QVERIFY(!view->isContextMenuOpen());
        QVERIFY(!background->isIconVisibleInMenu());
    }

    // Before any test shows an image in the shared image model.
    void plainBackgroundOnScreen()
    {
        auto *gl = qobject_cast<QGLWidget *>(view->viewport());
        QTest::qWait(200);
        const QImage frame = gl->grabFrameBuffer();
        QVERIFY(!frame.isNull());
        const QString shot = qEnvironmentVariable("LUMO_SCREENSHOT");
        if (!shot.isEmpty())
            frame.save(shot);
        // The logo sits in the middle; the corners show the plain background.
        for (const QPoint &p : {QPoint(1, 1), QPoint(frame.width() - 2, 1), QPoint(1, frame.height() - 2),
                                QPoint(frame.width() - 2, frame.height() - 2)})
            QCOMPARE(QColor(frame.pixel(p)), QColor(48, 48, 48));
    }

    void overTheImageNoWindowMenu()
    {
        // The image's own menu lists the file actions; none is built here yet, so nothing
        // opens, and in no case the window menu.
        const QString path = TestSupport::makeTempDir() + "/wide.jpg";
        QVERIFY(ExifJpeg::write(path, 1600, 1200, -1));
        showImage(path);
        const QPoint pos(view->viewport()->width() / 4, view->viewport()->height() / 2);
        QCursor::setPos(view->viewport()->mapToGlobal(pos));
        QTest::qWait(300);
        const QStringList shown = menuTexts([this, pos] {
            QContextMenuEvent e(QContextMenuEvent::Mouse, pos, view->mapToGlobal(pos));
            QApplication::sendEvent(view, &e);
        });
        QVERIFY2(!shown.contains("Background..."), qPrintable(shown.join(',')));
        QVERIFY(!view->isContextMenuOpen());
    }

    void applyOrientationRewritesTheShownFile()
    {
        const QString path = TestSupport::makeTempDir() + "/turn.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, 6));
        showImage(path);
        view->applayOrientation();
        // The rewrite runs through the save queue, where loads of the file wait for it.
        QVERIFY(!ImageProvider::instance()->loader->waitTaskOf(path).expired());
        QTRY_VERIFY_WITH_TIMEOUT(ImageProvider::instance()->loader->waitTaskOf(path).expired(), 30000);
        const FImage turned = loadFImage(path);
        QCOMPARE(turned.width(), 32u);
        QCOMPARE(turned.height(), 64u);
        QCOMPARE(TaskAutoRot::orientationOf(turned), 1);
    }

    void normalOrientationLeavesTheFile()
    {
        const QString path = TestSupport::makeTempDir() + "/upright.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, 1));
        showImage(path);
        view->applayOrientation();
        QVERIFY(ImageProvider::instance()->loader->waitTaskOf(path).expired());
    }

    void failedRewriteIsShownInTheScene()
    {
        const QString path = TestSupport::makeTempDir() + "/gone.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 32, 6));
        showImage(path);
        QVERIFY(QFile::remove(path));
        view->applayOrientation();
        InfoItem *info = InfoItem::instance();
        QTRY_VERIFY_WITH_TIMEOUT(info->isVisible(), 30000);
        QCOMPARE(info->scene(), static_cast<QGraphicsScene *>(view->graphicsScene()));
        QVERIFY(info->html().contains("gone.jpg"));
    }

    // A notice about a file goes when another file is shown, or when a later save of the file
    // succeeds.
    void aNoticeGoesWithItsFile_data()
    {
        QTest::addColumn<bool>("anotherFile");
        QTest::newRow("another file is shown") << true;
        QTest::newRow("a later save of the file succeeds") << false;
    }
    void aNoticeGoesWithItsFile()
    {
        QFETCH(bool, anotherFile);
        const QString folder = TestSupport::makeTempDir();
        // Turned, its last partial row of blocks would move to the top: not without loss.
        const QString path = folder + "/uneven.jpg";
        const QString other = folder + "/other.jpg";
        QVERIFY(ExifJpeg::write(path, 64, 35, 6));
        QVERIFY(ExifJpeg::write(other, 64, 32, 1));
        showImage(path);
        // The box lives for the run: what earlier windows left in it goes first.
        InfoItem *info = InfoItem::instance();
        for (int i = 0; i < 10 && info->isVisible(); ++i)
            info->closeClicked();
        view->applayOrientation();
        QTRY_VERIFY_WITH_TIMEOUT(info->isVisible(), 30000);
        QVERIFY2(info->html().startsWith("Cannot turn uneven.jpg without loss"), qPrintable(info->html()));
        if (anotherFile)
            showImage(other);
        else
            view->imageSource()->fileChanged(path);
        QVERIFY(!info->isVisible());
    }

    void failedCheckExits_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("no OpenGL 2.1")
            << "old"
            << "OpenGL:"
            << "This application needs a OpenGL 2.1/Direct3D 9 class graphics card. Also, make "
               "sure you have the latest drivers!";
        QTest::newRow("GLEW failed") << "glew"
                                     << "GLEW init Error:"
                                     << "Missing GL version";
        QTest::newRow("GLEW failed for a known reason") << "reason"
                                                        << "GLEW init Error:"
                                                        << "Unknown error\n\nThe window is elsewhere.";
    }
    void failedCheckExits()
    {
        QFETCH(QString, mode);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(), {"--failing-gl-check", mode});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 1);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QCOMPARE(out, "box: " + title + "|" + text + "\n");
    }
};

namespace {

// The child: a window whose OpenGL check fails; the message box is answered and reported.
int failingCheckChild(int argc, char **argv, const QString &mode)
{
    StandardApp app(argc, argv);
    GLCheck::replace([mode](QGLWidget *) {
        if (mode == "glew")
            return GLCheck::Result{GLCheck::Result::GlewFailed, "Missing GL version", QString()};
        if (mode == "reason")
            return GLCheck::Result{GLCheck::Result::GlewFailed, "Unknown error", "The window is elsewhere."};
        return GLCheck::Result{GLCheck::Result::NoOpenGL21, QString(), QString()};
    });
    auto *timer = new QTimer(&app);
    QObject::connect(timer, &QTimer::timeout, [] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            std::printf("box: %s|%s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
            std::fflush(stdout);
            box->accept();
        }
    });
    timer->start(50);
    QAction options("Options...");
    QAction background("Background...");
    SceneView view(ImageProvider::instance(), 800, 600, &options, &background);
    view.show();
    app.exec();
    return 0; // not reached: the failed check ends the process
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--failing-gl-check") == 0)
        return failingCheckChild(argc, argv, QString::fromLatin1(argv[2]));
    StandardApp app(argc, argv);
    TestSceneView test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_sceneview.moc"

// The window's edge panels under a real GL viewport: the first-use prompt and load messages of
// the throbber, the Browse bar of the closed top panel, where the panels and the info box
// stand, Tab with the arrows, the panels' stored state, the top handle, the notices, the
// options and About panel asked for by name, and the default-viewer check after the first image.
#include "app/Settings.h"
#include "db/DbManager2.h"
#include "db/FolderAccess.h"
#include "gl/GraphicsScene.h"
#include "items/ButtonPair.h"
#include "items/Edge.h"
#include "items/HistoryButtons.h"
#include "items/EdgePanel.h"
#include "items/InfoItem.h"
#include "items/LoaderItem.h"
#include "loading/ImageProvider.h"
#include "loading/ImageWorker.h"
#include "loading/ListLoader.h"
#include "options/LogoWidget.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/DecodeGate.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/Notices.h"
#include "view/OptsMediator.h"
#include "view/SceneView.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGLWidget>
#include <QKeyEvent>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow

using TestSupport::writeImage;

// A shown window over the program's model, or over a fresh model that never loads.
struct Window : TestSupport::WindowStage
{
    using WindowStage::WindowStage;
    bool load(const QString &path) { return settle(path); }

    bool show(QSize size = QSize(1024, 768), Associations assoc = Associations())
    {
        view = std::make_unique<SceneView>(provider, size.width(), size.height(), &options, &background);
        view->setAssociations(std::move(assoc));
        view->setFixedSize(size);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->activateWindow();
        return QTest::qWaitForWindowActive(view.get());
    }

    EdgePanel *top() const { return panel(Qt::AlignTop); }
    EdgePanel *left() const { return panel(Qt::AlignLeft); }
    EdgePanel *right() const { return panel(Qt::AlignRight); }

    LoaderItem *loaderItem() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            if (auto *l = qobject_cast<LoaderItem *>(item->toGraphicsObject()))
                return l;
        }
        return nullptr;
    }

    OptsMediator *mediator() const { return view->findChild<OptsMediator *>(); }

    // The previous/next pair of the Browse bar.
    ButtonPair *navButtons() const
    {
        for (QGraphicsItem *item : view->graphicsScene()->items()) {
            auto *pair = dynamic_cast<ButtonPair *>(item);
            if (pair && !dynamic_cast<HistoryButtons *>(item) && top()->peekPlane->isAncestorOf(pair))
                return pair;
        }
        return nullptr;
    }
    bool navFlashed() const
    {
        return navButtons()->QGraphicsItem::flags() & QGraphicsItem::ItemIgnoresParentOpacity;
    }

    void key(QEvent::Type type, int key, bool repeat = false)
    {
        QKeyEvent e(type, key, Qt::NoModifier, QString(), repeat);
        QApplication::sendEvent(view.get(), &e);
    }
};

void clearInfo()
{
    InfoItem *info = InfoItem::instance();
    for (int i = 0; i < 20 && info->state != InfoItem::Closed && !info->html().isEmpty(); ++i)
        info->closeClicked();
}

} // namespace

class TestSceneViewPanels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void throbberClickCancelsSlowLoad();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void firstUsePrompt();
    void missingFile();
    void browseBar();
    void layout_data();
    void layout();
    void infoBoxSlides();
    void infoBoxAndFolderBoxKeepClear();
    void tab_data();
    void tab();
    void autoRepeatedTabReleaseResets();
    void storedPanels();
    void edgeHandle_data();
    void edgeHandle();
    void navigationHintFlashesOnce();
    void navigationHintNotAfterSingleImage();
    void browseDeniedOnce();
    void linksAndPanelsByName();
    void defaultViewerQuestionAfterThreeSeconds();

private:
    QString folder;
    QString pair;
    QString single;
    QString empty;
};

void TestSceneViewPanels::initTestCase()
{
    folder = TestSupport::makeTempDir();
    for (const char *name : {"p1.jpg", "p2.jpg", "p3.jpg", "p4.jpg", "p5.jpg"})
        QVERIFY(!writeImage(folder, QLatin1String(name), 320, 200).isEmpty());
    pair = TestSupport::makeTempDir();
    for (const char *name : {"q1.jpg", "q2.jpg"})
        QVERIFY(!writeImage(pair, QLatin1String(name), 320, 200).isEmpty());
    single = TestSupport::makeTempDir();
    QVERIFY(!writeImage(single, QStringLiteral("s1.jpg"), 320, 200).isEmpty());
    empty = TestSupport::makeTempDir();
}

void TestSceneViewPanels::init()
{
    QFile::remove(settingsFilePath());
    SettingsClass settings;
    settings.setValue(QStringLiteral("wheelBound"), 0);
}

void TestSceneViewPanels::cleanup()
{
    FolderAccess::setReadableProbe({});
    clearInfo();
}

void TestSceneViewPanels::firstUsePrompt()
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    Window w(true);
    QVERIFY(w.show());
    LoaderItem *loader = w.loaderItem();
    QVERIFY(loader);
    // Under the panels: a message never covers an open one.
    QVERIFY(loader->zValue() < w.top()->zValue() && loader->zValue() < w.left()->zValue());
    QVERIFY(loader->parentItem() == nullptr);
    // The prompt waits out its delay before it fades in (unless a loaded machine took that long
    // to show the window).
    QTest::qWait(2000);
    if (sinceStart.elapsed() < 3500)
        QVERIFY(!loader->isVisible() || loader->opacity() == 0);
    QTRY_VERIFY_WITH_TIMEOUT(loader->isVisible() && loader->opacity() == 1.0, 8000);

    auto *gl = qobject_cast<QGLWidget *>(w.view->viewport());
    const QImage frame = readFrame(gl);
    const QRect box = loader->sceneBoundingRect().toAlignedRect().intersected(frame.rect());
    QVERIFY(!box.isEmpty());
    const QRgb bare = frame.pixel(2, frame.height() / 2);
    bool differs = false;
    for (int y = box.top(); y <= box.bottom() && !differs; ++y) {
        for (int x = box.left(); x <= box.right() && !differs; ++x)
            differs = frame.pixel(x, y) != bare;
    }
    QVERIFY(differs);
}

void TestSceneViewPanels::missingFile()
{
    Window w;
    QVERIFY(w.load(QDir(folder).filePath(QStringLiteral("gone.jpg"))));
    QCOMPARE(w.provider->lastInfoMessage(), QStringLiteral("gone.jpg: file does not exist"));
    QVERIFY(w.show());
    LoaderItem *loader = w.loaderItem();
    QVERIFY(loader);
    // No delay: it shows before any fade of a delayed prompt could have begun.
    QTRY_VERIFY_WITH_TIMEOUT(loader->isVisible() && loader->opacity() > 0, 1500);
}

void TestSceneViewPanels::browseBar()
{
    Window w;
    QVERIFY(w.load(empty));
    QVERIFY(w.show());
    EdgePanel *top = w.top();
    QVERIFY(top);
    QVERIFY(!top->isExpanded());
    // The bar fades: full strength shown, none hidden.
    QTRY_COMPARE(top->hoverPeekStrength(), 1.0);

    QVERIFY(w.load(QDir(folder).filePath(QStringLiteral("p1.jpg"))));
    QTRY_COMPARE(top->hoverPeekStrength(), 0.0);
    emit w.provider->dirIsEmptyChanged(true);
    QTRY_COMPARE(top->hoverPeekStrength(), 1.0);
    emit w.provider->dirIsEmptyChanged(false);
    QTRY_COMPARE(top->hoverPeekStrength(), 0.0);
}

void TestSceneViewPanels::layout_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("a window 1024 x 768") << QSize(1024, 768);
    QTest::newRow("a window 1024 x 300") << QSize(1024, 300);
}

void TestSceneViewPanels::layout()
{
    QFETCH(QSize, size);
    Window w(true);
    QVERIFY(w.show(size));
    const qreal h = size.height();
    const qreal wd = size.width();
    EdgePanel *top = w.top();
    QCOMPARE(top->geometry().topLeft(), QPointF(0, 0));
    QCOMPARE(top->geometry().width(), wd);

    const qreal eh = w.left()->effectiveSizeHint(Qt::PreferredSize).height();
    const qreal sideTop = std::trunc(std::min(h - eh, 0.6 * h));
    QCOMPARE(w.left()->geometry().topLeft(), QPointF(0, sideTop));
    if (eh > 0.4 * h)
        QCOMPARE(w.left()->geometry().bottom(), h);
    const qreal ew = w.right()->effectiveSizeHint(Qt::PreferredSize).width();
    QCOMPARE(w.right()->geometry().topLeft(), QPointF(std::trunc(wd - ew), sideTop));
}

void TestSceneViewPanels::infoBoxSlides()
{
    Window w(true);
    QVERIFY(w.show());
    InfoItem *info = InfoItem::instance();
    QVERIFY(info->zValue() < w.right()->zValue() && info->zValue() < w.left()->zValue());
    InfoItem::showInfo(QStringLiteral("A notice"));
    QVERIFY(info->isVisible());
    const QRectF box = info->boundingRect();
    const QPointF target(1024 - box.width() - 10, 768 - (box.top() + box.height()) - 10);
    QCOMPARE(info->x(), target.x());
    QTRY_COMPARE_WITH_TIMEOUT(info->pos(), target, 1800);
    QTRY_COMPARE_WITH_TIMEOUT(info->opacity(), 1.0, 2500);

    info->closeClicked();
    QVERIFY(!info->isVisible());
    QCOMPARE(info->pos(), QPointF(target.x(), 768));
}

void TestSceneViewPanels::infoBoxAndFolderBoxKeepClear()
{
    Window w;
    QVERIFY(w.load(QDir(folder).filePath(QStringLiteral("p1.jpg"))));
    QVERIFY(w.show(QSize(850, 600)));
    LoaderItem *loader = w.loaderItem();
    QVERIFY(loader);
    QVERIFY(loader->dirLoadsLeft() >= 1);

    InfoItem *info = InfoItem::instance();
    InfoItem::showInfo(QStringLiteral("<b>A notice</b> as long as the wheel's question, which reaches "
                                      "the middle of a narrow window"));
    const QRectF box = info->boundingRect();
    const QPointF target(850 - box.width() - 10, 600 - (box.top() + box.height()) - 10);
    QTRY_COMPARE_WITH_TIMEOUT(info->pos(), target, 1800);
    const QRectF infoRect = info->sceneBoundingRect();
    QVERIFY2(infoRect.left() < 425, "the notice reaches the bottom centre");
    const auto loaderBottom = [loader] { return loader->sceneBoundingRect().bottom(); };
    QVERIFY2(
        loaderBottom() < infoRect.top(),
        qPrintable(
            QStringLiteral("folder box down to %1, notice from %2").arg(loaderBottom()).arg(infoRect.top())));

    // Without the notice the boxes go back down to their place near the bottom.
    info->closeClicked();
    QVERIFY(loaderBottom() > infoRect.top());
}

void TestSceneViewPanels::tab_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<bool>("topOpen");
    QTest::addColumn<bool>("leftOpen");
    QTest::addColumn<bool>("rightOpen");

    // T: Tab press, t: Tab release; L, D: Left, Down pressed (and released).
    QTest::newRow("Tab alone opens all three when none is open") << "Tt" << true << true << true;
    QTest::newRow("Tab alone twice closes them all again") << "TtTt" << false << false << false;
    QTest::newRow("Tab with Left opens View only") << "TLt" << false << true << false;
    QTest::newRow("Tab with Left twice toggles View twice; the release changes nothing")
        << "TLLt" << false << false << false;
    QTest::newRow("Tab alone closes all when one is open") << "TLtTt" << false << false << false;
    QTest::newRow("Tab with Down opens nothing") << "TD" << false << false << false;
}

void TestSceneViewPanels::tab()
{
    QFETCH(QString, keys);
    QFETCH(bool, topOpen);
    QFETCH(bool, leftOpen);
    QFETCH(bool, rightOpen);
    {
        SettingsClass settings;
        settings.setValue(QStringLiteral("leftClosed"), true);
        settings.setValue(QStringLiteral("rightClosed"), true);
    }
    Window w(true);
    QVERIFY(w.show());
    for (const QChar c : keys) {
        switch (c.toLatin1()) {
        case 'T':
            w.key(QEvent::KeyPress, Qt::Key_Tab);
            QVERIFY(w.view->isTabHeld());
            break;
        case 't':
            w.key(QEvent::KeyRelease, Qt::Key_Tab);
            QVERIFY(!w.view->isTabHeld());
            break;
        case 'L':
            w.key(QEvent::KeyPress, Qt::Key_Left);
            w.key(QEvent::KeyRelease, Qt::Key_Left);
            break;
        case 'D':
            w.key(QEvent::KeyPress, Qt::Key_Down);
            w.key(QEvent::KeyRelease, Qt::Key_Down);
            break;
        }
    }
    QCOMPARE(w.top()->isExpanded(), topOpen);
    QCOMPARE(w.left()->isExpanded(), leftOpen);
    QCOMPARE(w.right()->isExpanded(), rightOpen);
}

void TestSceneViewPanels::autoRepeatedTabReleaseResets()
{
    Window w(true);
    QVERIFY(w.show());
    w.key(QEvent::KeyPress, Qt::Key_Tab);
    w.key(QEvent::KeyRelease, Qt::Key_Tab, true);
    QVERIFY(!w.view->isTabHeld());
    // Not taken for Tab with Left any more.
    w.key(QEvent::KeyPress, Qt::Key_Left);
    QVERIFY(!w.left()->isExpanded());
    QVERIFY(!w.top()->isExpanded());
}

void TestSceneViewPanels::storedPanels()
{
    {
        SettingsClass settings;
        settings.remove(QStringLiteral("leftClosed"));
        settings.setValue(QStringLiteral("rightClosed"), true);
    }
    Window w;
    QVERIFY(w.load(QDir(folder).filePath(QStringLiteral("p1.jpg"))));
    QVERIFY(w.show());
    QTRY_VERIFY(w.left()->isExpanded());
    QVERIFY(!w.right()->isExpanded());

    w.right()->openPanel();
    w.left()->closePanel();
    w.view->close();
    SettingsClass fresh;
    QCOMPARE(fresh.value(QStringLiteral("leftClosed")).toBool(), true);
    QCOMPARE(fresh.value(QStringLiteral("rightClosed")).toBool(), false);
}

void TestSceneViewPanels::edgeHandle_data()
{
    QTest::addColumn<int>("images");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("strength");

    QTest::newRow("one image leaves the handle disabled") << 1 << 0 << false << 0.0;
    QTest::newRow("two images enable it, the second shown at the end") << 2 << 1 << true << 1.0;
    QTest::newRow("five images, the third shown, put the grip half way") << 5 << 2 << true << 0.5;
}

void TestSceneViewPanels::edgeHandle()
{
    QFETCH(int, images);
    QFETCH(int, index);
    QFETCH(bool, enabled);
    QFETCH(double, strength);
    const QString where = images == 1 ? single : images == 2 ? pair : folder;
    const QString name = images == 1   ? QStringLiteral("s1.jpg")
                         : images == 2 ? QStringLiteral("q%1.jpg").arg(index + 1)
                                       : QStringLiteral("p%1.jpg").arg(index + 1);
    Window w;
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(where).filePath(name)));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), images, Patience);
    QTRY_COMPARE(w.provider->index(), index);
    QTRY_COMPARE(w.top()->edgeStrength(), strength);
    QCOMPARE(w.top()->edge->isActive(), enabled);
    QCOMPARE(w.action("nextAction")->isEnabled(), enabled);
}

void TestSceneViewPanels::navigationHintFlashesOnce()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.navButtons());
    QVERIFY(!w.navFlashed());
    w.provider->loadPath(QDir(folder).filePath(QStringLiteral("p1.jpg")));
    // Five images with Browse closed: the pair shows at full opacity over its faded bar...
    QTRY_VERIFY_WITH_TIMEOUT(w.navFlashed(), Patience);
    QCOMPARE(w.navButtons()->effectiveOpacity(), 1.0);
    // ...for 2000 ms.
    QElapsedTimer held;
    held.start();
    QTRY_VERIFY_WITH_TIMEOUT(!w.navFlashed(), 4000);
    QVERIFY2(held.elapsed() >= 1500, qPrintable(QString::number(held.elapsed())));

    // A later count change does not flash it again.
    QVERIFY(w.load(QDir(pair).filePath(QStringLiteral("q1.jpg"))));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 2, Patience);
    QTest::qWait(100);
    QVERIFY(!w.navFlashed());
}

void TestSceneViewPanels::navigationHintNotAfterSingleImage()
{
    Window w(true);
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(single).filePath(QStringLiteral("s1.jpg"))));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 1, Patience);
    QVERIFY(!w.navFlashed());
    // The first change reported one image: the hint is spent.
    QVERIFY(w.load(QDir(folder).filePath(QStringLiteral("p2.jpg"))));
    QTRY_COMPARE_WITH_TIMEOUT(w.provider->count(), 5, Patience);
    QTest::qWait(100);
    QVERIFY(!w.navFlashed());
}

void TestSceneViewPanels::browseDeniedOnce()
{
    Window w;
    const QString locked = TestSupport::makeTempDir();
    QVERIFY(!writeImage(locked, QStringLiteral("l1.jpg"), 64, 48).isEmpty());
    const QString lockedPath = QDir::toNativeSeparators(QDir(locked).absolutePath());
    FolderAccess::setReadableProbe([lockedPath](const QString &path) {
        return QDir::toNativeSeparators(QDir(path).absolutePath()) != lockedPath;
    });
    QVERIFY(w.show());
    QVERIFY(w.load(QDir(locked).filePath(QStringLiteral("l1.jpg"))));
    QVERIFY(!w.provider->isDirReadable());
    clearInfo();
    QAction *next = w.action("nextAction");
    QTRY_VERIFY(next->isEnabled());
    next->trigger();
    next->trigger();
    next->trigger();
    InfoItem *info = InfoItem::instance();
    const QString expected = Notices::browseDenied(w.provider->dirname());
    QCOMPARE(info->html(), expected);
    info->closeClicked();
    // Only one copy was queued.
    QVERIFY(info->html() != expected || info->state == InfoItem::Closed);
}

void TestSceneViewPanels::throbberClickCancelsSlowLoad()
{
    const QString slow = writeImage(TestSupport::makeTempDir(), QStringLiteral("slow.png"), 64, 48);
    Window w(true);
    auto gate = std::make_shared<TestSupport::DecodeGate>();
    gate->blocked = QStringLiteral("slow.png");
    w.provider->loader->imageWorker()->setDecodeHook(TestSupport::DecodeGate::hook(gate));
    // Opened before the window goes, whatever fails: its teardown waits for the decode.
    struct Opener
    {
        std::shared_ptr<TestSupport::DecodeGate> gate;
        ~Opener() { gate->open(); }
    } opener{gate};
    QVERIFY(w.show());
    QSignalSpy canceled(w.provider, &ImageProvider::canceled);
    w.provider->loadPath(slow);
    QVERIFY(gate->entered.tryAcquire(1, Patience));
    LoaderItem *loader = w.loaderItem();
    QGraphicsItem *throbber = nullptr;
    QTRY_VERIFY((throbber = loader->childItems().value(0)) && throbber->isVisible());
    // The pointer rests where the throbber appears: the click comes without a move.
    const QPoint at = w.view->mapFromScene(throbber->sceneBoundingRect().center());
    QTest::mouseClick(w.view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QTRY_COMPARE(canceled.count(), 1);
    QVERIFY2(w.view->windowTitle().startsWith(QStringLiteral("Canceled: ")),
             qPrintable(w.view->windowTitle()));
    // The canceled decode is still held: canceling again says nothing twice.
    w.provider->cancel();
    QTest::qWait(100);
    QCOMPARE(canceled.count(), 1);
}

void TestSceneViewPanels::linksAndPanelsByName()
{
    Window w(true);
    QVERIFY(w.show());
    SettingsClass().setValue(QStringLiteral("sandboxInfo"), 0);
    InfoItem::instance()->onLinkActivated(QStringLiteral("pref:sanboxed?info=accept"));
    QCOMPARE(SettingsClass().value(QStringLiteral("sandboxInfo")).toInt(), 1);
    QVERIFY(QMetaObject::invokeMethod(w.view.get(), "showOptions"));
    LogoWidget *panel = w.mediator()->optionsPanel();
    QVERIFY(panel && panel->isVisible());
    QVERIFY(QMetaObject::invokeMethod(w.view.get(), "showAbout"));
    QCOMPARE(w.mediator()->optionsPanel(), panel);
    panel->close();
    QVERIFY(!w.mediator()->optionsPanel());
}

void TestSceneViewPanels::defaultViewerQuestionAfterThreeSeconds()
{
    Associations assoc;
    assoc.isAppRegistered = [] { return true; };
    // A model of its own, shown before it loads: the first finished load is the one below.
    Window w(true);
    QVERIFY(w.show(QSize(1024, 768), assoc));
    clearInfo();
    QElapsedTimer clock;
    qint64 finishedAt = -1;
    connect(w.provider, &ImageProvider::newImage, this, [&] {
        if (finishedAt < 0)
            finishedAt = clock.elapsed();
    });
    clock.start();
    w.provider->loadPath(QDir(single).filePath(QStringLiteral("s1.jpg")));
    const QString question = Notices::askDefault();
    InfoItem *info = InfoItem::instance();
    qint64 askedAt = -1;
    while (askedAt < 0 && clock.elapsed() < Patience) {
        if (info->html() == question)
            askedAt = clock.elapsed();
        QTest::qWait(5);
    }
    QVERIFY(finishedAt >= 0);
    QVERIFY(askedAt >= 0);
    QVERIFY2(std::abs(askedAt - finishedAt - 3000) <= 300,
             qPrintable(QStringLiteral("asked %1 ms after the load").arg(askedAt - finishedAt)));
}

QTEST_MAIN(TestSceneViewPanels)
#include "tst_sceneviewpanels.moc"

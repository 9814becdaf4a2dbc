// The window's navigation outside the window, over a stub of what it asks of the window: the
// steps of each load handed to the window with its titles, the first image's hand-over that
// may wait for its frame, the folder steps enabled by the count and refused in a folder that
// cannot be listed, Home and End left to a running animation, and the top track's loads and
// peek.
#include "db/DbManager2.h"
#include "db/FolderAccess.h"
#include "items/EdgePanel.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/INavigationView.h"
#include "view/PanelGeometry.h"
#include "view/WindowNavigation.h"
#include "view/WindowTitles.h"

#include <QAction>
#include <QDir>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest/QtTest>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow

// The window as the navigation sees it: a plain widget for the titles, and a log of what the
// navigation asked of the other controllers.
class StubView : public INavigationView
{
public:
    QWidget *windowWidget() override { return &window; }
    QSize viewSize() const override { return QSize(800, 600); }
    void pictureLeaving() override { asked << QStringLiteral("leaving"); }
    void pictureArrived(const FImage &image) override
    {
        asked << QStringLiteral("arrived %1x%2").arg(image.width()).arg(image.height());
    }
    bool holdFirstLoad() override { return holdFirst; }
    void firstLoadFinished() override { asked << QStringLiteral("first"); }
    bool showFirstFrame() override { return playerTakesHome; }
    bool showLastFrame() override { return playerTakesHome; }
    void browseDenied() override { asked << QStringLiteral("denied"); }

    QWidget window;
    QStringList asked;
    bool holdFirst = false;
    bool playerTakesHome = false;
};

// The navigation over a fresh model, wired to it as the window wires it.
struct Stage
{
    Stage()
    {
        QObject::connect(model.provider, &ImageProvider::newImage, &navigation,
                         &WindowNavigation::onLoadFinished);
        QObject::connect(model.provider, &ImageProvider::loadStarted, &navigation,
                         [this] { loadingTitle = view.window.windowTitle(); });
    }
    // Loads path and waits for its folder's listing, which a folder that cannot be read has not.
    bool open(const QString &path)
    {
        return model.load(path) &&
               QTest::qWaitFor(
                   [this] { return model.provider->count() > 0 || !model.provider->isDirReadable(); },
                   Patience);
    }
    QString filename() const { return model.provider->filename(); }
    // Waits for a load to start and end at name.
    bool reaches(const QString &name)
    {
        return QTest::qWaitFor([&] { return model.idle() && filename() == name; }, Patience);
    }

    TestSupport::WindowStage model{true};
    QAction prev;
    QAction next;
    StubView view;
    WindowNavigation navigation{view, model.provider, &prev, &next, nullptr};
    QString loadingTitle;
};

} // namespace

class TestWindowNavigation : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }
    void cleanup() { FolderAccess::setReadableProbe({}); }
    void loadsReachTheWindow();
    void firstLoadHandOver_data();
    void firstLoadHandOver();
    void stepsFollowTheCount_data();
    void stepsFollowTheCount();
    void stepsInAFolderThatCannotBeListed();
    void homeAndEnd_data();
    void homeAndEnd();
    void trackLoadsUnderTheGrip();
    void peekFollowsTheHover();

private:
    QString folder;
    QString single;
};

void TestWindowNavigation::initTestCase()
{
    folder = TestSupport::makeTempDir(QStringLiteral("three"));
    for (const char *name : {"a1.png", "a2.png", "a3.png"})
        QVERIFY(!TestSupport::writeImage(folder, QLatin1String(name), 40, 30).isEmpty());
    single = TestSupport::makeTempDir(QStringLiteral("one"));
    QVERIFY(!TestSupport::writeImage(single, QStringLiteral("only.png"), 50, 20).isEmpty());
}

void TestWindowNavigation::loadsReachTheWindow()
{
    Stage s;
    QVERIFY(s.open(QDir(folder).filePath(QStringLiteral("a1.png"))));
    QCOMPARE(s.loadingTitle, WindowTitles::loading(QStringLiteral("a1.png")));
    QCOMPARE(s.view.asked, (QStringList{"leaving", "arrived 40x30", "first"}));
    QCOMPARE(s.view.window.windowTitle(),
             WindowTitles::loaded(QStringLiteral("a1.png"), QSize(40, 30), QStringLiteral("three")));
    QCOMPARE(s.view.window.windowFilePath(), s.model.provider->filepath());
    QVERIFY(!s.navigation.isFirstLoadPending());

    s.view.asked.clear();
    QVERIFY(s.model.load(QDir(folder).filePath(QStringLiteral("a2.png"))));
    QCOMPARE(s.view.asked, (QStringList{"leaving", "arrived 40x30"}));
}

void TestWindowNavigation::firstLoadHandOver_data()
{
    QTest::addColumn<bool>("held");
    QTest::newRow("a window with its frame painted goes on at once") << false;
    QTest::newRow("a window waiting for its frame goes on after it") << true;
}

void TestWindowNavigation::firstLoadHandOver()
{
    QFETCH(bool, held);
    Stage s;
    s.view.holdFirst = held;
    QVERIFY(s.open(QDir(folder).filePath(QStringLiteral("a1.png"))));
    QCOMPARE(s.view.asked.contains(QStringLiteral("first")), !held);
    QCOMPARE(s.navigation.isFirstLoadPending(), held);
    // The window's call after the frame, and any later one, finish it once.
    s.navigation.finishFirstLoad();
    s.navigation.finishFirstLoad();
    QCOMPARE(s.view.asked.count(QStringLiteral("first")), 1);
    QVERIFY(s.model.load(QDir(folder).filePath(QStringLiteral("a2.png"))));
    QCOMPARE(s.view.asked.count(QStringLiteral("first")), 1);
}

void TestWindowNavigation::stepsFollowTheCount_data()
{
    QTest::addColumn<bool>("three");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("a folder of three steps") << true << true << true;
    QTest::newRow("a folder of one does not") << false << true << false;
    QTest::newRow("an unreadable folder of one steps to its notice") << false << false << true;
}

void TestWindowNavigation::stepsFollowTheCount()
{
    QFETCH(bool, three);
    QFETCH(bool, readable);
    QFETCH(bool, enabled);
    if (!readable) {
        // Tests run as root, where every folder reads.
        FolderAccess::setReadableProbe([this](const QString &path) { return QDir(path) != QDir(single); });
    }
    Stage s;
    QVERIFY(s.open(three ? QDir(folder).filePath(QStringLiteral("a1.png"))
                         : QDir(single).filePath(QStringLiteral("only.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(s.next.isEnabled(), enabled, Patience);
    QCOMPARE(s.prev.isEnabled(), enabled);
}

void TestWindowNavigation::stepsInAFolderThatCannotBeListed()
{
    FolderAccess::setReadableProbe([this](const QString &path) { return QDir(path) != QDir(single); });
    Stage s;
    QVERIFY(s.open(QDir(single).filePath(QStringLiteral("only.png"))));
    s.view.asked.clear();
    QSignalSpy started(s.model.provider, &ImageProvider::loadStarted);
    s.navigation.loadNext();
    s.navigation.loadPrev();
    QCOMPARE(s.view.asked, (QStringList{"denied", "denied"}));
    QCOMPARE(started.count(), 0);
}

void TestWindowNavigation::homeAndEnd_data()
{
    QTest::addColumn<bool>("playerTakes");
    QTest::newRow("a running animation shows its first and last frame") << true;
    QTest::newRow("otherwise the first and last image load") << false;
}

void TestWindowNavigation::homeAndEnd()
{
    QFETCH(bool, playerTakes);
    Stage s;
    QVERIFY(s.open(QDir(folder).filePath(QStringLiteral("a2.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(s.model.provider->count(), 3, Patience);
    s.view.playerTakesHome = playerTakes;
    QSignalSpy started(s.model.provider, &ImageProvider::loadStarted);
    s.navigation.gotoLast();
    QVERIFY(s.reaches(playerTakes ? QStringLiteral("a2.png") : QStringLiteral("a3.png")));
    s.navigation.gotoFirst();
    QVERIFY(s.reaches(playerTakes ? QStringLiteral("a2.png") : QStringLiteral("a1.png")));
    QCOMPARE(started.count(), playerTakes ? 0 : 2);
}

void TestWindowNavigation::trackLoadsUnderTheGrip()
{
    Stage s;
    QGraphicsScene scene;
    auto *top = new EdgePanel(Qt::AlignTop);
    scene.addItem(top);
    s.navigation.attachTrack(top, QPalette());
    QVERIFY(s.open(QDir(folder).filePath(QStringLiteral("a1.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(s.model.provider->count(), 3, Patience);
    // The press loads the image under the grip and puts the grip on it.
    QCOMPARE(top->trackPressHandler(0.9), PanelGeometry::trackPosition(2, 3));
    QVERIFY(s.reaches(QStringLiteral("a3.png")));
    // The release where the drag ended loads there.
    QCOMPARE(top->trackReleaseHandler(0.1), PanelGeometry::trackPosition(0, 3));
    QVERIFY(s.reaches(QStringLiteral("a1.png")));
}

void TestWindowNavigation::peekFollowsTheHover()
{
    Stage s;
    QGraphicsScene scene;
    auto *top = new EdgePanel(Qt::AlignTop);
    scene.addItem(top);
    s.navigation.attachTrack(top, QPalette());
    QVERIFY(s.open(QDir(folder).filePath(QStringLiteral("a1.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(s.model.provider->count(), 3, Patience);
    const QList<QGraphicsItem *> before = scene.items();
    QCOMPARE(top->trackHoverHandler(0.5), PanelGeometry::trackPosition(1, 3));
    QGraphicsItem *peek = nullptr;
    for (QGraphicsItem *item : scene.items()) {
        if (!before.contains(item) && !item->parentItem())
            peek = item;
    }
    QVERIFY(peek);
    QVERIFY(!peek->isVisible());
    // Shown once the pointer rested; a press hides it.
    QTRY_VERIFY_WITH_TIMEOUT(peek->isVisible(), Patience);
    s.navigation.hidePeek();
    QVERIFY(!peek->isVisible());
    // The leave hides it at the next pass.
    top->trackHoverHandler(0.5);
    QTRY_VERIFY_WITH_TIMEOUT(peek->isVisible(), Patience);
    top->trackLeaveHandler();
    QTRY_VERIFY_WITH_TIMEOUT(!peek->isVisible(), Patience);
}

QTEST_MAIN(TestWindowNavigation)
#include "tst_windownavigation.moc"

// The window's edge panels outside the window, over a stub of what they ask of it: where the
// three panels stand, Tab alone over them, their stored state, the View panel's contents at its
// first opening and the command they hand the window, the layouts they ask for, the Browse
// panel's openings, the rotate button's orientation marker, the messages under the panels and
// the info box given back, and the top handle over the folder.
#include "crop/RotButton.h"
#include "db/DbManager2.h"
#include "gl/ImageItemGL.h"
#include "gl/PanZoom.h"
#include "items/EdgePanel.h"
#include "items/InfoItem.h"
#include "items/LoaderItem.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/IPanelsView.h"
#include "view/SimpleProvider.h"
#include "view/WindowPanels.h"
#include "view/WindowSettings.h"

#include <QAction>
#include <QDir>
#include <QGraphicsScene>
#include <QSignalSpy>
#include <QtTest/QtTest>

#include <cmath>
#include <memory>

namespace {

constexpr int Patience = 30000; // ms; decodes under the sanitizers are slow

// What the window does for its panels: takes their commands, lays them out when asked.
class StubView : public IPanelsView
{
public:
    void addCommand(QAction *action) override { commands << action; }
    void layoutHud() override
    {
        ++layouts;
        if (panels)
            panels->layout();
    }
    QSize viewSize() const override { return size; }

    QList<QAction *> commands;
    int layouts = 0;
    QSize size{800, 600};
    WindowPanels *panels = nullptr;
};

// The panels over a fresh model in a scene of the view's size, with the window's commands as
// plain actions.
struct Stage
{
    explicit Stage(QSize size = QSize(800, 600))
    {
        view.size = size;
        scene.setSceneRect(0, 0, size.width(), size.height());
        view.panels = panels.get();
        for (QAction **a : {&commands.prev,      &commands.next,    &commands.back,     &commands.forw,
                            &commands.open,      &commands.save,    &commands.openWith, &commands.share,
                            &commands.reveal,    &commands.remove,  &commands.copyPath, &commands.cycleFit,
                            &commands.fitWindow, &commands.fitMode, &commands.fillMode, &commands.freeMode,
                            &commands.alwaysFit, &commands.zoom100, &commands.crop,     &commands.rotate90})
            *a = new QAction(&owner);
    }
    // The panels go before the items they hold; the scene deletes the pan-and-zoom item after
    // the picture item, as the window's do.
    ~Stage() { panels.reset(); }

    void build()
    {
        QPalette hud;
        hud.setColor(QPalette::Window, QColor(251, 205, 90));
        panels->build(hud, commands);
    }
    // The picture items the View panel's buttons drive.
    void givePicture()
    {
        panZoom = new PanZoom(&imageItem);
        scene.addItem(panZoom);
        panels->setPicture(&imageItem, panZoom);
    }
    QAction *command(const char *name) const
    {
        for (QAction *a : view.commands) {
            if (a->objectName() == QLatin1String(name))
                return a;
        }
        return nullptr;
    }

    TestSupport::WindowStage model{true};
    SimpleProvider simple{model.provider};
    QObject owner;
    PanelCommands commands;
    QGraphicsScene scene;
    ImageItemGL imageItem;
    PanZoom *panZoom = nullptr;
    StubView view;
    std::unique_ptr<WindowPanels> panels{new WindowPanels(view, model.provider, &simple, &scene, nullptr)};
};

} // namespace

class TestWindowPanels : public QObject
{
    Q_OBJECT

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }
    void panelsStandAtTheEdges_data();
    void panelsStandAtTheEdges();
    void tabAlone_data();
    void tabAlone();
    void storedState_data();
    void storedState();
    void viewPanelContentsAtItsFirstOpening_data();
    void viewPanelContentsAtItsFirstOpening();
    void openingAsksForALayout();
    void browseOpenedAtEveryOpening();
    void orientationMarker();
    void messagesUnderThePanels();
    void edgeHandleFollowsTheFolder();
};

void TestWindowPanels::panelsStandAtTheEdges_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("a window of 800 x 600") << QSize(800, 600);
    QTest::newRow("a wide window of 1280 x 800") << QSize(1280, 800);
    QTest::newRow("a low window of 900 x 300") << QSize(900, 300);
}

void TestWindowPanels::panelsStandAtTheEdges()
{
    QFETCH(QSize, size);
    Stage s(size);
    s.panels->layout(); // nothing to place before build
    s.build();
    s.panels->layout();
    EdgePanel *top = s.panels->browsePanel();
    EdgePanel *left = s.panels->viewPanel();
    EdgePanel *right = s.panels->editPanel();
    QVERIFY(top && left && right);
    for (EdgePanel *panel : {top, left, right})
        QCOMPARE(panel->scene(), &s.scene);
    QCOMPARE(top->geometry().topLeft(), QPointF(0, 0));
    QCOMPARE(top->geometry().width(), qreal(size.width()));
    const QSizeF side = left->effectiveSizeHint(Qt::PreferredSize);
    const qreal sideTop = std::trunc(std::min(size.height() - side.height(), 0.6 * size.height()));
    QCOMPARE(left->geometry(), QRectF(QPointF(0, sideTop), side));
    const QSizeF edit = right->effectiveSizeHint(Qt::PreferredSize);
    QCOMPARE(right->geometry(), QRectF(QPointF(std::trunc(size.width() - edit.width()), sideTop), edit));
}

void TestWindowPanels::tabAlone_data()
{
    QTest::addColumn<bool>("leftOpen");
    QTest::addColumn<bool>("allOpenAfter");
    QTest::newRow("none open: all open") << false << true;
    QTest::newRow("one open: all close") << true << false;
}

void TestWindowPanels::tabAlone()
{
    QFETCH(bool, leftOpen);
    QFETCH(bool, allOpenAfter);
    Stage s;
    s.panels->toggleAll(); // nothing to toggle before build
    s.build();
    if (leftOpen)
        s.panels->viewPanel()->openPanel();
    s.panels->toggleAll();
    for (EdgePanel *panel : {s.panels->browsePanel(), s.panels->viewPanel(), s.panels->editPanel()}) {
        QCOMPARE(panel->isExpanded(), allOpenAfter);
        QVERIFY(!panel->isTransient());
    }
}

void TestWindowPanels::storedState_data()
{
    QTest::addColumn<bool>("leftClosed");
    QTest::addColumn<bool>("rightClosed");
    QTest::newRow("both left open open again") << false << false;
    QTest::newRow("a closed View panel stays closed") << true << false;
    QTest::newRow("both left closed stay closed") << true << true;
}

void TestWindowPanels::storedState()
{
    QFETCH(bool, leftClosed);
    QFETCH(bool, rightClosed);
    WindowSettings stored;
    stored.leftClosed = leftClosed;
    stored.rightClosed = rightClosed;
    Stage s;
    WindowSettings before;
    before.leftClosed = !leftClosed;
    s.panels->store(before); // nothing to store before build
    QCOMPARE(before.leftClosed, !leftClosed);
    s.build();
    s.panels->openStored(stored);
    QCOMPARE(s.panels->viewPanel()->isExpanded(), !leftClosed);
    QCOMPARE(s.panels->editPanel()->isExpanded(), !rightClosed);
    WindowSettings after;
    after.leftClosed = !leftClosed;
    after.rightClosed = !rightClosed;
    s.panels->store(after);
    QCOMPARE(after.leftClosed, leftClosed);
    QCOMPARE(after.rightClosed, rightClosed);
}

void TestWindowPanels::viewPanelContentsAtItsFirstOpening_data()
{
    QTest::addColumn<bool>("openedEarly");
    QTest::newRow("opened after the picture items came") << false;
    QTest::newRow("opened by a load before the picture items") << true;
}

void TestWindowPanels::viewPanelContentsAtItsFirstOpening()
{
    QFETCH(bool, openedEarly);
    Stage s;
    s.build();
    if (openedEarly)
        s.panels->viewPanel()->openPanel();
    QVERIFY(s.view.commands.isEmpty());
    s.givePicture();
    if (!openedEarly) {
        QVERIFY(s.view.commands.isEmpty());
        s.panels->viewPanel()->openPanel();
    }
    // Double click on the zoom button, also Ctrl+0 and Ctrl+1: centre at actual size.
    QCOMPARE(s.view.commands.size(), 1);
    QAction *centre = s.command("zoom100CenterAction");
    QVERIFY(centre);
    QCOMPARE(centre->shortcuts(),
             (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_0), QKeySequence(Qt::CTRL | Qt::Key_1)}));
    QVERIFY(!s.panels->viewPanel()->contentPlane->childItems().isEmpty());
    s.panels->viewPanel()->closePanel();
    s.panels->viewPanel()->openPanel();
    QCOMPARE(s.view.commands.size(), 1);
}

void TestWindowPanels::openingAsksForALayout()
{
    Stage s;
    s.build();
    const int before = s.view.layouts;
    s.panels->editPanel()->openPanel();
    QVERIFY(s.view.layouts > before);
}

void TestWindowPanels::browseOpenedAtEveryOpening()
{
    Stage s;
    s.build();
    QSignalSpy opened(s.panels.get(), &WindowPanels::browseOpened);
    EdgePanel *top = s.panels->browsePanel();
    top->openPanel();
    QCOMPARE(opened.count(), 1);
    top->closePanel();
    QCOMPARE(opened.count(), 1);
    top->openPanel();
    QCOMPARE(opened.count(), 2);
}

void TestWindowPanels::orientationMarker()
{
    Stage s;
    s.build();
    s.panels->hideOrientation(); // nothing to hide before the buttons
    s.panels->showOrientation(6);
    QVERIFY(!s.panels->rotButton());
    s.panels->buildEditButtons();
    RotButton *rotate = s.panels->rotButton();
    QVERIFY(rotate && s.panels->cropButton());
    s.panels->showOrientation(6);
    QVERIFY(rotate->isOrientationVisible());
    s.panels->hideOrientation();
    QVERIFY(!rotate->isOrientationVisible());
}

void TestWindowPanels::messagesUnderThePanels()
{
    auto s = std::make_unique<Stage>();
    s->build();
    s->givePicture();
    s->panels->buildMessages();
    LoaderItem *loader = s->panels->loader();
    QVERIFY(loader);
    InfoItem *info = InfoItem::instance();
    QCOMPARE(loader->scene(), &s->scene);
    QCOMPARE(info->scene(), &s->scene);
    for (EdgePanel *panel : {s->panels->browsePanel(), s->panels->viewPanel(), s->panels->editPanel()}) {
        QVERIFY(loader->zValue() < panel->zValue());
        QVERIFY(info->zValue() < panel->zValue());
    }
    // The box lives for the run: the panels give it back, and it calls nothing of theirs.
    s->panels.reset();
    QVERIFY(!info->scene());
    QVERIFY(!info->stateChanged);
    s.reset();
    QCOMPARE(InfoItem::instance(), info);
    delete info;
}

void TestWindowPanels::edgeHandleFollowsTheFolder()
{
    const QString folder = TestSupport::makeTempDir();
    for (const char *name : {"e1.png", "e2.png", "e3.png"})
        QVERIFY(!TestSupport::writeImage(folder, QLatin1String(name), 40, 30).isEmpty());
    Stage s;
    s.build();
    QVERIFY(s.model.load(QDir(folder).filePath(QStringLiteral("e2.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(s.model.provider->count(), 3, Patience);
    QTRY_COMPARE_WITH_TIMEOUT(s.panels->browsePanel()->edgeStrength(), 0.5, Patience);
    QVERIFY(s.model.load(QDir(folder).filePath(QStringLiteral("e3.png"))));
    QTRY_COMPARE_WITH_TIMEOUT(s.panels->browsePanel()->edgeStrength(), 1.0, Patience);
}

QTEST_MAIN(TestWindowPanels)
#include "tst_windowpanels.moc"

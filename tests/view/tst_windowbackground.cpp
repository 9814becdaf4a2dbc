// The window's background outside the window, over a stub of what it asks of the window: each
// mode's setting in the scene, the panel after the picture's fade, where it opens
// from the menu and from the action, the mode it edits, Escape, and both settings written.
#include "app/Settings.h"
#include "background/BgOptions.h"
#include "background/BgOpts.h"
#include "gl/GraphicsScene.h"
#include "gl/ImageItemGL.h"
#include "gl/LogoItemGL.h"
#include "gl/PanZoom.h"
#include "view/BgPanelPlacement.h"
#include "view/IBackgroundView.h"
#include "view/WindowBackground.h"

#include <QFile>
#include <QPointer>
#include <QSettings>
#include <QtTest/QtTest>

namespace {

const QColor windowColour(48, 48, 48);
const QColor fullColour(10, 20, 30);

class StubView : public IBackgroundView
{
public:
    QSize viewSize() const override { return QSize(1000, 700); }
    bool inFullScreen() const override { return fullScreen; }
    bool isContextMenuOpen() const override { return menuOpen; }

    bool fullScreen = false;
    bool menuOpen = false;
};

BgOptsPair storedPair()
{
    QSettings s(settingsFilePath(), settingsFormat());
    return loadBgOpts(s);
}

// The background over the window's picture items in a scene without GL, the settings read as
// the window's polish reads them.
struct Stage
{
    Stage()
    {
        scene.addItem(panZoom);
        QSettings settings(settingsFilePath(), settingsFormat());
        background.load(settings);
        background.setPicture(panZoom, &logo, QPalette());
    }
    QList<BgOptions *> panels() const
    {
        QList<BgOptions *> found;
        for (QGraphicsItem *item : scene.items()) {
            if (auto *p = qobject_cast<BgOptions *>(item->toGraphicsObject()); p && p->isVisible())
                found << p;
        }
        return found;
    }
    BgOptions *open()
    {
        background.showPanel();
        if (!QTest::qWaitFor([this] { return panels().size() == 1; }))
            return nullptr;
        return panels().first();
    }

    GraphicsScene scene;
    ImageItemGL item;
    LogoItemGL logo;
    PanZoom *panZoom = new PanZoom(&item);
    StubView view;
    WindowBackground background{view, &scene, nullptr};
};

} // namespace

class TestWindowBackground : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void eachModeShowsItsSetting();
    void panelAfterTheFade_data();
    void panelAfterTheFade();
    void panelEditsTheWindowsMode();
    void escapeClosesAndBothSettingsAreWritten();
};

void TestWindowBackground::init()
{
    QFile::remove(settingsFilePath());
    QSettings s(settingsFilePath(), settingsFormat());
    BgOpts window;
    window.bgcol = windowColour;
    BgOpts full;
    full.bgcol = fullColour;
    saveBgOpts(s, window, full);
}

void TestWindowBackground::eachModeShowsItsSetting()
{
    Stage s;
    QCOMPARE(s.background.opts(false).bgcol, windowColour);
    QCOMPARE(s.background.opts(true).bgcol, fullColour);
    s.background.show(false);
    QCOMPARE(s.scene.bgOpts().bgcol, windowColour);
    // Without a panel the scene takes the new mode's setting.
    s.background.setFullScreen(true);
    QCOMPARE(s.scene.bgOpts().bgcol, fullColour);
    s.background.setFullScreen(false);
    QCOMPARE(s.scene.bgOpts().bgcol, windowColour);
}

void TestWindowBackground::panelAfterTheFade_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("from the window menu: under the pointer") << true;
    QTest::newRow("from the action: the window's place") << false;
}

void TestWindowBackground::panelAfterTheFade()
{
    QFETCH(bool, fromMenu);
    Stage s;
    s.background.windowShown();
    const QPoint pointer(300, 200);
    s.background.setMenuPoint(pointer);
    s.view.menuOpen = fromMenu;
    s.background.showPanel();
    // The picture fades out first; the panel comes at the fade's end.
    QVERIFY(s.panels().isEmpty());
    s.view.menuOpen = false;
    QTRY_COMPARE(s.panels().size(), 1);
    QCOMPARE(s.panZoom->opacity(), 0.0);
    BgOptions *panel = s.panels().first();
    const QSize size(int(panel->width()), int(panel->height()));
    QCOMPARE(panel->pos(), QPointF(BgPanelPlacement::open(s.view.viewSize(), size, fromMenu, pointer).pos));
    // Asked again, one panel stands.
    QVERIFY(s.open());
    QCOMPARE(s.panels().size(), 1);
}

void TestWindowBackground::panelEditsTheWindowsMode()
{
    Stage s;
    s.view.fullScreen = true;
    BgOptions *panel = s.open();
    QVERIFY(panel);
    QVERIFY(panel->isFullscreen());
    QCOMPARE(panel->bgOpts().bgcol, fullColour);
    // A change of mode goes to the open panel, not straight to the scene.
    s.background.setFullScreen(false);
    QVERIFY(!panel->isFullscreen());
}

void TestWindowBackground::escapeClosesAndBothSettingsAreWritten()
{
    Stage s;
    QVERIFY(!s.background.escape());
    BgOptions *panel = s.open();
    QVERIFY(panel);
    QFile::remove(settingsFilePath());
    QPointer<BgOptions> guard(panel);
    QVERIFY(s.background.escape());
    QTRY_VERIFY(guard.isNull());
    QTRY_COMPARE(s.panZoom->opacity(), 1.0);
    const BgOptsPair stored = storedPair();
    QCOMPARE(stored.first.bgcol, windowColour);
    QCOMPARE(stored.second.bgcol, fullColour);
    QVERIFY(!s.background.escape());
}

QTEST_MAIN(TestWindowBackground)
#include "tst_windowbackground.moc"

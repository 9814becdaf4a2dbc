// The background panel in the real window: it opens after the image faded out, where the window
// puts it, once however often it is asked for; its edits reach the scene, the frame and the
// settings file; it follows resizes and full screen, takes the Escape and keeps the window menu
// off itself.
#include "app/Settings.h"
#include "background/BgOptions.h"
#include "background/BgOpts.h"
#include "gl/GraphicsScene.h"
#include "gl/PanZoom.h"
#include "items/InfoItem.h"
#include "items/LoaderItem.h"
#include "tests/background/BgPanelStage.h"
#include "tests/gl/GLTestView.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WindowStage.h"
#include "view/BgPanelPlacement.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGLWidget>
#include <QSettings>
#include <QTimer>
#include <QtTest>

namespace {

const QColor windowColour(48, 48, 48);
const QColor fullColour(10, 20, 30);

// The stored pair, read as a new window reads it.
BgOptsPair storedPair()
{
    QSettings s(settingsFilePath(), settingsFormat());
    return loadBgOpts(s);
}

void storePair(const QColor &window, const QColor &full)
{
    QSettings s(settingsFilePath(), settingsFormat());
    BgOpts w;
    w.bgcol = window;
    BgOpts f;
    f.bgcol = full;
    saveBgOpts(s, w, f);
}

struct Fixture : TestSupport::WindowStage
{
    Fixture()
        : WindowStage(true)
    {}

    bool show(QSize size = QSize(1000, 700))
    {
        view = std::make_unique<SceneView>(provider, size.width(), size.height(), &options, &background);
        QObject::connect(&background, &QAction::triggered, view.get(), &SceneView::showBgOptions);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return false;
        view->resize(size);
        return QTest::qWaitFor([this, size] { return view->size() == size; });
    }
    GraphicsScene *scene() const { return view->graphicsScene(); }
    // The visible panels in the scene; one closing or replaced hides at once.
    QList<BgOptions *> panels() const
    {
        QList<BgOptions *> found;
        for (QGraphicsItem *item : scene()->items()) {
            if (auto *p = qobject_cast<BgOptions *>(item->toGraphicsObject()); p && p->isVisible())
                found << p;
        }
        return found;
    }
    int panelItems() const
    {
        int n = 0;
        for (QGraphicsItem *item : scene()->items())
            n += qobject_cast<BgOptions *>(item->toGraphicsObject()) != nullptr;
        return n;
    }
    BgOptions *panel() const { return panels().value(0); }
    PanZoom *panZoom() const
    {
        for (QGraphicsItem *item : scene()->items()) {
            if (auto *pz = qobject_cast<PanZoom *>(item->toGraphicsObject()))
                return pz;
        }
        return nullptr;
    }
    // Opens the panel from the action and waits for it.
    BgOptions *open()
    {
        background.trigger();
        if (!QTest::qWaitFor([this] { return panel() != nullptr; }))
            return nullptr;
        return panel();
    }
    // Picks colour in the panel's colour dialog, which opens after the click returned.
    bool pickColour(BgOptions *p, const QColor &colour)
    {
        p->askColour = [colour](const QColor &, QWidget *) { return colour; };
        BgPanelStage::click(p, BgOptions::ColourButton);
        return QTest::qWaitFor([p, colour] { return p->bgOpts().bgcol == colour; });
    }
    bool closed(BgOptions *p)
    {
        QPointer<BgOptions> guard(p);
        p->close();
        return QTest::qWaitFor([guard] { return guard.isNull(); });
    }
};

bool near(QRgb a, QRgb b)
{
    return TestSupport::near(a, b, 3);
}

} // namespace

class TestSceneViewBackground : public QObject
{
    Q_OBJECT

private slots:
    void init() { storePair(windowColour, fullColour); }

    void opensAfterTheFadeAtTheRightOfTheWindow()
    {
        Fixture f;
        QVERIFY(f.show());
        qreal opacityAtOpen = -1;
        QObject scope;
        // The panel is added to the scene when it is made: note the image's opacity then.
        QObject::connect(f.scene(), &QGraphicsScene::changed, &scope, [&] {
            if (opacityAtOpen < 0 && f.panelItems() > 0)
                opacityAtOpen = f.panZoom()->opacity();
        });
        f.background.trigger();
        QCOMPARE(f.panelItems(), 0);
        QVERIFY(f.scene()->keepGlHover);
        QTRY_VERIFY(f.panel());
        BgOptions *p = f.panel();
        QCOMPARE(f.panZoom()->opacity(), 0.0);
        QCOMPARE(opacityAtOpen, 0.0);
        const QSize size(int(p->width()), int(p->height()));
        QCOMPARE(p->pos().toPoint(), BgPanelPlacement::open(QSize(1000, 700), size, false, QPoint()).pos);
        QCOMPARE(p->bgOpts().bgcol, windowColour);
        QVERIFY(!p->isFullscreen());

        QVERIFY(f.closed(p));
        QTRY_COMPARE(f.panZoom()->opacity(), 1.0);
        QVERIFY(!f.scene()->keepGlHover);
    }

    void callsWithinTheFadeMakeOnePanel()
    {
        Fixture f;
        QVERIFY(f.show());
        f.background.trigger();
        f.background.trigger();
        QTRY_VERIFY(f.panel());
        QTest::qWait(300);
        QCOMPARE(f.panelItems(), 1);

        // A call while one is open replaces it.
        QPointer<BgOptions> first = f.panel();
        f.background.trigger();
        QTRY_VERIFY(first.isNull());
        QTRY_VERIFY(f.panel());
        QTest::qWait(300);
        QCOMPARE(f.panelItems(), 1);
        QVERIFY(f.closed(f.panel()));
        QCOMPARE(f.panelItems(), 0);
    }

    void editsReachTheSceneAndTheFrame()
    {
        Fixture f;
        QVERIFY(f.show());
        BgOptions *p = f.open();
        QVERIFY(p);
        QVERIFY(f.pickColour(p, QColor(200, 40, 40)));
        QCOMPARE(f.scene()->bgOpts().bgcol, QColor(200, 40, 40));
        auto *gl = qobject_cast<QGLWidget *>(f.view->viewport());
        // A corner away from the panel, the logo and the panels' handles.
        QTRY_VERIFY(near(readFrame(gl).pixel(400, 40), qRgb(200, 40, 40)));

        BgPanelStage::click(p, BgOptions::GrayCheck);
        QCOMPARE(f.scene()->bgOpts().isgray, true);
        BgPanelStage::click(p, BgOptions::TileChoice, int(TileStretch));
        QCOMPARE(f.scene()->bgOpts().tileopts, TileStretch);
        BgPanelStage::click(p, BgOptions::AnchorChoice, 0);
        QCOMPARE(f.scene()->bgOpts().anchor, BgOptions::anchorAt(0));
        QVERIFY(f.closed(p));
    }

    void followsTheResize()
    {
        Fixture f;
        QVERIFY(f.show());
        BgOptions *p = f.open();
        QVERIFY(p);
        const QSizeF panel(p->width(), p->height());
        const BgPanelPlacement::Placement at =
            BgPanelPlacement::at(QSize(1000, 700), panel.toSize(), p->pos().toPoint());
        f.view->resize(1200, 800);
        QTRY_COMPARE(f.view->size(), QSize(1200, 800));
        QCOMPARE(p->pos(), BgPanelPlacement::follow(at, at.pos, panel, QSize(1200, 800)));

        QVERIFY(f.closed(p));
    }

    void fromTheMenuItOpensUnderThePointer()
    {
        Fixture f;
        // High enough that the panel stands in the upper half.
        QVERIFY(f.show(QSize(1000, 900)));
        // Near the top left, away from the logo in the middle.
        const QPoint pointer(60, 30);
        QCursor::setPos(f.view->mapToGlobal(pointer));
        QTest::qWait(100);
        QObject scope;
        // The user picks "Background..." while the menu runs; the menu closes before the fade ends.
        QTimer::singleShot(200, &scope, [&f] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                f.background.trigger();
                popup->close();
            }
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, pointer, f.view->mapToGlobal(pointer));
        QApplication::sendEvent(f.view.get(), &e);
        QTRY_VERIFY(f.panel());
        BgOptions *p = f.panel();
        const QSize size(int(p->width()), int(p->height()));
        QCOMPARE(p->pos().toPoint(), BgPanelPlacement::open(QSize(1000, 900), size, true, pointer).pos);

        // In the upper left it keeps its position through a resize.
        const QPointF before = p->pos();
        f.view->resize(1200, 1000);
        QTRY_COMPARE(f.view->size(), QSize(1200, 1000));
        QCOMPARE(p->pos(), before);
        QVERIFY(f.closed(p));
    }

    void fullScreenSwapsThePanel()
    {
        Fixture f;
        QVERIFY(f.show());
        BgOptions *p = f.open();
        QVERIFY(p);
        // Beside the panel, on the faded image: the background takes the double click.
        const QPointF beside(100, 100);
        SceneEvents::doubleClick(f.scene(), beside);
        QTRY_VERIFY(f.view->isFullScreen());
        QTRY_VERIFY(p->isFullscreen());
        QCOMPARE(p->bgOpts().bgcol, fullColour);
        QCOMPARE(f.scene()->bgOpts().bgcol, fullColour);
        f.view->showNormal();
        QTRY_VERIFY(!p->isFullscreen());
        QCOMPARE(f.scene()->bgOpts().bgcol, windowColour);
        QVERIFY(f.closed(p));
    }

    void escapeClosesThePanelNotTheWindow()
    {
        Fixture f;
        QVERIFY(f.show());
        QPointer<BgOptions> p = f.open();
        QVERIFY(p);
        QTest::keyClick(f.view.get(), Qt::Key_Escape);
        QTRY_VERIFY(p.isNull());
        QVERIFY(f.view->isVisible());
        // The Escape restarted the interval: a second one within it closes no window.
        QTest::keyClick(f.view.get(), Qt::Key_Escape);
        QTest::qWait(50);
        QVERIFY(f.view->isVisible());
    }

    void closingStoresBothSettings()
    {
        Fixture f;
        QVERIFY(f.show());
        BgOptions *p = f.open();
        QVERIFY(p);
        QVERIFY(f.pickColour(p, QColor(1, 2, 3)));
        QVERIFY(f.closed(p));
        QCOMPARE(storedPair().first.bgcol, QColor(1, 2, 3));
        QCOMPARE(storedPair().second.bgcol, fullColour);

        // Edited in full screen, it lands in the full-screen group.
        f.view->showFullScreen();
        QTRY_VERIFY(f.view->isFullScreen());
        p = f.open();
        QVERIFY(p);
        QVERIFY(p->isFullscreen());
        QVERIFY(f.pickColour(p, QColor(4, 5, 6)));
        QVERIFY(f.closed(p));
        QCOMPARE(storedPair().first.bgcol, QColor(1, 2, 3));
        QCOMPARE(storedPair().second.bgcol, QColor(4, 5, 6));
    }

    void closingTheWindowStoresTheOpenPanel()
    {
        {
            Fixture f;
            QVERIFY(f.show());
            BgOptions *p = f.open();
            QVERIFY(p);
            QVERIFY(f.pickColour(p, QColor(7, 8, 9)));
            f.view->close();
            QCOMPARE(storedPair().first.bgcol, QColor(7, 8, 9));
        }
        Fixture next;
        QVERIFY(next.show());
        QCOMPARE(next.scene()->bgOpts().bgcol, QColor(7, 8, 9));
    }

    // A message in the status item or the info box stays under the open panel where they meet.
    void messagesStayUnderThePanel_data()
    {
        QTest::addColumn<bool>("infoBox");
        QTest::newRow("a notice in the info box") << true;
        QTest::newRow("a message in the status item") << false;
    }
    void messagesStayUnderThePanel()
    {
        QFETCH(bool, infoBox);
        Fixture f;
        QVERIFY(f.show());
        QGraphicsItem *message = nullptr;
        if (infoBox) {
            InfoItem::showInfo(QStringLiteral("Cannot turn a.jpg without loss"), QString(),
                               QStringLiteral("/a.jpg"));
            message = InfoItem::instance();
        } else {
            auto *loader = f.itemOfType<LoaderItem>();
            QVERIFY(loader);
            loader->displayMessage(QStringLiteral("Could not save a.png: No space left on device"));
            message = loader;
        }
        QTRY_VERIFY(message->isVisible() && message->opacity() == 1.0);
        BgOptions *p = f.open();
        QVERIFY(p);
        // The panel over the middle of the message.
        const QRectF shown = message->sceneBoundingRect();
        p->setPos(shown.center() - QPointF(40, 20));
        const QPointF meeting = shown.center() + QPointF(5, 5);
        QVERIFY(p->sceneBoundingRect().contains(meeting));
        // Topmost first: where the panel's items come before the message's.
        const QList<QGraphicsItem *> under =
            f.scene()->items(meeting, Qt::IntersectsItemShape, Qt::DescendingOrder);
        const auto rank = [&under](QGraphicsItem *top) {
            for (int i = 0; i < under.size(); ++i) {
                if (under[i] == top || top->isAncestorOf(under[i]))
                    return i;
            }
            return -1;
        };
        QVERIFY(rank(message) >= 0);
        QVERIFY2(rank(p) >= 0 && rank(p) < rank(message), "the message lies over the panel");
    }

    void noWindowMenuOverThePanel()
    {
        Fixture f;
        QVERIFY(f.show());
        BgOptions *p = f.open();
        QVERIFY(p);
        const QPoint over = f.view->mapFromScene(p->sceneBoundingRect().center());
        QCursor::setPos(f.view->viewport()->mapToGlobal(over));
        QTRY_VERIFY(p->isUnderMouse());
        bool menuShown = false;
        QObject scope;
        QTimer::singleShot(200, &scope, [&menuShown] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                menuShown = true;
                popup->close();
            }
        });
        QContextMenuEvent e(QContextMenuEvent::Mouse, over, f.view->viewport()->mapToGlobal(over));
        QApplication::sendEvent(f.view.get(), &e);
        QTest::qWait(300);
        QVERIFY(!menuShown);
        QVERIFY(f.closed(p));
    }
};

QTEST_MAIN(TestSceneViewBackground)
#include "tst_sceneviewbackground.moc"

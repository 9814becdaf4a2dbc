// The controls bar: the speed label's single and double clicks, its tooltip, the menu's entries
// from the autoplay and save-all state (also while it is open), the menu button's press, a bar
// that goes away while its menu runs, and the frame peek's delays and save button.
#include "items/PopupMenu.h"
#include "items/Sprite.h"
#include "items/ToolTipEvent.h"
#include "items/TooltipText.h"
#include "movie/Controls.h"
#include "movie/PeekThumb.h"
#include "movie/Track.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"

#include <QAction>
#include <QApplication>
#include <QGraphicsScene>
#include <QPointer>

namespace {

QPalette barPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    palette.setColor(QPalette::Button, QColor(30, 30, 40));
    palette.setColor(QPalette::ButtonText, QColor(220, 220, 220));
    return palette;
}

struct Stage
{
    Stage()
        : bar(new Controls(nullptr, barPalette(), QApplication::font()))
    {
        scene.setSceneRect(0, 0, 400, 300);
        scene.addItem(bar);
        bar->setPos(20, 250);
        Track *track = bar->track;
        track->count = 10;
        track->ready = 10;
        bar->setSize(200, 17);
        bar->layoutParts();
        track->setCurrent(1);
    }
    ~Stage() { delete bar; }

    QPointF labelCentre() const { return QRectF(bar->labelRect).center(); }
    // The centre of frame n's cell, in the track's coordinates.
    QPointF cell(uint n) const
    {
        const Track *track = bar->track;
        return QPointF(track->mainRect.left() + int(track->cellWidth) * int(n) - int(track->cellWidth) / 2.0,
                       8);
    }
    QPointF onScene(const QPointF &trackPos) const { return bar->track->mapToScene(trackPos); }

    // The entries of the menu as it is about to run: text, enabled, checkable, checked.
    QStringList entries() const
    {
        QStringList rows;
        for (const QAction *action : bar->popupMenu()->actions())
            rows << QStringLiteral("%1 %2%3%4")
                        .arg(action->text())
                        .arg(action->isEnabled() ? "enabled" : "disabled")
                        .arg(action->isCheckable() ? " checkable" : "")
                        .arg(action->isChecked() ? " checked" : "");
        return rows;
    }

    QGraphicsScene scene;
    Controls *bar;
};

} // namespace

class TestControls : public QObject
{
    Q_OBJECT

private slots:
    void singleClickOnTheLabel_data()
    {
        QTest::addColumn<uint>("from");
        QTest::addColumn<uint>("to");
        QTest::newRow("at normal speed slow motion comes on") << 100u << 25u;
        QTest::newRow("in slow motion normal speed comes back") << 25u << 100u;
        QTest::newRow("at double speed it gives normal speed, not slow motion") << 200u << 100u;
    }
    void singleClickOnTheLabel()
    {
        QFETCH(uint, from);
        QFETCH(uint, to);
        Stage stage;
        QList<uint> told;
        stage.bar->speedChanged = [&told](uint s) { told << s; };
        stage.bar->speed = from;
        SceneEvents::hoverEnter(stage.bar, stage.labelCentre());
        QVERIFY(stage.bar->isLabelHovered());
        SceneEvents::press(stage.bar, stage.labelCentre());
        SceneEvents::release(stage.bar, stage.labelCentre());
        QTest::qWait(150);
        QCOMPARE(stage.bar->speed, from);
        QTRY_COMPARE(stage.bar->speed, to);
        QCOMPARE(told, QList<uint>{to});
    }

    void doubleClickInSlowMotionGivesDoubleSpeed()
    {
        Stage stage;
        QList<uint> told;
        stage.bar->speedChanged = [&told](uint s) { told << s; };
        stage.bar->speed = 25;
        SceneEvents::hoverEnter(stage.bar, stage.labelCentre());
        SceneEvents::press(stage.bar, stage.labelCentre());
        SceneEvents::release(stage.bar, stage.labelCentre());
        SceneEvents::doubleClick(stage.bar, stage.labelCentre());
        QCOMPARE(stage.bar->speed, 200u);
        QTest::qWait(400);
        QCOMPARE(stage.bar->speed, 200u);
        QCOMPARE(told, QList<uint>{200u});
    }

    void pressOffTheLabelStartsNothing()
    {
        Stage stage;
        int told = 0;
        stage.bar->speedChanged = [&told](uint) { ++told; };
        const QPointF offLabel(stage.labelCentre().x() - stage.bar->labelRect.width(), 8);
        SceneEvents::hoverEnter(stage.bar, offLabel);
        QVERIFY(!stage.bar->isLabelHovered());
        QVERIFY(SceneEvents::press(stage.bar, offLabel));
        QTest::qWait(400);
        QCOMPARE(stage.bar->speed, 100u);
        QCOMPARE(told, 0);
    }

    void tooltipOverTheLabelOnly()
    {
        Stage stage;
        const auto tipAt = [&stage](const QPointF &pos) {
            SceneEvents::hoverMove(stage.bar, pos);
            ToolTipEvent event(pos.toPoint(), pos.toPoint());
            stage.scene.sendEvent(stage.bar, &event);
            return stage.bar->toolTip();
        };
        SceneEvents::hoverEnter(stage.bar, QPointF(100, 8));
        QCOMPARE(tipAt(stage.labelCentre()),
                 TooltipText::withShortcut(
                     QStringLiteral("Toggle <b>Slow motion</b><br>Double click: <b>Double speed</b>"),
                     QStringLiteral("+,-"), 24));
        QCOMPARE(tipAt(QPointF(100, 8)), QString());
    }

    void layoutReadsMenuButtonTrackLabel()
    {
        Stage stage;
        QCOMPARE(stage.bar->menuButtonWidth(), 16.0);
        QCOMPARE(stage.bar->track->x(), 16.0);
        QCOMPARE(stage.bar->track->width, 200 - 16 - stage.bar->labelWidth());
        QCOMPARE(stage.bar->labelRect.left(), int(16 + stage.bar->track->width));
        QCOMPARE(stage.bar->labelRect.height(), 17);
        QCOMPARE(stage.bar->menuButton->size, QSize(16, 17));
    }

    void menuEntriesFollowTheState_data()
    {
        QTest::addColumn<bool>("autoplay");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("saving");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("while frames load saving is disabled")
            << false << false << false
            << QStringList{"Autoplay enabled checkable", "Save all frames... disabled"};
        QTest::newRow("with every frame ready it is enabled, Autoplay shows its state")
            << true << true << false
            << QStringList{"Autoplay enabled checkable checked", "Save all frames... enabled"};
        QTest::newRow("while a save runs the entry cancels it")
            << false << true << true << QStringList{"Autoplay enabled checkable", "Cancel enabled"};
    }
    void menuEntriesFollowTheState()
    {
        QFETCH(bool, autoplay);
        QFETCH(bool, available);
        QFETCH(bool, saving);
        QFETCH(QStringList, rows);
        Stage stage;
        stage.bar->autoplay = autoplay;
        stage.bar->setSaveAllFramesAvailable(available);
        stage.bar->setInSaveAllFrames(saving);
        QStringList seen;
        QPointF at;
        stage.bar->execMenu = [&](PopupMenu *, const QPointF &pos) {
            seen = stage.entries();
            at = pos;
        };
        stage.bar->showMenu(8);
        QCOMPARE(seen, rows);
        QCOMPARE(at, QPointF(8, 0));
    }

    void entriesRunTheirFunctions()
    {
        Stage stage;
        int saves = 0, cancels = 0;
        stage.bar->saveAllFrames = [&saves] { ++saves; };
        stage.bar->cancelSaveAllFrames = [&cancels] { ++cancels; };
        stage.bar->setSaveAllFramesAvailable(true);
        stage.bar->execMenu = [](PopupMenu *menu, const QPointF &) {
            menu->actions().at(0)->trigger();
            menu->actions().at(1)->trigger();
        };
        stage.bar->showMenu(8);
        QVERIFY(stage.bar->autoplay);
        QCOMPARE(saves, 1);
        stage.bar->setInSaveAllFrames(true);
        stage.bar->showMenu(8);
        QVERIFY(!stage.bar->autoplay);
        QCOMPARE(saves, 1);
        QCOMPARE(cancels, 1);
    }

    void entryWithoutAFunctionDoesNothing()
    {
        Stage stage;
        stage.bar->setSaveAllFramesAvailable(true);
        stage.bar->execMenu = [](PopupMenu *menu, const QPointF &) { menu->actions().at(1)->trigger(); };
        stage.bar->showMenu(8);
        QVERIFY(!stage.bar->autoplay);
    }

    void openMenuFollowsTheStateAtOnce()
    {
        Stage stage;
        QStringList whenReady, whenSaving, whenSaved;
        stage.bar->execMenu = [&](PopupMenu *menu, const QPointF &) {
            menu->popup(QPoint(10, 10));
            QTRY_VERIFY(menu->isVisible());
            stage.bar->setSaveAllFramesAvailable(true);
            whenReady = stage.entries();
            stage.bar->setInSaveAllFrames(true);
            whenSaving = stage.entries();
            stage.bar->setInSaveAllFrames(false);
            whenSaved = stage.entries();
            menu->hide();
        };
        stage.bar->showMenu(8);
        QCOMPARE(whenReady, QStringList({"Autoplay enabled checkable", "Save all frames... enabled"}));
        QCOMPARE(whenSaving, QStringList({"Autoplay enabled checkable", "Cancel enabled"}));
        QCOMPARE(whenSaved, QStringList({"Autoplay enabled checkable", "Save all frames... enabled"}));
    }

    void menuButtonPressOpensTheMenuPressed()
    {
        Stage stage;
        int runs = 0;
        bool pressedWhileOpen = false;
        QPointF at;
        stage.bar->execMenu = [&](PopupMenu *, const QPointF &pos) {
            ++runs;
            pressedWhileOpen = stage.bar->menuButton->flags & Sprite::Pressed;
            at = pos;
        };
        QVERIFY(SceneEvents::press(stage.bar->menuButton, QPointF(8, 8)));
        QCOMPARE(runs, 1);
        QVERIFY(pressedWhileOpen);
        QCOMPARE(at, QPointF(8, 0));
        QVERIFY(!(stage.bar->menuButton->flags & Sprite::Pressed));
    }

    void barGoneWhileItsMenuRuns()
    {
        Stage stage;
        QPointer<Controls> bar(stage.bar);
        stage.bar->execMenu = [&stage](PopupMenu *, const QPointF &) {
            delete stage.bar;
            stage.bar = nullptr;
        };
        QGraphicsItem *button = stage.bar->menuButton;
        // The press comes back filtered and nothing touches the bar afterwards.
        QVERIFY(SceneEvents::press(button, QPointF(8, 8)));
        QVERIFY(bar.isNull());
    }

    void peekShowsAfterADelayAndFollowsAtOnce()
    {
        Stage stage;
        QList<uint> thumbs;
        stage.bar->frameLabel = [](uint n) { return QStringLiteral("frame %1").arg(n); };
        stage.bar->frameThumb = [&thumbs](uint n, const std::function<void(const QPixmap &)> &done) {
            thumbs << n;
            done(QPixmap(int(n) * 4, 8));
        };
        stage.bar->onTrackHover(3, stage.cell(3).x());
        QTest::qWait(250);
        QVERIFY(!stage.bar->peekThumb());
        QTRY_VERIFY(stage.bar->peekThumb() && stage.bar->peekThumb()->isVisible());
        PeekThumb *peek = stage.bar->peekThumb();
        QCOMPARE(peek->shownNumber(), 3);
        QCOMPARE(peek->shownTitle(), QStringLiteral("frame 3"));
        QCOMPARE(peek->shownPixmap().size(), QSize(12, 8));
        QVERIFY(peek->isEnabled());
        // Its arrow points at the frame, just above the track.
        QCOMPARE(peek->mapToItem(stage.bar->track, QPointF(peek->arrowTip())).toPoint(),
                 QPoint(int(stage.cell(3).x()), 4 - 5));

        stage.bar->onTrackHover(5, stage.cell(5).x());
        QCOMPARE(peek->shownNumber(), 5);
        QCOMPARE(thumbs, QList<uint>({3, 5}));

        stage.bar->hidePeekThumbLater();
        QTest::qWait(250);
        QVERIFY(peek->isVisible());
        QTRY_VERIFY(!peek->isVisible());
    }

    void pressOnTheTrackHidesThePeek()
    {
        Stage stage;
        stage.bar->onTrackHover(3, stage.cell(3).x());
        QTRY_VERIFY(stage.bar->peekThumb() && stage.bar->peekThumb()->isVisible());
        stage.bar->hidePeekThumb();
        QVERIFY(!stage.bar->peekThumb()->isVisible());
        // A hover that had started its delay is dropped too.
        stage.bar->onTrackHover(4, stage.cell(4).x());
        stage.bar->hidePeekThumb();
        QTest::qWait(450);
        QVERIFY(!stage.bar->peekThumb()->isVisible());
    }

    void pointerReachingThePopupKeepsIt_data()
    {
        QTest::addColumn<bool>("ontoPopup");
        QTest::newRow("up over the gap onto the popup keeps it") << true;
        QTest::newRow("away from the track and the popup hides it") << false;
    }
    void pointerReachingThePopupKeepsIt()
    {
        QFETCH(bool, ontoPopup);
        Stage stage;
        stage.bar->frameSave = [](uint) {};
        SceneEvents::move(&stage.scene, stage.onScene(stage.cell(3)));
        QTRY_VERIFY(stage.bar->peekThumb() && stage.bar->peekThumb()->isVisible());
        PeekThumb *peek = stage.bar->peekThumb();
        // Just above the track, beside the arrow: the pointer left the track.
        SceneEvents::move(&stage.scene, stage.onScene(QPointF(stage.cell(3).x() + 20, -3)));
        QTest::qWait(100);
        const QPointF next = ontoPopup ? peek->mapToScene(QPointF(12, 112)) : QPointF(390, 10);
        SceneEvents::move(&stage.scene, next);
        QTest::qWait(600);
        QCOMPARE(peek->isVisible(), ontoPopup);
        if (ontoPopup)
            QCOMPARE(peek->shownNumber(), 3);
    }

    void peekSaveButtonSavesTheShownFrame()
    {
        Stage stage;
        QList<uint> saved;
        stage.bar->frameSave = [&saved](uint n) { saved << n; };
        stage.bar->onTrackHover(7, stage.cell(7).x());
        QTRY_VERIFY(stage.bar->peekThumb() && stage.bar->peekThumb()->isVisible());
        PeekThumb *peek = stage.bar->peekThumb();
        QCOMPARE(peek->actions().size(), 1);
        QCOMPARE(peek->actions().first()->text(), QStringLiteral("<b>Save</b> frame as.."));
        SceneEvents::hoverEnter(peek, QPointF(12, 112));
        SceneEvents::press(peek, QPointF(12, 112));
        SceneEvents::release(peek, QPointF(12, 112));
        QCOMPARE(saved, QList<uint>{7});
        QVERIFY(peek->isVisible());
    }

    void missingFunctionsHideTheirParts()
    {
        Stage stage;
        stage.bar->onTrackHover(2, stage.cell(2).x());
        QTRY_VERIFY(stage.bar->peekThumb() && stage.bar->peekThumb()->isVisible());
        PeekThumb *peek = stage.bar->peekThumb();
        QVERIFY(peek->actions().isEmpty());
        QVERIFY(peek->saveRect().isNull());
        QCOMPARE(peek->shownTitle(), QString());
        QVERIFY(peek->shownPixmap().isNull());
        QTRY_VERIFY(peek->throbbing());
    }

    void contextMenuAndWheelStopAtTheBar()
    {
        Stage stage;
        QVERIFY(SceneEvents::contextMenu(stage.bar, QPointF(100, 8)));
        QVERIFY(SceneEvents::wheel(stage.bar, QPointF(100, 8)));
    }
};

LUMO_HUD_TEST_MAIN(TestControls)
#include "tst_controls.moc"

// The strip's direct input with a start-drag distance of 10: when a move becomes drag-scrolling
// or a drag-out, clicks on cells and on the pinned mirror, drag-selection along the current cell's
// rim and its stepping beyond the ends, files dropped into the current folder (in a temporary
// folder) and the context menu of a cell, with cells deleted while the modal pieces run.
#include "app/GestureEvents.h"
#include "app/ShellPrompts.h"
#include "items/AnimateScroll.h"
#include "items/FileActions.h"
#include "items/OpenWithMenuItemAction.h"
#include "items/PopupMenu.h"
#include "items/Thumb.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/StripStage.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QGraphicsSceneDragDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using StripStage::Gatekeeper;
using StripStage::Stage;

namespace {

// A point on the left rim of the cell, in strip coordinates.
QPointF rimOf(const Thumb *cell)
{
    return cell->mapToParent(QPointF(1, cell->boundingRect().height() / 2));
}

QPointF middleOf(const Thumb *cell)
{
    return cell->mapToParent(cell->boundingRect().center());
}

// What a row of the cell's menu does.
QString rowKind(QAction *action)
{
    if (qobject_cast<OpenWithMenuItemAction *>(action))
        return QStringLiteral("open with");
    QObject *owner = action->parent();
    if (dynamic_cast<RevealAction *>(owner))
        return QStringLiteral("reveal");
    if (dynamic_cast<CopyPathAction *>(owner))
        return QStringLiteral("copy path");
    if (dynamic_cast<DeleteAction *>(owner))
        return QStringLiteral("delete");
    return QStringLiteral("unknown");
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A drop as a file manager sends it: the files as a URI list.
bool sendDrag(ThumbsItem *strip, QEvent::Type type, const QStringList &paths, Qt::DropAction action)
{
    QMimeData mime;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << (path.contains(QLatin1String("://")) ? QUrl(path) : QUrl::fromLocalFile(path));
    mime.setUrls(urls);
    QGraphicsSceneDragDropEvent e(type);
    e.setPos(QPointF(100, 15));
    e.setScenePos(strip->mapToScene(QPointF(100, 15)));
    e.setMimeData(&mime);
    e.setPossibleActions(Qt::CopyAction | Qt::MoveAction);
    e.setProposedAction(action);
    e.setDropAction(action);
    e.setAccepted(false);
    strip->scene()->sendEvent(strip, &e);
    return e.isAccepted();
}

} // namespace

class TestThumbsItemInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QApplication::setStartDragDistance(10); }
    void cleanup() { ShellPrompts::setAskCollision({}); }

    void movesThatStartDragScrolling_data()
    {
        QTest::addColumn<int>("dx");
        QTest::addColumn<bool>("scrolling");
        QTest::newRow("31 units across start drag-scrolling") << 31 << true;
        QTest::newRow("30 units across do not") << 30 << false;
        QTest::newRow("31 units to the left start it too") << -31 << true;
    }
    void movesThatStartDragScrolling()
    {
        QFETCH(int, dx);
        QFETCH(bool, scrolling);
        Stage stage(QSize(500, 34));
        stage.fill(20);
        SceneEvents::press(stage.strip, QPointF(300, 15));
        SceneEvents::move(stage.strip, QPointF(300 + dx, 15));
        QCOMPARE(stage.strip->dragScrolling, scrolling);
        SceneEvents::release(stage.strip, QPointF(300 + dx, 15));
        QVERIFY(!stage.strip->dragScrolling);
    }

    void upwardMovesThatDragTheFileOut_data()
    {
        QTest::addColumn<int>("dy");
        QTest::addColumn<bool>("dragged");
        QTest::newRow("41 units up drag the file out") << 41 << true;
        QTest::newRow("40 units up do not") << 40 << false;
    }
    void upwardMovesThatDragTheFileOut()
    {
        QFETCH(int, dy);
        QFETCH(bool, dragged);
        Stage stage(QSize(500, 34));
        stage.fill(20);
        QList<QUrl> urls;
        Qt::DropActions actions;
        Qt::DropAction byDefault = Qt::IgnoreAction;
        stage.strip->runDrag = [&](QDrag *drag, Qt::DropActions offered, Qt::DropAction proposed) {
            urls = drag->mimeData()->urls();
            actions = offered;
            byDefault = proposed;
        };
        const QPointF at = middleOf(stage.strip->cells.at(3));
        SceneEvents::hoverMove(stage.strip, at);
        QCOMPARE(stage.strip->hoveredCell, stage.strip->cells.at(3));
        SceneEvents::press(stage.strip, at);
        SceneEvents::move(stage.strip, at - QPointF(0, dy));
        if (!dragged) {
            QVERIFY(urls.isEmpty());
            return;
        }
        QCOMPARE(urls, QList<QUrl>{QUrl::fromLocalFile("/pictures/3.jpg")});
        QCOMPARE(actions, Qt::CopyAction | Qt::MoveAction);
        QCOMPARE(byDefault, Qt::CopyAction);
        QTRY_VERIFY(!stage.strip->drag);
    }

    void aCellDeletedDuringTheDragOutLeavesNothingDangling()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->runDrag = [&](QDrag *, Qt::DropActions, Qt::DropAction) {
            stage.fill(QStringList{"other.jpg"});
        };
        const QPointF at = middleOf(stage.strip->cells.at(3));
        SceneEvents::hoverMove(stage.strip, at);
        SceneEvents::press(stage.strip, at);
        SceneEvents::move(stage.strip, at - QPointF(0, 50));
        SceneEvents::move(stage.strip, at - QPointF(0, 60));
        SceneEvents::release(stage.strip, at - QPointF(0, 60));
        QCOMPARE(stage.strip->cells.size(), 1);
    }

    void clicks_data()
    {
        QTest::addColumn<int>("cell");
        QTest::addColumn<QList<int>>("asked");
        QTest::newRow("a click on a cell asks to open it") << 5 << QList<int>{5};
        QTest::newRow("a click on the current cell does nothing") << 2 << QList<int>();
    }
    void clicks()
    {
        QFETCH(int, cell);
        QFETCH(QList<int>, asked);
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->selectIndex(2);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        const QPointF at = middleOf(stage.strip->cells.at(cell));
        SceneEvents::press(stage.strip, at);
        SceneEvents::release(stage.strip, at);
        QCOMPARE(gate.asked, asked);
    }

    void aClickOnThePinnedMirrorScrollsTheCurrentCellIn()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->selectIndex(15);
        stage.strip->updateMirror();
        QVERIFY(stage.strip->mirrorCell->isVisible());
        QCOMPARE(stage.strip->mirrorCell->x(), 450.0);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        const QPointF at(475, 15);
        SceneEvents::press(stage.strip, at);
        SceneEvents::release(stage.strip, at);
        QVERIFY(gate.asked.isEmpty());
        QCOMPARE(stage.strip->scrollAnimation->state(), QAbstractAnimation::Running);
        QCOMPARE(stage.strip->scrollAnimation->endValue().toInt(), int(500 * 0.95 - (0.95 * 50 + 750)));
    }

    void aRimDragSelectsEachPassedCellOnThePressRow()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->selectIndex(2);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        const QPointF rim = rimOf(stage.strip->cells.at(2));
        QVERIFY(stage.strip->isOnCurrentRim(rim));
        SceneEvents::press(stage.strip, rim);
        // Far below the row: the press row still decides.
        SceneEvents::move(stage.strip, QPointF(175, 60));
        QVERIFY(stage.strip->dragSelecting);
        SceneEvents::move(stage.strip, QPointF(225, 60));
        SceneEvents::move(stage.strip, QPointF(125, 15));
        QCOMPARE(gate.asked, (QList<int>{3, 4, 2}));
        QVERIFY(!stage.strip->stepTimer.isActive());
        SceneEvents::release(stage.strip, QPointF(125, 15));
        QVERIFY(!stage.strip->dragSelecting);
    }

    void heldBeyondTheRightEndTheSelectionSteps_data()
    {
        QTest::addColumn<int>("beyond");
        QTest::addColumn<int>("interval");
        QTest::newRow("30 units beyond step every 400 ms") << 30 << 400;
        QTest::newRow("60 units beyond step every 200 ms") << 60 << 200;
        QTest::newRow("150 units beyond step every 100 ms") << 150 << 100;
    }
    void heldBeyondTheRightEndTheSelectionSteps()
    {
        QFETCH(int, beyond);
        QFETCH(int, interval);
        Stage stage(QSize(500, 34));
        stage.fill(5);
        stage.strip->selectIndex(3);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        SceneEvents::press(stage.strip, rimOf(stage.strip->cells.at(3)));
        SceneEvents::move(stage.strip, QPointF(225, 15));
        QCOMPARE(stage.strip->selectedIndex, 4);
        SceneEvents::move(stage.strip, QPointF(500 + beyond, 15));
        QCOMPARE(stage.strip->stepInterval, interval);
        QVERIFY(stage.strip->stepTimer.isActive());
        // From the last cell to the first, whose right edge then touches W - 1.
        QTRY_COMPARE(stage.strip->selectedIndex, 0);
        QCOMPARE(int(stage.strip->cells.at(0)->x()) + 50, 499);
        SceneEvents::release(stage.strip, QPointF(500 + beyond, 15));
        QVERIFY(!stage.strip->stepTimer.isActive());
        QCOMPARE(stage.strip->stepInterval, -1);
    }

    void steppingBackwardPutsTheLeftEdgeAtZero()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->scroll = -300;
        stage.strip->layoutThumbs();
        stage.strip->selectIndex(8);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        SceneEvents::press(stage.strip, rimOf(stage.strip->cells.at(8)));
        SceneEvents::move(stage.strip, QPointF(55, 15));
        QCOMPARE(stage.strip->selectedIndex, 7);
        SceneEvents::move(stage.strip, QPointF(-20, 15));
        QTRY_COMPARE(stage.strip->selectedIndex, 6);
        QCOMPARE(stage.strip->cells.at(6)->x(), 0.0);
    }

    void aRefusingCallbackKeepsStepping()
    {
        Stage stage(QSize(500, 34));
        stage.fill(5);
        stage.strip->selectIndex(3);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        SceneEvents::press(stage.strip, rimOf(stage.strip->cells.at(3)));
        SceneEvents::move(stage.strip, QPointF(225, 15));
        gate.answer = false;
        SceneEvents::move(stage.strip, QPointF(650, 15));
        QTRY_VERIFY(gate.asked.size() >= 3);
        QCOMPARE(stage.strip->selectedIndex, 4);
        QVERIFY(stage.strip->stepTimer.isActive());
        QCOMPARE(gate.asked.mid(1, 2), (QList<int>{0, 1}));
    }

    void fewerThanTwoCellsNeverDragSelect()
    {
        Stage stage(QSize(500, 34));
        stage.fill(1);
        stage.strip->selectIndex(0);
        SceneEvents::press(stage.strip, rimOf(stage.strip->cells.at(0)));
        SceneEvents::move(stage.strip, QPointF(600, 15));
        QVERIFY(!stage.strip->dragSelecting);
        QVERIFY(!stage.strip->stepTimer.isActive());
    }

    void theOwnDragDroppedBackShowsNothingAndCopiesNothing()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("a.jpg"), "a"));
        Stage stage(QSize(500, 34));
        stage.provider.dir = dir.path() + "/sub";
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        stage.fill(QStringList{"a.jpg"});
        stage.strip->runDrag = [&](QDrag *, Qt::DropActions, Qt::DropAction) {
            sendDrag(stage.strip, QEvent::GraphicsSceneDragEnter, {dir.filePath("a.jpg")}, Qt::CopyAction);
            sendDrag(stage.strip, QEvent::GraphicsSceneDrop, {dir.filePath("a.jpg")}, Qt::CopyAction);
        };
        const QPointF at = middleOf(stage.strip->cells.at(0));
        SceneEvents::hoverMove(stage.strip, at);
        SceneEvents::press(stage.strip, at);
        SceneEvents::move(stage.strip, at - QPointF(0, 50));
        QVERIFY(!stage.strip->dropIndicator);
        QVERIFY(!QFile::exists(dir.filePath("sub/a.jpg")));
    }

    void droppedFilesAreMovedOrCopiedIntoTheCurrentFolder_data()
    {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("sourcesStay");
        QTest::newRow("the move action moves both files") << int(Qt::MoveAction) << false;
        QTest::newRow("the copy action copies them") << int(Qt::CopyAction) << true;
    }
    void droppedFilesAreMovedOrCopiedIntoTheCurrentFolder()
    {
        QFETCH(int, action);
        QFETCH(bool, sourcesStay);
        QTemporaryDir source;
        QTemporaryDir target;
        QVERIFY(writeFile(source.filePath("one.jpg"), "1"));
        QVERIFY(writeFile(source.filePath("two.jpg"), "2"));
        Stage stage(QSize(500, 34));
        stage.provider.dir = target.path();
        const QStringList files{source.filePath("one.jpg"), source.filePath("two.jpg"),
                                "https://example.org/x.jpg"};
        QVERIFY(sendDrag(stage.strip, QEvent::GraphicsSceneDragEnter, files, Qt::DropAction(action)));
        QVERIFY(stage.strip->dropIndicator && stage.strip->dropIndicator->isVisible());
        QVERIFY(sendDrag(stage.strip, QEvent::GraphicsSceneDragMove, files, Qt::DropAction(action)));
        sendDrag(stage.strip, QEvent::GraphicsSceneDrop, files, Qt::DropAction(action));
        QVERIFY(!stage.strip->dropIndicator->isVisible());
        QCOMPARE(readFile(target.filePath("one.jpg")), QByteArray("1"));
        QCOMPARE(readFile(target.filePath("two.jpg")), QByteArray("2"));
        QCOMPARE(QFile::exists(source.filePath("one.jpg")), sourcesStay);
        QCOMPARE(QFile::exists(source.filePath("two.jpg")), sourcesStay);
        // The strip adds no cells itself.
        QVERIFY(stage.strip->cells.isEmpty());
    }

    void aCollisionAsksAndCancelChangesNothing()
    {
        QTemporaryDir source;
        QTemporaryDir target;
        QVERIFY(writeFile(source.filePath("one.jpg"), "new"));
        QVERIFY(writeFile(target.filePath("one.jpg"), "old"));
        Stage stage(QSize(500, 34));
        stage.provider.dir = target.path();
        QStringList asked;
        ShellPrompts::setAskCollision([&](const QString &from, const QString &to, WId) {
            asked << from << to;
            return ShellPrompts::Collision::Cancel;
        });
        QStringList failures;
        stage.strip->showFailure = [&](QWidget *, const QString &text) { failures << text; };
        sendDrag(stage.strip, QEvent::GraphicsSceneDrop, {source.filePath("one.jpg")}, Qt::MoveAction);
        QCOMPARE(asked, (QStringList{source.filePath("one.jpg"), target.filePath("one.jpg")}));
        QCOMPARE(readFile(target.filePath("one.jpg")), QByteArray("old"));
        QCOMPARE(readFile(source.filePath("one.jpg")), QByteArray("new"));
        QVERIFY(failures.isEmpty());
    }

    void aFailedMoveIsTold()
    {
        QTemporaryDir source;
        QVERIFY(writeFile(source.filePath("one.jpg"), "1"));
        Stage stage(QSize(500, 34));
        stage.provider.dir = source.filePath("gone");
        QStringList failures;
        stage.strip->showFailure = [&](QWidget *, const QString &text) { failures << text; };
        sendDrag(stage.strip, QEvent::GraphicsSceneDrop, {source.filePath("one.jpg")}, Qt::CopyAction);
        QCOMPARE(failures.size(), 1);
        QVERIFY(failures.first().endsWith(": Copy to " + source.filePath("gone") + " failed"));
    }

    void anUnsupportedFirstUrlIsRefusedAtEnter()
    {
        Stage stage(QSize(500, 34));
        stage.provider.supported = [](const QString &path) { return path.endsWith(".jpg"); };
        QVERIFY(!sendDrag(stage.strip, QEvent::GraphicsSceneDragEnter, {"/tmp/notes.txt", "/tmp/a.jpg"},
                          Qt::CopyAction));
        QVERIFY(!stage.strip->dropIndicator);
        QVERIFY(!sendDrag(stage.strip, QEvent::GraphicsSceneDragEnter, {"https://example.org/a.jpg"},
                          Qt::CopyAction));
        QVERIFY(sendDrag(stage.strip, QEvent::GraphicsSceneDragEnter, {"/tmp/a.jpg"}, Qt::CopyAction));
    }

    void theIndicatorFollowsTheStripsSize()
    {
        Stage stage(QSize(500, 34));
        sendDrag(stage.strip, QEvent::GraphicsSceneDragEnter, {"/tmp/a.jpg"}, Qt::CopyAction);
        QVERIFY(stage.strip->dropIndicator);
        QCOMPARE(stage.strip->dropIndicator->path().boundingRect(), QRectF(0, 7, 497, 19));
        const QSize old = stage.strip->itemSize;
        stage.strip->itemSize = QSize(300, 60);
        stage.strip->sizeChanged(old, stage.strip->itemSize);
        QCOMPARE(stage.strip->dropIndicator->path().boundingRect(), QRectF(0, 7, 297, 45));
        QCOMPARE(stage.strip->dropIndicator->zValue(), -1.0);
        sendDrag(stage.strip, QEvent::GraphicsSceneDragLeave, {"/tmp/a.jpg"}, Qt::CopyAction);
        QVERIFY(!stage.strip->dropIndicator->isVisible());
    }

    void noContextMenuOffTheCells()
    {
        Stage stage(QSize(500, 34));
        stage.fill(3);
        int menus = 0;
        stage.strip->runMenu = [&](PopupMenu *, const QPointF &, QGraphicsItem *) { ++menus; };
        SceneEvents::hoverMove(stage.strip, QPointF(400, 15));
        QVERIFY(SceneEvents::contextMenu(stage.strip, QPointF(400, 15)));
        QCOMPARE(menus, 0);
    }

    void theContextMenuOpensBelowThePointerOverTheCell()
    {
        Stage stage(QSize(500, 34));
        stage.fill(3);
        QPointF place;
        QGraphicsItem *anchor = nullptr;
        QStringList rows;
        QString copied;
        stage.strip->runMenu = [&](PopupMenu *menu, const QPointF &pos, QGraphicsItem *cell) {
            place = pos;
            anchor = cell;
            for (QAction *action : menu->actions())
                rows << rowKind(action);
            if (auto *copy = dynamic_cast<CopyPathAction *>(menu->actions().value(2)->parent()))
                copied = copy->targetPath();
            // An entry list that deletes the cell while the menu runs.
            stage.fill(QStringList{"other.jpg"});
        };
        const QPointF at(120, 10);
        SceneEvents::hoverMove(stage.strip, at);
        Thumb *cell = stage.strip->cells.at(2);
        const qreal height = int(cell->boundingRect().height());
        QCOMPARE(stage.strip->hoveredCell, cell);
        QVERIFY(SceneEvents::contextMenu(stage.strip, at));
        QCOMPARE(anchor, static_cast<QGraphicsItem *>(cell));
        QCOMPARE(place, QPointF(20, height * 0.66));
        QCOMPARE(stage.strip->cells.size(), 1);
        // Open With, reveal, copy path and delete, in that order.
        QCOMPARE(rows, (QStringList{"open with", "reveal", "copy path", "delete"}));
        QCOMPARE(copied, QStringLiteral("/pictures/2.jpg"));
    }

    void aTouchSwipeOnTheRimMovesByWholeCells()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->selectIndex(2);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        const QPointF rim = rimOf(stage.strip->cells.at(2));
        auto send = [&](GestureScrollEvent::SwipeState state, const QPointF &offset) {
            GestureScrollEvent e(rim, QPointF(), offset, QPointF(), state, 0, 0);
            stage.scene.sendEvent(stage.strip, &e);
            return e.isAccepted();
        };
        QVERIFY(send(GestureScrollEvent::ScrollBegin, QPointF()));
        QVERIFY(stage.strip->dragSelecting);
        // The finger moved 60 to the right: over cell 3, and the strip follows by one cell.
        send(GestureScrollEvent::ScrollUpdate, QPointF(-60, 0));
        QCOMPARE(stage.strip->selectedIndex, 3);
        QCOMPARE(stage.strip->scroll, -50);
        send(GestureScrollEvent::ScrollEnd, QPointF(-60, 0));
        QVERIFY(!stage.strip->dragSelecting);
    }

    void aTouchSwipeOffTheRimScrolls()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        auto send = [&](GestureScrollEvent::SwipeState state, const QPointF &offset) {
            GestureScrollEvent e(QPointF(300, 15), QPointF(), offset, QPointF(), state, 0, 0);
            stage.scene.sendEvent(stage.strip, &e);
        };
        send(GestureScrollEvent::ScrollBegin, QPointF());
        QVERIFY(stage.strip->touchScrolling);
        send(GestureScrollEvent::ScrollUpdate, QPointF(-70, 0));
        QCOMPARE(stage.strip->scroll, -70);
        send(GestureScrollEvent::ScrollEnd, QPointF(-70, 0));
        QVERIFY(!stage.strip->touchScrolling);
    }
};

QTEST_MAIN(TestThumbsItemInput)
#include "tst_thumbsiteminput.moc"

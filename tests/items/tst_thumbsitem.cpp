// The thumbnail strip model: merging entry lists into its cells, selection and the scroll it
// schedules, the pinned mirror and its badge, re-anchoring on a height change, and tooltips.
#include "db/DbManager2.h"
#include "items/AnimateScroll.h"
#include "items/ToolTipEvent.h"
#include "items/ToolTipWidget.h"
#include "tests/support/HudTest.h"
#include "tests/support/SceneEvents.h"
#include "tests/support/StripStage.h"
#include "tests/support/TestSupport.h"

#include <QGraphicsView>
#include <QPainter>
#include <QSignalSpy>

#include <cmath>

using StripStage::Gatekeeper;
using StripStage::Stage;

namespace {

// Entries named by single letters whose ids are the letters' codes, so a letter keeps its id
// from one list to the next.
DbEntryList letters(const QString &names)
{
    DbEntryList list;
    for (const QChar c : names)
        list.append(StripStage::entry(c.unicode(), QString(c)));
    return list;
}

// The strip's scroll animation is on its way.
bool scrolling(const ThumbsItem *strip)
{
    return strip->scrollAnimation->state() == QAbstractAnimation::Running;
}

} // namespace

class TestThumbsItem : public QObject
{
    Q_OBJECT

    // The cells' names in display order, with '+' for a cell that was not there before (each old
    // cell is tagged through imageWidth, which a new cell has at -1).
    static QString describeCells(const ThumbsItem *strip)
    {
        QString text;
        for (const Thumb *cell : strip->cells)
            text += cell->imageWidth >= 1000 ? cell->name : QStringLiteral("+");
        return text;
    }
    static QString describeSorting(const ThumbsItem *strip)
    {
        QStringList parts;
        for (const Thumb *cell : strip->cells) {
            if (strip->sorting.contains(int(cell->id)))
                parts << cell->name + QString::number(strip->sorting.value(int(cell->id)));
        }
        return parts.join(' ');
    }
    static void tagCells(ThumbsItem *strip)
    {
        for (int i = 0; i < strip->cells.size(); ++i)
            strip->cells.at(i)->imageWidth = 1000 + i;
    }

    static QImage render(QGraphicsScene &scene, const QSize &size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), QRectF(QPointF(0, 0), QSizeF(size)));
        return image;
    }

    static void sendToolTip(ThumbsItem *strip, const QPoint &pos, const QPoint &global)
    {
        ToolTipEvent event(pos, global);
        QVERIFY(strip->scene()->sendEvent(strip, &event));
        QVERIFY(event.isAccepted());
    }

private slots:
    void cleanup()
    {
        ToolTipWidget::hideText();
        ToolTipWidget::stopHideTimer();
    }
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void merge_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("sorting");
        QTest::newRow("an identical list creates and deletes nothing") << "abcd"
                                                                       << "abcd"
                                                                       << "abcd"
                                                                       << "a0 b1 c2 d3";
        QTest::newRow("a removed entry deletes its cell and moves the later ones") << "abcd"
                                                                                   << "abd"
                                                                                   << "abd"
                                                                                   << "a0 b1 d2";
        QTest::newRow("an inserted entry creates one cell") << "abcd"
                                                            << "abxcd"
                                                            << "ab+cd"
                                                            << "a0 b1 x2 c3 d4";
        QTest::newRow("an entry moved before another is made anew") << "ab"
                                                                    << "ba"
                                                                    << "b+"
                                                                    << "b0 a1";
        QTest::newRow("entries added at the end get new cells") << "ab"
                                                                << "abcd"
                                                                << "ab++"
                                                                << "a0 b1 c2 d3";
        QTest::newRow("an empty list of the same folder deletes every cell") << "abc"
                                                                             << ""
                                                                             << ""
                                                                             << "";
        QTest::newRow("a list of new entries replaces every cell") << "ab"
                                                                   << "xy"
                                                                   << "++"
                                                                   << "x0 y1";
    }
    void merge()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, cells);
        QFETCH(QString, sorting);
        Stage stage(QSize(500, 34));
        stage.strip->setThumbs(letters(before));
        QVERIFY(!stage.strip->newDir);
        tagCells(stage.strip);
        stage.strip->setThumbs(letters(after));
        QCOMPARE(describeCells(stage.strip), cells);
        QCOMPARE(describeSorting(stage.strip), sorting);
        QCOMPARE(stage.strip->sorting.size(), after.size());
        QCOMPARE(stage.strip->childItems().size(), after.size() + 1); // the cells and the mirror
        QCOMPARE(stage.strip->contentWidth, after.size() * 50);
    }

    void identicalListWritesNoPosition()
    {
        Stage stage(QSize(500, 34));
        stage.strip->setThumbs(letters("abc"));
        stage.strip->sorting['b'] = 99;
        stage.strip->setThumbs(letters("abc"));
        QCOMPARE(stage.strip->sorting.value('b'), 99);
    }

    void mergeRemovingTheCurrentCellClearsTheSelection()
    {
        Stage stage(QSize(120, 34));
        stage.strip->setThumbs(letters("abcd"));
        stage.strip->selectIndex(2);
        stage.strip->layoutThumbs();
        // The current cell is cut by the right edge, so the mirror is pinned.
        QVERIFY(stage.strip->mirrorCell->isVisible());
        stage.strip->setThumbs(letters("abd"));
        QCOMPARE(stage.strip->selectedIndex, -1);
        QVERIFY(!stage.strip->currentCell);
        QVERIFY(!stage.strip->mirrorCell->isVisible());
        for (const Thumb *cell : stage.strip->cells) {
            QVERIFY(!cell->selected);
            QVERIFY(cell->isVisible());
        }
    }

    void newFolderReusesTheFirstCellsInPlace()
    {
        Stage stage(QSize(500, 34));
        stage.strip->setThumbs(letters("abcd"));
        const QVector<Thumb *> old = stage.strip->cells;
        for (Thumb *cell : old) {
            cell->setImage(StripStage::solidThumb(8, 6));
            cell->renderCache();
            cell->imageWidth = 8;
            cell->imageHeight = 6;
        }
        stage.strip->selectIndex(1);
        stage.strip->scroll = -30;
        emit DbManager2::instance()->dirChanged(QStringLiteral("/elsewhere"));
        QVERIFY(stage.strip->newDir);
        QCOMPARE(stage.strip->scroll, 0);

        QSignalSpy selection(stage.strip, &ThumbsItem::selectionChanged);
        DbEntryList next = letters("xy");
        next[1][EntryKeys::name] = QStringLiteral("clip.gif");
        stage.strip->setThumbs(next);
        QCOMPARE(stage.strip->cells.size(), 2);
        QCOMPARE(stage.strip->cells.at(0), old.at(0));
        QCOMPARE(stage.strip->cells.at(1), old.at(1));
        const Thumb *second = stage.strip->cells.at(1);
        QCOMPARE(second->id, uint('y'));
        QCOMPARE(second->name, QStringLiteral("clip.gif"));
        QVERIFY(second->image.isNull());
        QCOMPARE(second->imageWidth, -1);
        QCOMPARE(second->imageHeight, -1);
        QCOMPARE(second->animKind, 2);
        QVERIFY(!second->selected);
        QCOMPARE(stage.strip->selectedIndex, -1);
        QCOMPARE(selection.count(), 0);
        QCOMPARE(describeSorting(stage.strip), QStringLiteral("x0 clip.gif1"));
        QCOMPARE(stage.strip->childItems().size(), 3);
        QVERIFY(!stage.strip->newDir);
    }

    void emptyNewFolderDeletesAllAndReportsAnInfiniteRatio()
    {
        Stage stage(QSize(500, 34));
        stage.strip->setThumbs(letters("abc"));
        emit DbManager2::instance()->dirChanged(QStringLiteral("/empty"));
        stage.requests.take();
        QSignalSpy ratio(stage.strip, &ThumbsItem::visibleRatioChanged);
        QSignalSpy range(stage.strip, &ThumbsItem::scrollRangeChanged);
        QSignalSpy selection(stage.strip, &ThumbsItem::selectionChanged);
        QSignalSpy scrolled(stage.strip, &ThumbsItem::scrollChanged);
        stage.strip->setThumbs(DbEntryList());
        QVERIFY(stage.strip->cells.isEmpty());
        QCOMPARE(stage.strip->childItems().size(), 1);
        QCOMPARE(ratio.count(), 1);
        QVERIFY(std::isinf(ratio.first().at(0).toReal()) && ratio.first().at(0).toReal() > 0);
        QCOMPARE(range.count(), 0);
        QCOMPARE(selection.count(), 0);
        QCOMPARE(scrolled.count(), 0);
        QVERIFY(stage.strip->newDir);
        QVERIFY(stage.requests.log.isEmpty());
    }

    void duplicateIdsKeepTheLastPosition()
    {
        Stage stage(QSize(500, 34));
        const DbEntryList twice = {StripStage::entry(5, "a"), StripStage::entry(5, "b")};
        stage.strip->setThumbs(twice);
        QCOMPARE(stage.strip->cells.size(), 2);
        QCOMPARE(stage.strip->sorting, DbSorting({{5, 1}}));
        tagCells(stage.strip);
        stage.strip->setThumbs(twice);
        QCOMPARE(describeCells(stage.strip), QStringLiteral("ab"));
    }

    void entriesWithoutIdOrNameStillGetCells()
    {
        Stage stage(QSize(500, 34));
        stage.strip->setThumbs({DbEntry{{EntryKeys::name, "a.jpg"}}, DbEntry{{EntryKeys::imageId, 4}}});
        QCOMPARE(stage.strip->cells.size(), 2);
        QCOMPARE(stage.strip->cells.at(0)->id, 0u);
        QCOMPARE(stage.strip->cells.at(0)->name, QStringLiteral("a.jpg"));
        QCOMPARE(stage.strip->cells.at(1)->id, 4u);
        QCOMPARE(stage.strip->cells.at(1)->name, QString());
    }

    void resortOrdersTheCells()
    {
        Stage stage(QSize(500, 34));
        stage.strip->setThumbs(letters("abc"));
        stage.strip->resort({{'a', 2}, {'b', 0}, {'c', 1}});
        QCOMPARE(stage.strip->cells.at(0)->name, QStringLiteral("b"));
        QCOMPARE(stage.strip->cells.at(1)->name, QStringLiteral("c"));
        QCOMPARE(stage.strip->cells.at(2)->name, QStringLiteral("a"));
        QCOMPARE(stage.strip->cells.at(2)->x(), 100.0);
    }

    void selectionScrolls_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("index"); // -1: no scroll
        QTest::addColumn<double>("ratio");
        QTest::newRow("7 to 8 ends at 450, which is not beyond nine tenths") << 0 << 7 << 8 << -1 << 0.0;
        QTest::newRow("8 to 9 ends at the edge with room after: 9 at a quarter")
            << 0 << 8 << 9 << 9 << double(0.25f);
        QTest::newRow("a cell right of the strip goes to nine tenths")
            << -400 << 10 << 19 << 19 << double(0.9f);
        QTest::newRow("a cell left of the strip goes to a tenth") << -400 << 10 << 5 << 5 << double(0.1f);
        QTest::newRow("16 to 17 near the end brings the last cell to nine tenths")
            << -400 << 16 << 17 << 19 << double(0.9f);
        QTest::newRow("backward into the first tenth with room before: three quarters")
            << -400 << 10 << 8 << 8 << double(0.75f);
        QTest::newRow("backward near the start brings the first cell to a tenth")
            << -40 << 2 << 1 << 0 << double(0.1f);
    }
    void selectionScrolls()
    {
        QFETCH(int, scroll);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, index);
        QFETCH(double, ratio);
        Stage stage(QSize(500, 34));
        stage.fill(20);
        QCOMPARE(stage.strip->cellWidth(), 50);
        stage.strip->scroll = scroll;
        stage.strip->layoutThumbs();
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        stage.strip->selectIndex(from);
        stage.strip->selectAndScrollInView(to);
        QCOMPARE(gate.asked, QList<int>{to});
        QCOMPARE(stage.strip->selectedIndex, to);
        QCOMPARE(stage.strip->currentCell, stage.strip->cells.at(to));
        QVERIFY(!scrolling(stage.strip));
        if (index < 0) {
            QTest::qWait(150);
            QVERIFY(!scrolling(stage.strip));
            QCOMPARE(stage.strip->scroll, scroll);
            return;
        }
        QVERIFY(stage.strip->scrollToTimer.isActive());
        QTRY_VERIFY(scrolling(stage.strip));
        // Where the cell's point at ratio of its width meets ratio of the strip's width.
        const int target = int(500 * ratio - (ratio * 50 + index * 50));
        QCOMPARE(stage.strip->scrollAnimation->endValue().toInt(), target);
        QTRY_COMPARE(stage.strip->scroll, target);
    }

    void backAndForthWithinTheDelayScrollsNothing()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        stage.strip->selectIndex(8);
        stage.strip->selectAndScrollInView(9);
        QVERIFY(stage.strip->scrollToTimer.isActive());
        stage.strip->selectAndScrollInView(8);
        QTest::qWait(200);
        QVERIFY(!scrolling(stage.strip));
        QCOMPARE(stage.strip->scroll, 0);
    }

    void sameNameAsThePreviousCellDoesNotScroll()
    {
        Stage stage(QSize(500, 34));
        QStringList names;
        for (int i = 0; i < 20; ++i)
            names << (i == 8 || i == 9 ? QStringLiteral("same.jpg") : QStringLiteral("%1.jpg").arg(i));
        stage.fill(names);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        stage.strip->selectIndex(8);
        stage.strip->selectAndScrollInView(9);
        QCOMPARE(stage.strip->selectedIndex, 9);
        QVERIFY(!stage.strip->scrollToTimer.isActive());
        QTest::qWait(150);
        QVERIFY(!scrolling(stage.strip));
    }

    void allCellsInsideWithRoomOnTheLeftNeverScroll()
    {
        Stage stage(QSize(500, 34));
        stage.fill(5);
        stage.strip->scroll = 220; // the last cell ends at 470, in the last tenth
        stage.strip->layoutThumbs();
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        stage.strip->selectIndex(3);
        stage.strip->selectAndScrollInView(4);
        QCOMPARE(stage.strip->selectedIndex, 4);
        QVERIFY(!stage.strip->scrollToTimer.isActive());
    }

    void selectionRules()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        QSignalSpy selection(stage.strip, &ThumbsItem::selectionChanged);

        // Nothing selected: any index is taken without asking.
        stage.strip->selectAndScrollInView(3);
        QVERIFY(gate.asked.isEmpty());
        QCOMPARE(selection.count(), 1);
        QCOMPARE(selection.takeFirst().at(0).toInt(), 3);

        // The selected index again does nothing.
        stage.strip->selectAndScrollInView(3);
        QVERIFY(gate.asked.isEmpty());
        QCOMPARE(selection.count(), 0);

        // A refusing callback: nothing emitted, nothing moves.
        gate.answer = false;
        stage.strip->selectAndScrollInView(5);
        QCOMPARE(gate.asked, QList<int>{5});
        QCOMPARE(selection.count(), 0);
        QCOMPARE(stage.strip->selectedIndex, 3);
        QCOMPARE(stage.strip->currentCell, stage.strip->cells.at(3));

        // selectIndex re-announces the kept selection.
        stage.strip->selectIndex(5);
        QCOMPARE(selection.count(), 1);
        QCOMPARE(selection.takeFirst().at(0).toInt(), 3);
        stage.strip->selectIndex(3);
        QCOMPARE(selection.takeFirst().at(0).toInt(), 3);

        // A negative index clears the selection.
        gate.answer = true;
        stage.strip->selectAndScrollInView(-1);
        QCOMPARE(stage.strip->selectedIndex, -1);
        QVERIFY(!stage.strip->currentCell);
        QVERIFY(!stage.strip->cells.at(3)->selected);
    }

    void selectionWithoutCallbackIsRefused()
    {
        Stage stage(QSize(500, 34));
        stage.fill(4);
        stage.strip->selectIndex(1);
        QSignalSpy selection(stage.strip, &ThumbsItem::selectionChanged);
        stage.strip->selectIndex(2);
        QCOMPARE(selection.takeFirst().at(0).toInt(), 1);
    }

    void indexBeyondTheCellsMovesOnlyTheIndex()
    {
        Stage stage(QSize(500, 34));
        stage.fill(4);
        stage.strip->selectIndex(1);
        Gatekeeper gate;
        stage.strip->selectCallback = gate.callback();
        stage.strip->selectIndex(9);
        QCOMPARE(stage.strip->selectedIndex, 9);
        QCOMPARE(stage.strip->currentCell, stage.strip->cells.at(1));
        QVERIFY(stage.strip->cells.at(1)->selected);
    }

    void mirrorPinnedAtTheEdges_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<int>("mirrorX");
        QTest::newRow("the current cell one unit past the left edge") << -101 << true << 0;
        QTest::newRow("the current cell at the left edge") << -100 << false << 0;
        QTest::newRow("the current cell ending one unit past the right edge") << 351 << true << 450;
        QTest::newRow("the current cell ending at the right edge") << 350 << false << 0;
    }
    void mirrorPinnedAtTheEdges()
    {
        QFETCH(int, scroll);
        QFETCH(bool, pinned);
        QFETCH(int, mirrorX);
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->selectIndex(2);
        stage.strip->scroll = scroll;
        stage.strip->layoutThumbs();
        const Thumb *current = stage.strip->cells.at(2);
        QCOMPARE(stage.strip->mirrorCell->isVisible(), pinned);
        QCOMPARE(current->isVisible(), !pinned);
        if (pinned) {
            QCOMPARE(stage.strip->mirrorCell->pos(), QPointF(mirrorX, 0));
            QCOMPARE(stage.strip->mirrorCell->name, current->name);
            QCOMPARE(stage.strip->mirrorCell->imageWidth, -1);
            QVERIFY(stage.strip->mirrorCell->mirror);
            QVERIFY(stage.strip->mirrorCell->selected);
        }
    }

    void badgeOnlyWhileThePointerIsOverTheMirror()
    {
        Stage stage(QSize(500, 34));
        stage.fill(20);
        stage.strip->selectIndex(2);
        const QPoint badge(25, 16); // the middle of a mirror pinned at 0
        const auto isBadge = [&](const QImage &image, const QPoint &p) {
            return TestSupport::near(image.pixel(p + QPoint(0, 5)), StripStage::buttonColour.rgb(), 16);
        };

        stage.strip->scroll = -120;
        stage.strip->layoutThumbs();
        QVERIFY(!isBadge(render(stage.scene, QSize(500, 34)), badge));
        SceneEvents::hoverMove(stage.strip, QPointF(25, 16));
        QVERIFY(stage.strip->mirrorCell->hovered);
        const QImage left = render(stage.scene, QSize(500, 34));
        QVERIFY(isBadge(left, badge));

        // Over a cell that is not the mirror: no badge.
        SceneEvents::hoverMove(stage.strip, QPointF(200, 16));
        QVERIFY(!stage.strip->mirrorCell->hovered);
        QVERIFY(!isBadge(render(stage.scene, QSize(500, 34)), badge));
        SceneEvents::hoverLeave(stage.strip, QPointF(200, 16));

        // At the right edge the arrow is the mirror image of the left one.
        stage.strip->scroll = 400;
        stage.strip->layoutThumbs();
        QCOMPARE(stage.strip->mirrorCell->x(), 450.0);
        SceneEvents::hoverMove(stage.strip, QPointF(475, 16));
        const QImage right = render(stage.scene, QSize(500, 34));
        const QPoint rightBadge(475, 16);
        QVERIFY(isBadge(right, rightBadge));
        int differences = 0;
        for (int dy = -4; dy < 4; ++dy) {
            for (int dx = -4; dx < 4; ++dx) {
                const QRgb a = left.pixel(badge + QPoint(dx, dy));
                const QRgb b = right.pixel(rightBadge + QPoint(-dx - 1, dy));
                differences += !TestSupport::near(a, b, 8);
            }
        }
        QCOMPARE(differences, 0);
        // The plain arrow is not symmetric, so the mirrored one really is flipped.
        int asymmetric = 0;
        for (int dy = -4; dy < 4; ++dy) {
            for (int dx = -4; dx < 4; ++dx)
                asymmetric += !TestSupport::near(left.pixel(badge + QPoint(dx, dy)),
                                                 left.pixel(badge + QPoint(-dx - 1, dy)), 8);
        }
        QVERIFY(asymmetric > 0);
    }

    void heightChangeKeepsTheMiddleCell()
    {
        Stage stage(QSize(500, 33));
        stage.fill(20);
        QCOMPARE(stage.strip->cellWidth(), 49);
        stage.strip->scroll = -300;
        stage.strip->layoutThumbs();
        const Thumb *middle = stage.strip->thumbAt(QPointF(250, 16));
        QVERIFY(middle);
        const qreal offset = middle->x() - 250;
        stage.strip->saveScrollAnchor();

        QSignalSpy scrolled(stage.strip, &ThumbsItem::scrollChanged);
        const QSize old = stage.strip->itemSize;
        stage.strip->itemSize = QSize(500, 96);
        stage.strip->sizeChanged(old, stage.strip->itemSize);
        QCOMPARE(stage.strip->cellWidth(), 133);
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.first().at(0).toInt(), stage.strip->scroll);
        QCOMPARE(stage.strip->thumbAt(QPointF(250, 48)), middle);
        QVERIFY(qAbs((middle->x() - 250) - offset * 133 / 49) <= 1);
        for (const Thumb *cell : stage.strip->cells)
            QCOMPARE(cell->size, 95);
    }

    void toolTips_data()
    {
        QTest::addColumn<int>("scroll");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QString>("text");
        QTest::newRow("the current cell names its size and place")
            << 0 << QPoint(175, 10) << "a.jpg (640x480)<br>Image 4 of 12";
        QTest::newRow("the mirror offers to scroll, without the size")
            << -200 << QPoint(25, 10) << "<i>Scroll to </i>a.jpg<br>Image 4 of 12";
        QTest::newRow("over the tab of another GIF cell the frames")
            << 0 << QPoint(250 + 8, 28) << "<b>Animation</b><br><small>(12 frames)</small>";
    }
    void toolTips()
    {
        QFETCH(int, scroll);
        QFETCH(QPoint, at);
        QFETCH(QString, text);
        Stage stage(QSize(500, 34));
        QStringList names;
        for (int i = 0; i < 12; ++i)
            names << (i == 3   ? QStringLiteral("a.jpg")
                      : i == 5 ? QStringLiteral("b.gif")
                               : QStringLiteral("%1.png").arg(i));
        stage.fill(names);
        stage.strip->cells.at(3)->imageWidth = 640;
        stage.strip->cells.at(3)->imageHeight = 480;
        stage.strip->cells.at(5)->frameCount = 12;
        stage.provider.index = 3;
        stage.provider.total = 12;
        stage.strip->selectIndex(3);
        stage.strip->scroll = scroll;
        stage.strip->layoutThumbs();
        sendToolTip(stage.strip, at, QPoint(300, 300));
        QVERIFY(ToolTipWidget::isShown());
        QCOMPARE(ToolTipWidget::instance()->text(), text);
    }

    void toolTipOfAnEscapedName()
    {
        Stage stage(QSize(500, 34));
        stage.fill(QStringList{"R&D.jpg"});
        stage.provider.total = 1;
        stage.strip->selectIndex(0);
        sendToolTip(stage.strip, QPoint(25, 10), QPoint(300, 300));
        QCOMPARE(ToolTipWidget::instance()->text(), QStringLiteral("R&amp;D.jpg<br>Image 1 of 1"));
    }

    void toolTipHidesOffTheCells()
    {
        Stage stage(QSize(500, 34));
        stage.fill(2);
        sendToolTip(stage.strip, QPoint(300, 10), QPoint(300, 300));
        QVERIFY(ToolTipWidget::instance()->hideTimer.isActive());
    }

    void toolTipPosition_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("y");
        QTest::addColumn<int>("below"); // from the pointer
        QTest::newRow("in a low strip 3 units below its bottom") << 34 << 5 << 34 + 3 - 5;
        QTest::newRow("low in a tall strip 21 units below the pointer") << 96 << 90 << 21;
        QTest::newRow("at the edge of both rules") << 96 << 78 << 21;
    }
    void toolTipPosition()
    {
        QFETCH(int, height);
        QFETCH(int, y);
        QFETCH(int, below);
        Stage stage(QSize(500, height));
        stage.fill(2);
        QGraphicsView view(&stage.scene);
        view.setFrameStyle(QFrame::NoFrame);
        view.setSceneRect(0, 0, 500, 100);
        view.setGeometry(40, 30, 500, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const QPoint pointer = view.viewport()->mapToGlobal(view.mapFromScene(QPointF(20, y)));
        sendToolTip(stage.strip, QPoint(20, y), pointer);
        QVERIFY(ToolTipWidget::isShown());
        QCOMPARE(ToolTipWidget::instance()->pos(), pointer + QPoint(0, below));
    }
};

LUMO_HUD_TEST_MAIN(TestThumbsItem)
#include "tst_thumbsitem.moc"

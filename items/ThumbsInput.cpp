// The strip's direct input: the wheel, clicks, drag-scrolling and drag-selection with mouse and
// touch, the drag-out of a cell's file, files dropped into the current folder, and the context
// menu of a cell.
#include "items/ThumbsItem.h"

#include "app/FilesysAPI.h"
#include "app/GestureEvents.h"
#include "app/LogCategories.h"
#include "items/FadeAnimation.h"
#include "items/FileActions.h"
#include "items/OpenWithMenuItemAction.h"
#include "items/PopupMenu.h"
#include "items/Thumb.h"
#include "view/ISimpleProvider.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsSceneWheelEvent>
#include <QGraphicsView>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QUrl>

#include <cstdlib>

namespace {

const QString canceledText = QStringLiteral("canceled");

// The interval of the selection steps for a pointer held d units beyond an end.
int stepIntervalFor(int d)
{
    if (d <= 40)
        return 400;
    if (d <= 100)
        return 200;
    return 100;
}

WId windowOf(QGraphicsView *view)
{
    // The top level is native already; asking the view itself would make it a native child.
    return view ? view->window()->winId() : 0;
}

void showFailureBox(QWidget *parent, const QString &text)
{
    auto *box = new QMessageBox(QMessageBox::Warning, QCoreApplication::applicationName(), text,
                                QMessageBox::Ok, parent);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace

void DropIndicatorItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    QGraphicsPathItem::paint(painter, option, widget);
}

void ThumbsItem::wheelEvent(QGraphicsSceneWheelEvent *event)
{
    event->accept();
    if (cells.isEmpty())
        return;
    const int half = cellWidth() / 2;
    setScroll(event->delta() > 0 ? scroll + half : scroll - half);
    scrollThumbsInView();
}

void ThumbsItem::beginRimPress(const QPointF &pos)
{
    pressPos = pos;
    pressOnCurrent = true;
    scrollAtPress = scroll;
    stepIndex = indexOf(currentCell);
}

void ThumbsItem::beginDragSelect()
{
    dragSelecting = cells.size() >= 2;
    if (dragSelecting && currentCell && !currentCell->hovered) {
        currentCell->hovered = true;
        currentCell->update();
    }
}

void ThumbsItem::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    pressPos = p;
    dragScrolling = false;
    pressOnCurrent = false;
    if (isOnCurrentRim(p))
        beginRimPress(p);
    // Accepted, so the moves and the release come here; selection waits for the release.
    event->accept();
}

void ThumbsItem::dragScroll(QGraphicsSceneMouseEvent *event)
{
    setScroll(int(scroll + (event->pos().x() - event->lastPos().x()) * spanFactor));
}

void ThumbsItem::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    const qreal dx = p.x() - pressPos.x();
    const int distance = QApplication::startDragDistance();
    if (!pressOnCurrent && hoveredCell && p.y() - pressPos.y() < -4 * distance) {
        dragOutHovered(event->widget());
    } else if (std::abs(dx) > 3 * distance) {
        if (dragScrolling) {
            dragScroll(event);
            return;
        }
        if (pressOnCurrent) {
            beginDragSelect();
        } else {
            dragScrolling = true;
            dragScroll(event);
            return;
        }
    }
    if (dragScrolling)
        dragScroll(event);
    else if (dragSelecting)
        dragSelectTo(p, false);
}

void ThumbsItem::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    const QPointF p = event->pos();
    if (dragScrolling) {
        scrollThumbsInView();
    } else if (dragSelecting) {
        endDragSelect(p);
    } else if (mirrorShown() && mirrorCell->contains(mirrorCell->mapFromParent(p))) {
        // The pinned copy brings the real current cell in near its edge; nothing is selected.
        scrollIndexToRatio(selectedIndex, mirrorCell->x() != 0 ? 0.95 : 1 - 0.95, true);
    } else {
        selectThumb(thumbAt(p));
    }
    dragScrolling = false;
}

void ThumbsItem::dragSelectTo(const QPointF &pos, bool scrollWithIt)
{
    // The row of the press, whatever the vertical movement.
    Thumb *cell = thumbAt(QPointF(pos.x(), pressPos.y()));
    const int prev = stepIndex;
    // The mirror stands for the current cell.
    if (cell && cell != currentCell && cell != mirrorCell) {
        const int cw = int(cell->boundingRect().width());
        const int idx = indexOf(cell);
        stepForward = idx >= prev;
        stepIndex = idx;
        if (currentCell && currentCell != hoveredCell && currentCell->hovered) {
            currentCell->hovered = false;
            currentCell->update();
        }
        selectThumb(cell);
        if (currentCell && !currentCell->hovered) {
            currentCell->hovered = true;
            currentCell->update();
        }
        if (scrollWithIt) {
            const int e = (prev - stepIndex) * cw;
            if (e != 0) {
                setScroll(scroll + e);
                pressPos.rx() += e;
            }
            return;
        }
    } else if (scrollWithIt) {
        return;
    }

    // Held beyond an end, the selection steps on, faster the further out.
    const int right = int(x() + itemSize.width());
    int beyond = int(pos.x() - right);
    if (beyond <= 0) {
        beyond = int(pos.x());
        if (beyond >= 0) {
            stepInterval = -1;
            stepTimer.stop();
            return;
        }
    }
    const int interval = stepIntervalFor(std::abs(beyond));
    if (interval != stepInterval) {
        stepTimer.start(interval, this);
        stepInterval = interval;
    }
}

void ThumbsItem::stepSelection()
{
    const int n = cells.size();
    if (n == 0)
        return;
    stepIndex = stepForward ? (stepIndex + 1) % n : (stepIndex - 1 + n) % n;
    selectIndex(stepIndex);
    if (newDir)
        return;
    // The reached cell touches the edge it moves toward.
    const Thumb *cell = cells.at(stepIndex);
    const int cw = int(cell->boundingRect().width());
    const int f = stepForward ? 1 : 0;
    int target = int(itemSize.width() * f - (cell->x() - scroll) - cw * f);
    if (stepForward)
        --target;
    if (target != scroll)
        setScroll(target);
}

void ThumbsItem::endDragSelect(const QPointF &pos)
{
    if (currentCell) {
        updateMirror();
        const bool over = currentCell->contains(currentCell->mapFromParent(pos));
        if (over != currentCell->hovered) {
            currentCell->hovered = over;
            currentCell->update();
        }
    }
    stepInterval = -1;
    stepTimer.stop();
    dragSelecting = false;
}

void ThumbsItem::gestureEvent(GestureScrollEvent *event)
{
    const QPointF p = event->pos;
    switch (event->state) {
    case GestureScrollEvent::ScrollBegin:
        if (isOnCurrentRim(p)) {
            beginRimPress(p);
            beginDragSelect();
        } else {
            touchScrolling = true;
            scrollAtPress = scroll;
        }
        break;
    case GestureScrollEvent::ScrollUpdate:
        if (dragSelecting)
            dragSelectTo(pressPos - event->offset, true);
        if (touchScrolling)
            setScroll(int(scrollAtPress + (event->offset.x() + event->extra.x())));
        break;
    case GestureScrollEvent::ScrollEnd:
        endDragSelect(p);
        touchScrolling = false;
        scrollThumbsInView();
        break;
    default:
        break;
    }
    event->accept();
}

void ThumbsItem::dragOutHovered(QWidget *source)
{
    QGraphicsView *view = viewOfItem(this);
    if (!source && view)
        source = view->viewport();
    auto *mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(provider->pathInCurrentDir(hoveredCell->name))});
    // Entry lists may arrive during the drag and delete the cell: nothing of it is used after.
    drag = new QDrag(source);
    drag->setMimeData(mime);
    if (runDrag)
        runDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    else
        drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    if (drag)
        drag->deleteLater();
}

void ThumbsItem::updateDropIndicator()
{
    if (!dropIndicator)
        return;
    const QRectF r = boundingRect();
    QPainterPath path;
    path.addRoundedRect(QRectF(r.x(), r.y() + 7, r.width() - 3, r.height() - 15), 3, 3);
    dropIndicator->setPath(path);
}

void ThumbsItem::dragEnterEvent(QGraphicsSceneDragDropEvent *event)
{
    const QMimeData *mime = event->mimeData();
    const QList<QUrl> urls = mime ? mime->urls() : QList<QUrl>();
    if (urls.isEmpty() || !provider->isSupported(urls.first().toLocalFile())) {
        event->ignore();
        return;
    }
    // A scene drag event's acceptProposedAction only sets the action.
    event->acceptProposedAction();
    event->accept();
    // The strip's own drag shows nothing here.
    if (drag)
        return;
    if (!dropIndicator) {
        dropIndicator = new DropIndicatorItem(this);
        dropIndicator->setFlag(ItemStacksBehindParent, true);
        dropIndicator->setCacheMode(ItemCoordinateCache);
        dropIndicator->setPen(Qt::NoPen);
        dropIndicator->setBrush(Thumb::hostPalette(this).brush(QPalette::Window));
        dropIndicator->setOpacity(0.8);
        dropIndicator->setAcceptedMouseButtons(Qt::NoButton);
        dropIndicator->setEnabled(false);
        dropIndicator->setZValue(-1);
        updateDropIndicator();
    }
    dropIndicator->show();
}

void ThumbsItem::dragMoveEvent(QGraphicsSceneDragDropEvent *event)
{
    event->acceptProposedAction();
    event->accept();
}

void ThumbsItem::dragLeaveEvent(QGraphicsSceneDragDropEvent *)
{
    if (dropIndicator)
        dropIndicator->hide();
}

void ThumbsItem::dropEvent(QGraphicsSceneDragDropEvent *event)
{
    if (drag)
        return;
    if (dropIndicator)
        dropIndicator->hide();
    QStringList files;
    const QList<QUrl> urls = event->mimeData() ? event->mimeData()->urls() : QList<QUrl>();
    for (const QUrl &url : urls) {
        if (url.scheme() == QLatin1String("file"))
            files << url.toLocalFile();
    }
    if (files.isEmpty())
        return;
    QGraphicsView *view = viewOfItem(this);
    const Qt::DropAction action = event->dropAction();
    QString failure;
    if (action & Qt::MoveAction)
        failure = FilesysAPI::moveFiles(files, provider->currentDirNative(), windowOf(view));
    else if (action & Qt::CopyAction)
        failure = FilesysAPI::copyFiles(files, provider->currentDirNative(), windowOf(view));
    else
        return;
    event->acceptProposedAction();
    event->accept();
    // The new cells come with the folder's next entry list; a failure is told.
    if (failure.isEmpty() || failure == canceledText)
        return;
    qCWarning(lcStrip) << "drop into" << provider->currentDirNative() << "failed:" << failure;
    if (showFailure)
        showFailure(view, failure);
    else
        showFailureBox(view, failure);
}

void ThumbsItem::contextMenuEvent(QGraphicsSceneContextMenuEvent *event)
{
    event->accept();
    Thumb *cell = hoveredCell;
    if (!cell)
        return;
    const QPalette palette = Thumb::hostPalette(this);
    const QColor colour = palette.brush(QPalette::Window).color();
    const QString file = provider->pathInCurrentDir(cell->name);
    auto *menu = new PopupMenu(Qt::AlignTop, nullptr);
    menu->applyPalette(palette, false);
    // The row takes a name in the current folder, the commands the full path.
    menu->addAction(new OpenWithMenuItemAction(cell->name, palette, menu));
    menu->addAction((new RevealAction(viewOfItem(this), file, colour, menu))->action);
    menu->addAction((new CopyPathAction(file, colour, menu))->action);
    menu->addAction((new DeleteAction(file, colour, menu, false))->action);
    const QPointF at(cell->mapFromParent(event->pos()).x(), int(cell->boundingRect().height()) * 0.66);
    // Entry lists may delete the cell while the menu runs: nothing of it is used afterwards.
    if (runMenu)
        runMenu(menu, at, cell);
    else
        menu->execAt(at, cell, nullptr);
    delete menu;
}

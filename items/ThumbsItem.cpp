// The strip's construction, the merge of the folder's entry lists into its cells, ordering,
// selection and the scroll offset's changes.
#include "items/ThumbsItem.h"

#include "app/Names.h"
#include "db/DbManager2.h"
#include "gl/ThumbRequests.h"
#include "items/AnimateScroll.h"
#include "items/Thumb.h"

#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr int requestDelayMs = 250;
constexpr int scrollToDelayMs = 100;

int entryId(const DbEntry &entry)
{
    return entry.value(EntryKeys::imageId).toInt();
}

} // namespace

ThumbsItem::ThumbsItem(ISimpleProvider *provider, QGraphicsItem *parent)
    : QGraphicsObject(parent)
    , scrollAnimation(new AnimateScroll(this))
    , mirrorCell(new Thumb(this, Thumb::mirrorId, QString(), 3))
    , provider(provider)
    , thumbRequests(DbThumbRequests::shared())
{
    registerDbEntryList();
    registerDbSorting();
    mirrorCell->mirror = true;
    mirrorCell->setZValue(1);
    mirrorCell->hide();
    setFlag(ItemHasNoContents, false);
    setAcceptHoverEvents(true);
    setFlag(ItemUsesExtendedStyleOption, false);
    setFlag(ItemClipsChildrenToShape, true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptDrops(true);
    connect(DbManager2::instance(), &DbManager2::dirChanged, this, &ThumbsItem::onNewDir);
}

ThumbsItem::~ThumbsItem()
{
    requestTimer.stop();
    resizeTimer.stop();
    scrollToTimer.stop();
    stepTimer.stop();
    // The database thread must not answer a freed item.
    if (thumbRequests)
        thumbRequests->cancelRequests(this);
}

Thumb *ThumbsItem::newCell(const DbEntry &entry)
{
    auto *cell = new Thumb(this, uint(entryId(entry)), entry.value(EntryKeys::name).toString(), spacing / 2);
    cell->setSize(itemSize.height() - 1);
    return cell;
}

void ThumbsItem::setThumbs(const DbEntryList &entries)
{
    // A new list may bring a repaired file: every cell may ask again.
    failedCells.clear();
    const int n = entries.size();
    if (newDir) {
        sorting.clear();
        clearSelection();
        clearHover();
        const int m = cells.size();
        if (m < n)
            cells.resize(n);
        for (int i = 0; i < n; ++i) {
            const DbEntry &entry = entries.at(i);
            if (i < m) {
                Thumb *cell = cells.at(i);
                cell->id = uint(entryId(entry));
                cell->name = entry.value(EntryKeys::name).toString();
                cell->imageWidth = -1;
                cell->imageHeight = -1;
                cell->setImage(FImage());
                cell->checkAnimated();
            } else {
                cells[i] = newCell(entry);
            }
            sorting[int(cells.at(i)->id)] = i;
        }
        if (n < m) {
            for (int i = m - 1; i >= n; --i)
                delete cells.at(i);
            cells.resize(n);
        }
        resizeBuffers();
        layoutThumbs();
        newDir = cells.isEmpty();
    } else {
        clearHover();
        const QVector<Thumb *> old = cells;
        const int m = old.size();
        cells.resize(n);
        int j = 0; // the first old cell not matched yet
        bool changed = false;
        for (int i = 0; i < n; ++i) {
            const DbEntry &entry = entries.at(i);
            const int id = entryId(entry);
            if (j >= m) {
                cells[i] = newCell(entry);
            } else if (int(old.at(j)->id) == id) {
                cells[i] = old.at(j);
                ++j;
                // While nothing has moved, the positions are right already.
                if (changed)
                    sorting[id] = i;
                continue;
            } else {
                int k = j + 1;
                while (k < m && int(old.at(k)->id) != id)
                    ++k;
                if (k < m) {
                    cells[i] = old.at(k);
                    for (int r = j; r < k; ++r)
                        removeOldCell(old.at(r));
                    j = k + 1;
                } else {
                    cells[i] = newCell(entry);
                }
            }
            sorting[id] = i;
            changed = true;
        }
        for (int r = j; r < m; ++r)
            removeOldCell(old.at(r));
        resizeBuffers();
        layoutThumbs();
    }
    requestThumbs();
}

void ThumbsItem::removeOldCell(Thumb *cell)
{
    sorting.remove(int(cell->id));
    failedCells.remove(cell);
    if (cell == currentCell) {
        cell->selected = false;
        cell->update();
        cell->show();
        currentCell = nullptr;
        selectedIndex = -1;
        mirrorCell->hide();
    }
    delete cell;
}

void ThumbsItem::resort(const DbSorting &sort)
{
    sorting = sort;
    std::sort(cells.begin(), cells.end(), [this](const Thumb *a, const Thumb *b) {
        return sorting.value(int(a->id), 0) < sorting.value(int(b->id), 0);
    });
    resizeBuffers();
    layoutThumbs();
    requestThumbs();
}

void ThumbsItem::onNewDir()
{
    newDir = true;
    scrollToTimer.stop();
    requestTimer.stop();
    resizeTimer.stop();
    scroll = 0;
    buffersStale = true;
}

int ThumbsItem::indexOf(Thumb *cell) const
{
    return sorting.value(int(cell->id), 0);
}

bool ThumbsItem::trySelect(int index)
{
    if (index == selectedIndex)
        return false;
    if (selectedIndex >= 0 && !(selectCallback && selectCallback(index)))
        return false;
    selectedIndex = index;
    emit selectionChanged(index);
    return true;
}

void ThumbsItem::selectIndex(int index)
{
    if (!trySelect(index))
        emit selectionChanged(selectedIndex);
    updateCurrent();
}

void ThumbsItem::selectThumb(Thumb *cell)
{
    if (!cell || cell == currentCell)
        return;
    selectIndex(indexOf(cell));
}

void ThumbsItem::clearSelection()
{
    if (currentCell) {
        currentCell->selected = false;
        currentCell->update();
        currentCell->show();
    }
    currentCell = nullptr;
    selectedIndex = -1;
    mirrorCell->hide();
}

void ThumbsItem::selectAndScrollInView(int index)
{
    const int old = selectedIndex;
    if (!trySelect(index))
        return;
    if (index < 0) {
        clearSelection();
        return;
    }
    const QString previousName = currentCell ? currentCell->name : QString();
    updateCurrent();
    if (!currentCell)
        return;
    const int W = itemSize.width();
    if ((scroll > 0 && scroll + contentWidth < W) || currentCell->name == previousName) {
        updateMirror();
        return;
    }

    pendingRatio = -1;
    const qreal x = currentCell->x();
    const int r = int(x + int(currentCell->boundingRect().width()));
    const int w = cellWidth();
    const int s = selectedIndex;
    const int n = cells.size();
    if (r < 0) {
        pendingIndex = s;
        pendingRatio = 0.1f;
    } else if (x > W) {
        pendingIndex = s;
        pendingRatio = 0.9f;
    } else if (old < s && qreal(r) / W > 0.9) {
        const qreal gap = W * (1 - qreal(r) / W);
        const int after = contentWidth - (w * s + w);
        if (after > gap && after > 0.75 * W) {
            pendingIndex = s;
            pendingRatio = 0.25f;
        } else {
            pendingIndex = n - 1;
            pendingRatio = 0.9f;
        }
    } else if (old >= s && x / W < 1 - 0.9) {
        const qreal gap = W * (x / W);
        const int before = w * s;
        if (before > gap && before > 0.25 * W) {
            pendingIndex = s;
            pendingRatio = 0.75f;
        } else {
            pendingIndex = 0;
            pendingRatio = 0.1f;
        }
    } else {
        return;
    }
    scrollToTimer.start(scrollToDelayMs, this);
}

void ThumbsItem::updateCurrent()
{
    if (selectedIndex < 0 || selectedIndex >= cells.size())
        return;
    Thumb *cell = cells.at(selectedIndex);
    if (currentCell && currentCell != cell) {
        currentCell->selected = false;
        currentCell->update();
        currentCell->show();
    }
    currentCell = cell;
    if (!cell->selected) {
        cell->selected = true;
        cell->update();
    }
    refreshMirror();
    mirrorCell->hide();
}

void ThumbsItem::refreshMirror()
{
    const Thumb *cell = currentCell;
    Thumb *mirror = mirrorCell;
    // Through setSize, so the scene learns the new bounds and the tab has its place.
    mirror->setSize(cell->size);
    mirror->id = cell->id;
    mirror->name = cell->name;
    mirror->image = cell->image;
    mirror->cache = cell->cache;
    mirror->brush = cell->brush;
    mirror->outline = cell->outline;
    mirror->imageRect = cell->imageRect;
    mirror->hovered = cell->hovered;
    mirror->selected = cell->selected;
    mirror->rendered = cell->rendered;
    mirror->animKind = cell->animKind;
    mirror->frameCount = cell->frameCount;
    mirror->mirror = true;
    mirror->update();
}

void ThumbsItem::updateMirror()
{
    if (!currentCell)
        return;
    const qreal x = currentCell->x();
    const int mw = int(mirrorCell->boundingRect().width());
    const int W = itemSize.width();
    if (x < 0) {
        mirrorCell->setPos(0, 0);
        mirrorCell->show();
    } else if (x + mw > W) {
        mirrorCell->setPos(W - mw, 0);
        mirrorCell->show();
    } else {
        mirrorCell->hide();
    }
    currentCell->setVisible(!mirrorShown());
}

bool ThumbsItem::mirrorShown() const
{
    return mirrorCell->isVisibleTo(this);
}

void ThumbsItem::scrollIndexToRatio(int index, qreal ratio, bool animated)
{
    if (newDir || index < 0 || index >= cells.size())
        return;
    const Thumb *cell = cells.at(index);
    const int cw = int(cell->boundingRect().width());
    const qreal offset = cell->x() - scroll;
    int target = int(itemSize.width() * ratio - (ratio * cw + offset));
    if (ratio == 1)
        --target;
    if (animated) {
        // A running animation keeps going and bends toward the new end.
        scrollAnimation->setEndValue(target);
        scrollAnimation->start();
    } else {
        setScroll(target);
    }
}

bool ThumbsItem::isBeyondEnds(bool *atEnd) const
{
    if (cells.isEmpty())
        return false;
    const qreal half = int(cells.first()->boundingRect().width()) * 0.5;
    const int mirrorWidth = mirrorShown() ? int(mirrorCell->boundingRect().width()) : 0;
    if (scroll + half > itemSize.width() - mirrorWidth) {
        if (atEnd)
            *atEnd = false;
        return true;
    }
    if (scroll + contentWidth - half < mirrorWidth) {
        if (atEnd)
            *atEnd = true;
        return true;
    }
    return false;
}

void ThumbsItem::scrollThumbsInView()
{
    bool atEnd = false;
    if (!isBeyondEnds(&atEnd))
        return;
    if (atEnd)
        scrollIndexToRatio(cells.size() - 1, 0.25, true);
    else
        scrollIndexToRatio(0, 0.75, true);
}

void ThumbsItem::setScroll(int value)
{
    if (value == scroll)
        return;
    aheadRight = value <= scroll;
    scroll = value;
    layoutThumbs();
    requestTimer.start(requestDelayMs, this);
    emit scrollChanged(scroll);
}

void ThumbsItem::timerEvent(QTimerEvent *event)
{
    const int id = event->timerId();
    if (id == requestTimer.timerId()) {
        requestTimer.stop();
        if (buffersStale) {
            resizeBuffers();
            layoutThumbs();
        }
        requestThumbs();
    } else if (id == resizeTimer.timerId()) {
        resizeTimer.stop();
        if (buffersStale) {
            resizeBuffers();
            layoutThumbs();
        }
        requestThumbs();
        scrollThumbsInView();
    } else if (id == stepTimer.timerId()) {
        stepSelection();
    } else if (id == scrollToTimer.timerId()) {
        scrollToTimer.stop();
        if (pendingRatio != -1)
            scrollIndexToRatio(pendingIndex, pendingRatio, true);
    } else {
        QGraphicsObject::timerEvent(event);
    }
}

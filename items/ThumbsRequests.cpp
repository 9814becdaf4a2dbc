// The strip's thumbnail requests: which cells a layout tracks, the batch sent to the folder
// database once scrolling pauses, and the answers applied to the cells still tracked.
#include "items/ThumbsItem.h"

#include "app/GestureEvents.h"
#include "app/Names.h"
#include "app/QueuedWorker.h"
#include "db/ThumbLevels.h"
#include "gl/ThumbRequests.h"
#include "items/Thumb.h"
#include "items/ToolTipEvent.h"

#include <cmath>

namespace {

// The user values of the two kinds of work.
enum Answer { ThumbsAnswer = 0, FramesAnswer = 1 };

constexpr int stripLevel = 1; // the 128-pixel level
constexpr int stripFlags = ThumbLevels::AsFImage | ThumbLevels::AsRGBTopDown;

bool lacksFrameCount(const Thumb *cell)
{
    return cell->animKind != 0 && cell->frameCount == 0;
}

} // namespace

void ThumbsItem::resizeBuffers()
{
    if (cells.isEmpty())
        return;
    const int w = cellWidth();
    const int W = itemSize.width();
    // The most cells that can intersect the strip.
    const int perView = int(std::ceil(double(w + W) / w));
    const int n = cells.size();
    visibleThumbs.resize(std::min(n, perView));
    aheadThumbs.resize(std::min(n, visibleThumbs.size() * 2 * spanFactor));
    buffersStale = false;
}

bool ThumbsItem::wantsAhead(const Thumb *cell) const
{
    return !failedCells.contains(cell) && (!cell->rendered || lacksFrameCount(cell));
}

bool ThumbsItem::wantsBatch(const Thumb *cell) const
{
    return !failedCells.contains(cell) && (!cell->rendered || cell->image.isNull() || lacksFrameCount(cell));
}

void ThumbsItem::classify(Thumb *cell, int x, int w)
{
    const int W = itemSize.width();
    const int F = spanFactor;
    if (x + w > 0 && x < W) {
        if (visibleCount < visibleThumbs.size())
            visibleThumbs[visibleCount++] = cell;
        return;
    }
    if (!wantsAhead(cell))
        return;
    // Only the cells still to come in the scroll direction are fetched ahead.
    const bool ahead = aheadRight ? x >= W && x < 2 * W * F : x + w > -W * F && x + w <= 0;
    if (ahead && aheadCount < aheadThumbs.size())
        aheadThumbs[aheadCount++] = cell;
}

void ThumbsItem::requestThumbs()
{
    if ((visibleCount <= 0 && aheadCount <= 0) || !isVisible())
        return;
    requestTimer.stop();
    QVariantList visibleIds;
    QVariantList aheadIds;
    QVariantList frameIds;
    for (int i = 0; i < aheadCount; ++i) {
        Thumb *cell = aheadThumbs.at(i);
        if (!cell)
            continue;
        if (lacksFrameCount(cell))
            frameIds.append(int(cell->id));
        if (cell->image.isNull()) {
            aheadIds.append(int(cell->id));
        } else {
            cell->renderCache();
            if (!lacksFrameCount(cell))
                aheadThumbs[i] = nullptr;
        }
    }
    for (int i = 0; i < visibleCount; ++i) {
        Thumb *cell = visibleThumbs.at(i);
        if (!wantsBatch(cell))
            continue;
        // The slots after the ahead cells track the visible cells that wait for an answer.
        const int slot = aheadCount + i;
        if (cell->image.isNull()) {
            visibleIds.append(int(cell->id));
            if (slot < aheadThumbs.size())
                aheadThumbs[slot] = cell;
        } else {
            cell->renderCache();
        }
        if (lacksFrameCount(cell)) {
            frameIds.append(int(cell->id));
            if (slot < aheadThumbs.size())
                aheadThumbs[slot] = cell;
        }
    }
    if (currentCell)
        refreshMirror();

    // The visible cells go first and cancel outdated batches; the rest queue behind.
    if (!visibleIds.isEmpty())
        thumbRequests->requestThumbs(this, ThumbsAnswer, visibleIds, stripLevel, stripFlags);
    if (!frameIds.isEmpty())
        thumbRequests->queueEntries(this, FramesAnswer, frameIds, {EntryKeys::pages});
    if (!aheadIds.isEmpty())
        thumbRequests->queueThumbs(this, ThumbsAnswer, aheadIds, stripLevel, stripFlags);
}

bool ThumbsItem::event(QEvent *event)
{
    // The scene's tooltip event reaches a graphics object here.
    if (event->type() == ToolTipEvent::eventType()) {
        toolTipEvent(static_cast<ToolTipEvent *>(event));
        return true;
    }
    if (event->type() == GestureScrollEvent::eventType()) {
        gestureEvent(static_cast<GestureScrollEvent *>(event));
        return true;
    }
    if (event->type() != QueuedWorker::ResultEvent::eventType())
        return QGraphicsObject::event(event);
    const auto *result = static_cast<QueuedWorker::ResultEvent *>(event);
    DbEntryList entries = result->result.value<DbEntryList>();
    if (result->userValue == ThumbsAnswer) {
        applyThumbnails(entries);
        DbEntryList fresh = result->result.value<DbEntryList>();
        applyFrameCounts(fresh);
    } else if (result->userValue == FramesAnswer) {
        applyFrameCounts(entries);
    }
    return true;
}

void ThumbsItem::applyThumbnails(DbEntryList &results)
{
    if (results.isEmpty())
        return;
    for (Thumb *cell : qAsConst(aheadThumbs)) {
        if (!cell)
            continue;
        for (DbEntry &entry : results) {
            if (entry.isEmpty() || entry.value(EntryKeys::key).toInt() != int(cell->id))
                continue;
            const QVariant thumb = entry.value(EntryKeys::thumb);
            const FImage image = thumb.userType() == qMetaTypeId<FImage>() ? thumb.value<FImage>() : FImage();
            cell->setImage(image);
            cell->renderCache();
            cell->imageWidth = entry.value(EntryKeys::width).toInt();
            cell->imageHeight = entry.value(EntryKeys::height).toInt();
            // A file that gives no thumbnail is not decoded again until the next entry list.
            if (image.isNull())
                failedCells.insert(cell);
            // Matched once: a second entry with this key finds nothing.
            entry.clear();
            break;
        }
    }
    if (currentCell)
        refreshMirror();
    update();
}

void ThumbsItem::applyFrameCounts(DbEntryList &results)
{
    for (Thumb *cell : qAsConst(aheadThumbs)) {
        if (!cell)
            continue;
        for (DbEntry &entry : results) {
            if (entry.isEmpty() || entry.value(EntryKeys::key).toInt() != int(cell->id))
                continue;
            cell->frameCount = entry.value(EntryKeys::pages).toInt();
            // The animation tab depends on the frame count.
            if (cell->rendered) {
                cell->rendered = false;
                cell->renderCache();
            }
            cell->update();
            entry.clear();
            break;
        }
    }
    if (currentCell)
        refreshMirror();
    update();
}

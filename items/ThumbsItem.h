#pragma once
// The thumbnail row of the current folder in the top panel: one cell per folder entry, laid out
// left to right from a horizontal scroll offset, with the current image's cell marked and a copy
// of it pinned at the edge while the real one is scrolled out. It merges the folder database's
// entry lists into its cells and asks the database for the missing thumbnails in batches.
// The strip header makes it, sets its size and gives it the selection callback; the model is
// reached through ISimpleProvider only. GUI thread only.
//   ThumbsItem.cpp          construction, the merge of entry lists, ordering, selection
//   ThumbsLayout.cpp        layout, sizing, hit testing, hover, painting, tooltips
//   ThumbsRequests.cpp      thumbnail and frame-count requests and their results
#include "app/Fn.h"
#include "db/DbEntryList.h"

#include <QBasicTimer>
#include <QGraphicsObject>
#include <QSet>
#include <QSize>
#include <QVector>

class AnimateScroll;
class ISimpleProvider;
class Thumb;
class ThumbRequests;
class ToolTipEvent;

class ThumbsItem : public QGraphicsObject
{
    Q_OBJECT

public:
    ThumbsItem(ISimpleProvider *provider, QGraphicsItem *parent);
    ~ThumbsItem() override;

    // Select without scrolling; every call announces the selection once.
    void selectIndex(int index);
    void selectThumb(Thumb *cell);
    // The sorting position of a cell, 0 when its id is unknown.
    int indexOf(Thumb *cell) const;
    void clearSelection();
    void updateCurrent();
    void updateMirror();
    void layoutThumbs();
    // The owner stores the new itemSize first, one dimension per call.
    void sizeChanged(const QSize &oldSize, const QSize &newSize);
    // Remembers the cell at the middle, so a height change keeps it there.
    void saveScrollAnchor();
    int cellWidth() const;
    // The strip height with the top panel collapsed and fully expanded.
    static int minHeight() { return 33; }
    static int maxHeight() { return 96; }
    // The mirror or a cell inside the strip under pos; cells outside are never hit.
    Thumb *thumbAt(const QPointF &pos);
    bool isOnCurrentRim(const QPointF &pos) const;
    void clearHover();

    // Least form for selectAndScrollInView and scrollThumbsInView; the strip's scrolling replaces it.
    void scrollIndexToRatio(int index, qreal ratio, bool animated);
    // True when the first cell's centre is beyond the right edge or the last one's beyond the left;
    // atEnd then says which (written only when true).
    bool isBeyondEnds(bool *atEnd) const;

    void resizeBuffers();
    // One batch of requests for the cells inside the strip and ahead of the scroll direction.
    void requestThumbs();
    void applyThumbnails(DbEntryList &results);
    void applyFrameCounts(DbEntryList &results);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // A call of the scroll stand-in.
    struct ScrollRequest
    {
        int index;
        qreal ratio;
        bool animated;
    };
    QVector<ScrollRequest> scrollRequests; // the stand-in's calls, oldest first

    Fn<bool(int)> selectCallback; // set by the owner: asked before the selection moves
    int scroll = 0;               // x of the first cell; written by the scrolling and by tests
    AnimateScroll *scrollAnimation;
    const int spanFactor = 2;
    QVector<Thumb *> cells;
    DbSorting sorting;
    QVector<Thumb *> visibleThumbs;
    int visibleCount = 0;
    QVector<Thumb *> aheadThumbs;
    int aheadCount = 0;
    bool newDir = true;
    bool buffersStale = true;
    bool aheadRight = true;
    QBasicTimer requestTimer;
    QBasicTimer resizeTimer;
    QBasicTimer scrollToTimer;
    float pendingRatio = -1;
    int pendingIndex = -1;
    int selectedIndex = -1;
    const int spacing = 6;
    QSize itemSize{100, 24}; // written by the owner before sizeChanged
    int contentWidth = -1;
    int anchorIndex = 0;
    qreal anchorOffset = 0;
    Thumb *hoveredCell = nullptr;
    Thumb *currentCell = nullptr;
    Thumb *mirrorCell;
    ISimpleProvider *provider;
    // Where the requests go; tests put a recorder here. Canceled for this item on destruction.
    ThumbRequests *thumbRequests;

signals:
    void selectionChanged(int pos);
    void scrollRangeChanged(int newMin, int newMax);
    void visibleRatioChanged(qreal ratio);
    void scrollChanged(int scroll);

public slots:
    void setThumbs(const DbEntryList &entries);
    void resort(const DbSorting &sort);
    void selectAndScrollInView(int index);
    void setScroll(int value);
    void scrollThumbsInView();

protected:
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;
    bool event(QEvent *event) override;
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onNewDir();

private:
    // The acceptance rule of a new index; emits selectionChanged when it accepts.
    bool trySelect(int index);
    Thumb *newCell(const DbEntry &entry);
    void removeOldCell(Thumb *cell);
    void classify(Thumb *cell, int x, int w);
    // The current cell's state copied into the mirror, which keeps its visibility.
    void refreshMirror();
    bool mirrorShown() const;
    // Whether a cell beyond the edge, or one inside the strip, still needs something.
    bool wantsAhead(const Thumb *cell) const;
    bool wantsBatch(const Thumb *cell) const;
    void toolTipEvent(ToolTipEvent *event);
    void unsetViewCursor();
    void setViewCursor(Qt::CursorShape shape);
    QPixmap arrowPixmap(bool mirrored) const;

    // Cells whose answer came without a thumbnail: unreadable files are not decoded again until
    // the next entry list.
    QSet<const Thumb *> failedCells;
};

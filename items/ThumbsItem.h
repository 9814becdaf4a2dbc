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
//   ThumbsInput.cpp         wheel, mouse, touch, drag and drop, the context menu
#include "app/Fn.h"
#include "db/DbEntryList.h"

#include <QBasicTimer>
#include <QGraphicsObject>
#include <QGraphicsPathItem>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QVector>

#include <functional>

class AnimateScroll;
class GestureScrollEvent;
class ISimpleProvider;
class PopupMenu;
class QDrag;
class Thumb;
class ThumbRequests;
class ToolTipEvent;

// The rounded backdrop behind the strip while files are dragged over it.
class DropIndicatorItem : public QGraphicsPathItem
{
public:
    using QGraphicsPathItem::QGraphicsPathItem;

    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
};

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

    // Brings the point at ratio of the cell's width to ratio of the strip's width: 0 puts its left
    // edge at 0, 1 its right edge at W - 1. Nothing for an index naming no cell or while newDir.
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

    // Input (ThumbsInput.cpp): a press on the current cell's rim, the start, steps and end of
    // drag-selection; pos in strip coordinates.
    void beginRimPress(const QPointF &pos);
    void beginDragSelect();
    // Touch (scrollWithIt) shifts the strip by whole cells so the selected cell stays under the
    // finger; the mouse steps the selection while held beyond an end.
    void dragSelectTo(const QPointF &pos, bool scrollWithIt);
    // pos: where the pointer ended, which decides the current cell's hover look.
    void endDragSelect(const QPointF &pos);

    // Modal pieces, replaceable by tests: the drag-out, the context menu at pos in the cell's
    // coordinates, and the box that tells a failed move or copy.
    std::function<void(QDrag *drag, Qt::DropActions actions, Qt::DropAction defaultAction)> runDrag;
    std::function<void(PopupMenu *menu, const QPointF &pos, QGraphicsItem *cell)> runMenu;
    std::function<void(QWidget *parent, const QString &text)> showFailure;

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
    QPointF pressPos;
    int scrollAtPress = 0;
    bool pressOnCurrent = false;
    bool dragScrolling = false;
    bool dragSelecting = false;
    bool touchScrolling = false;
    QBasicTimer stepTimer;
    int stepIndex = 0;
    int stepInterval = -1; // ms of the running stepTimer, -1 while stopped
    bool stepForward = false;
    DropIndicatorItem *dropIndicator = nullptr;
    QPointer<QDrag> drag; // the strip's own drag-out while it runs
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
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void dragEnterEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragMoveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dragLeaveEvent(QGraphicsSceneDragDropEvent *event) override;
    void dropEvent(QGraphicsSceneDragDropEvent *event) override;
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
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
    void gestureEvent(GestureScrollEvent *event);
    // Moves by the pointer's step, spanFactor times as fast.
    void dragScroll(QGraphicsSceneMouseEvent *event);
    // The hovered cell's file leaves the window; returns when the drag has ended.
    void dragOutHovered(QWidget *source);
    void stepSelection();
    void updateDropIndicator();
    void unsetViewCursor();
    void setViewCursor(Qt::CursorShape shape);
    QPixmap arrowPixmap(bool mirrored) const;

    // Cells whose answer came without a thumbnail: unreadable files are not decoded again until
    // the next entry list.
    QSet<const Thumb *> failedCells;
};

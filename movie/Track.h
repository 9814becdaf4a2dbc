#pragma once
// The frame track of the movie controls: every frame a small cell in a row, loaded frames while
// the frames arrive, then played frames, the hovered cell and the current frame. Frames that do
// not fit are grouped per cell, and a magnified zoom strip above shows one group frame by frame.
// Pressing and dragging scrubs. Frame numbers here count from 1 (0: none). GUI thread.
#include <QBrush>
#include <QGraphicsItem>
#include <QPalette>
#include <QRect>

#include <functional>

class Track : public QGraphicsItem
{
public:
    Track(QGraphicsItem *parent, const QPalette &palette);

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // The size the bar gives it; layoutCells follows.
    void setSize(qreal w, qreal h);
    // Cells and strips for the size and the frame count; nothing while either is 0.
    void layoutCells();
    // The width the track wants out of available.
    qreal widthFor(qreal available) const;
    // Takes frame n (clamped to the loaded frames) as current once every frame is loaded.
    void setCurrent(uint n);
    // Frames in the group at the shown position; 0 while frames load.
    uint groupSize() const;
    // The main-strip position under x (item coordinates).
    uint frameAt(qreal x) const;
    // The 1-based offset within the shown group under x on the zoom strip.
    uint zoomOffsetAt(qreal x) const;
    // Centres the zoom strip under the shown group, within the main strip.
    void placeZoom();
    void updateHover(QPoint pt);

    // Filled by the bar and the controls.
    std::function<void()> needLayout;         // the main strip's rectangle changed
    std::function<void(uint)> currentChanged; // a new current frame
    std::function<void()> scrubStarted;       // a press starts a scrub
    std::function<void()> scrubFinished;      // its release ends it
    std::function<void(uint, double)> onHoverFrame = [](uint, double) {}; // frame, x of its cell centre
    std::function<void()> onPress = [] {};                                // every accepted press
    std::function<void()> onLeave = [] {}; // the pointer left after it was over a strip

    // Written by the bar (size) and by the controls (counts); a new count needs layoutCells.
    qreal width = -1;
    qreal height = -1;
    uint current = 0;
    uint ready = 0;
    uint count = 0;

    // Results of the layout.
    uint cellWidth = 5;
    uint zoomCellWidth = maxCellWidth;
    uint framesPerCell = 1;
    QRect mainRect;
    QRect zoomRect;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverMoveEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void wheelEvent(QGraphicsSceneWheelEvent *event) override;

private:
    static constexpr uint minCellWidth = 4; // narrowest cell before frames are grouped
    static constexpr uint maxCellWidth = 6; // widest cell, also the strips' side margins
    static constexpr uint minTextureWidth = 2;
    static constexpr int Textures = int(maxCellWidth - minTextureWidth + 1);

    bool isComplete() const { return count > 0 && ready == count; }
    uint shownPos() const { return tracking ? hoverPos : current; }
    // Frames per cell and cell width that fit a frames into the space a, from k = 1 up.
    void fitCells(qreal a, uint &k, uint &c) const;
    // The dark outline and the highlighted cell at x in a row at y0 of cells w wide.
    void paintMark(QPainter *painter, int x, int y0, uint w) const;

    bool hovered = false;
    QPalette palette;
    QBrush playedBrushes[Textures];
    QBrush loadedBrushes[Textures];
    QBrush highlightBrushes[Textures];
    uint cellHeight = maxCellWidth - 1;
    uint remainder = 0;
    bool tracking = false;
    uint hoverPos = 0;
    uint zoomOffset = 0;
    bool pressed = false;
    QPoint lastHoverPos;
};

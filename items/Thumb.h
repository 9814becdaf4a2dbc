#pragma once
// One cell of the thumbnail strip: the entry's thumbnail clipped to a rounded 4:3 rectangle, the
// play tab of an animated GIF, the outline, the hover frame and the selection marks, and its own
// tooltip text. The strip (ThumbsItem) makes the cells, drives every change and reads and writes
// the fields directly; a cell renders its look once into a pixmap and afterwards only copies it.
// GUI thread only.
#include "app/FImage.h"

#include <QBrush>
#include <QGraphicsItem>
#include <QPainterPath>
#include <QPen>
#include <QPixmap>
#include <QRect>
#include <QString>

class Thumb : public QGraphicsItem
{
public:
    // The id of the strip's mirror cell, which names no entry.
    static constexpr quint32 mirrorId = ~quint32(0);

    Thumb(QGraphicsItem *parent, uint id, const QString &name, int margin);
    ~Thumb() override;

    // The cell's height; lays out the image rectangle, outline and tab.
    void setSize(int s);
    // Shares img; the look is rendered again by renderCache.
    void setImage(const FImage &img);
    // Resets the frame count and play icons and tells from the name whether it is a GIF.
    void checkAnimated();
    // Renders the look into cache once per size or image.
    void renderCache();
    // Image, tab and outline; smooth pre-scales the image.
    void drawThumb(QPainter *p, bool smooth);
    // The play icon tinted with the cell colour, small or large by sizeFactor.
    QPixmap playIcon();
    // The tooltip for a point in cell coordinates.
    QString toolTipAt(const QPointF &pos) const;
    // The middle of the image rectangle: a press there is no press on the rim.
    QRectF innerRect() const;

    // The palette of the nearest enclosing scene widget.
    static QPalette hostPalette(const QGraphicsItem *item);

    QRectF boundingRect() const override;
    bool contains(const QPointF &p) const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

    // Written by the strip, as the folder database answers.
    int imageWidth = -1;
    int imageHeight = -1;
    quint32 id;
    QString name;
    QPixmap cache;
    FImage image;
    int size = -1;
    int margin;
    QBrush brush;
    QPainterPath outline;
    QPen dashPen;
    QRect imageRect;
    // Set and cleared by the strip, except rendered, which renderCache sets.
    bool hovered = false;
    bool selected = false;
    bool rendered = false;
    bool mirror = false;
    QRect markerRect;
    int animKind = 0; // 2 for a ".gif" name
    QPixmap playIconSmall;
    QPixmap playIconLarge;
    int frameCount = 0;
    qreal sizeFactor = 0;

protected:
    void contextMenuEvent(QGraphicsSceneContextMenuEvent *event) override;
    QVariant itemChange(GraphicsItemChange change, const QVariant &value) override;

private:
    int boundingWidth() const;
};

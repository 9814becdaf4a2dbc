#pragma once
// How an image too large for one texture is cut into tiles of at most 256 x 256 pixels.
#include <GL/glew.h>

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QVector>

namespace ImageTiles {

constexpr int edge = 256;
constexpr int verticesPerTile = 6;
constexpr int floatsPerVertex = 4; // x, y, s, t
constexpr int vertexStride = floatsPerVertex * int(sizeof(GLfloat));

struct Grid
{
    int width = 0; // of the image
    int height = 0;
    int columns = 0;
    int rows = 0;
    int tileWidth = 0;  // of every column but the last
    int tileHeight = 0; // of every row but the last

    int count() const { return columns * rows; }
    // Tile i, row by row from the top-left, in image pixels with y growing downward.
    QRect tileRect(int i) const;
};

Grid gridFor(QSize image);

// Where tile rect starts in a bitmap whose first stored row is the picture's bottom row.
QPoint bitmapSkip(const QRect &tile, int imageHeight);

// Six (x, y, s, t) vertices per tile in image pixels, in the order of the unit quad; with a valid
// shown size the positions are stretched from the grid's size to it.
QVector<GLfloat> vertices(const Grid &grid, QSizeF shown = QSizeF());

} // namespace ImageTiles

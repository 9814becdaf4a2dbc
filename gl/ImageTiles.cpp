#include "gl/ImageTiles.h"

#include <QtGlobal>

namespace ImageTiles {

namespace {
int cells(int length, int cell)
{
    return cell > 0 ? (length + cell - 1) / cell : 0;
}
} // namespace

QRect Grid::tileRect(int i) const
{
    const int row = i / columns;
    const int column = i % columns;
    const int x = column * tileWidth;
    const int y = row * tileHeight;
    const int w = column == columns - 1 ? width - x : tileWidth;
    const int h = row == rows - 1 ? height - y : tileHeight;
    return QRect(x, y, w, h);
}

Grid gridFor(QSize image)
{
    Grid g;
    if (image.width() <= 0 || image.height() <= 0)
        return g;
    g.width = image.width();
    g.height = image.height();
    g.tileWidth = qMin(image.width(), edge);
    g.tileHeight = qMin(image.height(), edge);
    g.columns = cells(image.width(), g.tileWidth);
    g.rows = cells(image.height(), g.tileHeight);
    return g;
}

QPoint bitmapSkip(const QRect &tile, int imageHeight)
{
    return QPoint(tile.x(), imageHeight - tile.y() - tile.height());
}

QVector<GLfloat> vertices(const Grid &grid, QSizeF shown)
{
    const qreal sx = shown.isValid() && grid.width > 0 ? shown.width() / grid.width : 1.0;
    const qreal sy = shown.isValid() && grid.height > 0 ? shown.height() / grid.height : 1.0;
    QVector<GLfloat> v;
    v.reserve(grid.count() * verticesPerTile * floatsPerVertex);
    for (int i = 0; i < grid.count(); ++i) {
        const QRect r = grid.tileRect(i);
        const GLfloat x0 = GLfloat(r.x() * sx);
        const GLfloat y0 = GLfloat(r.y() * sy);
        const GLfloat x1 = GLfloat((r.x() + r.width()) * sx);
        const GLfloat y1 = GLfloat((r.y() + r.height()) * sy);
        const GLfloat quad[verticesPerTile][floatsPerVertex] = {
            {x0, y0, 0, 0}, {x0, y1, 0, 1}, {x1, y0, 1, 0}, {x1, y0, 1, 0}, {x0, y1, 0, 1}, {x1, y1, 1, 1},
        };
        for (const auto &vertex : quad)
            for (GLfloat f : vertex)
                v.append(f);
    }
    return v;
}

} // namespace ImageTiles

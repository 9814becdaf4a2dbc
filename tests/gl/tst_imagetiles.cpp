// How images are cut into tiles: grid, the bitmap rows each tile starts at, shared vertices.
#include <QtTest/QtTest>

#include "gl/ImageTiles.h"

class TestImageTiles : public QObject
{
    Q_OBJECT

private slots:
    void grid_data()
    {
        QTest::addColumn<QSize>("image");
        QTest::addColumn<QList<int>>("widths");
        QTest::addColumn<QList<int>>("heights");
        QTest::newRow("1000x600") << QSize(1000, 600) << QList<int>{256, 256, 256, 232}
                                  << QList<int>{256, 256, 88};
        QTest::newRow("257x1") << QSize(257, 1) << QList<int>{256, 1} << QList<int>{1};
        QTest::newRow("exact multiple") << QSize(512, 256) << QList<int>{256, 256} << QList<int>{256};
        QTest::newRow("smaller than a tile") << QSize(100, 30) << QList<int>{100} << QList<int>{30};
    }

    void grid()
    {
        QFETCH(QSize, image);
        QFETCH(QList<int>, widths);
        QFETCH(QList<int>, heights);
        const ImageTiles::Grid g = ImageTiles::gridFor(image);
        QCOMPARE(g.columns, widths.size());
        QCOMPARE(g.rows, heights.size());
        int y = 0;
        for (int row = 0; row < g.rows; ++row) {
            int x = 0;
            for (int column = 0; column < g.columns; ++column) {
                const QRect r = g.tileRect(row * g.columns + column);
                QCOMPARE(r, QRect(x, y, widths[column], heights[row]));
                x += widths[column];
            }
            QCOMPARE(x, image.width());
            y += heights[row];
        }
        QCOMPARE(y, image.height());
    }

    void emptyImageHasNoTiles()
    {
        QCOMPARE(ImageTiles::gridFor(QSize(0, 10)).count(), 0);
        QCOMPARE(ImageTiles::gridFor(QSize(-1, -1)).count(), 0);
    }

    // The bitmap's first row is the picture's bottom row.
    void skipCountsRowsFromTheBottom()
    {
        const ImageTiles::Grid g = ImageTiles::gridFor(QSize(1000, 600));
        QCOMPARE(ImageTiles::bitmapSkip(g.tileRect(0), 600), QPoint(0, 344));
        QCOMPARE(ImageTiles::bitmapSkip(g.tileRect(3), 600), QPoint(768, 344));
        QCOMPARE(ImageTiles::bitmapSkip(g.tileRect(4), 600), QPoint(0, 88));
        QCOMPARE(ImageTiles::bitmapSkip(g.tileRect(8), 600), QPoint(0, 0));
    }

    void verticesFollowTheUnitQuad()
    {
        const ImageTiles::Grid g = ImageTiles::gridFor(QSize(1000, 600));
        const QVector<GLfloat> v = ImageTiles::vertices(g);
        QCOMPARE(v.size(), 72 * ImageTiles::floatsPerVertex);
        // The last tile: x 768..1000, y 512..600.
        const int last = 11 * ImageTiles::verticesPerTile * ImageTiles::floatsPerVertex;
        const QVector<GLfloat> expected = {768,  512, 0, 0, 768, 600, 0, 1, 1000, 512, 1, 0,
                                           1000, 512, 1, 0, 768, 600, 0, 1, 1000, 600, 1, 1};
        QCOMPARE(v.mid(last), expected);
        QCOMPARE(v.mid(0, 4), (QVector<GLfloat>{0, 0, 0, 0}));
    }
};

QTEST_GUILESS_MAIN(TestImageTiles)
#include "tst_imagetiles.moc"

// The strip's picture: a folder of 30 solid pictures, landscape and portrait and one animated GIF,
// goes through the real folder database into a strip 500 units wide, and the scene rendered into
// an image shows each cell inside the strip in its colour where the fit rules put its thumbnail,
// the brackets on the current cell only and the play tab on the GIF's cell only.
#include "db/DbManager2.h"
#include "tests/support/HudTest.h"
#include "tests/support/StripStage.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QPainter>
#include <QSignalSpy>

namespace {

constexpr int pictures = 30;
constexpr int gifIndex = 4;     // among the cells inside the strip
constexpr int currentIndex = 2; // likewise
const QColor background(0, 0, 0);
const QSize strip(500, 45); // cells of 44: no selection inset, the small play icon

QString nameOf(int i)
{
    return QStringLiteral("c%1.%2").arg(i, 2, 10, QLatin1Char('0')).arg(i == gifIndex ? "gif" : "png");
}

// Far from the stage's window and button colours and from each other.
QColor colourOf(int i)
{
    return QColor::fromHsv(i * 12, 255, 200);
}

// Even pictures landscape, odd ones portrait and narrower than a cell; the GIF small landscape.
QSize sizeOf(int i)
{
    if (i == gifIndex)
        return QSize(40, 30);
    return i % 2 == 0 ? QSize(120, 80) : QSize(30, 60);
}

FIBITMAP *solidBitmap(const QSize &size, const QColor &colour)
{
    FIBITMAP *dib = FreeImage_Allocate(size.width(), size.height(), 24);
    for (int y = 0; y < size.height(); ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < size.width(); ++x) {
            row[3 * x + FI_RGBA_RED] = BYTE(colour.red());
            row[3 * x + FI_RGBA_GREEN] = BYTE(colour.green());
            row[3 * x + FI_RGBA_BLUE] = BYTE(colour.blue());
        }
    }
    return dib;
}

// Three frames of one colour.
bool writeSolidGif(const QString &path, const QSize &size, const QColor &colour)
{
    FIMULTIBITMAP *gif =
        FreeImage_OpenMultiBitmap(FIF_GIF, QFile::encodeName(path).constData(), TRUE, FALSE, TRUE);
    if (!gif)
        return false;
    for (int i = 0; i < 3; ++i) {
        FIBITMAP *rgb = solidBitmap(size, colour);
        FIBITMAP *indexed = FreeImage_ColorQuantize(rgb, FIQ_WUQUANT);
        FreeImage_AppendPage(gif, indexed);
        FreeImage_Unload(indexed);
        FreeImage_Unload(rgb);
    }
    return FreeImage_CloseMultiBitmap(gif, 0);
}

QString writeFolder()
{
    const QString folder = TestSupport::makeTempDir(QStringLiteral("screen"));
    for (int i = 0; i < pictures; ++i) {
        const QString path = QDir(folder).filePath(nameOf(i));
        if (i == gifIndex) {
            if (!writeSolidGif(path, sizeOf(i), colourOf(i)))
                return QString();
            continue;
        }
        QImage picture(sizeOf(i), QImage::Format_RGB32);
        picture.fill(colourOf(i));
        if (!picture.save(path))
            return QString();
    }
    return folder;
}

// The colour the current cell's translucent fill leaves on the background.
QColor selectedFill()
{
    const QColor c = StripStage::windowColour;
    return QColor(qRound(c.red() * 0.8), qRound(c.green() * 0.8), qRound(c.blue() * 0.8));
}

} // namespace

class TestThumbsItemScreen : public QObject
{
    Q_OBJECT

    static QString at(const QImage &image, const QPoint &p, const QString &cell)
    {
        return QStringLiteral("%1 at %2,%3: %4")
            .arg(cell)
            .arg(p.x())
            .arg(p.y())
            .arg(TestSupport::describe(image.pixel(p)));
    }
    static bool isColour(const QImage &image, const QPoint &p, const QColor &colour)
    {
        return TestSupport::near(image.pixel(p), colour.rgb(), 12);
    }

private slots:
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void cellsShowTheirPicturesMarksAndTab()
    {
        const QString folder = writeFolder();
        QVERIFY(!folder.isEmpty());

        StripStage::Stage stage(strip);
        // The thumbnails come from the database, which decodes, scales and caches the files as
        // the running viewer does; the recorder tests cover the exact batches.
        stage.strip->thumbRequests = DbThumbRequests::shared();
        QSignalSpy updated(DbManager2::instance(), &DbManager2::updated);
        DbManager2::changeDir(folder);
        QTRY_VERIFY_WITH_TIMEOUT(!updated.isEmpty(), 30000);
        const DbEntryList entries = updated.first().at(0).value<DbEntryList>();
        QCOMPARE(entries.size(), pictures);
        ThumbsItem *s = stage.strip;
        s->setThumbs(entries);
        stage.provider.total = pictures;
        stage.provider.index = currentIndex;
        s->selectIndex(currentIndex);
        QCOMPARE(s->visibleCount, 8);

        const auto thumbnailsIn = [s] {
            for (int i = 0; i < s->visibleCount; ++i) {
                const Thumb *cell = s->visibleThumbs.at(i);
                if (!cell->rendered || cell->image.isNull())
                    return false;
            }
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(thumbnailsIn(), 60000);
        const Thumb *gifCell = s->cells.at(gifIndex);
        QCOMPARE(gifCell->name, nameOf(gifIndex));
        // The database's thumbnail answer carries no frame count and so clears one that came
        // before it; the next batch asks for the frame count alone.
        if (gifCell->frameCount == 0)
            s->requestThumbs();
        QTRY_COMPARE_WITH_TIMEOUT(gifCell->frameCount, 3, 30000);

        QImage screen(strip, QImage::Format_ARGB32);
        screen.fill(background);
        {
            QPainter painter(&screen);
            stage.scene.render(&painter, QRectF(QPointF(0, 0), strip), s->mapRectToScene(s->boundingRect()));
        }
        const QRect inStrip(QPoint(0, 0), strip);

        int gifCells = 0;
        for (int i = 0; i < s->visibleCount; ++i) {
            const Thumb *cell = s->visibleThumbs.at(i);
            const int n = cell->name.mid(1, 2).toInt();
            QCOMPARE(cell->name, nameOf(n));
            const QSize thumb = cell->image.qimage().size();
            // The database's level keeps the picture's shape.
            const QSizeF picture = sizeOf(n);
            QVERIFY(qAbs(thumb.width() / qreal(thumb.height()) - picture.width() / picture.height()) < 0.03);
            const QPoint origin = cell->pos().toPoint();
            const QRect imageRect = cell->imageRect.translated(origin);
            const QRect place = StripStage::fitPlace(cell->imageRect, thumb).translated(origin);
            const bool current = cell == s->currentCell;
            const bool gif = n == gifIndex;
            gifCells += gif;
            QCOMPARE(current, n == currentIndex);
            QCOMPARE(cell->frameCount, gif ? 3 : 0);
            const QRect tab = cell->markerRect.translated(origin).adjusted(-1, -1, 1, 1);

            // Away from the rounded, antialiased outline and the selection ring.
            const QRect inside = imageRect.adjusted(3, 3, -3, -3) & inStrip;
            int coloured = 0;
            for (int y = inside.top(); y <= inside.bottom(); y += 2) {
                for (int x = inside.left(); x <= inside.right(); ++x) {
                    const QPoint p(x, y);
                    if (gif && tab.contains(p))
                        continue;
                    // One pixel of slack at the picture's own edges, where it is resampled.
                    if (place.adjusted(1, 1, -1, -1).contains(p)) {
                        QVERIFY2(isColour(screen, p, colourOf(n)), qPrintable(at(screen, p, cell->name)));
                        ++coloured;
                    } else if (!place.adjusted(-1, -1, 1, 1).contains(p)) {
                        QVERIFY2(isColour(screen, p, current ? selectedFill() : background),
                                 qPrintable(at(screen, p, cell->name)));
                    }
                }
            }
            QVERIFY2(coloured > 0, qPrintable(cell->name));

            // The right bracket stands one unit outside the image rectangle's ring, in the margin.
            const QPoint bracket(imageRect.right() + 4, imageRect.center().y());
            if (inStrip.contains(bracket))
                QVERIFY2(isColour(screen, bracket, current ? StripStage::windowColour : background),
                         qPrintable(at(screen, bracket, cell->name)));

            // The tab's square corner and the play icon in its middle.
            const QRect m = cell->markerRect.translated(origin);
            QCOMPARE(isColour(screen, m.topLeft() + QPoint(3, 3), StripStage::buttonColour), gif);
            QCOMPARE(isColour(screen, m.center(), StripStage::windowColour), gif);
        }
        QCOMPARE(gifCells, 1);
    }
};

LUMO_HUD_TEST_MAIN(TestThumbsItemScreen)
#include "tst_thumbsitemscreen.moc"

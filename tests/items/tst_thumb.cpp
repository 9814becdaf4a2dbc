// One cell of the thumbnail strip: its animation kind, hit area, geometry, the placement of
// landscape and portrait thumbnails, the play tab and icon, the selection inset, its rendered
// pixmap and its tooltip texts.
#include "items/Thumb.h"
#include "tests/support/HudTest.h"
#include "tests/support/StripStage.h"
#include "tests/support/TestSupport.h"

#include <QGraphicsScene>
#include <QGraphicsWidget>
#include <QPainter>

namespace {

const QColor background(0, 0, 0);
const QString hint = QStringLiteral("<br><br><img src=\":/bulb.png\"> <i>Drag <b>upwards</b> for "
                                    "<b>drag-and-drop</b></i>");

} // namespace

class TestThumb : public QObject
{
    Q_OBJECT

    // A cell in a host widget with the stage palette, so it takes the stage's colours.
    struct Cell
    {
        explicit Cell(const QString &name = QStringLiteral("a.jpg"), int size = 60)
        {
            host->setPalette(StripStage::palette());
            scene.addItem(host);
            cell = new Thumb(host, 7, name, 3);
            cell->setSize(size);
        }
        ~Cell() { delete host; }

        // The cell painted on black, as the strip shows it.
        QImage picture() const
        {
            const QRectF bounds = cell->boundingRect();
            QImage image(int(bounds.width()) + 4, int(bounds.height()) + 4, QImage::Format_ARGB32);
            image.fill(background);
            QPainter painter(&image);
            cell->paint(&painter, nullptr, nullptr);
            return image;
        }

        QGraphicsScene scene;
        QGraphicsWidget *host = new QGraphicsWidget;
        Thumb *cell = nullptr;
    };

    static bool isColour(const QImage &image, const QPoint &p, const QColor &colour)
    {
        return TestSupport::near(image.pixel(p), colour.rgb(), 12);
    }

private slots:
    void animKindFromTheName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::newRow("an upper-case GIF name is animated") << "PHOTO.GIF" << 2;
        QTest::newRow("a lower-case GIF name is animated") << "clip.gif" << 2;
        QTest::newRow("a GIF inside a PNG name is not") << "anim.gif.png" << 0;
        QTest::newRow("gif without a dot is not") << "gif" << 0;
        QTest::newRow("an empty name is not") << "" << 0;
    }
    void animKindFromTheName()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        Cell c(name);
        QCOMPARE(c.cell->animKind, kind);
        QCOMPARE(c.cell->frameCount, 0);
    }

    void takesTheHostsWindowBrushAndItemSettings()
    {
        Cell c;
        QCOMPARE(c.cell->brush.color(), StripStage::windowColour);
        QCOMPARE(c.cell->cacheMode(), QGraphicsItem::ItemCoordinateCache);
        QVERIFY(!c.cell->acceptHoverEvents());
        QVERIFY(c.cell->flags() & QGraphicsItem::ItemStacksBehindParent);
        c.cell->setEnabled(false);
        QCOMPARE(c.cell->acceptedMouseButtons(), Qt::NoButton);
        c.cell->setEnabled(true);
        QCOMPARE(c.cell->acceptedMouseButtons(), Qt::LeftButton);
    }

    void hitAreaIsShiftedByOneUnit()
    {
        Cell c;
        const QRectF bounds = c.cell->boundingRect();
        QVERIFY(c.cell->contains(QPointF(bounds.width() + 0.5, c.cell->size + 0.5)));
        QVERIFY(!c.cell->contains(QPointF(0.5, 0.5)));
    }

    void geometry_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("width");
        QTest::addColumn<QRect>("imageRect");
        QTest::addColumn<QRect>("markerRect");
        QTest::newRow("the collapsed strip's cell has a 13 x 10 tab")
            << 32 << 49 << QRect(3, 1, 39, 29) << QRect(2, 21, 13, 10);
        QTest::newRow("a cell 50 wide") << 33 << 50 << QRect(3, 1, 40, 30) << QRect(2, 22, 13, 10);
        QTest::newRow("the expanded strip's cell has a 23 x 18 tab")
            << 95 << 133 << QRect(3, 1, 123, 92) << QRect(2, 76, 23, 18);
    }
    void geometry()
    {
        QFETCH(int, size);
        QFETCH(int, width);
        QFETCH(QRect, imageRect);
        QFETCH(QRect, markerRect);
        Cell c(QStringLiteral("a.jpg"), size);
        QCOMPARE(c.cell->boundingRect(), QRectF(0, 0, width, size));
        QCOMPARE(c.cell->imageRect, imageRect);
        QCOMPARE(c.cell->markerRect, markerRect);
        QCOMPARE(c.cell->markerRect.bottom(), imageRect.bottom() + 1);
        QCOMPARE(c.cell->sizeFactor, (size - 32) / 63.0);
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("thumb");
        QTest::newRow("a wide landscape thumbnail fits the height and overflows") << QSize(128, 64);
        QTest::newRow("a 4:3 landscape thumbnail fits the height") << QSize(128, 96);
        QTest::newRow("a small landscape thumbnail is drawn at its size, centred") << QSize(40, 30);
        QTest::newRow("a square thumbnail counts as landscape") << QSize(50, 50);
        QTest::newRow("a narrow portrait thumbnail keeps its size, a third at the middle") << QSize(38, 128);
        QTest::newRow("a wide portrait thumbnail fits the width") << QSize(100, 150);
    }
    void placement()
    {
        QFETCH(QSize, thumb);
        Cell c;
        c.cell->setImage(StripStage::solidThumb(thumb.width(), thumb.height(), Qt::red));
        c.cell->renderCache();
        const QImage picture = c.picture();
        const QRect r = c.cell->imageRect;
        const QRect place = StripStage::fitPlace(r, thumb);
        // Away from the rounded, antialiased outline.
        const QRect inside = r.adjusted(3, 3, -3, -3);
        for (int y = inside.top(); y <= inside.bottom(); y += 2) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QPoint p(x, y);
                // One pixel of slack at the picture's own edges, where it is resampled.
                if (place.adjusted(1, 1, -1, -1).contains(p))
                    QVERIFY2(isColour(picture, p, Qt::red),
                             qPrintable(QStringLiteral("red expected at %1,%2, got %3")
                                            .arg(x)
                                            .arg(y)
                                            .arg(TestSupport::describe(picture.pixel(p)))));
                else if (!place.adjusted(-1, -1, 1, 1).contains(p))
                    QVERIFY2(isColour(picture, p, background),
                             qPrintable(QStringLiteral("nothing expected at %1,%2").arg(x).arg(y)));
            }
        }
    }

    void playIconBySizeFactor_data()
    {
        QTest::addColumn<qreal>("factor");
        QTest::addColumn<QSize>("iconSize");
        QTest::newRow("below a quarter the small icon") << 0.2499 << QSize(4, 4);
        QTest::newRow("a quarter exactly the large icon") << 0.25 << QSize(10, 8);
        QTest::newRow("a full factor the large icon") << 1.0 << QSize(10, 8);
    }
    void playIconBySizeFactor()
    {
        QFETCH(qreal, factor);
        QFETCH(QSize, iconSize);
        Cell c(QStringLiteral("clip.gif"));
        c.cell->sizeFactor = factor;
        const QPixmap icon = c.cell->playIcon();
        QCOMPARE(icon.size(), iconSize);
        QCOMPARE(icon.devicePixelRatio(), 1.0);
        // Tinted with the cell colour where the mask is solid.
        const QImage image = icon.toImage();
        const QColor middle = image.pixelColor(iconSize.width() / 2, iconSize.height() / 2);
        QVERIFY(middle.alpha() > 128);
        QVERIFY(TestSupport::near(middle.rgb(), StripStage::windowColour.rgb(), 3));
        // The second ask of the same variant is the same pixmap.
        QCOMPARE(c.cell->playIcon().cacheKey(), icon.cacheKey());
    }

    void tabOnlyForAnimatedCellsWithFrames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("frames");
        QTest::addColumn<bool>("tab");
        QTest::newRow("a GIF of three frames has the tab") << "clip.gif" << 3 << true;
        QTest::newRow("a GIF of one frame has none") << "clip.gif" << 1 << false;
        QTest::newRow("a GIF before its frame count has none") << "clip.gif" << 0 << false;
        QTest::newRow("a JPEG with a frame count has none") << "photo.jpg" << 3 << false;
    }
    void tabOnlyForAnimatedCellsWithFrames()
    {
        QFETCH(QString, name);
        QFETCH(int, frames);
        QFETCH(bool, tab);
        Cell c(name);
        c.cell->frameCount = frames;
        const QImage picture = c.picture();
        const QRect m = c.cell->markerRect;
        // Beside the icon, inside the square top-left corner of the tab.
        QCOMPARE(isColour(picture, m.topLeft() + QPoint(3, 3), StripStage::buttonColour), tab);
        // The icon in the middle of the tab.
        QCOMPARE(isColour(picture, m.center(), StripStage::windowColour), tab);
    }

    void insetOnlyAboveAFifth()
    {
        Cell c(QStringLiteral("a.jpg"), 95);
        c.cell->selected = true;
        const QRect r = c.cell->imageRect;
        const QPoint onInset(r.left() + 3, r.top() + r.height() / 2);
        c.cell->sizeFactor = 0.1;
        const QRgb none = c.picture().pixel(onInset);
        c.cell->sizeFactor = 0.2;
        QCOMPARE(c.picture().pixel(onInset), none);
        c.cell->sizeFactor = 0.21;
        QVERIFY(c.picture().pixel(onInset) != none);
    }

    void renderedOnlyOnASizeOrImageChange()
    {
        Cell c;
        c.cell->setImage(StripStage::solidThumb(64, 48));
        c.cell->renderCache();
        QVERIFY(c.cell->rendered);
        const qint64 first = c.cell->cache.cacheKey();
        c.cell->renderCache();
        c.cell->setSize(60);
        QVERIFY(c.cell->rendered);
        c.cell->renderCache();
        QCOMPARE(c.cell->cache.cacheKey(), first);

        c.cell->setSize(61);
        QVERIFY(!c.cell->rendered);
        c.cell->renderCache();
        const qint64 resized = c.cell->cache.cacheKey();
        QVERIFY(resized != first);
        QCOMPARE(c.cell->cache.size(), QSize(int(c.cell->boundingRect().width()), 61));

        c.cell->setImage(StripStage::solidThumb(64, 48, Qt::blue));
        QVERIFY(!c.cell->rendered);
        c.cell->renderCache();
        QVERIFY(c.cell->cache.cacheKey() != resized);
    }

    void nullImageDropsImageAndPixmap()
    {
        Cell c;
        c.cell->setImage(StripStage::solidThumb(64, 48));
        c.cell->renderCache();
        c.cell->setImage(FImage());
        QVERIFY(c.cell->image.isNull());
        QVERIFY(c.cell->cache.isNull());
        QVERIFY(!c.cell->rendered);

        // Without an image only the rendered mark goes.
        c.cell->renderCache();
        const qint64 key = c.cell->cache.cacheKey();
        c.cell->setImage(FImage());
        QVERIFY(!c.cell->rendered);
        QCOMPARE(c.cell->cache.cacheKey(), key);
    }

    void toolTips_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("frames");
        QTest::addColumn<QSize>("pixels");
        QTest::addColumn<bool>("overTab");
        QTest::addColumn<QString>("text");
        QTest::newRow("over the tab of a 12-frame GIF the frame count")
            << "a.gif" << 12 << QSize(640, 480) << true << "<b>Animation</b><br><small>(12 frames)</small>";
        QTest::newRow("elsewhere on it the name and pixel size")
            << "a.gif" << 12 << QSize(640, 480) << false << "a.gif (640x480)" + hint;
        QTest::newRow("a one-frame GIF never mentions frames")
            << "a.gif" << 1 << QSize(640, 480) << true << "a.gif (640x480)" + hint;
        QTest::newRow("a width below 1 gives the name only")
            << "a.jpg" << 0 << QSize(0, 480) << false << "a.jpg" + hint;
        QTest::newRow("an unknown size gives the name only")
            << "a.jpg" << 0 << QSize(-1, -1) << false << "a.jpg" + hint;
        QTest::newRow("markup in a name is escaped")
            << "R&D <b>.jpg" << 0 << QSize(8, 6) << false << "R&amp;D &lt;b&gt;.jpg (8x6)" + hint;
    }
    void toolTips()
    {
        QFETCH(QString, name);
        QFETCH(int, frames);
        QFETCH(QSize, pixels);
        QFETCH(bool, overTab);
        QFETCH(QString, text);
        Cell c(name);
        c.cell->frameCount = frames;
        c.cell->imageWidth = pixels.width();
        c.cell->imageHeight = pixels.height();
        const QPointF at = overTab ? QPointF(c.cell->markerRect.center()) : QPointF(40, 10);
        QCOMPARE(c.cell->toolTipAt(at), text);
    }

    void innerRectIsTheMiddleOfTheImage()
    {
        Cell c(QStringLiteral("a.jpg"), 95);
        // 123 x 92: a sixth and a fifth in from each side.
        QCOMPARE(c.cell->innerRect(), QRectF(2.5 + 20, 1.5 + 18, 123 - 40, 92 - 36));
    }
};

LUMO_HUD_TEST_MAIN(TestThumb)
#include "tst_thumb.moc"

// The crop item on a real GL viewport: the stencil mask of a turned picture (full inside the
// crop, dimmed outside, canvas colour off the picture), the unmasked and overlay-off looks, the
// rotation preview and when it stops standing in, and the HUD's painter drawing over the mask.
#include "crop/CropRotateItemGL.h"
#include "gl/ImageItemGL.h"
#include "tests/gl/GLTestView.h"

#include <FreeImage.h>

#include <QGLWidget>
#include <QGraphicsPathItem>
#include <QtTest/QtTest>

#include <functional>

namespace {

const QColor background(10, 20, 30);
const QColor canvas(255, 0, 0);
const QRgb topLeft = qRgb(200, 60, 160);
const QRgb topRight = qRgb(40, 200, 40);
const QRgb bottomLeft = qRgb(40, 40, 200);
const QRgb bottomRight = qRgb(220, 220, 40);
const QRgb previewGreen = qRgb(0, 255, 0);

QRgb quadrant(int x, int y)
{
    if (y < 150)
        return x < 200 ? topLeft : topRight;
    return x < 200 ? bottomLeft : bottomRight;
}

QRgb solidGreen(int, int)
{
    return previewGreen;
}

QRgb mix(QRgb over, double alpha, QRgb under)
{
    auto channel = [alpha](int a, int b) { return int(std::lround(a * alpha + b * (1 - alpha))); };
    return qRgb(channel(qRed(over), qRed(under)), channel(qGreen(over), qGreen(under)),
                channel(qBlue(over), qBlue(under)));
}

bool near(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 &&
           std::abs(qBlue(a) - qBlue(b)) <= 4;
}

double distanceToEdge(const QRectF &r, QPointF p)
{
    return std::min({std::abs(p.x() - r.left()), std::abs(p.x() - r.right()), std::abs(p.y() - r.top()),
                     std::abs(p.y() - r.bottom())});
}

// What lies under one frame pixel.
struct Spot
{
    bool onPicture = false;
    bool inCrop = false;
    bool inPreview = false;
    QRgb picture = 0;
    bool nearEdge = false; // filtered edges are not compared
};

// A 400 x 300 picture of four quadrants borrowed by the crop item in a 700 x 600 view, turned by
// 30 degrees, with a crop past the picture's top-left corner on a red canvas.
struct Stage
{
    Stage()
        : view(QSize(700, 600))
    {}

    bool start()
    {
        if (!view.start())
            return false;
        BgOpts opts = view.graphicsScene->bgOpts();
        opts.bgcol = background;
        view.graphicsScene->setBgOpts(opts);
        image = new ImageItemGL(&owner);
        image->thumbRequests = nullptr;
        view.graphicsScene->addItemGL(image);
        image->setImage(FImage(makeBitmap(400, 300, quadrant)));
        image->setPos(150, 180);
        view.graphicsScene->removeItemGL(image);
        item.acquireImage(image);
        view.graphicsScene->addItemGL(&item);
        item.setBackgroundColor(canvas);
        item.setAutocropOn(false);
        item.setAngle(30);
        item.finishRotation();
        const QPointF corner = item.imageCorners[0];
        item.applyCropRect(QRect(int(corner.x()) - 60, int(corner.y()) - 30, 220, 160));
        return true;
    }

    ~Stage()
    {
        view.graphicsScene->removeItemGL(&item);
        view.makeCurrent();
        item.releaseImage();
        item.releaseGL();
    }

    QRectF cropScene() const { return QRectF(item.pos, QSizeF(item.size) * item.scale); }

    QRectF previewScene(const QRect &previewRect) const
    {
        const QPointF at = item.pos + item.scale * (QPointF(previewRect.topLeft()) - item.origin);
        return QRectF(at, QSizeF(previewRect.size()) * item.scale);
    }

    Spot spot(QPointF scenePos, const QRect &previewRect = QRect()) const
    {
        Spot s;
        const QPointF p = image->transform(true).inverted().map(scenePos);
        s.onPicture = p.x() >= 0 && p.x() < 400 && p.y() >= 0 && p.y() < 300;
        s.picture = s.onPicture ? quadrant(int(p.x()), int(p.y())) : 0;
        const QRectF crop = cropScene();
        s.inCrop = crop.contains(scenePos);
        const QRectF preview = previewScene(previewRect);
        s.inPreview = !previewRect.isNull() && preview.contains(scenePos);
        s.nearEdge = std::min({std::abs(p.x()), std::abs(p.x() - 400), std::abs(p.x() - 200), std::abs(p.y()),
                               std::abs(p.y() - 300), std::abs(p.y() - 150)}) < 3 ||
                     distanceToEdge(crop, scenePos) < 3 ||
                     (!previewRect.isNull() && distanceToEdge(preview, scenePos) < 3);
        return s;
    }

    GLTestView view;
    QObject owner; // the image item's parent; goes before the view and its scene
    ImageItemGL *image = nullptr;
    CropRotateItemGL item;
};

// Compares every sixth pixel of the frame with the model, away from edges; each kind of spot
// that kinds names must be seen at least once.
QString compareFrame(const QImage &frame, const Stage &stage, const std::function<QRgb(const Spot &)> &model,
                     const QRect &previewRect = QRect(), const std::function<int(const Spot &)> &kind = {},
                     int kinds = 0)
{
    QSet<int> seen;
    for (int y = 2; y < frame.height(); y += 6) {
        for (int x = 2; x < frame.width(); x += 6) {
            const Spot s = stage.spot(QPointF(x + 0.5, y + 0.5), previewRect);
            if (s.nearEdge)
                continue;
            const QRgb want = model(s);
            const QRgb got = frame.pixel(x, y);
            if (!near(got, want))
                return QStringLiteral("(%1, %2): %3 instead of %4")
                    .arg(x)
                    .arg(y)
                    .arg(got, 8, 16)
                    .arg(want, 8, 16);
            if (kind)
                seen.insert(kind(s));
        }
    }
    if (seen.size() < kinds)
        return QStringLiteral("only %1 of %2 kinds of spot seen").arg(seen.size()).arg(kinds);
    return QString();
}

QRgb masked(const Spot &s)
{
    if (s.inCrop)
        return s.onPicture ? s.picture : canvas.rgb();
    return s.onPicture ? mix(s.picture, 0.4, background.rgb()) : background.rgb();
}

int maskKind(const Spot &s)
{
    return int(s.inCrop) * 2 + int(s.onPicture);
}

} // namespace

class TestCropRotateItem : public QObject
{
    Q_OBJECT

    Stage *stage = nullptr;

private slots:
    void init();
    void cleanup();
    void theContextHasTwoStencilBits();
    void theCropIsFullTheOutsideDimmedTheCanvasRed();
    void withTheQuadHiddenThePictureIsUnmasked();
    void withoutOverlayModeNothingShowsOutside();
    void aMatchingPreviewStandsInForThePicture();
    void theLivePictureReturnsWhenThePreviewGoesStale_data();
    void theLivePictureReturnsWhenThePreviewGoesStale();
    void aNonConvexPathOverTheMaskComesOutIntact();
    void drawingLeavesTheStencilClearAndOff();
};

void TestCropRotateItem::init()
{
    stage = new Stage;
    if (!stage->start()) {
        delete stage;
        stage = nullptr;
        QSKIP("no OpenGL 2.1 context");
    }
}

void TestCropRotateItem::cleanup()
{
    delete stage;
    stage = nullptr;
}

void TestCropRotateItem::theContextHasTwoStencilBits()
{
    stage->view.makeCurrent();
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    QVERIFY2(bits >= 2, qPrintable(QString::number(bits)));
}

void TestCropRotateItem::theCropIsFullTheOutsideDimmedTheCanvasRed()
{
    QVERIFY(stage->item.isBackgroundVisible());
    const QString difference = compareFrame(stage->view.grabFrame(), *stage, masked, QRect(), maskKind, 4);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCropRotateItem::withTheQuadHiddenThePictureIsUnmasked()
{
    stage->item.cropQuad.setVisible(false);
    const QString difference = compareFrame(
        stage->view.grabFrame(), *stage,
        [](const Spot &s) { return s.onPicture ? s.picture : background.rgb(); }, QRect(), maskKind, 4);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCropRotateItem::withoutOverlayModeNothingShowsOutside()
{
    stage->item.setOverlayMode(false);
    const QString difference = compareFrame(
        stage->view.grabFrame(), *stage,
        [](const Spot &s) { return s.inCrop ? masked(s) : background.rgb(); }, QRect(), maskKind, 4);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCropRotateItem::aMatchingPreviewStandsInForThePicture()
{
    CropRotateItemGL &item = stage->item;
    const QRect rect = item.bounds & item.crop;
    QVERIFY(rect != item.crop); // part of the crop lies beyond the bounds
    item.setRotatedPreview(EditParams{rect, 30, canvas, 1.0},
                           FImage(makeBitmap(rect.width(), rect.height(), solidGreen)));
    QVERIFY(item.isPreviewCurrent());
    const QString difference = compareFrame(
        stage->view.grabFrame(), *stage,
        [](const Spot &s) {
            if (s.inCrop)
                return s.inPreview ? previewGreen : canvas.rgb();
            return masked(s);
        },
        rect, [](const Spot &s) { return int(s.inCrop) * 2 + int(s.inPreview); }, 3);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCropRotateItem::theLivePictureReturnsWhenThePreviewGoesStale_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("a new angle") << "angle";
    QTest::newRow("a new canvas colour") << "colour";
    QTest::newRow("a new image scale") << "scale";
    QTest::newRow("a crop grown past the preview's rectangle") << "crop";
}

void TestCropRotateItem::theLivePictureReturnsWhenThePreviewGoesStale()
{
    QFETCH(QString, change);
    CropRotateItemGL &item = stage->item;
    const QRect rect = item.bounds & item.crop;
    item.setRotatedPreview(EditParams{rect, 30, canvas, 1.0},
                           FImage(makeBitmap(rect.width(), rect.height(), solidGreen)));
    QVERIFY(item.isPreviewCurrent());
    QColor canvasNow = canvas;
    if (change == "angle") {
        item.setAngle(31);
    } else if (change == "colour") {
        canvasNow = QColor(0, 0, 255);
        item.setBackgroundColor(canvasNow);
    } else if (change == "scale") {
        item.imageScale = 1.05;
        item.image->transformDirty = true;
    } else {
        item.applyCropRect(item.crop.adjusted(0, 0, 12, 0));
    }
    QVERIFY(!item.isPreviewCurrent());
    const QRgb canvasRgb = canvasNow.rgb();
    const QString difference = compareFrame(
        stage->view.grabFrame(), *stage,
        [canvasRgb](const Spot &s) {
            if (s.inCrop)
                return s.onPicture ? s.picture : canvasRgb;
            return s.onPicture ? mix(s.picture, 0.4, background.rgb()) : background.rgb();
        },
        QRect(), maskKind, 4);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

void TestCropRotateItem::aNonConvexPathOverTheMaskComesOutIntact()
{
    // A U over the crop and the outside: the painter fills it through the stencil.
    const QRectF crop = stage->cropScene();
    QPainterPath u;
    const QPointF at = crop.topLeft() + QPointF(20, 20);
    u.moveTo(at);
    u.lineTo(at + QPointF(60, 0));
    u.lineTo(at + QPointF(60, 200));
    u.lineTo(at + QPointF(40, 200));
    u.lineTo(at + QPointF(40, 30));
    u.lineTo(at + QPointF(20, 30));
    u.lineTo(at + QPointF(20, 200));
    u.lineTo(at + QPointF(0, 200));
    u.closeSubpath();
    // Winding fill counts in the stencil's low bits, where the mask keeps its values.
    u.setFillRule(Qt::WindingFill);
    auto *shape = new QGraphicsPathItem(u);
    shape->setPen(Qt::NoPen);
    shape->setBrush(QColor(0, 0, 255));
    stage->view.graphicsScene->addItem(shape);
    const QRgb blue = qRgb(0, 0, 255);
    const QImage frame = stage->view.grabFrame();
    int inside = 0;
    for (int y = 0; y < frame.height(); y += 3) {
        for (int x = 0; x < frame.width(); x += 3) {
            const QPointF centre(x + 0.5, y + 0.5);
            const Spot s = stage->spot(centre);
            const bool inPath = u.contains(centre);
            const double edge = std::min(distanceToEdge(u.boundingRect(), centre), 100.0);
            if (s.nearEdge || (!inPath && edge < 2))
                continue;
            // Near the U's inner edges the path's own antialiasing decides.
            if (QPainterPath().united(u).intersects(QRectF(centre - QPointF(2, 2), QSizeF(4, 4))) && !inPath)
                continue;
            if (inPath && !u.contains(QRectF(centre - QPointF(2, 2), QSizeF(4, 4))))
                continue;
            const QRgb want = inPath ? blue : masked(s);
            QVERIFY2(near(frame.pixel(x, y), want), qPrintable(QStringLiteral("(%1, %2): %3 instead of %4")
                                                                   .arg(x)
                                                                   .arg(y)
                                                                   .arg(frame.pixel(x, y), 8, 16)
                                                                   .arg(want, 8, 16)));
            inside += inPath;
        }
    }
    QVERIFY(inside > 100);
    delete shape;
}

void TestCropRotateItem::drawingLeavesTheStencilClearAndOff()
{
    GLTestView &view = stage->view;
    view.grabFrame();
    view.makeCurrent();
    const QSize size = view.glWidget->size();
    QMatrix4x4 projection;
    projection.ortho(0, size.width(), size.height(), 0, -1, 1);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
    for (bool withPreview : {false, true}) {
        if (withPreview) {
            const QRect rect = stage->item.bounds & stage->item.crop;
            stage->item.setRotatedPreview(EditParams{rect, 30, canvas, 1.0},
                                          FImage(makeBitmap(rect.width(), rect.height(), solidGreen)));
            QVERIFY(stage->item.isPreviewCurrent());
            view.makeCurrent();
        }
        stage->item.draw(projection);
        QVERIFY(!glIsEnabled(GL_STENCIL_TEST));
        QVector<GLubyte> stencil(size.width() * size.height(), 0xff);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.width(), size.height(), GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, stencil.data());
        QCOMPARE(stencil.count(0), stencil.size());
    }
}

QTEST_MAIN(TestCropRotateItem)
#include "tst_croprotateitem.moc"

// The picture item's resampled first picture on a real GL viewport: it reads back like the
// full-resolution texture at the same scale and places (made ahead on the thread pool or in the
// draw), nothing shows before the picture, textures are filled only when drawn and once after
// that frame (a small picture's at its first draw when the window asks), a prepared neighbour shows
// without an upload, and nothing stays scheduled afterwards.
#include "gl/ImageItemGL.h"
#include "tests/gl/GLTestView.h"

#include <FreeImage.h>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>

namespace {

// Smooth enough that resampling alone moves no channel by more than a level or two.
QRgb gradient(int x, int y)
{
    return qRgb(x * 255 / 6000, y * 255 / 4000, (x + y) * 255 / 10000);
}

// The largest channel difference of two frames over the area both show.
int largestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < qMin(a.height(), b.height()); ++y) {
        for (int x = 0; x < qMin(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max(
                {largest, qAbs(qRed(p) - qRed(q)), qAbs(qGreen(p) - qGreen(q)), qAbs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

class TestImageFit : public QObject
{
    Q_OBJECT

    std::unique_ptr<GLTestView> view;
    FImage photo;

    // knownScale: the scale the item has when the image comes (the window's fit, which lets the
    // copy be made on the thread pool before the first draw), -1 for none.
    std::unique_ptr<ImageItemGL> newItem(bool fitFirst, qreal scale, qreal knownScale = -1)
    {
        view->makeCurrent();
        auto item = std::make_unique<ImageItemGL>();
        item->thumbRequests = nullptr;
        item->fitFirst = fitFirst;
        view->graphicsScene->addItemGL(item.get());
        if (knownScale > 0)
            item->setScale(knownScale);
        item->setImage(photo);
        item->setScale(scale);
        return item;
    }

private slots:
    void initTestCase()
    {
        view.reset(new GLTestView(QSize(800, 600)));
        if (!view->start())
            QSKIP("no OpenGL 2.1 context");
        photo = FImage(makeBitmap(6000, 4000, gradient));
    }

    void cleanupTestCase() { view.reset(); }

    void firstFrameMatchesTheFullTexture_data()
    {
        QTest::addColumn<qreal>("scale");
        QTest::addColumn<qreal>("knownScale");
        QTest::newRow("fitted to the width") << 800.0 / 6000.0 << -1.0;
        QTest::newRow("a tenth") << 0.1 << -1.0;
        QTest::newRow("made ahead for the scale it is drawn at") << 0.1 << 0.1;
        QTest::newRow("made ahead for a scale that changed before the draw") << 800.0 / 6000.0 << 0.1;
    }
    void firstFrameMatchesTheFullTexture()
    {
        QFETCH(qreal, scale);
        QFETCH(qreal, knownScale);
        QImage full;
        {
            const auto reference = newItem(false, scale);
            full = view->grabFrame();
            view->graphicsScene->removeItemGL(reference.get());
        }
        const auto item = newItem(true, scale, knownScale);
        const QImage first = view->grabFrame();
        QVERIFY(item->fittedImageTexture().id);
        QCOMPARE(item->fittedImageTexture().size, QSize(qRound(6000 * scale), qRound(4000 * scale)));
        QTRY_VERIFY(!item->hasPendingUpload());
        const QImage last = view->grabFrame();
        QVERIFY2(largestDifference(first, full) <= 2, "the first frame differs from the full texture's");
        QVERIFY2(largestDifference(first, last) <= 2, "the first frame differs from the settled one");
        view->graphicsScene->removeItemGL(item.get());
    }

    void texturesAreFilledOnlyWhenDrawnAndOnceAfterIt()
    {
        const auto item = newItem(true, 0.1);
        QCOMPARE(item->uploadCount(), 0);
        QVERIFY(item->hasPendingUpload());
        view->grabFrame();
        QCOMPARE(item->uploadCount(), 1);
        QTRY_VERIFY(!item->hasPendingUpload());
        QCOMPARE(item->uploadCount(), 2);
        QVERIFY(item->imageTexture().id);
        // Idle: more frames fill nothing and nothing is left to run.
        view->grabFrame();
        QTest::qWait(50);
        QCOMPARE(item->uploadCount(), 2);
        view->graphicsScene->removeItemGL(item.get());
    }

    void aPreparedNeighbourShowsWithoutAnUpload()
    {
        const auto item = newItem(true, 0.1);
        item->scaleForSize = [](QSize) { return 0.1; };
        view->grabFrame();
        QTRY_VERIFY(!item->hasPendingUpload());
        const FImage next(makeBitmap(5000, 3000, gradient));
        item->prepareNeighbour(next);
        QTRY_VERIFY(item->neighbourTexture().id);
        const int before = item->uploadCount();
        item->setImage(next);
        view->grabFrame();
        QCOMPARE(item->uploadCount(), before);
        QCOMPARE(item->fittedImageTexture().size, QSize(500, 300));
        QVERIFY(!item->neighbourTexture().id);
        // The full texture still follows, and then nothing is left to run.
        QTRY_VERIFY(!item->hasPendingUpload());
        QCOMPARE(item->uploadCount(), before + 1);
        QTest::qWait(50);
        QCOMPARE(item->uploadCount(), before + 1);
        view->graphicsScene->removeItemGL(item.get());
    }

    // Before its picture comes the item draws nothing visible, its driver warm-up included; the
    // picture then shows as it would have.
    void nothingShowsBeforeThePicture()
    {
        view->makeCurrent();
        const QImage empty = view->grabFrame();
        ImageItemGL item;
        item.thumbRequests = nullptr;
        item.fitFirst = true;
        item.setSize(QSize(6000, 4000));
        item.setScale(0.1);
        view->graphicsScene->addItemGL(&item);
        QCOMPARE(view->grabFrame(), empty);
        QCOMPARE(view->grabFrame(), empty);
        item.setImage(photo);
        const QImage first = view->grabFrame();
        QCOMPARE(item.fittedImageTexture().size, QSize(600, 400));
        QVERIFY(first != empty);
        view->graphicsScene->removeItemGL(&item);
    }

    void smallImagesUploadAtOnce()
    {
        view->makeCurrent();
        ImageItemGL item;
        item.thumbRequests = nullptr;
        item.fitFirst = true;
        view->graphicsScene->addItemGL(&item);
        item.setImage(FImage(makeBitmap(300, 200, gradient)));
        QCOMPARE(item.uploadCount(), 1);
        QVERIFY(!item.hasPendingUpload());
        view->graphicsScene->removeItemGL(&item);
    }

    // Asked by the window before its first frame, whose picture it puts on the screen from its
    // pixels, a small picture's texture waits for its first draw, which then shows it as at once.
    void aSmallImageCanWaitForItsFirstDraw()
    {
        view->makeCurrent();
        const FImage small(makeBitmap(300, 200, gradient));
        QImage reference;
        QPoint referenceAt;
        {
            ImageItemGL item;
            item.thumbRequests = nullptr;
            item.fitFirst = true;
            view->graphicsScene->addItemGL(&item);
            item.setImage(small);
            reference = view->grabFrame();
            QCOMPARE(item.exactPixels(&referenceAt).bitmap(), small.bitmap());
            view->graphicsScene->removeItemGL(&item);
        }
        ImageItemGL item;
        item.thumbRequests = nullptr;
        item.fitFirst = true;
        item.uploadAtFirstDraw = true;
        view->graphicsScene->addItemGL(&item);
        item.setImage(small);
        QCOMPARE(item.uploadCount(), 0);
        QVERIFY(item.hasPendingUpload());
        QPoint at;
        QCOMPARE(item.exactPixels(&at).bitmap(), small.bitmap());
        QCOMPARE(at, referenceAt);
        QCOMPARE(view->grabFrame(), reference);
        QCOMPARE(item.uploadCount(), 1);
        QVERIFY(!item.hasPendingUpload());
        QCOMPARE(item.exactPixels(&at).bitmap(), small.bitmap());
        // The next picture, the same way; none is left waiting once the item is cleared.
        item.setImage(FImage(makeBitmap(200, 100, gradient)));
        QCOMPARE(item.uploadCount(), 1);
        item.clear();
        QVERIFY(!item.hasPendingUpload());
        view->graphicsScene->removeItemGL(&item);
    }
};

QTEST_MAIN(TestImageFit)
#include "tst_imagefit.moc"

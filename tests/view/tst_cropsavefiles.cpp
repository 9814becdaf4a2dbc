// What saving an edit writes, on files made here: the format a target gets, the pages of TIFF,
// ICO and GIF targets, when the lossless way is taken (the source's DCT blocks unchanged) and
// its fallback, the zoom of preserve size, the reuse of a finished turn, a busy pool, and an
// animated GIF rebuilt from the player's frames or from the file.
#include "app/SavingQueue.h"
#include "db/DbManager2.h"
#include "movie/SimpleMovie.h"
#include "tests/support/CropModeStage.h"
#include "tests/support/JpegCoefficients.h"
#include "tests/support/TestSupport.h"
#include "view/WindowMovie.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest/QtTest>
#include <turbojpeg.h>

#include <cstring>
#include <vector>

namespace {

using namespace CropModeStage;

// A window in edit mode whose saves are told apart by their failures.
struct FileStage : Stage
{
    bool start(const QString &path)
    {
        if (!open(path))
            return false;
        failures = std::make_unique<QSignalSpy>(helper.get(), &CropHelper::saveFailed);
        helper->activate(true);
        return helper->isRunning();
    }
    SavingQueue *queue() const
    {
        return qobject_cast<SavingQueue *>(action("saveAction")->data().value<QObject *>());
    }
    bool saved() const
    {
        return QTest::qWaitFor([this] { return queue()->paths().isEmpty(); }, Patience);
    }
    // A quarter turn, waited for with its snap.
    bool turn()
    {
        const double before = helper->item()->angle();
        const int calls = exif.count();
        helper->rotate90(false);
        const bool turned = QTest::qWaitFor(
            [&] {
                const double a = helper->item()->angle();
                return a != before && (a == 0 || a == 90 || a == 180 || a == 270);
            },
            Patience);
        settle(calls);
        return turned;
    }
    // Waits for the fix-up of the last crop change, so the crop is on the block grid.
    void settle(int callsBefore)
    {
        (void)QTest::qWaitFor([&] { return exif.count() > callsBefore; }, 3000);
        QTest::qWait(200);
    }
    // Saves the current edit to target and waits for it.
    bool save(const QString &target)
    {
        helper->saveToFilepath(QDir::toNativeSeparators(target));
        return saved() && failures->isEmpty();
    }

    std::unique_ptr<QSignalSpy> failures;
};

struct Picture
{
    FREE_IMAGE_FORMAT format = FIF_UNKNOWN;
    int pages = 0;
    QSize size;
};

Picture pictureOf(const QString &path)
{
    Picture p;
    const QByteArray name = QFile::encodeName(path);
    p.format = FreeImage_GetFileType(name.constData(), 0);
    if (p.format == FIF_UNKNOWN)
        return p;
    if (p.format == FIF_TIFF || p.format == FIF_ICO || p.format == FIF_GIF) {
        FIMULTIBITMAP *multi = FreeImage_OpenMultiBitmap(p.format, name.constData(), FALSE, TRUE, TRUE, 0);
        p.pages = multi ? FreeImage_GetPageCount(multi) : 0;
        if (multi)
            FreeImage_CloseMultiBitmap(multi, 0);
    } else {
        p.pages = 1;
    }
    FIBITMAP *dib = FreeImage_Load(p.format, name.constData(), 0);
    if (dib)
        p.size = QSize(int(FreeImage_GetWidth(dib)), int(FreeImage_GetHeight(dib)));
    FreeImage_Unload(dib);
    return p;
}

using Blocks = JpegCoefficients::Plane;

// The luma plane of the file's coefficients; empty when it cannot be read.
Blocks lumaBlocks(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Blocks();
    const JpegCoefficients::Planes planes = JpegCoefficients::read(file.readAll());
    return planes.empty() ? Blocks() : planes.front();
}

// Whether every luma block of the saved file is the source's block under it, at angle 0 with
// the crop at (left, top) or turned by 180 degrees (blocks mirrored, odd frequencies negated).
bool sameBlocks(const Blocks &source, const Blocks &saved, QPoint origin, bool halfTurn)
{
    if (saved.c.empty() || source.c.empty())
        return false;
    for (int by = 0; by < saved.bh; ++by)
        for (int bx = 0; bx < saved.bw; ++bx) {
            const int sx = halfTurn ? source.bw - 1 - (origin.x() / 8 + bx) : origin.x() / 8 + bx;
            const int sy = halfTurn ? source.bh - 1 - (origin.y() / 8 + by) : origin.y() / 8 + by;
            const short *got = saved.block(bx, by);
            const short *want = source.block(sx, sy);
            for (int k = 0; k < 64; ++k) {
                const int sign = halfTurn && ((k % 8 + k / 8) & 1) ? -1 : 1;
                if (got[k] != sign * want[k])
                    return false;
            }
        }
    return true;
}

QRgb pixelAt(FIBITMAP *dib, int x, int yFromTop)
{
    RGBQUAD q{};
    FreeImage_GetPixelColor(dib, unsigned(x), FreeImage_GetHeight(dib) - 1 - unsigned(yFromTop), &q);
    return qRgb(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

int distance(QRgb a, QRgb b)
{
    return qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
}

// A GIF of frames, each one colour, with delays of 50 ms and more.
QString writeGif(const QString &path, const QVector<QRgb> &colours, QSize size)
{
    FIMULTIBITMAP *gif =
        FreeImage_OpenMultiBitmap(FIF_GIF, QFile::encodeName(path).constData(), TRUE, FALSE, TRUE, 0);
    if (!gif)
        return QString();
    for (int i = 0; i < colours.size(); ++i) {
        FIBITMAP *frame = FreeImage_Allocate(size.width(), size.height(), 24);
        const RGBQUAD c{BYTE(qBlue(colours[i])), BYTE(qGreen(colours[i])), BYTE(qRed(colours[i])), 0};
        FreeImage_FillBackground(frame, &c, 0);
        FIBITMAP *indexed = FreeImage_ColorQuantize(frame, FIQ_WUQUANT);
        TestSupport::setFrameTime(indexed, 50 + 10 * i);
        FreeImage_AppendPage(gif, indexed);
        FreeImage_Unload(indexed);
        FreeImage_Unload(frame);
    }
    FreeImage_CloseMultiBitmap(gif, 0);
    return path;
}

// The middle colour of every frame of a GIF, as Qt reads them.
QVector<QRgb> gifColours(const QString &path, QSize *size)
{
    QVector<QRgb> colours;
    QImageReader reader(path, "gif");
    for (QImage frame = reader.read(); !frame.isNull(); frame = reader.read()) {
        *size = frame.size();
        colours << (frame.pixel(frame.width() / 2, frame.height() / 2) & 0xffffff);
        if (colours.size() >= reader.imageCount())
            break;
    }
    return colours;
}

} // namespace

class TestCropSaveFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void targetFormats_data();
    void targetFormats();
    void aMultiPageSourceInItsOwnFormatIsRefused();
    void theLosslessWay_data();
    void theLosslessWay();
    void aRefusedLosslessSaveIsRedoneNormally();
    void a411FileTurnedLosslesslySavesAgain();
    void preserveSizeAtNoTurnSavesTheZoomedRegion();
    void savingTheSameEditAgainWarpsNothing();
    void aBusyPoolFinishesAQueuedPreviewAndFourSaves();
    void anAnimatedGif_data();
    void anAnimatedGif();

private:
    QString fresh(const QString &name, int flags = JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_420) const;
    // An inner crop in a started stage, settled on the block grid.
    void cropInside(FileStage &s, int margin = 64);

    QString dir;
};

// A folder of each test's own: a listing of the folder of the test before, where its saves
// wrote, cannot reach this test's window.
void TestCropSaveFiles::init()
{
    dir = TestSupport::makeTempDir(QStringLiteral("cropsavefiles/%1-%2")
                                       .arg(QString::fromUtf8(QTest::currentTestFunction()),
                                            QString::fromUtf8(QTest::currentDataTag())));
}

QString TestCropSaveFiles::fresh(const QString &name, int flags) const
{
    return writeJpeg(dir, name, flags, 640, 480);
}

void TestCropSaveFiles::cropInside(FileStage &s, int margin)
{
    const int calls = s.exif.count();
    const QRect b = s.helper->item()->bounds;
    // Square and at most 256 wide: an icon takes it.
    s.changeCrop(QRect(b.topLeft() + QPoint(margin, margin), QSize(128, 128)));
    s.settle(calls);
}

void TestCropSaveFiles::targetFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pngThere");
    QTest::addColumn<int>("format");
    QTest::newRow("PNG content named .jpg stays PNG") << "misnamed.jpg" << true << int(FIF_PNG);
    QTest::newRow("a new .png target from a JPEG is PNG") << "new.png" << false << int(FIF_PNG);
    QTest::newRow("a JPEG saved as .tif writes one page") << "one.tif" << false << int(FIF_TIFF);
    QTest::newRow("a JPEG saved as .ico writes one page") << "one.ico" << false << int(FIF_ICO);
    QTest::newRow("a JPEG saved as .gif writes one frame") << "one.gif" << false << int(FIF_GIF);
}

void TestCropSaveFiles::targetFormats()
{
    QFETCH(QString, name);
    QFETCH(bool, pngThere);
    QFETCH(int, format);
    const QString photo = fresh(QStringLiteral("formats.jpg"));
    const QString target = QDir(dir).filePath(name);
    QFile::remove(target);
    if (pngThere) {
        FIBITMAP *dib = TestSupport::makeGradient(32, 32, 24);
        QVERIFY(FreeImage_Save(FIF_PNG, dib, QFile::encodeName(target).constData(), 0));
        FreeImage_Unload(dib);
    }
    FileStage s;
    QVERIFY(s.start(photo));
    cropInside(s);
    QVERIFY(s.save(target));
    const Picture p = pictureOf(target);
    QCOMPARE(int(p.format), format);
    QCOMPARE(p.pages, 1);
    QCOMPARE(p.size, QSize(128, 128));
    QCOMPARE(s.exif.crops.load(), 0);
}

void TestCropSaveFiles::aMultiPageSourceInItsOwnFormatIsRefused()
{
    const QString source = QDir(dir).filePath(QStringLiteral("two.tif"));
    FIMULTIBITMAP *tif =
        FreeImage_OpenMultiBitmap(FIF_TIFF, QFile::encodeName(source).constData(), TRUE, FALSE, TRUE, 0);
    QVERIFY(tif);
    for (int i = 0; i < 2; ++i) {
        FIBITMAP *page = TestSupport::makeGradient(320, 240, 24);
        FreeImage_AppendPage(tif, page);
        FreeImage_Unload(page);
    }
    FreeImage_CloseMultiBitmap(tif, 0);
    const QString target = QDir(dir).filePath(QStringLiteral("two_edit.tif"));
    FileStage s;
    QVERIFY(s.start(source));
    cropInside(s, 16);
    QVERIFY(!s.save(target));
    QCOMPARE(s.failures->count(), 1);
    QVERIFY(!QFile::exists(target));
}

void TestCropSaveFiles::theLosslessWay_data()
{
    QTest::addColumn<int>("turns");
    QTest::addColumn<double>("imageScale");
    QTest::addColumn<bool>("canvas");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("lossless");
    QTest::newRow("upright at scale 1 without canvas to JPEG is cut losslessly")
        << 0 << 1.0 << false << "upright.jpg" << true;
    QTest::newRow("a half turn at scale 1 without canvas to JPEG is cut losslessly")
        << 2 << 1.0 << false << "half.jpg" << true;
    QTest::newRow("a visible canvas is saved normally") << 0 << 1.0 << true << "canvas.jpg" << false;
    QTest::newRow("a scale other than 1 is saved normally") << 0 << 4.0 / 3 << false << "scaled.jpg" << false;
    QTest::newRow("a PNG target is saved normally") << 0 << 1.0 << false << "upright.png" << false;
}

void TestCropSaveFiles::theLosslessWay()
{
    QFETCH(int, turns);
    QFETCH(double, imageScale);
    QFETCH(bool, canvas);
    QFETCH(QString, name);
    QFETCH(bool, lossless);
    const QString photo = fresh(QStringLiteral("blocks.jpg"));
    const Blocks source = lumaBlocks(photo);
    QVERIFY(!source.c.empty());
    FileStage s;
    QVERIFY(s.start(photo));
    CropRotateItemGL *item = s.helper->item();
    for (int i = 0; i < turns; ++i)
        QVERIFY(s.turn());
    const QRect b = item->bounds;
    const int calls = s.exif.count();
    if (canvas)
        s.changeCrop(QRect(b.topLeft() + QPoint(-16, 32), b.topLeft() + QPoint(199, 181)));
    else
        s.changeCrop(QRect(b.topLeft() + QPoint(64, 32), b.topLeft() + QPoint(263, 181)));
    s.settle(calls);
    // A crop change takes automatic crop's zoom again: the extra scale comes last.
    item->imageScale = imageScale;
    QCOMPARE(item->isBackgroundVisible(), canvas);
    const QRect crop = item->crop;
    const QString target = QDir(dir).filePath(name);
    QVERIFY(s.save(target));
    QCOMPARE(s.exif.crops.load(), lossless ? 1 : 0);
    if (!name.endsWith(QStringLiteral(".jpg")))
        return;
    const Blocks saved = lumaBlocks(target);
    QCOMPARE(sameBlocks(source, saved, crop.topLeft() - b.topLeft(), turns == 2), lossless);
}

void TestCropSaveFiles::aRefusedLosslessSaveIsRedoneNormally()
{
    const QString photo = fresh(QStringLiteral("refused.jpg"));
    FileStage s;
    QVERIFY(s.start(photo));
    cropInside(s);
    s.exif.refuseCrops = true;
    const QString target = QDir(dir).filePath(QStringLiteral("refused_edit.jpg"));
    QVERIFY(s.save(target));
    QCOMPARE(s.exif.crops.load(), 1);
    const Picture p = pictureOf(target);
    QCOMPARE(int(p.format), int(FIF_JPEG));
    QCOMPARE(p.size, QSize(128, 128));
}

void TestCropSaveFiles::a411FileTurnedLosslesslySavesAgain()
{
    const QString photo = fresh(QStringLiteral("sampled411.jpg"), JPEG_QUALITYSUPERB | JPEG_SUBSAMPLING_411);
    const QString turned = QDir(dir).filePath(QStringLiteral("sampled411_turned.jpg"));
    {
        FileStage s;
        QVERIFY(s.start(photo));
        QVERIFY(s.turn());
        QVERIFY(s.save(turned));
        QCOMPARE(s.exif.crops.load(), 1);
        QCOMPARE(pictureOf(turned).size, QSize(480, 640));
    }
    // The turned file's 1 x 4 sampling is beyond the lossless cut: the normal save writes it.
    FileStage s;
    QVERIFY(s.start(turned));
    cropInside(s);
    const QString again = QDir(dir).filePath(QStringLiteral("sampled411_again.jpg"));
    QVERIFY(s.save(again));
    const Picture p = pictureOf(again);
    QCOMPARE(int(p.format), int(FIF_JPEG));
    QCOMPARE(p.size, s.helper->item()->crop.size());
}

void TestCropSaveFiles::preserveSizeAtNoTurnSavesTheZoomedRegion()
{
    const QString photo = fresh(QStringLiteral("zoomed.jpg"));
    FIBITMAP *shown = FreeImage_Load(FIF_JPEG, QFile::encodeName(photo).constData(), 0);
    QVERIFY(shown);
    FileStage s;
    QVERIFY(s.start(photo));
    CropRotateItemGL *item = s.helper->item();
    s.changeCrop(QRect(0, 0, 320, 240));
    // The picture is drawn 4/3 as large about its centre (320, 240).
    item->imageScale = 4.0 / 3;
    const QString target = QDir(dir).filePath(QStringLiteral("zoomed.png"));
    QVERIFY(s.save(target));
    FIBITMAP *saved = FreeImage_Load(FIF_PNG, QFile::encodeName(target).constData(), 0);
    QVERIFY(saved);
    QCOMPARE(QSize(int(FreeImage_GetWidth(saved)), int(FreeImage_GetHeight(saved))), QSize(320, 240));
    // Output pixel (u, v) shows the picture at (80 + 0.75 u, 60 + 0.75 v).
    int worst = 0;
    for (int v = 8; v < 240; v += 37)
        for (int u = 8; u < 320; u += 41)
            worst = qMax(worst, distance(pixelAt(saved, u, v),
                                         pixelAt(shown, 80 + int(0.75 * u), 60 + int(0.75 * v))));
    FreeImage_Unload(saved);
    FreeImage_Unload(shown);
    QVERIFY2(worst <= 24, qPrintable(QString::number(worst)));
}

void TestCropSaveFiles::savingTheSameEditAgainWarpsNothing()
{
    const QString photo = fresh(QStringLiteral("reuse.jpg"));
    FileStage s;
    QVERIFY(s.start(photo));
    CropRotateItemGL *item = s.helper->item();
    item->setAngle(30);
    cropInside(s);
    const QString target = QDir(dir).filePath(QStringLiteral("reuse.png"));
    const int before = s.edit.warps;
    QVERIFY(s.save(target));
    const int once = s.edit.warps;
    QVERIFY(once > before);
    QVERIFY(s.save(target));
    QCOMPARE(s.edit.warps.load(), once);
    QCOMPARE(pictureOf(target).size, QSize(128, 128));
}

void TestCropSaveFiles::aBusyPoolFinishesAQueuedPreviewAndFourSaves()
{
    const QString photo = fresh(QStringLiteral("busy.jpg"));
    FileStage s;
    QVERIFY(s.start(photo));
    CropRotateItemGL *item = s.helper->item();
    item->setAngle(30);
    cropInside(s);
    QThreadPool *pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    QSignalSpy finished(s.queue(), &SavingQueue::taskFinished);
    s.helper->updateRotatedPreview();
    const QString target = QDir::toNativeSeparators(QDir(dir).filePath(QStringLiteral("busy.png")));
    for (int i = 0; i < 4; ++i) {
        s.changeCrop(item->crop.adjusted(0, 0, -4, -4));
        s.helper->saveToFilepath(target);
    }
    const bool done = s.saved();
    pool->setMaxThreadCount(threads);
    QVERIFY(done);
    QCOMPARE(finished.count(), 4);
    QVERIFY(s.failures->isEmpty());
    QCOMPARE(pictureOf(target).size, item->crop.size());
}

void TestCropSaveFiles::anAnimatedGif_data()
{
    QTest::addColumn<bool>("playing");
    QTest::newRow("rebuilt from the player's frames") << true;
    QTest::newRow("rebuilt from the file without them") << false;
}

void TestCropSaveFiles::anAnimatedGif()
{
    QFETCH(bool, playing);
    const QVector<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)};
    const QString source =
        writeGif(QDir(dir).filePath(QStringLiteral("anim%1.gif").arg(int(playing))), colours, QSize(120, 90));
    QVERIFY(!source.isEmpty());
    FileStage s;
    QVERIFY(s.start(source));
    if (playing) {
        s.view->findChild<WindowMovie *>()->player()->requestFrames(false);
        QTRY_VERIFY_WITH_TIMEOUT(s.view->movieFrames().size() == 3, Patience);
    } else {
        QVERIFY(s.view->movieFrames().empty());
    }
    const QRect b = s.helper->item()->bounds;
    s.changeCrop(QRect(b.topLeft() + QPoint(10, 20), b.topLeft() + QPoint(69, 59)));
    const QString target = QDir(dir).filePath(QStringLiteral("anim%1_edit.gif").arg(int(playing)));
    QVERIFY(s.save(target));
    QSize size;
    const QVector<QRgb> got = gifColours(target, &size);
    QCOMPARE(got.size(), colours.size());
    for (int i = 0; i < colours.size(); ++i)
        QVERIFY2(distance(got[i], colours[i]) <= 6, qPrintable(QString::number(got[i], 16)));
    QCOMPARE(size, QSize(60, 40));
    QCOMPARE(pictureOf(target).pages, 3);
}

QTEST_MAIN(TestCropSaveFiles)
#include "tst_cropsavefiles.moc"

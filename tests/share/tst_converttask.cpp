// Preparing a file for an upload: what goes on unchanged, what becomes a private copy (its format,
// size, orientation tag and pixels), the messages, the copy's name and folder, and cancelation.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/ImageFormats.h"
#include "bits/FIutils.h"
#include "loading/ImageProvider.h"
#include "share/ConvertTask.h"
#include "share/UploadFolder.h"
#include "tests/support/DecoderSeams.h"
#include "tests/support/ExifJpeg.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSharedPointer>
#include <QStandardPaths>
#include <QThreadPool>
#include <QtTest/QtTest>

#include <cmath>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow the decoders down

enum Outcome { Unchanged, Copy, Message };
// How the pixels of a copy relate to the source's gradient.
enum Pixels { Stored, Upright6, Quadrants, ToneMapped, WhiteLeftThird, GreyRamp };

enum Fixture {
    Jpeg2048x1536,
    Jpeg3000x2000,
    Jpeg6Little,
    Jpeg6Big,
    PngWide,
    Tiff24,
    Tiff32,
    Tiff16,
    GreyBmp,
    Hdr,
    FourColourGif,
    SmallGif,
    WebP,
    Jp2Alpha,
    NoFile,
    TruncatedJpeg,
    HtmlName,
};

const QStringList Services = {"image/jpeg", "image/png", "image/gif", "image/bmp"};
const QSize Limit(2048, 2048);
const QRgb Four[4] = {qRgb(200, 30, 40), qRgb(20, 180, 60), qRgb(30, 40, 210), qRgb(240, 230, 20)};

FIBITMAP *convert(FIBITMAP *dib, FREE_IMAGE_TYPE type)
{
    FIBITMAP *converted = FreeImage_ConvertToType(dib, type, TRUE);
    FreeImage_Unload(dib);
    return converted;
}

// Four colour blocks (top left, top right, bottom left, bottom right) in an 8-bit palette.
FIBITMAP *quadrants(int width, int height)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 8);
    RGBQUAD *palette = FreeImage_GetPalette(dib);
    for (int i = 0; i < 4; ++i)
        palette[i] = RGBQUAD{BYTE(qBlue(Four[i])), BYTE(qGreen(Four[i])), BYTE(qRed(Four[i])), 0};
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        const int top = y >= height / 2 ? 0 : 2; // scan line 0 is the bottom row
        for (int x = 0; x < width; ++x)
            row[x] = BYTE(top + (x >= width / 2 ? 1 : 0));
    }
    return dib;
}

// An 8-bit grey ramp from black on the left to white on the right.
FIBITMAP *greyRamp(int width, int height)
{
    FIBITMAP *dib = FreeImage_Allocate(width, height, 8);
    RGBQUAD *palette = FreeImage_GetPalette(dib);
    for (int i = 0; i < 256; ++i)
        palette[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width; ++x)
            row[x] = BYTE(x * 255 / (width - 1));
    }
    return dib;
}

// The gradient with its left third fully transparent.
FIBITMAP *clearLeftThird(int width, int height)
{
    FIBITMAP *dib = TestSupport::makeGradient(width, height, 32);
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width / 3; ++x)
            row[x * 4 + FI_RGBA_ALPHA] = 0;
    }
    return dib;
}

bool save(FIBITMAP *dib, const QString &path, int flags = 0)
{
    const bool saved = dib && TestSupport::saveBitmap(dib, path, flags);
    FreeImage_Unload(dib);
    return saved;
}

// Writes the fixture into folder: its path ("" for NoFile), or a null string when it failed.
QString writeFixture(Fixture fixture, const QString &folder, QSize *size)
{
    auto gradient = [size](int width, int height, int bpp = 24) {
        *size = QSize(width, height);
        return TestSupport::makeGradient(width, height, bpp);
    };
    const QString base = folder + QLatin1Char('/');
    QString path;
    bool written = false;
    switch (fixture) {
    case Jpeg2048x1536:
        path = base + "upright.jpg";
        written = ExifJpeg::write(path, gradient(2048, 1536), 1, JPEG_QUALITYGOOD);
        break;
    case Jpeg3000x2000:
        path = base + "large.jpg";
        written = ExifJpeg::write(path, gradient(3000, 2000), -1, JPEG_QUALITYGOOD);
        break;
    case Jpeg6Little:
        path = base + "turned-ii.jpg";
        written = ExifJpeg::write(path, gradient(400, 300), 6, JPEG_QUALITYGOOD);
        break;
    case Jpeg6Big:
        path = base + "turned-mm.jpg";
        written = ExifJpeg::write(path, gradient(400, 300), 6, JPEG_QUALITYGOOD, true);
        break;
    case PngWide:
        path = base + "wide.png";
        written = save(gradient(2500, 300), path);
        break;
    case Tiff24:
        path = base + "rgb.tif";
        written = save(gradient(320, 200), path);
        break;
    case Tiff32:
        path = base + "rgba.tif";
        written = save(gradient(320, 200, 32), path);
        break;
    case Tiff16:
        path = base + "rgb16.tif";
        written = save(convert(gradient(320, 200), FIT_RGB16), path);
        break;
    case GreyBmp:
        path = base + "grey.bmp";
        *size = QSize(3000, 1000);
        written = save(greyRamp(3000, 1000), path);
        break;
    case Hdr:
        path = base + "light.hdr";
        written = save(convert(gradient(320, 200), FIT_RGBF), path);
        break;
    case FourColourGif:
        path = base + "four.gif";
        *size = QSize(3000, 600);
        written = save(quadrants(3000, 600), path);
        break;
    case SmallGif:
        path = base + "small.gif";
        *size = QSize(64, 48);
        written = save(quadrants(64, 48), path);
        break;
    case WebP:
        path = base + "photo.webp";
        written = save(gradient(320, 200), path, WEBP_LOSSLESS);
        break;
    case Jp2Alpha:
        path = base + "clear.jp2";
        *size = QSize(300, 200);
        written = save(clearLeftThird(300, 200), path, 1); // rate 1:1, so the alpha stays exact
        break;
    case NoFile:
        return QString(""); // empty, not null
    case TruncatedJpeg: {
        path = base + "cut.jpg";
        written = ExifJpeg::write(path, gradient(3000, 2000), -1, JPEG_QUALITYGOOD);
        QFile file(path);
        written = written && file.resize(file.size() / 2);
        break;
    }
    case HtmlName:
        path = base + "<b>bold.png";
        written = QFile(path).open(QIODevice::WriteOnly); // no picture inside
        break;
    }
    return written ? path : QString();
}

// The source gradient's red and green at a point of the displayed picture (top-down rows).
QRgb gradientAt(double x, double row, const QSize &source)
{
    const int w = source.width();
    const int h = source.height();
    const int red = int(std::lround(x * 255.0 / (w - 1)));
    const int green = int(std::lround((h - 1 - row) * 255.0 / (h - 1)));
    return qRgb(qBound(0, red, 255), qBound(0, green, 255), 0);
}

// The expected colour of the copy at (u, v), a copy of size out made from source.
QRgb expected(Pixels pixels, double u, double v, const QSize &out, const QSize &source)
{
    switch (pixels) {
    case Stored:
        return gradientAt((u + 0.5) * source.width() / out.width() - 0.5,
                          (v + 0.5) * source.height() / out.height() - 0.5, source);
    case Upright6:
        // Turned clockwise: the copy's column u shows the stored row h - 1 - u.
        return gradientAt(v, source.height() - 1 - u, source);
    case Quadrants:
        return Four[(v < out.height() / 2 ? 0 : 2) + (u >= out.width() / 2 ? 1 : 0)];
    case ToneMapped: {
        const QRgb linear = expected(Stored, u, v, out, source);
        auto map = [](int c) { return int(std::lround(255.0 * std::pow(c / 255.0, 1.0 / 2.2))); };
        return qRgb(map(qRed(linear)), map(qGreen(linear)), 0);
    }
    case WhiteLeftThird:
        return u < out.width() / 3 ? qRgb(255, 255, 255) : expected(Stored, u, v, out, source);
    case GreyRamp: {
        const int grey = qRed(expected(Stored, u, v, out, source));
        return qRgb(grey, grey, grey);
    }
    }
    return 0;
}

int magicFormat(const QByteArray &head)
{
    if (head.startsWith("\xff\xd8\xff"))
        return FIF_JPEG;
    if (head.startsWith("\x89PNG"))
        return FIF_PNG;
    if (head.startsWith("BM"))
        return FIF_BMP;
    if (head.startsWith("GIF8"))
        return FIF_GIF;
    return FIF_UNKNOWN;
}

int sourceFormat(const QString &path)
{
    return FI::fileFormat(path);
}

QString copyPrefix(const QString &source)
{
    return Upload::tempFolder() + QStringLiteral("/converted_%1.").arg(qHash(source));
}

quint16 checksum(const FImage &image)
{
    FIBITMAP *dib = image.bitmap();
    return qChecksum(reinterpret_cast<const char *>(FreeImage_GetBits(dib)),
                     uint(FreeImage_GetPitch(dib) * FreeImage_GetHeight(dib)));
}

// What a task delivered, and whether it came inside start().
struct Answers
{
    QStringList paths;
    QStringList errors;
    bool insideStart = false;
    int count() const { return paths.size() + errors.size(); }
};

// The image model's current image when it is of path, as the upload controller hands it in.
FImage shownBy(const QString &path)
{
    const ImageProvider::CurrentImage current = ImageProvider::instance()->currentImage();
    return current.path == path ? current.image : FImage();
}

QSharedPointer<ConvertTask> makeTask(const QString &path, const QStringList &mimes, const QSize &limit,
                                     Answers *answers)
{
    return QSharedPointer<ConvertTask>(new ConvertTask(
                                           path, mimes, limit,
                                           [answers](const QString &p) { answers->paths << p; },
                                           [answers](const QString &e) { answers->errors << e; }, shownBy),
                                       &QObject::deleteLater);
}

// The pids of the decoder processes that hold path open now.
QList<qint64> holders(const QString &path)
{
    QList<qint64> found;
    const QString target = QFileInfo(path).canonicalFilePath();
    for (qint64 pid : DecoderPool::instance().processIds()) {
        const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
        for (const QFileInfo &fd :
             fds.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            if (fd.symLinkTarget() == target)
                found << pid;
        }
    }
    return found;
}

} // namespace

class TestConvertTask : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Runs first: it needs the first call of the process.
    void oldFilesGoOnFirstUse();
    void outcomes_data();
    void outcomes();
    void sameSourceSameCopyReplacingALink();
    void cancelDuringTheDecodeIsSilent_data();
    void cancelDuringTheDecodeIsSilent();
    void destroyedWhileRunningGetsNothing();

private:
    void showInViewer(const QString &path);
    // Makes the hanging file hold a large PNG or a 6000 x 4000 JPEG; a decoder asked for it
    // sleeps until it is killed.
    void hangWith(bool jpeg);

    QString m_dir;
    QString m_hang;
    QString m_oldFile;
    QString m_newFile;
};

void TestConvertTask::initTestCase()
{
    m_dir = TestSupport::makeTempDir(QStringLiteral("convert"));
    m_hang = m_dir + QStringLiteral("/hang");
    QVERIFY(QFile(m_hang).open(QIODevice::WriteOnly));
    TestSupport::DecoderSeams seams;
    seams.sleepOn = m_hang;
    seams.timeLimitSeconds = 600; // only a cancel ends a decode of the hanging file
    seams.apply();

    // Left by earlier runs, before this process first asks for the folder.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/upload";
    m_oldFile = TestSupport::writeFile(folder + "/converted_1.jpg", "old");
    m_newFile = TestSupport::writeFile(folder + "/converted_2.jpg", "recent");
    QVERIFY(!m_oldFile.isEmpty() && !m_newFile.isEmpty());
    QFile old(m_oldFile);
    QVERIFY(old.open(QIODevice::ReadWrite));
    QVERIFY(old.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
    old.close();
    QFile recent(m_newFile);
    QVERIFY(recent.open(QIODevice::ReadWrite));
    QVERIFY(
        recent.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
}

void TestConvertTask::oldFilesGoOnFirstUse()
{
    const QString folder = Upload::tempFolder();
    QCOMPARE(folder, QFileInfo(m_oldFile).absolutePath());
    QVERIFY(!QFile::exists(m_oldFile));
    QVERIFY(QFile::exists(m_newFile));
    QCOMPARE(QFileInfo(folder).permissions(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    QVERIFY(QFile::remove(m_newFile));
}

void TestConvertTask::outcomes_data()
{
    QTest::addColumn<int>("fixture");
    QTest::addColumn<QStringList>("mimes");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("message"); // %1: the escaped source path
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("orientation"); // 0: no tag
    QTest::addColumn<int>("pixels");

    const QStringList noPng = {"image/jpeg", "image/gif", "image/bmp"};
    const QStringList noBmp = {"image/jpeg", "image/png", "image/gif"};
    auto row = [](const char *name, Fixture fixture, const QStringList &mimes, bool shown, Outcome outcome,
                  int format, QSize size, int orientation, Pixels pixels,
                  const QString &message = QString()) {
        QTest::newRow(name) << int(fixture) << mimes << shown << int(outcome) << message << format << size
                            << orientation << int(pixels);
    };
    row("an upright JPEG within the limit goes on unchanged inside start()", Jpeg2048x1536, Services, false,
        Unchanged, FIF_JPEG, QSize(2048, 1536), 1, Stored);
    row("a JPEG above the limit becomes a fitted JPEG", Jpeg3000x2000, Services, false, Copy, FIF_JPEG,
        QSize(2048, 1365), 0, Stored);
    row("the shown JPEG turned by an II block is saved upright with orientation 1", Jpeg6Little, Services,
        true, Copy, FIF_JPEG, QSize(300, 400), 1, Upright6);
    row("the shown JPEG turned by an MM block is saved upright with orientation 1", Jpeg6Big, Services, true,
        Copy, FIF_JPEG, QSize(300, 400), 1, Upright6);
    row("a turned JPEG not shown keeps its stored pixels and orientation 6", Jpeg6Little, Services, false,
        Copy, FIF_JPEG, QSize(400, 300), 6, Stored);
    row("the shown PNG without EXIF is fitted with no orientation tag", PngWide, Services, true, Copy,
        FIF_PNG, QSize(2048, 245), 0, Stored);
    row("a 24-bit TIFF becomes a JPEG", Tiff24, Services, false, Copy, FIF_JPEG, QSize(320, 200), 0, Stored);
    row("a 32-bit TIFF becomes a PNG", Tiff32, Services, false, Copy, FIF_PNG, QSize(320, 200), 0, Stored);
    row("a 16-bit TIFF becomes a JPEG of standard type", Tiff16, Services, false, Copy, FIF_JPEG,
        QSize(320, 200), 0, Stored);
    row("a BMP that must shrink stays BMP with RLE when BMP is taken", GreyBmp, Services, false, Copy,
        FIF_BMP, QSize(2048, 682), 0, GreyRamp);
    row("a BMP that must shrink becomes a PNG when BMP is not taken", GreyBmp, noBmp, false, Copy, FIF_PNG,
        QSize(2048, 682), 0, GreyRamp);
    row("a Radiance HDR file is tone mapped into a JPEG", Hdr, Services, false, Copy, FIF_JPEG,
        QSize(320, 200), 0, ToneMapped);
    row("a four-colour GIF above the limit becomes a PNG with the same colours", FourColourGif, Services,
        false, Copy, FIF_PNG, QSize(2048, 409), 0, Quadrants);
    row("a GIF within the limit goes on unchanged inside start()", SmallGif, Services, false, Unchanged,
        FIF_GIF, QSize(64, 48), 0, Quadrants);
    row("a WebP file becomes a JPEG", WebP, Services, false, Copy, FIF_JPEG, QSize(320, 200), 0, Stored);
    row("a JP2 with alpha becomes a PNG", Jp2Alpha, Services, false, Copy, FIF_PNG, QSize(300, 200), 0,
        Stored);
    row("a JP2 with alpha for a service without PNG becomes a JPEG on white", Jp2Alpha, noPng, false, Copy,
        FIF_JPEG, QSize(300, 200), 0, WhiteLeftThird);
    row("an empty path with nothing shown cannot be opened", NoFile, Services, false, Message, 0, QSize(), 0,
        Stored, "Failed to open %1 for upload");
    row("a truncated JPEG above the limit cannot be loaded", TruncatedJpeg, Services, false, Message, 0,
        QSize(), 0, Stored, "Failed to load %1 for resize");
    row("a name with markup shows escaped in the message", HtmlName, Services, false, Message, 0, QSize(), 0,
        Stored, "Failed to open %1 for upload");
}

void TestConvertTask::outcomes()
{
    QFETCH(int, fixture);
    QFETCH(QStringList, mimes);
    QFETCH(bool, shown);
    QFETCH(int, outcome);
    QFETCH(QString, message);
    QFETCH(int, format);
    QFETCH(QSize, size);
    QFETCH(int, orientation);
    QFETCH(int, pixels);

    if (fixture == WebP && !FreeImage_FIFSupportsWriting(FIF_WEBP))
        QSKIP("this FreeImage writes no WebP");
    const QString folder = TestSupport::makeTempDir();
    QSize sourceSize;
    const QString path = writeFixture(Fixture(fixture), folder, &sourceSize);
    QVERIFY2(!path.isNull(), "the fixture could not be written");
    TestSupport::LogCapture log;

    quint16 shownSum = 0;
    FImage shownImage;
    if (shown) {
        showInViewer(path);
        shownImage = ImageProvider::instance()->currentImage().image;
        QVERIFY(!shownImage.isNull());
        shownSum = checksum(shownImage);
    }

    Answers answers;
    QSharedPointer<ConvertTask> task = makeTask(path, mimes, Limit, &answers);
    task->start();
    const bool insideStart = answers.count() > 0;
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, Patience);
    QTest::qWait(50);
    QCOMPARE(answers.count(), 1);

    if (outcome == Message) {
        QCOMPARE(answers.errors, QStringList{message.arg(path.toHtmlEscaped())});
        return;
    }
    QVERIFY2(answers.errors.isEmpty(), qPrintable(answers.errors.join('\n')));
    QString out = answers.paths.first();
    if (outcome == Unchanged) {
        QVERIFY(insideStart);
        QCOMPARE(out, path);
        QVERIFY(QDir(Upload::tempFolder())
                    .entryList({QFileInfo(copyPrefix(path)).fileName() + "*"}, QDir::Files)
                    .isEmpty());
    } else {
        QVERIFY(!insideStart);
        QCOMPARE(out, copyPrefix(path) + FI::formatExtensionList(format).first());
    }
    // The size hint shows only in the decode's debug line.
    const int hinted = log.count(QStringLiteral("with the size hint 2048"));
    QCOMPARE(hinted,
             format == FIF_JPEG && sourceFormat(path) == FIF_JPEG && outcome == Copy && !shown ? 1 : 0);

    const QByteArray content = TestSupport::readFile(out);
    QCOMPARE(magicFormat(content.left(8)), format);
    if (format == FIF_BMP) {
        QVERIFY(content.size() > 34);
        QCOMPARE(qFromLittleEndian<quint32>(content.constData() + 30), 1u); // BI_RLE8
    }
    {
        FImage header(FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), out, nullptr, FIF_LOAD_NOPIXELS));
        QVERIFY(!header.isNull());
        QCOMPARE(FI::exifOrientation(header.bitmap()), orientation);
    }

    const QImage picture(out);
    QCOMPARE(picture.size(), size);
    const int tolerance = pixels == Quadrants ? 0 : 12;
    const QPointF points[3] = {{0.1, 0.1}, {0.9, 0.2}, {0.3, 0.9}};
    for (const QPointF &point : points) {
        const int u = int(point.x() * (size.width() - 1));
        const int v = int(point.y() * (size.height() - 1));
        const QRgb want = expected(Pixels(pixels), u, v, size, sourceSize);
        const QRgb got = picture.pixel(u, v);
        // Blue wraps around in the gradient and does not survive a resize: red and green tell the
        // order of rows and channels.
        const bool same = pixels == Quadrants ? (got & 0xffffff) == (want & 0xffffff)
                                              : qAbs(qRed(got) - qRed(want)) <= tolerance &&
                                                    qAbs(qGreen(got) - qGreen(want)) <= tolerance;
        QVERIFY2(same, qPrintable(QStringLiteral("at %1, %2: %3, expected %4")
                                      .arg(u)
                                      .arg(v)
                                      .arg(TestSupport::describe(got), TestSupport::describe(want))));
    }
    if (shown)
        QCOMPARE(checksum(shownImage), shownSum);
}

void TestConvertTask::sameSourceSameCopyReplacingALink()
{
    QSize size;
    const QString path = writeFixture(Tiff24, TestSupport::makeTempDir(), &size);
    QVERIFY(!path.isEmpty());
    const QString copy = copyPrefix(path) + QStringLiteral("jpg");
    const QString elsewhere = TestSupport::writeFile(m_dir + QStringLiteral("/elsewhere.jpg"), "untouched");
    QVERIFY(QFile::link(elsewhere, copy));

    for (int round = 0; round < 2; ++round) {
        Answers answers;
        QSharedPointer<ConvertTask> task = makeTask(path, Services, Limit, &answers);
        task->start();
        QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 1, Patience);
        QCOMPARE(answers.paths, QStringList{copy});
    }
    QVERIFY(!QFileInfo(copy).isSymLink());
    QVERIFY(QFileInfo(copy).isFile());
    QCOMPARE(magicFormat(TestSupport::readFile(copy).left(4)), int(FIF_JPEG));
    QCOMPARE(TestSupport::readFile(elsewhere), QByteArray("untouched"));
}

void TestConvertTask::cancelDuringTheDecodeIsSilent_data()
{
    QTest::addColumn<bool>("jpeg");
    QTest::newRow("a large PNG") << false;
    QTest::newRow("a 6000 x 4000 JPEG") << true;
}

void TestConvertTask::cancelDuringTheDecodeIsSilent()
{
    QFETCH(bool, jpeg);
    hangWith(jpeg);

    Answers answers;
    QSharedPointer<ConvertTask> task = makeTask(m_hang, {"image/tiff"}, Limit, &answers);
    task->start();
    QCOMPARE(answers.count(), 0);
    // The decoder holds the file and would sleep on it until the time limit.
    QTRY_VERIFY_WITH_TIMEOUT(!holders(m_hang).isEmpty(), Patience);
    const QList<qint64> decoder = holders(m_hang);
    task->cancel();
    QVERIFY(task->isCanceled());
    // A stop kills that decoder at once: the pool thread comes back, with nothing to say.
    QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, Patience);
    QVERIFY(!DecoderPool::instance().processIds().contains(decoder.first()));
    QTest::qWait(1000);
    QCOMPARE(answers.count(), 0);
}

void TestConvertTask::destroyedWhileRunningGetsNothing()
{
    hangWith(false);
    Answers answers;
    {
        QSharedPointer<ConvertTask> task = makeTask(m_hang, {"image/tiff"}, Limit, &answers);
        task->start();
        QTRY_VERIFY_WITH_TIMEOUT(!holders(m_hang).isEmpty(), Patience);
    }
    QTRY_VERIFY_WITH_TIMEOUT(QThreadPool::globalInstance()->activeThreadCount() == 0, Patience);
    QTest::qWait(200);
    QCOMPARE(answers.count(), 0);
}

void TestConvertTask::showInViewer(const QString &path)
{
    ImageProvider *provider = ImageProvider::instance();
    provider->loadPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(provider->currentImage().path == QDir::toNativeSeparators(path) &&
                                 !provider->currentImage().image.isNull(),
                             Patience);
}

void TestConvertTask::hangWith(bool jpeg)
{
    QSize size;
    const QString written = jpeg ? TestSupport::makeTempDir() + QStringLiteral("/big.jpg")
                                 : writeFixture(PngWide, TestSupport::makeTempDir(), &size);
    QVERIFY(!jpeg || ExifJpeg::write(written, 6000, 4000, -1));
    const QByteArray content = TestSupport::readFile(written);
    QVERIFY(!content.isEmpty());
    // Written in place: the decoders know the hanging file by its inode.
    QFile file(m_hang);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), qint64(content.size()));
}

QTEST_MAIN(TestConvertTask)
#include "tst_converttask.moc"

// Progress and cancel around FreeImage: loads and saves through QFile handles, rescale,
// the bitmap-to-record table and the helper that throttles continue tests.
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "tests/support/CallbackProbe.h"
#include "tests/support/ShortFiles.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QThread>
#include <QtTest/QtTest>
#include <atomic>

namespace {

using Probe = TestSupport::CallbackProbe;

// Noise does not compress, so the file is big enough for several 64 KiB reads.
FIBITMAP *makeNoise(int width, int height)
{
    return TestSupport::makeNoise(width, height, 24, 7).release();
}

using TestSupport::readFile;
using TestSupport::samePixels;

} // namespace

Q_DECLARE_METATYPE(ShortFiles::Fixture)

class TestFreeImageCB : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadMatchesPlainLoad();
    void loadReportsProgressAndStops_data();
    void loadReportsProgressAndStops();
    void loadFailures_data();
    void loadFailures();
    void truncatedFileGivesNull();
    void truncatedJpegIsKeptWhenAsked_data();
    void truncatedJpegIsKeptWhenAsked();
    void silentReadersCutShortGiveNull_data();
    void silentReadersCutShortGiveNull();
    void wholeFilesOfSilentReadersLoad_data();
    void wholeFilesOfSilentReadersLoad();
    void saveReplacesOnlyOnSuccess_data();
    void saveReplacesOnlyOnSuccess();
    void saveIntoMissingFolder();
    void saveWritesThroughSeekingEncoders();
    void rescale();
    void callbackTable();
    void swapRedBlue();
    void helperWithoutRecord();
    void helperLatchesStop();
    void helperSteps();
    void helperIsCheapAndThreadSafe();

private:
    QString m_dir;
    QString m_noisePng;
};

void TestFreeImageCB::initTestCase()
{
    m_dir = TestSupport::makeTempDir();
    m_noisePng = QDir(m_dir).filePath("noise.png");
    FIBITMAP *noise = makeNoise(400, 300);
    QVERIFY(TestSupport::saveBitmap(noise, m_noisePng));
    FreeImage_Unload(noise);
    QVERIFY(QFileInfo(m_noisePng).size() > 4 * 64 * 1024);
}

void TestFreeImageCB::loadMatchesPlainLoad()
{
    FIBITMAP *plain = FreeImage_Load(FIF_PNG, QFile::encodeName(m_noisePng).constData(), 0);
    Probe probe;
    FreeImageCB cb = probe.record();
    FIBITMAP *ours = FreeImage_LoadCBU(FIF_PNG, m_noisePng, &cb, 0);
    FIBITMAP *unrecorded = FreeImage_LoadCBU(FIF_PNG, m_noisePng, nullptr, 0);
    QVERIFY(samePixels(plain, ours));
    QVERIFY(samePixels(plain, unrecorded));
    QVERIFY(probe.codes.isEmpty());
    FreeImage_Unload(plain);
    FreeImage_Unload(ours);
    FreeImage_Unload(unrecorded);
}

void TestFreeImageCB::loadReportsProgressAndStops_data()
{
    QTest::addColumn<int>("stopAt");
    QTest::newRow("never stops") << 0;
    QTest::newRow("stops before reading") << 1;
    QTest::newRow("stops half-way") << 3;
}

void TestFreeImageCB::loadReportsProgressAndStops()
{
    QFETCH(int, stopAt);
    const double size = double(QFileInfo(m_noisePng).size());
    Probe probe;
    probe.stopAt = stopAt;
    FreeImageCB cb = probe.record();
    FIBITMAP *dib = FreeImage_LoadCBU(FIF_PNG, m_noisePng, &cb, 0);

    QVERIFY(!probe.progress.isEmpty());
    QCOMPARE(probe.progress.first(), 0.0);
    for (int i = 1; i < probe.progress.size(); ++i) {
        QVERIFY(probe.progress[i] > probe.progress[i - 1]);
        QVERIFY(probe.progress[i] <= 1.0);
    }
    if (stopAt == 0) {
        QVERIFY(dib);
        // At least one question per 64 KiB read.
        QVERIFY(probe.asked >= int(size / (64 * 1024)));
    } else {
        QVERIFY(!dib);
        QCOMPARE(probe.asked, stopAt); // nothing is asked, or read, once the answer was 0
        QVERIFY(probe.progress.last() < 1.0);
        QVERIFY(probe.codes.isEmpty());
    }
    if (dib)
        FreeImage_Unload(dib);
}

void TestFreeImageCB::loadFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("code");
    QTest::newRow("missing file") << "missing.png" << int(FIF_PNG) << int(FICB_CannotOpen);
    QTest::newRow("a folder") << "." << int(FIF_PNG) << int(FICB_CannotOpen);
    QTest::newRow("no format") << "noise.png" << int(FIF_UNKNOWN) << int(FICB_CannotRead);
    QTest::newRow("format without reader") << "noise.png" << int(FIF_FAXG3) << int(FICB_CannotRead);
    QTest::newRow("wrong decoder") << "noise.png" << int(FIF_JPEG) << int(FICB_DecoderMessage);
}

void TestFreeImageCB::loadFailures()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QFETCH(int, code);
    Probe probe;
    FreeImageCB cb = probe.record();
    FIBITMAP *dib = FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), QDir(m_dir).filePath(name), &cb, 0);
    QVERIFY(!dib);
    QVERIFY(!probe.codes.isEmpty());
    QCOMPARE(probe.codes.first(), code);
    QVERIFY(!probe.texts.first().isEmpty());
    // Without a record the failure is only logged.
    QVERIFY(!FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), QDir(m_dir).filePath(name), nullptr, 0));
}

void TestFreeImageCB::truncatedFileGivesNull()
{
    FIBITMAP *noise = makeNoise(256, 256);
    const QString full = QDir(m_dir).filePath("full.jpg");
    QVERIFY(TestSupport::saveBitmap(noise, full));
    FreeImage_Unload(noise);
    const QByteArray bytes = readFile(full);
    const QString cut = QDir(m_dir).filePath("cut.jpg");
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() / 2));
    out.close();

    FIBITMAP *whole = FreeImage_LoadCBU(FIF_JPEG, full, nullptr, 0);
    QVERIFY(whole);
    FreeImage_Unload(whole);
    Probe probe;
    FreeImageCB cb = probe.record();
    QVERIFY(!FreeImage_LoadCBU(FIF_JPEG, cut, &cb, 0));
    QVERIFY(probe.codes.contains(FICB_DecoderMessage));
}

void TestFreeImageCB::truncatedJpegIsKeptWhenAsked_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("percent");
    QTest::addColumn<bool>("kept");
    QTest::newRow("a JPEG cut at 99 percent") << int(FIF_JPEG) << 99 << true;
    QTest::newRow("a JPEG cut in half") << int(FIF_JPEG) << 50 << true;
    QTest::newRow("a PNG cut at 99 percent") << int(FIF_PNG) << 99 << false;
}

void TestFreeImageCB::truncatedJpegIsKeptWhenAsked()
{
    QFETCH(int, format);
    QFETCH(int, percent);
    QFETCH(bool, kept);
    FIBITMAP *noise = makeNoise(256, 256);
    const QString ext = format == FIF_JPEG ? ".jpg" : ".png";
    const QString full = QDir(m_dir).filePath("whole" + ext);
    QVERIFY(TestSupport::saveBitmap(noise, full));
    FreeImage_Unload(noise);
    const QByteArray bytes = readFile(full);
    const QString cut = QDir(m_dir).filePath("cut" + ext);
    QFile out(cut);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes.left(bytes.size() * percent / 100));
    out.close();

    Probe probe;
    FreeImageCB cb = probe.record();
    cb.keepTruncatedJpeg = true;
    FIBITMAP *dib = FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), cut, &cb, 0);
    QCOMPARE(dib != nullptr, kept);
    QVERIFY(probe.codes.contains(FICB_DecoderMessage));
    if (!kept)
        return;
    QCOMPARE(FreeImage_GetWidth(dib), 256u);
    QCOMPARE(FreeImage_GetHeight(dib), 256u);
    FreeImage_Unload(dib);
    QVERIFY2(probe.texts.contains("The file is truncated: cut.jpg"), qPrintable(probe.texts.join('|')));
}

void TestFreeImageCB::silentReadersCutShortGiveNull_data()
{
    // These readers return a bitmap for a file cut short, most without a word.
    QTest::addColumn<ShortFiles::Fixture>("fixture");
    const auto row = [](const char *title, ShortFiles::Fixture fixture) { QTest::newRow(title) << fixture; };
    row("an uncompressed 24-bit TGA cut at 60 percent", {"cut24.tga", FIF_TARGA, 24, 0, 60, 0});
    row("a 32-bit TGA cut at 30 percent", {"cut32.tga", FIF_TARGA, 32, 0, 30, 0});
    row("an 8-bit TGA cut inside its colour map", {"cut8.tga", FIF_TARGA, 8, 0, 30, 0});
    row("a run-length TGA cut at 60 percent", {"cutrle.tga", FIF_TARGA, 24, TARGA_SAVE_RLE, 60, 0});
    row("a raw PPM cut at 90 percent", {"cut.ppm", FIF_PPM, 24, PNM_SAVE_RAW, 90, 0});
    row("a raw PGM cut at 60 percent", {"cut.pgm", FIF_PGM, 8, PNM_SAVE_RAW, 60, 0});
    row("a WBMP cut at 60 percent", {"cut.wbmp", FIF_WBMP, 1, 0, 60, 0});
}

void TestFreeImageCB::silentReadersCutShortGiveNull()
{
    QFETCH(ShortFiles::Fixture, fixture);
    const QString path = ShortFiles::write(m_dir, fixture);
    QVERIFY(!path.isEmpty());
    Probe probe;
    FreeImageCB cb = probe.record();
    cb.keepTruncatedJpeg = true; // for JPEGs only
    FIBITMAP *dib = FreeImage_LoadCBU(fixture.format, path, &cb, 0);
    if (dib)
        FreeImage_Unload(dib);
    QVERIFY(!dib);
    QVERIFY2(probe.texts.contains("The file is truncated: " + path), qPrintable(probe.texts.join('|')));
}

void TestFreeImageCB::wholeFilesOfSilentReadersLoad_data()
{
    QTest::addColumn<ShortFiles::Fixture>("fixture");
    const auto row = [](const char *title, ShortFiles::Fixture fixture) { QTest::newRow(title) << fixture; };
    row("an uncompressed 24-bit TGA", {"whole24.tga", FIF_TARGA, 24, 0, 100, 0});
    row("an 8-bit TGA with a colour map", {"whole8.tga", FIF_TARGA, 8, 0, 100, 0});
    row("a run-length TGA", {"wholerle.tga", FIF_TARGA, 24, TARGA_SAVE_RLE, 100, 0});
    // Without the footer the reader's cache asks past the end of the last packet.
    row("a run-length TGA without the closing footer",
        {"oldrle.tga", FIF_TARGA, 24, TARGA_SAVE_RLE, 100, 26});
    row("an uncompressed TGA without the closing footer", {"old24.tga", FIF_TARGA, 24, 0, 100, 26});
    row("a raw PPM", {"whole.ppm", FIF_PPM, 24, PNM_SAVE_RAW, 100, 0});
    row("an ASCII PGM", {"whole.pgm", FIF_PGM, 8, PNM_SAVE_ASCII, 100, 0});
    row("a WBMP", {"whole.wbmp", FIF_WBMP, 1, 0, 100, 0});
}

void TestFreeImageCB::wholeFilesOfSilentReadersLoad()
{
    QFETCH(ShortFiles::Fixture, fixture);
    const QString path = ShortFiles::write(m_dir, fixture);
    QVERIFY(!path.isEmpty());
    Probe probe;
    FreeImageCB cb = probe.record();
    FIBITMAP *dib = FreeImage_LoadCBU(fixture.format, path, &cb, 0);
    FIBITMAP *plain = FreeImage_Load(fixture.format, QFile::encodeName(path).constData(), 0);
    QVERIFY2(probe.texts.isEmpty(), qPrintable(probe.texts.join('|')));
    QVERIFY(dib && plain);
    QCOMPARE(FreeImage_GetWidth(dib), 37u);
    QVERIFY(samePixels(plain, dib));
    FreeImage_Unload(dib);
    FreeImage_Unload(plain);
}

void TestFreeImageCB::saveReplacesOnlyOnSuccess_data()
{
    QTest::addColumn<int>("bpp");
    QTest::addColumn<int>("format");
    QTest::addColumn<int>("stopAt");
    QTest::addColumn<bool>("saved");
    QTest::newRow("png") << 24 << int(FIF_PNG) << 0 << true;
    QTest::newRow("stopped at once") << 24 << int(FIF_PNG) << 1 << false;
    QTest::newRow("stopped half-way") << 24 << int(FIF_PNG) << 3 << false;
    QTest::newRow("alpha into jpeg") << 32 << int(FIF_JPEG) << 0 << false;
    QTest::newRow("format without writer") << 24 << int(FIF_PCD) << 0 << false;
}

void TestFreeImageCB::saveReplacesOnlyOnSuccess()
{
    QFETCH(int, bpp);
    QFETCH(int, format);
    QFETCH(int, stopAt);
    QFETCH(bool, saved);
    const QString dir = TestSupport::makeTempDir();
    const QString target = QDir(dir).filePath("target.img");
    const QByteArray old = "an existing file that must survive a failed save";
    {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(old);
    }
    FIBITMAP *dib = bpp == 24 ? makeNoise(400, 300) : TestSupport::makeGradient(64, 64, 32);
    Probe probe;
    probe.stopAt = stopAt;
    FreeImageCB cb = probe.record();
    QCOMPARE(bool(FreeImage_SaveCBU(FREE_IMAGE_FORMAT(format), dib, target, &cb, 0)), saved);
    if (saved) {
        FIBITMAP *back = FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), target, nullptr, 0);
        QVERIFY(samePixels(dib, back));
        FreeImage_Unload(back);
    } else {
        QCOMPARE(readFile(target), old);
        if (stopAt)
            QCOMPARE(probe.asked, stopAt);
        else
            QVERIFY(!probe.codes.isEmpty());
    }
    // No temporary is left beside the target.
    QCOMPARE(QDir(dir).entryList(QDir::Files), QStringList{"target.img"});
    FreeImage_Unload(dib);
}

void TestFreeImageCB::saveIntoMissingFolder()
{
    FIBITMAP *dib = TestSupport::makeGradient(8, 8);
    Probe probe;
    FreeImageCB cb = probe.record();
    QVERIFY(!FreeImage_SaveCBU(FIF_PNG, dib, QDir(m_dir).filePath("no/such/folder/x.png"), &cb, 0));
    QCOMPARE(probe.codes.value(0), int(FICB_CannotOpen));
    QVERIFY(!FreeImage_SaveCBU(FIF_PNG, nullptr, QDir(m_dir).filePath("x.png"), &cb, 0));
    FreeImage_Unload(dib);
}

void TestFreeImageCB::saveWritesThroughSeekingEncoders()
{
    // TIFF seeks back to patch offsets while it writes.
    FIBITMAP *dib = TestSupport::makeGradient(300, 200);
    const QString path = QDir(m_dir).filePath(QStringLiteral("seek ü.tif"));
    QVERIFY(FreeImage_SaveCBU(FIF_TIFF, dib, path, nullptr, 0));
    FIBITMAP *back = FreeImage_LoadCBU(FIF_TIFF, path, nullptr, 0);
    QVERIFY(samePixels(dib, back));
    FreeImage_Unload(back);
    FreeImage_Unload(dib);
}

void TestFreeImageCB::rescale()
{
    FIBITMAP *src = TestSupport::makeGradient(64, 48);
    QVERIFY(!FreeImage_RescaleCB(nullptr, 10, 10, FILTER_BOX, nullptr));

    FIBITMAP *plain = FreeImage_RescaleCB(src, 32, 24, FILTER_BILINEAR, nullptr);
    QVERIFY(plain);
    QCOMPARE(FreeImage_GetWidth(plain), 32u);
    QCOMPARE(FreeImage_GetHeight(plain), 24u);
    FreeImage_Unload(plain);

    Probe stopNow;
    stopNow.stopAt = 1;
    FreeImageCB cb = stopNow.record();
    QVERIFY(!FreeImage_RescaleCB(src, 32, 24, FILTER_BOX, &cb));
    QCOMPARE(stopNow.asked, 1);

    Probe stopAfter; // asked before and after the work
    stopAfter.stopAt = 2;
    FreeImageCB after = stopAfter.record();
    QVERIFY(!FreeImage_RescaleCB(src, 32, 24, FILTER_BOX, &after));
    QCOMPARE(stopAfter.asked, 2);

    // Without a record of its own the call asks the one attached to the source.
    Probe attached;
    attached.stopAt = 1;
    FreeImageCB attachedCb = attached.record();
    FreeImage_SetCallback(src, &attachedCb);
    QVERIFY(!FreeImage_RescaleCB(src, 32, 24, FILTER_BOX, nullptr));
    QCOMPARE(attached.asked, 1);
    FreeImage_SetCallback(src, nullptr);
    FreeImage_Unload(src);
}

void TestFreeImageCB::callbackTable()
{
    FreeImageCB one, two;
    FIBITMAP *a = TestSupport::makeGradient(4, 4);
    FIBITMAP *b = TestSupport::makeGradient(4, 4);
    FreeImage_SetCallback(a, &one);
    QCOMPARE(FreeImage_GetCallback(a), &one);
    QVERIFY(!FreeImage_GetCallback(b));

    FreeImage_MoveCallback(a, a);
    QCOMPARE(FreeImage_GetCallback(a), &one);
    FreeImage_MoveCallback(b, a);
    QCOMPARE(FreeImage_GetCallback(b), &one);
    QVERIFY(!FreeImage_GetCallback(a));
    FreeImage_MoveCallback(b, a); // nothing attached to a: b loses its record too
    QVERIFY(!FreeImage_GetCallback(b));

    FreeImage_SetCallback(a, &two);
    FreeImage_MoveCallback(nullptr, a);
    QVERIFY(!FreeImage_GetCallback(a));
    FreeImage_SetCallback(nullptr, &two);
    QVERIFY(!FreeImage_GetCallback(nullptr));

    // Releasing an image detaches its bitmap, so a later bitmap at that address starts clean.
    FreeImage_SetCallback(b, &two);
    {
        FImage image(b);
    }
    QVERIFY(!FreeImage_GetCallback(b));
    FreeImage_Unload(a);
}

void TestFreeImageCB::swapRedBlue()
{
    for (int bpp : {24, 32}) {
        FIBITMAP *dib = TestSupport::makeGradient(5, 2, bpp);
        RGBQUAD before, after;
        FreeImage_GetPixelColor(dib, 4, 1, &before);
        QVERIFY(SwapRedBlue32(dib));
        FreeImage_GetPixelColor(dib, 4, 1, &after);
        QCOMPARE(after.rgbRed, before.rgbBlue);
        QCOMPARE(after.rgbBlue, before.rgbRed);
        QCOMPARE(after.rgbGreen, before.rgbGreen);
        FreeImage_Unload(dib);
    }
    FIBITMAP *paletted = FreeImage_Allocate(4, 4, 8);
    QVERIFY(!SwapRedBlue32(paletted));
    QVERIFY(!SwapRedBlue32(nullptr));
    FreeImage_Unload(paletted);
}

void TestFreeImageCB::helperWithoutRecord()
{
    CallbackHelper none(nullptr);
    QVERIFY(!none.isCanceled());
    QVERIFY(none.reportProgress(0.5));
    QCOMPARE(none.currProgress(), 0.5);
    FreeImageCB empty; // a record without a test stops nothing either
    CallbackHelper withEmpty(&empty, 72);
    QVERIFY(!withEmpty.isCanceled());
    QVERIFY(withEmpty.reportStepProgress(0));
}

void TestFreeImageCB::helperLatchesStop()
{
    Probe probe;
    probe.stopAt = 1;
    FreeImageCB cb = probe.record();
    CallbackHelper helper(&cb);
    QVERIFY(helper.isCanceled());
    QVERIFY(helper.isCanceled());
    QVERIFY(!helper.reportProgress(1.0));
    QVERIFY(!helper.reportStepProgress(3));
    QCOMPARE(probe.asked, 1);
}

void TestFreeImageCB::helperSteps()
{
    Probe probe;
    FreeImageCB cb = probe.record();
    CallbackHelper helper(&cb);
    QVERIFY(helper.reportProgress(0.2));
    helper.setupStepProgress(4, 0.6);
    QVERIFY(helper.reportStepProgress(0));
    QCOMPARE(helper.currProgress(), 0.3);
    QVERIFY(helper.reportStepProgress(3));
    QCOMPARE(helper.currProgress(), 0.6);
    helper.setupStepProgress(0, 2.0); // degenerate setups stay within 0..1
    QVERIFY(helper.reportStepProgress(0));
    QCOMPARE(helper.currProgress(), 1.0);
    QCOMPARE(probe.progress.last(), 1.0);
}

void TestFreeImageCB::helperIsCheapAndThreadSafe()
{
    struct Flag
    {
        std::atomic<bool> stop{false};
        std::atomic<int> asked{0};
        static int test(void *user, double)
        {
            auto *flag = static_cast<Flag *>(user);
            ++flag->asked;
            return !flag->stop.load();
        }
    } flag;
    FreeImageCB cb;
    cb.user = &flag;
    cb.continueTest = &Flag::test;
    CallbackHelper helper(&cb);

    const int perThread = 50000;
    std::atomic<int> calls{0};
    QVector<QThread *> threads;
    for (int t = 0; t < 4; ++t) {
        threads << QThread::create([&] {
            for (int i = 0; i < perThread; ++i) {
                ++calls;
                if (helper.isCanceled())
                    break;
            }
        });
        threads.last()->start();
    }
    for (QThread *thread : threads)
        thread->wait();
    // A hot loop asks the record now and then, not on every call.
    QCOMPARE(calls.load(), 4 * perThread);
    QVERIFY(flag.asked.load() >= 1);
    QVERIFY(flag.asked.load() < calls.load() / 100);

    flag.stop = true;
    QTRY_VERIFY(helper.isCanceled());
    QVERIFY(helper.isCanceled());
    const int asked = flag.asked.load();
    QVERIFY(helper.isCanceled());
    QCOMPARE(flag.asked.load(), asked); // latched
    qDeleteAll(threads);
}

QTEST_GUILESS_MAIN(TestFreeImageCB)
#include "tst_freeimagecb.moc"

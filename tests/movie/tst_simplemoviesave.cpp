// Saving frames with the dialogs replaced: the proposed names and filters, PNG and GIF data read
// back through the FreeImage layer, save-all folders and files, cancel, the pool thread, and the
// warnings for an unwritable folder and for failed writes.
#include "app/FreeImageCB.h"
#include "bits/FIutils.h"
#include "movie/SimpleMovie.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QElapsedTimer>
#include <QThreadPool>
#include <QTimer>
#include <QtTest/QtTest>

namespace {

constexpr int Patience = 60000; // ms

const QString PngFirst = QStringLiteral("PNG (*.png);;GIF (*.gif)");
const QString GifFirst = QStringLiteral("GIF (*.gif);;PNG (*.png)");

// A player over frames fed directly, with its dialogs answered by the test.
struct Stage
{
    SimpleMovie movie;
    QString answer;        // the path the dialog returns; empty cancels
    QString answerFilter;  // the filter it reports as selected
    QStringList proposals; // every start path the dialog got
    QStringList filters;   // and its filter
    QStringList warnings;  // "title|text" of every warning box
    bool writable = true;
    QList<bool> saveAllStates;

    explicit Stage(const QString &file)
    {
        movie.currentFilepath = [file] { return file; };
        movie.currentFilename = [file] { return QFileInfo(file).fileName(); };
        movie.getSaveFileName = [this](QWidget *, const QString &caption, const QString &start,
                                       const QString &filter, QString *selected) {
            proposals << start;
            filters << filter;
            if (caption != QLatin1String("Save Frame"))
                return QString();
            *selected = answerFilter;
            return answer;
        };
        movie.showWarning = [this](QWidget *, const QString &title, const QString &text) {
            warnings << title + QLatin1Char('|') + text;
        };
        movie.isWritable = [this](const QString &) { return writable; };
        movie.isInSaveAllFramesChanged = [this](bool on) { saveAllStates << on; };
    }

    void feed(const QVector<FImage> &frames)
    {
        movie.setFramesCount(uint(frames.size()));
        movie.startAddFrames();
        for (const FImage &frame : frames)
            movie.addFrame(frame);
        movie.finishAddFrames(true);
    }

    void answerWith(const QString &path, const QString &filter)
    {
        answer = path;
        answerFilter = filter;
    }

    bool waitForSaveAll()
    {
        return QTest::qWaitFor([&] { return !movie.isInSaveAllFrames(); }, Patience);
    }
};

FImage noise(int width, int height, int bpp, unsigned seed)
{
    return FImage(TestSupport::makeNoise(width, height, bpp, seed).release());
}

QVector<FImage> noiseFrames(int count, int width = 16, int height = 12, int bpp = 32)
{
    QVector<FImage> frames;
    for (int i = 0; i < count; ++i)
        frames << noise(width, height, bpp, unsigned(i + 1));
    return frames;
}

TestSupport::Bitmap loadPng(const QString &path)
{
    return TestSupport::Bitmap(FI::load(FIF_PNG, path, nullptr, 0));
}

// A GIF as FreeImage reads it, with its palette.
TestSupport::Bitmap loadGif(const QString &path)
{
    return TestSupport::Bitmap(FreeImage_LoadCBU(FIF_GIF, path, nullptr, 0));
}

QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

class TestSimpleMovieSave : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QThreadPool::globalInstance()->waitForDone(); }
    void proposals_data();
    void proposals();
    void proposalFollowsTheLastSave();
    void canceledDialogSavesNothing();
    void pngEqualsTheFrame_data();
    void pngEqualsTheFrame();
    void gifIsAPaletteImage();
    void deepFramesAsGif_data();
    void deepFramesAsGif();
    void gifFilterDecidesTheFormat();
    void saveAllFolders_data();
    void saveAllFolders();
    void saveAllOverwritesAnExistingFolder();
    void saveAllBeforeReadyDoesNothing();
    void secondSaveAllWhileOneRuns();
    void cancelLeavesOnlyCompleteFiles();
    void saveAllRunsOffTheGuiThread();
    void unwritableFolder();
    void failedFrameWrite();
    void failedSaveAllWrites();
};

void TestSimpleMovieSave::proposals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("proposal");
    QTest::newRow("a GIF's frame 0 proposes its number 1 as PNG")
        << "/pics/anim.gif" << 0 << "/pics/anim_fm1.png";
    QTest::newRow("a JPEG's whole extension is replaced") << "/pics/anim.jpeg" << 0 << "/pics/anim_fm1.png";
    QTest::newRow("a dotted folder keeps its name") << "/pics.old/anim" << 0 << "/pics.old/anim_fm1.png";
}

void TestSimpleMovieSave::proposals()
{
    QFETCH(QString, file);
    QFETCH(int, index);
    QFETCH(QString, proposal);
    Stage stage(file);
    stage.feed(noiseFrames(3));
    stage.movie.saveFrame(index);
    QCOMPARE(stage.proposals, QStringList({proposal}));
    QCOMPARE(stage.filters, QStringList({PngFirst}));
}

void TestSimpleMovieSave::proposalFollowsTheLastSave()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QStringLiteral("/pics/anim.gif"));
    stage.feed(noiseFrames(5));
    stage.answerWith(QDir(out).filePath("first.gif"), QStringLiteral("GIF (*.gif)"));
    stage.movie.saveFrame(2);
    QVERIFY(QFileInfo::exists(QDir(out).filePath("first.gif")));
    stage.movie.saveFrame(4);
    QCOMPARE(stage.proposals.value(1), QDir(out).filePath("anim_fm5.gif"));
    QCOMPARE(stage.filters.value(1), GifFirst);
    // Save-all after the GIF save proposes the folder name in the last folder.
    stage.answerWith(QString(), QString());
    stage.movie.saveAllFrames();
    QCOMPARE(stage.proposals.value(2), QDir(out).filePath("anim_fm.gif"));
}

void TestSimpleMovieSave::canceledDialogSavesNothing()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QDir(out).filePath("anim.gif"));
    stage.feed(noiseFrames(2));
    stage.movie.saveFrame(0);
    stage.movie.saveAllFrames();
    QVERIFY(!stage.movie.isInSaveAllFrames());
    QCOMPARE(filesIn(out), QStringList());
    QCOMPARE(stage.warnings, QStringList());
    QCOMPARE(stage.saveAllStates, QList<bool>());
}

void TestSimpleMovieSave::pngEqualsTheFrame_data()
{
    QTest::addColumn<int>("bpp");
    QTest::newRow("a 32-bit frame stays 32-bit") << 32;
    QTest::newRow("a 24-bit frame") << 24;
}

void TestSimpleMovieSave::pngEqualsTheFrame()
{
    QFETCH(int, bpp);
    const QString out = TestSupport::makeTempDir();
    Stage stage(QStringLiteral("/pics/anim.gif"));
    const QVector<FImage> frames = noiseFrames(2, 33, 21, bpp);
    stage.feed(frames);
    const QString path = QDir(out).filePath("f.png");
    stage.answerWith(path, QStringLiteral("PNG (*.png)"));
    const QByteArray before = TestSupport::pixels(frames.at(1).bitmap());
    stage.movie.saveFrame(1);
    const TestSupport::Bitmap saved = loadPng(path);
    QVERIFY(saved);
    QCOMPARE(FreeImage_GetBPP(saved.get()), unsigned(bpp));
    QVERIFY(TestSupport::samePixels(saved.get(), frames.at(1).bitmap()));
    QCOMPARE(TestSupport::pixels(frames.at(1).bitmap()), before);
    QCOMPARE(stage.warnings, QStringList());
}

void TestSimpleMovieSave::gifIsAPaletteImage()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QStringLiteral("/pics/anim.gif"));
    const QVector<FImage> frames = noiseFrames(1, 40, 30, 32);
    stage.feed(frames);
    const QByteArray before = TestSupport::pixels(frames.at(0).bitmap());
    const QString path = QDir(out).filePath("f.gif");
    stage.answerWith(path, QStringLiteral("GIF (*.gif)"));
    stage.movie.saveFrame(0);
    QCOMPARE(FI::fileType(path), FIF_GIF);
    const TestSupport::Bitmap saved = loadGif(path);
    QVERIFY(saved);
    QCOMPARE(FreeImage_GetBPP(saved.get()), 8u);
    QCOMPARE(FreeImage_GetColorType(saved.get()), FIC_PALETTE);
    QVERIFY(FreeImage_GetColorsUsed(saved.get()) <= 256);
    QCOMPARE(FreeImage_GetWidth(saved.get()), 40u);
    QCOMPARE(TestSupport::pixels(frames.at(0).bitmap()), before);
}

void TestSimpleMovieSave::deepFramesAsGif_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("a 16-bit RGB frame is converted first") << int(FIT_RGB16);
    QTest::newRow("a float RGB frame is converted first") << int(FIT_RGBF);
    QTest::newRow("a 16-bit grey frame") << int(FIT_UINT16);
}

void TestSimpleMovieSave::deepFramesAsGif()
{
    QFETCH(int, type);
    FIBITMAP *dib = FreeImage_AllocateT(FREE_IMAGE_TYPE(type), 20, 10);
    QVERIFY(dib);
    for (int y = 0; y < 10; ++y)
        memset(FreeImage_GetScanLine(dib, y), y * 20, FreeImage_GetLine(dib));
    const QString out = TestSupport::makeTempDir();
    Stage stage(QStringLiteral("/pics/anim.gif"));
    stage.feed({FImage(dib)});
    const QString path = QDir(out).filePath("deep.gif");
    stage.answerWith(path, QStringLiteral("GIF (*.gif)"));
    stage.movie.saveFrame(0);
    QCOMPARE(stage.warnings, QStringList());
    const TestSupport::Bitmap saved = loadGif(path);
    QVERIFY(saved);
    QCOMPARE(FreeImage_GetBPP(saved.get()), 8u);
    QCOMPARE(FreeImage_GetImageType(stage.movie.frameImage(0).bitmap()), FREE_IMAGE_TYPE(type));
}

void TestSimpleMovieSave::gifFilterDecidesTheFormat()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QStringLiteral("/pics/anim.gif"));
    stage.feed(noiseFrames(1));
    const QString path = QDir(out).filePath("x.png");
    stage.answerWith(path, QStringLiteral("GIF (*.gif)"));
    stage.movie.saveFrame(0);
    QCOMPARE(FI::fileType(path), FIF_GIF);
}

void TestSimpleMovieSave::saveAllFolders_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("the accepted proposal writes anim_fm1.png ... into anim_fm")
        << "anim_fm.png"
        << "PNG (*.png)"
        << "anim_fm" << QStringList{"anim_fm1.png", "anim_fm2.png", "anim_fm3.png"};
    QTest::newRow("walk.png writes walk_1.png ... into walk_fm")
        << "walk.png"
        << "PNG (*.png)"
        << "walk_fm" << QStringList{"walk_1.png", "walk_2.png", "walk_3.png"};
    QTest::newRow("as GIF") << "anim_fm.gif"
                            << "GIF (*.gif)"
                            << "anim_fm" << QStringList{"anim_fm1.gif", "anim_fm2.gif", "anim_fm3.gif"};
}

void TestSimpleMovieSave::saveAllFolders()
{
    QFETCH(QString, name);
    QFETCH(QString, filter);
    QFETCH(QString, folder);
    QFETCH(QStringList, files);
    const QString out = TestSupport::makeTempDir();
    Stage stage(QDir(out).filePath("anim.gif"));
    const QVector<FImage> frames = noiseFrames(3);
    stage.feed(frames);
    stage.answerWith(QDir(out).filePath(name), filter);
    stage.movie.saveAllFrames();
    QCOMPARE(stage.proposals, QStringList({QDir(out).filePath("anim_fm.png")}));
    QVERIFY(stage.movie.isInSaveAllFrames());
    QVERIFY(stage.waitForSaveAll());
    QCOMPARE(stage.saveAllStates, QList<bool>({true, false}));
    const QString target = QDir(out).filePath(folder);
    QCOMPARE(filesIn(target), files);
    QCOMPARE(filesIn(out), QStringList({folder}));
    for (int i = 0; i < 3; ++i) {
        const QString path = QDir(target).filePath(files.at(i));
        if (filter.startsWith(QLatin1String("PNG"))) {
            const TestSupport::Bitmap saved = loadPng(path);
            QVERIFY(TestSupport::samePixels(saved.get(), frames.at(i).bitmap()));
        } else {
            QCOMPARE(FI::fileType(path), FIF_GIF);
        }
    }
    QCOMPARE(stage.warnings, QStringList());
}

void TestSimpleMovieSave::saveAllOverwritesAnExistingFolder()
{
    const QString out = TestSupport::makeTempDir();
    const QString target = QDir(out).filePath("anim_fm");
    {
        Stage first(QDir(out).filePath("anim.gif"));
        first.feed(noiseFrames(2));
        first.answerWith(QDir(out).filePath("anim_fm.png"), QStringLiteral("PNG (*.png)"));
        first.movie.saveAllFrames();
        QVERIFY(first.waitForSaveAll());
    }
    Stage stage(QDir(out).filePath("anim.gif"));
    QVector<FImage> frames;
    frames << noise(16, 12, 32, 77) << noise(16, 12, 32, 78);
    stage.feed(frames);
    stage.answerWith(QDir(out).filePath("anim_fm.png"), QStringLiteral("PNG (*.png)"));
    stage.movie.saveAllFrames();
    QVERIFY(stage.waitForSaveAll());
    QCOMPARE(filesIn(target), QStringList({"anim_fm1.png", "anim_fm2.png"}));
    for (int i = 0; i < 2; ++i) {
        const TestSupport::Bitmap saved =
            loadPng(QDir(target).filePath(QStringLiteral("anim_fm%1.png").arg(i + 1)));
        QVERIFY(TestSupport::samePixels(saved.get(), frames.at(i).bitmap()));
    }
}

void TestSimpleMovieSave::saveAllBeforeReadyDoesNothing()
{
    Stage stage(QStringLiteral("/pics/anim.gif"));
    stage.movie.setFramesCount(3);
    stage.movie.startAddFrames();
    stage.movie.addFrame(noise(8, 8, 24, 1));
    stage.movie.saveAllFrames();
    QCOMPARE(stage.proposals, QStringList());
    QVERIFY(!stage.movie.isInSaveAllFrames());
}

void TestSimpleMovieSave::secondSaveAllWhileOneRuns()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QDir(out).filePath("anim.gif"));
    stage.feed(noiseFrames(300, 480, 270, 24));
    stage.answerWith(QDir(out).filePath("anim_fm.png"), QStringLiteral("PNG (*.png)"));
    stage.movie.saveAllFrames();
    QVERIFY(stage.movie.isInSaveAllFrames());
    stage.movie.saveAllFrames();
    QCOMPARE(stage.proposals.size(), 1);
    stage.movie.cancelSaveAllFrames();
    QVERIFY(!stage.movie.isInSaveAllFrames());
    QCOMPARE(stage.saveAllStates, QList<bool>({true, false}));
    stage.answerWith(QDir(out).filePath("walk.png"), QStringLiteral("PNG (*.png)"));
    stage.movie.saveAllFrames();
    QCOMPARE(stage.proposals.size(), 2);
    QVERIFY(stage.movie.isInSaveAllFrames());
    stage.movie.cancelSaveAllFrames();
    QCOMPARE(stage.saveAllStates, QList<bool>({true, false, true, false}));
}

void TestSimpleMovieSave::cancelLeavesOnlyCompleteFiles()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QDir(out).filePath("anim.gif"));
    stage.feed(noiseFrames(300, 480, 270, 24));
    stage.answerWith(QDir(out).filePath("anim_fm.png"), QStringLiteral("PNG (*.png)"));
    stage.movie.saveAllFrames();
    stage.movie.cancelSaveAllFrames();
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    const QString target = QDir(out).filePath("anim_fm");
    const QStringList files = filesIn(target);
    QVERIFY(files.size() < 300);
    for (const QString &file : files) {
        QVERIFY2(QRegularExpression(QStringLiteral("^anim_fm\\d+\\.png$")).match(file).hasMatch(),
                 qPrintable(file));
        const TestSupport::Bitmap saved = loadPng(QDir(target).filePath(file));
        QVERIFY2(saved && FreeImage_GetWidth(saved.get()) == 480, qPrintable(file));
    }
    QCOMPARE(stage.saveAllStates, QList<bool>({true, false}));
    QCOMPARE(stage.warnings, QStringList());
}

void TestSimpleMovieSave::saveAllRunsOffTheGuiThread()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QDir(out).filePath("anim.gif"));
    stage.feed(noiseFrames(300, 480, 270, 24));
    stage.answerWith(QDir(out).filePath("anim_fm.png"), QStringLiteral("PNG (*.png)"));
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 worstGap = 0;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worstGap = qMax(worstGap, now - last);
        last = now;
    });
    ticker.start(10);
    clock.start();
    stage.movie.saveAllFrames();
    QVERIFY(stage.waitForSaveAll());
    ticker.stop();
    QCOMPARE(filesIn(QDir(out).filePath("anim_fm")).size(), 300);
    QVERIFY2(worstGap < 110,
             qPrintable(QStringLiteral("the GUI thread stood still for %1 ms").arg(worstGap)));
}

void TestSimpleMovieSave::unwritableFolder()
{
    const QString out = TestSupport::makeTempDir(QStringLiteral("out"));
    Stage stage(QDir(out).filePath("anim.gif"));
    stage.feed(noiseFrames(2));
    stage.writable = false;
    stage.answerWith(QDir(out).filePath("anim_fm.png"), QStringLiteral("PNG (*.png)"));
    stage.movie.saveAllFrames();
    QCOMPARE(stage.warnings,
             QStringList({"Can not save all frames|Lumovira does not have access to the 'out' folder."}));
    QCOMPARE(filesIn(out), QStringList());
    QVERIFY(!stage.movie.isInSaveAllFrames());
    QCOMPARE(stage.saveAllStates, QList<bool>());
}

void TestSimpleMovieSave::failedFrameWrite()
{
    const QString out = TestSupport::makeTempDir();
    Stage stage(QDir(out).filePath("anim.gif"));
    stage.feed(noiseFrames(2));
    const QString path = QDir(out).filePath("missing/x.png");
    stage.answerWith(path, QStringLiteral("PNG (*.png)"));
    stage.movie.saveFrame(1);
    QCOMPARE(stage.warnings, QStringList({"Can not save frame|Lumovira could not write '" + path + "'."}));
}

// A folder in the way of one frame's file: the others are written, one box names it.
void TestSimpleMovieSave::failedSaveAllWrites()
{
    const QString out = TestSupport::makeTempDir();
    const QString target = QDir(out).filePath("anim_fm");
    QVERIFY(QDir().mkpath(QDir(target).filePath("anim_fm2.png")));
    QVERIFY(QDir().mkpath(QDir(target).filePath("anim_fm3.png")));
    Stage stage(QDir(out).filePath("anim.gif"));
    stage.feed(noiseFrames(4));
    stage.answerWith(QDir(out).filePath("anim_fm.png"), QStringLiteral("PNG (*.png)"));
    stage.movie.saveAllFrames();
    QVERIFY(stage.waitForSaveAll());
    QCOMPARE(stage.warnings,
             QStringList({"Can not save all frames|Lumovira could not write 2 frames, the first being '" +
                          QDir(target).filePath("anim_fm2.png") + "'."}));
    QVERIFY(loadPng(QDir(target).filePath("anim_fm1.png")));
    QVERIFY(loadPng(QDir(target).filePath("anim_fm4.png")));
}

QTEST_MAIN(TestSimpleMovieSave)
#include "tst_simplemoviesave.moc"

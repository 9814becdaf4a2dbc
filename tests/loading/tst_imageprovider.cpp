// The image model over real folders, the real folder database and its watcher: the order of
// its signals, what a step costs in decodes, reloads, deletion and the listing merge.
#include "app/Names.h"
#include "app/ShellPrompts.h"
#include "db/DbManager2.h"
#include "db/FolderAccess.h"
#include "db/ShownImage.h"
#include "loading/ImageProvider.h"
#include "loading/ImageWorker.h"
#include "loading/ListLoader.h"
#include "tests/support/DecodeGate.h"
#include "tests/support/TestSupport.h"

#include <FreeImage.h>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QtTest/QtTest>

#include <memory>

namespace {

constexpr int Patience = 30000; // ms; the sanitizers slow decodes and the database down

// Folders the readability probe reports as unreadable (tests run as root, where all read).
QMutex lockedMutex;
QStringList lockedFolders;

void setLocked(const QStringList &folders)
{
    QMutexLocker lock(&lockedMutex);
    lockedFolders = folders;
}

// Writes a PNG whose width tells it apart; returns its path.
using TestSupport::writeImage;

// A folder of PNGs "a1.png".."aN.png", image i being 40 + i pixels wide.
QString writeFolder(int count)
{
    const QString folder = TestSupport::makeTempDir();
    for (int i = 1; i <= count; ++i)
        writeImage(folder, QStringLiteral("a%1.png").arg(i), 40 + i);
    return folder;
}

QString writeRgb16(const QString &folder, const QString &name, int width, int height)
{
    FIBITMAP *dib = FreeImage_AllocateT(FIT_RGB16, width, height);
    for (int y = 0; y < height; ++y) {
        auto *row = reinterpret_cast<FIRGB16 *>(FreeImage_GetScanLine(dib, y));
        for (int x = 0; x < width; ++x)
            row[x] = {WORD(x * 65535 / width), WORD(y * 65535 / height), 30000};
    }
    const QString path = QDir(folder).filePath(name);
    const bool saved = TestSupport::saveBitmap(dib, path);
    FreeImage_Unload(dib);
    return saved ? path : QString();
}

QString writeAnimatedGif(const QString &folder, const QString &name, int frames)
{
    const QString path = QDir(folder).filePath(name);
    return TestSupport::writeGif(path, frames, 30, 20) ? path : QString();
}

// Every signal of the model in the order it came. The history signals are logged without
// their values, which depend on all earlier steps.
struct SignalLog
{
    QStringList entries;
    FImage lastImage;

    static QString flag(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }

    explicit SignalLog(ImageProvider *p)
    {
        auto log = [this](const QString &text) { entries << text; };
        QObject::connect(p, &ImageProvider::newImage, [this, log](const FImage &img) {
            lastImage = img;
            log(img.isNull() ? QStringLiteral("newImage(null)")
                             : QStringLiteral("newImage(%1)").arg(img.width()));
        });
        QObject::connect(p, &ImageProvider::loadStarted,
                         [log](const QString &n) { log("loadStarted(" + n + ")"); });
        QObject::connect(p, &ImageProvider::filepathValidChanged,
                         [log](bool b) { log("filepathValidChanged(" + flag(b) + ")"); });
        QObject::connect(p, &ImageProvider::dirUpdated, [log](const DbEntryList &e) {
            log(QStringLiteral("dirUpdated(%1)").arg(e.size()));
        });
        QObject::connect(p, &ImageProvider::infoMessage,
                         [log](const QString &m) { log("infoMessage(" + m + ")"); });
        QObject::connect(p, &ImageProvider::dirChanged,
                         [log](const QString &d) { log("dirChanged(" + d + ")"); });
        QObject::connect(p, &ImageProvider::dirnameChanged,
                         [log](const QString &d) { log("dirnameChanged(" + d + ")"); });
        QObject::connect(p, &ImageProvider::indexChanged,
                         [log](int i) { log(QStringLiteral("indexChanged(%1)").arg(i)); });
        QObject::connect(p, &ImageProvider::canceled, [log] { log("canceled"); });
        QObject::connect(p, &ImageProvider::hasBackChanged, [log](bool) { log("hasBackChanged"); });
        QObject::connect(p, &ImageProvider::hasForwChanged, [log](bool) { log("hasForwChanged"); });
        QObject::connect(p, &ImageProvider::hasHistoryChanged, [log](bool) { log("hasHistoryChanged"); });
        QObject::connect(p, &ImageProvider::countChanged,
                         [log](int n) { log(QStringLiteral("countChanged(%1)").arg(n)); });
        QObject::connect(p, &ImageProvider::dirIsEmptyChanged,
                         [log](bool b) { log("dirIsEmptyChanged(" + flag(b) + ")"); });
        QObject::connect(p, &ImageProvider::hasImageReadyChanged,
                         [log](bool b) { log("hasImageReadyChanged(" + flag(b) + ")"); });
        QObject::connect(p, &ImageProvider::dirNoAccessChanged,
                         [log](bool b) { log("dirNoAccessChanged(" + flag(b) + ")"); });
        QObject::connect(p, &ImageProvider::hasCdUpChanged,
                         [log](bool b) { log("hasCdUpChanged(" + flag(b) + ")"); });
        QObject::connect(p, &ImageProvider::isPlayableChanged,
                         [log](bool b) { log("isPlayableChanged(" + flag(b) + ")"); });
        QObject::connect(p, &ImageProvider::pagesCountChanged,
                         [log](uint n) { log(QStringLiteral("pagesCountChanged(%1)").arg(n)); });
        QObject::connect(p, &ImageProvider::framesCountChanged,
                         [log](uint n) { log(QStringLiteral("framesCountChanged(%1)").arg(n)); });
        QObject::connect(p, &ImageProvider::infoUpdated, [log] { log("infoUpdated"); });
        QObject::connect(p, &ImageProvider::newFrame, [log](const FImage &) { log("newFrame"); });
        QObject::connect(p, &ImageProvider::allFramesLoadStarted, [log] { log("allFramesLoadStarted"); });
        QObject::connect(p, &ImageProvider::allFramesLoadFinished,
                         [log](bool b) { log("allFramesLoadFinished(" + flag(b) + ")"); });
    }

    int count(const QString &entry) const { return entries.count(entry); }
    bool has(const QString &prefix) const
    {
        return std::any_of(entries.begin(), entries.end(),
                           [&](const QString &e) { return e.startsWith(prefix); });
    }
    // The entries whose signal name is one of names, in order.
    QStringList only(const QStringList &names) const
    {
        QStringList out;
        for (const QString &e : entries) {
            if (names.contains(e.section(QLatin1Char('('), 0, 0)))
                out << e;
        }
        return out;
    }
};

const QStringList history = {"hasBackChanged", "hasForwChanged", "hasHistoryChanged"};

// One model per test, with its decode gate opened before the model goes.
struct Fixture
{
    std::unique_ptr<ImageProvider> provider{new ImageProvider};
    std::shared_ptr<TestSupport::DecodeGate> gate{new TestSupport::DecodeGate};
    SignalLog log{provider.get()};

    Fixture() { worker()->setDecodeHook(TestSupport::DecodeGate::hook(gate)); }
    ~Fixture() { gate->open(); }

    ImageProvider *operator->() const { return provider.get(); }
    ImageWorker *worker() const { return provider->loader->imageWorker(); }
    bool idle() const { return !provider->isLoading() && !provider->loader->isBusy(); }
    bool listed() const { return log.has("dirUpdated"); }
};

} // namespace

class TestImageProvider : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase() { DbManager2::instance()->shutDown(); }

    void fileOfAnotherFolder_data();
    void fileOfAnotherFolder();
    void anotherFileInSameFolder();
    void cdUpAtRoot();
    void cdUpOpensParent();
    void nextShowsPreloadedNeighbour();
    void fileShownBeforeItsListingPreloads();
    void nextNextCancelsFirstLoad();
    void wrapInTwoFileFolder();
    void repeatedListingEmptiesCache();
    void trailingSeparatorIsSameFolder();
    void canLoad_data();
    void canLoad();
    void rewrittenFileReloads();
    void reloadNoticeWhileEditing();
    void currentImagePair();
    void historySteps();
    void guardRefusesSteps();
    void deleteCurrentShowsNeighbour();
    void renamedCurrentLandsOnNextFile();
    void namesDifferingInCase();
    void symbolicLinks();
    void missingFile();
    void brokenFileDecodesOnce();
    void unreadableFormatStays_data();
    void unreadableFormatStays();
    void unreadableFolder();
    void emptyFolder();
    void oneFileFolder();
    void lastListingKeptPerFolder();
    void sixteenBitImage();
    void allFramesRequestDuringLoad();
    void singletonIsTheShownImageSource();
};

void TestImageProvider::initTestCase()
{
    FolderAccess::setReadableProbe([](const QString &path) {
        QMutexLocker lock(&lockedMutex);
        return !lockedFolders.contains(path) && QFileInfo(path).isReadable();
    });
    ShellPrompts::setConfirmTrash([](const QString &, WId) { return true; });
}

void TestImageProvider::cleanup()
{
    setLocked({});
}

void TestImageProvider::fileOfAnotherFolder_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("written folder") << QDir(writeFolder(4)).filePath("a3.png");
    QTest::newRow("corpus folder") << TestSupport::corpusFile(
        "deb-golang-github-disintegration-imaging-dev/testdata/flowers.png");
}

void TestImageProvider::fileOfAnotherFolder()
{
    QFETCH(QString, target);
    if (target.isEmpty())
        QSKIP("corpus missing (run ../shared/corpus/fetch.sh): deb-golang-github-disintegration-imaging-dev");
    const QFileInfo info(target);
    const QString folder = info.absolutePath();

    Fixture f;
    f->loadPath(QDir(writeFolder(3)).filePath("a2.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(42)") && f.idle(), Patience);

    f.log.entries.clear();
    f->loadPath(target);
    const QStringList opening = {"dirChanged(" + folder + ")",
                                 "dirnameChanged(" + QDir(folder).dirName() + ")",
                                 "hasCdUpChanged(true)",
                                 "filepathValidChanged(false)",
                                 "filepathValidChanged(true)",
                                 history[0],
                                 history[1],
                                 history[2],
                                 "hasImageReadyChanged(false)",
                                 "loadStarted(" + info.fileName() + ")",
                                 history[0],
                                 history[1],
                                 history[2]};
    QCOMPARE(f.log.entries, opening);

    f.log.entries.clear();
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage") && f.idle(), Patience);
    QCOMPARE(f->filenameAt(f->index()), info.fileName());
    const QStringList decoded =
        f.log.only({"isPlayableChanged", "pagesCountChanged", "framesCountChanged", "infoUpdated",
                    "infoMessage", "hasImageReadyChanged", "newImage"});
    QCOMPARE(decoded, QStringList({"pagesCountChanged(1)", "infoUpdated", "hasImageReadyChanged(true)",
                                   QStringLiteral("newImage(%1)").arg(f.log.lastImage.width())}));
    QVERIFY(!f.log.lastImage.isNull());
    const QStringList listing = f.log.only(
        {"dirUpdated", "dirIsEmptyChanged", "countChanged", "filepathValidChanged", "indexChanged"});
    const QString n = QString::number(f->count());
    QCOMPARE(listing,
             QStringList({"dirUpdated(" + n + ")", "dirIsEmptyChanged(false)", "countChanged(" + n + ")",
                          "filepathValidChanged(true)", QStringLiteral("indexChanged(%1)").arg(f->index())}));
    QCOMPARE(f.log.entries.size(), decoded.size() + listing.size());
    QCOMPARE(f->currentImage().path, QDir::toNativeSeparators(target));
}

void TestImageProvider::anotherFileInSameFolder()
{
    const QString folder = writeFolder(5);
    Fixture f;
    f->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(41)") && f.idle(), Patience);

    f.log.entries.clear();
    f->loadPath(QDir(folder).filePath("a4.png"));
    QCOMPARE(f.log.entries, QStringList({"filepathValidChanged(true)", history[0], history[1], history[2],
                                         "hasImageReadyChanged(false)", "loadStarted(a4.png)",
                                         "indexChanged(3)", history[0], history[1], history[2]}));
    f.log.entries.clear();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage") && f.idle(), Patience);
    QTest::qWait(700); // longer than the watcher's quiet time: no listing may follow
    QCOMPARE(f.log.entries, QStringList({"pagesCountChanged(1)", "infoUpdated", "hasImageReadyChanged(true)",
                                         "newImage(44)"}));
}

void TestImageProvider::cdUpAtRoot()
{
    Fixture f;
    f->loadPath("/");
    QCOMPARE(f->rawDirpath(), QStringLiteral("/"));
    QVERIFY(f.log.entries.contains("hasCdUpChanged(false)"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);

    f.log.entries.clear();
    f->cdUp();
    QCOMPARE(f.log.entries, history);
    QCOMPARE(f->rawDirpath(), QStringLiteral("/"));
}

void TestImageProvider::cdUpOpensParent()
{
    const QString parent = writeFolder(2);
    const QString child = QDir(parent).filePath("sub");
    QDir().mkpath(child);
    writeImage(child, "c.png", 70);

    Fixture f;
    f->loadPath(QDir(child).filePath("c.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(70)") && f.idle(), Patience);
    f.log.entries.clear();
    f->cdUp();
    QCOMPARE(f.log.entries.mid(0, 4),
             QStringList({"dirChanged(" + parent + ")", "dirnameChanged(" + QDir(parent).dirName() + ")",
                          "hasCdUpChanged(true)", "filepathValidChanged(false)"}));
    // Opened without a name: its first file shows when its listing arrives.
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.idle(), Patience);
    QCOMPARE(f->filename(), QStringLiteral("a1.png"));
    QVERIFY(f->hasBack());
}

void TestImageProvider::nextShowsPreloadedNeighbour()
{
    Fixture f;
    f->loadPath(writeFolder(4));
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.gate->decodesOf("a2.png") == 1 && f.idle(),
                             Patience);
    QVERIFY(!f->isCurrentPreloaded());
    const int decodes = f.worker()->decodeCount();

    // Next: the preloaded neighbour shows at once, before the step reports its position.
    f.log.entries.clear();
    f->loadNext();
    QCOMPARE(f.log.only({"newImage", "indexChanged"}), QStringList({"newImage(42)", "indexChanged(1)"}));
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
    QCOMPARE(f.worker()->decodeCount(), decodes + 1); // only the next preload
    QCOMPARE(f.gate->decodesOf("a3.png"), 1);

    // Previous: the image shown before comes back from its slot.
    f.log.entries.clear();
    f->loadPrev();
    QCOMPARE(f.log.only({"newImage", "indexChanged"}), QStringList({"newImage(41)", "indexChanged(0)"}));
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
    // Browsing backward from the first file preloads nothing.
    QCOMPARE(f.worker()->decodeCount(), decodes + 1);

    // And forward again swaps back without a decode.
    f.log.entries.clear();
    f->loadNext();
    QCOMPARE(f.log.only({"newImage"}), QStringList({"newImage(42)"}));
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
    QCOMPARE(f.gate->decodesOf("a1.png"), 1);
    QCOMPARE(f.gate->decodesOf("a2.png"), 1);
}

// A file opened by its path shows before its folder's listing comes (a small picture decodes
// sooner than the folder is read); the listing then brings the neighbour's preload.
void TestImageProvider::fileShownBeforeItsListingPreloads()
{
    const QString folder = writeFolder(3);
    Fixture f;
    f->loadPath(QDir(folder).filePath("a1.png"));
    QTRY_VERIFY_WITH_TIMEOUT(
        f.listed() && f.log.has("newImage(41)") && f.gate->decodesOf("a2.png") == 1 && f.idle(), Patience);
    const int decodes = f.worker()->decodeCount();
    f.log.entries.clear();
    f->loadNext();
    QCOMPARE(f.log.only({"newImage"}), QStringList({"newImage(42)"}));
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
    QCOMPARE(f.worker()->decodeCount(), decodes + 1); // only the next preload
}

void TestImageProvider::nextNextCancelsFirstLoad()
{
    Fixture f;
    f.gate->blocked = QStringLiteral("a2.png");
    f->loadPath(writeFolder(5));
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)"), Patience);
    QVERIFY(f.gate->entered.tryAcquire(1, Patience)); // the preload of a2 is decoding

    f.log.entries.clear();
    f->loadNext(); // takes the running preload over
    QVERIFY(!f.log.has("canceled"));
    f->loadNext(); // abandons it
    QCOMPARE(f.log.count("canceled"), 1);
    QCOMPARE(f.log.count("infoMessage(load canceled)"), 1);
    f.gate->open();

    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage") && f.idle(), Patience);
    QTest::qWait(200);
    QCOMPARE(f.log.only({"newImage", "hasImageReadyChanged", "canceled"}),
             QStringList({"hasImageReadyChanged(false)", "canceled", "hasImageReadyChanged(false)",
                          "hasImageReadyChanged(true)", "newImage(43)"}));
    QCOMPARE(f->filename(), QStringLiteral("a3.png"));
    QCOMPARE(f->index(), 2);
}

void TestImageProvider::wrapInTwoFileFolder()
{
    Fixture f;
    f->loadPath(writeFolder(2));
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.gate->decodesOf("a2.png") == 1 && f.idle(),
                             Patience);
    f->loadNext();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
    // Next from the last file wraps to the first: a step backward, so nothing is preloaded.
    f.log.entries.clear();
    f->loadNext();
    QCOMPARE(f.log.only({"newImage", "indexChanged"}), QStringList({"newImage(41)", "indexChanged(0)"}));
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);
    QCOMPARE(f.worker()->decodeCount(), 2);
}

void TestImageProvider::repeatedListingEmptiesCache()
{
    Fixture f;
    f->loadPath(writeFolder(3));
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.gate->decodesOf("a2.png") == 1 && f.idle(),
                             Patience);
    f->loadNext();
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);

    // The same listing again: positions may have moved, so the slots go; the shown file stays.
    f.log.entries.clear();
    DbManager2::instance()->updateDb();
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);
    QCOMPARE(f.log.only({"indexChanged", "loadStarted", "newImage"}), QStringList({"indexChanged(1)"}));
    // Stepping back to the image shown before decodes it again.
    const int decodes = f.worker()->decodeCount();
    f->loadPrev();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.idle(), Patience);
    QCOMPARE(f.worker()->decodeCount(), decodes + 1);
}

void TestImageProvider::trailingSeparatorIsSameFolder()
{
    const QString folder = writeFolder(2);
    Fixture f;
    f->loadPath(QString());
    QCOMPARE(f.log.entries, QStringList());
    f->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(41)") && f.idle(), Patience);
    f.log.entries.clear();
    f->loadPath(folder + QDir::separator());
    QCOMPARE(f->rawDirpath(), folder);
    QCOMPARE(f.log.entries, history);
    QTest::qWait(300);
    QVERIFY(!f.listed());
}

void TestImageProvider::canLoad_data()
{
    const QString folder = TestSupport::makeTempDir();
    const QString png = writeImage(folder, "picture.png", 20);
    const QString disguised = QDir(folder).filePath("picture.unknownext");
    QFile::copy(png, disguised);
    const QString text = QDir(folder).filePath("notes.png");
    QFile notes(text);
    notes.open(QIODevice::WriteOnly);
    notes.write("not an image at all");
    notes.close();

    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("acceptFolders");
    QTest::addColumn<bool>("expected");
    QTest::newRow("empty") << QString() << true << false;
    QTest::newRow("folder accepted") << folder << true << true;
    QTest::newRow("folder refused") << folder << false << false;
    QTest::newRow("image") << png << false << true;
    QTest::newRow("content known, name not") << disguised << false << true;
    // FreeImage's PNG reader takes the name's word when the content is unknown.
    QTest::newRow("name known, content not") << text << false << true;
    QTest::newRow("missing") << QDir(folder).filePath("gone.png") << true << false;
}

void TestImageProvider::canLoad()
{
    QFETCH(QString, path);
    QFETCH(bool, acceptFolders);
    QFETCH(bool, expected);
    QCOMPARE(ImageProvider::canLoad(path, acceptFolders), expected);
}

void TestImageProvider::rewrittenFileReloads()
{
    const QString folder = writeFolder(3);
    Fixture f;
    f->loadPath(QDir(folder).filePath("a1.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(41)") && f.idle(), Patience);

    const QString path = writeImage(folder, "a1.png", 90);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();

    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(90)"), Patience);
    QCOMPARE(f->filename(), QStringLiteral("a1.png"));
    QCOMPARE(f->index(), 0);
    QCOMPARE(f->currentImage().image.width(), 90u);
}

void TestImageProvider::reloadNoticeWhileEditing()
{
    const QString folder = writeFolder(2);
    Fixture f;
    f->loadPath(QDir(folder).filePath("a1.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(41)") && f.idle(), Patience);
    f->editing = true;

    // Answers the notice when it shows, and remembers what it said.
    QString notice;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        for (QLabel *label : modal->findChildren<QLabel *>())
            notice += label->text();
        for (QAbstractButton *button : modal->findChildren<QAbstractButton *>()) {
            if (button->text() == QLatin1String("Continue"))
                button->click();
        }
    });
    answer.start(20);

    writeImage(folder, "a1.png", 95);
    QFile file(QDir(folder).filePath("a1.png"));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();

    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(95)"), Patience);
    QCOMPARE(notice, QStringLiteral("Image has been modified and will now reload"));
}

void TestImageProvider::currentImagePair()
{
    const QString folder = writeFolder(3);
    Fixture f;
    f->loadPath(QDir(folder).filePath("a1.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(41)") && f.idle(), Patience);
    const QString shown = QDir::toNativeSeparators(QDir(folder).filePath("a1.png"));
    ImageProvider::CurrentImage current = f->currentImage();
    QCOMPARE(current.path, shown);
    QCOMPARE(current.image.bits(), f.log.lastImage.bits()); // shared, not copied

    // While a load runs, the path is the new file's and there is no image yet.
    f.gate->blocked = QStringLiteral("a3.png");
    f->loadPos(2);
    QVERIFY(f.gate->entered.tryAcquire(1, Patience));
    current = f->currentImage();
    QCOMPARE(current.path, QDir::toNativeSeparators(QDir(folder).filePath("a3.png")));
    QVERIFY(current.image.isNull());
    f.gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(43)") && f.idle(), Patience);
    QCOMPARE(f->currentImage().image.width(), 43u);

    // A file the viewer wrote drops the shown copy; another path leaves it.
    f->fileChanged(shown);
    QVERIFY(!f->currentImage().image.isNull());
    f->fileChanged(f->filepath());
    QVERIFY(f->currentImage().image.isNull());
}

void TestImageProvider::historySteps()
{
    const QString first = writeFolder(3);
    const QString second = writeFolder(1);
    Fixture f;
    QVERIFY(!f->hasBack() && !f->hasForw());
    f->back();
    QCOMPARE(f.log.entries, QStringList());

    f->loadPath(QDir(first).filePath("a1.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(41)") && f.idle(), Patience);
    f->loadPos(2);
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(43)") && f.idle(), Patience);
    f->loadPath(QDir(second).filePath("a1.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f->count() == 1 && f.idle(), Patience);
    QVERIFY(f->hasBack() && !f->hasForw());

    f->back(); // the last file shown in the folder before
    QCOMPARE(f->rawDirpath(), first);
    QCOMPARE(f->filename(), QStringLiteral("a3.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f->count() == 3 && f.idle(), Patience);
    QCOMPARE(f->filename(), QStringLiteral("a3.png"));
    f->back();
    QCOMPARE(f->filename(), QStringLiteral("a1.png"));
    QVERIFY(!f->hasBack() && f->hasForw());
    QTRY_VERIFY_WITH_TIMEOUT(f.idle(), Patience);

    f->forw();
    f->forw();
    QCOMPARE(f->rawDirpath(), second);
    QVERIFY(f->hasBack() && !f->hasForw());
    QTRY_VERIFY_WITH_TIMEOUT(f->count() == 1 && f.idle(), Patience);

    // A new file after stepping back drops the forward part.
    f->back();
    QTRY_VERIFY_WITH_TIMEOUT(f->count() == 3 && f.idle(), Patience);
    f->loadPos(1);
    QVERIFY(!f->hasForw());
}

void TestImageProvider::guardRefusesSteps()
{
    const QString folder = writeFolder(3);
    Fixture f;
    f->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.idle(), Patience);

    struct Refuse
    {
        int asked = 0;
        bool allow()
        {
            ++asked;
            return false;
        }
    } refuse;
    f->guard = Fn<bool()>::bind<&Refuse::allow>(&refuse);
    f.log.entries.clear();
    f->loadNext();
    QVERIFY(!f->loadPos(2));
    f->loadPath(writeFolder(1));
    f->cdUp();
    QCOMPARE(f.log.entries, QStringList());
    QCOMPARE(refuse.asked, 4);
    QCOMPARE(f->index(), 0);
    f->guard = Fn<bool()>();
}

void TestImageProvider::deleteCurrentShowsNeighbour()
{
    const QString folder = writeFolder(3);
    Fixture f;
    f->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.gate->decodesOf("a2.png") == 1 && f.idle(),
                             Patience);

    f.log.entries.clear();
    f->deleteCurrent();
    QCOMPARE(f.log.only({"newImage"}), QStringList({"newImage(null)", "newImage(42)"}));
    QCOMPARE(f->filename(), QStringLiteral("a2.png"));
    QVERIFY(!QFile::exists(QDir(folder).filePath("a1.png")));
    const QString trash = qEnvironmentVariable("XDG_DATA_HOME") + "/Trash/files/a1.png";
    QVERIFY2(QFile::exists(trash), qPrintable(trash));

    // The next listing drops the deleted name and keeps the shown file.
    QTRY_VERIFY_WITH_TIMEOUT(f->count() == 2, Patience);
    QCOMPARE(f->index(), 0);
    QCOMPARE(f->filename(), QStringLiteral("a2.png"));
}

void TestImageProvider::renamedCurrentLandsOnNextFile()
{
    const QString folder = TestSupport::makeTempDir();
    writeImage(folder, "img10.png", 60);
    writeImage(folder, "img11.png", 61);
    Fixture f;
    f->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(60)") && f.idle(), Patience);
    f->loadNext();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(61)") && f.idle(), Patience);
    QCOMPARE(f->index(), 1);

    // Browsing forward, the current file is renamed so that it sorts first.
    f.log.entries.clear();
    QVERIFY(QFile::rename(QDir(folder).filePath("img11.png"), QDir(folder).filePath("img2.png")));
    QTRY_VERIFY_WITH_TIMEOUT(f->count() == 2 && f->filenameAt(0) == "img2.png", Patience);
    QCOMPARE(f->filename(), QStringLiteral("img10.png"));
    QCOMPARE(f->index(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(60)") && f.idle(), Patience);
}

void TestImageProvider::namesDifferingInCase()
{
    const QString folder = TestSupport::makeTempDir();
    writeImage(folder, "A.png", 60);
    writeImage(folder, "a.png", 40);
    writeImage(folder, "b.png", 50);
    Fixture f;
    f->loadPath(QDir(folder).filePath("a.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(40)") && f.idle(), Patience);
    QCOMPARE(f->count(), 3);
    QCOMPARE(f->filenameAt(f->index()), QStringLiteral("a.png"));

    // The other case vanishes: the shown file stays, unreloaded.
    f.log.entries.clear();
    QVERIFY(QFile::remove(QDir(folder).filePath("A.png")));
    QTRY_VERIFY_WITH_TIMEOUT(f->count() == 2 && f.idle(), Patience);
    QCOMPARE(f->filename(), QStringLiteral("a.png"));
    QCOMPARE(f->filenameAt(f->index()), QStringLiteral("a.png"));
    QVERIFY(!f.log.has("newImage"));

    f->loadNext();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(50)") && f.idle(), Patience);
}

void TestImageProvider::symbolicLinks()
{
    const QString target = writeFolder(2);
    const QString links = TestSupport::makeTempDir();
    QVERIFY(QFile::link(QDir(target).filePath("a2.png"), QDir(links).filePath("shown.png")));
    QVERIFY(QFile::link(target, QDir(links).filePath("folder")));

    Fixture f;
    // A link to an image opens that image, through the link in its own folder.
    f->loadPath(QDir(links).filePath("shown.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(42)") && f.idle(), Patience);
    QCOMPARE(f->rawDirpath(), links);
    QCOMPARE(f->filename(), QStringLiteral("shown.png"));

    // A link to a folder opens the folder it points at.
    f.log.entries.clear();
    f->loadPath(QDir(links).filePath("folder"));
    QCOMPARE(f->rawDirpath(), target);
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.idle(), Patience);
    QCOMPARE(f->filename(), QStringLiteral("a1.png"));
}

void TestImageProvider::missingFile()
{
    const QString folder = writeFolder(2);
    Fixture f;
    f->loadPath(QDir(folder).filePath("gone.png"));
    QCOMPARE(f.log.entries.mid(f.log.entries.indexOf("loadStarted(gone.png)") + 1),
             QStringList({"infoMessage(gone.png: file does not exist)", "pagesCountChanged(0)", "infoUpdated",
                          "newImage(null)", history[0], history[1], history[2]}));
    QVERIFY(f->currentImage().image.isNull());

    // The listing keeps the missing name and loads nothing else; next goes on from the place
    // the name would take, after the last file here, so to the first.
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);
    QCOMPARE(f->filename(), QStringLiteral("gone.png"));
    QCOMPARE(f->index(), -1);
    QVERIFY(!f.log.has("newImage(4"));
    QCOMPARE(f.log.count("infoMessage(gone.png: file does not exist)"), 1);
    f->loadNext();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.idle(), Patience);
    QCOMPARE(f->filename(), QStringLiteral("a1.png"));
}

// A file that fails to decode is not decoded again by the listings that follow, until it changes.
void TestImageProvider::brokenFileDecodesOnce()
{
    const QString folder = writeFolder(1);
    const QString path = writeImage(folder, "a2.png", 300, 300);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.resize(file.size() / 2));
    file.close();
    Fixture f;
    f->loadPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(null)") && f.idle(), Patience);
    const int listings = f.log.count("dirUpdated(2)");
    DbManager2::instance()->updateDb();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.count("dirUpdated(2)") > listings && f.idle(), Patience);
    QCOMPARE(f.gate->decodesOf("a2.png"), 1);

    // Mended, it loads at the next listing.
    writeImage(folder, "a2.png", 90);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    file.close();
    DbManager2::instance()->updateDb();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(90)"), Patience);
    QCOMPARE(f.gate->decodesOf("a2.png"), 2);
}

void TestImageProvider::unreadableFormatStays_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("a vector drawing")
        << "b.svg" << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"8\" height=\"8\"/>");
    QTest::newRow("a text file") << "b.txt" << QByteArray("just some notes\n");
    QTest::newRow("a picture of a format no decoder knows") << "b.avif"
                                                            << QByteArray("\0\0\0\x1c"
                                                                          "ftypavif\0\0\0\0avifmif1miaf",
                                                                          28);
}

void TestImageProvider::unreadableFormatStays()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const QString folder = TestSupport::makeTempDir();
    writeImage(folder, "a1.png", 41);
    writeImage(folder, "a2.png", 42);
    writeImage(folder, "c1.png", 43);
    const QString path = QDir(folder).filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // Opened by name, the file stays the current one after its folder's listing, which lacks
    // it, and says why nothing shows.
    Fixture f;
    f->loadPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);
    QCOMPARE(f->count(), 3);
    QCOMPARE(f->filename(), name);
    QCOMPARE(f->index(), -1);
    QVERIFY(f->currentImage().image.isNull());
    QCOMPARE(f.log.only({"loadStarted", "infoMessage", "newImage", "indexChanged"}),
             QStringList({"loadStarted(" + name + ")",
                          "infoMessage(" + name + ": this format cannot be shown)", "newImage(null)"}));

    // Browsing goes on from the place its name takes among the files: between a2 and c1.
    f->loadNext();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(43)") && f.idle(), Patience);
    QCOMPARE(f->index(), 2);
    f->loadPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(f->filename() == name && f.log.count("newImage(null)") == 2 && f.idle(),
                             Patience);
    f->loadPrev();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(42)") && f.idle(), Patience);
    QCOMPARE(f->index(), 1);
}

void TestImageProvider::unreadableFolder()
{
    const QString locked = writeFolder(2);
    setLocked({locked});
    Fixture f;
    f->loadPath(locked);
    QVERIFY(f.log.entries.contains("dirNoAccessChanged(true)"));
    QVERIFY(f.log.entries.contains("infoMessage(No permissions to read directory " + QDir(locked).dirName() +
                                   ")"));
    QVERIFY(!f->isDirReadable());
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);
    QVERIFY(!f.log.has("newImage(4"));
    QVERIFY(!f.log.entries.filter("contains no image files").size());
    QCOMPARE(f->count(), 0);

    f.log.entries.clear();
    f->loadPath(writeFolder(1));
    QVERIFY(f.log.entries.contains("dirNoAccessChanged(false)"));
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(41)") && f.idle(), Patience);
}

void TestImageProvider::emptyFolder()
{
    const QString folder = TestSupport::makeTempDir();
    Fixture f;
    f->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);
    QVERIFY(f.log.entries.contains("infoMessage(" + QDir(folder).dirName() + " contains no image files)"));
    QCOMPARE(f.log.only({"dirIsEmptyChanged", "countChanged"}),
             QStringList({"dirIsEmptyChanged(true)", "countChanged(0)"}));
    QCOMPARE(f.log.entries.filter("newImage").last(), QStringLiteral("newImage(null)"));
    QCOMPARE(f->index(), -1);

    f.log.entries.clear();
    QVERIFY(f->loadPos(-1));
    f->loadLast();
    f->loadNext();
    f->deleteCurrent();
    QCOMPARE(f.log.entries, QStringList());
}

void TestImageProvider::lastListingKeptPerFolder()
{
    const QString three = writeFolder(3);
    const QString two = writeFolder(2);
    Fixture f;
    QVERIFY(f->entries().isEmpty());
    f->loadPath(three);
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);
    QStringList names;
    for (const DbEntry &entry : f->entries())
        names << entry.value(EntryKeys::name).toString();
    QCOMPARE(names, QStringList({"a1.png", "a2.png", "a3.png"}));

    // Another folder's listing replaces it; until it comes, the old one is not offered.
    f.log.entries.clear();
    f->loadPath(two);
    QVERIFY(f->entries().isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.idle(), Patience);
    QCOMPARE(f->entries().size(), 2);
}

void TestImageProvider::oneFileFolder()
{
    const QString folder = writeFolder(1);
    Fixture f;
    f->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage(41)") && f.idle(), Patience);
    QCOMPARE(f.worker()->decodeCount(), 1); // no neighbour to preload

    f.log.entries.clear();
    f->loadNext();
    f->loadPrev();
    QVERIFY(f->loadPos(0));
    QCOMPARE(f.log.entries, QStringList());

    f->deleteCurrent();
    QCOMPARE(f.log.only({"newImage", "loadStarted"}), QStringList({"newImage(null)"}));
    QCOMPARE(f->index(), 0);
    QVERIFY(!QFile::exists(QDir(folder).filePath("a1.png")));
}

void TestImageProvider::sixteenBitImage()
{
    const QString folder = TestSupport::makeTempDir();
    writeImage(folder, "a.png", 40);
    QVERIFY(!writeRgb16(folder, "b.png", 64, 32).isEmpty());

    // Opened directly: the one image shown is the 8-bit preview.
    Fixture f;
    f->loadPath(QDir(folder).filePath("b.png"));
    QTRY_VERIFY_WITH_TIMEOUT(f.listed() && f.log.has("newImage") && f.idle(), Patience);
    QCOMPARE(f.log.only({"newImage", "hasImageReadyChanged"}),
             QStringList({"hasImageReadyChanged(false)", "hasImageReadyChanged(true)", "newImage(64)"}));
    QCOMPARE(FreeImage_GetImageType(f.log.lastImage.bitmap()), FIT_BITMAP);

    // Reached through the preload of its neighbour: the same preview, no raw 16-bit image.
    Fixture g;
    g->loadPath(folder);
    QTRY_VERIFY_WITH_TIMEOUT(g.log.has("newImage(40)") && g.gate->decodesOf("b.png") == 1 && g.idle(),
                             Patience);
    g->loadNext();
    QCOMPARE(g.log.only({"newImage"}), QStringList({"newImage(null)", "newImage(40)", "newImage(64)"}));
    QCOMPARE(FreeImage_GetImageType(g.log.lastImage.bitmap()), FIT_BITMAP);
    QCOMPARE(g.gate->decodesOf("b.png"), 1);
}

void TestImageProvider::allFramesRequestDuringLoad()
{
    const QString folder = TestSupport::makeTempDir();
    QVERIFY(!writeAnimatedGif(folder, "anim.gif", 3).isEmpty());
    Fixture f;
    f.gate->blocked = QStringLiteral("anim.gif");
    f->loadPath(QDir(folder).filePath("anim.gif"));
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("isPlayableChanged(true)"), Patience);
    QVERIFY(f.gate->entered.tryAcquire(1, Patience));

    // The image itself is still loading: no all-frames load starts.
    f->startAllFramesLoad();
    QVERIFY(!f.log.has("allFramesLoadStarted"));
    QVERIFY(f->isLoading());
    f.gate->open();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("newImage(30)") && f.idle(), Patience);
    QCOMPARE(f.log.only({"framesCountChanged"}), QStringList({"framesCountChanged(3)"}));
    // The folder's listing may come after the picture on a loaded machine.
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("dirUpdated") && f.log.has("indexChanged"), Patience);

    f.log.entries.clear();
    f->startAllFramesLoad();
    QTRY_VERIFY_WITH_TIMEOUT(f.log.has("allFramesLoadFinished"), Patience);
    QVERIFY2(f.log.entries.size() == 5, qPrintable(f.log.entries.join(QStringLiteral(", "))));
    QCOMPARE(f.log.entries, QStringList({"allFramesLoadStarted", "newFrame", "newFrame", "newFrame",
                                         "allFramesLoadFinished(true)"}));
    QVERIFY(!f->isLoading());
}

void TestImageProvider::singletonIsTheShownImageSource()
{
    const QString path = QDir(writeFolder(2)).filePath("a2.png");
    ImageProvider *provider = ImageProvider::instance();
    QCOMPARE(ImageProvider::instance(), provider);
    SignalLog log(provider);
    provider->loadPath(path);
    QTRY_VERIFY_WITH_TIMEOUT(log.has("newImage(42)"), Patience);
    const ShownImage::Current shown = ShownImage::current();
    QCOMPARE(shown.path, QDir::toNativeSeparators(path));
    QCOMPARE(shown.image.bits(), log.lastImage.bits());
}

QTEST_MAIN(TestImageProvider)
#include "tst_imageprovider.moc"

// The thumbnail cache: level rules and file names, sources and the size as shown, stored levels
// coming back without a decode, the database-thread item and the pool batch, cancellation,
// damaged files, scaled previews and two processes filling one folder.
#include "app/DecoderPool.h"
#include "app/FImage.h"
#include "app/ImageFormats.h"
#include "app/Names.h"
#include "app/SizeFit.h"
#include "db/DBWorker.h"
#include "db/DbManager2.h"
#include "db/ShownImage.h"
#include "tests/db/DbTestUtil.h"
#include "tests/support/SmallFileSystem.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest/QtTest>

#include <FreeImage.h>

using namespace DbTest;

namespace {

const QString orientationDir = QStringLiteral("deb-golang-github-disintegration-imaging-dev/testdata/");
const QString largeNoThumb = QStringLiteral("deb-lomiri-wallpapers-20.04/Kleiber_by_Lukas_Baubkus.jpg");
const QString largeWithThumb =
    QStringLiteral("deb-lomiri-wallpapers-20.04/Painting-Colors_by__herobrine7gamer.jpg");

int goOn(void *, double)
{
    return 1;
}

QString copyCorpus(const QString &relative, const QString &folder, const QString &name = QString())
{
    const QString source = TestSupport::corpusFile(relative);
    if (source.isEmpty())
        return QString();
    const QString target = QDir(folder).filePath(name.isEmpty() ? QFileInfo(source).fileName() : name);
    return QFile::copy(source, target) ? target : QString();
}

struct ThumbRow
{
    qint64 imageID = -1;
    int dirID = -1;
    QVariant levels[4];
    int width = 0;
    int height = 0;
};

ThumbRow thumbRow(const QString &dbPath, const QString &name)
{
    ThumbRow row;
    const QString connection = QStringLiteral("thumbrows");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery query(db);
            query.prepare(QStringLiteral("select imageID, dirID, thumb, thumbx2, thumbx4, thumbx8, width, "
                                         "height from images where name = ?"));
            query.addBindValue(name);
            if (query.exec() && query.next()) {
                row.imageID = query.value(0).toLongLong();
                row.dirID = query.value(1).toInt();
                for (int i = 0; i < 4; ++i)
                    row.levels[i] = query.value(2 + i);
                row.width = query.value(6).toInt();
                row.height = query.value(7).toInt();
            }
        }
    }
    QSqlDatabase::removeDatabase(connection);
    return row;
}

FREE_IMAGE_FORMAT formatOfBytes(QByteArray bytes)
{
    FIMEMORY *memory = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(bytes.data()), DWORD(bytes.size()));
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
    FreeImage_CloseMemory(memory);
    return format;
}

// The level's size: fitted into the edge, never enlarged; halving may cost a pixel.
bool hasLevelSize(const QSize &image, const QSize &picture, int level)
{
    int w = picture.width(), h = picture.height();
    const int edge = int(DBWorker::thumbSize(unsigned(level)));
    if (w > edge || h > edge)
        SizeFit(w, h, edge, edge, SizeFitInside);
    return qAbs(image.width() - w) <= 1 && qAbs(image.height() - h) <= 1 &&
           qMax(image.width(), image.height()) <= edge;
}

QSize sizeOf(const QVariant &thumb)
{
    if (thumb.canConvert<FImage>()) {
        const FImage image = thumb.value<FImage>();
        return QSize(int(image.width()), int(image.height()));
    }
    return thumb.value<QImage>().size();
}

// Mean absolute difference of two bitmaps of one size, as 24-bit.
double meanDifference(FIBITMAP *a, FIBITMAP *b)
{
    FIBITMAP *ca = FreeImage_ConvertTo24Bits(a);
    FIBITMAP *cb = FreeImage_ConvertTo24Bits(b);
    double sum = 0;
    const unsigned w = FreeImage_GetWidth(ca), h = FreeImage_GetHeight(ca);
    for (unsigned y = 0; y < h; ++y) {
        const BYTE *ra = FreeImage_GetScanLine(ca, int(y));
        const BYTE *rb = FreeImage_GetScanLine(cb, int(y));
        for (unsigned x = 0; x < w * 3; ++x)
            sum += qAbs(int(ra[x]) - int(rb[x]));
    }
    FreeImage_Unload(ca);
    FreeImage_Unload(cb);
    return sum / (double(w) * h * 3);
}

// A 1400 x 1000 stored JPEG that carries the EXIF block (orientation) of a corpus file, with or
// without a 140 x 100 embedded thumbnail of the same stored pixels.
bool writeTurnedJpeg(const QString &corpusSource, const QString &path, bool withThumbnail)
{
    FIBITMAP *stored = FreeImage_Load(FIF_JPEG, QFile::encodeName(corpusSource).constData(), 0);
    if (!stored)
        return false;
    FIBITMAP *big = FreeImage_Rescale(stored, 1400, 1000, FILTER_BILINEAR);
    FreeImage_CloneMetadata(big, stored);
    if (withThumbnail) {
        FIBITMAP *thumb = FreeImage_Rescale(stored, 140, 100, FILTER_BILINEAR);
        FreeImage_SetThumbnail(big, thumb);
        FreeImage_Unload(thumb);
    }
    const bool ok = FreeImage_Save(FIF_JPEG, big, QFile::encodeName(path).constData(), 0);
    FreeImage_Unload(big);
    FreeImage_Unload(stored);
    return ok;
}

// A receiver whose results can be counted from a point on.
int resultsSince(const Receiver &receiver, int from, int userValue)
{
    int count = 0;
    for (int i = from; i < receiver.results.size(); ++i)
        count += receiver.results.at(i).userValue == userValue;
    return count;
}

// Every entry delivered so far for userValue, by key.
QHash<QString, DbEntry> entriesByKey(const Receiver &receiver, int userValue, int from = 0)
{
    QHash<QString, DbEntry> byKey;
    for (int i = from; i < receiver.results.size(); ++i) {
        if (receiver.results.at(i).userValue != userValue)
            continue;
        for (const DbEntry &entry : receiver.results.at(i).value.value<DbEntryList>())
            byKey.insert(entry.value(EntryKeys::key).toString(), entry);
    }
    return byKey;
}

// A gradient with noise, so the file is mostly scan data, saved as JPEG with flags.
bool writeNoisyJpeg(const QString &path, int width, int height, int flags)
{
    FIBITMAP *dib = TestSupport::makeGradient(width, height, 24);
    quint32 state = 12345;
    for (int y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(dib, y);
        for (int x = 0; x < width * 3; ++x) {
            state = state * 1103515245u + 12345u;
            row[x] = BYTE(qBound(0, int(row[x]) + int((state >> 24) % 32) - 16, 255));
        }
    }
    const bool saved = TestSupport::saveBitmap(dib, path, flags);
    FreeImage_Unload(dib);
    return saved;
}

// Bytes this process and its decoder processes have read so far ("rchar").
qint64 bytesRead()
{
    QList<qint64> pids = DecoderPool::instance().processIds();
    pids.prepend(QCoreApplication::applicationPid());
    qint64 total = 0;
    for (qint64 pid : qAsConst(pids)) {
        QFile io(QStringLiteral("/proc/%1/io").arg(pid));
        if (!io.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : io.readAll().split('\n')) {
            if (line.startsWith("rchar:"))
                total += line.mid(6).trimmed().toLongLong();
        }
    }
    return total;
}

class Fixture
{
public:
    explicit Fixture(const QString &dataFolder = TestSupport::makeTempDir())
        : data(dataFolder)
        , folder(TestSupport::makeTempDir())
        , manager(data)
    {}

    QString dbPath() const { return QDir(data).filePath(QStringLiteral("LumoFiles.db")); }

    bool changeInto(const QString &path)
    {
        QSignalSpy spy(&manager, &DbManager2::updated);
        manager.doChangeDir(path);
        return spy.wait(30000);
    }

    // Asks and waits until every name has an entry; the entries by key.
    QHash<QString, DbEntry> thumbs(const QStringList &names, unsigned level, int flags = DBWorker::AsFImage)
    {
        const int from = receiver.results.size();
        manager.doQueueThumbs(&receiver, 7, QVariantList(names.cbegin(), names.cend()), level, flags);
        waitUntil([&] { return entriesByKey(receiver, 7, from).size() >= names.size(); });
        return entriesByKey(receiver, 7, from);
    }

    QString data;
    QString folder;
    DbManager2 manager;
    Receiver receiver;
};

} // namespace

class TestThumbs : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { ShownImage::setSource({}); }

    void levelRules_data();
    void levelRules();
    void levelFileNames();
    void sizeAsShown_data();
    void sizeAsShown();
    void noHeaderFormatsDecodeOnce_data();
    void noHeaderFormatsDecodeOnce();
    void smallPictureStoresBothLevels();
    void corpusFolderFillsEveryLevel();
    void oneMissingOnDatabaseThreadSeveralInBatch();
    void pathsFromSeveralFolders();
    void cancelingReceiverStopsBatch();
    void folderChangeDropsPending();
    void damagedFilesGiveNoThumbnail();
    void foreignLevelFileNameIsNotFollowed();
    void scaledPreview();
    void twoProcessesFillOneFolder();
    void batchReadsEachFileOnce();
    void readOnlyDataFolderStillGivesThumbnails();
};

void TestThumbs::levelRules_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("useful");
    QTest::addColumn<int>("levelForSize");

    QTest::newRow("127x50") << QSize(127, 50) << 1 << true << 1;
    QTest::newRow("128x128") << QSize(128, 128) << 2 << true << 2;
    QTest::newRow("300x511") << QSize(300, 511) << 3 << false << 3;
    QTest::newRow("512x10") << QSize(512, 10) << 4 << false << 4;
    QTest::newRow("2046x100") << QSize(2046, 100) << 3 << true << 4;
    QTest::newRow("2045x2045") << QSize(2045, 2045) << 3 << false << 4;
    QTest::newRow("100x4094") << QSize(100, 4094) << 4 << true << 4;
    QTest::newRow("4093x4093") << QSize(4093, 4093) << 4 << false << 4;
    QTest::newRow("0x0 level 2") << QSize(0, 0) << 2 << true << 1;
    QTest::newRow("invalid") << QSize() << 4 << true << 4;
}

void TestThumbs::levelRules()
{
    QFETCH(QSize, size);
    QFETCH(int, level);
    QFETCH(bool, useful);
    QFETCH(int, levelForSize);
    QCOMPARE(DbManager2::isLevelUseful(level, size), useful);
    QCOMPARE(DbManager2::levelForSize(size), levelForSize);
    QCOMPARE(DbManager2::thumbSize(unsigned(level)), 128u << (level - 1));
    QCOMPARE(DbManager2::reachesLevel(size, 1), !DbManager2::isSmallerThanLevel(size, 1));
    QCOMPARE(DbManager2::thumbSize(0), 1024u);
    QCOMPARE(DbManager2::thumbSize(9), 1024u);
}

void TestThumbs::levelFileNames()
{
    // These two collided when names were folder id rotated by 16 bits XOR image id.
    QVERIFY(DBWorker::levelFileName(1, 131077) != DBWorker::levelFileName(3, 5));
    QCOMPARE(DBWorker::levelFileName(3, 5), QStringLiteral("3_5"));
    QVERIFY(DBWorker::isLevelFileName(QStringLiteral("3_5")));
    for (const char *bad : {"", "65541", "../3_5", "3_5/..", "3_5.jpg", "/tmp/3_5", "3_-5"})
        QVERIFY2(!DBWorker::isLevelFileName(QString::fromLatin1(bad)), bad);

    DBWorker worker(nullptr, TestSupport::makeTempDir());
    QVERIFY(worker.thumbFilePath(QStringLiteral("../../LumoFiles.db"), 4).isEmpty());
    QVERIFY(worker.thumbFilePath(QStringLiteral("3_5"), 8).endsWith(QStringLiteral("/thumbs/x8/3_5")));
}

void TestThumbs::sizeAsShown_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<QString>("source");
    for (int orientation : {1, 6, 8}) {
        for (const char *source : {"reduced decode", "full decode", "embedded thumbnail"}) {
            QTest::addRow("orientation %d, %s", orientation, source)
                << orientation << QString::fromLatin1(source);
        }
    }
}

// The stored width and height and the level are the picture as the viewer shows it, whatever
// served as the source.
void TestThumbs::sizeAsShown()
{
    QFETCH(int, orientation);
    QFETCH(QString, source);
    LUMO_CORPUS_FILE(corpus, orientationDir + QStringLiteral("orientation_%1.jpg").arg(orientation));
    const QString folder = TestSupport::makeTempDir();
    const QString plain = QDir(folder).filePath(QStringLiteral("plain.jpg"));
    const QString withThumb = QDir(folder).filePath(QStringLiteral("thumb.jpg"));
    QVERIFY(writeTurnedJpeg(corpus, plain, false));
    QVERIFY(writeTurnedJpeg(corpus, withThumb, true));
    const FImage upright = loadFImage(plain); // the viewer's own, EXIF-turning load
    QVERIFY(!upright.isNull());
    const QSize shown(int(upright.width()), int(upright.height()));
    QCOMPARE(shown, orientation == 1 ? QSize(1400, 1000) : QSize(1000, 1400));

    QString path = plain;
    int expectedReads = 2; // header, then the reduced decode
    if (source == QLatin1String("full decode")) {
        ShownImage::setSource([&] { return ShownImage::Current{QDir::toNativeSeparators(plain), upright}; });
        expectedReads = 0;
    } else if (source == QLatin1String("embedded thumbnail")) {
        path = withThumb;
        expectedReads = 1; // the header carries the thumbnail
    }

    DBWorker worker(nullptr, TestSupport::makeTempDir());
    unsigned width = 0, height = 0;
    const int readsBefore = DBWorker::sourceReads();
    const QVector<FImage> levels = worker.loadScaledLevels(path, 0, 1, width, height, goOn, false);
    QCOMPARE(DBWorker::sourceReads() - readsBefore, expectedReads);
    QCOMPARE(QSize(int(width), int(height)), shown);
    QCOMPARE(levels.size(), 1);
    const QSize levelSize(int(levels.first().width()), int(levels.first().height()));
    QVERIFY2(hasLevelSize(levelSize, shown, 1),
             qPrintable(QStringLiteral("%1x%2").arg(levelSize.width()).arg(levelSize.height())));

    // Turned the right way: close to the upright picture scaled down.
    FIBITMAP *reference =
        FreeImage_Rescale(upright.bitmap(), levelSize.width(), levelSize.height(), FILTER_BILINEAR);
    const double difference = meanDifference(reference, levels.first().bitmap());
    FreeImage_Unload(reference);
    QVERIFY2(difference < 25, qPrintable(QString::number(difference)));
}

void TestThumbs::noHeaderFormatsDecodeOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("reads");
    QTest::addColumn<bool>("levels");
    QTest::newRow("gif") << "a.gif" << 0 << 1 << true;
    QTest::newRow("gif, embedded only") << "a.gif" << int(DBWorker::EmbeddedOnly) << 0 << false;
    QTest::newRow("j2k") << "a.j2k" << 0 << 1 << true;
    QTest::newRow("j2k, embedded only") << "a.j2k" << int(DBWorker::EmbeddedOnly) << 0 << false;
    QTest::newRow("png, embedded only") << "a.png" << int(DBWorker::EmbeddedOnly) << 1 << false;
}

void TestThumbs::noHeaderFormatsDecodeOnce()
{
    QFETCH(QString, name);
    QFETCH(int, flags);
    QFETCH(int, reads);
    QFETCH(bool, levels);
    const QString path = QDir(TestSupport::makeTempDir()).filePath(name);
    if (name.endsWith(QLatin1String(".gif")))
        QVERIFY(writeGif(path, 1));
    else
        QVERIFY(writeImage(path, 300, 200));

    DBWorker worker(nullptr, TestSupport::makeTempDir());
    unsigned width = 0, height = 0;
    const int before = DBWorker::sourceReads();
    const QVector<FImage> made = worker.loadScaledLevels(path, flags, 1, width, height, goOn, false);
    QCOMPARE(DBWorker::sourceReads() - before, reads);
    QCOMPARE(!made.isEmpty(), levels);
}

void TestThumbs::smallPictureStoresBothLevels()
{
    Fixture fx;
    const QString path = QDir(fx.folder).filePath(QStringLiteral("small.png"));
    QVERIFY(writeImage(path, 100, 50));
    QVERIFY(fx.changeInto(fx.folder));
    const auto entries = fx.thumbs({QStringLiteral("small.png")}, 2);
    QCOMPARE(sizeOf(entries.value(QStringLiteral("small.png")).value(EntryKeys::thumb)), QSize(100, 50));
    QVERIFY(
        waitUntil([&] { return !thumbRow(fx.dbPath(), QStringLiteral("small.png")).levels[1].isNull(); }));
    const ThumbRow row = thumbRow(fx.dbPath(), QStringLiteral("small.png"));
    QVERIFY(!row.levels[0].isNull());
    QVERIFY(!row.levels[1].isNull());
    QVERIFY(row.levels[2].isNull());
}

void TestThumbs::corpusFolderFillsEveryLevel()
{
    Fixture fx;
    const QStringList sources = {
        largeNoThumb,
        largeWithThumb,
        QStringLiteral("deb-golang-1.19-src/png/testdata/pngsuite/basn6a08.png"),
        QStringLiteral("npm-gifuct-js/horses.gif"),
        QStringLiteral("deb-golang-golang-x-image-dev/testdata/video-001-16bit.tiff"),
        QStringLiteral("deb-blender-data/world/studio.exr")};
    QStringList names;
    for (const QString &source : sources) {
        const QString copied = copyCorpus(source, fx.folder);
        if (copied.isEmpty())
            QSKIP(qPrintable(QStringLiteral("corpus file missing: ") + source));
        names.append(QFileInfo(copied).fileName());
    }
    // A large picture with transparency: its large levels go to PNG files.
    FIBITMAP *alpha = TestSupport::makeGradient(2400, 1600, 32);
    for (int y = 0; y < 800; ++y) {
        BYTE *row = FreeImage_GetScanLine(alpha, y);
        for (int x = 0; x < 2400; ++x)
            row[x * 4 + FI_RGBA_ALPHA] = 96;
    }
    QVERIFY(TestSupport::saveBitmap(alpha, QDir(fx.folder).filePath(QStringLiteral("alpha.png"))));
    FreeImage_Unload(alpha);
    names.append(QStringLiteral("alpha.png"));
    QVERIFY(fx.changeInto(fx.folder));

    // Sizes as shown, learnt from level 1.
    QHash<QString, QSize> shown;
    const auto first = fx.thumbs(names, 1);
    QCOMPARE(first.size(), names.size());
    for (const QString &name : qAsConst(names)) {
        const DbEntry entry = first.value(name);
        shown.insert(name,
                     QSize(entry.value(EntryKeys::width).toInt(), entry.value(EntryKeys::height).toInt()));
        QVERIFY2(!shown.value(name).isEmpty(), qPrintable(name));
    }
    QCOMPARE(shown.value(QFileInfo(largeNoThumb).fileName()), QSize(6028, 3391));
    QCOMPARE(shown.value(QFileInfo(largeWithThumb).fileName()), QSize(6000, 4000));

    auto check = [&](bool secondRound) {
        for (unsigned level = 1; level <= 4; ++level) {
            QStringList asked;
            for (const QString &name : qAsConst(names)) {
                if (DbManager2::isLevelUseful(int(level), shown.value(name)))
                    asked.append(name);
            }
            const int readsBefore = DBWorker::sourceReads();
            const auto entries = fx.thumbs(asked, level);
            if (secondRound)
                QCOMPARE(DBWorker::sourceReads() - readsBefore, 0);
            for (const QString &name : qAsConst(asked)) {
                const DbEntry entry = entries.value(name);
                QCOMPARE(entry.value(EntryKeys::thLevel).toInt(), int(level));
                const QSize size = sizeOf(entry.value(EntryKeys::thumb));
                QVERIFY2(hasLevelSize(size, shown.value(name), int(level)),
                         qPrintable(QStringLiteral("%1 level %2: %3x%4")
                                        .arg(name)
                                        .arg(level)
                                        .arg(size.width())
                                        .arg(size.height())));
            }
        }
    };
    check(false);
    QVERIFY(
        waitUntil([&] { return !thumbRow(fx.dbPath(), QStringLiteral("alpha.png")).levels[2].isNull(); }));
    check(true);

    // Storage: levels 1 and 2 in the row, 3 and 4 as files named after the row.
    for (const QString &name : qAsConst(names)) {
        const ThumbRow row = thumbRow(fx.dbPath(), name);
        QCOMPARE(QSize(row.width, row.height), shown.value(name));
        const FREE_IMAGE_FORMAT expected =
            name == QLatin1String("alpha.png") || name == QLatin1String("basn6a08.png") ? FIF_PNG : FIF_JPEG;
        QCOMPARE(formatOfBytes(row.levels[0].toByteArray()), expected);
        QCOMPARE(formatOfBytes(row.levels[1].toByteArray()), expected);
        for (int level = 3; level <= 4; ++level) {
            const QVariant stored = row.levels[level - 1];
            if (!DbManager2::isLevelUseful(level, shown.value(name))) {
                QVERIFY(stored.isNull());
                continue;
            }
            QCOMPARE(stored.toString(), QStringLiteral("%1_%2").arg(row.dirID).arg(row.imageID));
            const QString file = QDir(fx.data).filePath(QStringLiteral("thumbs/x%1/").arg(1 << (level - 1)) +
                                                        stored.toString());
            QCOMPARE(FreeImage_GetFileType(QFile::encodeName(file).constData(), 0), expected);
        }
    }
}

void TestThumbs::oneMissingOnDatabaseThreadSeveralInBatch()
{
    Fixture fx;
    QStringList names;
    for (int i = 0; i < 8; ++i) {
        names.append(QStringLiteral("p%1.png").arg(i));
        QVERIFY(writeImage(QDir(fx.folder).filePath(names.last()), 300, 200));
    }
    QVERIFY(fx.changeInto(fx.folder));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(fx.thumbs({names.at(i)}, 1).size(), 1);

    {
        // Two stored, one made on the database thread: one answer with all three.
        LogCapture log;
        const int from = fx.receiver.results.size();
        fx.manager.doQueueThumbs(&fx.receiver, 7, {names.at(0), names.at(1), names.at(2)}, 1,
                                 DBWorker::AsFImage);
        QVERIFY(waitUntil([&] { return resultsSince(fx.receiver, from, 7) >= 1; }));
        QTest::qWait(200);
        QCOMPARE(resultsSince(fx.receiver, from, 7), 1);
        QCOMPARE(fx.receiver.results.last().value.value<DbEntryList>().size(), 3);
        QVERIFY(!log.contains(QStringLiteral("start bg loader")));
    }
    {
        // Five missing: an empty first answer, then one answer per entry from the pool.
        LogCapture log;
        const int from = fx.receiver.results.size();
        fx.manager.doQueueThumbs(&fx.receiver, 7, QVariantList(names.cbegin() + 3, names.cend()), 1, 0);
        QVERIFY(waitUntil([&] { return resultsSince(fx.receiver, from, 7) >= 6; }));
        QTest::qWait(200);
        QCOMPARE(resultsSince(fx.receiver, from, 7), 6);
        QVERIFY(log.contains(QStringLiteral("start bg loader for 5")));
        int empty = 0;
        for (int i = from; i < fx.receiver.results.size(); ++i) {
            const DbEntryList list = fx.receiver.results.at(i).value.value<DbEntryList>();
            empty += list.isEmpty();
            if (!list.isEmpty()) {
                QCOMPARE(list.size(), 1);
                // Without 0x10 the thumbnail is a QImage of its own.
                QCOMPARE(list.first().value(EntryKeys::thumb).value<QImage>().size(), QSize(128, 85));
            }
        }
        QCOMPARE(empty, 1);
    }
    // The batch's rows are written when it ends.
    QVERIFY(waitUntil([&] { return !thumbRow(fx.dbPath(), names.last()).levels[0].isNull(); }));
}

void TestThumbs::pathsFromSeveralFolders()
{
    Fixture fx;
    const QString other = TestSupport::makeTempDir();
    const QString inCurrent = QDir(fx.folder).filePath(QStringLiteral("here.png"));
    const QString elsewhere = QDir(other).filePath(QStringLiteral("there.png"));
    const QString elsewhere2 = QDir(other).filePath(QStringLiteral("there2.png"));
    for (const QString &path : {inCurrent, elsewhere, elsewhere2})
        QVERIFY(writeImage(path, 200, 100));
    QVERIFY(fx.changeInto(fx.folder));
    // Asked with a redundant "./": the key is the requester's own string.
    const QString oddForm = other + QStringLiteral("/./there2.png");
    const auto entries = fx.thumbs({inCurrent, elsewhere, oddForm}, 1);
    QCOMPARE(entries.size(), 3);
    for (const QString &key : {inCurrent, elsewhere, oddForm})
        QVERIFY2(!entries.value(key).value(EntryKeys::thumb).isNull(), qPrintable(key));
    QVERIFY(
        waitUntil([&] { return !thumbRow(fx.dbPath(), QStringLiteral("there2.png")).levels[0].isNull(); }));
    QVERIFY(dirPaths(fx.dbPath()).contains(other));
}

void TestThumbs::cancelingReceiverStopsBatch()
{
    LUMO_CORPUS_FILE(photo, largeNoThumb);
    Fixture fx;
    QStringList names;
    for (int i = 0; i < 40; ++i) {
        names.append(QStringLiteral("photo%1.jpg").arg(i));
        QVERIFY(QFile::copy(photo, QDir(fx.folder).filePath(names.last())));
    }
    QVERIFY(fx.changeInto(fx.folder));
    LogCapture log;
    const int from = fx.receiver.results.size();
    fx.manager.doQueueThumbs(&fx.receiver, 7, QVariantList(names.cbegin(), names.cend()), 1,
                             DBWorker::AsFImage);
    QVERIFY(waitUntil([&] { return resultsSince(fx.receiver, from, 7) >= 2; }));
    fx.manager.doCancelRequests(&fx.receiver);
    const int atCancel = fx.receiver.results.size();
    // The batch ends early, so a new request finds rows still without level 1.
    QVERIFY(waitUntil([&] { return log.contains(QStringLiteral("Runnable thumbs finished")); }));
    QTest::qWait(300);
    QCOMPARE(fx.receiver.results.size(), atCancel);
    QVERIFY(log.contains(QStringLiteral("onBGThumbProgress")) || log.contains(QStringLiteral("CANCELED")));
    int stored = 0;
    for (const QString &name : qAsConst(names))
        stored += !thumbRow(fx.dbPath(), name).levels[0].isNull();
    QVERIFY2(stored < names.size(), qPrintable(QString::number(stored)));
}

void TestThumbs::folderChangeDropsPending()
{
    LUMO_CORPUS_FILE(photo, largeNoThumb);
    Fixture fx;
    QVariantList names;
    for (int i = 0; i < 30; ++i) {
        names.append(QStringLiteral("photo%1.jpg").arg(i));
        QVERIFY(QFile::copy(photo, QDir(fx.folder).filePath(names.last().toString())));
    }
    QVERIFY(fx.changeInto(fx.folder));
    const int from = fx.receiver.results.size();
    fx.manager.doQueueThumbs(&fx.receiver, 7, names, 1, 0);
    fx.manager.doQueueThumbs(&fx.receiver, 8, names, 2, 0);
    QVERIFY(waitUntil([&] { return resultsSince(fx.receiver, from, 7) >= 2; }));
    const QString next = TestSupport::makeTempDir();
    QVERIFY(writeImage(QDir(next).filePath(QStringLiteral("a.png"))));
    QSignalSpy updated(&fx.manager, &DbManager2::updated);
    fx.manager.doChangeDir(next);
    const int atChange = fx.receiver.results.size();
    QVERIFY(updated.wait(30000));
    QCOMPARE(updated.last().at(0).value<DbEntryList>().size(), 1);
    QTest::qWait(300);
    QCOMPARE(fx.receiver.results.size(), atChange);
    QCOMPARE(resultsSince(fx.receiver, from, 8), 0);
}

void TestThumbs::damagedFilesGiveNoThumbnail()
{
    LUMO_CORPUS_FILE(photo, largeNoThumb);
    Fixture fx;
    QFile source(photo);
    QVERIFY(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    auto write = [&](const QString &name, const QByteArray &content) {
        QFile file(QDir(fx.folder).filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    QVERIFY(write(QStringLiteral("truncated.jpg"), bytes.left(bytes.size() / 3)));
    QByteArray corrupt("\xff\xd8\xff\xe0", 4);
    corrupt.append(QByteArray(200000, '\x5a'));
    QVERIFY(write(QStringLiteral("corrupt.jpg"), corrupt));
    QVERIFY(write(QStringLiteral("noise.png"), QByteArray(5000, '\x11')));
    QVERIFY(writeImage(QDir(fx.folder).filePath(QStringLiteral("good1.png")), 300, 200));
    QVERIFY(writeImage(QDir(fx.folder).filePath(QStringLiteral("good2.jpg")), 300, 200));
    QVERIFY(fx.changeInto(fx.folder));

    LogCapture log;
    const QStringList names = {QStringLiteral("truncated.jpg"), QStringLiteral("corrupt.jpg"),
                               QStringLiteral("noise.png"), QStringLiteral("good1.png"),
                               QStringLiteral("good2.jpg")};
    const auto entries = fx.thumbs(names, 1);
    QCOMPARE(entries.size(), names.size());
    for (const QString &name : names) {
        const bool good = name.startsWith(QLatin1String("good"));
        QCOMPARE(entries.value(name).value(EntryKeys::thumb).isValid(), good);
    }
    QVERIFY(log.contains(QStringLiteral("truncated")));
    QVERIFY(log.contains(QStringLiteral("no thumbnail")) || log.contains(QStringLiteral("no image format")));
    QVERIFY(
        waitUntil([&] { return !thumbRow(fx.dbPath(), QStringLiteral("good2.jpg")).levels[0].isNull(); }));
    QVERIFY(thumbRow(fx.dbPath(), QStringLiteral("truncated.jpg")).levels[0].isNull());
    QVERIFY(thumbRow(fx.dbPath(), QStringLiteral("corrupt.jpg")).levels[0].isNull());
}

void TestThumbs::foreignLevelFileNameIsNotFollowed()
{
    Fixture fx;
    FIBITMAP *big = TestSupport::makeGradient(2100, 1200, 24);
    QVERIFY(TestSupport::saveBitmap(big, QDir(fx.folder).filePath(QStringLiteral("big.png"))));
    FreeImage_Unload(big);
    // A file the row must never reach through its level-3 name.
    const QString outside = QDir(fx.data).filePath(QStringLiteral("outside.png"));
    QVERIFY(writeImage(outside, 512, 300));
    QVERIFY(fx.changeInto(fx.folder));
    QVERIFY(execute(fx.dbPath(), QStringLiteral("update images set thumbx4 = '../../outside.png'")));

    const auto entries = fx.thumbs({QStringLiteral("big.png")}, 3);
    QCOMPARE(sizeOf(entries.value(QStringLiteral("big.png")).value(EntryKeys::thumb)), QSize(512, 292));
    QVERIFY(QFile::exists(outside));
    QVERIFY(waitUntil(
        [&] { return thumbRow(fx.dbPath(), QStringLiteral("big.png")).levels[2].toString().contains('_'); }));
}

void TestThumbs::scaledPreview()
{
    LUMO_CORPUS_FILE(photo, largeNoThumb);
    LUMO_CORPUS_FILE(turned, orientationDir + QStringLiteral("orientation_6.jpg"));
    Fixture fx;
    const QString large = QDir(fx.folder).filePath(QStringLiteral("large.jpg"));
    const QString portrait = QDir(fx.folder).filePath(QStringLiteral("portrait.jpg"));
    const QString png = QDir(fx.folder).filePath(QStringLiteral("a.png"));
    QVERIFY(QFile::copy(photo, large));
    QVERIFY(writeTurnedJpeg(turned, portrait, false));
    QVERIFY(writeImage(png, 600, 400));
    QVERIFY(fx.changeInto(fx.folder));

    auto preview = [&](const QString &path, const QSize &size) {
        const int from = fx.receiver.results.size();
        fx.manager.doQueueScaledPreview(&fx.receiver, 6, path, size);
        // A thumbnail request behind it marks when the preview step has ended.
        fx.manager.doQueueThumbs(&fx.receiver, 9, {QStringLiteral("no such file")}, 1, 0);
        waitUntil([&] { return resultsSince(fx.receiver, from, 9) >= 1; });
        for (int i = from; i < fx.receiver.results.size(); ++i) {
            if (fx.receiver.results.at(i).userValue == 6)
                return fx.receiver.results.at(i).value.value<FImage>();
        }
        return FImage();
    };

    const FImage picture = preview(large, QSize(1500, 1000));
    QVERIFY(!picture.isNull());
    QVERIFY(picture.width() >= 1500 && picture.width() < 6028);
    ThumbRow row = thumbRow(fx.dbPath(), QStringLiteral("large.jpg"));
    QCOMPARE(QSize(row.width, row.height), QSize(6028, 3391));
    for (int level = 0; level < 4; ++level)
        QVERIFY2(!row.levels[level].isNull(), qPrintable(QString::number(level + 1)));
    const QString level4 = QDir(fx.data).filePath(QStringLiteral("thumbs/x8/") + row.levels[3].toString());
    FIBITMAP *stored = FreeImage_Load(FIF_JPEG, QFile::encodeName(level4).constData(), 0);
    QVERIFY(stored);
    QCOMPARE(FreeImage_GetWidth(stored), 1024u);
    FreeImage_Unload(stored);

    const FImage upright = preview(portrait, QSize(200, 200));
    QVERIFY(!upright.isNull());
    QVERIFY(upright.height() > upright.width());
    row = thumbRow(fx.dbPath(), QStringLiteral("portrait.jpg"));
    QCOMPARE(QSize(row.width, row.height), QSize(1000, 1400));

    QVERIFY(preview(png, QSize(200, 200)).isNull());
}

void TestThumbs::twoProcessesFillOneFolder()
{
    LUMO_CORPUS_FILE(photo, largeNoThumb);
    const QString data = TestSupport::makeTempDir();
    const QString folder = TestSupport::makeTempDir();
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names.append(QStringLiteral("photo%1.jpg").arg(i));
        QVERIFY(QFile::copy(photo, QDir(folder).filePath(names.last())));
    }
    const QString helper =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("lumo_dbhelper"));
    QList<QProcess *> processes;
    for (int i = 0; i < 2; ++i) {
        auto *process = new QProcess(this);
        process->setProcessChannelMode(QProcess::SeparateChannels);
        process->start(helper, {data, QStringLiteral("thumbs"), folder, QStringLiteral("3")});
        processes.append(process);
    }
    for (QProcess *process : qAsConst(processes)) {
        QVERIFY(process->waitForFinished(240000));
        const QByteArray out = process->readAllStandardOutput();
        const QByteArray err = process->readAllStandardError();
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0, err.constData());
        QVERIFY2(out.contains("thumbs 12 made 12"), out.constData());
        QVERIFY2(!err.contains("rror"), err.constData());
        delete process;
    }
    const QString dbPath = QDir(data).filePath(QStringLiteral("LumoFiles.db"));
    for (const QString &name : qAsConst(names)) {
        const ThumbRow row = thumbRow(dbPath, name);
        for (int level = 0; level < 3; ++level)
            QVERIFY2(!row.levels[level].isNull(), qPrintable(name));
        const QString file = QDir(data).filePath(QStringLiteral("thumbs/x4/") + row.levels[2].toString());
        FIBITMAP *level3 = FreeImage_Load(FIF_JPEG, QFile::encodeName(file).constData(), 0);
        QVERIFY2(level3 && FreeImage_GetWidth(level3) == 512, qPrintable(file));
        FreeImage_Unload(level3);
    }
    // No temporary file of a save was left behind.
    QCOMPARE(QDir(QDir(data).filePath(QStringLiteral("thumbs/x4"))).entryList(QDir::Files).size(),
             names.size());
}

// A batch for all four levels decodes each file once, at one reduced scale, and reads no more of
// it than that decode: a progressive JPEG's header reads must not go through its scans.
void TestThumbs::batchReadsEachFileOnce()
{
    Fixture fx;
    const QStringList names = {QStringLiteral("progressive1.jpg"), QStringLiteral("progressive2.jpg"),
                               QStringLiteral("baseline.jpg")};
    qint64 fileBytes = 0;
    for (const QString &name : names) {
        const QString path = QDir(fx.folder).filePath(name);
        QVERIFY(writeNoisyJpeg(path, 4400, 2600,
                               name.startsWith(QLatin1String("progressive")) ? JPEG_PROGRESSIVE : 0));
        fileBytes += QFileInfo(path).size();
    }
    QVERIFY(fx.changeInto(fx.folder));

    const int decodesBefore = DBWorker::sourceDecodes();
    const qint64 readBefore = bytesRead();
    const auto entries = fx.thumbs(names, 4);
    QVERIFY(waitUntil([&] {
        for (const QString &name : names) {
            if (thumbRow(fx.dbPath(), name).levels[3].isNull())
                return false;
        }
        return true;
    }));
    const qint64 read = bytesRead() - readBefore;
    QCOMPARE(DBWorker::sourceDecodes() - decodesBefore, names.size());
    QVERIFY2(read >= fileBytes * 9 / 10 && read < fileBytes * 5 / 4,
             qPrintable(QStringLiteral("%1 bytes read for %2 bytes of files").arg(read).arg(fileBytes)));
    for (const QString &name : names) {
        QVERIFY2(hasLevelSize(sizeOf(entries.value(name).value(EntryKeys::thumb)), QSize(4400, 2600), 4),
                 qPrintable(name));
        const ThumbRow row = thumbRow(fx.dbPath(), name);
        for (int level = 0; level < 4; ++level)
            QVERIFY2(!row.levels[level].isNull(),
                     qPrintable(QStringLiteral("%1 level %2").arg(name).arg(level + 1)));
    }

    // The smaller levels came from the same decode.
    const int readsBefore = DBWorker::sourceReads();
    for (unsigned level = 1; level <= 3; ++level)
        QCOMPARE(fx.thumbs(names, level).size(), names.size());
    QCOMPARE(DBWorker::sourceReads() - readsBefore, 0);
}

void TestThumbs::readOnlyDataFolderStillGivesThumbnails()
{
    TestSupport::SmallFileSystem disk(4096);
    if (!disk.isMounted())
        QSKIP("mounting a small file system needs root");
    const QString other = TestSupport::makeTempDir();
    QString known;
    {
        Fixture earlier(disk.path());
        known = earlier.folder;
        QVERIFY(writeImage(QDir(known).filePath(QStringLiteral("here.png")), 200, 100));
        QVERIFY(earlier.changeInto(known));
    }
    QVERIFY(disk.makeReadOnly());
    const QString inKnown = QDir(known).filePath(QStringLiteral("here.png"));
    const QString elsewhere = QDir(other).filePath(QStringLiteral("there.png"));
    const QString elsewhere2 = QDir(other).filePath(QStringLiteral("there2.png"));
    for (const QString &path : {elsewhere, elsewhere2})
        QVERIFY(writeImage(path, 200, 100));

    // The level rows and a new folder's rows cannot be written into the file.
    LogCapture log;
    Fixture fx(disk.path());
    QVERIFY(fx.changeInto(known));
    const auto entries = fx.thumbs({inKnown, elsewhere, elsewhere2}, 1);
    QCOMPARE(entries.size(), 3);
    for (const QString &key : {inKnown, elsewhere, elsewhere2})
        QVERIFY2(!entries.value(key).value(EntryKeys::thumb).isNull(), qPrintable(key));
    const QStringList lines = log.lines();
    QVERIFY2(lines.filter(QStringLiteral("cannot be written")).size() == 1, qPrintable(lines.join('\n')));
}

QTEST_MAIN(TestThumbs)
#include "tst_thumbs.moc"

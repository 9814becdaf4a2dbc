// Thumbnail throughput: files per second to fill level 1 for a folder of large JPEGs (the corpus
// photos copied to about 200 files) on 8 threads, beside reference tools on the same files when
// they are installed: djpeg -scale 1/8 (the reduced decode alone, the floor) and vipsthumbnail,
// each as 8 parallel single-threaded processes with an equal share of distinct files. Every round runs each
// contender once with the files dropped from the page cache (cold, where the file system lets a
// file be dropped) and once with them read just before (warm), in an order that turns from round
// to round; the table gives the medians. The viewer decodes through its decoder processes unless
// LUMO_DECODE_INPROCESS=1.
//   bench_thumbs [COUNT [ROUNDS]]
#include "app/DecoderPool.h"
#include "app/Names.h"
#include "db/DBWorker.h"
#include "db/DbManager2.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <fcntl.h>
#include <functional>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr int threads = 8;

QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QStringList corpusPhotos()
{
    QString root = qEnvironmentVariable("LUMO_CORPUS");
    if (root.isEmpty())
        root = QDir::home().filePath(QStringLiteral(".cache/lumovira/corpus"));
    const QDir dir(QDir(root).filePath(QStringLiteral("deb-lomiri-wallpapers-20.04")));
    QStringList photos;
    for (const QString &name : dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name))
        photos.append(dir.filePath(name));
    return photos;
}

void warm(const QStringList &files)
{
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

// Writes the files out and asks the kernel to drop their cached pages.
void drop(const QStringList &files)
{
    for (const QString &path : files) {
        const int fd = open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

// The share of the files' pages in the page cache, 0 to 1.
double cachedShare(const QStringList &files)
{
    quint64 pages = 0;
    quint64 cached = 0;
    const long pageBytes = sysconf(_SC_PAGESIZE);
    for (const QString &path : files) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
            continue;
        void *map = mmap(nullptr, size_t(file.size()), PROT_READ, MAP_SHARED, file.handle(), 0);
        if (map == MAP_FAILED)
            continue;
        const size_t count = size_t((file.size() + pageBytes - 1) / pageBytes);
        std::vector<unsigned char> resident(count);
        if (mincore(map, size_t(file.size()), resident.data()) == 0) {
            pages += count;
            cached += quint64(
                std::count_if(resident.begin(), resident.end(), [](unsigned char c) { return c & 1; }));
        }
        munmap(map, size_t(file.size()));
    }
    return pages ? double(cached) / double(pages) : 1.0;
}

// A local loop: leaving QCoreApplication::exec would shut the database down.
QEventLoop *loop = nullptr;

class Collector : public QObject
{
public:
    explicit Collector(int wanted)
        : wanted(wanted)
    {}
    bool event(QEvent *e) override
    {
        if (e->type() != QueuedWorker::ResultEvent::eventType())
            return QObject::event(e);
        auto *result = static_cast<QueuedWorker::ResultEvent *>(e);
        for (const DbEntry &entry : result->result.value<DbEntryList>())
            made += entry.value(EntryKeys::thumb).isValid();
        answered += result->result.value<DbEntryList>().size();
        if (answered >= wanted)
            loop->exit(0);
        return true;
    }
    const int wanted;
    int answered = 0;
    int made = 0;
};

int storedLevelOnes(const QString &dbPath)
{
    int count = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dbPath);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("select count(*) from images where thumb is not null")) &&
                query.next())
                count = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return count;
}

// Milliseconds of one contender's run, -1 when it failed; by row name.
using Times = QMap<QString, qint64>;

const char *const viewerDelivered = "viewer, level 1 delivered";
const char *const viewerStored = "viewer, level 1 delivered and stored";

// The viewer's own path: a thumbnail-strip request for level 1 of every file of the folder, in a
// fresh database. prepare runs once the folder is listed, right before the clock starts.
Times runViewer(const QString &folder, const QStringList &names, const std::function<void()> &prepare)
{
    Times times{{viewerDelivered, -1}, {viewerStored, -1}};
    QTemporaryDir data;
    DbManager2 manager(data.path());
    QEventLoop events;
    loop = &events;
    bool listed = false;
    QObject::connect(&manager, &DbManager2::updated, &events, [&] {
        listed = true;
        events.exit(0);
    });
    manager.doChangeDir(folder);
    QTimer::singleShot(120000, &events, [&] { events.exit(1); });
    if (events.exec() != 0 || !listed) {
        out() << "viewer: the folder did not list\n";
        return times;
    }
    prepare();

    Collector collector(names.size());
    QElapsedTimer clock;
    clock.start();
    manager.doQueueThumbs(&collector, 0, QVariantList(names.cbegin(), names.cend()), 1,
                          DBWorker::AsFImage | DBWorker::AsRGBTopDown);
    events.exec();
    const qint64 delivered = clock.elapsed();
    // A second request answers once the batch's rows are written.
    Collector stored(names.size());
    manager.doQueueThumbs(&stored, 0, QVariantList(names.cbegin(), names.cend()), 1, DBWorker::AsFImage);
    events.exec();
    const qint64 written = clock.elapsed();
    if (collector.made == names.size())
        times[viewerDelivered] = delivered;
    if (storedLevelOnes(QDir(data.path()).filePath("LumoFiles.db")) == names.size())
        times[viewerStored] = written;
    return times;
}

// 8 processes, each running script over its own equal share of distinct files; -1 when one
// failed.
qint64 runParallel(const QString &script, const QStringList &files)
{
    QList<QProcess *> processes;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < threads; ++i) {
        const int from = files.size() * i / threads;
        const int to = files.size() * (i + 1) / threads;
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("/bin/sh"),
                       QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} +
                           files.mid(from, to - from));
        processes.append(process);
    }
    bool ok = true;
    for (QProcess *process : qAsConst(processes)) {
        ok = process->waitForFinished(600000) && process->exitCode() == 0 && ok;
        delete process;
    }
    return ok ? clock.elapsed() : -1;
}

struct Reference
{
    const char *name;
    QString tool;
    QString script;
};

qint64 median(QVector<qint64> values)
{
    values.erase(std::remove(values.begin(), values.end(), qint64(-1)), values.end());
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

double perSecond(int files, qint64 ms)
{
    return ms > 0 ? files * 1000.0 / double(ms) : 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const int rounds = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;
    const QStringList photos = corpusPhotos();
    if (photos.isEmpty()) {
        out() << "corpus photos missing (run ../shared/corpus/fetch.sh)\n";
        return 1;
    }
    // The decoder program sits beside the viewer, in the build's bin folder.
    if (qEnvironmentVariableIsEmpty("LUMO_BIN_DIR"))
        qputenv("LUMO_BIN_DIR",
                QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin")));
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    DecoderPool::start();

    QTemporaryDir folder;
    QStringList names;
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("photo%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
        const QString path = QDir(folder.path()).filePath(name);
        if (!QFile::copy(photos.at(i % photos.size()), path))
            return 1;
        names.append(name);
        files.append(path);
    }
    drop(files);
    const bool canDrop = cachedShare(files) < 0.1;

    QTemporaryDir vipsOut;
    const QList<Reference> references = {
        {"djpeg -scale 1/8 (decode floor)", QStringLiteral("djpeg"),
         QStringLiteral("for f; do djpeg -scale 1/8 -outfile /dev/null \"$f\" || exit 1; done")},
        {"vipsthumbnail -s 128", QStringLiteral("vipsthumbnail"),
         // One worker each, as the viewer's 8 threads are: by default every process would also
         // run a thread per core of its own.
         QStringLiteral("VIPS_CONCURRENCY=1 vipsthumbnail -s 128 -o '%1/%s.jpg' \"$@\"").arg(vipsOut.path())},
    };
    QStringList rows = {viewerDelivered, viewerStored};
    QList<Reference> present;
    for (const Reference &reference : references) {
        if (QStandardPaths::findExecutable(reference.tool).isEmpty()) {
            out() << QString::asprintf("%-40s skipped: %s is not installed\n", reference.name,
                                       qPrintable(reference.tool));
            continue;
        }
        present.append(reference);
        rows.append(reference.name);
    }

    out() << count << " JPEGs copied from " << photos.size() << " corpus photos; " << threads
          << " threads or processes each; " << rounds << " interleaved rounds; the viewer decodes "
          << (DecoderPool::instance().available() ? "through its decoder processes" : "in-process") << "\n";
    if (!canDrop)
        out() << "cold runs skipped: the file system keeps the files cached\n";
    out() << "the machine may be shared: medians of the rounds, still varying from run to run\n";
    out().flush();

    QMap<QString, QVector<qint64>> cold;
    QMap<QString, QVector<qint64>> hot;
    const int contenders = 1 + present.size();
    for (int round = 0; round < rounds; ++round) {
        for (bool isCold : {true, false}) {
            if (isCold && !canDrop)
                continue;
            auto prepare = [&] { isCold ? drop(files) : warm(files); };
            QMap<QString, QVector<qint64>> &into = isCold ? cold : hot;
            for (int k = 0; k < contenders; ++k) {
                const int which = (k + round) % contenders;
                if (which == 0) {
                    const Times times = runViewer(folder.path(), names, prepare);
                    for (auto it = times.cbegin(); it != times.cend(); ++it)
                        into[it.key()].append(it.value());
                    continue;
                }
                const Reference &reference = present.at(which - 1);
                prepare();
                into[reference.name].append(runParallel(reference.script, files));
            }
        }
    }

    out() << QString::asprintf("\n%-40s %10s %10s %10s %10s\n", "median of the rounds", "cold ms", "cold f/s",
                               "warm ms", "warm f/s");
    for (const QString &row : qAsConst(rows)) {
        const qint64 c = median(cold.value(row));
        const qint64 w = median(hot.value(row));
        out() << QString::asprintf("%-40s %10lld %10.1f %10lld %10.1f\n", qPrintable(row), c,
                                   perSecond(count, c), w, perSecond(count, w));
    }
    // The viewer's stored rate against each reference, from the medians.
    for (const Reference &reference : qAsConst(present)) {
        auto ratio = [&](const QMap<QString, QVector<qint64>> &times) {
            const qint64 viewer = median(times.value(viewerStored));
            const qint64 other = median(times.value(reference.name));
            return viewer > 0 && other > 0 ? double(other) / double(viewer) : 0.0;
        };
        out() << QString::asprintf(
            "%-40s %10s %10.2f %10s %10.2f\n",
            qPrintable(QStringLiteral("stored / ") +
                       QString::fromLatin1(reference.name).section(QLatin1Char(' '), 0, 0)),
            "", ratio(cold), "", ratio(hot));
    }
    return 0;
}

// Thumbnail throughput: files per second to fill level 1 for a folder of large JPEGs (the
// corpus photos copied to about 200 files) on 8 threads, beside reference tools on the same
// files in the same run when they are installed: vipsthumbnail and djpeg -scale 1/8 (the cost of
// the reduced decode alone), each in 8 parallel processes.
//   bench_thumbs [COUNT]
#include "app/Names.h"
#include "db/DBWorker.h"
#include "db/DbManager2.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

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

// Reads every file once so each contender starts from the page cache.
void warm(const QStringList &files)
{
    for (const QString &path : files) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            file.readAll();
    }
}

void report(const char *name, int files, qint64 ms)
{
    out() << QString::asprintf("%-42s %4d files %8.0f ms %8.1f files/s\n", name, files, double(ms),
                               ms > 0 ? files * 1000.0 / ms : 0.0);
    out().flush();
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

// The viewer's own path: a thumbnail-strip request for level 1 of every file of the folder.
void runViewer(const QString &folder, const QStringList &names)
{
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
        return;
    }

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
    report("viewer, level 1 delivered", collector.made, delivered);
    report("viewer, level 1 delivered and stored",
           storedLevelOnes(QDir(data.path()).filePath("LumoFiles.db")), written);
}

// count files over 8 processes, each running script over its share; -1 when a process failed.
qint64 runParallel(const QString &script, const QStringList &files)
{
    QList<QProcess *> processes;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < threads; ++i) {
        QStringList share;
        for (int j = i; j < files.size(); j += threads)
            share.append(files.at(j));
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral("/bin/sh"),
                       QStringList{QStringLiteral("-c"), script, QStringLiteral("sh")} + share);
        processes.append(process);
    }
    bool ok = true;
    for (QProcess *process : qAsConst(processes)) {
        ok = process->waitForFinished(600000) && process->exitCode() == 0 && ok;
        delete process;
    }
    return ok ? clock.elapsed() : -1;
}

void runReference(const char *name, const QString &tool, const QString &script, const QStringList &files)
{
    if (QStandardPaths::findExecutable(tool).isEmpty()) {
        out() << QString::asprintf("%-42s skipped: %s is not installed\n", name, qPrintable(tool));
        return;
    }
    const qint64 ms = runParallel(script, files);
    if (ms < 0)
        out() << QString::asprintf("%-42s failed\n", name);
    else
        report(name, files.size(), ms);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200;
    const QStringList photos = corpusPhotos();
    if (photos.isEmpty()) {
        out() << "corpus photos missing (run ../shared/corpus/fetch.sh)\n";
        return 1;
    }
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
    QThreadPool::globalInstance()->setMaxThreadCount(threads);
    out() << count << " JPEGs copied from " << photos.size() << " corpus photos; " << threads
          << " threads or processes each; the machine is shared, so numbers vary from run to run\n";
    warm(files);

    runViewer(folder.path(), names);

    QTemporaryDir vipsOut;
    runReference("vipsthumbnail -s 128, 8 processes", QStringLiteral("vipsthumbnail"),
                 QStringLiteral("vipsthumbnail -s 128 -o '%1/%s.jpg' \"$@\"").arg(vipsOut.path()), files);
    out() << QString::asprintf("%-42s skipped: not installed or run by choice\n", "qimgv --gen-thumbs");
    runReference("djpeg -scale 1/8 (decode limit), 8 processes", QStringLiteral("djpeg"),
                 QStringLiteral("for f; do djpeg -scale 1/8 -outfile /dev/null \"$f\" || exit 1; done"),
                 files);
    return 0;
}

// A second viewer process for the database tests, over the data folder given first.
//   lumo_dbhelper DATA sync FOLDER   change into FOLDER, print "updated N", exit
//   lumo_dbhelper DATA hold          hold the database's exclusive lock, print "held", and
//                                    release it when a line arrives on stdin ("released")
//   lumo_dbhelper DATA thumbs FOLDER L  change into FOLDER, ask level L of every file, print
//                                    "thumbs N made M" once all N have answered, exit
#include "app/Names.h"
#include "db/DBWorker.h"
#include "db/DbManager2.h"
#include "db/LockedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

namespace {

// Asks for one level of every entry of the folder and counts the answers.
class ThumbsClient : public QObject
{
public:
    ThumbsClient(DbManager2 &manager, unsigned level)
        : manager(manager)
        , level(level)
    {}

    void ask(const DbEntryList &entries)
    {
        names.clear();
        for (const DbEntry &entry : entries)
            names.append(entry.value(EntryKeys::name));
        wanted = names.size();
        manager.doQueueThumbs(this, 0, names, level, DBWorker::AsFImage);
    }

    bool event(QEvent *e) override
    {
        if (e->type() != QueuedWorker::ResultEvent::eventType())
            return QObject::event(e);
        auto *result = static_cast<QueuedWorker::ResultEvent *>(e);
        if (result->userValue == 0) {
            for (const DbEntry &entry : result->result.value<DbEntryList>()) {
                answered.insert(entry.value(EntryKeys::key).toString());
                if (entry.value(EntryKeys::thumb).isValid())
                    made.insert(entry.value(EntryKeys::key).toString());
            }
        }
        if (result->userValue == 1) {
            QCoreApplication::quit();
        } else if (wanted > 0 && answered.size() >= wanted && !reported) {
            reported = true;
            QTextStream(stdout) << "thumbs " << answered.size() << " made " << made.size() << Qt::endl;
            // A second request waits for the batch and its write-back before it answers.
            manager.doQueueThumbs(this, 1, names, level, DBWorker::AsFImage);
        }
        return true;
    }

private:
    DbManager2 &manager;
    const unsigned level;
    int wanted = 0;
    bool reported = false;
    QVariantList names;
    QSet<QString> answered;
    QSet<QString> made;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return 2;
    const QString data = args.at(1);
    QTextStream out(stdout);

    if (args.at(2) == QLatin1String("hold")) {
        LockedFile lock;
        if (!lock.open(QDir(data).filePath(QStringLiteral("LumoFiles.db.lock"))) ||
            !lock.lock(LockedFile::WriteLock))
            return 3;
        out << "held" << Qt::endl;
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);
        lock.unlock();
        out << "released" << Qt::endl;
        return 0;
    }

    if (args.at(2) == QLatin1String("thumbs") && args.size() >= 5) {
        DbManager2 manager(data);
        ThumbsClient client(manager, args.at(4).toUInt());
        QObject::connect(&manager, &DbManager2::updated, &client, &ThumbsClient::ask);
        manager.doChangeDir(args.at(3));
        QTimer::singleShot(200000, &app, [&] { app.exit(4); });
        return app.exec();
    }

    if (args.at(2) != QLatin1String("sync") || args.size() < 4)
        return 2;
    DbManager2 manager(data);
    QObject::connect(&manager, &DbManager2::updated, &app, [&](const DbEntryList &entries) {
        out << "updated " << entries.size() << Qt::endl;
        app.quit();
    });
    manager.doChangeDir(args.at(3));
    QTimer::singleShot(30000, &app, [&] { app.exit(4); });
    return app.exec();
}

// A second viewer process for the database tests, over the data folder given first.
//   lumo_dbhelper DATA sync FOLDER   change into FOLDER, print "updated N", exit
//   lumo_dbhelper DATA hold          hold the database's exclusive lock, print "held", and
//                                    release it when a line arrives on stdin ("released")
#include "db/DbManager2.h"
#include "db/LockedFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <cstdio>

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
        if (!lock.open(QDir(data).filePath(QStringLiteral("LumoFiles.db.lock"))) || !lock.lock(LockedFile::WriteLock))
            return 3;
        out << "held" << Qt::endl;
        char line[16];
        (void)std::fgets(line, sizeof line, stdin);
        lock.unlock();
        out << "released" << Qt::endl;
        return 0;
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

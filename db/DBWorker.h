#pragma once
// The database thread's worker: every SQL statement of the process runs here, one work at a
// time. Steps answer 0 done, 1 locked (retried 1000 ms later), 2 canceled, 3 failed or, for
// the entry step, "the folder must be updated first".
#include "app/QueuedWorker.h"
#include "db/DbConnection.h"
#include "db/DbEntryList.h"
#include "db/LockedFile.h"
#include "db/LockedQueue.h"

#include <QFileInfo>
#include <QMutex>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>

class FilesWatcher;
class SQLiteExeption;

class DBWorker : public QueuedWorker::Worker
{
public:
    enum StepResult { Done = 0, Locked = 1, Canceled = 2, Failed = 3 };

    class DBWork : public QueuedWorker::Work
    {
    public:
        explicit DBWork(int type) : type(type) {}
        // A fresh copy (not canceled) for a timed retry.
        virtual DBWork *clone() const = 0;

        const int type;
    };

    class UpdateWork : public DBWork
    {
    public:
        UpdateWork() : DBWork(0) {}
        DBWork *clone() const override { return new UpdateWork(*this); }
    };

    class EntriesWork : public DBWork
    {
    public:
        EntriesWork(const QVariantList &items, const QStringList &columns)
            : DBWork(1), items(items), columns(columns) {}
        DBWork *clone() const override { return new EntriesWork(*this); }

        QVariantList items; // image ids or file names; the first element decides which
        QStringList columns;
    };

    class DirChangeWork : public DBWork
    {
    public:
        explicit DirChangeWork(const QString &path) : DBWork(2), path(path) {}
        DBWork *clone() const override { return new DirChangeWork(*this); }

        QString path;
    };

    // dataFolder holds the database; empty means the application's data location. The watcher
    // (may be null) lives in the GUI thread and is re-pointed on each folder change.
    explicit DBWorker(FilesWatcher *watcher, const QString &dataFolder = QString());

    QVariant doWork(QueuedWorker::Work *work) override;
    void threadFinished() override;

    QString currentDir() const;
    QString dbFilePath() const;
    QString thumbsFolder() const;

private:
    // Folder synchronisation.
    QVariant runUpdateWork(DBWork *work);
    QVariant runDirChangeWork(DirChangeWork *work);
    int updateDb();
    int listFolder(const QString &folder, QFileInfoList &listing);
    int writeFolderChanges(LockedFileHolder &lock, const QFileInfoList &additions,
                           const QList<QPair<int, QStringList>> &vanished);
    int getEntriesBasic(DbEntryList &entries);
    void insertFileRows(QSqlQuery &query, const QFileInfoList &files, int folderId);
    void removeThumbFiles(const QString &thumbx8, const QString &thumbx4) const;

    // Database file and schema.
    bool ensureOpen();
    int prepareSchema(LockedFileHolder &lock, const QString &folder);
    int handleUpdateFailure(const SQLiteExeption &e);
    bool moveBrokenFileAside();

    // Entries and write-back.
    QVariant runEntriesWork(EntriesWork *work, bool mayUpdate = true);
    int getEntries(DbEntryList &entries, const QVariantList &items, QStringList columns);
    void flushEntriesQueue(LockedQueue &queue);

    void retryLater(const DBWork *work);

    FilesWatcher *watcher;
    DbConnectionGuard connection;
    QString dataFolder;
    int dirID = -1;
    int brokenReopens = 0;

    bool needsUpdate = true;
    bool listingEmpty = true;
    bool folderReadable = false;

    LockedQueue writeQueue; // rows made off the database thread wait here for a flush

    mutable QMutex mutex; // guards currentFolder
    QString currentFolder;
};

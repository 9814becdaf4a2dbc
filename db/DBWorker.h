#pragma once
// The database thread's worker: every SQL statement of the process runs here, one work at a
// time. Steps answer 0 done, 1 locked (retried 1000 ms later), 2 canceled, 3 failed or, for
// the entry step, "the folder must be updated first".
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "app/QueuedWorker.h"
#include "db/DbConnection.h"
#include "db/DbEntryList.h"
#include "db/LockedFile.h"
#include "db/LockedQueue.h"
#include "db/ParallelRunnable.h"
#include "db/ThumbLevels.h"

#include <QEvent>
#include <QFileInfo>
#include <QMutex>
#include <QPointer>
#include <QSize>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

#include <atomic>
#include <functional>

class FilesWatcher;
class SQLiteExeption;

class DBWorker : public QueuedWorker::Worker
{
public:
    enum StepResult { Done = 0, Locked = 1, Canceled = 2, Failed = 3 };

    enum WorkType { Update, Entries, DirChange, Thumbs, ScaledPreview, Flush };

    class DBWork : public QueuedWorker::Work
    {
    public:
        explicit DBWork(WorkType type)
            : type(type)
        {}
        // A fresh copy (not canceled) for a timed retry.
        virtual DBWork *clone() const = 0;

        const WorkType type;
    };

    class UpdateWork : public DBWork
    {
    public:
        UpdateWork()
            : DBWork(Update)
        {}
        DBWork *clone() const override { return new UpdateWork(*this); }
    };

    class EntriesWork : public DBWork
    {
    public:
        EntriesWork(const QVariantList &items, const QStringList &columns)
            : DBWork(Entries)
            , items(items)
            , columns(columns)
        {}
        DBWork *clone() const override { return new EntriesWork(*this); }

        QVariantList items; // image ids or file names; the first element decides which
        QStringList columns;
    };

    class DirChangeWork : public DBWork
    {
    public:
        explicit DirChangeWork(const QString &path)
            : DBWork(DirChange)
            , path(path)
        {}
        DBWork *clone() const override { return new DirChangeWork(*this); }

        QString path;
    };

    class ThumbsWork : public DBWork
    {
    public:
        ThumbsWork(const QVariantList &items, unsigned level, int formatFlags)
            : DBWork(Thumbs)
            , items(items)
            , level(level)
            , formatFlags(formatFlags)
        {}
        DBWork *clone() const override { return new ThumbsWork(*this); }

        QVariantList items; // image ids, file names or absolute paths; the first element decides
        unsigned level;
        int formatFlags;
        bool flag = false;                 // stop a running batch of this receiver before reading
        QPointer<QObject> guardedReceiver; // made in the GUI thread, where the receiver lives
    };

    class ScaledPreviewWork : public DBWork
    {
    public:
        ScaledPreviewWork(const QString &path, const QSize &size)
            : DBWork(ScaledPreview)
            , path(path)
            , size(size)
        {}
        DBWork *clone() const override { return new ScaledPreviewWork(*this); }

        QString path;
        QSize size;
    };

    class FlushWork : public DBWork
    {
    public:
        FlushWork()
            : DBWork(Flush)
        {}
        DBWork *clone() const override { return new FlushWork(*this); }
    };

    // Posted from pool threads to the router (the manager, in the GUI thread): a result for a
    // receiver that may be gone by then, or a request to queue a FlushWork after delayMs.
    class RoutedEvent : public QEvent
    {
    public:
        RoutedEvent()
            : QEvent(eventType())
        {}
        static QEvent::Type eventType();

        bool isFlush = false;
        QPointer<QObject> receiver;
        int userValue = 0;
        QVariant result;
        int batch = 0;   // the batch a result comes from
        int delayMs = 0; // of a flush request
    };

    // One entry waiting for its levels in a background batch.
    struct needThumbItem
    {
        QPointer<QObject> receiver;
        int userValue = 0;
        QString path;
        int formatFlags = 0;
        int factor = 1;
        QVariant key;
        int dirID = -1;
        QVariant imageID;
    };

    // The level rules and request flags of ThumbLevels.h.
    static constexpr ThumbLevels::ThumbFlag StoreOnly = ThumbLevels::StoreOnly;
    static constexpr ThumbLevels::ThumbFlag EmbeddedOnly = ThumbLevels::EmbeddedOnly;
    static constexpr ThumbLevels::ThumbFlag ShownOnly = ThumbLevels::ShownOnly;
    static constexpr ThumbLevels::ThumbFlag AsFImage = ThumbLevels::AsFImage;
    static constexpr ThumbLevels::ThumbFlag AsRGBTopDown = ThumbLevels::AsRGBTopDown;
    static constexpr int levelCount = ThumbLevels::levelCount;
    static constexpr int maxLevelFactor = ThumbLevels::maxLevelFactor;
    static constexpr int baseEdge = ThumbLevels::baseEdge;
    static unsigned thumbSize(unsigned level) { return ThumbLevels::thumbSize(level); }
    static bool isLevelUseful(int level, const QSize &size)
    {
        return ThumbLevels::isLevelUseful(level, size);
    }
    static int levelForSize(const QSize &size) { return ThumbLevels::levelForSize(size); }

    // Flags of decodeScaled.
    enum DecodeFlag { MayDecodeFile = 1, KeepGivenSize = 2, ParallelScaling = 4 };

    // The images column of a level: "thumb", "thumbx2", "thumbx4", "thumbx8".
    static QString levelColumn(int level);
    // "<dirID>_<imageID>"; the only form a level file name may have.
    static QString levelFileName(int dirID, const QVariant &imageID);
    static bool isLevelFileName(const QString &name);

    // Source reads (header or pixels) of thumbnail and preview decodes since the start.
    static int sourceReads();
    // Of those, the pixel decodes.
    static int sourceDecodes();

    // dataFolder holds the database; empty means the application's data location. The watcher
    // (may be null) lives in the GUI thread and is re-pointed on each folder change.
    explicit DBWorker(FilesWatcher *watcher, const QString &dataFolder = QString());
    ~DBWorker() override;

    // The object in the GUI thread that receives RoutedEvents; without one, background results
    // are dropped and their rows wait for the next flush.
    void setRouter(QObject *router) { this->router = router; }
    // Stops the background batch when receiver started it (any batch when null). Any thread.
    void cancelBatchOf(QObject *receiver);
    // Results of this batch and older ones are stale.
    int lastCanceledBatch() const { return canceledBatch.load(); }

    QVariant doWork(QueuedWorker::Work *work) override;
    void threadFinished() override;

    QString currentDir() const;
    QString dbFilePath() const;
    // Absolute path of a level file; empty for a bad name or a folder that cannot be made.
    QString thumbFilePath(const QString &name, unsigned factor) const;

    // Levels 1 to N of a file, level 1 first; width and height of the picture as shown.
    QVector<FImage> loadScaledLevels(const QString &path, int formatFlags, int factor, unsigned &width,
                                     unsigned &height, FreeImageContinueProc callback, bool parallel);
    QVector<FImage> decodeScaled(FImage given, const QString &path, unsigned bw, unsigned bh, unsigned &width,
                                 unsigned &height, FreeImageCB *record, int flags, int factor) const;
    // Encodes the levels and queues their row update; isCanceled stops the level files.
    void enqueueThumbLevelsForDbWrite(const QVector<FImage> &levels, unsigned width, unsigned height,
                                      int dirID, const QVariant &imageID,
                                      const std::function<bool()> &isCanceled);

private:
    // A step that met another process's lock runs again after this long.
    static constexpr int retryDelayMs = 1000;

    // Folder synchronisation.
    QVariant runUpdateWork(DBWork *work);
    QVariant runDirChangeWork(DirChangeWork *work);
    int updateDb();
    int listFolder(const QString &folder, QFileInfoList &listing);
    // Brings the folder's rows in step with listed; throws SQLiteExeption.
    int syncFolderRows(const QString &folder, const QFileInfoList &listed);
    int writeFolderChanges(LockedFileHolder &lock, const QFileInfoList &additions,
                           const QList<QPair<int, QStringList>> &vanished);
    int getEntriesBasic(DbEntryList &entries);
    void insertFileRows(QSqlQuery &query, const QFileInfoList &files, int folderId);
    void removeThumbFiles(const QString &thumbx8, const QString &thumbx4) const;

    // Database file and schema.
    bool ensureOpen();
    // A file that fails SQLite's quick check or holds another schema is moved aside, once per open.
    void checkFile();
    // Why the tables are not this viewer's; empty when they are (or there are none yet).
    QString foreignSchema();
    // Read-only file (8) or full disk (13): the connection moves to memory for the run; false for
    // any other failure.
    bool leaveUnwritableFile(const SQLiteExeption &e);
    static bool isUnwritable(const SQLiteExeption &e);
    // Copies the file's folder and image rows, without the stored blobs, into the memory database.
    bool copyRowsFrom(const QString &path);
    // Takes the shared lock on the open database file: Done, or Locked when another process
    // writes. Throws SQLiteExeption when the database is not open.
    int lockForReading(LockedFileHolder &lock, const char *label);
    // Creates the tables, or adds the columns an older file lacks.
    int prepareSchema(LockedFileHolder &lock);
    int handleUpdateFailure(const SQLiteExeption &e);
    bool moveBrokenFileAside(const QString &reason = QStringLiteral("stays corrupt"));

    // Entries and write-back.
    QVariant runEntriesWork(EntriesWork *work, bool mayUpdate = true);
    int getEntries(DbEntryList &entries, const QVariantList &items, QStringList columns);
    void flushEntriesQueue(LockedQueue &queue);

    void retryLater(const DBWork *work);

    // The thumbnail step and its background batch (ThumbsStep.cpp).
    QVariant runThumbsWork(ThumbsWork *work, int reruns = 0);
    int getThumbs(DbEntryList &entries, const ThumbsWork &work);
    struct FileGroup
    {
        int dirID = -1;
        QString folder;
        QStringList names;
        QStringList keys; // the requester's own strings, by name
    };
    int ensureFilesInDB(LockedFileHolder &lock, const QStringList &paths, QList<FileGroup> &groups);
    int ensureDirpathInDb(QSqlQuery &query, LockedFileHolder &lock, const QString &folder, int &id);
    int readThumbRows(const ThumbsWork &work, const FileGroup &group, DbEntryList &entries,
                      QList<needThumbItem> &missing);
    FImage readStoredLevel(const QVariant &value, int factor) const;
    void workOnItem(const needThumbItem &item);
    void onRunnableFinished();
    void waitThumbRun(bool stop);
    QVariant runFlushWork();
    // Writes writeQueue under the exclusive lock; when another process has it, a later flush is
    // asked for and the rows stay queued.
    bool flushThumbRows(const char *label);
    void postToRouter(RoutedEvent *event) const;
    static int continueCallback(void *user, double progress);
    static int onBGThumbProgress(void *user, double progress);
    // Logs a stopped batch once, however many items and progress ticks see the stop.
    void logBatchCanceled(const char *label, const char *what);

    QVariant getScaledPreview(ScaledPreviewWork *work);
    // Orientations 5 to 8 swap width and height.
    static bool turnsByQuarter(int orientation) { return orientation >= 5 && orientation <= 8; }

    FilesWatcher *watcher;
    DbConnectionGuard connection;
    QString dataFolder;
    int dirID = -1;
    int brokenReopens = 0;
    int checkedOpen = 0; // the connection's open count when checkFile last ran
    bool unwritableLogged = false;

    bool needsUpdate = true;
    bool listingEmpty = true;
    bool folderReadable = false;

    LockedQueue writeQueue; // rows made off the database thread wait here for a flush

    QObject *router = nullptr;
    ParallelRunnable<DBWorker, needThumbItem> runnable;
    QMutex batchMutex;                      // guards batchReceiver and the batch numbers' updates
    const QObject *batchReceiver = nullptr; // compared only, never used
    std::atomic<int> batchNumber{0};
    std::atomic<int> canceledBatch{0};
    std::atomic<int> loggedCancelBatch{0};

    mutable QMutex mutex; // guards currentFolder
    QString currentFolder;
};

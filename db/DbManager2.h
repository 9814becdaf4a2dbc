#pragma once
// The folder database service: one database thread, requests queued on it in FIFO order,
// answers posted back as QueuedWorker::ResultEvent. Its own folder-change and update works come
// back as the signals dirChanged and updated. Use from the GUI thread only.
#include "app/QueuedWorker.h"
#include "db/DbEntryList.h"
#include "db/ThumbLevels.h"

#include <QObject>
#include <QSize>
#include <QStringList>
#include <QVariantList>

class DBWorker;
class FilesWatcher;

class DbManager2 : public QObject
{
    Q_OBJECT

public:
    // The singleton, created on first use over the application's data location; never deleted.
    static DbManager2 *instance();

    // A manager over its own data folder (the helper programs and tests use this).
    explicit DbManager2(const QString &dataFolder, QObject *parent = nullptr);
    ~DbManager2() override;

    // Drops every outstanding work, then changes to path and updates it.
    static void changeDir(const QString &path) { instance()->doChangeDir(path); }
    // Marks receiver's works canceled (all works when null); no answer of them follows.
    static void cancelRequests(QObject *receiver) { instance()->doCancelRequests(receiver); }
    // Asks for columns of entries of the current folder, by image ids or by file names.
    static void queueEntries(QObject *receiver, int userValue, const QVariantList &items,
                             const QStringList &columns)
    {
        instance()->doQueueEntries(receiver, userValue, items, columns);
    }
    static void requestEntries(QObject *receiver, int userValue, const QVariantList &items,
                               const QStringList &columns)
    {
        instance()->doCancelRequests(receiver);
        instance()->doQueueEntries(receiver, userValue, items, columns);
    }

    // Thumbnail levels of entries (image ids or names in the current folder, or absolute paths
    // anywhere) at level 1 to 4; formatFlags as ThumbLevels::ThumbFlag. The first answer holds the
    // stored levels, then one answer per level made in the background.
    static void queueThumbs(QObject *receiver, int userValue, const QVariantList &items, unsigned level,
                            const int &formatFlags)
    {
        instance()->doQueueThumbs(receiver, userValue, items, level, formatFlags);
    }
    static void requestThumbs(QObject *receiver, int userValue, const QVariantList &items, unsigned level,
                              const int &formatFlags)
    {
        instance()->doCancelRequests(receiver);
        instance()->doQueueThumbs(receiver, userValue, items, level, formatFlags);
    }
    // A JPEG decoded at reduced scale, at least size along its larger side, as an FImage.
    static void queueScaledPreview(QObject *receiver, int userValue, const QString &path, const QSize &size)
    {
        instance()->doQueueScaledPreview(receiver, userValue, path, size);
    }
    static void requestScaledPreview(QObject *receiver, int userValue, const QString &path, const QSize &size)
    {
        instance()->doCancelRequests(receiver);
        instance()->doQueueScaledPreview(receiver, userValue, path, size);
    }

    // The level rules of ThumbLevels.h.
    static int levelCount() { return ThumbLevels::levelCount; }
    static unsigned thumbSize(unsigned level) { return ThumbLevels::thumbSize(level); }
    static bool isLevelUseful(int level, const QSize &size)
    {
        return ThumbLevels::isLevelUseful(level, size);
    }
    static bool isSmallerThanLevel(const QSize &size, unsigned level)
    {
        return ThumbLevels::isSmallerThanLevel(size, level);
    }
    static bool isLargerThanLevel(const QSize &size, unsigned level)
    {
        return ThumbLevels::isLargerThanLevel(size, level);
    }
    static bool reachesLevel(const QSize &size, unsigned level)
    {
        return ThumbLevels::reachesLevel(size, level);
    }
    static int levelForSize(const QSize &size) { return ThumbLevels::levelForSize(size); }

    void doChangeDir(const QString &path);
    void doCancelRequests(QObject *receiver);
    void doQueueEntries(QObject *receiver, int userValue, const QVariantList &items,
                        const QStringList &columns);
    void doQueueThumbs(QObject *receiver, int userValue, const QVariantList &items, unsigned level,
                       int formatFlags);
    void doQueueScaledPreview(QObject *receiver, int userValue, const QString &path, const QSize &size);

    FilesWatcher *folderWatcher() const { return watcher; }

signals:
    void updated(const DbEntryList &entries);
    void dirChanged(const QString &newdir);

public slots:
    void shutDown();
    void updateDb();

protected:
    bool event(QEvent *event) override;

private slots:
    void onFolderModified(const QString &dir);

private:
    void dropAll();
    void submitUpdate();
    void submitFlush();

    FilesWatcher *watcher;
    DBWorker *worker;
    QueuedWorker *queue;
    QString currentDir;
    bool dirChangePending = true;
};

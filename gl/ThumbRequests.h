#pragma once
// What the image item asks of the thumbnail cache while an image decodes, and the thumbnail strip
// for its cells; answers come back as QueuedWorker::ResultEvent posted to the receiver.
// DbThumbRequests asks the folder database.
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantList>

class QObject;

class ThumbRequests
{
public:
    virtual ~ThumbRequests() = default;

    // Marks every work of receiver canceled; answers already posted stay queued.
    virtual void cancelRequests(QObject *receiver) = 0;
    // Cancels receiver's works first, then asks for the level of each key.
    virtual void requestThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                               int flags) = 0;
    // The same work behind the earlier ones, canceling nothing.
    virtual void queueThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                             int flags) = 0;
    // Cancels receiver's works first; the answer is an FImage of the file scaled for size.
    virtual void requestScaledPreview(QObject *receiver, int userValue, const QString &path, QSize size) = 0;
    // The columns of each key behind the earlier works, canceling nothing. The image item asks
    // for no columns, so by default nothing is asked.
    virtual void queueEntries(QObject *receiver, int userValue, const QVariantList &keys,
                              const QStringList &columns);
};

class DbManager2;

class DbThumbRequests : public ThumbRequests
{
public:
    // A null manager stands for the singleton.
    explicit DbThumbRequests(DbManager2 *manager)
        : manager(manager)
    {}
    // Over the database singleton, which it creates on first use.
    static DbThumbRequests *shared();

    void cancelRequests(QObject *receiver) override;
    void requestThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                       int flags) override;
    void queueThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                     int flags) override;
    void requestScaledPreview(QObject *receiver, int userValue, const QString &path, QSize size) override;
    void queueEntries(QObject *receiver, int userValue, const QVariantList &keys,
                      const QStringList &columns) override;

private:
    DbManager2 *database() const;

    DbManager2 *manager;
};

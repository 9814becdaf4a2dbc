#include "gl/ThumbRequests.h"

#include "db/DbManager2.h"

void ThumbRequests::queueEntries(QObject *, int, const QVariantList &, const QStringList &) {}

DbThumbRequests *DbThumbRequests::shared()
{
    static DbThumbRequests requests(nullptr);
    return &requests;
}

DbManager2 *DbThumbRequests::database() const
{
    return manager ? manager : DbManager2::instance();
}

void DbThumbRequests::cancelRequests(QObject *receiver)
{
    database()->doCancelRequests(receiver);
}

void DbThumbRequests::requestThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                                    int flags)
{
    database()->doCancelRequests(receiver);
    database()->doQueueThumbs(receiver, userValue, keys, unsigned(level), flags);
}

void DbThumbRequests::queueThumbs(QObject *receiver, int userValue, const QVariantList &keys, int level,
                                  int flags)
{
    database()->doQueueThumbs(receiver, userValue, keys, unsigned(level), flags);
}

void DbThumbRequests::requestScaledPreview(QObject *receiver, int userValue, const QString &path, QSize size)
{
    database()->doCancelRequests(receiver);
    database()->doQueueScaledPreview(receiver, userValue, path, size);
}

void DbThumbRequests::queueEntries(QObject *receiver, int userValue, const QVariantList &keys,
                                   const QStringList &columns)
{
    database()->doQueueEntries(receiver, userValue, keys, columns);
}

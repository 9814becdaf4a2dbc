#include "gl/ThumbRequests.h"

#include "db/DbManager2.h"

void DbThumbRequests::cancelRequests(QObject *receiver)
{
    manager->doCancelRequests(receiver);
}

void DbThumbRequests::requestThumbs(QObject *receiver, int userValue, const QVariantList &keys,
                                    int level, int flags)
{
    manager->doCancelRequests(receiver);
    manager->doQueueThumbs(receiver, userValue, keys, unsigned(level), flags);
}

void DbThumbRequests::queueThumbs(QObject *receiver, int userValue, const QVariantList &keys,
                                  int level, int flags)
{
    manager->doQueueThumbs(receiver, userValue, keys, unsigned(level), flags);
}

void DbThumbRequests::requestScaledPreview(QObject *receiver, int userValue, const QString &path,
                                           QSize size)
{
    manager->doCancelRequests(receiver);
    manager->doQueueScaledPreview(receiver, userValue, path, size);
}

#pragma once
// Row updates of the images table waiting to be written in one transaction. Producers on any
// thread hold the mutex only for the list operation, never while SQL runs.
#include <QHash>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVariant>

class LockedQueue
{
public:
    // Folder id and the columns to set, keyed by column name, with "imageID" naming the row.
    using Item = QPair<int, QHash<QString, QVariant>>;

    void put(const Item &item)
    {
        QMutexLocker lock(&mutex);
        items.append(item);
    }
    // Only called when the queue is not empty.
    Item take()
    {
        QMutexLocker lock(&mutex);
        return items.takeFirst();
    }
    // Puts items that could not be written back in front, in their order.
    void putBack(const QList<Item> &failed)
    {
        QMutexLocker lock(&mutex);
        items = failed + items;
    }
    void clear()
    {
        QMutexLocker lock(&mutex);
        items.clear();
    }
    bool isEmpty() const
    {
        QMutexLocker lock(&mutex);
        return items.isEmpty();
    }

private:
    QList<Item> items;
    mutable QMutex mutex;
};

#pragma once
// What the image item asks of the thumbnail cache while an image decodes. The folder database
// implements it; answers come back as QueuedWorker::ResultEvent posted to the receiver.
#include <QSize>
#include <QString>
#include <QVariantList>

class QObject;

class ThumbRequests
{
public:
    virtual ~ThumbRequests() = default;

    // Marks every work of receiver canceled; answers already posted stay queued.
    virtual void cancelRequests(QObject *receiver) = 0;
    // Cancels receiver's works first, then asks for the level of each key.
    virtual void requestThumbs(QObject *receiver, int userValue, const QVariantList &keys,
                               int level, int flags) = 0;
    // The same work behind the earlier ones, canceling nothing.
    virtual void queueThumbs(QObject *receiver, int userValue, const QVariantList &keys,
                             int level, int flags) = 0;
    // Cancels receiver's works first; the answer is an FImage of the file scaled for size.
    virtual void requestScaledPreview(QObject *receiver, int userValue, const QString &path,
                                      QSize size) = 0;
};

// The four stored thumbnail levels: level L has the edge 128 << (L - 1).
namespace ThumbLevels {

constexpr int count = 4;

inline unsigned thumbSize(unsigned level)
{
    return 128u << (level - 1);
}

inline unsigned largerSide(QSize size)
{
    return unsigned(qMax(size.width(), size.height()));
}

// Levels 1 and 2 always; a higher one only when a quarter of the image reaches its edge.
inline bool isLevelUseful(int level, QSize size)
{
    if (level <= 2)
        return true;
    const int quarter = qMax(qRound(size.width() * 0.25), qRound(size.height() * 0.25));
    return quarter >= int(thumbSize(unsigned(level)));
}

inline bool isLargerThanLevel(QSize size, unsigned level)
{
    return thumbSize(level) < largerSide(size);
}

inline bool reachesLevel(QSize size, unsigned level)
{
    return largerSide(size) >= thumbSize(level);
}

// The smallest level whose edge covers the larger side; the largest level above that.
inline int levelForSize(QSize size)
{
    const int side = qMax(size.width(), size.height());
    for (int level = 1; level < count; ++level) {
        if (side < int(thumbSize(unsigned(level))))
            return level;
    }
    return count;
}

} // namespace ThumbLevels

// Thumbnail levels: which an image gets (ThumbLevels.h), and the database worker's storage and
// encoding of them.
#include "db/ThumbLevels.h"

#include "app/LogCategories.h"

#include "db/DBWorker.h"

#include "app/Names.h"
#include "bits/FIutils.h"

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QtConcurrent/QtConcurrentMap>

#include <cmath>
#include <numeric>

namespace {

int roundHalfUp(double value)
{
    return int(std::floor(value + 0.5));
}

struct LevelFormat
{
    FREE_IMAGE_FORMAT format;
    int flags;
};

// Transparency survives only as 32 bits per pixel: those go to PNG, the rest to baseline JPEG.
LevelFormat formatFor(FIBITMAP *level)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(level);
    if ((type == FIT_BITMAP && FreeImage_GetBPP(level) == 32) || type == FIT_RGBA16 || type == FIT_RGBAF)
        return {FIF_PNG, PNG_DEFAULT};
    return {FIF_JPEG, JPEG_BASELINE};
}

QByteArray encodeToMemory(FIBITMAP *bitmap, const LevelFormat &format)
{
    FIMEMORY *memory = FreeImage_OpenMemory();
    QByteArray bytes;
    if (FreeImage_SaveToMemory(format.format, bitmap, memory, format.flags)) {
        BYTE *data = nullptr;
        DWORD size = 0;
        if (FreeImage_AcquireMemory(memory, &data, &size))
            bytes = QByteArray(reinterpret_cast<const char *>(data), int(size));
    }
    FreeImage_CloseMemory(memory);
    return bytes;
}

} // namespace

bool ThumbLevels::isLevelUseful(int level, const QSize &size)
{
    if (level <= 2)
        return true;
    // An invalid size (-1) compares as huge, as an unsigned value.
    const unsigned qw = unsigned(roundHalfUp(unsigned(size.width()) * 0.25));
    const unsigned qh = unsigned(roundHalfUp(unsigned(size.height()) * 0.25));
    return qMax(qw, qh) >= thumbSize(unsigned(level));
}

int ThumbLevels::levelForSize(const QSize &size)
{
    const unsigned larger = largerSide(size);
    int level = levelCount;
    while (level > 1 && thumbSize(unsigned(level - 1)) > larger)
        --level;
    return level;
}

QString DBWorker::levelColumn(int level)
{
    if (level <= 1)
        return EntryKeys::thumb;
    return EntryKeys::thumb + QLatin1Char('x') + QString::number(ThumbLevels::factorOfLevel(unsigned(level)));
}

QString DBWorker::levelFileName(int dirID, const QVariant &imageID)
{
    return QString::number(dirID) + QLatin1Char('_') + QString::number(imageID.toLongLong());
}

bool DBWorker::isLevelFileName(const QString &name)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{1,10}_[0-9]{1,19}$"));
    return form.match(name).hasMatch();
}

QString DBWorker::thumbFilePath(const QString &name, unsigned factor) const
{
    if (!isLevelFileName(name)) {
        qCDebug(lcDb) << "thumbFilePath"
                      << "not a level file name:" << name;
        return QString();
    }
    QDir dir(dataFolder);
    const QString sub = QStringLiteral("thumbs/x") + QString::number(factor);
    if (!dir.mkpath(sub))
        return QString();
    return QDir(dir.filePath(sub)).absoluteFilePath(name);
}

void DBWorker::removeThumbFiles(const QString &thumbx8, const QString &thumbx4) const
{
    if (!thumbx4.isEmpty()) {
        const QString path = thumbFilePath(thumbx4, 4);
        if (!path.isEmpty())
            QFile::remove(path);
    }
    if (!thumbx8.isEmpty()) {
        const QString path = thumbFilePath(thumbx8, 8);
        if (!path.isEmpty())
            QFile::remove(path);
    }
}

void DBWorker::enqueueThumbLevelsForDbWrite(const QVector<FImage> &levels, unsigned width, unsigned height,
                                            int dirID, const QVariant &imageID,
                                            const std::function<bool()> &isCanceled)
{
    if (levels.isEmpty() || levels.first().isNull())
        return;
    const LevelFormat format = formatFor(levels.first().bitmap());
    const QSize size{int(width), int(height)};
    const QString fileName = levelFileName(dirID, imageID);

    // By index, not by looking the image up: a small picture is the same image at every level.
    const std::function<QPair<QString, QVariant>(int)> encodeLevel =
        [&](int index) -> QPair<QString, QVariant> {
        const FImage &level = levels.at(index);
        const int number = index + 1;
        if (level.isNull() || (number >= 3 && !isLevelUseful(number, size)))
            return {};
        const QString column = levelColumn(number);
        if (number <= 2)
            return {column, encodeToMemory(level.bitmap(), format)};
        if (isCanceled && isCanceled())
            return {};
        const QString path = thumbFilePath(fileName, unsigned(ThumbLevels::factorOfLevel(unsigned(number))));
        if (path.isEmpty())
            return {};
        FreeImageCB record;
        record.user = const_cast<std::function<bool()> *>(&isCanceled);
        record.tag = 10;
        record.continueTest = FI::saveCancelCallback;
        // The save replaces the file only on success, so a failed one never removes a good file
        // that another process wrote under the same name.
        if (FI::save(level.bitmap(), format.format, path, isCanceled ? &record : nullptr, format.flags))
            return {column, fileName};
        return {};
    };

    QVector<int> indices(qMin(levels.size(), levelCount));
    std::iota(indices.begin(), indices.end(), 0);
    QVector<QPair<QString, QVariant>> pairs;
    if (indices.size() == 1)
        pairs.append(encodeLevel(0));
    else
        pairs = QtConcurrent::blockingMapped<QVector<QPair<QString, QVariant>>>(indices, encodeLevel);

    LockedQueue::Item item{dirID, {{EntryKeys::imageId, imageID}}};
    for (const auto &pair : qAsConst(pairs)) {
        if (pair.first.isEmpty())
            break;
        item.second.insert(pair.first, pair.second);
    }
    item.second.insert(EntryKeys::width, width);
    item.second.insert(EntryKeys::height, height);
    writeQueue.put(item);
}

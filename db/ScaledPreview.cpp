// A JPEG decoded at reduced scale for the image item at once; the levels it can fill are made
// from it and stored.
#include "db/DBWorker.h"

#include "app/LogCategories.h"

#include "bits/FIutils.h"
#include "db/SQLiteExeption.h"

#include <QCoreApplication>
#include <QDebug>
#include <QSqlError>

QVariant DBWorker::getScaledPreview(ScaledPreviewWork *work)
{
    if (work->path.isEmpty())
        return QVariant();
    if (FI::fileFormat(work->path) != FIF_JPEG)
        return QVariant();

    FreeImageCB record;
    record.user = this;
    record.tag = 20;
    record.continueTest = continueCallback;

    // The header gives the stored size; the scaled decode below comes out upright.
    unsigned width = 0, height = 0;
    int orientation = 0;
    if (FIBITMAP *header = FreeImage_LoadCBU(FIF_JPEG, work->path, &record, FIF_LOAD_NOPIXELS)) {
        width = FreeImage_GetWidth(header);
        height = FreeImage_GetHeight(header);
        orientation = FI::exifOrientation(header);
        FreeImage_Unload(header);
    }
    const int wanted = qMax(work->size.width(), work->size.height());
    const FImage picture(
        FI::load(FIF_JPEG, work->path, &record, qMax(wanted, 1) << 16 | JPEG_FAST | JPEG_EXIFROTATE));
    if (isCurrentCanceled() || picture.isNull())
        return QVariant();
    if (width == 0 || height == 0) {
        width = picture.width();
        height = picture.height();
    } else if (turnsByQuarter(orientation)) {
        std::swap(width, height);
    }
    if (work->receiver) {
        QCoreApplication::postEvent(
            work->receiver, new QueuedWorker::ResultEvent(QVariant::fromValue(picture), work->userValue));
    }

    int folderId = -1;
    QVariant imageID;
    bool levelMissing = false;
    LockedFileHolder lock;
    try {
        if (lockForReading(lock, "getScaledPreview") != Done)
            return QVariant();
        QSqlDatabase db = connection.database();
        QList<FileGroup> groups;
        if (ensureFilesInDB(lock, {work->path}, groups) != Done || groups.isEmpty())
            return QVariant();
        folderId = groups.first().dirID;
        QSqlQuery query(db);
        query.setForwardOnly(true);
        query.prepare(
            QStringLiteral("select imageID, thumb, thumbx2, thumbx4, thumbx8 from images where dirID = ") +
            QString::number(folderId) + QStringLiteral(" and name = ?"));
        query.addBindValue(groups.first().names.value(0));
        if (!query.exec())
            throw SQLiteExeption(QStringLiteral("getScaledPreview select"), query.lastError());
        if (!query.next())
            return QVariant();
        imageID = query.value(0);
        const QSize full{int(width), int(height)};
        const unsigned larger = qMax(picture.width(), picture.height());
        for (int level = 1; level <= levelCount; ++level) {
            if (larger < thumbSize(unsigned(level)) || (level >= 3 && !isLevelUseful(level, full)))
                break;
            if (query.value(level).isNull()) {
                levelMissing = true;
                break;
            }
        }
    } catch (const SQLiteExeption &e) {
        qCDebug(lcDb) << e.what();
        return QVariant();
    }
    lock.release();
    if (isCurrentCanceled()) {
        qCDebug(lcDb) << "CANCELED"
                      << "getScaledPreview";
        return QVariant();
    }
    if (!levelMissing)
        return QVariant();

    const int flags = picture.width() < width || picture.height() < height ? KeepGivenSize : 0;
    const QVector<FImage> levels =
        decodeScaled(picture, QString(), baseEdge, baseEdge, width, height, &record, flags, maxLevelFactor);
    if (isCurrentCanceled()) {
        qCDebug(lcDb) << "CANCELED"
                      << "getScaledPreview";
        return QVariant();
    }
    enqueueThumbLevelsForDbWrite(levels, width, height, folderId, imageID,
                                 [this] { return isCurrentCanceled(); });
    flushThumbRows("getScaledPreview");
    return QVariant();
}

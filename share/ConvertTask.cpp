#include "share/ConvertTask.h"

#include "app/FreeImageCB.h"
#include "app/LogCategories.h"
#include "bits/FIutils.h"
#include "share/ConvertRunnable.h"

#include <QImageReader>
#include <QThreadPool>

ConvertTask::ConvertTask(const QString &path, const QStringList &mimeTypes, const QSize &maxSize,
                         std::function<void(const QString &)> onPath,
                         std::function<void(const QString &)> onError, ShownImage shownImage)
    : filePath(path)
    , mimeTypes(mimeTypes)
    , maxSize(maxSize)
    , onPath(std::move(onPath))
    , onError(std::move(onError))
    , shownImage(std::move(shownImage))
    , state(std::make_shared<Upload::CancelState>())
{}

ConvertTask::~ConvertTask()
{
    // After this no answer is posted; one posted before goes with this object's events.
    cancel();
}

void ConvertTask::start()
{
    const int format = filePath.isEmpty() ? FIF_UNKNOWN : FI::fileFormat(filePath);
    const char *mime = format == FIF_UNKNOWN ? nullptr : FreeImage_GetFIFMimeType(FREE_IMAGE_FORMAT(format));
    if (mime && mimeTypes.contains(QString::fromLatin1(mime))) {
        QString message;
        if (fitsUnchanged(format, &message)) {
            returnFilepath(filePath);
            return;
        }
        if (!message.isEmpty()) {
            returnError(message);
            return;
        }
    }

    const FImage shown = shownImage ? shownImage(filePath) : FImage();
    auto *runnable = new ConvertRunnable(this, state, shown, filePath, mimeTypes, maxSize);
    runnable->setAutoDelete(true);
    QThreadPool::globalInstance()->start(runnable, 0);
}

bool ConvertTask::fitsUnchanged(int format, QString *message) const
{
    int width = 0;
    int height = 0;
    int orientation = 0;
    if (format == FIF_GIF) {
        // Qt reads GIF files; the size is in the header.
        const QSize size = QImageReader(filePath, "gif").size();
        width = size.width();
        height = size.height();
    } else {
        FImage header(FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), filePath, nullptr, FIF_LOAD_NOPIXELS));
        width = int(header.width());
        height = int(header.height());
        orientation = FI::exifOrientation(header.bitmap());
    }
    if (width <= 0 || height <= 0) {
        *message = QStringLiteral("Failed to open %1 for upload").arg(filePath.toHtmlEscaped());
        qCWarning(lcConvert).noquote() << *message;
        return false;
    }
    // Services show the pixels as stored: a turned picture is turned into a copy.
    if (orientation >= 2)
        return false;
    return width <= maxSize.width() && height <= maxSize.height();
}

void ConvertTask::cancel()
{
    QMutexLocker lock(&state->mutex);
    state->canceled = true;
}

bool ConvertTask::isCanceled() const
{
    QMutexLocker lock(&state->mutex);
    return state->canceled;
}

void ConvertTask::returnError(QString error)
{
    if (onError)
        onError(error);
}

void ConvertTask::returnFilepath(QString filepath)
{
    if (onPath)
        onPath(filepath);
}

#include "gl/BgImageLoader.h"

#include "app/ImageFormats.h"
#include "bits/FIutils.h"

#include <FreeImage.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QImageReader>
#include <QSize>
#include <QThread>

#include <atomic>

namespace {

// Larger pictures would block the window while they decode.
const int maxSideInGuiThread = 1024;

std::atomic<int> guiThreadDecodes{0};
std::atomic<int> poolDecodes{0};

void countDecode()
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        ++guiThreadDecodes;
    else
        ++poolDecodes;
}

bool isResource(const QString &path)
{
    return path.startsWith(QLatin1Char(':'));
}

// Icons get their mask as alpha and photos their EXIF turn, whichever thread decodes them.
int loadFlags(FREE_IMAGE_FORMAT format)
{
    return format == FIF_ICO ? ICO_MAKEALPHA : format == FIF_JPEG ? JPEG_EXIFROTATE : 0;
}

// False when the header cannot be read. *size stays invalid for formats whose plug-in decodes
// the whole picture even when asked for the header alone.
bool readHeader(FREE_IMAGE_FORMAT format, const QString &path, QSize *size)
{
    if (format == FIF_GIF) {
        QImageReader reader(path, "gif");
        if (!reader.canRead())
            return false;
        *size = reader.size();
        return true;
    }
    if (!FreeImage_FIFSupportsNoPixels(format))
        return QFileInfo(path).isFile();
    FIBITMAP *header = FreeImage_LoadCBU(format, path, nullptr, FIF_LOAD_NOPIXELS);
    if (!header)
        return false;
    *size = QSize(int(FreeImage_GetWidth(header)), int(FreeImage_GetHeight(header)));
    if (FreeImage_HasPixels(header))
        countDecode();
    FreeImage_Unload(header);
    return true;
}

FImage displayable(FImage image)
{
    if (!image.isNull()) {
        countDecode();
        FImage::convertToDisplayable(image);
    }
    return image;
}

FImage decode(FREE_IMAGE_FORMAT format, const QString &path, FreeImageCB *callback)
{
    return displayable(FImage(FI::load(format, path, callback, loadFlags(format))));
}

int continueUnlessCanceled(void *user, double)
{
    return static_cast<const TaskRunnable *>(user)->isCanceled() ? 0 : 1;
}

} // namespace

LoadTaskRunnable::LoadTaskRunnable(const QString &path, ResultFunc resultFunc)
    : TaskRunnable(std::move(resultFunc), nullptr)
    , path(path)
{
    callback.user = static_cast<TaskRunnable *>(this);
    callback.tag = 15;
    callback.continueTest = continueUnlessCanceled;
}

void LoadTaskRunnable::execute()
{
    const FREE_IMAGE_FORMAT format = path.isEmpty() ? FIF_UNKNOWN : FI::readableFormat(path);
    const FImage image = format == FIF_UNKNOWN ? FImage() : decode(format, path, &callback);
    if (isCanceled())
        return;
    postResult(image.isNull() ? QVariant() : QVariant::fromValue(image));
}

BgImageLoader::BgImageLoader(std::function<void(const FImage &)> ready)
    : ready(std::move(ready))
{}

BgImageLoader::~BgImageLoader()
{
    if (loadTask)
        loadTask->cancel();
}

BgImageLoader::Outcome BgImageLoader::load(const QString &path, FImage *image)
{
    if (path == loadedPath && (isResource(path) || QFileInfo(path).lastModified() == loadedTime))
        return Current;

    loadedPath = path;
    loadedTime = QDateTime();
    if (loadTask) {
        loadTask->cancel();
        loadTask.reset();
    }

    if (isResource(path)) {
        *image = displayable(loadFImage(path));
    } else {
        loadedTime = QFileInfo(path).lastModified();
        const FREE_IMAGE_FORMAT format = FI::readableFormat(path);
        QSize size;
        if (format == FIF_UNKNOWN || !readHeader(format, path, &size)) {
            forget();
            return Failed;
        }
        if (!size.isValid() || size.width() > maxSideInGuiThread || size.height() > maxSideInGuiThread) {
            loadTask = TaskRunnable::makeShared(
                new LoadTaskRunnable(path, [this](const QVariant &result) { onLoaded(result); }));
            loadTask->start();
            return Pending;
        }
        *image = decode(format, path, nullptr);
    }
    if (image->isNull()) {
        forget();
        return Failed;
    }
    return Decoded;
}

BgImageLoader::Decodes BgImageLoader::decodeCount()
{
    Decodes counts;
    counts.inGuiThread = guiThreadDecodes;
    counts.onPool = poolDecodes;
    return counts;
}

void BgImageLoader::onLoaded(const QVariant &result)
{
    loadTask.reset();
    const FImage image = result.value<FImage>();
    // The old background stays, and the path is tried again next time.
    if (image.isNull()) {
        forget();
        return;
    }
    ready(image);
}

void BgImageLoader::forget()
{
    loadedPath.clear();
    loadedTime = QDateTime();
}

#include "loading/EarlyLook.h"

#include "app/FreeImageCB.h"
#include "app/LogCategories.h"
#include "app/PixelBudget.h"
#include "bits/FIutils.h"

#include <QtConcurrent>

#include <functional>

namespace {

unsigned reduced(unsigned side, int reduction)
{
    return (side + unsigned(reduction) - 1) / unsigned(reduction);
}

// The window's bound is asked for once the header says there may be an early look.
EarlyLook decode(const QString &path, const std::function<QSize()> &window)
{
    EarlyLook look;
    look.path = path;
    if (FI::existingFileFormat(path) != FIF_JPEG)
        return look;
    FreeImageCB quiet;
    FIBITMAP *header = FreeImage_LoadCBU(FIF_JPEG, path, &quiet, FIF_LOAD_NOPIXELS);
    if (!header)
        return look;
    const unsigned width = FreeImage_GetWidth(header);
    const unsigned height = FreeImage_GetHeight(header);
    FreeImage_Unload(header);
    const int reduction = EarlyLook::reductionFor(QSize(int(width), int(height)), window());
    if (reduction == 0)
        return look;

    StartTrace::mark("early look decode start");
    const FImage picture(FreeImage_LoadCBU(
        FIF_JPEG, path, &quiet, JPEG_EXIFROTATE | PixelBudget::jpegScaleFlags(width, height, reduction)));
    const unsigned w = picture.width(), h = picture.height();
    // Turned upright by its orientation, or not; any other size is not the reduction asked for.
    const bool upright = w == reduced(width, reduction) && h == reduced(height, reduction);
    const bool turned = w == reduced(height, reduction) && h == reduced(width, reduction);
    // Colour pictures only, the ones put on the window from their pixels.
    if (picture.isNull() || FreeImage_GetImageType(picture.bitmap()) != FIT_BITMAP ||
        FreeImage_GetBPP(picture.bitmap()) != 24 || (!upright && !turned)) {
        qCDebug(lcLoading).noquote() << "no early look at" << path;
        return look;
    }
    look.picture = picture;
    look.fullSize = upright ? QSize(int(width), int(height)) : QSize(int(height), int(width));
    StartTrace::mark("early look decode end");
    return look;
}

} // namespace

int EarlyLook::reductionFor(QSize picture, QSize window)
{
    const int pictureSide = qMax(picture.width(), picture.height());
    const int windowSide = qMax(window.width(), window.height());
    if (windowSide <= 0)
        return 0;
    for (int reduction : {8, 4, 2}) {
        if (int(reduced(unsigned(pictureSide), reduction)) >= windowSide)
            return reduction;
    }
    return 0;
}

QFuture<EarlyLook> EarlyLook::start(const QString &path, QSize window)
{
    return QtConcurrent::run([path, window] { return decode(path, [window] { return window; }); });
}

QFuture<EarlyLook> EarlyLook::start(const QString &path, QSize (*window)())
{
    return QtConcurrent::run([path, window] { return decode(path, window); });
}

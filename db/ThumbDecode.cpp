// Making the thumbnail levels of a file: the cheapest source that serves, then fitting and
// halving down to level 1.
#include "db/DBWorker.h"

#include "app/LogCategories.h"

#include "app/SizeFit.h"
#include "bits/FIresize.h"
#include "bits/FIutils.h"
#include "db/ShownImage.h"

#include <QDebug>
#include <QDir>

namespace {

std::atomic<int> sourceReadCount{0};
std::atomic<int> sourceDecodeCount{0};

// A new upright bitmap; the argument is unloaded.
FIBITMAP *turnUpright(FIBITMAP *dib, int orientation)
{
    auto replace = [&](FIBITMAP *turned) {
        if (turned) {
            FreeImage_Unload(dib);
            dib = turned;
        }
    };
    switch (orientation) {
    case 2:
        FreeImage_FlipHorizontal(dib);
        break;
    case 3:
        replace(FreeImage_Rotate(dib, 180));
        break;
    case 4:
        FreeImage_FlipVertical(dib);
        break;
    case 5:
        replace(FreeImage_Rotate(dib, 90));
        FreeImage_FlipVertical(dib);
        break;
    case 6:
        replace(FreeImage_Rotate(dib, -90));
        break;
    case 7:
        replace(FreeImage_Rotate(dib, -90));
        FreeImage_FlipVertical(dib);
        break;
    case 8:
        replace(FreeImage_Rotate(dib, 90));
        break;
    default:
        break;
    }
    return dib;
}

// Formats whose reader honours FIF_LOAD_NOPIXELS; for the others a header read is a full decode.
// GIF is read with Qt, which has no header-only mode either.
bool readsHeaderOnly(FREE_IMAGE_FORMAT format)
{
    return format != FIF_GIF && FreeImage_FIFSupportsNoPixels(format);
}

bool hasGreyPalette(FIBITMAP *dib)
{
    const RGBQUAD *palette = FreeImage_GetPalette(dib);
    const unsigned count = FreeImage_GetColorsUsed(dib);
    for (unsigned i = 0; i < count; ++i) {
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue)
            return false;
    }
    return true;
}

// A standard 8-bit grey, 24-bit or transparent 32-bit bitmap, or null.
FImage normalizeLevel(FImage level, FreeImageCB *record)
{
    if (FI::isHighRange(level.bitmap())) {
        FIBITMAP *mapped = FI::toneMapPreview(level.bitmap(), record, 1.0f, 2.2f, 1, 1);
        if (!mapped)
            return FImage();
        if (mapped != level.bitmap())
            level = FImage(mapped);
    }
    if (FreeImage_GetImageType(level.bitmap()) != FIT_BITMAP) {
        FIBITMAP *standard = FreeImage_ConvertToStandardType(level.bitmap(), TRUE);
        if (!standard)
            return FImage();
        level = FImage(standard);
    }
    if (FreeImage_GetPalette(level.bitmap()) && FreeImage_GetColorsUsed(level.bitmap()) > 0) {
        FIBITMAP *converted = nullptr;
        if (FreeImage_IsTransparent(level.bitmap()))
            converted = FreeImage_ConvertTo32Bits(level.bitmap());
        else if (!hasGreyPalette(level.bitmap()))
            converted = FreeImage_ConvertTo24Bits(level.bitmap());
        else if (FreeImage_GetBPP(level.bitmap()) != 8 ||
                 FreeImage_GetColorType(level.bitmap()) != FIC_MINISBLACK)
            converted = FreeImage_ConvertToGreyscale(level.bitmap());
        if (converted)
            level = FImage(converted);
    } else if (FreeImage_GetBPP(level.bitmap()) == 32 && FreeImage_GetColorType(level.bitmap()) == FIC_RGB) {
        // Opaque 32-bit pixels (GIF frames read with Qt, for one) need no PNG.
        if (FIBITMAP *opaque = FreeImage_ConvertTo24Bits(level.bitmap()))
            level = FImage(opaque);
    }
    return level;
}

} // namespace

int DBWorker::sourceReads()
{
    return sourceReadCount.load();
}

int DBWorker::sourceDecodes()
{
    return sourceDecodeCount.load();
}

QVector<FImage> DBWorker::loadScaledLevels(const QString &path, int formatFlags, int factor, unsigned &width,
                                           unsigned &height, FreeImageContinueProc callback, bool parallel)
{
    FreeImageCB record;
    record.user = this;
    record.tag = 10;
    record.continueTest = callback;

    FImage given;
    const ShownImage::Current shown = ShownImage::current();
    if (!shown.image.isNull() && shown.path == QDir::toNativeSeparators(path))
        given = shown.image;
    else if (formatFlags & ShownOnly) {
        width = height = 0;
        return {};
    }
    int flags = (formatFlags & EmbeddedOnly) ? 0 : MayDecodeFile;
    if (parallel)
        flags |= ParallelScaling;
    return decodeScaled(given, path, baseEdge, baseEdge, width, height, &record, flags, factor);
}

QVector<FImage> DBWorker::decodeScaled(FImage given, const QString &path, unsigned bw, unsigned bh,
                                       unsigned &width, unsigned &height, FreeImageCB *record, int flags,
                                       int factor) const
{
    QVector<FImage> levels;
    FImage source;
    const bool isGiven = !given.isNull();
    if (isGiven) {
        source = given;
        if (!(flags & KeepGivenSize)) {
            width = given.width();
            height = given.height();
        }
    } else {
        width = height = 0;
        if (path.isEmpty())
            return levels;
        const FREE_IMAGE_FORMAT format = FI::readableFormat(path);
        if (format == FIF_UNKNOWN) {
            qCDebug(lcDb) << "decodeScaled"
                          << "no image format for" << path;
            return levels;
        }
        // The viewer shows JPEGs turned upright, and only those: their size and levels follow.
        const bool upright = format == FIF_JPEG;
        int orientation = 0;
        bool sizeIsStored = false; // width and height as stored in the file, before turning

        if (readsHeaderOnly(format)) {
            ++sourceReadCount;
            if (FIBITMAP *header = FreeImage_LoadCBU(format, path, record, FIF_LOAD_NOPIXELS)) {
                width = FreeImage_GetWidth(header);
                height = FreeImage_GetHeight(header);
                sizeIsStored = true;
                if (upright)
                    orientation = FI::exifOrientation(header);
                FIBITMAP *thumbnail = FreeImage_GetThumbnail(header);
                // Only a thumbnail that reaches the box: a smaller one would give a short level.
                if (thumbnail && FreeImage_HasPixels(thumbnail) &&
                    (FreeImage_GetWidth(thumbnail) >= bw * unsigned(factor) ||
                     FreeImage_GetHeight(thumbnail) >= bh * unsigned(factor))) {
                    if (FIBITMAP *copy = FreeImage_Clone(thumbnail))
                        source = FImage(turnUpright(copy, orientation));
                }
                FreeImage_Unload(header);
            } else {
                // A reader that cannot even parse the header will not decode the pixels.
                qCDebug(lcDb) << "decodeScaled"
                              << "no thumbnail, the header does not decode:" << path;
                return levels;
            }
        }
        if (source.isNull() && (flags & MayDecodeFile)) {
            int loadFlags = 0;
            if (format == FIF_JPEG)
                loadFlags = int(qMax(bw, bh) * unsigned(factor)) << 16 | JPEG_FAST | JPEG_EXIFROTATE;
            else if (format == FIF_RAW)
                loadFlags = RAW_PREVIEW;
            ++sourceReadCount;
            ++sourceDecodeCount;
            source = FImage(FI::load(format, path, record, loadFlags));
            if (source.isNull()) {
                qCDebug(lcDb) << "decodeScaled"
                              << "no thumbnail, the file does not decode:" << path;
                width = height = 0;
                return levels;
            }
            if (!sizeIsStored) {
                // A single decode: the picture is already as shown.
                width = source.width();
                height = source.height();
            }
        }
        if (sizeIsStored && turnsByQuarter(orientation))
            std::swap(width, height);
        if (source.isNull() || !FreeImage_HasPixels(source.bitmap()))
            return levels;
    }

    bool fromOriginal = true;
    for (int f = factor; f >= 1; f /= 2) {
        const unsigned boxW = bw * unsigned(f);
        const unsigned boxH = bh * unsigned(f);
        FImage level;
        if (source.width() > boxW || source.height() > boxH) {
            int fitW = int(source.width());
            int fitH = int(source.height());
            SizeFit(fitW, fitH, int(boxW), int(boxH), SizeFitInside);
            fitW = qMax(1, fitW);
            fitH = qMax(1, fitH);
            // Halving serves only a level that filled its box; a smaller one is fitted anew.
            const bool halves =
                !fromOriginal && int(source.width() / 2) >= fitW - 1 && int(source.height() / 2) >= fitH - 1;
            FIBITMAP *scaled;
            if (halves) {
                scaled =
                    FI::resizeByHalf(source.bitmap(), 1, 1, flags & ParallelScaling, false, false, record);
            } else {
                scaled = FI::downscale(source.bitmap(), unsigned(fitW), unsigned(fitH),
                                       flags & ParallelScaling, true, fromOriginal && !isGiven,
                                       f <= 2 ? FILTER_CATMULLROM : FILTER_BOX, record);
            }
            if (scaled)
                level = scaled == source.bitmap() ? source : FImage(scaled);
        } else {
            if ((flags & KeepGivenSize) && source.width() < boxW && source.height() < boxH)
                continue;
            level = source;
        }
        if (!level.isNull())
            level = normalizeLevel(level, record);
        if (level.isNull()) {
            if (record && record->continueTest && !record->continueTest(record->user, -1.0))
                break;
            continue;
        }
        levels.prepend(level);
        source = level;
        fromOriginal = false;
    }
    return levels;
}

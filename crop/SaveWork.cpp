// The save work's blocks: canvas fills, the cut onto a canvas, the GIF frames and the writer.
#include "crop/SaveWork.h"

#include "app/LogCategories.h"
#include "app/SizeFit.h"
#include "bits/FIresize.h"
#include "bits/FIutils.h"
#include "crop/RotateWork.h"
#include "interfaces/IEdit.h"
#include "interfaces/IExif.h"

#include <QSize>
#include <QThreadPool>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int thumbnailSide = 256;
constexpr int bilinear = 1;
// Below half covered a warped GIF pixel is transparent.
constexpr BYTE gifAlphaThreshold = 128;

struct TagDeleter
{
    void operator()(FITAG *tag) const { FreeImage_DeleteTag(tag); }
};
using Tag = std::unique_ptr<FITAG, TagDeleter>;

void setTag(FIBITMAP *dib, FREE_IMAGE_MDMODEL model, const char *key, FREE_IMAGE_MDTYPE type, DWORD count,
            DWORD length, const void *value)
{
    Tag tag(FreeImage_CreateTag());
    if (!tag)
        return;
    FreeImage_SetTagKey(tag.get(), key);
    FreeImage_SetTagType(tag.get(), type);
    FreeImage_SetTagCount(tag.get(), count);
    FreeImage_SetTagLength(tag.get(), length);
    FreeImage_SetTagValue(tag.get(), value);
    FreeImage_SetMetadata(model, dib, key, tag.get());
}

// Palette, transparency and resolution of from, onto a bitmap of the same depth.
void copyLook(FIBITMAP *to, FIBITMAP *from)
{
    if (RGBQUAD *palette = FreeImage_GetPalette(from)) {
        if (RGBQUAD *target = FreeImage_GetPalette(to))
            std::memcpy(target, palette, FreeImage_GetColorsUsed(from) * sizeof(RGBQUAD));
    }
    if (FreeImage_GetTransparencyCount(from) > 0)
        FreeImage_SetTransparencyTable(to, FreeImage_GetTransparencyTable(from),
                                       int(FreeImage_GetTransparencyCount(from)));
    FreeImage_SetDotsPerMeterX(to, FreeImage_GetDotsPerMeterX(from));
    FreeImage_SetDotsPerMeterY(to, FreeImage_GetDotsPerMeterY(from));
}

// The rectangle (x, y top-down, w x h) of the image; it shares the image's pixels from 8 bits per
// pixel up, below that a pixel need not start a byte and the part is copied.
FImage partOf(const FImage &image, int x, int y, int w, int h)
{
    FIBITMAP *dib = image.bitmap();
    const unsigned bpp = FreeImage_GetBPP(dib);
    if (bpp < 8)
        return FImage(FreeImage_Copy(dib, x, y, x + w, y + h));
    const unsigned pitch = FreeImage_GetPitch(dib);
    const int bottom = y + h - 1;
    BYTE *first = FreeImage_GetBits(dib) + size_t(bpp / 8) * unsigned(x) +
                  size_t(int(FreeImage_GetHeight(dib)) - bottom - 1) * pitch;
    FIBITMAP *part = FreeImage_ConvertFromRawBitsEx(
        FALSE, first, FreeImage_GetImageType(dib), w, h, int(pitch), bpp, FreeImage_GetRedMask(dib),
        FreeImage_GetGreenMask(dib), FreeImage_GetBlueMask(dib), FALSE);
    if (part)
        copyLook(part, dib);
    return FImage(part);
}

FIBITMAP *quantised(FIBITMAP *dib, int colours)
{
    FImage rgb(FreeImage_ConvertTo24Bits(dib));
    return rgb.isNull() ? nullptr : FreeImage_ColorQuantizeEx(rgb.bitmap(), FIQ_WUQUANT, colours, 0, nullptr);
}

// A standard bitmap in a depth the format writes: dib itself, a new bitmap, or null. FreeImage
// claims 32 bits for JPEG, which its writer refuses; an 8-bit JPEG is grey.
FIBITMAP *standardForFormat(FIBITMAP *dib, FREE_IMAGE_FORMAT format)
{
    const unsigned bpp = FreeImage_GetBPP(dib);
    const bool grey = bpp <= 8 && FreeImage_GetColorType(dib) == FIC_MINISBLACK;
    auto exports = [format, grey](unsigned depth) {
        if (format == FIF_JPEG)
            return depth == 24 || (depth == 8 && grey);
        return FreeImage_FIFSupportsExportBPP(format, int(depth)) != FALSE;
    };
    if (exports(bpp))
        return dib;
    if (exports(24))
        return FreeImage_ConvertTo24Bits(dib);
    if (exports(8))
        return grey ? FreeImage_ConvertTo8Bits(dib) : quantised(dib, 256);
    if (exports(32))
        return FreeImage_ConvertTo32Bits(dib);
    return nullptr;
}

// 16-bit and float types stay where the format takes them (without alpha if need be); else the
// picture goes to 8 bits per channel as the viewer previews it.
FIBITMAP *forFormat(FIBITMAP *dib, FREE_IMAGE_FORMAT format)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    if (type == FIT_BITMAP)
        return standardForFormat(dib, format);
    if (FreeImage_FIFSupportsExportType(format, type))
        return dib;
    if (type == FIT_RGBA16 && FreeImage_FIFSupportsExportType(format, FIT_RGB16))
        return FreeImage_ConvertToRGB16(dib);
    if (type == FIT_RGBAF && FreeImage_FIFSupportsExportType(format, FIT_RGBF))
        return FreeImage_ConvertToRGBF(dib);
    FIBITMAP *standard = FI::isHighRange(dib) ? FI::toneMapPreview(dib, nullptr, 1.0f, 2.2f, 0, 1)
                                              : FreeImage_ConvertToStandardType(dib, TRUE);
    if (!standard || standard == dib)
        return nullptr;
    FIBITMAP *out = standardForFormat(standard, format);
    if (out != standard)
        FreeImage_Unload(standard);
    return out;
}

void captureMessage(void *user, const char *text, int, int)
{
    *static_cast<QString *>(user) = QString::fromUtf8(text);
}

} // namespace

bool fillBitmapWithColor(FIBITMAP *bitmap, const QColor &color)
{
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP: {
        const RGBQUAD value{BYTE(color.blue()), BYTE(color.green()), BYTE(color.red()), BYTE(color.alpha())};
        return FreeImage_FillBackground(bitmap, &value, 0) != FALSE;
    }
    case FIT_UINT16:
    case FIT_RGB16:
    case FIT_RGBA16: {
        // The program's 16-bit scale: full intensity is 255 * 255.
        const double k = 255.0 * 255.0;
        const WORD value[4] = {WORD(color.redF() * k), WORD(color.greenF() * k), WORD(color.blueF() * k),
                               WORD(color.alphaF() * k)};
        return FreeImage_FillBackground(bitmap, value, 0) != FALSE;
    }
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF: {
        const float value[4] = {float(color.redF()), float(color.greenF()), float(color.blueF()),
                                float(color.alphaF())};
        return FreeImage_FillBackground(bitmap, value, 0) != FALSE;
    }
    case FIT_DOUBLE: {
        const double value[4] = {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
        return FreeImage_FillBackground(bitmap, value, 0) != FALSE;
    }
    default:
        return false;
    }
}

bool fillBitmapWithIndex(FIBITMAP *bitmap, int index)
{
    const RGBQUAD value{0, 0, 0, BYTE(index)};
    return FreeImage_FillBackground(bitmap, &value, FI_COLOR_ALPHA_IS_INDEX) != FALSE;
}

FImage SaveWork::cropToCanvas(const QRect &imageRect, const FImage &image, int keyIndex,
                              FrameOffset *offset) const
{
    if (offset)
        offset->valid = false;
    const QRect &crop = params.rect;
    if (imageRect == crop)
        return image;
    const QRect inside = imageRect & crop;
    FImage cut;
    if (!inside.isEmpty() && image.bitmap())
        cut = partOf(image, inside.left() - imageRect.left(), inside.top() - imageRect.top(), inside.width(),
                     inside.height());
    if (!cut.isNull() && inside == crop)
        return cut;
    if (offset && !cut.isNull()) {
        offset->valid = true;
        offset->left = inside.left() - crop.left();
        offset->top = inside.top() - crop.top();
        return cut;
    }
    FIBITMAP *pattern = image.bitmap() ? image.bitmap() : rotateWork ? rotateWork->source.bitmap() : nullptr;
    if (!pattern)
        return FImage();
    FImage canvas(FreeImage_AllocateT(FreeImage_GetImageType(pattern), crop.width(), crop.height(),
                                      int(FreeImage_GetBPP(pattern)), 0, 0, 0));
    if (canvas.isNull())
        return canvas;
    copyLook(canvas.bitmap(), pattern);
    if (keyIndex >= 0)
        fillBitmapWithIndex(canvas.bitmap(), keyIndex);
    else
        fillBitmapWithColor(canvas.bitmap(), params.color);
    if (!cut.isNull())
        FreeImage_Paste(canvas.bitmap(), cut.bitmap(), inside.left() - crop.left(), inside.top() - crop.top(),
                        256);
    return canvas;
}

void SaveWork::appendGifFrame(FImage frame, int index, const QRect &rect, const QMatrix4x4 &transform,
                              const IEdit *edit, FIMULTIBITMAP *container) const
{
    const QColor &canvasColor = params.color;
    const bool transparent = canvasColor.alpha() == 0;
    Tag frameTime;
    FITAG *time = nullptr;
    if (frame.bitmap() && FreeImage_GetMetadata(FIMD_ANIMATION, frame.bitmap(), "FrameTime", &time) && time)
        frameTime.reset(FreeImage_CloneTag(time));

    // Through 32 bits, so the warp interpolates colours and what leaves the frame is transparent.
    if (frame.bitmap() &&
        !(FreeImage_GetImageType(frame.bitmap()) == FIT_BITMAP && FreeImage_GetBPP(frame.bitmap()) == 32))
        frame = FreeImage_ConvertTo32Bits(frame.bitmap());
    FImage warped(frame.bitmap() && edit
                      ? edit->transformed(frame.bitmap(), transform, rect.size(), canvasColor)
                      : nullptr);
    if (warped.isNull()) {
        if (index != 0)
            return;
        warped = FreeImage_Allocate(rect.width(), rect.height(), 32);
        if (warped.isNull())
            return;
    }
    // The frame's own alpha says what is transparent; colours are quantised over the canvas.
    const unsigned width = FreeImage_GetWidth(warped.bitmap());
    const unsigned height = FreeImage_GetHeight(warped.bitmap());
    std::vector<bool> clear;
    if (transparent) {
        clear.reserve(size_t(width) * height);
        for (unsigned y = 0; y < height; ++y) {
            const BYTE *line = FreeImage_GetScanLine(warped.bitmap(), int(y));
            for (unsigned x = 0; x < width; ++x)
                clear.push_back(line[4 * x + FI_RGBA_ALPHA] < gifAlphaThreshold);
        }
    }
    FI::compositeOverColor(warped.bitmap(), QColor(canvasColor.rgb()), Fn<bool()>());
    FImage quantisedFrame(quantised(warped.bitmap(), gifCanvasIndex));
    if (quantisedFrame.isNull())
        return;
    FreeImage_GetPalette(quantisedFrame.bitmap())[gifCanvasIndex] =
        RGBQUAD{BYTE(canvasColor.blue()), BYTE(canvasColor.green()), BYTE(canvasColor.red()),
                BYTE(canvasColor.alpha())};
    if (transparent) {
        for (unsigned y = 0; y < height; ++y) {
            BYTE *line = FreeImage_GetScanLine(quantisedFrame.bitmap(), int(y));
            for (unsigned x = 0; x < width; ++x) {
                if (clear[size_t(y) * width + x])
                    line[x] = BYTE(gifCanvasIndex);
            }
        }
    }

    FrameOffset offset;
    FImage placed = cropToCanvas(rect, quantisedFrame, gifCanvasIndex, index == 0 ? nullptr : &offset);
    if (placed.isNull())
        return;
    FIBITMAP *page = placed.bitmap();
    if (index == 0) {
        const BYTE disposal = 1;
        setTag(page, FIMD_ANIMATION, "DisposalMethod", FIDT_BYTE, 1, 1, &disposal);
    } else if (offset.valid) {
        const WORD left = WORD(offset.left);
        const WORD top = WORD(offset.top);
        setTag(page, FIMD_ANIMATION, "FrameLeft", FIDT_SHORT, 1, 2, &left);
        setTag(page, FIMD_ANIMATION, "FrameTop", FIDT_SHORT, 1, 2, &top);
    }
    if (transparent)
        FreeImage_SetTransparentIndex(page, gifCanvasIndex);
    if (frameTime)
        FreeImage_SetMetadata(FIMD_ANIMATION, page, "FrameTime", frameTime.get());
    FreeImage_AppendPage(container, page);
}

bool SaveWork::writeImage(const FImage &image, const QString &target, QString &reason) const
{
    if (image.isNull()) {
        reason = QStringLiteral("Nothing to write to %1").arg(target);
        return false;
    }
    const FREE_IMAGE_FORMAT format = target.isEmpty() ? FIF_UNKNOWN : FI::fileFormat(target);
    if (format == FIF_UNKNOWN) {
        reason = QStringLiteral("No image format for %1").arg(target);
        return false;
    }
    // The bitmap written carries its own metadata: the image may be the one on screen.
    FIBITMAP *depth = forFormat(image.bitmap(), format);
    if (!depth) {
        reason = QStringLiteral("The picture cannot be written in a depth that %1 takes")
                     .arg(QString::fromUtf8(FreeImage_GetFormatFromFIF(format)));
        return false;
    }
    const FImage out = depth == image.bitmap() ? partOf(image, 0, 0, int(image.width()), int(image.height()))
                                               : FImage(depth);
    if (out.isNull()) {
        reason = QStringLiteral("Out of memory for %1").arg(target);
        return false;
    }
    FIBITMAP *dib = out.bitmap();
    if (rotateWork && rotateWork->source.bitmap())
        FreeImage_CloneMetadata(dib, rotateWork->source.bitmap());
    // The pixels are upright: a reader must not turn them again.
    FITAG *tag = nullptr;
    if (FreeImage_GetMetadata(FIMD_EXIF_MAIN, dib, "Orientation", &tag) && tag) {
        const WORD upright = 1;
        setTag(dib, FIMD_EXIF_MAIN, "Orientation", FIDT_SHORT, 1, 2, &upright);
    }
    FITAG *raw = nullptr;
    if (FreeImage_GetMetadata(FIMD_EXIF_RAW, dib, "ExifRaw", &raw) && raw && FreeImage_GetTagValue(raw)) {
        const int width = int(FreeImage_GetWidth(dib));
        const int height = int(FreeImage_GetHeight(dib));
        int tw = width;
        int th = height;
        if (tw > thumbnailSide || th > thumbnailSide)
            SizeFit(tw, th, thumbnailSide, thumbnailSide, SizeFitInside);
        const IEdit *edit = rotateWork ? rotateWork->edit : nullptr;
        const FImage thumbnail(edit ? edit->resized(dib, QSize(tw, th), bilinear) : nullptr);
        ExifBlock old;
        old.data = static_cast<uchar *>(const_cast<void *>(FreeImage_GetTagValue(raw)));
        old.size = FreeImage_GetTagLength(raw);
        const ExifBlock block =
            exif ? exif->rebuildExif(old, width, height, thumbnail.bitmap()) : ExifBlock();
        if (block.data) {
            setTag(dib, FIMD_EXIF_RAW, "ExifRaw", FIDT_BYTE, block.size, block.size, block.data);
            std::free(block.data);
        }
    }
    QString message;
    FreeImageCB callback;
    callback.user = &message;
    callback.message = &captureMessage;
    if (!FI::save(dib, format, target, &callback, format == FIF_JPEG ? JPEG_QUALITYGOOD : 0)) {
        reason = message.isEmpty() ? QStringLiteral("Cannot write %1").arg(target) : message;
        qCWarning(lcCrop).noquote() << "save failed:" << reason;
        return false;
    }
    return true;
}

void SaveWork::execute(const Poster &)
{
    if (!rotateWork)
        return;
    FImage image;
    QRect rect;
    // A scale alone warps too: preserve size at 0 degrees zooms the picture.
    if (params.angle != 0 || params.scale != 1.0) {
        // A turn still queued on the pool is taken back and run here: a save never holds a pool
        // thread waiting for one that has no thread yet.
        if (!rotateWork->isStarted() || QThreadPool::globalInstance()->tryTake(rotateWork.get()))
            SimpleRunnable::runHere(rotateWork);
        else
            rotateWork->waitForFinished(-1);
        image = rotateWork->result;
        rect = rotateWork->params.rect;
    } else {
        image = rotateWork->source;
        if (image.bitmap() && RotateWork::hasAlpha(image.bitmap()) && params.color.alpha() > 0) {
            image = FreeImage_Clone(image.bitmap());
            FI::compositeOverColor(image.bitmap(), params.color,
                                   Fn<bool()>::bind<&SimpleRunnable::isCanceled>(this));
        }
        rect = QRect(0, 0, int(image.width()), int(image.height()));
    }
    written = writeImage(cropToCanvas(rect, image, -1, nullptr), target, failure);
}

void SaveWork::finishedHook()
{
    if (doneCallback)
        doneCallback(this);
}

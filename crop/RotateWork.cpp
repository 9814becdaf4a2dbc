// The rotation work: the input chosen or converted for the canvas colour, and the warp.
#include "crop/RotateWork.h"

#include "bits/FIutils.h"
#include "interfaces/IEdit.h"

namespace {

bool isStandard(FIBITMAP *dib, unsigned bpp)
{
    return FreeImage_GetImageType(dib) == FIT_BITMAP && FreeImage_GetBPP(dib) == bpp;
}

// 8-bit grey the warp interpolates; other 8-bit bitmaps are palette indices.
bool isGrey8(FIBITMAP *dib)
{
    return isStandard(dib, 8) && FreeImage_GetColorType(dib) == FIC_MINISBLACK;
}

bool isOpaqueKind(FIBITMAP *dib)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    return isStandard(dib, 24) || type == FIT_RGB16 || type == FIT_RGBF;
}

// Kinds an opaque grey canvas warps as they are: the fill is the same in every channel.
bool warpsOnGrey(FIBITMAP *dib)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(dib);
    return isGrey8(dib) || isOpaqueKind(dib) || type == FIT_UINT16 || type == FIT_FLOAT;
}

} // namespace

QMatrix4x4 RotateWork::warpTransform(const EditParams &params, const QSize &inputSize)
{
    const float w = float(inputSize.width());
    const float h = float(inputSize.height());
    const QRect &r = params.rect;
    QMatrix4x4 m;
    m.translate(w * 0.5f, h * 0.5f);
    m.scale(float(params.scale), float(params.scale));
    m.rotate(float(params.angle), 0, 0, 1);
    // Rows count from the bottom here, so the edit plane's centre flips with them.
    m.translate(float(-params.centre.x()), float(params.centre.y()) - h);
    m.translate(float(r.left()), h - float(r.bottom()) - 1);
    return m;
}

bool RotateWork::hasAlpha(FIBITMAP *bitmap)
{
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(bitmap);
    return isStandard(bitmap, 32) || type == FIT_RGBA16 || type == FIT_RGBAF ||
           FreeImage_IsTransparent(bitmap);
}

void RotateWork::execute(const Poster &)
{
    const FImage input = prepareInput();
    if (input.isNull() || !edit)
        return;
    const QMatrix4x4 m = warpTransform(params, QSize(int(input.width()), int(input.height())));
    FImage warped(edit->transformed(input.bitmap(), m, params.rect.size(), params.color));
    if (!isCanceled())
        result = warped;
}

void RotateWork::finishedHook()
{
    if (!isCanceled() && resultReady)
        resultReady(params, result);
}

FImage RotateWork::prepareInput()
{
    FIBITMAP *src = source.bitmap();
    if (!src)
        return FImage();
    const QColor &c = params.color;
    if (hasAlpha(src)) {
        // Palette transparency becomes an alpha channel the warp can interpolate.
        FImage input = FreeImage_GetImageType(src) == FIT_BITMAP && FreeImage_GetBPP(src) != 32
                           ? convertedFor(true)
                           : source;
        if (input.isNull() || c.alpha() == 0)
            return input;
        FImage blended(FreeImage_Clone(input.bitmap()));
        if (blended.isNull() ||
            !FI::compositeOverColor(blended.bitmap(), c, Fn<bool()>::bind<&SimpleRunnable::isCanceled>(this)))
            return FImage();
        return blended;
    }
    if (c.alpha() < 255)
        return convertedFor(true);
    const bool grey = c.red() == c.green() && c.green() == c.blue();
    if (grey && warpsOnGrey(src)) {
        converted = FImage();
        return source;
    }
    if (isOpaqueKind(src))
        return source;
    return convertedFor(false);
}

FImage RotateWork::convertedFor(bool withAlpha)
{
    if (FIBITMAP *done = converted.bitmap()) {
        if (withAlpha ? hasAlpha(done) : isOpaqueKind(done))
            return converted;
    }
    FIBITMAP *src = source.bitmap();
    FIBITMAP *made = nullptr;
    switch (FreeImage_GetImageType(src)) {
    case FIT_BITMAP:
        made = withAlpha ? FreeImage_ConvertTo32Bits(src) : FreeImage_ConvertTo24Bits(src);
        break;
    case FIT_UINT16:
    case FIT_RGB16:
    case FIT_RGBA16:
        made = withAlpha ? FreeImage_ConvertToRGBA16(src) : FreeImage_ConvertToRGB16(src);
        break;
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        made = withAlpha ? FreeImage_ConvertToRGBAF(src) : FreeImage_ConvertToRGBF(src);
        break;
    default:
        break; // no kind of the warp holds it with this canvas
    }
    converted = made;
    return converted;
}

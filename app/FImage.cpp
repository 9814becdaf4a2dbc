#include "app/FImage.h"

#include "app/LogCategories.h"

#include "app/FreeImageCB.h"

#include <QDebug>
#include <QVector>
#include <QtConcurrent>
#include <new>

namespace {

int registerFImageType()
{
    static const int id = qRegisterMetaType<FImage>("FImage");
    return id;
}

bool hasGreyPalette(FIBITMAP *bitmap)
{
    const RGBQUAD *palette = FreeImage_GetPalette(bitmap);
    const unsigned n = FreeImage_GetColorsUsed(bitmap);
    for (unsigned i = 0; i < n; ++i) {
        if (palette[i].rgbRed != palette[i].rgbGreen || palette[i].rgbGreen != palette[i].rgbBlue)
            return false;
    }
    return true;
}

} // namespace

FImage::FImage(FIBITMAP *bitmap)
    : d(makeData(bitmap))
{}

FImage::FImage(const FImage &other) noexcept
    : d(other.d)
{
    if (d)
        d->ref.ref();
}

FImage::FImage(FImage &&other) noexcept
    : d(other.d)
{
    other.d = nullptr;
}

FImage::~FImage()
{
    release();
}

FImage &FImage::operator=(const FImage &other) noexcept
{
    if (d == other.d)
        return *this;
    if (other.d)
        other.d->ref.ref();
    release();
    d = other.d;
    return *this;
}

FImage &FImage::operator=(FImage &&other) noexcept
{
    FImage(std::move(other)).swap(*this);
    return *this;
}

FImage &FImage::operator=(FIBITMAP *bitmap)
{
    if ((d ? d->bitmap : nullptr) == bitmap)
        return *this;
    Data *fresh = makeData(bitmap);
    release();
    d = fresh;
    return *this;
}

FImage::Data *FImage::makeData(FIBITMAP *bitmap)
{
    if (!bitmap)
        return nullptr;
    registerFImageType();
    Data *data = new (std::nothrow) Data;
    if (!data) {
        // The handle cannot own what it cannot hold.
        FreeImage_Unload(bitmap);
        return nullptr;
    }
    data->ref.storeRelaxed(1);
    data->bitmap = bitmap;
    const QImage::Format format = FI::qimageFormat(bitmap);
    if (format != QImage::Format_Invalid && FreeImage_HasPixels(bitmap)) {
        data->image = QImage(FreeImage_GetBits(bitmap), int(FreeImage_GetWidth(bitmap)),
                             int(FreeImage_GetHeight(bitmap)), int(FreeImage_GetPitch(bitmap)), format);
        if (FreeImage_GetBPP(bitmap) <= 8)
            FI::copyPalette(bitmap, &data->image);
    }
    return data;
}

void FImage::release() noexcept
{
    if (d && !d->ref.deref()) {
        // A freed address must not keep the progress record of the bitmap that lived there.
        FreeImage_SetCallback(d->bitmap, nullptr);
        FreeImage_Unload(d->bitmap);
        delete d;
    }
    d = nullptr;
}

bool FImage::isNull() const
{
    return !d || !d->bitmap || FreeImage_GetWidth(d->bitmap) == 0;
}

unsigned FImage::width() const
{
    return isNull() ? 0 : FreeImage_GetWidth(d->bitmap);
}

unsigned FImage::height() const
{
    return isNull() ? 0 : FreeImage_GetHeight(d->bitmap);
}

BYTE *FImage::bits() const
{
    return d && d->bitmap ? FreeImage_GetBits(d->bitmap) : nullptr;
}

const QImage &FImage::qimage() const
{
    static const QImage empty;
    return d ? d->image : empty;
}

FIBITMAP *FImage::bitmap() const
{
    return isNull() ? nullptr : d->bitmap;
}

void FImage::ensureRGBTopDown()
{
    if (!d || d->converted)
        return;
    convertToRGBTopDown(*this);
    d->converted = true;
}

FImage &FImage::convertToRGBTopDown(FImage &image)
{
    FIBITMAP *bitmap = image.d ? image.d->bitmap : nullptr;
    if (!bitmap)
        return image;
    if (RGBQUAD *palette = FreeImage_GetPalette(bitmap)) {
        const unsigned n = FreeImage_GetColorsUsed(bitmap);
        for (unsigned i = 0; i < n; ++i)
            std::swap(palette[i].rgbRed, palette[i].rgbBlue);
    }
    if (FreeImage_GetImageType(bitmap) == FIT_BITMAP && FreeImage_GetBPP(bitmap) == 24)
        SwapRedBlue32(bitmap);
    FreeImage_FlipVertical(bitmap);
    return image;
}

FImage FImage::convertToDisplayable(FImage &image)
{
    FIBITMAP *bitmap = image.d ? image.d->bitmap : nullptr;
    if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_BITMAP)
        return image;

    FIBITMAP *converted = nullptr;
    if (FreeImage_GetBPP(bitmap) == 16) {
        const bool is565 = FreeImage_GetRedMask(bitmap) == FI16_565_RED_MASK &&
                           FreeImage_GetGreenMask(bitmap) == FI16_565_GREEN_MASK &&
                           FreeImage_GetBlueMask(bitmap) == FI16_565_BLUE_MASK;
        converted = is565 ? FreeImage_ConvertTo24Bits(bitmap) : FreeImage_ConvertTo32Bits(bitmap);
    } else {
        if (!FreeImage_GetPalette(bitmap))
            return image;
        const bool grey = hasGreyPalette(bitmap);
        if (FreeImage_IsTransparent(bitmap))
            converted = FreeImage_ConvertTo32Bits(bitmap);
        else if (grey && FreeImage_GetBPP(bitmap) == 8 && FreeImage_GetColorType(bitmap) == FIC_MINISBLACK)
            return image; // already 8-bit grey: a conversion would only clone it
        else if (grey)
            converted = FreeImage_ConvertToGreyscale(bitmap);
        else
            converted = FreeImage_ConvertTo24Bits(bitmap);
    }
    image = converted;
    return image;
}

FImage FImage::toRGBTopDown(FImage image)
{
    if (!image.d || !image.d->bitmap)
        return FImage();
    FImage copy(FreeImage_Clone(image.d->bitmap));
    if (!copy.d)
        return copy;
    // A source that is already top-down RGB must not be flipped back.
    if (!image.d->converted)
        convertToRGBTopDown(copy);
    copy.d->converted = true;
    return copy;
}

namespace {

// One row of 24-bit pixels, red at byte R and blue at byte B, as opaque 32-bit ones: with the
// order fixed the compiler moves several pixels a step.
template <int R, int B>
void rowTo32(const BYTE *from, QRgb *to, int width)
{
    for (int x = 0; x < width; ++x, from += 3)
        to[x] = 0xff000000u | (uint(from[R]) << 16) | (uint(from[1]) << 8) | uint(from[B]);
}

} // namespace

bool FImage::copy24Into(const FImage &image, QImage *target, QPoint at)
{
    FIBITMAP *bitmap = image.bitmap();
    if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_BITMAP || FreeImage_GetBPP(bitmap) != 24 ||
        target->format() != QImage::Format_RGB32)
        return false;
    const int w = int(FreeImage_GetWidth(bitmap));
    const int h = int(FreeImage_GetHeight(bitmap));
    const QRect place = QRect(at, QSize(w, h)).intersected(target->rect());
    if (place.isEmpty())
        return true;
    const bool topDown = image.d->converted; // then red first, else FreeImage's own order
    const auto copyRow = topDown ? rowTo32<0, 2> : rowTo32<FI_RGBA_RED, FI_RGBA_BLUE>;
    // Taken once: a scan line asked of a shared image detaches it, which no two threads may do.
    uchar *const bits = target->bits();
    const qsizetype stride = target->bytesPerLine();
    const auto copyRows = [&](int first, int end) {
        for (int y = first; y < end; ++y) {
            const int row = y - at.y();
            const BYTE *from =
                FreeImage_GetScanLine(bitmap, topDown ? row : h - 1 - row) + 3 * (place.left() - at.x());
            copyRow(from, reinterpret_cast<QRgb *>(bits + y * stride) + place.left(), place.width());
        }
    };
    // A window's worth goes on the window on the way to the picture: spread over the pool.
    constexpr int BandRows = 64;
    if (qint64(place.width()) * place.height() < 256 * 1024) {
        copyRows(place.top(), place.bottom() + 1);
        return true;
    }
    QVector<int> bands;
    for (int y = place.top(); y <= place.bottom(); y += BandRows)
        bands.append(y);
    QtConcurrent::blockingMap(
        bands, [&](int first) { copyRows(first, qMin(first + BandRows, place.bottom() + 1)); });
    return true;
}

namespace FI {

QImage::Format qimageFormat(FIBITMAP *bitmap)
{
    if (!bitmap || FreeImage_GetImageType(bitmap) != FIT_BITMAP)
        return QImage::Format_Invalid;
    switch (FreeImage_GetBPP(bitmap)) {
    case 1:
        return QImage::Format_Mono;
    case 4:
        qCDebug(lcCore, "4bits - unsupported");
        return QImage::Format_Invalid;
    case 8:
        return QImage::Format_Indexed8;
    case 16:
        if (FreeImage_GetRedMask(bitmap) == FI16_555_RED_MASK &&
            FreeImage_GetGreenMask(bitmap) == FI16_555_GREEN_MASK &&
            FreeImage_GetBlueMask(bitmap) == FI16_555_BLUE_MASK)
            return QImage::Format_RGB555;
        return QImage::Format_RGB16;
    case 24:
        return QImage::Format_RGB888;
    case 32:
        return QImage::Format_ARGB32;
    default:
        return QImage::Format_Invalid;
    }
}

void copyPalette(FIBITMAP *bitmap, QImage *image)
{
    const RGBQUAD *palette = FreeImage_GetPalette(bitmap);
    const unsigned n = palette ? FreeImage_GetColorsUsed(bitmap) : 0;
    QVector<QRgb> table(static_cast<int>(n));
    for (unsigned i = 0; i < n; ++i)
        table[int(i)] = qRgb(palette[i].rgbRed, palette[i].rgbGreen, palette[i].rgbBlue);
    image->setColorTable(table);
}

} // namespace FI

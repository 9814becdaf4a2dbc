#include "bits/FIutils.h"

#include "app/LogCategories.h"
#include "app/PixelBudget.h"

#include <QBuffer>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <cmath>
#include <cstdint>
#include <functional>

namespace FI {

namespace {

QIODevice *deviceOf(fi_handle handle)
{
    return static_cast<QIODevice *>(handle);
}

int answerCanceled(void *user)
{
    const auto *isCanceled = static_cast<const std::function<bool()> *>(user);
    return isCanceled && *isCanceled && (*isCanceled)() ? 0 : 1;
}

FIBITMAP *loadGif(const QString &path, FreeImageCB *callback)
{
    QImageReader reader(path, "gif");
    const QSize size = reader.size(); // from the header
    if (PixelBudget::pictureBytes(quint64(qMax(0, size.width())), quint64(qMax(0, size.height())), 32) >
        PixelBudget::bytes()) {
        const QString text = PixelBudget::tooLargeText(path, quint64(size.width()), quint64(size.height()));
        qCWarning(lcBits).noquote() << text;
        if (callback && callback->message)
            callback->message(callback->user, text.toUtf8().constData(), FICB_TooLarge, FIF_GIF);
        return nullptr;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcBits).noquote() << "cannot decode" << path << "as GIF";
        return nullptr;
    }
    // Qt hands out 32-bit frames; anything else would lose its colour table on the way.
    if (image.depth() != 32)
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return FreeImage_ConvertFromRawBits(image.bits(), image.width(), image.height(), image.bytesPerLine(),
                                        unsigned(image.depth()), 0, 0, 0, TRUE);
}

// In-place "over" for pixels of four channels of type T, the fourth being alpha.
template <typename T, typename Blend>
bool compositeRows(FIBITMAP *bitmap, const Fn<bool()> &isCanceled, Blend blend)
{
    const unsigned height = FreeImage_GetHeight(bitmap);
    const unsigned lineBytes = FreeImage_GetLine(bitmap);
    const unsigned pixelBytes = FreeImage_GetBPP(bitmap) / 8;
    for (unsigned y = 0; y < height; ++y) {
        BYTE *row = FreeImage_GetScanLine(bitmap, int(y));
        for (unsigned offset = 0; offset + pixelBytes <= lineBytes; offset += pixelBytes)
            blend(reinterpret_cast<T *>(row + offset));
        if (isCanceled && isCanceled())
            return false;
    }
    return true;
}

} // namespace

FIBITMAP *load(int format, const QString &path, FreeImageCB *callback, int flags)
{
    if (format == FIF_GIF)
        return loadGif(path, callback);
    return FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), path, callback, flags);
}

FIBITMAP *loadBytes(const QByteArray &bytes, const QString &name, FreeImageCB *callback, int flags)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    FreeImageIO io = deviceIO();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromHandle(&io, &buffer, 0);
    if (format == FIF_UNKNOWN)
        return nullptr;
    return FreeImage_LoadMemoryCBU(format, bytes, name, callback, flags);
}

bool save(FIBITMAP *bitmap, int format, const QString &path, FreeImageCB *callback, int flags)
{
    return FreeImage_SaveCBU(FREE_IMAGE_FORMAT(format), bitmap, path, callback, flags) != FALSE;
}

FREE_IMAGE_FORMAT fileType(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FIF_UNKNOWN;
    FreeImageIO io = deviceIO();
    return FreeImage_GetFileTypeFromHandle(&io, &file, 0);
}

FREE_IMAGE_FORMAT fileTypeFromName(const QString &path)
{
    return FreeImage_GetFIFFromFilename(QFile::encodeName(QFileInfo(path).fileName()).constData());
}

FREE_IMAGE_FORMAT fileFormat(const QString &path)
{
    const FREE_IMAGE_FORMAT byContent = fileType(path);
    return byContent != FIF_UNKNOWN ? byContent : fileTypeFromName(path);
}

FREE_IMAGE_FORMAT existingFileFormat(const QString &path)
{
    return QFileInfo(path).isFile() ? fileFormat(path) : FIF_UNKNOWN;
}

FREE_IMAGE_FORMAT readableFormat(const QString &path)
{
    const FREE_IMAGE_FORMAT format = fileFormat(path);
    return format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format) ? format : FIF_UNKNOWN;
}

int exifOrientation(FIBITMAP *dib)
{
    FITAG *tag = nullptr;
    if (!dib || !FreeImage_GetMetadata(FIMD_EXIF_MAIN, dib, "Orientation", &tag) || !tag)
        return 0;
    if (FreeImage_GetTagType(tag) != FIDT_SHORT || FreeImage_GetTagCount(tag) < 1)
        return 0;
    const int value = *static_cast<const WORD *>(FreeImage_GetTagValue(tag));
    return value >= 1 && value <= 8 ? value : 0;
}

FreeImageIO deviceIO()
{
    FreeImageIO io;
    io.read_proc = [](void *buffer, unsigned size, unsigned count, fi_handle handle) -> unsigned {
        if (size == 0)
            return 0;
        const qint64 got = deviceOf(handle)->read(static_cast<char *>(buffer), qint64(size) * count);
        return got > 0 ? unsigned(got / size) : 0;
    };
    io.write_proc = [](void *buffer, unsigned size, unsigned count, fi_handle handle) -> unsigned {
        if (size == 0)
            return 0;
        const qint64 put = deviceOf(handle)->write(static_cast<const char *>(buffer), qint64(size) * count);
        return put > 0 ? unsigned(put / size) : 0;
    };
    io.seek_proc = [](fi_handle handle, long offset, int origin) -> int {
        QIODevice *dev = deviceOf(handle);
        const qint64 base = origin == SEEK_CUR ? dev->pos() : origin == SEEK_END ? dev->size() : 0;
        return base + offset >= 0 && dev->seek(base + offset) ? 0 : -1;
    };
    io.tell_proc = [](fi_handle handle) -> long { return long(deviceOf(handle)->pos()); };
    return io;
}

unsigned DLL_CALLCONV readProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    return unsigned(fread(buffer, size, count, static_cast<FILE *>(handle)));
}

unsigned DLL_CALLCONV writeProc(void *buffer, unsigned size, unsigned count, fi_handle handle)
{
    return unsigned(fwrite(buffer, size, count, static_cast<FILE *>(handle)));
}

int DLL_CALLCONV seekProc(fi_handle handle, long offset, int origin)
{
    return fseek(static_cast<FILE *>(handle), offset, origin);
}

long DLL_CALLCONV tellProc(fi_handle handle)
{
    return ftell(static_cast<FILE *>(handle));
}

int loadCancelCallback(void *user, double)
{
    return answerCanceled(user);
}

int saveCancelCallback(void *user, double)
{
    return answerCanceled(user);
}

Multipage::~Multipage()
{
    qCDebug(lcBits) << "~Multipage" << static_cast<void *>(file);
    if (file)
        fclose(file);
    if (bitmap)
        FreeImage_CloseMultiBitmap(bitmap, 0);
}

FIBITMAP *convertToRGB(FIBITMAP *bitmap)
{
    if (!bitmap)
        return nullptr;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP: {
        const unsigned bpp = FreeImage_GetBPP(bitmap);
        return bpp == 8 || bpp == 24 || bpp == 32 ? FreeImage_ConvertTo24Bits(bitmap) : nullptr;
    }
    case FIT_RGB16:
    case FIT_RGBA16:
    case FIT_UINT16:
        return FreeImage_ConvertToRGB16(bitmap);
    case FIT_RGBF:
    case FIT_RGBAF:
    case FIT_FLOAT:
        return FreeImage_ConvertToRGBF(bitmap);
    default:
        return nullptr;
    }
}

bool compositeOverColor(FIBITMAP *bitmap, const QColor &color, const Fn<bool()> &isCanceled)
{
    if (!bitmap || !FreeImage_HasPixels(bitmap))
        return false;
    switch (FreeImage_GetImageType(bitmap)) {
    case FIT_BITMAP: {
        if (FreeImage_GetBPP(bitmap) != 32)
            return true; // no alpha channel: nothing shows through
        int r, g, b, a;
        color.getRgb(&r, &g, &b, &a);
        const uint32_t bg[4] = {uint32_t(b), uint32_t(g), uint32_t(r), uint32_t(a)};
        return compositeRows<BYTE>(bitmap, isCanceled, [&bg](BYTE *p) {
            const uint32_t alpha = p[FI_RGBA_ALPHA];
            if (alpha == 255)
                return;
            if (alpha == 0) {
                p[FI_RGBA_BLUE] = BYTE(bg[0]);
                p[FI_RGBA_GREEN] = BYTE(bg[1]);
                p[FI_RGBA_RED] = BYTE(bg[2]);
                p[FI_RGBA_ALPHA] = BYTE(bg[3]);
                return;
            }
            const uint32_t rest = 255 - alpha;
            p[FI_RGBA_BLUE] = BYTE((p[FI_RGBA_BLUE] * alpha + bg[0] * rest) >> 8);
            p[FI_RGBA_GREEN] = BYTE((p[FI_RGBA_GREEN] * alpha + bg[1] * rest) >> 8);
            p[FI_RGBA_RED] = BYTE((p[FI_RGBA_RED] * alpha + bg[2] * rest) >> 8);
            p[FI_RGBA_ALPHA] = BYTE((alpha * 255 + bg[3] * rest) >> 8);
        });
    }
    case FIT_RGBA16: {
        qreal r, g, b, a;
        color.getRgbF(&r, &g, &b, &a);
        // 65535 * 65535 only fits unsigned 32-bit arithmetic.
        const uint32_t bg[4] = {uint32_t(r * 255 * 255), uint32_t(g * 255 * 255), uint32_t(b * 255 * 255),
                                uint32_t(a * 255 * 255)};
        return compositeRows<FIRGBA16>(bitmap, isCanceled, [&bg](FIRGBA16 *p) {
            const uint32_t alpha = p->alpha;
            if (alpha == 65535)
                return;
            if (alpha == 0) {
                *p = FIRGBA16{WORD(bg[0]), WORD(bg[1]), WORD(bg[2]), WORD(bg[3])};
                return;
            }
            const uint32_t rest = 65535 - alpha;
            p->red = WORD((p->red * alpha + bg[0] * rest) >> 16);
            p->green = WORD((p->green * alpha + bg[1] * rest) >> 16);
            p->blue = WORD((p->blue * alpha + bg[2] * rest) >> 16);
            p->alpha = WORD((alpha * 65535 + bg[3] * rest) >> 16);
        });
    }
    case FIT_RGBAF: {
        qreal r, g, b, a;
        color.getRgbF(&r, &g, &b, &a);
        const float bg[4] = {float(r), float(g), float(b), float(a)};
        return compositeRows<FIRGBAF>(bitmap, isCanceled, [&bg](FIRGBAF *p) {
            const float alpha = p->alpha;
            if (alpha == 0.0f) {
                *p = FIRGBAF{bg[0], bg[1], bg[2], bg[3]};
                return;
            }
            if (!(alpha < 1.0f)) // 1 or more, or not a number
                return;
            const float rest = 1.0f - alpha;
            p->red = p->red * alpha + bg[0] * rest;
            p->green = p->green * alpha + bg[1] * rest;
            p->blue = p->blue * alpha + bg[2] * rest;
            p->alpha = alpha + bg[3] * rest;
        });
    }
    case FIT_UNKNOWN:
    case FIT_INT16:
    case FIT_UINT32:
    case FIT_INT32:
    case FIT_COMPLEX:
        return false;
    default:
        return true; // grey, RGB and float layouts carry no alpha
    }
}

} // namespace FI

#include "plugins/exif/Thumbnail.h"

#include <FreeImage.h>
#include <turbojpeg.h>

#include <algorithm>
#include <atomic>
#include <memory>

namespace Thumbnail {
namespace {

struct HandleCloser
{
    void operator()(void *h) const { tjDestroy(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

struct BitmapCloser
{
    void operator()(FIBITMAP *dib) const { FreeImage_Unload(dib); }
};
using Bitmap = std::unique_ptr<FIBITMAP, BitmapCloser>;

Bitmap fitted(Bitmap dib)
{
    const int w = int(FreeImage_GetWidth(dib.get()));
    const int h = int(FreeImage_GetHeight(dib.get()));
    if (w <= side && h <= side)
        return dib;
    const int tw = w >= h ? side : std::max(1, (w * side + h / 2) / h);
    const int th = w >= h ? std::max(1, (h * side + w / 2) / w) : side;
    return Bitmap(FreeImage_Rescale(dib.get(), tw, th, FILTER_BILINEAR));
}

std::atomic<FIBITMAP *(*)(QByteArray const &, int)> decoder{nullptr};

// Without the host: the plug-in used on its own.
FIBITMAP *decodeHere(QByteArray const &jpeg, int flags)
{
    FIMEMORY *memory = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(const_cast<char *>(jpeg.constData())),
                                            DWORD(jpeg.size()));
    if (!memory)
        return nullptr;
    FIBITMAP *dib = FreeImage_LoadFromMemory(FIF_JPEG, memory, flags);
    FreeImage_CloseMemory(memory);
    return dib;
}

} // namespace

void setDecoder(FIBITMAP *(*decode)(QByteArray const &jpeg, int flags))
{
    decoder = decode;
}

FIBITMAP *fromJpeg(QByteArray const &jpeg)
{
    // FreeImage's reader takes every sampling, also the transposed 4:1:1 that TurboJPEG 2.1
    // cannot name, and decodes at a reduced scale when asked for a size.
    const int flags = JPEG_FAST | (side << 16);
    Bitmap dib(decoder ? decoder(jpeg, flags) : decodeHere(jpeg, flags));
    if (!dib)
        return nullptr;
    return fitted(std::move(dib)).release();
}

QByteArray encode(FIBITMAP const *bitmap, int quality)
{
    if (!bitmap)
        return QByteArray();
    auto *source = const_cast<FIBITMAP *>(bitmap);
    Bitmap rgb(FreeImage_ConvertTo24Bits(source));
    if (!rgb) {
        Bitmap standard(FreeImage_ConvertToStandardType(source, TRUE));
        if (!standard)
            standard.reset(FreeImage_TmoDrago03(source, 2.2, 0));
        if (standard)
            rgb.reset(FreeImage_ConvertTo24Bits(standard.get()));
    }
    if (!rgb)
        return QByteArray();
    Handle h(tjInitCompress());
    if (!h)
        return QByteArray();
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    const int ok = tjCompress2(h.get(), FreeImage_GetBits(rgb.get()), int(FreeImage_GetWidth(rgb.get())),
                               int(FreeImage_GetPitch(rgb.get())), int(FreeImage_GetHeight(rgb.get())),
                               TJPF_BGR, &out, &outSize, TJSAMP_420, quality, TJFLAG_BOTTOMUP);
    QByteArray jpeg;
    if (ok == 0)
        jpeg = QByteArray(reinterpret_cast<const char *>(out), int(outSize));
    tjFree(out);
    return jpeg;
}

} // namespace Thumbnail

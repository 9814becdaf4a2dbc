#include "plugins/exif/Thumbnail.h"

#include <FreeImage.h>
#include <turbojpeg.h>

#include <algorithm>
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

// The smallest decoder scale whose output still covers `side` (1/1 when none does).
tjscalingfactor decodeScale(int width, int height)
{
    int count = 0;
    tjscalingfactor *factors = tjGetScalingFactors(&count);
    tjscalingfactor best = {1, 1};
    int bestSide = std::max(width, height);
    for (int i = 0; i < count; ++i) {
        const int s = std::max(TJSCALED(width, factors[i]), TJSCALED(height, factors[i]));
        if (s >= side && s < bestSide) {
            best = factors[i];
            bestSide = s;
        }
    }
    return best;
}

Bitmap fitted(Bitmap dib)
{
    const int w = int(FreeImage_GetWidth(dib.get()));
    const int h = int(FreeImage_GetHeight(dib.get()));
    if (w <= side && h <= side)
        return dib;
    const int tw = w >= h ? side : std::max(1, w * side / h);
    const int th = w >= h ? std::max(1, h * side / w) : side;
    return Bitmap(FreeImage_Rescale(dib.get(), tw, th, FILTER_BILINEAR));
}

} // namespace

FIBITMAP *fromJpeg(QByteArray const &jpeg)
{
    Handle h(tjInitDecompress());
    if (!h)
        return nullptr;
    const auto *data = reinterpret_cast<const unsigned char *>(jpeg.constData());
    const auto size = static_cast<unsigned long>(jpeg.size());
    int width = 0, height = 0, subsamp = 0, colorspace = 0;
    if (tjDecompressHeader3(h.get(), data, size, &width, &height, &subsamp, &colorspace) != 0)
        return nullptr;
    const tjscalingfactor scale = decodeScale(width, height);
    const int sw = TJSCALED(width, scale), sh = TJSCALED(height, scale);
    Bitmap dib(FreeImage_Allocate(sw, sh, 24));
    if (!dib)
        return nullptr;
    // FreeImage keeps rows bottom-up in blue, green, red order.
    if (tjDecompress2(h.get(), data, size, FreeImage_GetBits(dib.get()), sw,
                      int(FreeImage_GetPitch(dib.get())), sh, TJPF_BGR,
                      TJFLAG_BOTTOMUP | TJFLAG_FASTDCT) != 0)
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
    const int ok = tjCompress2(h.get(), FreeImage_GetBits(rgb.get()),
                               int(FreeImage_GetWidth(rgb.get())),
                               int(FreeImage_GetPitch(rgb.get())),
                               int(FreeImage_GetHeight(rgb.get())), TJPF_BGR, &out, &outSize,
                               TJSAMP_420, quality, TJFLAG_BOTTOMUP);
    QByteArray jpeg;
    if (ok == 0)
        jpeg = QByteArray(reinterpret_cast<const char *>(out), int(outSize));
    tjFree(out);
    return jpeg;
}

} // namespace Thumbnail

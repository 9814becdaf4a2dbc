#include "plugins/edit/BitmapWarp.h"

#include <QColor>
#include <QDebug>
#include <QLoggingCategory>
#include <QMatrix4x4>
#include <QSize>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>

namespace BitmapWarp {
Q_LOGGING_CATEGORY(lcEdit, "lumo.edit", QtInfoMsg)

namespace {

// How a FreeImage bitmap looks as an OpenCV matrix; type -1 when OpenCV cannot warp it.
struct Layout
{
    int type = -1;
    bool palette = false;
    bool sixteenBit = false; // filled on the 0..65025 scale, like the program's colour fill
    bool floating = false;   // filled on the 0..1 scale
};

Layout layoutOf(FIBITMAP *dib)
{
    Layout l;
    switch (FreeImage_GetImageType(dib)) {
    case FIT_BITMAP:
        switch (FreeImage_GetBPP(dib)) {
        case 8:
            l.type = CV_8UC1;
            // Grey levels interpolate; other 8-bit pixels are palette indices.
            l.palette = FreeImage_GetColorType(dib) != FIC_MINISBLACK;
            break;
        case 24:
            l.type = CV_8UC3;
            break;
        case 32:
            l.type = CV_8UC4;
            break;
        default:
            break; // sub-8-bit and 16-bit packed pixels
        }
        break;
    case FIT_UINT16:
        l.type = CV_16UC1;
        l.sixteenBit = true;
        break;
    case FIT_INT16:
        l.type = CV_16SC1;
        l.sixteenBit = true;
        break;
    case FIT_RGB16:
        l.type = CV_16UC3;
        l.sixteenBit = true;
        break;
    case FIT_RGBA16:
        l.type = CV_16UC4;
        l.sixteenBit = true;
        break;
    case FIT_FLOAT:
        l.type = CV_32FC1;
        l.floating = true;
        break;
    case FIT_RGBF:
        l.type = CV_32FC3;
        l.floating = true;
        break;
    case FIT_RGBAF:
        l.type = CV_32FC4;
        l.floating = true;
        break;
    case FIT_DOUBLE:
        l.type = CV_64FC1;
        l.floating = true;
        break;
    default:
        break;
    }
    return l;
}

cv::Mat wrap(FIBITMAP *dib, int type)
{
    return cv::Mat(int(FreeImage_GetHeight(dib)), int(FreeImage_GetWidth(dib)), type, FreeImage_GetBits(dib),
                   size_t(FreeImage_GetPitch(dib)));
}

// A zero-filled bitmap like `source`, with its palette, transparency and resolution.
FIBITMAP *allocateLike(FIBITMAP *source, QSize const &size)
{
    FIBITMAP *dib = FreeImage_AllocateT(FreeImage_GetImageType(source), size.width(), size.height(),
                                        int(FreeImage_GetBPP(source)), FreeImage_GetRedMask(source),
                                        FreeImage_GetGreenMask(source), FreeImage_GetBlueMask(source));
    if (!dib)
        return nullptr;
    if (RGBQUAD *palette = FreeImage_GetPalette(source))
        std::memcpy(FreeImage_GetPalette(dib), palette, FreeImage_GetColorsUsed(source) * sizeof(RGBQUAD));
    if (FreeImage_GetTransparencyCount(source) > 0)
        FreeImage_SetTransparencyTable(dib, FreeImage_GetTransparencyTable(source),
                                       int(FreeImage_GetTransparencyCount(source)));
    FreeImage_SetTransparent(dib, FreeImage_IsTransparent(source));
    FreeImage_SetDotsPerMeterX(dib, FreeImage_GetDotsPerMeterX(source));
    FreeImage_SetDotsPerMeterY(dib, FreeImage_GetDotsPerMeterY(source));
    return dib;
}

int nearestPaletteIndex(FIBITMAP *dib, QColor const &c)
{
    const RGBQUAD *palette = FreeImage_GetPalette(dib);
    const int count = int(FreeImage_GetColorsUsed(dib));
    int best = 0;
    int bestDistance = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        const int dr = palette[i].rgbRed - c.red();
        const int dg = palette[i].rgbGreen - c.green();
        const int db = palette[i].rgbBlue - c.blue();
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

// The value that fills pixels from outside the source.
cv::Scalar fillValue(FIBITMAP *dib, Layout const &l, QColor const &c)
{
    if (c.alpha() == 0)
        return cv::Scalar::all(0);
    if (l.palette)
        return cv::Scalar::all(nearestPaletteIndex(dib, c));
    if (l.sixteenBit) {
        const double k = 255.0 * 255.0;
        return cv::Scalar(int(c.redF() * k), int(c.greenF() * k), int(c.blueF() * k), int(c.alphaF() * k));
    }
    if (l.floating)
        return cv::Scalar(c.redF(), c.greenF(), c.blueF(), c.alphaF());
    if (l.type == CV_8UC1)
        return cv::Scalar::all(c.red()); // grey levels: one channel, like the other grey types
    return cv::Scalar(c.blue(), c.green(), c.red(), c.alpha()); // BGRA byte order
}

bool validSize(QSize const &size)
{
    return size.width() > 0 && size.height() > 0;
}

// Runs work(layout, source matrix, output matrix) into a new bitmap like source of the given
// size; null when the source cannot be wrapped or OpenCV fails.
template <class Work>
FIBITMAP *intoNewBitmap(const char *what, FIBITMAP *source, QSize const &size, Work work)
{
    if (!source || !FreeImage_HasPixels(source) || !validSize(size))
        return nullptr;
    const Layout l = layoutOf(source);
    if (l.type < 0)
        return nullptr;
    FIBITMAP *dst = allocateLike(source, size);
    if (!dst)
        return nullptr;
    try {
        cv::Mat out = wrap(dst, l.type);
        work(l, wrap(source, l.type), out);
        if (out.data != FreeImage_GetBits(dst))
            throw std::runtime_error("output buffer was reallocated");
        return dst;
    } catch (std::exception const &e) {
        qCWarning(lcEdit) << what << "failed:" << e.what();
    }
    FreeImage_Unload(dst);
    return nullptr;
}

} // namespace

FIBITMAP *transformed(FIBITMAP *source, QMatrix4x4 const &matrix, QSize const &size, QColor const &background)
{
    return intoNewBitmap("warp", source, size, [&](Layout const &l, cv::Mat const &in, cv::Mat &out) {
        // The matrix maps pixel positions; OpenCV samples at integer indices. Going through
        // the pixel centres keeps quarter turns exact instead of shifting by half a pixel.
        const double a = matrix(0, 0), b = matrix(0, 1), c = matrix(0, 3);
        const double d = matrix(1, 0), e = matrix(1, 1), f = matrix(1, 3);
        const cv::Matx23d m(a, b, c + 0.5 * (a + b) - 0.5, d, e, f + 0.5 * (d + e) - 0.5);
        // Interpolated palette indices would be unrelated colours.
        const int interpolation = l.palette ? cv::INTER_NEAREST : cv::INTER_LINEAR;
        cv::warpAffine(in, out, m, out.size(), interpolation | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT,
                       fillValue(source, l, background));
    });
}

FIBITMAP *resized(FIBITMAP *source, QSize const &size, int interpolation)
{
    return intoNewBitmap("resize", source, size, [&](Layout const &l, cv::Mat const &in, cv::Mat &out) {
        cv::resize(in, out, out.size(), 0, 0, l.palette ? int(cv::INTER_NEAREST) : interpolation);
    });
}

} // namespace BitmapWarp

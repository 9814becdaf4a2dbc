#include "bits/FIresize.h"

#include "app/FreeImageCB.h"
#include "app/PixelBlocks.h"
#include "utils/LineRunner.h"
#include "utils/Resize.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using LineRunner::Line;

bool hasPixels(FIBITMAP *dib)
{
    return dib && FreeImage_HasPixels(dib) && FreeImage_GetWidth(dib) && FreeImage_GetHeight(dib);
}

// Asks the record's continue test without a progress value; true to go on.
bool goOn(FreeImageCB *cb)
{
    return !cb || !cb->continueTest || cb->continueTest(cb->user, -1.0) != 0;
}

// count box averages along a line: group x starts groupStep bytes after group x - 1, its box
// samples lie sampleStep bytes apart; outputs lie dstStep bytes apart.
template <int Bpp>
void boxLine(const uint8_t *src, ptrdiff_t sampleStep, ptrdiff_t groupStep, uint8_t *dst, ptrdiff_t dstStep,
             unsigned count, unsigned box, unsigned shift)
{
    for (unsigned x = 0; x < count; ++x, src += groupStep, dst += dstStep) {
        unsigned sum[Bpp] = {};
        const uint8_t *p = src;
        for (unsigned i = 0; i < box; ++i, p += sampleStep) {
            for (int b = 0; b < Bpp; ++b)
                sum[b] += p[b];
        }
        for (int b = 0; b < Bpp; ++b)
            dst[b] = uint8_t(sum[b] >> shift);
    }
}

void boxLine(unsigned bpp, const uint8_t *src, ptrdiff_t sampleStep, ptrdiff_t groupStep, uint8_t *dst,
             ptrdiff_t dstStep, unsigned count, unsigned box, unsigned shift)
{
    switch (bpp) {
    case 1:
        boxLine<1>(src, sampleStep, groupStep, dst, dstStep, count, box, shift);
        break;
    case 3:
        boxLine<3>(src, sampleStep, groupStep, dst, dstStep, count, box, shift);
        break;
    case 4:
        boxLine<4>(src, sampleStep, groupStep, dst, dstStep, count, box, shift);
        break;
    }
}

// bytes box averages of box rows lying pitch bytes apart, one per byte.
void boxRows(const uint8_t *src, ptrdiff_t pitch, uint8_t *dst, size_t bytes, unsigned box, unsigned shift)
{
    thread_local std::vector<unsigned> sum;
    sum.assign(bytes, 0);
    for (unsigned i = 0; i < box; ++i, src += pitch) {
        for (size_t b = 0; b < bytes; ++b)
            sum[b] += src[b];
    }
    for (size_t b = 0; b < bytes; ++b)
        dst[b] = uint8_t(sum[b] >> shift);
}

// Runs work over every item, sequentially with one progress step per item or on the global
// pool; false when the work is to stop.
template <class Work>
bool runLines(std::vector<Line> &items, bool parallel, CallbackHelper &helper, FreeImageCB *cb, Work work)
{
    return LineRunner::run(
        items, parallel, work, [&](int i) { return helper.reportStepProgress(i); },
        [cb] { return goOn(cb); });
}

unsigned floorLog2(unsigned v)
{
    unsigned k = 0;
    while (v >>= 1)
        ++k;
    return k;
}

FIBITMAP *allocateLike(FIBITMAP *src, unsigned width, unsigned height)
{
    return PixelBlocks::allocate(FreeImage_GetImageType(src), int(width), int(height),
                                 int(FreeImage_GetBPP(src)));
}

bool sizeIs(FIBITMAP *dib, unsigned width, unsigned height)
{
    return FreeImage_GetWidth(dib) == width && FreeImage_GetHeight(dib) == height;
}

bool isEngineBitmap(FIBITMAP *dib)
{
    const unsigned bpp = FreeImage_GetBPP(dib);
    return FreeImage_GetImageType(dib) == FIT_BITMAP && (bpp == 24 || bpp == 32);
}

} // namespace

namespace FI {

unsigned halvingExponent(unsigned size, unsigned target)
{
    if (target >= size)
        return 0;
    unsigned k = 1;
    while ((size >> k) > target)
        ++k;
    return (size >> k) < target ? k - 1 : k;
}

FIBITMAP *resizeByHalf(FIBITMAP *src, unsigned kx, unsigned ky, bool parallel, bool exact, bool inPlace,
                       FreeImageCB *callback)
{
    if (!kx && !ky)
        return src;
    if (!hasPixels(src))
        return nullptr;
    CallbackHelper helper(callback, 0);
    if (helper.isCanceled())
        return nullptr;

    // Only 8-bit-per-sample pixels of 1, 3 or 4 bytes are summed; other layouts have no
    // meaningful box sum here.
    const unsigned bitDepth = FreeImage_GetBPP(src);
    if (FreeImage_GetImageType(src) != FIT_BITMAP || (bitDepth != 8 && bitDepth != 24 && bitDepth != 32))
        return nullptr;
    const unsigned bpp = bitDepth / 8;
    const unsigned srcWidth = FreeImage_GetWidth(src);
    const unsigned srcHeight = FreeImage_GetHeight(src);

    kx = std::min(floorLog2(srcWidth), kx);
    ky = std::min(floorLog2(srcHeight), ky);
    const unsigned shiftX = exact ? kx : (kx + 1) / 2;
    const unsigned shiftY = exact ? ky : (ky + 1) / 2;
    const unsigned fx = 1u << kx;
    const unsigned fy = 1u << ky;
    const unsigned dstWidth = srcWidth / fx;
    const unsigned dstHeight = srcHeight / fy;

    // Lines: output pixel x reads from pixel x * fx on, so writing into the source's own row
    // never overwrites a pixel that is still to be read.
    FIBITMAP *intermediate = inPlace ? src : allocateLike(src, dstWidth, srcHeight);
    if (!intermediate)
        return nullptr;
    FIBITMAP *result = nullptr;
    auto stop = [&]() -> FIBITMAP * {
        if (intermediate != src)
            FreeImage_Unload(intermediate);
        if (result)
            FreeImage_Unload(result);
        return nullptr;
    };

    // Only the rows the second pass sums: the first 2^shiftY of every group.
    const unsigned boxY = 1u << shiftY;
    std::vector<Line> lines;
    lines.reserve(size_t(dstHeight) * boxY);
    for (unsigned i = 0; i < dstHeight * fy; ++i) {
        if (i % fy < boxY)
            lines.push_back(
                {FreeImage_GetScanLine(intermediate, int(i)), FreeImage_GetScanLine(src, int(i))});
    }
    helper.setupStepProgress(int(lines.size()), 0.5);
    const bool linesDone = runLines(lines, parallel, helper, callback, [&](const Line &line) {
        boxLine(bpp, line.second, bpp, ptrdiff_t(fx) * bpp, line.first, bpp, dstWidth, 1u << shiftX, shiftX);
    });
    if (!linesDone || !goOn(callback))
        return stop();

    result = allocateLike(src, dstWidth, dstHeight);
    if (!result)
        return stop();
    helper.setupStepProgress(int(dstHeight), 0.98);
    const ptrdiff_t srcPitch = ptrdiff_t(FreeImage_GetPitch(intermediate));
    std::vector<Line> rows(dstHeight);
    for (unsigned y = 0; y < dstHeight; ++y)
        rows[y] = {FreeImage_GetScanLine(result, int(y)), FreeImage_GetScanLine(intermediate, int(y * fy))};
    // Across the rows, so that each is read in order: the sums of boxLine down the columns.
    const size_t rowBytes = size_t(dstWidth) * bpp;
    const bool rowsDone = runLines(rows, parallel, helper, callback, [&](const Line &row) {
        boxRows(row.second, srcPitch, row.first, rowBytes, boxY, shiftY);
    });
    if (!rowsDone)
        return stop();

    if (intermediate != src)
        FreeImage_Unload(intermediate);
    return result;
}

FIBITMAP *rescale(FIBITMAP *src, int width, int height, int filter, bool parallel, bool inPlace,
                  FreeImageCB *callback)
{
    if (!hasPixels(src) || width <= 0 || height <= 0)
        return nullptr;
    CallbackHelper helper(callback, 72);
    if (helper.isCanceled())
        return nullptr;
    if (!isEngineBitmap(src))
        return FreeImage_RescaleCB(src, width, height, filter, callback);

    const CBoxFilter box;
    const CCatmullRomFilter catmullRom;
    const CGenericFilter *kernel = filter == FILTER_CATMULLROM
                                       ? static_cast<const CGenericFilter *>(&catmullRom)
                                       : static_cast<const CGenericFilter *>(&box);
    CResizeEngine engine(kernel, &helper);
    FIBITMAP *result = engine.rescale(src, unsigned(width), unsigned(height), parallel, inPlace);
    if (result)
        FreeImage_CloneMetadata(result, src);
    return result;
}

namespace {

// Clamps the target to at least 1 x 1; true when src is larger in one direction and smaller in
// neither, the only case the shrinking functions do work.
bool shrinks(FIBITMAP *src, unsigned &width, unsigned &height)
{
    width = std::max(width, 1u);
    height = std::max(height, 1u);
    const unsigned srcWidth = FreeImage_GetWidth(src);
    const unsigned srcHeight = FreeImage_GetHeight(src);
    return srcWidth >= width && srcHeight >= height && (srcWidth != width || srcHeight != height);
}

// FreeImage's box filter down to m x r, then filter to the target unless the box already hit it.
FIBITMAP *boxThenRescale(FIBITMAP *src, unsigned m, unsigned r, unsigned width, unsigned height, int filter,
                         FreeImageCB *callback)
{
    FIBITMAP *reduced = FreeImage_RescaleCB(src, int(m), int(r), FILTER_BOX, callback);
    if (!reduced || sizeIs(reduced, width, height))
        return reduced;
    FIBITMAP *result = FreeImage_RescaleCB(reduced, int(width), int(height), filter, callback);
    FreeImage_Unload(reduced);
    return result;
}

} // namespace

FIBITMAP *downscale(FIBITMAP *src, unsigned width, unsigned height, bool parallel, bool exact, bool inPlace,
                    int filter, FreeImageCB *callback)
{
    if (!hasPixels(src))
        return nullptr;
    if (!shrinks(src, width, height))
        return src;
    const unsigned srcWidth = FreeImage_GetWidth(src);
    const unsigned srcHeight = FreeImage_GetHeight(src);

    unsigned l = halvingExponent(srcWidth, width);
    unsigned o = halvingExponent(srcHeight, height);
    unsigned m = srcWidth >> l;
    unsigned r = srcHeight >> o;
    if (!exact && std::max(m, r) / 2 >= 1.75 * (std::max(width, height) / 2)) {
        // The extra halving of the fast mode stops at one pixel.
        if (m > 1) {
            ++l;
            m /= 2;
        }
        if (r > 1) {
            ++o;
            r /= 2;
        }
    }

    FIBITMAP *result = nullptr;
    if (isEngineBitmap(src)) {
        FIBITMAP *reduced = resizeByHalf(src, l, o, parallel, exact, inPlace, callback);
        if (reduced && !sizeIs(reduced, width, height)) {
            result = rescale(reduced, int(width), int(height), filter, parallel, inPlace, callback);
            if (reduced != src)
                FreeImage_Unload(reduced);
        } else {
            result = reduced;
        }
    } else if (filter != FILTER_BOX && srcWidth >= 600 && srcHeight >= 600) {
        result = boxThenRescale(src, m, r, width, height, filter, callback);
    } else {
        result = FreeImage_RescaleCB(src, int(width), int(height), FREE_IMAGE_FILTER(filter), callback);
    }
    FreeImage_MoveCallback(result, src);
    return result;
}

FIBITMAP *rescaleTwoStage(FIBITMAP *src, unsigned width, unsigned height, FreeImageCB *callback)
{
    if (!hasPixels(src))
        return nullptr;
    if (!shrinks(src, width, height))
        return src;
    const unsigned srcWidth = FreeImage_GetWidth(src);
    const unsigned srcHeight = FreeImage_GetHeight(src);

    FIBITMAP *result = nullptr;
    if (srcHeight <= 700 || srcWidth <= 700) {
        result = FreeImage_RescaleCB(src, int(width), int(height), FILTER_CATMULLROM, callback);
    } else {
        const unsigned m = srcWidth >> halvingExponent(srcWidth, width);
        const unsigned r = srcHeight >> halvingExponent(srcHeight, height);
        result = boxThenRescale(src, m, r, width, height, FILTER_CATMULLROM, callback);
    }
    FreeImage_MoveCallback(result, src);
    return result;
}

namespace {

bool isHighRangeType(FREE_IMAGE_TYPE type)
{
    switch (type) {
    case FIT_UINT16:
    case FIT_RGB16:
    case FIT_RGBA16:
    case FIT_FLOAT:
    case FIT_RGBF:
    case FIT_RGBAF:
        return true;
    default:
        return false;
    }
}

// Maps one row of samples to bytes: one channel to a grey byte, or red, green and blue to
// bytes 2, 1 and 0 and alpha to byte 3 when the output has four bytes.
template <class Sample, class Map>
void mapRow(const Sample *src, unsigned srcChannels, uint8_t *dst, unsigned dstBytes, unsigned width, Map map)
{
    for (unsigned x = 0; x < width; ++x, src += srcChannels, dst += dstBytes) {
        if (dstBytes == 1) {
            dst[0] = map(src[0]);
            continue;
        }
        dst[FI_RGBA_RED] = map(src[0]);
        dst[FI_RGBA_GREEN] = map(src[1]);
        dst[FI_RGBA_BLUE] = map(src[2]);
        if (dstBytes == 4)
            dst[FI_RGBA_ALPHA] = map(src[3]);
    }
}

} // namespace

bool isHighRange(FIBITMAP *dib)
{
    return dib && isHighRangeType(FreeImage_GetImageType(dib));
}

FIBITMAP *toneMapPreview(FIBITMAP *src, FreeImageCB *callback, float exposure, float gamma, int fastLookup,
                         int keepAlpha)
{
    if (!hasPixels(src))
        return src;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(src);
    if (!isHighRangeType(type))
        return src;
    CallbackHelper helper(callback, 0);
    if (helper.isCanceled())
        return nullptr;

    const float e = std::max(exposure, 0.0f);
    const float g = gamma < 0 ? 1.0f : 1.0f / gamma;
    const unsigned width = FreeImage_GetWidth(src);
    const unsigned height = FreeImage_GetHeight(src);

    FIBITMAP *out = nullptr;
    if (type == FIT_UINT16 || type == FIT_FLOAT)
        out = FreeImage_Allocate(int(width), int(height), 8);
    else if (type == FIT_RGBA16 && keepAlpha == 1)
        out = FreeImage_Allocate(int(width), int(height), 32);
    else
        out = FreeImage_Allocate(int(width), int(height), 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK,
                                 FI_RGBA_BLUE_MASK);
    if (!out)
        return nullptr;
    const unsigned dstBytes = FreeImage_GetBPP(out) / 8;

    helper.setupStepProgress(int(height), 0.98);
    auto rows = [&](auto mapOneRow) -> bool {
        for (unsigned y = 0; y < height; ++y) {
            mapOneRow(FreeImage_GetScanLine(src, int(y)), FreeImage_GetScanLine(out, int(y)));
            if (!helper.reportStepProgress(int(y)))
                return false;
        }
        return true;
    };

    bool done = false;
    if (type == FIT_UINT16 || type == FIT_RGB16 || type == FIT_RGBA16) {
        // Full scale maps to 255 on both paths.
        std::vector<uint8_t> table(65536);
        for (unsigned i = 0; i < table.size(); ++i) {
            if (keepAlpha == 1) {
                table[i] = uint8_t((i + 128) / 257);
            } else {
                const float p = float(std::pow(double(i) / 65535.0 * e, double(g)));
                table[i] = uint8_t(std::min(255.0f, std::floor(255.0f * p + 0.5f)));
            }
        }
        const unsigned channels = FreeImage_GetBPP(src) / 16;
        done = rows([&](const BYTE *s, BYTE *d) {
            mapRow(reinterpret_cast<const uint16_t *>(s), channels, d, dstBytes, width,
                   [&](uint16_t v) { return table[v]; });
        });
    } else {
        const unsigned channels = FreeImage_GetBPP(src) / 32;
        if (fastLookup == 1) {
            uint8_t table[256];
            for (int j = 0; j < 256; ++j) {
                const float q = float(std::pow(j / 255.0, double(g)));
                table[j] = uint8_t(std::clamp(std::floor(255.0f * q + 0.5f), 0.0f, 255.0f));
            }
            done = rows([&](const BYTE *s, BYTE *d) {
                mapRow(reinterpret_cast<const float *>(s), channels, d, dstBytes, width,
                       [&](float v) -> uint8_t {
                           const float scaled = v * e;
                           if (scaled > 1.0f)
                               return table[255];
                           if (!(scaled >= 0.0f)) // negative or not a number
                               return table[0];
                           return table[int(std::floor(scaled * 255.0f + 0.5f))];
                       });
            });
        } else {
            float table[256];
            const float inverseExposure = 1.0f / e;
            for (int j = 0; j < 256; ++j) {
                table[j] = float(std::pow(j / 255.0, 1.0 / double(g))) * inverseExposure;
                if (std::isnan(table[j])) // 0 times the infinite inverse of exposure 0
                    table[j] = 0;
            }
            done = rows([&](const BYTE *s, BYTE *d) {
                mapRow(reinterpret_cast<const float *>(s), channels, d, dstBytes, width,
                       [&](float v) -> uint8_t {
                           const float *hit = std::lower_bound(table, table + 256, v);
                           return hit == table + 256 || std::isnan(v) ? 255 : uint8_t(hit - table);
                       });
            });
        }
    }
    if (!done) {
        FreeImage_Unload(out);
        return nullptr;
    }
    FreeImage_MoveCallback(out, src);
    return out;
}

} // namespace FI

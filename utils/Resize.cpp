#include "utils/Resize.h"

#include "app/LogCategories.h"

#include "app/FreeImageCB.h"
#include "app/PixelBlocks.h"
#include "utils/LineRunner.h"

#include <FreeImage.h>
#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using LineRunner::Line;

// One line of output: each destination pixel is the weighted sum of its contributors, which lie
// srcStep bytes apart; destination pixels lie dstStep bytes apart.
template <int Bpp>
void filterLine(const uint8_t *src, ptrdiff_t srcStep, uint8_t *dst, ptrdiff_t dstStep,
                const FixedContribution *weights, unsigned count)
{
    constexpr int half = FixedContribution::fixedOne / 2;
    for (unsigned u = 0; u < count; ++u, dst += dstStep) {
        const FixedContribution &c = weights[u];
        int acc[Bpp];
        for (int b = 0; b < Bpp; ++b)
            acc[b] = half;
        const uint8_t *p = src + ptrdiff_t(c.first) * srcStep;
        const int16_t *w = c.weights.data();
        for (int i = 0, n = c.end - c.first; i < n; ++i, p += srcStep) {
            const int wi = w[i];
            for (int b = 0; b < Bpp; ++b)
                acc[b] += wi * p[b];
        }
        for (int b = 0; b < Bpp; ++b)
            dst[b] = uint8_t(std::clamp(acc[b] >> FixedContribution::fixedShift, 0, 255));
    }
}

void filterLine(unsigned bpp, const uint8_t *src, ptrdiff_t srcStep, uint8_t *dst, ptrdiff_t dstStep,
                const std::vector<FixedContribution> &weights)
{
    if (bpp == 4)
        filterLine<4>(src, srcStep, dst, dstStep, weights.data(), unsigned(weights.size()));
    else
        filterLine<3>(src, srcStep, dst, dstStep, weights.data(), unsigned(weights.size()));
}

#if defined(__SSE2__)
// One pixel's bytes in the low four 16-bit lanes; a 24-bit pixel read as four bytes only where
// the fourth still lies before end.
template <int Bpp>
__m128i pixelAt(const uint8_t *p, const uint8_t *end)
{
    uint32_t v = 0;
    if (Bpp == 4 || p + 4 <= end)
        std::memcpy(&v, p, 4);
    else
        std::memcpy(&v, p, 3);
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(v)), _mm_setzero_si128());
}

// filterLine along a row of pixels (both steps Bpp), two contributors at a time: each channel's
// two products are summed in one multiply-add of 16-bit lanes. The same sums as filterLine's.
template <int Bpp>
void filterRowPixels(const uint8_t *src, const uint8_t *srcEnd, uint8_t *dst,
                     const FixedContribution *weights, unsigned count)
{
    const __m128i half = _mm_set1_epi32(FixedContribution::fixedOne / 2);
    for (unsigned u = 0; u < count; ++u, dst += Bpp) {
        const FixedContribution &c = weights[u];
        const uint8_t *p = src + ptrdiff_t(c.first) * Bpp;
        const int16_t *w = c.weights.data();
        const int n = c.end - c.first;
        __m128i acc = half;
        int i = 0;
        for (; i + 1 < n; i += 2, p += 2 * Bpp) {
            // r0 r1 g0 g1 b0 b1 a0 a1 against w0 w1 w0 w1 ...
            const __m128i pair = _mm_unpacklo_epi16(pixelAt<Bpp>(p, srcEnd), pixelAt<Bpp>(p + Bpp, srcEnd));
            const __m128i wPair =
                _mm_set1_epi32(int(uint32_t(uint16_t(w[i])) | uint32_t(uint16_t(w[i + 1])) << 16));
            acc = _mm_add_epi32(acc, _mm_madd_epi16(pair, wPair));
        }
        if (i < n) {
            const __m128i one = _mm_unpacklo_epi16(pixelAt<Bpp>(p, srcEnd), _mm_setzero_si128());
            acc = _mm_add_epi32(acc, _mm_madd_epi16(one, _mm_set1_epi32(int(uint16_t(w[i])))));
        }
        const __m128i shifted = _mm_srai_epi32(acc, FixedContribution::fixedShift);
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(shifted, shifted), _mm_setzero_si128());
        const uint32_t out = uint32_t(_mm_cvtsi128_si32(bytes));
        std::memcpy(dst, &out, Bpp);
    }
}
#endif

// One row of a horizontal pass: srcEnd is where the readable bytes of the source row end.
void filterRowPixels(unsigned bpp, const uint8_t *src, const uint8_t *srcEnd, uint8_t *dst,
                     const std::vector<FixedContribution> &weights)
{
#if defined(__SSE2__)
    if (bpp == 4)
        filterRowPixels<4>(src, srcEnd, dst, weights.data(), unsigned(weights.size()));
    else
        filterRowPixels<3>(src, srcEnd, dst, weights.data(), unsigned(weights.size()));
#else
    Q_UNUSED(srcEnd);
    filterLine(bpp, src, bpp, dst, bpp, weights);
#endif
}

// One row of a vertical pass's output, bytes long: the sums filterLine makes down each column,
// made across the rows so that every source row is read in order.
void filterRow(const uint8_t *src, ptrdiff_t srcPitch, uint8_t *dst, size_t bytes, const FixedContribution &c)
{
    thread_local std::vector<int> acc;
    acc.assign(bytes, FixedContribution::fixedOne / 2);
    const uint8_t *p = src + ptrdiff_t(c.first) * srcPitch;
    for (int i = 0, n = c.end - c.first; i < n; ++i, p += srcPitch) {
        const int wi = c.weights[size_t(i)];
        for (size_t b = 0; b < bytes; ++b)
            acc[b] += wi * p[b];
    }
    for (size_t b = 0; b < bytes; ++b)
        dst[b] = uint8_t(std::clamp(acc[b] >> FixedContribution::fixedShift, 0, 255));
}

// Output of a pass that writes into its own source goes through this buffer first, so no
// pixel is read after it has been replaced.
std::vector<uint8_t> &scratch(size_t size)
{
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer;
}

bool isSupported(FIBITMAP *dib)
{
    const unsigned bpp = FreeImage_GetBPP(dib);
    return FreeImage_GetImageType(dib) == FIT_BITMAP && (bpp == 24 || bpp == 32);
}

} // namespace

double CBoxFilter::value(double x) const
{
    return std::fabs(x) <= width() ? 1.0 : 0.0;
}

double CCatmullRomFilter::value(double x) const
{
    if (x < -2)
        return 0;
    if (x < -1)
        return 0.5 * (((x + 5) * x + 8) * x + 4);
    if (x < 0)
        return 0.5 * ((-5 - 3 * x) * x * x + 2);
    if (x < 1)
        return 0.5 * ((3 * x - 5) * x * x + 2);
    if (x < 2)
        return 0.5 * (((5 - x) * x - 8) * x + 4);
    return 0;
}

ContributionTable::ContributionTable(const CGenericFilter &filter, unsigned dstLength, unsigned srcLength)
{
    const double scale = double(dstLength) / double(srcLength);
    double width = filter.width();
    double factor = 1.0;
    if (scale < 1.0) {
        width = filter.width() / scale;
        factor = scale;
    }
    m_windowSize = 2 * int(std::ceil(width));
    m_entries.resize(dstLength);

    for (unsigned u = 0; u < dstLength; ++u) {
        Entry &e = m_entries[u];
        const double center = u / scale + 0.5 / scale;
        e.first = std::max(0, int(center - width + 0.5));
        e.end = std::min(int(center + width + 0.5), int(srcLength));
        e.end = std::min(e.end, e.first + m_windowSize);
        e.weights.assign(size_t(m_windowSize), 0.0);

        double sum = 0;
        for (int i = e.first; i < e.end; ++i) {
            const double w = factor * filter.value(factor * (i + 0.5 - center));
            e.weights[size_t(i - e.first)] = w;
            sum += w;
        }
        if (sum > 0 && sum != 1.0) {
            for (int i = 0; i < e.end - e.first; ++i)
                e.weights[size_t(i)] /= sum;
        }
        while (e.end > e.first && e.weights[size_t(e.end - e.first - 1)] == 0.0)
            --e.end;
    }
}

std::vector<FixedContribution> fixedContributions(const ContributionTable &table)
{
    constexpr int one = FixedContribution::fixedOne;
    auto toFixed = [](long v) { return int16_t(std::clamp<long>(v, INT16_MIN, INT16_MAX)); };

    std::vector<FixedContribution> fixed(table.lineLength());
    for (unsigned u = 0; u < table.lineLength(); ++u) {
        const ContributionTable::Entry &e = table.entry(u);
        FixedContribution &f = fixed[u];
        f.first = e.first;
        f.end = e.end;
        f.weights.assign(size_t(table.windowSize()), 0);
        const int n = e.end - e.first;
        if (n <= 0)
            continue;
        // Rounded weights, then the rounding residue goes to the largest one, so a uniform
        // area keeps its value exactly.
        long sum = 0;
        int largest = 0;
        for (int i = 0; i < n; ++i) {
            f.weights[size_t(i)] = toFixed(std::lround(e.weights[size_t(i)] * one));
            sum += f.weights[size_t(i)];
            if (f.weights[size_t(i)] > f.weights[size_t(largest)])
                largest = i;
        }
        f.weights[size_t(largest)] = toFixed(f.weights[size_t(largest)] + (one - sum));
    }
    return fixed;
}

CResizeEngine::CResizeEngine(const CGenericFilter *filter, CallbackHelper *progress)
    : m_filter(filter)
    , m_progress(progress)
{}

bool CResizeEngine::canceled() const
{
    return m_progress && m_progress->isCanceled();
}

bool CResizeEngine::report(double value)
{
    return !m_progress || m_progress->reportProgress(value);
}

bool CResizeEngine::startPass(int lines)
{
    const double current = m_progress ? m_progress->currProgress() : 0.0;
    if (!report(current + 0.1))
        return false;
    if (m_progress)
        m_progress->setupStepProgress(lines, current + 0.1 < 0.45 ? 0.5 : 0.99);
    return true;
}

bool CResizeEngine::reportStep(int step)
{
    return !m_progress || m_progress->reportStepProgress(step);
}

void CResizeEngine::drop(FIBITMAP *&dst, bool dstIsSrc)
{
    if (!dstIsSrc && dst)
        FreeImage_Unload(dst);
    dst = nullptr;
}

void CResizeEngine::horizontalFilter(FIBITMAP *src, unsigned srcWidth, unsigned srcHeight, FIBITMAP *&dst,
                                     unsigned dstWidth, unsigned dstHeight, bool parallel, bool dstIsSrc)
{
    Q_UNUSED(srcHeight);
    if (canceled()) {
        drop(dst, dstIsSrc);
        return;
    }
    if (dstWidth == srcWidth) {
        if (!dstIsSrc)
            std::memcpy(FreeImage_GetBits(dst), FreeImage_GetBits(src),
                        size_t(dstHeight) * FreeImage_GetPitch(dst));
        return;
    }
    if (!startPass(int(dstHeight))) {
        drop(dst, dstIsSrc);
        return;
    }
    if (!isSupported(src))
        return;

    const std::vector<FixedContribution> weights =
        fixedContributions(ContributionTable(*m_filter, dstWidth, srcWidth));
    // Pixel size from the bit depth, not from line / srcWidth: src is wider than srcWidth when
    // an earlier pass worked in place.
    const unsigned bpp = FreeImage_GetBPP(src) / 8;
    const size_t srcPitch = FreeImage_GetPitch(src);
    const size_t dstPitch = FreeImage_GetPitch(dst);
    const size_t lineBytes = size_t(dstWidth) * bpp;

    auto doRow = [&](const Line &line) {
        const uint8_t *srcEnd = line.second + srcPitch;
        if (dstIsSrc) {
            uint8_t *buffer = scratch(lineBytes).data();
            filterRowPixels(bpp, line.second, srcEnd, buffer, weights);
            std::memcpy(line.first, buffer, lineBytes);
        } else {
            filterRowPixels(bpp, line.second, srcEnd, line.first, weights);
        }
    };

    std::vector<Line> rows(dstHeight);
    for (unsigned y = 0; y < dstHeight; ++y)
        rows[y] = {FreeImage_GetBits(dst) + y * dstPitch, FreeImage_GetBits(src) + y * srcPitch};

    if (!LineRunner::run(
            rows, parallel, doRow, [this](int y) { return reportStep(y); }, [this] { return !canceled(); }))
        drop(dst, dstIsSrc);
}

void CResizeEngine::verticalFilter(FIBITMAP *src, unsigned srcWidth, unsigned srcHeight, FIBITMAP *&dst,
                                   unsigned dstWidth, unsigned dstHeight, bool parallel, bool dstIsSrc)
{
    Q_UNUSED(srcWidth);
    if (dstHeight == srcHeight && FreeImage_GetWidth(dst) == FreeImage_GetWidth(src)) {
        if (dst != src)
            std::memcpy(FreeImage_GetBits(dst), FreeImage_GetBits(src),
                        size_t(srcHeight) * FreeImage_GetPitch(dst));
        return;
    }
    // In place, a column at a time: an output row may replace a source row still to be read.
    if (!startPass(int(dstIsSrc ? dstWidth : dstHeight))) {
        drop(dst, dstIsSrc);
        return;
    }
    if (!isSupported(src))
        return;

    const std::vector<FixedContribution> weights =
        fixedContributions(ContributionTable(*m_filter, dstHeight, srcHeight));
    const unsigned bpp = FreeImage_GetBPP(src) / 8;
    const ptrdiff_t srcPitch = ptrdiff_t(FreeImage_GetPitch(src));
    const ptrdiff_t dstPitch = ptrdiff_t(FreeImage_GetPitch(dst));
    uint8_t *const dstBits = FreeImage_GetBits(dst);
    const uint8_t *const srcBits = FreeImage_GetBits(src);
    const size_t rowBytes = size_t(dstWidth) * bpp;

    std::vector<Line> lines;
    std::function<void(const Line &)> doLine;
    if (dstIsSrc) {
        lines.resize(dstWidth);
        for (unsigned x = 0; x < dstWidth; ++x)
            lines[x] = {dstBits + x * bpp, srcBits + x * bpp};
        doLine = [&](const Line &column) {
            uint8_t *buffer = scratch(size_t(dstHeight) * bpp).data();
            filterLine(bpp, column.second, srcPitch, buffer, bpp, weights);
            for (unsigned y = 0; y < dstHeight; ++y)
                std::memcpy(column.first + y * dstPitch, buffer + y * bpp, bpp);
        };
    } else {
        lines.resize(dstHeight);
        for (unsigned y = 0; y < dstHeight; ++y)
            lines[y] = {dstBits + y * dstPitch, srcBits};
        doLine = [&](const Line &row) {
            const size_t y = size_t(row.first - dstBits) / size_t(dstPitch);
            filterRow(row.second, srcPitch, row.first, rowBytes, weights[y]);
        };
    }

    if (!LineRunner::run(
            lines, parallel, doLine, [this](int i) { return reportStep(i); },
            [this] { return !canceled(); })) {
        if (parallel)
            qCDebug(lcUtils) << "caaaaaaaaaancel v";
        drop(dst, dstIsSrc);
    }
}

FIBITMAP *CResizeEngine::rescale(FIBITMAP *src, unsigned width, unsigned height, bool parallel, bool inPlace)
{
    if (!src || !width || !height || !isSupported(src))
        return nullptr;
    const FREE_IMAGE_TYPE type = FreeImage_GetImageType(src);
    const unsigned srcWidth = FreeImage_GetWidth(src);
    const unsigned srcHeight = FreeImage_GetHeight(src);
    const unsigned bpp = FreeImage_GetBPP(src);
    auto allocate = [&](unsigned w, unsigned h) {
        return PixelBlocks::allocate(type, int(w), int(h), int(bpp), FreeImage_GetRedMask(src),
                                     FreeImage_GetGreenMask(src), FreeImage_GetBlueMask(src));
    };

    FIBITMAP *result = allocate(width, height);
    if (!result)
        return nullptr;

    auto fail = [&](FIBITMAP *intermediate) -> FIBITMAP * {
        if (intermediate && intermediate != src)
            FreeImage_Unload(intermediate);
        if (result)
            FreeImage_Unload(result);
        return nullptr;
    };

    if (srcWidth >= width) {
        // Narrowing or keeping the width: the smaller intermediate comes from rows first.
        FIBITMAP *intermediate = inPlace ? src : allocate(width, srcHeight);
        if (!intermediate)
            return fail(nullptr);
        if (!report(0.1))
            return fail(intermediate);
        horizontalFilter(src, srcWidth, srcHeight, intermediate, width, srcHeight, parallel, inPlace);
        if (!intermediate)
            return fail(nullptr);
        verticalFilter(intermediate, width, srcHeight, result, width, height, parallel, false);
        if (intermediate != src)
            FreeImage_Unload(intermediate);
        return result;
    }

    const bool firstInPlace = inPlace && srcHeight >= height;
    FIBITMAP *intermediate = firstInPlace ? src : allocate(srcWidth, height);
    if (!intermediate)
        return fail(nullptr);
    if (!report(0.1))
        return fail(intermediate);
    verticalFilter(src, srcWidth, srcHeight, intermediate, srcWidth, height, parallel, firstInPlace);
    if (!intermediate || canceled())
        return fail(intermediate);
    horizontalFilter(intermediate, srcWidth, height, result, width, height, parallel, false);
    if (intermediate != src)
        FreeImage_Unload(intermediate);
    return result;
}

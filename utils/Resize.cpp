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

// Rows of a horizontal pass that one work item computes, so that they share each weight load.
constexpr unsigned rowsPerItem = 4;
// Pixels of one work item of an in-place vertical pass.
constexpr unsigned columnsPerItem = 64;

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

// A horizontal pass's weights as its row kernel reads them: each destination pixel's weights in
// groups of four, zero past its last contributor.
struct RowPlan
{
    struct Pixel
    {
        size_t offset = 0; // bytes from the row's start to the first contributor
        int groups = 0;
        // The loads of every group end within the readable row; else the pixel is summed alone.
        bool loadsFit = false;
    };

    RowPlan(const std::vector<FixedContribution> &weights, unsigned bpp, size_t readable);

    const std::vector<FixedContribution> &contributions;
    std::vector<Pixel> pixels;
    std::vector<int16_t> taps;
    size_t stride = 0;
};

RowPlan::RowPlan(const std::vector<FixedContribution> &weights, unsigned bpp, size_t readable)
    : contributions(weights)
    , pixels(weights.size())
{
    stride = weights.empty() ? 0 : (weights.front().weights.size() + 3) / 4 * 4;
    taps.assign(stride * weights.size(), 0);
    for (size_t u = 0; u < weights.size(); ++u) {
        const FixedContribution &c = weights[u];
        const int n = c.end - c.first;
        Pixel &p = pixels[u];
        p.offset = size_t(c.first) * bpp;
        p.groups = (n + 3) / 4;
        // A group loads eight bytes from its first contributor and eight from its third.
        p.loadsFit = n > 0 && p.offset + size_t(p.groups - 1) * 4 * bpp + 2 * bpp + 8 <= readable;
        std::copy_n(c.weights.begin(), n, taps.begin() + ptrdiff_t(u * stride));
    }
}

#if defined(__SSE2__)
// Rows rows of a horizontal pass, four contributors of a pixel at a time: the even and the odd
// contributors' bytes of each channel are paired in 16-bit lanes, so that each multiply-add sums
// two of them. The same sums as filterLine's.
template <int Bpp, int Rows>
void filterRowsSse2(const uint8_t *const *src, uint8_t *const *dst, const RowPlan &plan)
{
    static_assert(Bpp == 3 || Bpp == 4, "24- and 32-bit pixels");
    constexpr int half = FixedContribution::fixedOne / 2;
    const __m128i zero = _mm_setzero_si128();
    // With three bytes the red sum of the odd contributors lands in the fourth lane.
    const __m128i start = Bpp == 4 ? _mm_set1_epi32(half) : _mm_setr_epi32(half, half, half, 0);
    const size_t count = plan.pixels.size();
    for (size_t u = 0; u < count; ++u) {
        const RowPlan::Pixel &pixel = plan.pixels[u];
        if (!pixel.loadsFit) {
            for (int r = 0; r < Rows; ++r)
                filterLine<Bpp>(src[r], Bpp, dst[r] + u * Bpp, Bpp, &plan.contributions[u], 1);
            continue;
        }
        __m128i even[Rows], odd[Rows];
        for (int r = 0; r < Rows; ++r) {
            even[r] = start;
            odd[r] = zero;
        }
        const int16_t *w = plan.taps.data() + u * plan.stride;
        for (int g = 0; g < pixel.groups; ++g, w += 4) {
            // (w0, w2) and (w1, w3) in the two low 32-bit lanes, zero above.
            const __m128i ws = _mm_shufflelo_epi16(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(w)),
                                                   _MM_SHUFFLE(3, 1, 2, 0));
            __m128i wEven, wOdd;
            if constexpr (Bpp == 4) {
                wEven = _mm_shuffle_epi32(ws, _MM_SHUFFLE(0, 0, 0, 0));
                wOdd = _mm_shuffle_epi32(ws, _MM_SHUFFLE(1, 1, 1, 1));
            } else {
                // Lanes r0 r2 g0 g2 b0 b2 r1 r3 and g1 g3 b1 b3 followed by bytes of pixel 4.
                wEven = _mm_shuffle_epi32(ws, _MM_SHUFFLE(1, 0, 0, 0));
                wOdd = _mm_shuffle_epi32(ws, _MM_SHUFFLE(2, 2, 1, 1));
            }
            const size_t offset = pixel.offset + size_t(g) * 4 * Bpp;
            for (int r = 0; r < Rows; ++r) {
                const uint8_t *p = src[r] + offset;
                const __m128i pairs =
                    _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(p)),
                                      _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p + 2 * Bpp)));
                even[r] = _mm_add_epi32(even[r], _mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), wEven));
                odd[r] = _mm_add_epi32(odd[r], _mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), wOdd));
            }
        }
        for (int r = 0; r < Rows; ++r) {
            __m128i sum;
            if constexpr (Bpp == 4)
                sum = _mm_add_epi32(even[r], odd[r]);
            else
                sum = _mm_add_epi32(_mm_add_epi32(even[r], _mm_slli_si128(odd[r], 4)),
                                    _mm_srli_si128(even[r], 12));
            const __m128i shifted = _mm_srai_epi32(sum, FixedContribution::fixedShift);
            const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(shifted, shifted), zero);
            const uint32_t out = uint32_t(_mm_cvtsi128_si32(bytes));
            // A 24-bit pixel's fourth byte is the next pixel's first, written after it.
            if (Bpp == 4 || u + 1 < count)
                std::memcpy(dst[r] + u * Bpp, &out, 4);
            else
                std::memcpy(dst[r] + u * Bpp, &out, 3);
        }
    }
}

// filterRow sixteen bytes at a time, two source rows to each multiply-add.
void filterRowSse2(const uint8_t *src, ptrdiff_t srcPitch, uint8_t *dst, size_t bytes,
                   const FixedContribution &c)
{
    if (bytes < 16) {
        filterRow(src, srcPitch, dst, bytes, c);
        return;
    }
    const int n = c.end - c.first;
    // Each pair of weights repeated over a vector's four lanes.
    thread_local std::vector<int32_t> pairs;
    pairs.resize(size_t(n + 1) / 2 * 4);
    for (int i = 0; i < n; i += 2) {
        const uint16_t w0 = uint16_t(c.weights[size_t(i)]);
        const uint16_t w1 = i + 1 < n ? uint16_t(c.weights[size_t(i + 1)]) : 0;
        std::fill_n(pairs.begin() + 2 * i, 4, int32_t(uint32_t(w0) | uint32_t(w1) << 16));
    }
    const __m128i zero = _mm_setzero_si128();
    const __m128i half = _mm_set1_epi32(FixedContribution::fixedOne / 2);
    const uint8_t *const top = src + ptrdiff_t(c.first) * srcPitch;
    auto chunk = [&](size_t x) {
        __m128i acc[4] = {half, half, half, half};
        const uint8_t *p = top + x;
        for (int i = 0; i < n; i += 2, p += 2 * srcPitch) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
            const __m128i b =
                i + 1 < n ? _mm_loadu_si128(reinterpret_cast<const __m128i *>(p + srcPitch)) : zero;
            const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i *>(pairs.data() + 2 * i));
            const __m128i lo = _mm_unpacklo_epi8(a, b);
            const __m128i hi = _mm_unpackhi_epi8(a, b);
            acc[0] = _mm_add_epi32(acc[0], _mm_madd_epi16(_mm_unpacklo_epi8(lo, zero), w));
            acc[1] = _mm_add_epi32(acc[1], _mm_madd_epi16(_mm_unpackhi_epi8(lo, zero), w));
            acc[2] = _mm_add_epi32(acc[2], _mm_madd_epi16(_mm_unpacklo_epi8(hi, zero), w));
            acc[3] = _mm_add_epi32(acc[3], _mm_madd_epi16(_mm_unpackhi_epi8(hi, zero), w));
        }
        for (__m128i &a : acc)
            a = _mm_srai_epi32(a, FixedContribution::fixedShift);
        const __m128i out =
            _mm_packus_epi16(_mm_packs_epi32(acc[0], acc[1]), _mm_packs_epi32(acc[2], acc[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + x), out);
    };
    size_t x = 0;
    for (; x + 16 <= bytes; x += 16)
        chunk(x);
    // The last sixteen bytes again: dst never overlaps what the row reads.
    if (x < bytes)
        chunk(bytes - 16);
}
#endif

// Rows rows of a horizontal pass (at most rowsPerItem).
void filterRows(unsigned bpp, const uint8_t *const *src, uint8_t *const *dst, unsigned rows,
                const RowPlan &plan)
{
#if defined(__SSE2__)
    if (rows == rowsPerItem) {
        if (bpp == 4)
            filterRowsSse2<4, rowsPerItem>(src, dst, plan);
        else
            filterRowsSse2<3, rowsPerItem>(src, dst, plan);
        return;
    }
    for (unsigned r = 0; r < rows; ++r) {
        if (bpp == 4)
            filterRowsSse2<4, 1>(src + r, dst + r, plan);
        else
            filterRowsSse2<3, 1>(src + r, dst + r, plan);
    }
#else
    const FixedContribution *weights = plan.contributions.data();
    const unsigned count = unsigned(plan.contributions.size());
    for (unsigned r = 0; r < rows; ++r) {
        if (bpp == 4)
            filterLine<4>(src[r], 4, dst[r], 4, weights, count);
        else
            filterLine<3>(src[r], 3, dst[r], 3, weights, count);
    }
#endif
}

// One output row of a vertical pass.
void filterVerticalRow(const uint8_t *src, ptrdiff_t srcPitch, uint8_t *dst, size_t bytes,
                       const FixedContribution &c)
{
#if defined(__SSE2__)
    filterRowSse2(src, srcPitch, dst, bytes, c);
#else
    filterRow(src, srcPitch, dst, bytes, c);
#endif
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
    const RowPlan plan(weights, bpp, srcPitch);
    uint8_t *const dstBits = FreeImage_GetBits(dst);
    const uint8_t *const srcBits = FreeImage_GetBits(src);

    auto doRows = [&](const Line &item) {
        const unsigned y = unsigned(size_t(item.second - srcBits) / srcPitch);
        const unsigned rows = std::min(rowsPerItem, dstHeight - y);
        const uint8_t *in[rowsPerItem];
        uint8_t *out[rowsPerItem];
        uint8_t *buffer = dstIsSrc ? scratch(rows * lineBytes).data() : nullptr;
        for (unsigned r = 0; r < rows; ++r) {
            in[r] = item.second + r * srcPitch;
            out[r] = dstIsSrc ? buffer + r * lineBytes : item.first + r * dstPitch;
        }
        filterRows(bpp, in, out, rows, plan);
        if (dstIsSrc) {
            for (unsigned r = 0; r < rows; ++r)
                std::memcpy(item.first + r * dstPitch, out[r], lineBytes);
        }
    };

    std::vector<Line> items((dstHeight + rowsPerItem - 1) / rowsPerItem);
    for (size_t i = 0; i < items.size(); ++i) {
        const size_t y = i * rowsPerItem;
        items[i] = {dstBits + y * dstPitch, srcBits + y * srcPitch};
    }
    auto lastRow = [dstHeight](int i) {
        return int(std::min((unsigned(i) + 1) * rowsPerItem, dstHeight)) - 1;
    };

    if (!LineRunner::run(
            items, parallel, doRows, [&](int i) { return reportStep(lastRow(i)); },
            [this] { return !canceled(); }))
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
    // In place, a band of columns at a time: an output row may replace a source row still to be
    // read.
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
    std::function<int(int)> lastStep;
    if (dstIsSrc) {
        // A band of columns at a time, from a copy of its source rows.
        lines.resize((dstWidth + columnsPerItem - 1) / columnsPerItem);
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i] = {dstBits + i * columnsPerItem * bpp, srcBits + i * columnsPerItem * bpp};
        doLine = [&](const Line &band) {
            const size_t offset = size_t(band.first - dstBits);
            const size_t bandBytes = std::min(size_t(columnsPerItem) * bpp, rowBytes - offset);
            uint8_t *copy = scratch(size_t(srcHeight) * bandBytes).data();
            for (unsigned y = 0; y < srcHeight; ++y)
                std::memcpy(copy + y * bandBytes, band.second + y * srcPitch, bandBytes);
            for (unsigned y = 0; y < dstHeight; ++y)
                filterVerticalRow(copy, ptrdiff_t(bandBytes), band.first + y * dstPitch, bandBytes,
                                  weights[y]);
        };
        lastStep = [dstWidth](int i) {
            return int(std::min((unsigned(i) + 1) * columnsPerItem, dstWidth)) - 1;
        };
    } else {
        lines.resize(dstHeight);
        for (unsigned y = 0; y < dstHeight; ++y)
            lines[y] = {dstBits + y * dstPitch, srcBits};
        doLine = [&](const Line &row) {
            const size_t y = size_t(row.first - dstBits) / size_t(dstPitch);
            filterVerticalRow(row.second, srcPitch, row.first, rowBytes, weights[y]);
        };
        lastStep = [](int i) { return i; };
    }

    if (!LineRunner::run(
            lines, parallel, doLine, [&](int i) { return reportStep(lastStep(i)); },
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

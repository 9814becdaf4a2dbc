#pragma once
// Separable resampling of 24- and 32-bit bitmaps: one pass along rows, one along columns,
// with fixed-point weights, row by row in parallel, with progress and cancel.
#include <cstdint>
#include <vector>

struct FIBITMAP;
class CallbackHelper;

class CGenericFilter
{
public:
    explicit CGenericFilter(double width)
        : m_width(width)
    {}
    virtual ~CGenericFilter() = default;

    // Support half-width in source pixels at scale 1.
    double width() const { return m_width; }
    virtual double value(double x) const = 0;

private:
    double m_width;
};

class CBoxFilter : public CGenericFilter
{
public:
    CBoxFilter()
        : CGenericFilter(0.5)
    {}
    double value(double x) const override;
};

class CCatmullRomFilter : public CGenericFilter
{
public:
    CCatmullRomFilter()
        : CGenericFilter(2.0)
    {}
    double value(double x) const override;
};

// Filter weights of one pass in double precision: for each destination pixel the source range
// [first, end) and its normalised weights.
class ContributionTable
{
public:
    struct Entry
    {
        std::vector<double> weights;
        int first = 0;
        int end = 0;
    };

    ContributionTable(const CGenericFilter &filter, unsigned dstLength, unsigned srcLength);

    int windowSize() const { return m_windowSize; }
    unsigned lineLength() const { return unsigned(m_entries.size()); }
    const Entry &entry(unsigned u) const { return m_entries[u]; }

private:
    int m_windowSize = 0;
    std::vector<Entry> m_entries;
};

// Weights of one destination pixel in fixed point; they sum exactly to fixedOne.
struct FixedContribution
{
    static constexpr int fixedShift = 14;
    static constexpr int fixedOne = 1 << fixedShift;

    std::vector<int16_t> weights;
    int first = 0;
    int end = 0;
};

std::vector<FixedContribution> fixedContributions(const ContributionTable &table);

class CResizeEngine
{
public:
    // Neither pointer is owned; progress may be null (no reports, no stop).
    CResizeEngine(const CGenericFilter *filter, CallbackHelper *progress);
    virtual ~CResizeEngine() = default;

    // New bitmap of width x height, or null on allocation failure, stop, or a bitmap that is not
    // a 24- or 32-bit FIT_BITMAP. With inPlace the first pass may write into src, which stays
    // owned by the caller either way.
    FIBITMAP *rescale(FIBITMAP *src, unsigned width, unsigned height, bool parallel, bool inPlace);

    // Resample each of the dstHeight rows from srcWidth to dstWidth pixels into dst (allocated
    // by the caller, or src itself when dstIsSrc). On a stop dst is released (unless it is src)
    // and set to null.
    void horizontalFilter(FIBITMAP *src, unsigned srcWidth, unsigned srcHeight, FIBITMAP *&dst,
                          unsigned dstWidth, unsigned dstHeight, bool parallel, bool dstIsSrc);
    // Resample each of the dstWidth columns from srcHeight to dstHeight pixels; same stop rule.
    void verticalFilter(FIBITMAP *src, unsigned srcWidth, unsigned srcHeight, FIBITMAP *&dst,
                        unsigned dstWidth, unsigned dstHeight, bool parallel, bool dstIsSrc);

private:
    bool canceled() const;
    bool report(double value);
    // Reports a pass's start and sets up one step per line; false when the resize is to stop.
    bool startPass(int lines);
    bool reportStep(int step);
    static void drop(FIBITMAP *&dst, bool dstIsSrc);

    const CGenericFilter *m_filter;
    CallbackHelper *m_progress;
};

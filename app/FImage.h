#pragma once
// The shared image handle: one pointer to a reference-counted payload that owns a FreeImage
// bitmap and a QImage view of the same pixels, so FreeImage and Qt code share one buffer.
#include <FreeImage.h>
#include <QAtomicInt>
#include <QImage>
#include <QMetaType>
#include <QPoint>

class FImage
{
public:
    struct Data
    {
        QAtomicInt ref;
        FIBITMAP *bitmap = nullptr;
        QImage image;           // view on the bitmap's pixels; null for layouts Qt cannot show
        bool converted = false; // pixels reordered to top-down RGB
    };

    FImage() noexcept = default;
    // Takes ownership of bitmap; a null bitmap gives the null handle.
    FImage(FIBITMAP *bitmap);
    FImage(const FImage &other) noexcept;
    FImage(FImage &&other) noexcept;
    ~FImage();

    FImage &operator=(const FImage &other) noexcept;
    FImage &operator=(FImage &&other) noexcept;
    FImage &operator=(FIBITMAP *bitmap);
    void swap(FImage &other) noexcept { std::swap(d, other.d); }

    bool isNull() const;
    unsigned width() const;
    unsigned height() const;
    BYTE *bits() const;
    const QImage &qimage() const;
    FIBITMAP *bitmap() const;

    // Reorders the pixels once to top-down RGB, in place for every handle on this payload.
    void ensureRGBTopDown();
    // Unconditional in-place reorder: palette and 24-bit pixels to RGB, rows flipped.
    static FImage &convertToRGBTopDown(FImage &image);
    // Normalises a standard bitmap to 8-bit grey, 24- or 32-bit; the argument gets the result.
    static FImage convertToDisplayable(FImage &image);
    // Top-down RGB pixels on a private deep copy; the argument is left as it is.
    static FImage toRGBTopDown(FImage image);
    // Copies a 24-bit bitmap's pixels into target (Format_RGB32) with their top-left corner at
    // at, clipped to target; false, copying nothing, for other bitmaps.
    static bool copy24Into(const FImage &image, QImage *target, QPoint at);

private:
    static Data *makeData(FIBITMAP *bitmap);
    void release() noexcept;

    Data *d = nullptr;
};

Q_DECLARE_METATYPE(FImage)

namespace FI {
// The QImage format matching the bitmap's pixel layout, Format_Invalid when there is none.
QImage::Format qimageFormat(FIBITMAP *bitmap);
// Replaces the image's colour table with the bitmap's palette (opaque colours).
void copyPalette(FIBITMAP *bitmap, QImage *image);
} // namespace FI

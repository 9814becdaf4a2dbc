#pragma once
// The program's own FreeImage scaling: power-of-two reduction by box sums, exact resampling with
// the resize engine, two-stage shrinking, and the 8-bit preview of 16-bit and float images.
//
// Each function returns a new bitmap that the caller owns, the source pointer itself in the
// identity cases noted below, or null on failure or stop. None releases its source.
#include <FreeImage.h>

struct FreeImageCB;

namespace FI {

// Halving exponent: the largest k with (size >> k) >= target, for target <= size.
unsigned halvingExponent(unsigned size, unsigned target);

// Reduces the width by 2^kx and the height by 2^ky with integer box sums. Without exact only a
// 2^ceil(k/2)-sample box of every 2^k group is read. inPlace lets the first pass overwrite the
// left part of the source's rows. Returns src itself when kx and ky are both 0.
FIBITMAP *resizeByHalf(FIBITMAP *src, unsigned kx, unsigned ky, bool parallel, bool exact, bool inPlace,
                       FreeImageCB *callback);

// Scales to exactly width x height (0 counts as 1) by halving first and resampling the rest with
// filter. Never enlarges: returns src itself when it is smaller than the target in either
// direction or already has the target size.
FIBITMAP *downscale(FIBITMAP *src, unsigned width, unsigned height, bool parallel, bool exact, bool inPlace,
                    int filter, FreeImageCB *callback);

// Exact resample; FILTER_CATMULLROM selects the Catmull-Rom kernel, anything else the box.
// Bitmaps the engine cannot compute go to FreeImage's rescale with the filter unchanged.
FIBITMAP *rescale(FIBITMAP *src, int width, int height, int filter, bool parallel, bool inPlace,
                  FreeImageCB *callback);

// Box reduction by powers of two, then Catmull-Rom to the target. Same identity cases as
// downscale.
FIBITMAP *rescaleTwoStage(FIBITMAP *src, unsigned width, unsigned height, FreeImageCB *callback);

// True for the six 16-bit and floating-point types that toneMapPreview maps; false for null.
bool isHighRange(FIBITMAP *dib);

// 8-bit preview of FIT_UINT16, FIT_RGB16, FIT_RGBA16, FIT_FLOAT, FIT_RGBF and FIT_RGBAF bitmaps;
// every other type is returned as it is. fastLookup and keepAlpha hold 0 or 1.
FIBITMAP *toneMapPreview(FIBITMAP *src, FreeImageCB *callback, float exposure, float gamma, int fastLookup,
                         int keepAlpha);

} // namespace FI

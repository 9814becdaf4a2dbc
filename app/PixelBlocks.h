#pragma once
// Bitmaps whose pixels lie in memory of our own, in transparent huge pages where the kernel
// allows: on small pages the page faults of a fresh 20 MP picture cost more than copying it.
// This file also wraps FreeImage_Unload (the program's definition wins over the library's for
// every caller, plug-ins included), so that unloading such a bitmap frees its block too.
#include <FreeImage.h>

namespace PixelBlocks {

// A bitmap of FreeImage's standard layout (pitch must be the one FreeImage would choose) with
// zeroed pixels, as FreeImage's own start; null when the header is not one FreeImage makes or
// memory is short.
FIBITMAP *make(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red, unsigned green,
               unsigned blue, unsigned pitch);

// FreeImage_AllocateT's bitmap; pixels that fill a huge page lie in such a block, so that a
// fresh picture's first writes fault a few pages instead of thousands.
FIBITMAP *allocate(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red = 0, unsigned green = 0,
                   unsigned blue = 0);

} // namespace PixelBlocks

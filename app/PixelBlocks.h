#pragma once
// Bitmaps whose pixels lie in memory of our own, in transparent huge pages where the kernel
// allows: on small pages the page faults of a fresh 20 MP picture cost more than copying it.
// This file also wraps FreeImage_Unload (the program's definition wins over the library's for
// every caller, plug-ins included), so that unloading such a bitmap frees its block too.
#include <FreeImage.h>
#include <cstddef>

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

// Faults in memory on the calling thread for the blocks of a picture of pictureBytes and of its
// copies for the screen (three times its bytes, at most 48 MB; none for a picture below a huge
// page, whose blocks come from the heap). Blocks made afterwards are taken from it, front first,
// while it holds enough; another call replaces what is left. A start makes its first picture's
// memory while the picture decodes: the faults of a fresh 3 MP picture and of its copy for the
// screen cost some 15 ms on a virtual machine.
void warmForPicture(size_t pictureBytes);

} // namespace PixelBlocks

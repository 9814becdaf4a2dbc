#include "app/PixelBlocks.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>
#include <sys/mman.h>
#include <unordered_map>

namespace {

constexpr size_t HugePage = size_t(2) << 20;

struct Registry
{
    std::mutex mutex;
    std::unordered_map<FIBITMAP *, void *> blocks;
    std::atomic<int> count{0};

    void adopt(FIBITMAP *dib, void *block)
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.emplace(dib, block);
        count.store(int(blocks.size()));
    }

    void *take(FIBITMAP *dib)
    {
        if (count.load() == 0)
            return nullptr; // most bitmaps are FreeImage's own
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = blocks.find(dib);
        if (it == blocks.end())
            return nullptr;
        void *block = it->second;
        blocks.erase(it);
        count.store(int(blocks.size()));
        return block;
    }
};

Registry &registry()
{
    static Registry *r = new Registry; // outlives every static bitmap holder
    return *r;
}

// Zeroed, so that rows a copy never reaches hold no earlier picture's bytes; the pages the
// zeroing faults in are the ones the copy would have faulted.
void *allocateBlock(size_t bytes)
{
    if (bytes < HugePage)
        return std::calloc(1, bytes ? bytes : 1);
    const size_t rounded = (bytes + HugePage - 1) / HugePage * HugePage;
    void *block = nullptr;
    if (posix_memalign(&block, HugePage, rounded) != 0)
        return nullptr;
    madvise(block, rounded, MADV_HUGEPAGE); // advice only: small pages still work
    std::memset(block, 0, rounded);
    return block;
}

// The pitch FreeImage gives rows of width pixels of bpp bits: whole bytes, padded to four.
uint64_t standardPitch(int width, int bpp)
{
    return ((uint64_t(width) * unsigned(bpp) + 7) / 8 + 3) & ~uint64_t(3);
}

} // namespace

namespace PixelBlocks {

FIBITMAP *make(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red, unsigned green,
               unsigned blue, unsigned pitch)
{
    if (width <= 0 || height <= 0 || bpp <= 0 || width > (1 << 20) || height > (1 << 20) || bpp > 128)
        return nullptr;
    if (pitch != standardPitch(width, bpp))
        return nullptr;
    void *block = allocateBlock(size_t(pitch) * size_t(height));
    if (!block)
        return nullptr;
    // Without a copy the bitmap wraps the block, which it never frees itself.
    FIBITMAP *dib = FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE *>(block), type, width, height,
                                                   int(pitch), unsigned(bpp), red, green, blue, FALSE);
    if (!dib || FreeImage_GetBPP(dib) != unsigned(bpp) || FreeImage_GetLine(dib) > pitch) {
        if (dib)
            FreeImage_Unload(dib);
        std::free(block);
        return nullptr;
    }
    registry().adopt(dib, block);
    return dib;
}

FIBITMAP *allocate(FREE_IMAGE_TYPE type, int width, int height, int bpp, unsigned red, unsigned green,
                   unsigned blue)
{
    if (width > 0 && height > 0 && bpp > 0 && bpp <= 128) {
        const uint64_t pitch = standardPitch(width, bpp);
        if (pitch * uint64_t(height) >= HugePage && pitch <= UINT32_MAX) {
            if (FIBITMAP *dib = make(type, width, height, bpp, red, green, blue, unsigned(pitch)))
                return dib;
        }
    }
    return FreeImage_AllocateT(type, width, height, bpp, red, green, blue);
}

} // namespace PixelBlocks

namespace {

using Unload = void(DLL_CALLCONV *)(FIBITMAP *);

Unload libraryUnload()
{
    return reinterpret_cast<Unload>(dlsym(RTLD_NEXT, "FreeImage_Unload"));
}

// Looked up as the program loads: dlsym waits for the dynamic loader's lock, which the start's
// thread loading the GL driver holds for tens of milliseconds, and the start's decode waited
// there at its first unload.
const Unload g_libraryUnload = libraryUnload();

} // namespace

extern "C" void DLL_CALLCONV FreeImage_Unload(FIBITMAP *dib)
{
    // Null only for an unload in another file's static initialiser, before this file's ran.
    const Unload real = g_libraryUnload ? g_libraryUnload : libraryUnload();
    void *block = dib ? registry().take(dib) : nullptr;
    real(dib);
    std::free(block);
}

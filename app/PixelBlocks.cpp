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
// A start's picture, its copy for the screen and that copy's intermediate take some three times
// the picture's bytes; a large picture's early look far less than the picture.
constexpr size_t WarmBytesMax = size_t(48) << 20;

// A bitmap's memory: from the heap, or mapped pages (bytes of them) of the warm region.
struct Block
{
    void *start = nullptr;
    size_t mapped = 0;

    void release() const
    {
        if (mapped)
            munmap(start, mapped);
        else
            std::free(start);
    }
};

struct Registry
{
    std::mutex mutex;
    std::unordered_map<FIBITMAP *, Block> blocks;
    std::atomic<int> count{0};

    void adopt(FIBITMAP *dib, Block block)
    {
        std::lock_guard<std::mutex> lock(mutex);
        blocks.emplace(dib, block);
        count.store(int(blocks.size()));
    }

    Block take(FIBITMAP *dib)
    {
        if (count.load() == 0)
            return {}; // most bitmaps are FreeImage's own
        std::lock_guard<std::mutex> lock(mutex);
        const auto it = blocks.find(dib);
        if (it == blocks.end())
            return {};
        const Block block = it->second;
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

size_t roundedToHugePages(size_t bytes)
{
    return (bytes + HugePage - 1) / HugePage * HugePage;
}

// Pages faulted in ahead of the blocks that take them, from its front; zero, as the kernel
// made them.
struct WarmRegion
{
    std::mutex mutex;
    uint8_t *next = nullptr;
    size_t left = 0;

    // Whole pages of the region, or null when it holds too few (the rest stays for smaller
    // blocks).
    void *take(size_t rounded)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (rounded > left)
            return nullptr;
        void *block = next;
        next += rounded;
        left -= rounded;
        return block;
    }

    void replace(uint8_t *start, size_t bytes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        dropLocked();
        next = start;
        left = bytes;
    }

    void dropLocked()
    {
        if (left)
            munmap(next, left);
        next = nullptr;
        left = 0;
    }
};

WarmRegion &warmRegion()
{
    static WarmRegion *r = new WarmRegion; // outlives every static bitmap holder
    return *r;
}

// Zeroed, so that rows a copy never reaches hold no earlier picture's bytes; the pages the
// zeroing faults in are the ones the copy would have faulted (a warm region's are faulted in
// already).
Block allocateBlock(size_t bytes)
{
    if (bytes < HugePage)
        return {std::calloc(1, bytes ? bytes : 1), 0};
    const size_t rounded = roundedToHugePages(bytes);
    if (void *warm = warmRegion().take(rounded))
        return {warm, rounded};
    void *block = nullptr;
    if (posix_memalign(&block, HugePage, rounded) != 0)
        return {};
    madvise(block, rounded, MADV_HUGEPAGE); // advice only: small pages still work
    std::memset(block, 0, rounded);
    return {block, 0};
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
    const Block block = allocateBlock(size_t(pitch) * size_t(height));
    if (!block.start)
        return nullptr;
    // Without a copy the bitmap wraps the block, which it never frees itself.
    FIBITMAP *dib =
        FreeImage_ConvertFromRawBitsEx(FALSE, static_cast<BYTE *>(block.start), type, width, height,
                                       int(pitch), unsigned(bpp), red, green, blue, FALSE);
    if (!dib || FreeImage_GetBPP(dib) != unsigned(bpp) || FreeImage_GetLine(dib) > pitch) {
        if (dib)
            FreeImage_Unload(dib);
        block.release();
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

void warmForPicture(size_t pictureBytes)
{
    if (pictureBytes < HugePage)
        return; // its blocks come from the heap
    const size_t rounded =
        roundedToHugePages(pictureBytes > WarmBytesMax / 3 ? WarmBytesMax : 3 * pictureBytes);
    // Mapped with a huge page to spare, so that the region can start on one.
    const size_t mapped = rounded + HugePage;
    void *area = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED)
        return;
    const auto at = reinterpret_cast<uintptr_t>(area);
    const uintptr_t aligned = roundedToHugePages(at);
    if (aligned > at)
        munmap(area, aligned - at);
    if (const size_t tail = at + mapped - (aligned + rounded))
        munmap(reinterpret_cast<void *>(aligned + rounded), tail);
    auto *start = reinterpret_cast<uint8_t *>(aligned);
    madvise(start, rounded, MADV_HUGEPAGE);
    // A write to each small page faults it in, and the huge page around it where there is one.
    for (size_t i = 0; i < rounded; i += 4096)
        start[i] = 0;
    warmRegion().replace(start, rounded);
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
    const Block block = dib ? registry().take(dib) : Block();
    real(dib);
    block.release();
}

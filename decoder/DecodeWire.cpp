#include "decoder/DecodeWire.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Exported by the library but declared only in its plug-in header: a bitmap with or without
// pixel memory, as the readers make for header-only loads.
extern "C" FIBITMAP *DLL_CALLCONV FreeImage_AllocateHeaderT(BOOL header_only, FREE_IMAGE_TYPE type, int width,
                                                            int height, int bpp, unsigned red_mask,
                                                            unsigned green_mask, unsigned blue_mask);

namespace DecodeWire {

namespace {

// Header fields past these are taken for a broken or hostile record.
constexpr uint32_t MaxSide = 1u << 20;
constexpr uint32_t MaxCount = 1u << 20;
// Real files carry a few hundred tags a model and a few messages; past these a record only
// makes the reader build objects.
constexpr uint32_t MaxTags = 1u << 13;
constexpr uint32_t MaxNotes = 256;

class Writer
{
public:
    void u32(uint32_t v) { raw(&v, sizeof v); }
    void bytes(const void *data, size_t size)
    {
        u32(uint32_t(size));
        raw(data, size);
    }
    void text(const char *s) { bytes(s, s ? std::strlen(s) : 0); }
    std::string out;

private:
    void raw(const void *data, size_t size)
    {
        if (size)
            out.append(static_cast<const char *>(data), size);
    }
};

class Reader
{
public:
    Reader(const char *data, size_t size)
        : m_at(data)
        , m_left(size)
    {}

    uint32_t u32()
    {
        uint32_t v = 0;
        if (const char *p = take(sizeof v))
            std::memcpy(&v, p, sizeof v);
        return v;
    }
    // A length-prefixed block; null (and not ok) when it runs past the end.
    const char *bytes(uint32_t &size)
    {
        size = u32();
        const char *p = take(size);
        if (!p)
            size = 0;
        return p;
    }
    std::string text()
    {
        uint32_t size = 0;
        const char *p = bytes(size);
        return p ? std::string(p, size) : std::string();
    }
    bool ok() const { return m_ok; }
    void fail() { m_ok = false; }
    size_t left() const { return m_left; }

private:
    const char *take(size_t size)
    {
        if (!m_ok || size > m_left) {
            m_ok = false;
            return nullptr;
        }
        const char *p = m_at;
        m_at += size;
        m_left -= size;
        return size ? p : m_at;
    }

    const char *m_at;
    size_t m_left;
    bool m_ok = true;
};

void putBitmap(Writer &w, FIBITMAP *dib, bool inlinePixels)
{
    const bool hasPixels = FreeImage_HasPixels(dib);
    w.u32(uint32_t(FreeImage_GetImageType(dib)));
    w.u32(FreeImage_GetWidth(dib));
    w.u32(FreeImage_GetHeight(dib));
    w.u32(FreeImage_GetBPP(dib));
    w.u32(FreeImage_GetRedMask(dib));
    w.u32(FreeImage_GetGreenMask(dib));
    w.u32(FreeImage_GetBlueMask(dib));
    w.u32(hasPixels);
    w.u32(FreeImage_GetPitch(dib));

    const RGBQUAD *palette = FreeImage_GetPalette(dib);
    w.bytes(palette, palette ? FreeImage_GetColorsUsed(dib) * sizeof(RGBQUAD) : 0);
    w.u32(FreeImage_IsTransparent(dib));
    w.bytes(FreeImage_GetTransparencyTable(dib), size_t(FreeImage_GetTransparencyCount(dib)));
    RGBQUAD background = {};
    const bool hasBackground =
        FreeImage_HasBackgroundColor(dib) && FreeImage_GetBackgroundColor(dib, &background);
    w.u32(hasBackground);
    w.bytes(&background, sizeof background);
    w.u32(FreeImage_GetDotsPerMeterX(dib));
    w.u32(FreeImage_GetDotsPerMeterY(dib));
    const FIICCPROFILE *icc = FreeImage_GetICCProfile(dib);
    w.u32(icc ? icc->flags : 0);
    w.bytes(icc ? icc->data : nullptr, icc && icc->data ? size_t(icc->size) : 0);

    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW; ++model) {
        std::vector<FITAG *> tags;
        FITAG *tag = nullptr;
        if (FIMETADATA *search = FreeImage_FindFirstMetadata(FREE_IMAGE_MDMODEL(model), dib, &tag)) {
            do {
                if (FreeImage_GetTagKey(tag))
                    tags.push_back(tag);
            } while (FreeImage_FindNextMetadata(search, &tag));
            FreeImage_FindCloseMetadata(search);
        }
        w.u32(uint32_t(tags.size()));
        for (FITAG *t : tags) {
            w.text(FreeImage_GetTagKey(t));
            w.text(FreeImage_GetTagDescription(t));
            w.u32(FreeImage_GetTagID(t));
            w.u32(uint32_t(FreeImage_GetTagType(t)));
            w.u32(FreeImage_GetTagCount(t));
            w.bytes(FreeImage_GetTagValue(t), FreeImage_GetTagValue(t) ? FreeImage_GetTagLength(t) : 0);
        }
    }

    FIBITMAP *thumbnail = FreeImage_GetThumbnail(dib);
    w.u32(thumbnail != nullptr);
    if (thumbnail)
        putBitmap(w, thumbnail, true);
    if (inlinePixels && hasPixels)
        w.bytes(FreeImage_GetBits(dib), pixelBytes(dib));
}

void setTags(Reader &r, FIBITMAP *dib, FREE_IMAGE_MDMODEL model)
{
    const uint32_t count = r.u32();
    if (count > MaxTags)
        r.fail();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        const std::string key = r.text();
        const std::string description = r.text();
        const uint32_t id = r.u32();
        const uint32_t type = r.u32();
        const uint32_t valueCount = r.u32();
        uint32_t length = 0;
        const char *value = r.bytes(length);
        if (!r.ok() || key.empty())
            break;
        FITAG *tag = FreeImage_CreateTag();
        if (!tag)
            break;
        FreeImage_SetTagKey(tag, key.c_str());
        if (!description.empty())
            FreeImage_SetTagDescription(tag, description.c_str());
        FreeImage_SetTagID(tag, WORD(id));
        FreeImage_SetTagType(tag, FREE_IMAGE_MDTYPE(type));
        FreeImage_SetTagCount(tag, valueCount);
        FreeImage_SetTagLength(tag, length);
        if (value)
            FreeImage_SetTagValue(tag, value);
        FreeImage_SetMetadata(model, dib, key.c_str(), tag);
        FreeImage_DeleteTag(tag);
    }
}

// The fields at the start of an encoded bitmap.
struct Fields
{
    FREE_IMAGE_TYPE type = FIT_UNKNOWN;
    uint32_t width = 0, height = 0, bpp = 0;
    uint32_t red = 0, green = 0, blue = 0;
    bool hasPixels = false;
    uint32_t pitch = 0;

    // A header alone may claim any size: that is how a picture too large to show is told apart.
    // Pixels must come in FreeImage's own layout.
    bool read(Reader &r)
    {
        type = FREE_IMAGE_TYPE(r.u32());
        width = r.u32();
        height = r.u32();
        bpp = r.u32();
        red = r.u32();
        green = r.u32();
        blue = r.u32();
        hasPixels = r.u32() != 0;
        pitch = r.u32();
        const uint32_t maxSide = hasPixels ? MaxSide : uint32_t(INT32_MAX);
        return r.ok() && width != 0 && height != 0 && width <= maxSide && height <= maxSide && bpp != 0 &&
               bpp <= 128 && (!hasPixels || pitch == standardPitch(width, bpp));
    }
};

// Skips the messages at the start of an answer, keeping the first MaxNotes when notes is set.
void readNotes(Reader &r, std::vector<Note> *notes)
{
    const uint32_t count = r.u32();
    if (count > MaxCount)
        r.fail();
    for (uint32_t i = 0; i < count && r.ok(); ++i) {
        Note note;
        note.format = int(r.u32());
        note.text = r.text();
        if (r.ok() && notes && notes->size() < MaxNotes)
            notes->push_back(std::move(note));
    }
}

// With inlinePixels the pixel block follows the record; else it is left to the caller, in a
// bitmap make makes when set.
FIBITMAP *getBitmap(Reader &r, bool inlinePixels, bool headerOnly = false, MakeBitmap make = nullptr)
{
    Fields f;
    if (!f.read(r))
        return nullptr;
    const bool hasPixels = f.hasPixels && !headerOnly;
    // Inline pixels come within the record: a block larger than what is left is a lie.
    if (hasPixels && inlinePixels && uint64_t(f.pitch) * f.height > r.left())
        return nullptr;
    const uint32_t pitch = f.pitch;
    FIBITMAP *dib = hasPixels && make && !inlinePixels
                        ? make(f.type, int(f.width), int(f.height), int(f.bpp), f.red, f.green, f.blue, pitch)
                        : FreeImage_AllocateHeaderT(!hasPixels, f.type, int(f.width), int(f.height),
                                                    int(f.bpp), f.red, f.green, f.blue);
    if (!dib)
        return nullptr;
    if (hasPixels && FreeImage_GetPitch(dib) != pitch) {
        FreeImage_Unload(dib);
        return nullptr;
    }

    uint32_t size = 0;
    const char *palette = r.bytes(size);
    if (palette && FreeImage_GetPalette(dib))
        std::memcpy(FreeImage_GetPalette(dib), palette,
                    std::min<size_t>(size, FreeImage_GetColorsUsed(dib) * sizeof(RGBQUAD)));
    const bool transparent = r.u32() != 0;
    const char *table = r.bytes(size);
    if (table && size > 0 && size <= 256)
        FreeImage_SetTransparencyTable(dib, reinterpret_cast<BYTE *>(const_cast<char *>(table)), int(size));
    FreeImage_SetTransparent(dib, transparent);
    const bool hasBackground = r.u32() != 0;
    const char *background = r.bytes(size);
    if (hasBackground && background && size == sizeof(RGBQUAD)) {
        RGBQUAD color;
        std::memcpy(&color, background, sizeof color);
        FreeImage_SetBackgroundColor(dib, &color);
    }
    FreeImage_SetDotsPerMeterX(dib, r.u32());
    FreeImage_SetDotsPerMeterY(dib, r.u32());
    const uint32_t iccFlags = r.u32();
    const char *icc = r.bytes(size);
    if (icc && size > 0)
        FreeImage_CreateICCProfile(dib, const_cast<char *>(icc), long(size));
    FreeImage_GetICCProfile(dib)->flags = WORD(iccFlags);

    for (int model = FIMD_COMMENTS; model <= FIMD_EXIF_RAW && r.ok(); ++model)
        setTags(r, dib, FREE_IMAGE_MDMODEL(model));

    if (r.u32() != 0 && r.ok()) {
        if (FIBITMAP *thumbnail = getBitmap(r, true)) {
            FreeImage_SetThumbnail(dib, thumbnail);
            FreeImage_Unload(thumbnail);
        }
    }
    const char *pixels = inlinePixels && hasPixels ? r.bytes(size) : nullptr;
    if (!r.ok() || (pixels && size < pixelBytes(dib))) {
        FreeImage_Unload(dib);
        return nullptr;
    }
    if (pixels)
        std::memcpy(FreeImage_GetBits(dib), pixels, pixelBytes(dib));
    return dib;
}

} // namespace

std::string encode(const std::vector<Note> &notes, FIBITMAP *dib)
{
    Writer w;
    w.u32(uint32_t(notes.size()));
    for (const Note &note : notes) {
        w.u32(uint32_t(note.format));
        w.bytes(note.text.data(), note.text.size());
    }
    w.u32(dib != nullptr);
    if (dib)
        putBitmap(w, dib, false);
    return w.out;
}

FIBITMAP *decode(const char *data, size_t size, std::vector<Note> &notes, bool &loaded, bool headerOnly,
                 MakeBitmap make)
{
    Reader r(data, size);
    readNotes(r, &notes);
    loaded = r.u32() != 0 && r.ok();
    return loaded ? getBitmap(r, false, headerOnly, make) : nullptr;
}

size_t pixelBytes(FIBITMAP *dib)
{
    return FreeImage_HasPixels(dib) ? size_t(FreeImage_GetPitch(dib)) * FreeImage_GetHeight(dib) : 0;
}

uint64_t standardPitch(uint64_t width, uint64_t bpp)
{
    return (width * bpp + 31) / 32 * 4;
}

bool shape(const char *data, size_t size, Shape &out)
{
    out = Shape();
    Reader r(data, size);
    readNotes(r, nullptr);
    out.loaded = r.u32() != 0;
    if (!r.ok())
        return false;
    if (!out.loaded)
        return true;
    Fields f;
    if (!f.read(r))
        return false;
    out.hasPixels = f.hasPixels;
    out.width = f.width;
    out.height = f.height;
    out.bpp = f.bpp;
    out.pitch = f.pitch;
    return true;
}

} // namespace DecodeWire

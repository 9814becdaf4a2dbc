#pragma once
// How many bytes the decodes of one picture may take at once, so that a small file whose header
// claims a huge picture is refused before anything is allocated. The FreeImage layer asks it
// before every full decode, counting the decoder's block and the viewer's copy of it, and every
// decode of one file shares it; a JPEG above it is decoded at a reduced scale instead.
#include <FreeImage.h>
#include <QString>
#include <QtGlobal>
#include <functional>

namespace PixelBudget {

// The "pixelBudget" setting (MB) when set, else min(a quarter of physical memory, 4 GiB).
quint64 bytes();
// Replaces the budget for this run (tests, a changed setting); 0 goes back to the setting.
void setBytes(quint64 budget);

// Pixel block bytes of a picture of that size and depth (rows padded as FreeImage pads them).
quint64 pictureBytes(quint64 width, quint64 height, unsigned bpp);
// The least JPEG scale denominator (1, 2, 4 or 8) at which the picture fits budget; 0 when
// none does.
int jpegScale(unsigned width, unsigned height, unsigned bpp, quint64 budget);
// The JPEG reader's load flags asking for a decode reduced by scale (its size hint).
int jpegScaleFlags(unsigned width, unsigned height, int scale);
// The scale the JPEG reader reduces by for a size hint (the load flags' upper half; 0: none).
int jpegHintScale(unsigned width, unsigned height, int hint);

// "<name> is too large to show (W x H): it needs more memory than the viewer allows (the
// "<setting>" setting)"; setting names the limit it passed (pixelBudget, decoderMemoryLimit).
QString tooLargeText(const QString &path, quint64 width, quint64 height,
                     const QString &setting = QStringLiteral("pixelBudget"));

// A file's identity, for the decodes of one file (the picture, its preview, its thumbnail) that
// share one budget. Invalid for bytes in memory, which share with nothing.
struct File
{
    quint64 device = 0;
    quint64 inode = 0;
    bool valid() const { return inode != 0; }
};
File fileOf(int fd);

// Bytes of one file's budget, held by a decode from its measurement to its end.
class Hold
{
public:
    Hold() = default;
    Hold(const Hold &) = delete;
    Hold &operator=(const Hold &) = delete;
    ~Hold() { release(); }
    // Waits until amount fits in the budget beside what the file's other decodes hold, asking
    // goOn every 10 ms; false when goOn said stop. An amount above the whole budget is held
    // once the file's other decodes are done: the caller measured it and decides.
    bool take(const File &file, quint64 amount, const std::function<bool()> &goOn);
    void release();

private:
    File m_file;
    quint64 m_bytes = 0;
};

} // namespace PixelBudget

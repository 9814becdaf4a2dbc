#pragma once
// Lossless JPEG operations and the raw EXIF block, implemented by the EXIF plug-in.
#include <QtPlugin>
#include <QtGlobal>

struct FIBITMAP;
class QByteArray;
class QString;

// The host's decoder for JPEG streams in memory (its sandboxed decoder processes): a bitmap the
// caller unloads, or null.
typedef FIBITMAP *(*JpegDecoder)(QByteArray const &jpeg, int flags);

// A raw EXIF block as stored in a JPEG's APP1 segment ("Exif\0\0" header included).
// A block returned by the plug-in was allocated with malloc; the caller frees it.
struct ExifBlock
{
    uchar *data = nullptr;
    quint32 size = 0;
};

class IExif
{
public:
    // What applyOrientation did.
    enum class Turn { Turned, Upright, NotLossless, Failed };

    virtual ~IExif() = default;

    // Turns and mirrors the JPEG at source as the EXIF orientation (1..8) describes and
    // writes it to target without re-encoding.
    virtual bool rotateLossless(QString const &source, QString const &target, int orientation) const = 0;
    // Turns the JPEG at source as the orientation in its own bytes says and writes it upright to
    // target; Upright, with nothing written, when it already is, NotLossless when the picture's
    // size does not let the turn keep every pixel. `seen` is the orientation the caller read
    // earlier, for an implementation that cannot read the file's own.
    virtual Turn applyOrientation(QString const &source, QString const &target, int seen) const
    {
        return rotateLossless(source, target, seen) ? Turn::Turned : Turn::Failed;
    }
    // Writes the JPEG at source turned by `orientation` (1, 6, 3 or 8) and cropped to the
    // rectangle, given in pixels of the turned image with right and bottom exclusive.
    virtual bool cropLossless(QString const &source, QString const &target, int &left, int &top, int &right,
                              int &bottom, int orientation) const = 0;
    // Moves the rectangle's edges so that cropLossless can cut exactly that rectangle.
    virtual bool fixupRect(QString const &path, int &left, int &top, int &right, int &bottom,
                           int orientation) const = 0;
    // A new EXIF block for a saved image of width x height with the given thumbnail (may be
    // null); null data when none could be built.
    virtual ExifBlock rebuildExif(ExifBlock const &raw, int width, int height,
                                  FIBITMAP const *thumbnail) const = 0;
    // Hands over the host's decoder for the JPEG streams the plug-in decodes (its thumbnails);
    // without one the plug-in decodes them itself.
    virtual void setJpegDecoder(JpegDecoder decode) { Q_UNUSED(decode) }
};

// Raised with every change of the table: a plug-in built for another one is refused, not called.
#define IExif_iid "com.brellmont.Lumovira.IExif/1.1"
Q_DECLARE_INTERFACE(IExif, IExif_iid)

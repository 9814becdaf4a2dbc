#include "plugins/exif/LosslessJpeg.h"

#include "plugins/exif/ExifEditor.h"
#include "plugins/exif/JpegSegments.h"
#include "plugins/exif/LosslessGeometry.h"
#include "plugins/exif/Thumbnail.h"

#include <FreeImage.h>
#include <turbojpeg.h>

#include <QDebug>
#include <QLoggingCategory>
#include <QFile>
#include <QRect>
#include <QSaveFile>

#include <memory>

namespace LosslessJpeg {
Q_LOGGING_CATEGORY(lcExif, "lumo.exif", QtInfoMsg)

namespace {

using namespace LosslessGeometry;

struct HandleCloser
{
    void operator()(void *h) const { tjDestroy(h); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// A JPEG file read whole, with what its header says.
struct Source
{
    QByteArray bytes;
    int width = 0, height = 0;
    int mcuWidth = 0, mcuHeight = 0;

    bool read(QString const &path)
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCDebug(lcExif) << "cannot read" << path << file.errorString();
            return false;
        }
        bytes = file.readAll();
        Handle h(tjInitDecompress());
        int subsamp = -1, colorspace = 0;
        if (!h || tjDecompressHeader3(h.get(), data(), size(), &width, &height, &subsamp, &colorspace) != 0 ||
            subsamp < 0 || subsamp >= TJ_NUMSAMP) {
            qCDebug(lcExif) << "not a JPEG that can be transformed:" << path;
            return false;
        }
        mcuWidth = tjMCUWidth[subsamp];
        mcuHeight = tjMCUHeight[subsamp];
        return true;
    }

    Placement placement(Op op) const { return place(width, height, mcuWidth, mcuHeight, op); }
    const unsigned char *data() const { return reinterpret_cast<const unsigned char *>(bytes.constData()); }
    unsigned long size() const { return static_cast<unsigned long>(bytes.size()); }
};

// The source's EXIF block for the transformed picture: Orientation 1, the new pixel size and
// a thumbnail made from the output, since the old one shows the old picture. An empty result
// with `ok` set means the source had no usable block.
QByteArray exifFor(QByteArray const &sourceExif, QByteArray const &output, int width, int height, bool &ok)
{
    ok = true;
    ExifEditor exif(sourceExif);
    if (!exif.isValid())
        return QByteArray(); // an unreadable block is dropped with its stale orientation
    exif.setOrientationNormal();
    exif.setPixelSize(width, height);
    std::shared_ptr<FIBITMAP> picture;
    if (exif.hasThumbnail())
        picture.reset(Thumbnail::fromJpeg(output), FreeImage_Unload);
    ExifEditor::ThumbnailEncoder encode;
    if (picture)
        encode = [picture](int quality) { return Thumbnail::encode(picture.get(), quality); };
    const QByteArray block = exif.save(encode);
    ok = !block.isEmpty();
    return block;
}

bool write(QString const &path, QByteArray const &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        qCDebug(lcExif) << "cannot write" << path << file.errorString();
        return false;
    }
    return true;
}

// Applies op to the source, cut to `rect` in displayed pixels (already snapped).
bool transform(Source const &source, QString const &target, Op op, QRect const &rect)
{
    const Placement p = source.placement(op);
    tjtransform xf = {};
    xf.r.x = rect.x() - p.bandX;
    xf.r.y = rect.y() - p.bandY;
    xf.r.w = rect.width();
    xf.r.h = rect.height();
    xf.op = op;
    xf.options = TJXOPT_CROP | TJXOPT_TRIM;
    Handle h(tjInitTransform());
    if (!h)
        return false;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;
    // A damaged source would give a damaged output: stop at the first warning.
    if (tjTransform(h.get(), source.data(), source.size(), 1, &out, &outSize, &xf, TJFLAG_STOPONWARNING) !=
        0) {
        qCDebug(lcExif) << "lossless transform failed:" << tjGetErrorStr2(h.get());
        tjFree(out);
        return false;
    }
    QByteArray output(reinterpret_cast<const char *>(out), int(outSize));
    tjFree(out);

    const QByteArray sourceExif = JpegSegments::exifPayload(source.bytes);
    if (!sourceExif.isEmpty()) {
        bool ok = false;
        const QByteArray block = exifFor(sourceExif, output, rect.width(), rect.height(), ok);
        if (!ok) {
            qCDebug(lcExif) << "EXIF block does not fit its segment";
            return false;
        }
        output = JpegSegments::withExif(output, block);
        if (output.isEmpty())
            return false;
    }
    return write(target, output);
}

bool snapped(Source const &source, Op op, int &left, int &top, int &right, int &bottom)
{
    return snap(source.placement(op), left, top, right, bottom);
}

Op cropOpOf(Source const &source, int turn)
{
    return cropOp(turn, exifOrientation(source.bytes));
}

} // namespace

bool rotate(QString const &source, QString const &target, int orientation)
{
    Source s;
    if (!s.read(source))
        return false;
    const Op op = opForOrientation(orientation);
    const Placement p = s.placement(op);
    return transform(s, target, op, QRect(p.bandX, p.bandY, p.width - p.bandX, p.height - p.bandY));
}

Applied applyOrientation(QString const &source, QString const &target)
{
    Source s;
    if (!s.read(source))
        return Applied::Failed;
    const Op op = opForOrientation(exifOrientation(s.bytes));
    if (op == None)
        return Applied::Upright;
    const Placement p = s.placement(op);
    if (p.bandX > 0 || p.bandY > 0)
        return Applied::NotLossless;
    return transform(s, target, op, QRect(0, 0, p.width, p.height)) ? Applied::Turned : Applied::Failed;
}

bool crop(QString const &source, QString const &target, int &left, int &top, int &right, int &bottom,
          int turn)
{
    Source s;
    if (!s.read(source))
        return false;
    const Op op = cropOpOf(s, turn);
    if (!snapped(s, op, left, top, right, bottom))
        return false;
    return transform(s, target, op, QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
}

bool fixupRect(QString const &path, int &left, int &top, int &right, int &bottom, int turn)
{
    Source s;
    return s.read(path) && snapped(s, cropOpOf(s, turn), left, top, right, bottom);
}

} // namespace LosslessJpeg

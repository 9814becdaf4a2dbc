#include "plugins/exif/Quillomar.h"

#include "plugins/exif/ExifEditor.h"
#include "plugins/exif/LosslessJpeg.h"
#include "plugins/exif/Thumbnail.h"

#include <cstdlib>
#include <cstring>

bool Quillomar::rotateLossless(QString const &source, QString const &target, int orientation) const
{
    return LosslessJpeg::rotate(source, target, orientation);
}

IExif::Turn Quillomar::applyOrientation(QString const &source, QString const &target, int) const
{
    switch (LosslessJpeg::applyOrientation(source, target)) {
    case LosslessJpeg::Applied::Turned:
        return Turn::Turned;
    case LosslessJpeg::Applied::Upright:
        return Turn::Upright;
    case LosslessJpeg::Applied::NotLossless:
        return Turn::NotLossless;
    case LosslessJpeg::Applied::Failed:
        break;
    }
    return Turn::Failed;
}

bool Quillomar::cropLossless(QString const &source, QString const &target, int &left, int &top, int &right,
                             int &bottom, int orientation) const
{
    return LosslessJpeg::crop(source, target, left, top, right, bottom, orientation);
}

bool Quillomar::fixupRect(QString const &path, int &left, int &top, int &right, int &bottom,
                          int orientation) const
{
    return LosslessJpeg::fixupRect(path, left, top, right, bottom, orientation);
}

ExifBlock Quillomar::rebuildExif(ExifBlock const &raw, int width, int height, FIBITMAP const *thumbnail) const
{
    if (!raw.data || raw.size == 0)
        return ExifBlock();
    ExifEditor exif(QByteArray(reinterpret_cast<const char *>(raw.data), int(raw.size)));
    if (!exif.isValid())
        return ExifBlock();
    // The saved pixels are what the viewer showed: already upright.
    exif.setOrientationNormal();
    exif.setPixelSize(width, height);
    ExifEditor::ThumbnailEncoder encode;
    if (thumbnail)
        encode = [thumbnail](int quality) { return Thumbnail::encode(thumbnail, quality); };
    const QByteArray block = exif.save(encode);
    if (block.isEmpty())
        return ExifBlock();
    ExifBlock out;
    out.data = static_cast<uchar *>(std::malloc(size_t(block.size())));
    if (!out.data)
        return ExifBlock();
    std::memcpy(out.data, block.constData(), size_t(block.size()));
    out.size = quint32(block.size());
    return out;
}

void Quillomar::setJpegDecoder(JpegDecoder decode)
{
    Thumbnail::setDecoder(decode);
}

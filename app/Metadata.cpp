#include "app/Metadata.h"

#include "app/FreeImageCB.h"
#include "app/PluginLoader.h"

namespace {

// The plug-in's thumbnails are decoded by the decoder processes too.
FIBITMAP *decodeJpeg(QByteArray const &jpeg, int flags)
{
    return FreeImage_LoadMemoryCBU(FIF_JPEG, jpeg, QStringLiteral("a JPEG thumbnail"), nullptr, flags);
}

IExif *loadPlugin()
{
    IExif *found = Plugins::loadPlugins<IExif>(QStringLiteral("Quillomar"));
    if (found)
        found->setJpegDecoder(&decodeJpeg);
    return found;
}

} // namespace

IExif *Metadata::plugin()
{
    static IExif *const found = loadPlugin();
    return found;
}

bool Metadata::rotateLossless(QString const &source, QString const &target, int orientation) const
{
    IExif *exif = plugin();
    return exif && exif->rotateLossless(source, target, orientation);
}

IExif::Turn Metadata::applyOrientation(QString const &source, QString const &target, int seen) const
{
    IExif *exif = plugin();
    return exif ? exif->applyOrientation(source, target, seen) : Turn::Failed;
}

bool Metadata::cropLossless(QString const &source, QString const &target, int &left, int &top, int &right,
                            int &bottom, int orientation) const
{
    IExif *exif = plugin();
    return exif && exif->cropLossless(source, target, left, top, right, bottom, orientation);
}

bool Metadata::fixupRect(QString const &path, int &left, int &top, int &right, int &bottom,
                         int orientation) const
{
    IExif *exif = plugin();
    return exif && exif->fixupRect(path, left, top, right, bottom, orientation);
}

ExifBlock Metadata::rebuildExif(ExifBlock const &raw, int width, int height, FIBITMAP const *thumbnail) const
{
    IExif *exif = plugin();
    return exif ? exif->rebuildExif(raw, width, height, thumbnail) : ExifBlock();
}

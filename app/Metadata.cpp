#include "app/Metadata.h"

#include "app/PluginLoader.h"

IExif *Metadata::plugin()
{
    static IExif *const found = Plugins::loadPlugins<IExif>(QStringLiteral("Quillomar"));
    return found;
}

bool Metadata::rotateLossless(QString const &source, QString const &target, int orientation) const
{
    IExif *exif = plugin();
    return exif && exif->rotateLossless(source, target, orientation);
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

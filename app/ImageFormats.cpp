#include "app/ImageFormats.h"

#include "app/LogCategories.h"

#include "bits/FIutils.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>

namespace FI {

QString formatExtensions(int format)
{
    if (format < 0 || format >= FreeImage_GetFIFCount())
        return QString();
    const char *list = FreeImage_GetFIFExtensionList(FREE_IMAGE_FORMAT(format));
    QString extensions = QString::fromLatin1(list ? list : "");
    // SGI files are just as often named .rgb, .rgba or .bw.
    if (extensions == QLatin1String("sgi"))
        extensions += QLatin1String(",rgb,rgba,bw");
    return extensions;
}

QStringList formatExtensionList(int format)
{
    return formatExtensions(format).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QStringList allExtensions()
{
    QString joined;
    for (int format = 0; format < FreeImage_GetFIFCount(); ++format)
        joined += formatExtensions(format) + QLatin1Char(',');
    return joined.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

static QStringList toNameFilters(QStringList extensions)
{
    for (QString &extension : extensions)
        extension.prepend(QLatin1String("*."));
    return extensions;
}

QStringList allNameFilters()
{
    return toNameFilters(allExtensions());
}

QStringList nameFiltersOfFormat(int format)
{
    return toNameFilters(formatExtensionList(format));
}

} // namespace FI

static FImage loadResource(const QString &path)
{
    QFile file(path);
    QByteArray data;
    if (file.open(QIODevice::ReadOnly))
        data = file.readAll();
    if (data.isEmpty()) {
        qCWarning(lcFormats).noquote() << "cannot read resource" << path;
        return FImage();
    }
    FIMEMORY *memory = FreeImage_OpenMemory(reinterpret_cast<BYTE *>(data.data()), DWORD(data.size()));
    if (!memory)
        return FImage();
    const FREE_IMAGE_FORMAT format = FreeImage_GetFileTypeFromMemory(memory, 0);
    FIBITMAP *bitmap = format != FIF_UNKNOWN && FreeImage_FIFSupportsReading(format)
                           ? FreeImage_LoadFromMemory(format, memory, 0)
                           : nullptr;
    FreeImage_CloseMemory(memory);
    if (!bitmap)
        qCWarning(lcFormats).noquote() << "cannot decode resource" << path;
    return FImage(bitmap);
}

FImage loadFImage(const QString &path, const std::function<bool()> &isCanceled)
{
    if (path.startsWith(QLatin1Char(':')))
        return loadResource(path);
    if (path.isEmpty())
        return FImage();

    const FREE_IMAGE_FORMAT format = FI::readableFormat(path);
    if (format == FIF_UNKNOWN) {
        qCWarning(lcFormats).noquote() << "no image format found for" << path;
        return FImage();
    }

    int flags = 0;
    if (format == FIF_ICO)
        flags = ICO_MAKEALPHA;
    else if (format == FIF_JPEG)
        flags = JPEG_EXIFROTATE;

    if (!isCanceled)
        return FImage(FI::load(format, path, nullptr, flags));
    FreeImageCB callback;
    callback.user = const_cast<std::function<bool()> *>(&isCanceled);
    callback.tag = 20;
    callback.continueTest = FI::loadCancelCallback;
    return FImage(FI::load(format, path, &callback, flags));
}

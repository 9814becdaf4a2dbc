#include "app/ResourcePng.h"

#include <QImageReader>

namespace ResourcePng {

QImage read(const QString &path)
{
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap pixmap(const QString &path)
{
    return QPixmap::fromImage(read(path));
}

} // namespace ResourcePng

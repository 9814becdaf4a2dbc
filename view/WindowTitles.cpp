#include "view/WindowTitles.h"

#include <QCoreApplication>

namespace WindowTitles {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("SceneView", text);
}
} // namespace

QString loading(const QString &fileName)
{
    return tr("Loading: ") + fileName;
}

QString canceled(const QString &fileName)
{
    return tr("Canceled: ") + fileName;
}

QString loaded(const QString &fileName, const QSize &imageSize, const QString &dirName)
{
    if (imageSize.width() <= 0 || imageSize.height() <= 0)
        return fileName;
    // One pass of arg(): a '%' in a file name stays as it is.
    return QStringLiteral("%1 (%2x%3) in %4")
        .arg(fileName, QString::number(imageSize.width()), QString::number(imageSize.height()), dirName);
}

} // namespace WindowTitles

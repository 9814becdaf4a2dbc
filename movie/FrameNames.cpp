#include "movie/FrameNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace FrameNames {

QString proposal(const QString &path, int index, bool pngFirst)
{
    const QFileInfo file(path);
    const QString name = file.fileName();
    const QString folder = path.left(path.size() - name.size());
    const QString number = index >= 0 ? QString::number(index + 1) : QString();
    const QString suffix = file.suffix();
    const QString extension = pngFirst           ? QStringLiteral(".png")
                              : suffix.isEmpty() ? QString()
                                                 : QLatin1Char('.') + suffix;
    return folder + file.completeBaseName() + QStringLiteral("_fm") + number + extension;
}

SaveAll saveAll(const QString &path)
{
    const QString base = QFileInfo(path).baseName();
    if (base.endsWith(QLatin1String("_fm")))
        return {base, base};
    return {base + QStringLiteral("_fm"), base + QLatin1Char('_')};
}

QString failureText(const QString &firstFailed, int failed)
{
    const QString file = QDir::toNativeSeparators(firstFailed);
    if (failed == 1)
        return QCoreApplication::translate("SimpleMovie", "Lumovira could not write '%1'.").arg(file);
    return QCoreApplication::translate("SimpleMovie",
                                       "Lumovira could not write %1 frames, the first being '%2'.")
        .arg(QString::number(failed), file);
}

} // namespace FrameNames

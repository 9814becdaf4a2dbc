#include "view/TaskAutoRot.h"

#include "app/LogCategories.h"

#include "app/FImage.h"
#include "bits/FIutils.h"
#include "interfaces/IExif.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdio>

TaskAutoRot::TaskAutoRot(const IExif &exif, const QString &path, int orientation, FnVariant onFailure)
    : exif(exif)
    , path(path)
    , orientation(orientation)
    , onFailure(onFailure)
{}

TaskAutoRot::~TaskAutoRot() = default;

int TaskAutoRot::orientationOf(const FImage &image)
{
    const int value = FI::exifOrientation(image.bitmap());
    return value ? value : 1;
}

void TaskAutoRot::execute(const Poster &poster)
{
    if (!rewrite() && !isCanceled())
        poster(path, onFailure);
}

bool TaskAutoRot::rewrite() const
{
    const QFileInfo info(path);
    // The rewritten file is made beside the original, so the final rename stays on one disk.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        qCWarning(lcView) << "Apply orientation: cannot write into" << info.absolutePath();
        return false;
    }
    temp.close();
    const QString tempPath = temp.fileName();
    switch (exif.applyOrientation(path, tempPath, orientation)) {
    case IExif::Turn::Upright:
        qCDebug(lcView) << "Apply orientation: already upright" << path;
        return true;
    case IExif::Turn::Failed:
        qCWarning(lcView) << "Apply orientation failed for" << path;
        return false;
    case IExif::Turn::Turned:
        break;
    }
    if (isCanceled())
        return true; // the newer save of this path starts from the file as it is
    QFile::setPermissions(tempPath, QFile::permissions(path));
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcView) << "Apply orientation: cannot replace" << path;
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

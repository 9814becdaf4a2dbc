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
    if (!exif.rotateLossless(path, tempPath, orientation)) {
        qCWarning(lcView) << "Apply orientation failed for" << path;
        return false;
    }
    QFile::setPermissions(tempPath, QFile::permissions(path));
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcView) << "Apply orientation: cannot replace" << path;
        return false;
    }
    temp.setAutoRemove(false);
    return true;
}

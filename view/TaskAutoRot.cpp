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

TaskAutoRot::TaskAutoRot(const IExif &exif, const QString &path, int orientation, FnVariant onFailure,
                         FnVariant onNotLossless)
    : exif(exif)
    , path(path)
    , orientation(orientation)
    , onFailure(onFailure)
    , onNotLossless(onNotLossless ? onNotLossless : onFailure)
{}

TaskAutoRot::~TaskAutoRot() = default;

int TaskAutoRot::orientationOf(const FImage &image)
{
    const int value = FI::exifOrientation(image.bitmap());
    return value ? value : 1;
}

void TaskAutoRot::execute(const Poster &poster)
{
    const Outcome outcome = rewrite();
    if (outcome == Outcome::Done || isCanceled())
        return;
    poster(path, outcome == Outcome::NotLossless ? onNotLossless : onFailure);
}

TaskAutoRot::Outcome TaskAutoRot::rewrite() const
{
    const QFileInfo info(path);
    // The rewritten file is made beside the original, so the final rename stays on one disk.
    QTemporaryFile temp(info.absolutePath() + QStringLiteral("/.") + info.fileName() +
                        QStringLiteral(".XXXXXX"));
    if (!temp.open()) {
        qCWarning(lcView) << "Apply orientation: cannot write into" << info.absolutePath();
        return Outcome::Failed;
    }
    temp.close();
    const QString tempPath = temp.fileName();
    switch (exif.applyOrientation(path, tempPath, orientation)) {
    case IExif::Turn::Upright:
        qCDebug(lcView) << "Apply orientation: already upright" << path;
        return Outcome::Done;
    case IExif::Turn::NotLossless:
        qCDebug(lcView) << "Apply orientation: no lossless turn for the size of" << path;
        return Outcome::NotLossless;
    case IExif::Turn::Failed:
        qCWarning(lcView) << "Apply orientation failed for" << path;
        return Outcome::Failed;
    case IExif::Turn::Turned:
        break;
    }
    if (isCanceled())
        return Outcome::Done; // the newer save of this path starts from the file as it is
    QFile::setPermissions(tempPath, QFile::permissions(path));
    if (std::rename(QFile::encodeName(tempPath).constData(), QFile::encodeName(path).constData()) != 0) {
        qCWarning(lcView) << "Apply orientation: cannot replace" << path;
        return Outcome::Failed;
    }
    temp.setAutoRemove(false);
    return Outcome::Done;
}

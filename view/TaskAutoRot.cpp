#include "view/TaskAutoRot.h"

#include "app/LogCategories.h"

#include "app/FImage.h"
#include "app/FileReplacement.h"
#include "bits/FIutils.h"
#include "interfaces/IExif.h"

#include <QDebug>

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
    // The rewritten file is made beside the file a link names, so the final rename stays on one disk
    // and the link keeps pointing at the turned picture.
    FileReplacement replacement(path);
    if (!replacement.open()) {
        qCWarning(lcView) << "Apply orientation: cannot write beside" << replacement.target();
        return Outcome::Failed;
    }
    switch (exif.applyOrientation(replacement.target(), replacement.temporary(), orientation)) {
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
    return replacement.commit() ? Outcome::Done : Outcome::Failed;
}

// Lossless mode of the edit mode's controller: while it is on, a JPEG's crop snaps to the
// block grid after each change has rested, through the EXIF plug-in on the fix-up thread.
#include "app/LogCategories.h"
#include "crop/CropHelper.h"
#include "crop/CropHelperWorker.h"
#include "crop/CropRotateItemGL.h"
#include "interfaces/IExif.h"
#include "view/ISimpleProvider.h"

namespace {

constexpr int threadWaitMs = 30000;

// One snap of the user's rectangle, relative to the bounds with right and bottom exclusive.
class FixupWork : public CropHelperWorker::Work
{
public:
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int orientation = 1;
    QString path;
    const IExif *exif = nullptr;
    Fn<void(const QRect &)> receiver;

    void run(const CropHelperWorker::Sink &sink) override
    {
        int l = left, t = top, r = right, b = bottom;
        if (!exif->fixupRect(path, l, t, r, b, orientation)) {
            qCDebug(lcCrop) << "fixup failed" << path;
            return;
        }
        if (!canceled)
            sink(QVariant(QRect(QPoint(l, t), QPoint(r, b))), FnVariant(this, &FixupWork::deliver));
    }

private:
    // The sender checks that the work is still alive before it calls this.
    static void deliver(void *work, const QVariant &value)
    {
        static_cast<FixupWork *>(work)->receiver(value.canConvert<QRect>() ? value.toRect() : QRect());
    }
};

} // namespace

bool CropHelper::isLosslessPossible() const
{
    return isJpeg && isRightAngle() && cropItem->imageScale == 1.0 && !cropItem->isBackgroundVisible();
}

void CropHelper::setLosslessActive(bool on)
{
    const bool was = losslessActive;
    losslessActive = on;
    if (was && !on)
        stopFixupWorker();
}

void CropHelper::onLosslessToggled(bool on)
{
    losslessWanted = on;
    if (on) {
        losslessActive = true;
        requestFixup();
        return;
    }
    if (losslessActive) {
        losslessActive = false;
        stopFixupWorker();
    }
    int *d = cropItem->losslessOffsets;
    const QRect &c = cropItem->crop;
    const QRect user(QPoint(c.left() - d[0], c.top() - d[1]), QPoint(c.right() - d[2], c.bottom() - d[3]));
    std::fill(d, d + 4, 0);
    if (user == c)
        return;
    cropItem->beginModifyCrop(false, false);
    cropItem->setCropRect(user);
    cropItem->endModifyCrop();
    cropItem->flashCrop();
}

bool CropHelper::requestFixup()
{
    if (!losslessActive || !isLosslessPossible())
        return false;
    if (!fixupWorker) {
        fixupWorker = new CropHelperWorker;
        fixupWorker->start(QThread::LowPriority);
    }
    const int *d = cropItem->losslessOffsets;
    const QRect &c = cropItem->crop;
    const QRect &b = cropItem->bounds;
    auto *work = new FixupWork;
    work->left = c.left() - d[0] - b.left();
    work->top = c.top() - d[1] - b.top();
    work->right = c.right() - d[2] - b.left() + 1;
    work->bottom = c.bottom() - d[3] - b.top() + 1;
    work->orientation = makeFixupTransform(provider->current().image, cropItem->angle());
    work->path = filePath;
    work->exif = exif;
    work->receiver = fixupReceiver;
    fixupWorker->post(work);
    return true;
}

void CropHelper::applyFixup(const QRect &r)
{
    const QRect &b = cropItem->bounds;
    const QRect c = cropItem->crop;
    const QRect n(QPoint(b.left() + r.left(), b.top() + r.top()),
                  QPoint(b.left() + r.right() - 1, b.top() + r.bottom() - 1));
    int *d = cropItem->losslessOffsets;
    d[0] += n.left() - c.left();
    d[1] += n.top() - c.top();
    d[2] = n.right() - (c.right() - d[2]);
    d[3] = n.bottom() - (c.bottom() - d[3]);
    if (n == c)
        return;
    cropItem->beginModifyCrop(false, false);
    cropItem->setCropRect(n);
    cropItem->endModifyCrop();
    cropItem->flashCrop();
}

void CropHelper::stopFixupWorker()
{
    fixupTimer.stop();
    if (!fixupWorker)
        return;
    // A thread still blocked in the plug-in is forgotten; its object goes when it ends.
    if (!fixupWorker->shutDown(threadWaitMs))
        qCWarning(lcCrop) << "fix-up thread did not end in time";
    fixupWorker = nullptr;
}

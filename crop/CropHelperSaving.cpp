// Saving edits of the edit mode's controller: the target the file dialog proposes, the
// questions about a save still running and about unsaved changes, the works a save queues and
// what the controller does when one has ended.
#include "app/ImageFormats.h"
#include "app/LogCategories.h"
#include "app/PathUtil.h"
#include "app/SavingQueue.h"
#include "app/SimpleRunnable.h"
#include "bits/FIutils.h"
#include "crop/CropHelper.h"
#include "crop/CropHelperWorker.h"
#include "crop/CropRotateItemGL.h"
#include "crop/RotateWork.h"
#include "crop/SaveWork.h"
#include "gl/ImageItemGL.h"
#include "interfaces/IExif.h"
#include "loading/WarningWidget.h"
#include "view/ICropView.h"
#include "view/ISimpleProvider.h"

#include <QAction>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QGraphicsView>
#include <QPointer>

namespace {

// A JPEG turned by a right angle and cut on the block grid, without re-encoding.
class SaveLosslessWork : public SimpleRunnable
{
    Q_OBJECT

public:
    // The crop in pixels of the turned source, right and bottom exclusive.
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int orientation = 1;
    QString source;
    QString target;
    const IExif *exif = nullptr;
    // The normal save of the same edit, run here when the plug-in refuses the cut.
    std::shared_ptr<SaveWork> fallback;
    // Called in the owner's thread when the work ends, also when it was canceled.
    std::function<void(const SaveLosslessWork *)> doneCallback;
    // What the body did; read in the done callback.
    bool written = false;
    QString failure;

protected:
    void execute(const Poster &) override
    {
        int l = left, t = top, r = right, b = bottom;
        written = exif->cropLossless(source, target, l, t, r, b, orientation);
        if (written)
            return;
        qCDebug(lcCrop) << "SaveLosslessWork failed" << source;
        failure = QStringLiteral("cropLossless failed");
        if (!fallback)
            return;
        SimpleRunnable::runHere(fallback);
        written = fallback->written;
        if (!written)
            failure = fallback->failure;
    }
    void finishedHook() override
    {
        if (doneCallback)
            doneCallback(this);
    }
};

// The file dialog's filter of one format: "PNG (*.png)".
QString filterOf(int format)
{
    QString patterns;
    for (const QString &pattern : FI::nameFiltersOfFormat(format))
        patterns += pattern + QLatin1Char(' ');
    patterns.chop(1);
    const char *name = FreeImage_GetFormatFromFIF(FREE_IMAGE_FORMAT(format));
    return QString::fromUtf8(name ? name : "") + QStringLiteral(" (") + patterns + QStringLiteral(");;");
}

// "_edit" before the extension of the file name; a dotted folder keeps its name.
QString withEditSuffix(const QString &path)
{
    const int nameStart =
        int(qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QDir::separator()))) + 1;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < nameStart)
        return path + QStringLiteral("_edit");
    return path.left(dot) + QStringLiteral("_edit") + path.mid(dot);
}

} // namespace

SavingQueue *CropHelper::savingQueue() const
{
    // The window hands its queue over with the save action.
    return qobject_cast<SavingQueue *>(saveAction->data().value<QObject *>());
}

WarningWidget *CropHelper::warningDialog()
{
    if (!warning)
        warning = new WarningWidget(WarningWidget::UnsavedChanges, view->graphicsView());
    return warning;
}

EditParams CropHelper::currentEdit() const
{
    return {cropItem->crop, cropItem->angle(), cropItem->cropQuad.colour, 1.0 / cropItem->imageScale};
}

void CropHelper::saveToFilepath(const QString &path)
{
    SavingQueue *queue = savingQueue();
    if (!queue) {
        qCWarning(lcCrop) << "no saving queue for" << path;
        return;
    }
    fixupTimer.stop();
    if (fixupWorker)
        fixupWorker->cancelCurrent();
    const EditParams edit = currentEdit();
    QPointer<CropHelper> self(this);
    // JPEG data under another format's name would be a wrong file.
    if (losslessActive && isJpeg && FI::fileFormat(path) == FIF_JPEG && isRightAngle() &&
        cropItem->imageScale == 1.0 && !cropItem->isBackgroundVisible()) {
        const QRect &c = cropItem->crop;
        const QRect &b = cropItem->bounds;
        const int *d = cropItem->losslessOffsets;
        auto *work = new SaveLosslessWork;
        work->left = c.left() - d[0] - b.left();
        work->top = c.top() - d[1] - b.top();
        work->right = c.right() - d[2] - b.left() + 1;
        work->bottom = c.bottom() - d[3] - b.top() + 1;
        work->orientation = makeFixupTransform(provider->current().image, edit.angle);
        work->source = filePath;
        work->target = path;
        work->exif = exif;
        // The fallback reports through this work.
        work->fallback = SimpleRunnable::makeShared<SaveWork>();
        fillSaveWork(*work->fallback, path);
        work->doneCallback = [self](const SaveLosslessWork *w) {
            if (self)
                self->onSaveEnded(w, w->target, w->written, w->failure);
        };
        pendingSave = work;
        queue->add(work, path);
    } else {
        auto *work = new SaveWork;
        fillSaveWork(*work, path);
        work->doneCallback = [self](const SaveWork *w) {
            if (self)
                self->onSaveWorkFinished(w);
        };
        pendingSave = work;
        queue->add(work, path);
    }
    savedCrop = edit.rect;
    savedAngle = edit.angle;
    savedCanvasColor = edit.color;
    savedScale = edit.scale;
}

void CropHelper::fillSaveWork(SaveWork &work, const QString &path)
{
    const EditParams current{cropItem->crop & cropItem->bounds, cropItem->angle(), cropItem->cropQuad.colour,
                             1.0 / cropItem->imageScale};
    // A preview that covers the crop with the same turn, colour and scale is not warped again.
    if (previewWork && !previewWork->isCanceled() && previewWork->params.rect.contains(current.rect) &&
        previewWork->params.angle == current.angle && previewWork->params.color == current.color &&
        previewWork->params.scale == current.scale)
        work.rotateWork = previewWork;
    else
        work.rotateWork = makeRotateWork(false);
    work.params = currentEdit();
    work.frames = view->movieFrames();
    work.exif = exif;
    work.target = path;
}

void CropHelper::onSaveWorkFinished(const SaveWork *work)
{
    onSaveEnded(work, work->target, work->written, work->failure);
    const std::shared_ptr<RotateWork> &rotation = work->rotateWork;
    if (!rotation)
        return;
    if (previewWork && (previewWork->sourcePath != rotation->sourcePath ||
                        !(previewWork->isFinished() || previewWork->isCanceled())))
        return;
    // The next save or preview of the same edit reuses this turn.
    previewWork = rotation;
    const int whole = int(cropItem->angle());
    if (hasImage() && !cropItem->isPreviewCurrent() && whole % 90 != 0 && rotation->isFinished())
        cropItem->setRotatedPreview(rotation->params, rotation->result);
}

void CropHelper::onSaveEnded(const ITask *work, const QString &target, bool written, const QString &reason)
{
    if (work == awaitedSave)
        awaitedWritten = written;
    const bool last = work == pendingSave;
    if (last)
        pendingSave = nullptr;
    if (written) {
        // An edit kept for its save's outcome is written now.
        if (last)
            resumeSize = QSize();
        // The file itself now holds the edit.
        if (target == filePath)
            resumeSize = QSize();
        provider->fileChanged(target);
        return;
    }
    if (work->isCanceled()) {
        // A newer save of the same path took its place and writes the file itself.
        qCDebug(lcCrop) << "save replaced by a newer one:" << target;
        return;
    }
    const QString message = tr("Could not save %1: %2").arg(QFileInfo(target).fileName(), reason);
    qCWarning(lcCrop) << message;
    // The question comes again when edit mode is left.
    savedCrop = QRect();
    savedCanvasColor = QColor();
    emit saveFailed(message);
}

bool CropHelper::waitForSave(const QString &path)
{
    SavingQueue *queue = savingQueue();
    const std::shared_ptr<ITask> task = queue ? queue->find(path) : nullptr;
    auto *runnable = dynamic_cast<SimpleRunnable *>(task.get());
    if (!runnable)
        return false;
    awaitedSave = runnable;
    awaitedWritten = false;
    QPointer<CropHelper> self(this);
    QEventLoop loop;
    connect(runnable, &SimpleRunnable::finished, &loop, &QEventLoop::quit);
    connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
    // The done hook runs before finished(): the outcome is known when the loop ends.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!self)
        return false;
    awaitedSave = nullptr;
    return awaitedWritten;
}

bool CropHelper::saveOverCurrent()
{
    cropItem->accept();
    saveToFilepath(provider->current().path);
    return true;
}

bool CropHelper::saveAs()
{
    if (auto *action = qobject_cast<QAction *>(sender())) {
        if (action->property("override").toBool())
            return saveOverCurrent();
    }
    QString folder = saveDir;
    QString name = saveName;
    const bool firstChoice = saveName.isEmpty();
    if (folder.isEmpty() || name.isEmpty()) {
        const QFileInfo info(filePath);
        if (folder.isEmpty())
            folder = info.absoluteDir().absolutePath();
        if (name.isEmpty())
            name = info.fileName();
    }
    QString path = PathUtil::join(folder, name);
    const int format = path.isEmpty() ? int(FIF_UNKNOWN) : int(FI::fileFormat(path));
    QString filter = filterOf(format);
    if (firstChoice)
        path = withEditSuffix(path);

    SavingQueue *queue = savingQueue();
    int answer = -1;
    while (answer == -1) {
        const QString chosen =
            saveFileDialog
                ? saveFileDialog(view->graphicsView(), tr("Save Image"), path, filter, &filter)
                : QFileDialog::getSaveFileName(view->graphicsView(), tr("Save Image"), path, filter, &filter);
        if (chosen.isEmpty())
            return false;
        path = QDir::toNativeSeparators(chosen);
        const QFileInfo info(path);
        saveDir = info.absoluteDir().absolutePath();
        saveName = info.fileName();
        answer = 1;
        if (queue && queue->find(path)) {
            WarningWidget running(WarningWidget::SaveRunning, view->graphicsView());
            answer = execWarning ? execWarning(running) : running.exec();
        }
    }
    if (answer != 1)
        return false;
    saveToFilepath(path);
    return true;
}

bool CropHelper::isEditSaved() const
{
    const EditParams edit = currentEdit();
    return edit.rect == savedCrop && edit.angle == savedAngle && edit.color == savedCanvasColor &&
           edit.scale == savedScale;
}

bool CropHelper::askSaveChanges()
{
    WarningWidget *dialog = warningDialog();
    if (dialog->isVisible())
        return false;
    if (!isModified())
        return true;
    if (isEditSaved())
        return true;
    QPointer<CropHelper> self(this);
    for (;;) {
        const int answer = execWarning ? execWarning(*dialog) : dialog->exec();
        if (!self)
            return false;
        if (answer == -1) {
            if (saveAs())
                return waitForSave(QDir::toNativeSeparators(PathUtil::join(saveDir, saveName)));
        } else if (answer == -2) {
            return true;
        } else if (answer == 1) {
            const QString path = provider->current().path;
            saveToFilepath(path);
            return waitForSave(path);
        } else {
            return false;
        }
    }
}

#include "CropHelperSaving.moc"

// The player's frame saving: the file dialog step, one frame in the GUI thread, all frames on the
// thread pool, and the warnings after a save that could not write.
#include "movie/SimpleMovie.h"

#include "app/LogCategories.h"
#include "app/PathUtil.h"
#include "app/TaskRunnable.h"
#include "bits/FIresize.h"
#include "bits/FIutils.h"
#include "movie/FrameNames.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPair>
#include <QVector>

namespace {

// A pool task whose body is a function handed in; the body reports through the functors it gets.
class CallbackTaskRunnable : public TaskRunnable
{
public:
    using Work = std::function<void(const ResultFunc &result, const ErrorFunc &error,
                                    const std::function<bool()> &isCanceled)>;

    CallbackTaskRunnable(ResultFunc result, ErrorFunc error, Work task)
        : TaskRunnable(std::move(result), std::move(error))
        , task(std::move(task))
    {}
    ~CallbackTaskRunnable() override = default;

protected:
    void execute() override
    {
        const ResultFunc result = [this](const QVariant &value) { postResult(value); };
        const ErrorFunc error = [this](const QString &message) { postError(message); };
        const std::function<bool()> canceled = [this] { return isCanceled(); };
        task(result, error, canceled);
    }

private:
    const Work task;
};

// A standard bitmap of the frame: itself, the 8-bit preview of a 16-bit or float frame, or the
// standard conversion of other types; null when none can be made.
FImage standardBitmap(const FImage &frame)
{
    FIBITMAP *source = frame.bitmap();
    if (FreeImage_GetImageType(source) == FIT_BITMAP)
        return frame;
    FIBITMAP *standard = FI::isHighRange(source) ? FI::toneMapPreview(source, nullptr, 1.0f, 2.2f, 0, 0)
                                                 : FreeImage_ConvertToStandardType(source, TRUE);
    return standard == source ? frame : FImage(standard);
}

// GIF takes 8 bits at most: deeper frames go to 24 bits, then to a palette of 256 colours.
FImage gifBitmap(const FImage &frame)
{
    FImage image = standardBitmap(frame);
    if (image.isNull() || FreeImage_GetBPP(image.bitmap()) <= 8)
        return image;
    if (FreeImage_GetBPP(image.bitmap()) != 24)
        image = FreeImage_ConvertTo24Bits(image.bitmap());
    if (image.isNull())
        return image;
    return FImage(FreeImage_ColorQuantize(image.bitmap(), FIQ_WUQUANT));
}

// Writes a copy of the frame; the stored frame stays as it is. False when there is nothing to
// write or the write failed (an existing file then stays as it was).
bool writeFrame(const FImage &frame, int format, const QString &path)
{
    if (frame.isNull())
        return false;
    const FImage image = format == FIF_GIF ? gifBitmap(frame) : frame;
    return !image.isNull() && FI::save(image.bitmap(), format, path, nullptr, 0);
}

} // namespace

void SimpleMovie::initSaving()
{
    getSaveFileName = [](QWidget *parent, const QString &caption, const QString &start, const QString &filter,
                         QString *selected) {
        return QFileDialog::getSaveFileName(parent, caption, start, filter, selected);
    };
    showWarning = [](QWidget *parent, const QString &title, const QString &text) {
        QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText); // file and folder names show as written
        box.exec();
    };
    isWritable = [](const QString &folder) { return QFileInfo(folder).isWritable(); };
}

QWidget *SimpleMovie::parentWidget() const
{
    return qobject_cast<QWidget *>(parent());
}

void SimpleMovie::askFramePath(QString &path, int &format, int index)
{
    path = QString();
    format = -1;
    const QString current =
        lastSaveFolder.isEmpty()
            ? (currentFilepath ? currentFilepath() : QString())
            : PathUtil::join(lastSaveFolder, currentFilename ? currentFilename() : QString());
    const bool pngFirst = lastSaveFormat == -1 || lastSaveFormat == FIF_PNG;
    const QString filter = pngFirst ? tr("PNG (*.png);;GIF (*.gif)") : tr("GIF (*.gif);;PNG (*.png)");
    QString selected = filter;
    const QString chosen = getSaveFileName(parentWidget(), tr("Save Frame"),
                                           FrameNames::proposal(current, index, pngFirst), filter, &selected);
    if (chosen.isEmpty())
        return;
    // The filter decides the format, whatever extension was typed.
    format = selected.contains(QLatin1String("png")) ? FIF_PNG : FIF_GIF;
    path = chosen;
    lastSaveFormat = format;
    lastSaveFolder = QFileInfo(chosen).absolutePath();
}

void SimpleMovie::saveFrame(int index)
{
    if (index < 0 || size_t(index) >= frames.size())
        return;
    QString path;
    int format = -1;
    askFramePath(path, format, index);
    if (path.isNull())
        return;
    if (writeFrame(frames[size_t(index)].image, format, path))
        return;
    qCWarning(lcMovie).noquote() << "cannot write frame" << index << "to" << path;
    showWarning(parentWidget(), tr("Can not save frame"), FrameNames::failureText(path, 1));
}

void SimpleMovie::saveAllFrames()
{
    if (saveAllTask || !ready || frames.size() < count)
        return;
    QString path;
    int format = -1;
    askFramePath(path, format, -1);
    if (path.isNull())
        return;
    if (!isWritable(lastSaveFolder)) {
        showWarning(parentWidget(), tr("Can not save all frames"),
                    tr("Lumovira does not have access to the '") + QFileInfo(lastSaveFolder).fileName() +
                        tr("' folder."));
        return;
    }
    const FrameNames::SaveAll names = FrameNames::saveAll(path);
    QDir dir(lastSaveFolder);
    dir.mkdir(names.folder);
    if (!dir.cd(names.folder))
        return;

    QVector<QPair<FImage, uint>> list;
    list.reserve(int(count));
    for (uint n = 0; n < count; ++n)
        list.append({frames[n].image, n + 1});
    isInSaveAllFramesChanged(true);

    const QString folder = dir.absolutePath();
    const QString prefix = names.prefix;
    const QString extension = format == FIF_PNG ? QStringLiteral(".png") : QStringLiteral(".gif");
    auto work = [folder, prefix, extension, format, list](const TaskRunnable::ResultFunc &result,
                                                          const TaskRunnable::ErrorFunc &,
                                                          const std::function<bool()> &isCanceled) {
        const QDir target(folder);
        QString firstFailed;
        int failed = 0;
        for (const auto &frame : list) {
            const QString file = target.filePath(prefix + QString::number(frame.second) + extension);
            if (!writeFrame(frame.first, format, file) && failed++ == 0)
                firstFailed = file;
            if (isCanceled())
                break;
        }
        result(QVariantList{firstFailed, failed});
    };
    auto *task = new CallbackTaskRunnable([this](const QVariant &value) { onSaveAllDone(value); }, {}, work);
    saveAllTask = TaskRunnable::makeShared(task);
    task->start();
}

void SimpleMovie::cancelSaveAllFrames()
{
    if (!saveAllTask)
        return;
    saveAllTask->cancel();
    saveAllTask.reset();
    isInSaveAllFramesChanged(false);
}

void SimpleMovie::onSaveAllDone(const QVariant &result)
{
    if (!saveAllTask)
        return;
    saveAllTask.reset();
    isInSaveAllFramesChanged(false);
    const QVariantList failure = result.toList();
    const int failed = failure.value(1).toInt();
    if (failed == 0)
        return;
    const QString first = failure.value(0).toString();
    qCWarning(lcMovie).noquote() << "cannot write" << failed << "frames, the first" << first;
    showWarning(parentWidget(), tr("Can not save all frames"), FrameNames::failureText(first, failed));
}

#pragma once
// The conversion of one file for an upload, on a pool thread: decode (or take the shown image),
// fit inside the service's size, convert to a format it takes, and save a private copy in the
// upload folder. Made and started by ConvertTask; auto-deleted by the pool.
#include "app/FImage.h"
#include "app/FreeImageCB.h"

#include <QMutex>
#include <QRunnable>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConvertTask;

namespace Upload {

// The cancel flag that the task and its runnable share; read by the decoders' continue test.
struct CancelState
{
    QMutex mutex;
    bool canceled = false;
};

// The output format for a converted bitmap of the source format: the service's formats are
// not checked here, an alpha channel is (JPEG has none).
int outputFormat(int sourceFormat, FIBITMAP *converted);
// The raw EXIF block (as FreeImage keeps it, "Exif\0\0" and the TIFF structure) with its first
// orientation entry of IFD0 set to 1; false, block untouched, when it holds no TIFF structure.
bool resetOrientation(QByteArray *block);

} // namespace Upload

class ConvertRunnable : public QRunnable
{
public:
    // shown: the viewer's image of path (JPEG files upright already), or null; only read here.
    ConvertRunnable(ConvertTask *task, std::shared_ptr<Upload::CancelState> state, const FImage &shown,
                    const QString &path, const QStringList &mimeTypes, const QSize &maxSize);

    void run() override;

private:
    // The steps of run(); each returns null when it failed (after report) or was canceled.
    FImage open(int format);
    FImage decode(int format);
    FImage fit(FImage work, int format);
    FImage toStandardType(FImage work, int format, int *outputFormat);
    FImage withoutAlpha(FImage work);
    // The shown image's raw EXIF with its orientation set to 1, attached to a copy when work is
    // still the shown bitmap itself.
    FImage uprightTag(FImage work);
    bool canceled();
    // Posts one answer to the task unless it was canceled, under the cancel lock.
    void report(const QString &message);
    void deliver(const QString &path);

    ConvertTask *const task;
    const std::shared_ptr<Upload::CancelState> state;
    const FImage shown;
    const QString path;
    const QStringList mimeTypes;
    const QSize maxSize;
    FreeImageCB callback;
};

#include "loading/ImageWorker.h"

#include "app/LogCategories.h"

#include "app/FreeImageCB.h"
#include "bits/FIresize.h"
#include "bits/FIutils.h"
#include "loading/StartDecode.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImageReader>

#include <memory>
#include <utility>

namespace {

const QString kUnknownFormat = QStringLiteral("ImageWorker::_load: Unknown file format");

// Marks this worker's decodes in the FreeImage layer's progress records.
constexpr unsigned kCallbackTag = 24;

// A GIF frame from Qt's reader as a 32-bit bitmap (Qt's byte order is FreeImage's).
FIBITMAP *bitmapFromFrame(QImage frame)
{
    if (frame.depth() != 32)
        frame = frame.convertToFormat(frame.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return FreeImage_ConvertFromRawBits(frame.bits(), frame.width(), frame.height(), frame.bytesPerLine(),
                                        unsigned(frame.depth()), 0, 0, 0, TRUE);
}

// The worker whose jobs run on this thread, null on every other thread.
thread_local const ImageWorker *t_worker = nullptr;

void DLL_CALLCONV logFreeImageOutput(FREE_IMAGE_FORMAT fif, const char *message)
{
    // A decoder cut off by a cancel complains about its input; that is no failure.
    if (t_worker && t_worker->isAborted())
        return;
    const char *format = fif >= 0 ? FreeImage_GetFormatFromFIF(fif) : nullptr;
    qCDebug(lcLoading).noquote() << QStringLiteral("FreeImage Error: (%1) - %2")
                                        .arg(QString::fromLatin1(format ? format : "unknown"),
                                             QString::fromLocal8Bit(message));
}

struct TagDeleter
{
    void operator()(FITAG *tag) const { FreeImage_DeleteTag(tag); }
};

} // namespace

// A request as the worker thread took it.
struct ImageWorker::Taken
{
    Request request;
    ResultFunc callback;
    VoidFunc onStarted;
    InfoFunc onInfo;
};

ImageWorker::ImageWorker(QObject *parent)
    : QThread(parent)
{
    qRegisterMetaType<ResultFunc>("ImageWorker::ResultFunc");
    qRegisterMetaType<ResultFunc>("ResultFunc");
    qRegisterMetaType<VoidFunc>("ImageWorker::VoidFunc");
    qRegisterMetaType<VoidFunc>("VoidFunc");
    qRegisterMetaType<InfoFunc>("ImageWorker::InfoFunc");
    qRegisterMetaType<InfoFunc>("InfoFunc");
    qRegisterMetaType<SuccessFunc>("SuccessFunc");
    qRegisterMetaType<ITaskWeak>("ITaskWeak");
    qRegisterMetaType<FImage>("FImage");
    qRegisterMetaType<PreviewHDROpt>("PreviewHDROpt");
    FreeImage_SetOutputMessageStdCall(logFreeImageOutput);
}

ImageWorker::~ImageWorker()
{
    {
        QMutexLocker lock(&mutex);
        quitRequested = true;
        abortFlag = true;
        wakeUp.wakeAll();
    }
    wait();
}

void ImageWorker::storeRequest(Request next)
{
    // Called with mutex held: a running job of any kind stops at its next check, and a
    // request not yet taken is dropped.
    busy = true;
    abortFlag = true;
    request = std::move(next);
}

void ImageWorker::wakeForRequest()
{
    wakeUp.wakeOne();
    if (!isRunning())
        start(QThread::InheritPriority);
}

void ImageWorker::requestLoad(const QString &path, const ResultFunc &result, bool limitSize,
                              ITaskWeak waitTask, VoidFunc started, InfoFunc info)
{
    Request next;
    next.kind = RequestKind::Load;
    next.path = path;
    next.limitSize = limitSize;
    next.waitTask = std::move(waitTask);
    {
        QMutexLocker lock(&mutex);
        storeRequest(std::move(next));
        resultFunc = result;
        startedFunc = std::move(started);
        infoFunc = std::move(info);
    }
    wakeForRequest();
}

void ImageWorker::requestAllFrames(const QString &path, const ResultFunc &result, VoidFunc started)
{
    Request next;
    next.kind = RequestKind::AllFrames;
    next.path = path;
    {
        QMutexLocker lock(&mutex);
        storeRequest(std::move(next));
        resultFunc = result;
        startedFunc = std::move(started);
    }
    wakeForRequest();
}

void ImageWorker::requestHdrPreview(const FImage &image, ResultFunc result)
{
    Request next;
    next.kind = RequestKind::HdrPreview;
    next.image = image;
    {
        QMutexLocker lock(&mutex);
        storeRequest(std::move(next));
        resultFunc = std::move(result);
    }
    wakeForRequest();
}

bool ImageWorker::isBusy() const
{
    QMutexLocker lock(&mutex);
    return busy;
}

bool ImageWorker::isAborted() const
{
    return aborted();
}

void ImageWorker::abortCurrent()
{
    QMutexLocker lock(&mutex);
    abortFlag = true;
}

void ImageWorker::flushPosted()
{
    QCoreApplication::sendPostedEvents(this, 0);
}

void ImageWorker::setDecodeHook(DecodeHook hook)
{
    QMutexLocker lock(&mutex);
    decodeHook = std::move(hook);
}

bool ImageWorker::aborted() const
{
    QMutexLocker lock(&mutex);
    return abortFlag;
}

void ImageWorker::postResult(const FImage &img, bool isLast, const ResultFunc &callback)
{
    QMutexLocker lock(&mutex);
    QMetaObject::invokeMethod(this, "result", Qt::QueuedConnection, Q_ARG(FImage, img), Q_ARG(bool, isLast),
                              Q_ARG(bool, abortFlag), Q_ARG(ResultFunc, callback));
}

void ImageWorker::postMessage(const QString &msg)
{
    // Held while posting, so a cancel followed by flushPosted cannot miss it.
    QMutexLocker lock(&mutex);
    if (!abortFlag)
        QMetaObject::invokeMethod(this, "messsage", Qt::QueuedConnection, Q_ARG(QString, msg));
}

void ImageWorker::result(FImage img, bool isLast, bool wasCanceled, ResultFunc callback)
{
    if (isLast) {
        // A request stored but not yet taken keeps the worker busy.
        QMutexLocker lock(&mutex);
        if (--pendingCount == 0 && request.kind == RequestKind::None)
            busy = false;
    }
    if (callback)
        callback(img, isLast, wasCanceled);
}

void ImageWorker::messsage(QString msg)
{
    if (messageFunc)
        messageFunc(msg);
}

void ImageWorker::started(VoidFunc onstarted)
{
    if (onstarted)
        onstarted();
}

void ImageWorker::info(bool playable, int pagesCount, InfoFunc oninfo)
{
    if (oninfo)
        oninfo(playable, pagesCount);
}

bool ImageWorker::take(Taken &job)
{
    {
        // The request and its callbacks are taken in one step: a newer request may land any time.
        QMutexLocker lock(&mutex);
        if (request.kind == RequestKind::None)
            return false;
        abortFlag = false;
        job.request = std::exchange(request, Request());
        job.callback = resultFunc;
        const RequestKind kind = job.request.kind;
        if (kind == RequestKind::Load || kind == RequestKind::AllFrames) {
            job.onStarted = std::move(startedFunc);
            startedFunc = nullptr;
        }
        if (kind == RequestKind::Load) {
            job.onInfo = std::move(infoFunc);
            infoFunc = nullptr;
        }
        ++pendingCount;
        busy = true;
    }
    if (job.onStarted)
        QMetaObject::invokeMethod(this, "started", Qt::QueuedConnection, Q_ARG(VoidFunc, job.onStarted));
    return true;
}

void ImageWorker::run()
{
    t_worker = this;
    for (;;) {
        Taken job;
        if (take(job)) {
            Result res;
            switch (job.request.kind) {
            case RequestKind::Load:
                res = _load(job);
                break;
            case RequestKind::AllFrames:
                res = loadAllFrames(job);
                break;
            case RequestKind::HdrPreview:
                res = makeHdrPreview(job);
                break;
            case RequestKind::None:
                break; // never taken
            }
            postResult(res.img, res.isLast, res.callback);
        }
        if (waitForRequest())
            break;
    }
}

bool ImageWorker::waitForRequest()
{
    QMutexLocker lock(&mutex);
    if (quitRequested)
        return true;
    if (request.kind != RequestKind::None)
        return false;
    wakeUp.wait(&mutex);
    return quitRequested;
}

int ImageWorker::continueTest(void *user, double)
{
    return static_cast<ImageWorker *>(user)->aborted() ? 0 : 1;
}

void ImageWorker::decoderMessage(void *user, const char *text, int code, int)
{
    const QString shown = code == FICB_CannotOpen || code == FICB_CannotRead
                              ? QStringLiteral("Failed to open.")
                              : QString::fromUtf8(text);
    static_cast<ImageWorker *>(user)->postMessage(shown + QLatin1Char('\n'));
}

FreeImageCB ImageWorker::record()
{
    FreeImageCB cb;
    cb.user = this;
    cb.tag = kCallbackTag;
    cb.continueTest = continueTest;
    cb.message = decoderMessage;
    cb.keepTruncatedJpeg = true; // what decoded is shown, with the message
    return cb;
}

void ImageWorker::beginDecode(const QString &path)
{
    decodes.fetchAndAddOrdered(1);
    DecodeHook hook;
    {
        QMutexLocker lock(&mutex);
        hook = decodeHook;
    }
    if (hook)
        hook(path);
    StartTrace::mark("decode start", path);
}

bool ImageWorker::withinPreloadLimit(int format, const QString &path)
{
    QSize size;
    if (format == FIF_GIF) {
        size = QImageReader(path, "gif").size(); // from the header
    } else if (FreeImage_FIFSupportsNoPixels(FREE_IMAGE_FORMAT(format))) {
        if (FIBITMAP *header =
                FreeImage_LoadCBU(FREE_IMAGE_FORMAT(format), path, nullptr, FIF_LOAD_NOPIXELS)) {
            size = QSize(int(FreeImage_GetWidth(header)), int(FreeImage_GetHeight(header)));
            FreeImage_Unload(header);
        }
    }
    // Other formats decode the whole file even for the header: their size is unknown, and an
    // unknown size counts as too large rather than paying for two decodes.
    return !size.isEmpty() && unsigned(size.width()) <= PreloadLimit &&
           unsigned(size.height()) <= PreloadLimit;
}

ImageWorker::Result ImageWorker::_load(Taken &job)
{
    Result res;
    res.callback = job.callback;
    const QString &path = job.request.path;

    if (auto task = job.request.waitTask.lock()) {
        // Poll so that a newer request or a cancel is noticed while the save runs.
        while (!task->waitForFinished(1000)) {
            if (aborted())
                return res;
        }
    }

    const FREE_IMAGE_FORMAT format = path.isEmpty() ? FIF_UNKNOWN : FI::fileFormat(path);
    if (format == FIF_UNKNOWN) {
        postMessage(kUnknownFormat);
        return res;
    }

    if (job.request.limitSize && !withinPreloadLimit(format, path))
        return res;

    if (job.onInfo) {
        bool playable = false;
        int pagesCount = 1;
        if (format == FIF_GIF) {
            pagesCount = QImageReader(path, "gif").imageCount();
            playable = pagesCount > 1;
        }
        QMutexLocker lock(&mutex);
        if (!abortFlag)
            QMetaObject::invokeMethod(this, "info", Qt::QueuedConnection, Q_ARG(bool, playable),
                                      Q_ARG(int, pagesCount), Q_ARG(InfoFunc, job.onInfo));
    }

    if (aborted())
        return res;

    beginDecode(path);
    FreeImageCB cb = record();
    FIBITMAP *bitmap = nullptr;
    if (!StartDecode::take(path, &cb, &bitmap))
        bitmap = FI::load(format, path, &cb, StartDecode::flagsFor(format));
    res.img = FImage(bitmap);

    if (aborted())
        return res;

    if (needsHdrPreview(res.img))
        return res; // the preview is made on request
    if (res.img.qimage().isNull())
        res.img = FImage(res.img.bitmap() ? FreeImage_ConvertTo32Bits(res.img.bitmap()) : nullptr);
    else if (FreeImage_GetImageType(res.img.bitmap()) == FIT_BITMAP)
        res.img = FImage::convertToDisplayable(res.img);
    StartTrace::mark("decode end");
    return res;
}

const QString &ImageWorker::unknownFormatMessage()
{
    return kUnknownFormat;
}

bool ImageWorker::needsHdrPreview(const FImage &image)
{
    return FI::isHighRange(image.bitmap());
}

ImageWorker::Result ImageWorker::loadAllFrames(Taken &job)
{
    Result res;
    res.callback = job.callback;
    const QString &path = job.request.path;

    beginDecode(path);
    QImageReader reader(path, "gif");
    QImage frame = reader.read();
    // Qt's error text is never empty, even after a good read: the frame tells success.
    if (frame.isNull()) {
        postMessage(reader.errorString());
        return res;
    }

    std::unique_ptr<FITAG, TagDeleter> tag(FreeImage_CreateTag());
    if (tag) {
        FreeImage_SetTagKey(tag.get(), "FrameTime");
        FreeImage_SetTagType(tag.get(), FIDT_LONG);
        FreeImage_SetTagCount(tag.get(), 1);
        FreeImage_SetTagLength(tag.get(), 4);
    }

    const int count = reader.imageCount();
    for (int i = 0; i < count; ++i) {
        if (aborted())
            return res;
        FIBITMAP *bitmap = bitmapFromFrame(frame);
        if (bitmap && tag) {
            const DWORD delay = DWORD(reader.nextImageDelay()); // milliseconds
            FreeImage_SetTagValue(tag.get(), &delay);
            FreeImage_SetMetadata(FIMD_ANIMATION, bitmap, "FrameTime", tag.get());
        }
        res.img = FImage(bitmap);
        if (i == count - 1)
            break;
        postResult(res.img, false, res.callback);
        frame = reader.read();
        if (frame.isNull()) {
            postMessage(reader.errorString());
            break;
        }
    }
    return res;
}

ImageWorker::Result ImageWorker::makeHdrPreview(Taken &job)
{
    Result res;
    res.callback = job.callback;
    res.img = job.request.image;
    const PreviewHDROpt &opt = job.request.previewOptions;

    FIBITMAP *source = res.img.bitmap();
    FreeImageCB cb = record();
    FIBITMAP *preview =
        FI::toneMapPreview(source, &cb, opt.exposure, opt.gamma, opt.fastLookup, opt.keepAlpha);
    FreeImage_MoveCallback(preview, source);
    if (preview == source)
        return res; // not a high-range image: nothing to map
    if (aborted()) {
        if (preview)
            FreeImage_Unload(preview);
        return res;
    }
    res.img = FImage(preview);
    return res;
}

#pragma once
// The thread that decodes images for the image model. It holds at most one pending request: a
// new one replaces a request not yet taken and stops the running job early. Results come back
// to the GUI thread as queued calls on this object, which lives there.
#include "app/FImage.h"
#include "interfaces/ITask.h"

#include <QAtomicInt>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <functional>

struct FreeImageCB;

// Options of the 8-bit preview of 16-bit and floating-point images.
struct PreviewHDROpt
{
    float exposure = 1.0f;
    float gamma = 2.2f;
    int fastLookup = 1;
    int keepAlpha = 1;
};
Q_DECLARE_METATYPE(PreviewHDROpt)

class ImageWorker : public QThread
{
    Q_OBJECT

public:
    using ResultFunc = std::function<void(const FImage &img, bool isLast, bool wasCanceled)>;
    using VoidFunc = std::function<void()>;
    using InfoFunc = std::function<void(bool playable, int pagesCount)>;
    using SuccessFunc = InfoFunc;
    using MessageFunc = std::function<void(const QString &)>;
    using DecodeHook = std::function<void(const QString &path)>;

    // What a job hands back to the thread loop.
    struct Result
    {
        ResultFunc callback;
        FImage img;
        bool isLast = true;
    };

    // Preloads skip images wider or higher than this.
    static constexpr unsigned PreloadLimit = 8192;

    explicit ImageWorker(QObject *parent = nullptr);
    ~ImageWorker() override;

    // Decodes one file. limitSize (preloads) first measures the image and skips large ones;
    // waitTask is a running save of the same file to wait for.
    void requestLoad(const QString &path, const ResultFunc &result, bool limitSize, ITaskWeak waitTask,
                     VoidFunc started, InfoFunc info);
    // Decodes every frame of an animated GIF; one result per frame, isLast on the final one.
    void requestAllFrames(const QString &path, const ResultFunc &result, VoidFunc started);
    // Makes the 8-bit preview of a 16-bit or floating-point image.
    void requestHdrPreview(const FImage &image, ResultFunc result);
    // A load hands such an image back as decoded; it is shown through requestHdrPreview.
    static bool needsHdrPreview(const FImage &image);
    // The message of a load whose file no decoder recognises.
    static const QString &unknownFormatMessage();

    // Receives decoder messages in the GUI thread; set once after construction.
    MessageFunc messageFunc;

    bool isBusy() const;
    bool isAborted() const;
    void abortCurrent();
    // Delivers the queued results already posted, so that they run before a cancel returns.
    void flushPosted();

    // Full decodes begun so far, and a call on the worker thread just before each: test seams.
    int decodeCount() const { return decodes.loadAcquire(); }
    void setDecodeHook(DecodeHook hook);

protected:
    void run() override;

private:
    enum class RequestKind { None, Load, AllFrames, HdrPreview };

    // What a request asks for; each kind reads only its own fields.
    struct Request
    {
        RequestKind kind = RequestKind::None;
        QString path;                 // load, all frames
        bool limitSize = false;       // load
        ITaskWeak waitTask;           // load
        FImage image;                 // HDR preview
        PreviewHDROpt previewOptions; // HDR preview, always the defaults
    };
    struct Taken;

    Q_INVOKABLE void result(FImage img, bool isLast, bool wasCanceled, ResultFunc callback);
    Q_INVOKABLE void messsage(QString msg);
    Q_INVOKABLE void started(VoidFunc onstarted);
    Q_INVOKABLE void info(bool playable, int pagesCount, InfoFunc oninfo);

    bool take(Taken &job);
    Result _load(Taken &job);
    Result loadAllFrames(Taken &job);
    Result makeHdrPreview(Taken &job);
    bool waitForRequest();

    void storeRequest(Request next);
    void wakeForRequest();
    bool aborted() const;
    void postResult(const FImage &img, bool isLast, const ResultFunc &callback);
    void postMessage(const QString &msg);
    bool withinPreloadLimit(int format, const QString &path);
    void beginDecode(const QString &path);
    FreeImageCB record();

    static int continueTest(void *user, double progress);
    static void decoderMessage(void *user, const char *text, int code, int format);

    Request request; // the pending one, kind None when none waits; under mutex
    bool quitRequested = false;
    mutable QMutex mutex;
    QWaitCondition wakeUp;
    ResultFunc resultFunc;
    VoidFunc startedFunc;
    InfoFunc infoFunc;
    bool busy = false;
    int pendingCount = 0;
    bool abortFlag = false;

    QAtomicInt decodes;
    DecodeHook decodeHook; // under mutex
};

Q_DECLARE_METATYPE(ImageWorker::ResultFunc)
Q_DECLARE_METATYPE(ImageWorker::VoidFunc)
Q_DECLARE_METATYPE(ImageWorker::InfoFunc)

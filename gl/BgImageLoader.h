#pragma once
// Turns the background image path into a decoded picture without blocking the window: Qt
// resources and pictures up to 1024 pixels on a side decode at once, larger ones (and those
// whose size the header does not tell) on the global thread pool.
#include "app/FImage.h"
#include "app/FreeImageCB.h"
#include "app/TaskRunnable.h"

#include <QDateTime>
#include <QSharedPointer>
#include <QString>

#include <functional>

// Decodes one background file on a pool thread and delivers the displayable FImage, or an
// invalid QVariant when the decode failed.
class LoadTaskRunnable : public TaskRunnable
{
    Q_OBJECT
public:
    LoadTaskRunnable(const QString &path, ResultFunc resultFunc);

protected:
    void execute() override;

private:
    const QString path;
    FreeImageCB callback;
};

class BgImageLoader
{
public:
    enum Outcome {
        Current, // same path, file unchanged: nothing was decoded
        Failed,  // cannot be read; the same path is tried again next time
        Decoded, // the picture is ready now
        Pending  // decoding on the pool; the ready callback receives it
    };

    // ready runs in the GUI thread with each picture that a pool load delivers.
    explicit BgImageLoader(std::function<void(const FImage &)> ready);
    ~BgImageLoader();
    BgImageLoader(const BgImageLoader &) = delete;
    BgImageLoader &operator=(const BgImageLoader &) = delete;

    // Takes up a non-empty path; *image receives the picture when the outcome is Decoded.
    // A path taken up cancels the pending load, whose picture then never arrives.
    Outcome load(const QString &path, FImage *image);

    // Background pictures decoded so far by thread; a header read that decoded the pixels too
    // counts as a decode.
    struct Decodes
    {
        int inGuiThread = 0;
        int onPool = 0;
    };
    static Decodes decodeCount();

private:
    void onLoaded(const QVariant &result);
    void forget();

    const std::function<void(const FImage &)> ready;
    QString loadedPath;
    QDateTime loadedTime;
    QSharedPointer<LoadTaskRunnable> loadTask;
};

#pragma once
// Prepares a file for an upload plug-in: a file in a format the service takes, upright and within
// its size limit, goes on unchanged; anything else becomes a private copy (ConvertRunnable) that
// shows the picture upright, in its true colours and within the limit. Made by the upload
// controller for each post; GUI thread only.
#include "app/FImage.h"
#include "interfaces/ITask.h"

#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Upload {
struct CancelState;
}

class ConvertTask : public ITask
{
    Q_OBJECT

public:
    // The viewer's image when it shows path, else a null image: a conversion takes its pixels
    // instead of a decode.
    using ShownImage = std::function<FImage(const QString &path)>;

    // mimeTypes and maxSize: what the service accepts. Either callback may be empty, and so may
    // shownImage (nothing shown).
    ConvertTask(const QString &path, const QStringList &mimeTypes, const QSize &maxSize,
                std::function<void(const QString &)> onPath, std::function<void(const QString &)> onError,
                ShownImage shownImage);
    // Cancels a running conversion, which then posts nothing.
    ~ConvertTask() override;

    // Decides from the header: may call onPath or onError before it returns, or start the
    // conversion on the global pool, which answers later through the same callbacks.
    void start() override;
    // Stops the conversion at its next continue test; nothing is delivered after it.
    void cancel() override;
    bool isCanceled() const override;

    // The conversion's answers, queued to this thread.
    Q_INVOKABLE void returnError(QString error);
    Q_INVOKABLE void returnFilepath(QString filepath);

private:
    // Whether the file as it is fits the service; false also when it must be converted.
    // Sets message when it cannot be read at all.
    bool fitsUnchanged(int format, QString *message) const;

    const QString filePath;
    const QStringList mimeTypes;
    const QSize maxSize;
    const std::function<void(const QString &)> onPath;
    const std::function<void(const QString &)> onError;
    const ShownImage shownImage;
    // Shared with the runnable, which may outlive this task.
    const std::shared_ptr<Upload::CancelState> state;
};

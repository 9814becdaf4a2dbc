#pragma once
// The upload controller of one service: it fills that service's share window with the account's
// name, picture and albums and the file's preview, and on Post converts the file and uploads it
// through the plug-in. Network::shareFile makes one per service name on first use, a child of the
// main window, and reuses it. GUI thread only.
#include "interfaces/IPhotoUpload.h"

#include <QBasicTimer>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <functional>

class QAction;
class ShareWidget;

class Uploader : public QObject
{
    Q_OBJECT

public:
    Uploader(IPhotoUpload *plugin, QWidget *parent);
    // Deletes the share window.
    ~Uploader() override;

    // Makes path the file to share, unless it is the current one or an upload runs.
    void setFilepath(const QString &path);
    // Shows the window, or brings it to the front when it is up already.
    void showWidget();
    // A pasted image becomes "clipboard.png" in the private upload folder, the file to share.
    void uploadClipboardImage(const QImage &image);
    // Fitted into the card's picture area when larger.
    void setPreviewImage(const QImage &image);

    ShareWidget *widget() const { return window; }
    QString filepath() const { return filePath; }

    // The preview's thumbnail request: receiver gets one QueuedWorker::ResultEvent with a
    // DbEntryList and userValue. Tests replace it; an empty function restores
    // DbManager2::queueThumbs.
    using ThumbnailRequest = std::function<void(QObject *receiver, int userValue, const QString &path)>;
    static void setThumbnailRequest(ThumbnailRequest request);
    // The conversion before an upload; tests replace it, an empty function restores ConvertTask.
    using Conversion = std::function<ITask *(
        const QString &path, const QStringList &mimeTypes, const QSize &maxSize,
        std::function<void(const QString &)> onPath, std::function<void(const QString &)> onError)>;
    static void setConversion(Conversion conversion);

protected:
    bool event(QEvent *e) override;
    void timerEvent(QTimerEvent *e) override;

private slots:
    void upload();
    void cancelUpload();
    void onWidgetClosed();
    void onWidgetShown();

private:
    void setUserNameAsync();
    void setProfilePicAsync();
    void setAlbumMenuItemsAsync();
    void setAlbums(const QList<QPair<QString, bool>> &albums);
    QList<QAction *> albumsForMenu();
    void requestPreview(bool force);
    void endPreviewRequest();
    void uploadDone(const QString &path);
    // Removes the converted copy of the last upload, if it is still on disk.
    void dropConvertedCopy();
    void showNewFile(const QString &path);

    IPhotoUpload *const plugin;
    ShareWidget *window = nullptr;
    QString filePath;
    QList<QAction *> albumActions;
    QSharedPointer<ITask> pictureTask;
    QSharedPointer<ITask> nameTask;
    QSharedPointer<ITask> albumsTask;
    QSharedPointer<ITask> uploadTask;
    // A copy the conversion made in the private folder, removed once its upload is over.
    QString convertedCopy;
    bool previewPending = false;
    bool busyShown = false;
    // Numbers the thumbnail requests: only the answer to the latest one is shown.
    int previewRequest = 0;
    bool thumbnailAsked = false; // by the default request, which the destructor cancels
    QBasicTimer busyTimer;
};

namespace Network {

// Opens the share window of the service for filePath; nothing for an unknown service. parent
// is the main window, which owns the service's controller.
void shareFile(const QString &serviceName, QWidget *parent, const QString &filePath);

} // namespace Network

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
    // The preview's thumbnail request: receiver gets one QueuedWorker::ResultEvent with a
    // DbEntryList and userValue.
    using ThumbnailRequest = std::function<void(QObject *receiver, int userValue, const QString &path)>;
    // The conversion before an upload.
    using Conversion = std::function<ITask *(
        const QString &path, const QStringList &mimeTypes, const QSize &maxSize,
        std::function<void(const QString &)> onPath, std::function<void(const QString &)> onError)>;

    // Tests hand in their own thumbnail request and conversion; empty ones are the thumbnail
    // database (DbManager2::queueThumbs) and ConvertTask over the viewer's shown image.
    Uploader(IPhotoUpload *plugin, QWidget *parent, ThumbnailRequest thumbnailRequest = {},
             Conversion conversion = {});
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
    const ThumbnailRequest thumbnailRequest;
    const Conversion conversion;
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

// Makes the controller of a service, a child of the main window parent.
using UploaderFactory = std::function<Uploader *(IPhotoUpload *plugin, QWidget *parent)>;

// Opens the share window of the service for filePath; nothing for an unknown service. parent
// is the main window, which owns the service's controller; make makes it when the service has
// none yet (empty: the plain constructor).
void shareFile(const QString &serviceName, QWidget *parent, const QString &filePath,
               const UploaderFactory &make = {});

} // namespace Network

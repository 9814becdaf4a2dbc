#include "share/Uploader.h"

#include "app/LogCategories.h"
#include "app/QueuedWorker.h"
#include "app/SizeFit.h"
#include "db/DbEntryList.h"
#include "db/DbManager2.h"
#include "db/FolderAccess.h"
#include "loading/ImageProvider.h"
#include "share/UploadFolder.h"
#include "share/ConvertTask.h"
#include "share/NetworkInstance.h"
#include "share/ShareWidget.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

namespace {

const int busyDelayMs = 200;
const QString clipboardName = QStringLiteral("clipboard.png");

// The model's current image, when it is of path.
FImage shownImageOf(const QString &path)
{
    const ImageProvider::CurrentImage current = ImageProvider::instance()->currentImage();
    return current.path == path ? current.image : FImage();
}

QSharedPointer<ITask> keep(ITask *task)
{
    return QSharedPointer<ITask>(task, &QObject::deleteLater);
}

// The name is free for a new plain file: whatever else sits there (a link above all, which a
// save would follow) is removed first.
bool clearForSave(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return true;
    if (info.isFile() && !info.isSymLink())
        return true;
    return QFile::remove(path);
}

} // namespace

Uploader::Uploader(IPhotoUpload *plugin, QWidget *parent, ThumbnailRequest thumbnailRequest,
                   Conversion conversion)
    : QObject(parent)
    , plugin(plugin)
    , thumbnailRequest(std::move(thumbnailRequest))
    , conversion(std::move(conversion))
    , window(new ShareWidget())
{
    window->setWindowTitle(QStringLiteral("Lumovira Uploader"));
    window->serviceName = plugin->name();
    window->setServiceIcon(QPixmap::fromImage(plugin->icon(QSize(24, 24))));
    window->setAlbumsProvider([this] { return albumsForMenu(); });
    window->setAlbumMenuClosedHandler([this] {
        if (albumsTask)
            albumsTask->cancel();
    });
    connect(window, &ShareWidget::postClicked, this, &Uploader::upload);
    connect(window, &ShareWidget::canceled, this, &Uploader::cancelUpload);
    connect(window, &ShareWidget::closed, this, &Uploader::onWidgetClosed);
    connect(window, &ShareWidget::shown, this, &Uploader::onWidgetShown);
    window->canAccept = [](const QString &path) { return ImageProvider::canLoad(path, false); };
    window->fileDropped = [this](const QString &path) { setFilepath(path); };
    window->pasteImage = [this](const QImage &image) { uploadClipboardImage(image); };
}

Uploader::~Uploader()
{
    busyTimer.stop();
    if (thumbnailAsked)
        DbManager2::cancelRequests(this);
    for (QSharedPointer<ITask> *task : {&pictureTask, &nameTask, &albumsTask, &uploadTask}) {
        if (*task)
            (*task)->cancel();
        task->reset();
    }
    dropConvertedCopy();
    // The album actions are this object's children; the window's album menu may still hold them.
    delete window;
}

void Uploader::setFilepath(const QString &path)
{
    if (path == filePath || window->isUploading())
        return;
    window->clearCaption();
    if (window->isShowingSuccess())
        window->resetState();
    window->setPreview(QPixmap());
    // A folder reads too, and a share needs a file.
    if (QFileInfo(path).isFile() && FolderAccess::isReadable(path)) {
        showNewFile(path);
        requestPreview(true);
    } else {
        window->uploadFailed(QStringLiteral("Lumovira does not have read-access to this file."));
    }
}

void Uploader::showNewFile(const QString &path)
{
    filePath = path;
    window->setFileName(QFileInfo(filePath).fileName());
}

void Uploader::showWidget()
{
    if (window->isVisible()) {
        window->raise();
        window->activateWindow();
    } else {
        window->show();
    }
}

void Uploader::uploadClipboardImage(const QImage &image)
{
    const QString folder = Upload::tempFolder();
    const QString path = folder.isEmpty() ? QString() : QDir(folder).absoluteFilePath(clipboardName);
    if (path.isEmpty() || !clearForSave(path) || !image.save(path, "png", 100)) {
        qCDebug(lcUploader) << "failed to save image for upload" << path;
        return;
    }
    window->clearCaption();
    if (window->isShowingSuccess())
        window->resetState();
    window->setPreview(QPixmap());
    showNewFile(path);
    // A thumbnail asked for the former file must not replace the pasted picture.
    endPreviewRequest();
    setPreviewImage(image);
}

void Uploader::onWidgetShown()
{
    setUserNameAsync();
    setProfilePicAsync();
    requestPreview(false);
}

void Uploader::setUserNameAsync()
{
    if (window->hasUserName())
        return;
    nameTask = keep(plugin->getUserName([this](const QString &name) { window->setUserName(name); }, {}));
}

void Uploader::setProfilePicAsync()
{
    if (window->hasProfilePicture())
        return;
    window->showBusy();
    const auto failed = [this](const QString &) { window->resetState(); };
    pictureTask = keep(plugin->getProfilePicture(
        [this, failed](const QUrl &url) {
            if (pictureTask && pictureTask->isCanceled()) {
                window->resetState();
                return;
            }
            pictureTask = Network::fetchPicture(
                url,
                [this](const QPixmap &picture) {
                    window->resetState();
                    window->setProfilePicture(picture);
                },
                failed);
        },
        failed));
}

QList<QAction *> Uploader::albumsForMenu()
{
    if (!albumActions.isEmpty())
        return albumActions;
    setAlbumMenuItemsAsync();
    auto *loading = new QAction(QStringLiteral("Loading..."), nullptr);
    loading->setEnabled(false);
    return {loading};
}

void Uploader::setAlbumMenuItemsAsync()
{
    albumsTask =
        keep(plugin->getAlbums([this](const QList<QPair<QString, bool>> &albums) { setAlbums(albums); }, {}));
}

void Uploader::setAlbums(const QList<QPair<QString, bool>> &albums)
{
    if (albums.isEmpty()) {
        // Nothing kept, so the next opening asks again.
        auto *none = new QAction(QStringLiteral("(No Albums)"), nullptr);
        none->setEnabled(false);
        none->setToolTip(QStringLiteral(" "));
        window->setAlbums({none});
        return;
    }
    qDeleteAll(albumActions);
    albumActions.clear();
    for (const auto &album : albums) {
        QString text = album.first;
        auto *action = new QAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        // The card reads the album's name from the data: the text is escaped for the menu.
        action->setData(album.first);
        action->setEnabled(album.second);
        const QString name = album.first.toHtmlEscaped();
        action->setToolTip(album.second
                               ? QStringLiteral("Select <b>%1</b> as destination album").arg(name)
                               : QStringLiteral("<i><b>%1</b> is unavailable for upload.</i>").arg(name));
        albumActions.append(action);
    }
    window->setAlbums(albumActions);
}

void Uploader::requestPreview(bool force)
{
    if ((!force && previewPending) || filePath.isEmpty() || !window->isPreviewEmpty())
        return;
    previewPending = true;
    ++previewRequest;
    if (!busyShown)
        busyTimer.start(busyDelayMs, this);
    if (thumbnailRequest) {
        thumbnailRequest(this, previewRequest, filePath);
    } else {
        thumbnailAsked = true;
        // Level 2 with flags 1: a single answer, the level made on the database thread if missing.
        DbManager2::queueThumbs(this, previewRequest, QVariantList{filePath}, 2, 1);
    }
}

void Uploader::endPreviewRequest()
{
    previewPending = false;
    if (busyShown) {
        busyShown = false;
        window->resetState();
    } else {
        busyTimer.stop();
    }
}

bool Uploader::event(QEvent *e)
{
    if (e->type() != QueuedWorker::ResultEvent::eventType())
        return QObject::event(e);
    const auto *answer = static_cast<QueuedWorker::ResultEvent *>(e);
    // An answer for a file shared before, or after a paste replaced it, shows nothing.
    if (previewPending && answer->userValue == previewRequest) {
        const QVariant &value = answer->result;
        const DbEntryList entries =
            value.canConvert<DbEntryList>() ? value.value<DbEntryList>() : DbEntryList();
        // An empty answer ends the wait too, with no preview.
        endPreviewRequest();
        const QImage image =
            entries.isEmpty() ? QImage() : entries.first().value(QStringLiteral("thumb")).value<QImage>();
        setPreviewImage(image);
    }
    return QObject::event(e);
}

void Uploader::timerEvent(QTimerEvent *e)
{
    if (e->timerId() != busyTimer.timerId())
        return;
    busyTimer.stop();
    busyShown = true;
    window->showBusy();
}

void Uploader::setPreviewImage(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    const QSize area = window->previewSize();
    if (pixmap.width() > area.width() || pixmap.height() > area.height()) {
        int width = pixmap.width();
        int height = pixmap.height();
        SizeFit(width, height, area.width(), area.height(), SizeFitInside);
        pixmap = pixmap.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    window->setPreview(pixmap);
}

void Uploader::upload()
{
    dropConvertedCopy();
    const auto failed = [this](const QString &message) { window->uploadFailed(message); };
    const auto onPath = [this](const QString &path) { uploadDone(path); };
    if (conversion)
        uploadTask =
            keep(conversion(filePath, plugin->supportedMimeTypes(), plugin->maxImageSize(), onPath, failed));
    else
        uploadTask = keep(new ConvertTask(filePath, plugin->supportedMimeTypes(), plugin->maxImageSize(),
                                          onPath, failed, shownImageOf));
    if (uploadTask)
        uploadTask->start();
}

void Uploader::uploadDone(const QString &path)
{
    if (uploadTask && uploadTask->isCanceled())
        return;
    // A copy the conversion made goes once the plug-in has reported; the file shared stays.
    const QString folder = Upload::tempFolder();
    if (!folder.isEmpty() && QFileInfo(path).absolutePath() == folder &&
        QFileInfo(path).fileName() != clipboardName && path != filePath)
        convertedCopy = path;
    uploadTask = keep(plugin->upload(
        path, window->albumName(), window->message(),
        [this] {
            dropConvertedCopy();
            window->uploadSucceeded();
        },
        [this](const QString &message) {
            dropConvertedCopy();
            window->uploadFailed(message);
        }));
    if (!uploadTask)
        dropConvertedCopy();
}

void Uploader::dropConvertedCopy()
{
    if (convertedCopy.isEmpty())
        return;
    QFile::remove(convertedCopy);
    convertedCopy.clear();
}

void Uploader::cancelUpload()
{
    if (uploadTask)
        uploadTask->cancel();
    dropConvertedCopy();
}

void Uploader::onWidgetClosed()
{
    qDeleteAll(albumActions);
    albumActions.clear();
    if (pictureTask)
        pictureTask->cancel();
    if (nameTask)
        nameTask->cancel();
}

namespace Network {

void shareFile(const QString &serviceName, QWidget *parent, const QString &filePath,
               const UploaderFactory &make)
{
    NetworkInstance *network = NetworkInstance::instance();
    IPhotoUpload *plugin = network->uploaderByName(serviceName);
    if (!plugin)
        return;
    auto *uploader = qobject_cast<Uploader *>(network->uploader(serviceName));
    if (!uploader) {
        uploader = make ? make(plugin, parent) : new Uploader(plugin, parent);
        network->setUploader(serviceName, uploader);
    }
    uploader->setFilepath(filePath);
    uploader->showWidget();
}

} // namespace Network

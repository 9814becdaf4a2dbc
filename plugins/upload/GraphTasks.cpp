// The four Graph API requests: the user's name, the albums, the profile picture and the upload.
#include "plugins/upload/FacebookTask.h"
#include "plugins/upload/GraphReplies.h"
#include "plugins/upload/Ostrevan.h"
#include "plugins/upload/UploadLog.h"

#include <QFile>
#include <QFileInfo>
#include <QHttpMultiPart>
#include <QNetworkReply>

UserNameTask::UserNameTask(Ostrevan *plugin, std::function<void(const QString &)> onName,
                           std::function<void(const QString &)> onError)
    : FacebookTask(plugin, std::move(onError))
    , onName(std::move(onName))
{}

QByteArray UserNameTask::requiredPermission() const
{
    return QByteArray();
}

QNetworkReply *UserNameTask::createReply()
{
    return plugin->getRequest(QStringLiteral("/me"));
}

void UserNameTask::parseResult(const QVariantMap &result)
{
    onName(result.value(QStringLiteral("name")).toString());
}

AlbumTask::AlbumTask(Ostrevan *plugin, std::function<void(const QList<QPair<QString, bool>> &)> onAlbums,
                     std::function<void(const QString &)> onError)
    : FacebookTask(plugin, std::move(onError))
    , onAlbums(std::move(onAlbums))
{}

QByteArray AlbumTask::requiredPermission() const
{
    return "user_photos";
}

QNetworkReply *AlbumTask::createReply()
{
    return plugin->getRequest(QStringLiteral("/me/albums"));
}

void AlbumTask::parseResult(const QVariantMap &result)
{
    QList<QPair<QString, bool>> albums;
    for (const Upload::Album &album : Upload::deliveredAlbums(result)) {
        albums << qMakePair(album.name, album.canUpload);
        plugin->albumIds.insert(album.name, album.id);
    }
    onAlbums(albums);
}

ProfilePictureTask::ProfilePictureTask(Ostrevan *plugin, std::function<void(const QUrl &)> onUrl,
                                       std::function<void(const QString &)> onError)
    : FacebookTask(plugin, std::move(onError))
    , onUrl(std::move(onUrl))
{}

QByteArray ProfilePictureTask::requiredPermission() const
{
    return QByteArray();
}

QNetworkReply *ProfilePictureTask::createReply()
{
    return plugin->getRequest(QStringLiteral("/me/picture?redirect=false&width=32&height=32"));
}

void ProfilePictureTask::parseResult(const QVariantMap &result)
{
    onUrl(QUrl(result.value(QStringLiteral("data")).toMap().value(QStringLiteral("url")).toString()));
}

UploadTask::UploadTask(const QString &filePath, const QString &albumName, const QString &message,
                       Ostrevan *plugin, std::function<void()> onDone,
                       std::function<void(const QString &)> onError)
    : FacebookTask(plugin, std::move(onError))
    , filePath(filePath)
    , albumName(albumName)
    , message(message)
    , onDone(std::move(onDone))
{}

QByteArray UploadTask::requiredPermission() const
{
    return "photo_upload";
}

QNetworkReply *UploadTask::createReply()
{
    auto *file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        fail(QStringLiteral("Can't find %1").arg(filePath.toHtmlEscaped()));
        return nullptr;
    }
    const QString suffix = QFileInfo(filePath).suffix();
    const QByteArray contentType = Upload::mimeTypeForFile(suffix);
    if (contentType.isEmpty()) {
        delete file;
        fail(QStringLiteral("Facebook does not support .%1 images").arg(suffix.toHtmlEscaped()));
        return nullptr;
    }
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart caption;
    caption.setRawHeader("Content-Type", "text/plain; charset=UTF-8");
    caption.setRawHeader("Content-Disposition", "form-data; name=\"message\"");
    caption.setBody(message.toUtf8());
    multiPart->append(caption);
    QHttpPart source;
    source.setRawHeader("Content-Type", contentType);
    // Raw: the typed header would send the name as Latin-1.
    source.setRawHeader("Content-Disposition",
                        "form-data; name=\"source\"; filename=\"" + Upload::uploadFileName(filePath) + '"');
    source.setBodyDevice(file);
    file->setParent(multiPart);
    multiPart->append(source);

    QString albumId = QStringLiteral("me");
    if (!albumName.isEmpty()) {
        const QString id = plugin->albumIds.value(albumName);
        if (!id.isEmpty())
            albumId = id;
        else
            qCDebug(lcUpload).noquote()
                << "Album" << '"' + albumName + '"' << "does not exist. Default to application album";
    }
    QNetworkReply *posted =
        plugin->postMultipart(QLatin1Char('/') + albumId + QStringLiteral("/photos"), multiPart);
    multiPart->setParent(posted);
    return posted;
}

void UploadTask::parseResult(const QVariantMap &)
{
    onDone();
}

#pragma once
// The contract between the viewer and its upload plug-ins. The viewer calls it only through this
// order of operations, so the order is fixed for every plug-in; there is no virtual destructor
// because the viewer never deletes a plug-in object.
#include "interfaces/ITask.h"

#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtPlugin>

#include <functional>

class QNetworkAccessManager;

class IPhotoUpload
{
public:
    // The service's icon at exactly size, or a null image for a size the plug-in does not have.
    // Safe off the GUI thread, like name and setNetworkAccessManager.
    virtual QImage icon(const QSize &size) = 0;
    // The service's display name, also its key in the registry.
    virtual QString name() = 0;
    // Image types the service takes without conversion.
    virtual QStringList supportedMimeTypes() = 0;
    // Larger images are scaled to fit inside this size before the upload.
    virtual QSize maxImageSize() = 0;
    // Every request, web page and cookie save of the plug-in goes through this manager (not owned).
    virtual void setNetworkAccessManager(QNetworkAccessManager *manager) = 0;

    // Each returns a started task without parent that the caller owns; it reports once, through
    // the result or the error callback, in the GUI thread, and not at all once canceled. An
    // error callback may be empty.
    virtual ITask *getProfilePicture(std::function<void(const QUrl &)> onUrl,
                                     std::function<void(const QString &)> onError) = 0;
    virtual ITask *getUserName(std::function<void(const QString &)> onName,
                               std::function<void(const QString &)> onError) = 0;
    // Albums as (name, photos may be uploaded to it), in the service's order.
    virtual ITask *getAlbums(std::function<void(const QList<QPair<QString, bool>> &)> onAlbums,
                             std::function<void(const QString &)> onError) = 0;
    // An unknown or empty album name means the application's default album.
    virtual ITask *upload(const QString &filePath, const QString &albumName, const QString &message,
                          std::function<void()> onDone, std::function<void(const QString &)> onError) = 0;
    // Opens the service's post dialog for "picture", "name", "caption" and "description"; onDone
    // runs once, only when the post was made.
    virtual void tellFriends(const QMap<QString, QString> &properties, std::function<void()> onDone) = 0;
};

#define IPhotoUpload_iid "com.brellmont.Lumovira.IFacebook/1.0"
Q_DECLARE_INTERFACE(IPhotoUpload, IPhotoUpload_iid)

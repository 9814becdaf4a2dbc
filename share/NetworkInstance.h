#pragma once
// The viewer's network services: the one access manager (https only, with the protected cookie
// jar), the upload plug-in registry, the tell-friends post and the picture download. Made on
// first use, which must be in the GUI thread; lives until the program ends.
#include "interfaces/IPhotoUpload.h"
#include "share/UploaderRegistry.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QSharedPointer>
#include <QSslError>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

class NetworkInstance : public QObject
{
    Q_OBJECT

public:
    // The one instance; in the GUI thread each call also fills an empty registry.
    static NetworkInstance *instance();

    QNetworkAccessManager *accessManager() const { return networkManager; }

    // A copy of the registry, filled first when it is empty (in the GUI thread).
    QHash<QString, QObject *> loadUploaderPlugins();
    IPhotoUpload *uploaderByName(const QString &name);

    QList<QPair<QImage, QString>> uploaderEntries() const;
    void tellFriends(const QMap<QString, QString> &properties, std::function<void()> onDone);
    QSharedPointer<ITask> fetchPicture(const QUrl &url, std::function<void(const QPixmap &)> onPicture,
                                       std::function<void(const QString &)> onError);
    // The upload controller of a service, kept by the share function; null once its parent
    // deleted it.
    QObject *uploader(const QString &serviceName) const { return uploaders.value(serviceName); }
    void setUploader(const QString &serviceName, QObject *uploader) { uploaders[serviceName] = uploader; }

private slots:
    void handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors);

private:
    NetworkInstance();

    QNetworkAccessManager *networkManager = nullptr;
    UploaderRegistry pluginsByName;
    QHash<QString, QPointer<QObject>> uploaders;
};

namespace Network {

// For the Share menu's row, on a pool thread: never loads plug-ins.
QList<QPair<QImage, QString>> uploaderEntries();
// Reaches only the plug-in named "Facebook"; without it nothing happens and onDone never runs.
void tellFriends(const QMap<QString, QString> &properties, std::function<void()> onDone);
// A started download of the picture at url: a null pixmap when the bytes are no image.
QSharedPointer<ITask> fetchPicture(const QUrl &url, std::function<void(const QPixmap &)> onPicture,
                                   std::function<void(const QString &)> onError);
// The cached icon of a service, "<name>.png" in "uploaders" under the data location, the folder
// made first; empty when it cannot be made or the name could leave it.
QString uploaderIconPath(const QString &name);

} // namespace Network

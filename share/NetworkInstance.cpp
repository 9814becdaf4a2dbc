#include "share/NetworkInstance.h"

#include "app/LogCategories.h"
#include "interfaces/AccessManager.h"
#include "interfaces/CookieJar.h"
#include "interfaces/Scrub.h"
#include "share/PictureTask.h"

#include <QDir>
#include <QNetworkReply>
#include <QStandardPaths>

static NetworkInstance *theInstance = nullptr;

NetworkInstance::NetworkInstance()
    : networkManager(new Network::AccessManager(this))
    , pluginsByName(networkManager)
{
    networkManager->setCookieJar(new Network::CookieJar());
    connect(networkManager, &QNetworkAccessManager::sslErrors, this, &NetworkInstance::handleSslErrors);
}

NetworkInstance *NetworkInstance::instance()
{
    if (!theInstance)
        theInstance = new NetworkInstance();
    theInstance->pluginsByName.fill();
    return theInstance;
}

QHash<QString, QObject *> NetworkInstance::loadUploaderPlugins()
{
    pluginsByName.fill();
    return pluginsByName.plugins();
}

IPhotoUpload *NetworkInstance::uploaderByName(const QString &name)
{
    pluginsByName.fill();
    return pluginsByName.byName(name);
}

QList<QPair<QImage, QString>> NetworkInstance::uploaderEntries() const
{
    return pluginsByName.entries();
}

void NetworkInstance::tellFriends(const QMap<QString, QString> &properties, std::function<void()> onDone)
{
    if (IPhotoUpload *uploader = uploaderByName(QStringLiteral("Facebook")))
        uploader->tellFriends(properties, std::move(onDone));
}

QSharedPointer<ITask> NetworkInstance::fetchPicture(const QUrl &url,
                                                    std::function<void(const QPixmap &)> onPicture,
                                                    std::function<void(const QString &)> onError)
{
    QSharedPointer<ITask> task(new PictureTask(std::move(onError), std::move(onPicture), networkManager, url),
                               &QObject::deleteLater);
    task->start();
    return task;
}

void NetworkInstance::handleSslErrors(QNetworkReply *reply, const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    qCWarning(lcShare).noquote() << "TLS errors, request aborted:" << Network::scrub(reply->url().toString())
                                 << texts.join(QStringLiteral("; "));
    reply->abort();
}

namespace Network {

QList<QPair<QImage, QString>> uploaderEntries()
{
    // The Share menu's row made the instance in the GUI thread before asking here.
    return theInstance ? theInstance->uploaderEntries() : QList<QPair<QImage, QString>>();
}

void tellFriends(const QMap<QString, QString> &properties, std::function<void()> onDone)
{
    NetworkInstance::instance()->tellFriends(properties, std::move(onDone));
}

QSharedPointer<ITask> fetchPicture(const QUrl &url, std::function<void(const QPixmap &)> onPicture,
                                   std::function<void(const QString &)> onError)
{
    return NetworkInstance::instance()->fetchPicture(url, std::move(onPicture), std::move(onError));
}

QString uploaderIconPath(const QString &name)
{
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.')))
        return QString();
    QDir dir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString folder = QStringLiteral("uploaders");
    if (!dir.exists(folder))
        dir.mkpath(folder);
    if (!dir.cd(folder))
        return QString();
    return dir.absoluteFilePath(name + QStringLiteral(".png"));
}

} // namespace Network

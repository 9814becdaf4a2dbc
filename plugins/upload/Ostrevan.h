#pragma once
// The upload plug-in's root object for the service "Facebook": it logs the user in through the
// service's OAuth dialog in a web window of its own, keeps the access token protected in the
// settings file, builds the Graph API requests of its tasks on the host's manager, and opens the
// feed dialog in the same window. One object per loaded library; GUI thread only, except icon and
// name.
#include "interfaces/IPhotoUpload.h"
#include "plugins/upload/ServiceAddresses.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QHttpMultiPart;
class QNetworkReply;
class ZTWebView;

class Ostrevan : public QObject, public IPhotoUpload
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPhotoUpload_iid)
    Q_INTERFACES(IPhotoUpload)

public:
    // Reads the service addresses from the settings file, once.
    Ostrevan();

    QImage icon(const QSize &size) override;
    QString name() override;
    QStringList supportedMimeTypes() override;
    QSize maxImageSize() override;
    void setNetworkAccessManager(QNetworkAccessManager *manager) override;
    ITask *getProfilePicture(std::function<void(const QUrl &)> onUrl,
                             std::function<void(const QString &)> onError) override;
    ITask *getUserName(std::function<void(const QString &)> onName,
                       std::function<void(const QString &)> onError) override;
    ITask *getAlbums(std::function<void(const QList<QPair<QString, bool>> &)> onAlbums,
                     std::function<void(const QString &)> onError) override;
    ITask *upload(const QString &filePath, const QString &albumName, const QString &message,
                  std::function<void()> onDone, std::function<void(const QString &)> onError) override;
    // The feed dialog in the web window (FeedDialog.cpp); nothing while a login runs.
    void tellFriends(const QMap<QString, QString> &properties, std::function<void()> onDone) override;

    // The three below are invokable so that a host holding only the QObject reaches them.
    // Starts or joins the login for scope; receiver's slot (SLOT form, one char) hears "y", "n",
    // "c" once, and "b" when another scope is asked for meanwhile.
    Q_INVOKABLE void requestAuth(const QString &scope, QObject *receiver, const char *slot);
    // A GET of the Graph API path (it may carry a query) with the stored token.
    Q_INVOKABLE QNetworkReply *getRequest(const QString &path);
    // A multipart POST to the Graph API path with the stored token; the reply owns nothing yet.
    Q_INVOKABLE QNetworkReply *postMultipart(const QString &path, QHttpMultiPart *multiPart);
    // The login-success page, whatever its query, fragment or trailing slash.
    bool isRedirectUrl(const QUrl &url) const;

    // Album name to id: written by the album task, read by the upload task.
    QHash<QString, QString> albumIds;

signals:
    void authFinished(char code);

private slots:
    void shouldFinishAuth(const QUrl &url);
    void onLoadPageFinished(bool ok);
    // The dialog reached the redirect page: a "post_id" in its query means the user posted
    // (FeedDialog.cpp).
    void shouldFinishTellFriends(const QUrl &url);

protected:
    // Every Close of the window saves the host's cookies, and cancels a running login.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The open window without its connections to this object, or a new one.
    ZTWebView *prepareView();
    // The token in the clear, empty when there is none.
    QString storedToken() const;
    // Seals and writes the token; false when it could not be stored.
    bool storeToken(const QString &token) const;
    void endLogin(char code);
    void saveCookies();

    QNetworkAccessManager *manager = nullptr;
    QPointer<ZTWebView> view;
    bool loginRunning = false;
    const Upload::ServiceAddresses addresses;
    QString authScope;
    // The latest tellFriends' callback; a later call replaces it.
    std::function<void()> tellFriendsDone;
};
